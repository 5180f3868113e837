#pragma once
// thePaintLayerFunc under a brush: the mix factor of a vertex is its brush
// weight (a float vertex attribute, 31) times the strength, kept inside
// 0..1.  Without the layer or the weights nothing is walked.

#include "thePointPainter.h"
#include "twAttributeFactory.h"
#include "twPointSet.h"

template <class T>
class theWeightPaintLayerFunc : public thePointPainter {
public:
  theWeightPaintLayerFunc(int attribute, int weightAttribute, T value, float strength)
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
    const float x = UnitFactor(weights_[vertex] * strength_);
    data_[vertex] = static_cast<T>((1.0f - x) * static_cast<float>(data_[vertex]) + x * static_cast<float>(value_));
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
