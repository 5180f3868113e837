#pragma once
// twToolMeshSelection: the plain selection tool.  A screen rectangle selects
// whole meshes (plain replaces, Shift adds, Ctrl removes), keys select all,
// invert, hide and show meshes, Delete removes the selected meshes in the
// background, and the status line shows counts, volume and area of the
// selection.  The manipulators, widget tools, projections and scanner
// tools derive from it and inherit its keys, reports and exit.

#include "twToolMeshSelectionBase.h"

class twToolMeshSelection : public twToolMeshSelectionBase {
public:
  explicit twToolMeshSelection(int objectKind);

  int GetToolGroup() override { return 0x3000; }
  bool Enter(bool sameGroup) override;
  // Leaving the tool always clears the object selection.
  void Exit(bool sameGroup) override;
  int OnCommand(int command, int action) override;
  void OnKey(int key, int action) override;

  void ReportSelection(float x, float y) override;
  void ReportCounts() override;
  // Every view, whatever the argument: an object selection shows in all.
  void RedrawSelection(bool allViews) override;

private:
  // Runs the selection task here on the cached record with an object
  // operation (select all, invert), then reports and redraws.
  void SelectObjects(int operation);
  void HideMeshes(bool hide, int meshMode, bool visibleOnly, bool selectableOnly);
  void RequestQuadMesh(bool dissolve);
  void ReverseOrientation();
  void ReportVolumeAndArea();
};
