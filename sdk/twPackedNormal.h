#pragma once
// Unit normals packed into one 32-bit word: x in bits 22-31 (10 bits),
// y in bits 11-21 and z in bits 0-10 (11 bits each).  A normal then costs
// 4 bytes instead of 12 on clouds of millions of points.

#include "twVec3.h"

#include <cstdint>

// Components are clamped to [-1, 1]; a NaN component packs as -1.
uint32_t PackUnitNormal(const twVec3f& n);

// Table lookups, not renormalised.
twVec3f UnpackUnitNormal(uint32_t word);
