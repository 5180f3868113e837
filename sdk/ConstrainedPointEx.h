#pragma once
// ConstrainedPointEx is an attribute element type: it is defined with the
// others.
#include "twAttributeTypes.h"
