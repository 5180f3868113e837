#pragma once
// The record of a multi-plane widget (widgets 8, 9, 10): the member count
// and the members themselves.  Its dragging flag mirrors the current
// member's.

#include "twWidgetData.h"

#include <vector>

class twWidget;

class twMultiPlaneWidgetData : public twWidgetData {
public:
  int32_t count = 0;
  // The same pointers as the widget's member array, in index order.
  std::vector<twWidget*> members;
};
