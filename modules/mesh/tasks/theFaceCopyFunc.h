#pragma once
// Copies the faces a walk visits into a destination face set through the
// vertex maps that thePointCopyFunc left in scratch attributes 12 and 13 of
// the source vertices, and records each copy in scratch face attribute 12.
// Modes: 0 as they are; 1 reversed; 2 the first copy, the reversed second
// copy and the strip between them where a face is cut by the copy; 4 and 5
// only faces with all three corners copied.  A face with a corner that was
// not copied is never made.

#include "twFaceFunc.h"

class twPointSet;
class twTriMesh;
class twTriSet;

class theFaceCopyFunc : public twFaceFunc {
public:
  theFaceCopyFunc() = default;
  theFaceCopyFunc(twTriMesh* destination, twTriSet* destinationFaces, int faceMode);

  twTriMesh* destinationMesh = nullptr;
  twTriSet* destinationSet = nullptr;
  int faceMode = 0;
  // A caller copying many small pieces out of one source (separate) keeps
  // the source's face map itself: Begin neither refills it nor sizes the
  // destination after the whole source, and End leaves it in place.
  bool callerKeepsMaps = false;

  void Begin() override;
  void Apply(int face) override;
  void End() override;

private:
  int AddFace(int face, int a, int b, int c, const int (&uvA)[3], bool hasA, const int (&uvB)[3],
              bool hasB);
  bool CornerUVs(int face, int attribute, twPointSet* uvSet, bool viaVertexMap13, int (&out)[3]);

  twPointSet* uvSetA_ = nullptr;
  twPointSet* uvSetB_ = nullptr;
  int lastFace_ = -1;
  int lastCorners_[3] = {-1, -1, -1};
};
