#pragma once
// The noisy sphere as an OpenMesh mesh, for the benchmarks that compare
// with OpenMesh: normals requested before the faces come, as a loader that
// wants them does; whoever needs their values calls update_normals.

#include "NoisySphere.h"

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <memory>

using OmMesh = OpenMesh::TriMesh_ArrayKernelT<>;

inline std::unique_ptr<OmMesh> BuildOm(const NoisySphere& soup)
{
  auto mesh = std::make_unique<OmMesh>();
  mesh->request_face_normals();
  mesh->request_vertex_normals();
  mesh->reserve(soup.points.size(), soup.faces.size() * 3 / 2 + 1024, soup.faces.size());
  for (const twVec3f& p : soup.points)
    mesh->add_vertex(OmMesh::Point(p.x, p.y, p.z));
  for (const auto& f : soup.faces)
    mesh->add_face(OmMesh::VertexHandle(f[0]), OmMesh::VertexHandle(f[1]), OmMesh::VertexHandle(f[2]));
  return mesh;
}
