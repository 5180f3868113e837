#pragma once
// twMarkerStrip: triangles through a chain of markers, built into one mesh
// named "MarkerMesh" that the builder keeps and extends.  The markers
// q0 ... qn-1 give, by shape:
//   strip       (q0, q1, q2), then for k = 3 to n - 1 (qk-2, qk, qk-1) at
//               odd k and (qk-2, qk-1, qk) at even k, so that neighbouring
//               faces wind alike;
//   open fan    (q0, q1, q2), then (q0, qi, qi+1) for i = 2 to n - 2;
//   closed fan  the open fan and, with more than three markers, the face
//               (q0, qn-1, q1) that closes it.
//
// Each marker takes a corner the mesh already has when one is close enough
// (by the caller's rule: within half the marker size, or at the very same
// position), so a marker placed twice, or two markers together, are one
// corner.  The mesh never gets a face it already holds (the same three
// corners in any order) nor one with a repeated corner: building the same
// chain again adds nothing, and two markers at one spot leave out the faces
// they would fold flat.
//
// The builder keeps the index of its mesh only as long as that very mesh
// lives: a mesh made later under the same index (after the kept one was
// deleted) carries no mark of this builder and is never written into; a
// new "MarkerMesh" is made instead.  A mesh the caller hands over (the
// marker selection tool's one selected mesh) gets the mark and is kept the
// same way.

#include <vector>

class twApp;
class twTriMesh;

class twMarkerStrip {
public:
  enum class Shape { Strip, OpenFan, ClosedFan };
  // How a marker finds a corner the mesh already has.
  enum class Corner {
    // The nearest vertex within half the marker size, hidden ones passed
    // over (the mesh marker editors).
    NearestShown,
    // The same over every vertex (the marker editor on the selection base).
    NearestAny,
    // A vertex at the marker's very position, through the point set's
    // position hash (the marker selection tool).
    SamePosition,
  };
  struct Options {
    Shape shape = Shape::Strip;
    Corner corner = Corner::NearestShown;
    // Whether setting the finished mesh's flag bit 0 is announced.
    bool notify = false;
  };

  // Builds the strip through `markers` in their order into the kept mesh
  // (made on first use).  Answers the number of faces added; nothing is
  // built, and no mesh made, without a marker manager.  The caller redraws.
  int Build(twApp* app, const std::vector<int>& markers);
  int Build(twApp* app, const std::vector<int>& markers, const Options& options);

  // The mesh under `meshIndex` becomes the kept mesh; false, with the kept
  // mesh as it was, when there is no such mesh.
  bool Adopt(twApp* app, int meshIndex);

  // The mesh's index in the mesh manager, -1 before the first build.
  int MeshIndex() const { return meshIndex_; }
  // The kept mesh while it is still the one built or adopted here: null
  // once it was deleted, even when another mesh took its index since.
  twTriMesh* KeptMesh(twApp* app);

private:
  twTriMesh* NewMesh(twApp* app);
  // The corner of every marker with a position, in the markers' order.
  std::vector<int> Corners(twTriMesh& mesh, const std::vector<int>& markers, const Options& options, float halfSize,
                           twApp* app);

  int meshIndex_ = -1;
  // The mark this builder leaves on its mesh, in the object's user index:
  // unique in the process, so a mesh under the kept index that lacks it is
  // some other mesh.  The user index is not saved with the model, so the
  // mark never reaches a file (an adopted mesh is the operator's own).
  int token_ = 0;
};
