#pragma once
// Paints a value into a vertex layer of element type T (the byte layers
// 413 + k): layer = trunc((1 - s) x layer + s x value) with s the strength.
// s is kept inside 0..1 (UnitFactor), so the result lies between the old
// value and the painted one and always fits T.  A vertex set without the
// layer is not walked.

#include "theAttributePainter.h"

template <class T>
class thePaintLayerFunc : public theAttributePainter<T> {
public:
  thePaintLayerFunc(int attribute, T value, float strength)
      : theAttributePainter<T>(attribute), value_(value), strength_(thePointPainter::UnitFactor(strength))
  {
  }

  bool Apply(int vertex) override
  {
    T& layer = this->data_[vertex];
    layer = static_cast<T>((1.0f - strength_) * static_cast<float>(layer) + strength_ * static_cast<float>(value_));
    this->NotePainted();
    return true;
  }

private:
  T value_;
  float strength_;
};
