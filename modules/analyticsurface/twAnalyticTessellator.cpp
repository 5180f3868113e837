#include "twAnalyticTessellator.h"

int twAnalyticTessellator::CreateMesh(twAnalyticObject&)
{
  // No primitive is tessellated yet: nothing is made.
  return -1;
}
