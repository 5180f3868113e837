#pragma once
// The face deletion (0x200B) takes the selected faces of every mesh.  A
// caller that selects faces of one mesh in order to delete them keeps this
// object alive around the deletion: the face selections of the other
// meshes are set aside while it lives and come back when it goes, so what
// the user had selected elsewhere is never deleted.  The one mesh's own
// selection is the caller's.
//
// The deletion compacts every triangle mesh, shown or not, so such a mesh
// with free slots is compacted here at once: its faces then keep their
// numbers across the deletion and the selection comes back on them.

#include <vector>

class twSurfaceMgr;

class twFaceSelectionsAside {
public:
  twFaceSelectionsAside(twSurfaceMgr& meshes, int mesh);
  ~twFaceSelectionsAside();
  twFaceSelectionsAside(const twFaceSelectionsAside&) = delete;
  twFaceSelectionsAside& operator=(const twFaceSelectionsAside&) = delete;

private:
  struct Aside {
    int mesh;
    std::vector<int> faces;
  };

  twSurfaceMgr& meshes_;
  std::vector<Aside> aside_;
};
