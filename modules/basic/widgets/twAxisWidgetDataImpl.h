#pragma once
// The axis widget's own record class: the shared axis record as it stands,
// so that its shader can tell the axis widget's record from any other.

#include "twAxisWidgetData.h"

class twAxisWidgetDataImpl : public twAxisWidgetData {};
