#pragma once
// An indexed triangle mesh made from the facets of an STL file, in the
// element types of the kernel's vertex and face attributes so that it can
// be copied into a mesh as it is.  Colours and normals are empty when the
// import makes none.

#include "twAttributeTypes.h"
#include "twLargeArray.h"
#include "twVec3.h"


struct twStlMesh {
  twLargeArray<twVec3f> positions;
  twLargeArray<twLong3> triangles;
  twLargeArray<TData32> colours;
  twLargeArray<twVec3f> normals;
};
