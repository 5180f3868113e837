#pragma once
// The mesh manager: the object manager of triangle meshes (type code
// 0x12000000, and constrained meshes 0x1A000000 in the same manager),
// offered by the twKernel module and reached through
// twDataBaseMgr::GetSurfaceMgr.  Besides the object-manager operations it
// creates meshes, walks them with functors (whole meshes, or their
// vertices, faces, edges and holes through the mesh walks), counts their
// selections, keeps a queue and a link table of mesh indices and a primary
// and a secondary mesh.  The walks answer false when no mesh is admitted
// (true at once for mode -1); `abort` may be null.
//
// Every module calls the manager through this table: the order of the
// operations is part of the contract.

#include "twObjectMgr.h"
#include "twTriMesh.h"

class twEdgeFunc;
class twFaceFunc;
class twMeshFunc;
class twPointFunc;

class twSurfaceMgr : public virtual twObjectMgr {
public:
  // The existing mesh when the index is taken; a new mesh named "Mesh_%d"
  // when name is null.
  virtual twTriMesh* CreateMesh(int index, int kind, const wchar_t* name, const wchar_t* description) = 0;
  virtual twTriMesh* FindMesh(int index) = 0;
  virtual twTriMesh* GetMesh(int index) = 0;
  virtual void PushMeshQueue(int index) = 0;
  // Null when the queue is empty or the mesh is gone.
  virtual twTriMesh* PopMeshQueue() = 0;
  virtual void SetMeshLink(int from, int to) = 0;
  // `from` itself when it has no link.
  virtual int GetMeshLink(int from) = 0;
  virtual void RemoveMeshLink(int from) = 0;
  virtual bool ApplyMeshFunc(twMeshFunc* f, int mode, int typeCode, const twAbortFlag* abort, int passes) = 0;
  virtual bool ApplyPointFunc(twPointFunc* f, int mode, int pointSet, int typeCode, const twAbortFlag* abort,
                              int passes) = 0;
  virtual bool ApplyFaceFunc(twFaceFunc* f, int mode, int arg, int typeCode, const twAbortFlag* abort,
                             int passes) = 0;
  virtual bool ApplyEdgeFunc(twEdgeFunc* f, int mode, int arg, int typeCode, const twAbortFlag* abort,
                             int passes) = 0;
  virtual bool ApplyHoleFunc(twFaceFunc* f, int mode, int typeCode, const twAbortFlag* abort, int passes) = 0;
  virtual int CountSelectedFaces() = 0;
  virtual int CountSelectedHoles() = 0;
  virtual void SetPrimaryMeshIndex(int index) = 0;
  virtual void SetSecondaryMeshIndex(int index) = 0;
  virtual int GetPrimaryMeshIndex() = 0;
  virtual int GetSecondaryMeshIndex() = 0;
  // Constrained meshes tied to the mesh (-1: to any) become plain meshes.
  virtual void DetachConstrainedMeshes(int constrainingMeshIndex) = 0;
  // Kept for its place in the table; does nothing (the compaction pass of
  // the database manager calls it first).
  virtual void PackHook(int arg) = 0;
  // Running numbers of the live faces (face attribute 12), from 0 per mesh.
  virtual void NumberAllFaces() = 0;
  virtual void ClearFaceNumbers() = 0;
};
