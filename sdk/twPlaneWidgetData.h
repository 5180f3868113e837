#pragma once
// The record of the plane widget (widget 5) and of each member of a
// multi-plane widget: the reference plane of the current drag, through the
// grab point, in which later mouse positions are measured.

#include "twPlane3d.h"
#include "twWidgetData.h"

class twPlaneWidgetData : public twWidgetData {
public:
  twPlane3d reference;
};
