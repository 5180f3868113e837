#pragma once
// twMarkerToolSupport: the marker manager as the marker tools see it, one
// place for the steps the marker editors and the marker selection tool
// take alike, whatever tool base they stand on.  The selection is read in
// the manager's order (oldest first), since strips and fans are built in
// the order the operator picked.

#include <vector>

class twApp;
class twMarkerMgr;

class twMarkerToolSupport {
public:
  // The marker manager's selection, oldest first; empty without a manager.
  static std::vector<int> SelectedMarkers(twMarkerMgr* markers);
  // Select all and invert reach every object of the marker kind: the
  // selection then keeps only the ordinary markers among them, in order.
  static void KeepOrdinaryMarkers(twMarkerMgr& markers);
  // Bool flag 0x10143 on, with its message: the markers are shown.
  static void ShowMarkers(twApp* app);
};
