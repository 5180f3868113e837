#pragma once
// The benchmarks' noisy sphere as a kernel mesh of the mesh manager,
// written as a reader writes it (raw arrays, then the change mark) and
// built with its topology and normals.  A mesh that is not what the soup
// says ends the run with a failure.

class NoisySphere;
class twSurfaceMgr;
class twTriMesh;

twTriMesh& MakeKernelMesh(twSurfaceMgr& meshes, const NoisySphere& soup);
