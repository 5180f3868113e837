#pragma once
// The face deletion (0x200B) takes the selected faces of every mesh.  A
// caller that selects faces of one mesh in order to delete them keeps this
// object alive around the selection and the deletion: the face selections
// of the other meshes are set aside while it lives and come back when it
// goes, so what the user had selected elsewhere is never deleted.
//
// A mesh the deletion will walk (finished and shown) that has free slots is
// compacted at once, as the deletion would compact it anyway, so that its
// faces keep their numbers across the deletion.  A selection in the one
// mesh itself is cleared rather than kept: it could not be put back past
// the compaction of its deleted faces.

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
