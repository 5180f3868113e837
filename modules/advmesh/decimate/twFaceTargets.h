#pragma once
// The face count each mesh of one decimation is aimed at.  A count given
// for a mesh by its index wins; every other mesh gets the common count
// (the record's faceCount).  Runs that reduce several meshes by their own
// sizes (a face selection per mesh, the combined methods) fill the table,
// so that a small mesh does not set the target of a large one.

#include "twTriMesh.h"

#include <map>

class twFaceTargets {
public:
  explicit twFaceTargets(int common = 0) : common_(common) {}

  void SetCommon(int count) { common_ = count; }
  void Set(int meshIndex, int count) { perMesh_[meshIndex] = count; }
  void Clear() { perMesh_.clear(); }
  bool HasOwn() const { return !perMesh_.empty(); }

  int For(int meshIndex) const
  {
    const auto it = perMesh_.find(meshIndex);
    return it != perMesh_.end() ? it->second : common_;
  }
  int For(twTriMesh* mesh) const { return mesh ? For(mesh->GetIndex()) : common_; }

private:
  int common_ = 0;
  std::map<int, int> perMesh_;
};
