#pragma once
// Colours every corner by a float of its vertex on a blue-white-red ramp:
// 0 is white, values towards 1 turn red and towards -1 blue, and values
// beyond are pure red or blue.  A mesh without the attribute is skipped.

#include "twCachedFaceFunc.h"

#include <cstdint>

class theDrawFaceFloatFalseColorFunc : public twCachedFaceFunc {
public:
  // falseColorValue: the render record's false-colour value, which the
  // shader hands on; the ramp does not depend on it.
  explicit theDrawFaceFloatFalseColorFunc(int attributeId, float falseColorValue = 0.66f);

  void Begin() override;
  void Apply(int face) override;
  bool ProcessAll(int value) override;
  void End() override;

  // RGBA of a value; a value that is no number is white, like 0.
  static void Ramp(float v, uint8_t out[4]);

protected:
  void AddKey(twRenderKey& key) override;

private:
  int attributeId_;
  float falseColorValue_;
  const float* values_ = nullptr;
};
