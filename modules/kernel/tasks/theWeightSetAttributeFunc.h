#pragma once
// theSetAttributeFunc under a brush: each vertex gets weight x strength x
// value, the weight read from a float vertex attribute (the brush weights,
// 31).  Without the weights or the attribute nothing is walked.

#include "theAttributePainter.h"

template <class T>
class theWeightSetAttributeFunc : public theAttributePainter<T> {
public:
  theWeightSetAttributeFunc(int attribute, int weightAttribute, const T& value, float strength)
      : theAttributePainter<T>(attribute, weightAttribute), value_(value), strength_(strength)
  {
  }

  bool Apply(int vertex) override
  {
    this->data_[vertex] = value_ * (this->weights_[vertex] * strength_);
    this->NotePainted();
    return true;
  }

private:
  T value_;
  float strength_;
};
