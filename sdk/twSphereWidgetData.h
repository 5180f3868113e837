#pragma once
// The record of the sphere widget (widget 12): the plane widget's layout,
// a class of its own so that the sphere shader knows its record.

#include "twPlaneWidgetData.h"

class twSphereWidgetData : public twPlaneWidgetData {};
