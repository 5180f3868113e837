#pragma once
// Colours every corner by its vertex normal, each component mapped from
// -1..1 to 0..1; selected faces may be shown whole in a highlight colour.

#include "twCachedFaceFunc.h"

#include <cstdint>

class theDrawFaceNormalColorFunc : public twCachedFaceFunc {
public:
  theDrawFaceNormalColorFunc(bool highlightSelection = true, const uint8_t highlight[4] = nullptr);

  void Begin() override;
  void Apply(int face) override;
  void End() override;

protected:
  void AddKey(twRenderKey& key) override;

private:
  bool highlightSelection_;
  uint8_t highlight_[4] = {255, 0, 0, 255};
};
