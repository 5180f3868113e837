#pragma once
// Paints the red, green and blue bytes of face colours (face attribute 32);
// the fourth byte stays.  A face set without colours gets them, every byte
// 0xFF (white), before the first face is painted.

#include "theFacePainter.h"
#include "twAttributeTypes.h"

class thePaintFaceColorFunc : public theFacePainter {
public:
  static constexpr int kFaceColours = 32;

  explicit thePaintFaceColorFunc(TData32 colour) : colour_(colour) {}

  void Begin() override;
  bool ProcessAll(int) override { return colours_ == nullptr; }
  void Apply(int face) override;

private:
  TData32 colour_;
  TData32* colours_ = nullptr;
};
