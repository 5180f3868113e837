#pragma once
// theSetAttributeFunc under a brush: each vertex gets weight x strength x
// value, the weight read from a float vertex attribute (the brush weights,
// 31).  Without the weights or the attribute nothing is walked.

#include "thePointPainter.h"
#include "twAttributeFactory.h"
#include "twPointSet.h"

template <class T>
class theWeightSetAttributeFunc : public thePointPainter {
public:
  theWeightSetAttributeFunc(int attribute, int weightAttribute, const T& value, float strength)
      : attribute_(attribute), weightAttribute_(weightAttribute), value_(value), strength_(strength)
  {
  }

  void Begin() override
  {
    data_ = nullptr;
    weights_ = nullptr;
    if (!vertexSet || twAttributeElementSize(attribute_, true) != static_cast<int>(sizeof(T)))
      return;
    data_ = static_cast<T*>(vertexSet->GetAttributeData(attribute_));
    weights_ = vertexSet->GetAttributeArrayFloat(weightAttribute_);
  }
  bool ProcessAll(int) override { return !data_ || !weights_; }
  bool Apply(int vertex) override
  {
    data_[vertex] = value_ * (weights_[vertex] * strength_);
    NotePainted();
    return true;
  }

private:
  int attribute_;
  int weightAttribute_;
  T value_;
  float strength_;
  T* data_ = nullptr;
  const float* weights_ = nullptr;
};
