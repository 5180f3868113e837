/*
 * Runs the three-face decimator's removal test with a face count of four.
 */
#include "theFourFaceDecimator.h"

#include "theThreeFaceDecimator.h"

bool theFourFaceDecimator::Apply(int vertex)
{
  theThreeFaceDecimator::RemoveIfSurrounded(mesh, vertexSet, vertex, 4);
  return true;
}
