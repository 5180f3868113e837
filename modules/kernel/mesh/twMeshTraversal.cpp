#include "twMeshTraversal.h"

#include "twTriMeshImpl.h"

bool twMeshTraversal::ForEachPoint(twPointFunc* /*f*/, int /*mode*/, unsigned /*selector*/, int /*typeCode*/, const twAbortFlag* /*abort*/, int /*passes*/)
{
  return false;
}

bool twMeshTraversal::ForEachFace(twFaceFunc* /*f*/, int /*mode*/, unsigned /*selector*/, int /*typeCode*/, const twAbortFlag* /*abort*/, int /*passes*/)
{
  return false;
}

bool twMeshTraversal::ForEachEdge(twEdgeFunc* /*f*/, int /*mode*/, unsigned /*selector*/, int /*typeCode*/, const twAbortFlag* /*abort*/, int /*passes*/)
{
  return false;
}

bool twMeshTraversal::ForEachHole(twFaceFunc* /*f*/, int /*mode*/, int /*typeCode*/, const twAbortFlag* /*abort*/, int /*passes*/)
{
  return false;
}
