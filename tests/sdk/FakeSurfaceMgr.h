#pragma once
// A mesh manager that holds no meshes and answers every mesh operation
// neutrally (no mesh, no count, nothing applied).  Tests derive from it to
// give the one or two calls they look at an answer of their own.

#include "twNeutralObjectMgr.h"
#include "twSurfaceMgr.h"

class FakeSurfaceMgr : public twNeutralObjectMgr, public twSurfaceMgr {
public:
  twTriMesh* CreateMesh(int, int, const wchar_t*, const wchar_t*) override { return nullptr; }
  twTriMesh* FindMesh(int) override { return nullptr; }
  twTriMesh* GetMesh(int) override { return nullptr; }
  void PushMeshQueue(int) override {}
  twTriMesh* PopMeshQueue() override { return nullptr; }
  void SetMeshLink(int, int) override {}
  int GetMeshLink(int from) override { return from; }
  void RemoveMeshLink(int) override {}
  bool ApplyMeshFunc(twMeshFunc*, int, int, const twAbortFlag*, int) override { return false; }
  bool ApplyPointFunc(twPointFunc*, int, int, int, const twAbortFlag*, int) override { return false; }
  bool ApplyFaceFunc(twFaceFunc*, int, int, int, const twAbortFlag*, int) override { return false; }
  bool ApplyEdgeFunc(twEdgeFunc*, int, int, int, const twAbortFlag*, int) override { return false; }
  bool ApplyHoleFunc(twFaceFunc*, int, int, const twAbortFlag*, int) override { return false; }
  int CountSelectedFaces() override { return 0; }
  int CountSelectedHoles() override { return 0; }
  void SetPrimaryMeshIndex(int) override {}
  void SetSecondaryMeshIndex(int) override {}
  int GetPrimaryMeshIndex() override { return -1; }
  int GetSecondaryMeshIndex() override { return -1; }
  void DetachConstrainedMeshes(int) override {}
  void PackHook(int) override {}
  void NumberAllFaces() override {}
  void ClearFaceNumbers() override {}
};
