#pragma once
// thePaintLayerFunc under a brush: the mix factor of a vertex is its brush
// weight (a float vertex attribute, 31) times the strength, kept inside
// 0..1.  Without the layer or the weights nothing is walked.

#include "theAttributePainter.h"

template <class T>
class theWeightPaintLayerFunc : public theAttributePainter<T> {
public:
  theWeightPaintLayerFunc(int attribute, int weightAttribute, T value, float strength)
      : theAttributePainter<T>(attribute, weightAttribute), value_(value), strength_(strength)
  {
  }

  bool Apply(int vertex) override
  {
    const float x = thePointPainter::UnitFactor(this->weights_[vertex] * strength_);
    T& layer = this->data_[vertex];
    layer = static_cast<T>((1.0f - x) * static_cast<float>(layer) + x * static_cast<float>(value_));
    this->NotePainted();
    return true;
  }

private:
  T value_;
  float strength_;
};
