#pragma once
// Moves every vertex a walk visits by one offset.  The vertices it moved are
// kept per mesh, so that End brings the normals and the box up to date
// around them and nowhere else.

#include "twPointFunc.h"
#include "twVec3.h"

#include <vector>

class theMeshTranslateFunc : public twPointFunc {
public:
  theMeshTranslateFunc(int attribute, const twVec3f& offset) : attribute_(attribute), offset_(offset) {}

  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

private:
  int attribute_;
  twVec3f offset_;
  twVec3f* positions_ = nullptr;
  std::vector<int> moved_;
};
