#pragma once
// Writes strength x value into a vertex attribute of element type T (the
// normal brush: attribute 58 with a twVec3f).  An attribute the vertex set
// lacks, or one whose elements are not T, is not walked.

#include "thePointPainter.h"
#include "twAttributeFactory.h"
#include "twPointSet.h"

template <class T>
class theSetAttributeFunc : public thePointPainter {
public:
  theSetAttributeFunc(int attribute, const T& value, float strength)
      : attribute_(attribute), scaled_(value * strength)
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
    data_[vertex] = scaled_;
    NotePainted();
    return true;
  }

private:
  int attribute_;
  T scaled_;
  T* data_ = nullptr;
};
