#pragma once
// Paints a value into a vertex layer of element type T (the byte layers
// 413 + k): layer = trunc((1 - s) x layer + s x value) with s the strength.
// s is kept inside 0..1 (UnitFactor), so the result lies between the old
// value and the painted one and always fits T.  A vertex set without the
// layer is not walked.

#include "thePointPainter.h"
#include "twAttributeFactory.h"
#include "twPointSet.h"

template <class T>
class thePaintLayerFunc : public thePointPainter {
public:
  thePaintLayerFunc(int attribute, T value, float strength)
      : attribute_(attribute), value_(value), strength_(UnitFactor(strength))
  {
  }

  void Begin() override
  {
    data_ = nullptr;
    if (vertexSet && twAttributeElementSize(attribute_, true) == static_cast<int>(sizeof(T)))
      data_ = static_cast<T*>(vertexSet->GetAttributeData(attribute_));
  }
  bool ProcessAll(int) override { return data_ == nullptr; }
  bool Apply(int vertex) override
  {
    data_[vertex] = static_cast<T>((1.0f - strength_) * static_cast<float>(data_[vertex]) +
                                   strength_ * static_cast<float>(value_));
    NotePainted();
    return true;
  }

private:
  int attribute_;
  T value_;
  float strength_;
  T* data_ = nullptr;
};
