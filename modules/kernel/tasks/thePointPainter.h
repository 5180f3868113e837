#pragma once
// Base of the paint task's vertex painters.  A painter writes through raw
// attribute pointers that its Begin fetched, so the walk's vertex set does
// not see the writes: End marks the set changed once per pass in which
// something was painted, so that cached drawings of the mesh are rebuilt.

#include "twPointFunc.h"

#include <cstdint>

class thePointPainter : public twPointFunc {
public:
  void End() override;

  // A mix factor kept inside 0..1: strengths and weights come from flags
  // and brushes unchecked, and a factor outside the unit range would carry
  // a mix of two stored values outside the range both lie in.  NaN mixes
  // nothing.
  static float UnitFactor(float c) { return !(c > 0.0f) ? 0.0f : (c > 1.0f ? 1.0f : c); }
  // A colour channel in 0..1 as a byte, truncated; values outside the
  // range are held at its ends instead of wrapping, NaN gives 0.
  static uint8_t UnitToByte(float unit)
  {
    const float scaled = unit * 255.0f;
    return static_cast<uint8_t>(!(scaled > 0.0f) ? 0.0f : (scaled < 255.0f ? scaled : 255.0f));
  }

protected:
  // Called by Apply after it wrote vertex data.
  void NotePainted() { painted_ = true; }

private:
  bool painted_ = false;
};
