/*
 * Fills the group with plane widgets, storing each one under the same index in the adaptor, which
 * deletes it, and in the data record.
 */
#include "twMultiPlaneWidget.h"

#include "twPlaneWidget.h"

twMultiPlaneWidget::twMultiPlaneWidget(int count) : twMultiWidgetAdaptor(count)
{
  auto* data = new twMultiPlaneWidgetData;
  // GetCount() is the count after the base has raised a negative one to 0, so it is a valid size
  // for the list.
  data->count = GetCount();
  data->members.assign(GetCount(), nullptr);
  SetData(data);
  for (int i = 0; i < GetCount(); ++i) {
    auto* member = new twPlaneWidget(true);
    SetMember(i, member);
    data->members[i] = member;
  }
}

twMultiPlaneWidget::~twMultiPlaneWidget() = default;
