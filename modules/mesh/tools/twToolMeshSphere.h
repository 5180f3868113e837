#pragma once
// twToolMeshSphere: shows the analytic sphere whose id long flag 0x27006
// holds through the sphere widget (widget 12) and fits it to the bounding
// box of the selected meshes.  Its drags change only the widget and the
// sphere, never a mesh; everything else is the plane tool's.
//
// As with the cylinder, a fit makes the sphere anew only when none exists
// yet or a refit is asked for: centred on the box, its radius 0.6 times
// the box's largest extent, its frame turned by the plane widget editor's
// orientation; an orientation without axes of its own keeps the shape and
// moves it to the widget.  An empty box fits nothing.

#include "twPrimitiveWidgetRecord.h"
#include "twToolMeshPlane.h"

class twSphere3d;

class twToolMeshSphere : public twToolMeshPlane {
public:
  explicit twToolMeshSphere(int objectKind);
  ~twToolMeshSphere() override;

  // twTool.
  bool Enter(bool sameGroup) override;
  // The wheel edits nothing here; the arrow keys are the plane tool's edit
  // of the primitive, by the part the editor record names.
  void OnMouseWheel(int delta, twVec2f pos) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;

  void BeforeBuildMainList() override;
  void AfterBuildLists() override;
  void FitWidgetToBox(const twBox3f& box, int refit) override;

  // The sphere around `box` for a fit orientation (0 to 5); false for any
  // other orientation.
  static bool FitToBox(int orientation, const twBox3d& box, twSphere3d& out);

protected:
  twPrimitiveWidgetRecord widgetRecord_{twPrimitiveWidgetRecord::Primitive::Sphere};
};
