/*
 * Supplies the flood fill with its sphere, reporting whether it was read.
 */
#include "theSetPerFacePointUVByProjectFromSphereFunc.h"

#include "twTexCoordPrimitive.h"

bool theSetPerFacePointUVByProjectFromSphereFunc::Read() { return twTexCoordPrimitive::ReadSphere(app, id, geometry); }
