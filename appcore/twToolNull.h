#pragma once
// twToolNull: the kernel's idle tool, registered by the tool manager under
// tool id 0 before any module is scanned.  It is current when nothing else
// is (after start-up and ClearAll, for an unregistered tool id, and on top
// of the stack while a file loads), reacts to no input beyond the
// twToolAdaptor defaults, and on becoming current again only puts the
// display back into its default redraw mode and redraws every view.

#include "twToolAdaptor.h"

class twToolNull : public twToolAdaptor {
public:
  // Works on every object kind; the tool manager sets the application and
  // the id and owns the instance.
  twToolNull();

  bool Enter(bool sameGroup) override;
  void Resume() override;

private:
  bool ShowDefaultView();
};
