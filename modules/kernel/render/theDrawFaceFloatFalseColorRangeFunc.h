#pragma once
// Colours every corner by a float of its vertex through the RGB
// false-colour table, over the attribute's statistical range: mean (float
// parameter 4) plus and minus three deviations (parameter 5).  Without the
// attribute the faces are white.

#include "twCachedFaceFunc.h"
#include "twVec3.h"

class theDrawFaceFloatFalseColorRangeFunc : public twCachedFaceFunc {
public:
  explicit theDrawFaceFloatFalseColorRangeFunc(int attributeId);

  void Begin() override;
  void Apply(int face) override;
  void End() override;

protected:
  void AddKey(twRenderKey& key) override;

private:
  int attributeId_;
  const float* values_ = nullptr;
  float lower_ = 0.0f;
  float scale_ = 4095.0f;
  const twVec3f* table_ = nullptr;
};
