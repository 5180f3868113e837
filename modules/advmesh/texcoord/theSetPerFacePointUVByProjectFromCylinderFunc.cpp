/*
 * Supplies the flood fill with its cylinder, reporting whether it was read.
 */
#include "theSetPerFacePointUVByProjectFromCylinderFunc.h"

#include "twTexCoordPrimitive.h"

bool theSetPerFacePointUVByProjectFromCylinderFunc::Read() { return twTexCoordPrimitive::ReadCylinder(app, id, geometry); }
