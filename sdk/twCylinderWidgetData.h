#pragma once
// The record of the cylinder widget (widget 13): the plane widget's layout,
// a class of its own so that the cylinder shader knows its record.

#include "twPlaneWidgetData.h"

class twCylinderWidgetData : public twPlaneWidgetData {};
