/*
 * Copies the marker manager's selection into a vector, narrows a selection to the ordinary
 * markers, and turns on the flag that shows markers.
 */
#include "twMarkerToolSupport.h"

#include "twApp.h"
#include "twMarkerMgr.h"
#include "twTypeCodes.h"

#include <list>

namespace marker_tool_support {

constexpr int kFlagMarkersShown = 0x10143;

}  // namespace marker_tool_support

std::vector<int> twMarkerToolSupport::SelectedMarkers(twMarkerMgr* markers)
{
  const std::list<int>* selection = markers ? markers->GetSelectionList() : nullptr;
  return selection ? std::vector<int>(selection->begin(), selection->end()) : std::vector<int>();
}

void twMarkerToolSupport::KeepOrdinaryMarkers(twMarkerMgr& markers)
{
  // The copy has to come before the clear, since the loop below selects again from what was picked
  // earlier.
  const std::vector<int> picked = SelectedMarkers(&markers);
  markers.ClearSelection();
  for (const int marker : picked)
    if (markers.GetMarkerKind(marker) == twTypeCode::kMarkers)
      markers.SelectObject(marker, true);
}

void twMarkerToolSupport::ShowMarkers(twApp* app)
{
  app->SetBooleanFlag(marker_tool_support::kFlagMarkersShown, true, true);
}
