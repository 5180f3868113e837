/*
 * Leaves meshing to twAnalyticTessellator and answers the index it returns.
 */
#include "twAnalyticPlaneImpl.h"

#include "twAnalyticTessellator.h"

int twAnalyticPlaneImpl::CreateMesh() { return twAnalyticTessellator::CreateMesh(*this); }

