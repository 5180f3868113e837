#pragma once
// Builders of row-major transforms for the widget and manipulator tools.

#include "twMat4.h"
#include "twVec3.h"

twMat4f MakeTranslationMat4f(const twVec3f& v);
twMat4f MakeScaleMat4f(const twVec3f& v);
// Right-handed rotation by `angle` radians about `axis` (normalised).
twMat4f MakeRotationMat4f(const twVec3f& axis, float angle);
