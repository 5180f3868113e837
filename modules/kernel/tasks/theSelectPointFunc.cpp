#include "theSelectPointFunc.h"

#include "twPointSet.h"

bool theSelectPointFunc::Apply(int vertex)
{
  if (vertexSet)
    vertexSet->SelectElement(vertex, true);
  return true;
}
