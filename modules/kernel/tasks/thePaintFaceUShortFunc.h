#pragma once
// Writes a 16-bit value into the faces' value layer (face attribute 4).  A
// face set without the layer gets it, every face 0, before the first face
// is painted.

#include "theFacePainter.h"

#include <cstdint>

class thePaintFaceUShortFunc : public theFacePainter {
public:
  static constexpr int kFaceValues = 4;

  explicit thePaintFaceUShortFunc(uint16_t value) : value_(value) {}

  void Begin() override;
  bool ProcessAll(int) override { return values_ == nullptr; }
  void Apply(int face) override;

private:
  uint16_t value_;
  uint16_t* values_ = nullptr;
};
