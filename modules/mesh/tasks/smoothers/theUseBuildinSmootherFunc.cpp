/*
 * Forwards each vertex to the mesh, with StepAt as the hook through which a derived class scales
 * the step; without a mesh Apply does nothing.
 */
#include "theUseBuildinSmootherFunc.h"

#include "twTriMesh.h"

theUseBuildinSmootherFunc::theUseBuildinSmootherFunc(int attribute, float step, unsigned mode)
    : attribute_(attribute), step_(step), mode_(mode)
{
}

bool theUseBuildinSmootherFunc::Apply(int v)
{
  if (mesh)
    mesh->ApplyVertexOperationAt(attribute_, v, StepAt(v), mode_, false);
  return true;
}
