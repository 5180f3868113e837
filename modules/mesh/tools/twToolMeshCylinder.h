#pragma once
// twToolMeshCylinder: shows the analytic cylinder whose id long flag
// 0x27004 holds through the cylinder widget (widget 13) and fits it to the
// bounding box of the selected meshes.  Its drags change only the widget
// and the cylinder, never a mesh; everything else is the plane tool's.
//
// A fit makes the cylinder anew only when none exists yet or a refit is
// asked for (SyncWidget, the plane widget editor's fits); otherwise the
// user's cylinder stays.  The new cylinder stands around the box by the
// orientation of the plane widget editor's default record; an orientation
// without an axis of its own (facing the viewer, or none) keeps the shape
// and only moves it to the widget.  An empty box (nothing selected) fits
// nothing.

#include "twPrimitiveWidgetRecord.h"
#include "twToolMeshPlane.h"

class twApp;
class twCylinder3d;

class twToolMeshCylinder : public twToolMeshPlane {
public:
  explicit twToolMeshCylinder(int objectKind);
  ~twToolMeshCylinder() override;

  // twTool.
  bool Enter(bool sameGroup) override;
  // The wheel edits nothing here; the arrow keys are the plane tool's edit
  // of the primitive, by the part the editor record names.
  void OnMouseWheel(int delta, twVec2f pos) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;
  // The cylinder takes no snap: a double click does nothing.
  int DoubleClickLeft(twVec2f pos) override;

  void BeforeBuildMainList() override;
  void AfterBuildLists() override;
  void FitWidgetToBox(const twBox3f& box, int refit) override;

  // The cylinder around `box` for a fit orientation (0 to 5: the axes of
  // its u and v, the radii half the box's extents along them, the half
  // height 0.6 times the extent across); false for any other orientation.
  // The sphere tool takes its frame from the same table.
  static bool FitToBox(int orientation, const twBox3d& box, twCylinder3d& out);

  // The fit orientation: the plane widget editor's default record's; -1
  // without the task.
  static int FitOrientation(twApp* app);
  // Plane widget edits (0xE003) of operations 2 to 6 and 8: they write or
  // read a plane at the primitive's id, where the manager's getter would
  // put a plane in place of the primitive.  The primitive tools take them
  // only while the id holds a plane.
  static bool EditsPlaneAtId(int taskId, const twTaskData* data);

protected:

  twPrimitiveWidgetRecord widgetRecord_{twPrimitiveWidgetRecord::Primitive::Cylinder};
};
