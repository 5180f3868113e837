#include "twMeshVertexOps.h"

#include "twTriMeshImpl.h"

void twMeshVertexOps::ApplyVertexOperation(int /*unusedAttribute*/, const std::set<int>& /*vertices*/, float /*weight*/, unsigned /*mode*/)
{}

void twMeshVertexOps::ApplyVertexOperationAt(int /*unusedAttribute*/, int /*vertex*/, float /*weight*/, unsigned /*mode*/, bool /*updateNormals*/)
{}
