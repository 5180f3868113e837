#pragma once
// twToolMeshPlanePrinterEditor: a plane facing the camera that marks what
// is to be printed.  Its printable area, the window rectangle the plane
// covers, is kept in float flags 0x4B002-0x4B005 (min x, min y, max x,
// max y) whenever the plane or the view may have moved.  The plane is
// drawn over the scene (no depth test) and only its body can be grabbed,
// with Shift held, so that a plain click never moves what is framed.

#include "twToolMeshPlane.h"

class twToolMeshPlanePrinterEditor : public twToolMeshPlane {
public:
  twToolMeshPlanePrinterEditor(int objectKind, int mode);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Resume() override;
  void OnMouseWheel(int delta, twVec2f pos) override;
  int OnCommand(int command, int action) override;
  int ButtonDownLeft(twVec2f pos) override;

  void FitWidgetToBox(const twBox3f& box, int refit) override;
  void OnWidgetDragEnded() override;
  void Refresh(bool allViews) override;

  // The plane's window rectangle into the float flags, printed too;
  // nothing until the plane has been placed.
  void UpdatePrintableArea();
};
