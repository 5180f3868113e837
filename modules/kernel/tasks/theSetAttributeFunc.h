#pragma once
// Writes strength x value into a vertex attribute of element type T (the
// normal brush: attribute 58 with a twVec3f).  An attribute the vertex set
// lacks, or one whose elements are not T, is not walked.

#include "theAttributePainter.h"

template <class T>
class theSetAttributeFunc : public theAttributePainter<T> {
public:
  theSetAttributeFunc(int attribute, const T& value, float strength)
      : theAttributePainter<T>(attribute), scaled_(value * strength)
  {
  }

  bool Apply(int vertex) override
  {
    this->data_[vertex] = scaled_;
    this->NotePainted();
    return true;
  }

private:
  T scaled_;
};
