#pragma once
// twMarkerStrip: a triangle strip through a chain of markers, built into
// one mesh named "MarkerMesh" that the builder keeps and extends.  The
// markers q0 ... qn-1 give the faces (q0, q1, q2), then for k = 3 to n - 1
// (qk-2, qk, qk-1) at odd k and (qk-2, qk-1, qk) at even k, so that
// neighbouring faces wind alike.
//
// A marker within half the marker size of a vertex the mesh already has
// takes that vertex, so a marker placed twice, or two markers close
// together, are one corner.  The strip never holds a face twice (the same
// three corners in any order) and never a face with a repeated corner:
// building the same chain again adds nothing, and two close markers leave
// out the faces they would fold flat.
//
// The builder keeps the index of its mesh only as long as that very mesh
// lives: a mesh made later under the same index (after "MarkerMesh" was
// deleted) carries no mark of this builder and is never written into; a
// new "MarkerMesh" is made instead.

#include <vector>

class twApp;
class twTriMesh;

class twMarkerStrip {
public:
  // Builds the strip through `markers` in their order into the kept mesh
  // (made on first use).  Answers the number of faces added; nothing is
  // built, and no mesh made, without a marker manager.  The caller redraws.
  int Build(twApp* app, const std::vector<int>& markers);

  // The mesh's index in the mesh manager, -1 before the first build.
  int MeshIndex() const { return meshIndex_; }

private:
  twTriMesh* KeptMesh(twApp* app);
  twTriMesh* NewMesh(twApp* app);

  int meshIndex_ = -1;
  // The mark this builder leaves on its mesh: unique in the process, so a
  // mesh under the kept index that lacks it is some other mesh.
  int token_ = 0;
};
