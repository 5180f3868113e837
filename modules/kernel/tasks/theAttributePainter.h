#pragma once
// The vertex painters that write one attribute of element type T, with or
// without brush weights (a float vertex attribute, 31): Begin finds both
// arrays, and a vertex set without the attribute, with one whose elements
// are not T, or without the weights a weighted painter needs, is not
// walked.  Subclasses write one vertex in Apply.

#include "thePointPainter.h"
#include "twAttributeFactory.h"
#include "twPointSet.h"

template <class T>
class theAttributePainter : public thePointPainter {
public:
  static constexpr int kNoWeights = -1;

  void Begin() override
  {
    data_ = nullptr;
    weights_ = nullptr;
    if (!vertexSet || twAttributeElementSize(attribute_, true) != static_cast<int>(sizeof(T)))
      return;
    data_ = static_cast<T*>(vertexSet->GetAttributeData(attribute_));
    if (weightAttribute_ != kNoWeights)
      weights_ = vertexSet->GetAttributeArrayFloat(weightAttribute_);
  }
  bool ProcessAll(int) override { return !data_ || (weightAttribute_ != kNoWeights && !weights_); }

protected:
  explicit theAttributePainter(int attribute, int weightAttribute = kNoWeights)
      : attribute_(attribute), weightAttribute_(weightAttribute)
  {
  }

  T* data_ = nullptr;
  const float* weights_ = nullptr;

private:
  int attribute_;
  int weightAttribute_;
};
