#include "theSelectPointFunc.h"

#include "twPointSet.h"

bool theSelectPointFunc::Apply(int vertex)
{
  if (!vertexSet)
    return true;
  // A walk that moved on to another set without an End still selects
  // what it handed over for the one before.
  if (vertexSet != target_) {
    Flush();
    target_ = vertexSet;
  }
  vertices_.push_back(vertex);
  return true;
}

void theSelectPointFunc::Flush()
{
  if (target_ && !vertices_.empty())
    target_->SelectElementList(vertices_, true);
  vertices_.clear();
  target_ = nullptr;
}
