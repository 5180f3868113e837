#pragma once
// Sets one user flag bit on the three vertices of every face it is handed:
// the vertices outlive the faces, so the mark still tells, after the faces
// are deleted, where they were.

#include "twFaceFunc.h"

class theTagFaceVertexTempBitsFunc : public twFaceFunc {
public:
  explicit theTagFaceVertexTempBitsFunc(int bit) : bit_(bit) {}
  void Apply(int face) override;

private:
  int bit_;
};
