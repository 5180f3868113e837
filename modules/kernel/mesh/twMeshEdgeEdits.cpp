#include "twMeshEdgeEdits.h"

#include "twTriMeshImpl.h"

bool twMeshEdgeEdits::SwapEdge(const int /*edge*/[2])
{
  return false;
}

int twMeshEdgeEdits::BreakEdge(const int /*edge*/[2], float /*t*/)
{
  return -1;
}

int twMeshEdgeEdits::CollapseEdgeEx(int /*a*/, int /*b*/, const twVec3f& /*position*/, float /*minSpread*/, float /*minNormalDot*/)
{
  return -1;
}

int twMeshEdgeEdits::CollapseEdge(int /*a*/, int /*b*/, const twVec3f& /*position*/)
{
  return -1;
}
