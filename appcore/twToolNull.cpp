#include "twToolNull.h"

#include "twApp.h"
#include "twDisplayMgr.h"

namespace {

// The pass the display draws when no tool asks for another one.
constexpr int kDefaultRedrawMode = 0x10000;

}  // namespace

twToolNull::twToolNull() : twToolAdaptor(kAllObjectKinds) {}

bool twToolNull::Enter(bool) { return ShowDefaultView(); }

void twToolNull::Resume() { ShowDefaultView(); }

// The tool before may have left its own pass as the redraw mode; the mode is
// written only when it differs from the default.
bool twToolNull::ShowDefaultView()
{
  SetRedrawMode(kDefaultRedrawMode);
  return Redraw(twRedrawView::kAllQueued);
}
