#pragma once
// A group of plane widgets behind one widget (registered with 2, 3 and 20
// members): the current member receives every manipulation and is drawn
// emphasised, the others stay visible.  Every member edits the plane whose
// id long flag 0x27000 holds at the moment of the call.

#include "twMultiWidgetAdaptor.h"

class twMultiPlaneWidget : public twMultiWidgetAdaptor {
public:
  explicit twMultiPlaneWidget(int count);
  ~twMultiPlaneWidget() override;
};
