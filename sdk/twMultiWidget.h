#pragma once
// A widget made of several member widgets of which one at a time is
// current: it receives every manipulation and is drawn emphasised.  The
// twWidget operations reach the current member; the operations below reach
// the members themselves.

#include "twWidget.h"

class twMultiWidget : public virtual twWidget {
public:
  virtual int GetCount() = 0;
  virtual void SetCurrent(int index) = 0;
  virtual int GetCurrentIndex() = 0;
  virtual twWidget* GetCurrentWidget() = 0;
  virtual const twWidget* GetCurrentWidget() const = 0;
  virtual twWidget* GetWidgetAt(int index) = 0;
  virtual const twWidget* GetWidgetAt(int index) const = 0;
};
