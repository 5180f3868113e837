#pragma once
// twToolMeshCylinderProjection: the plane projection with an analytic
// cylinder in place of the plane.  The user places the cylinder of the
// active layer (long flag 0x27004, set to 0x450000 + the layer by the
// projection's Enter) with the cylinder widget; it is fitted to the
// selection, and every move gives the selected meshes texture coordinates
// through the cylinder (task 0x2029, operations 10 while it moves, 7 when
// fitted or dropped).  The drop refreshes the object managers.
//
// Projection mode 1, the output-layer variant, works on the active vertex
// layer through the layer task (0x2033), which no module of this system
// offers.

#include "twPrimitiveWidgetRecord.h"
#include "twProjectionPrimitive.h"
#include "twToolMeshPlaneProjection.h"

class twToolMeshCylinderProjection : public twToolMeshPlaneProjection {
public:
  twToolMeshCylinderProjection(int objectKind, int projectionMode);

  // twTool.
  bool Enter(bool sameGroup) override;

  // Manipulator and selection-base hooks.
  void BeforeBuildMainList() override;
  // The box argument is not used: the primitive goes onto the selection
  // (or the active layer), also for the reset key's unit box.
  void FitWidgetToBox(const twBox3f& box, int refit) override;
  // Answers true: the drop refreshes the object managers.
  bool FinishWidgetEdit(float x, float y) override;

protected:
  twPrimitiveWidgetRecord primitiveRecord{twPrimitiveWidgetRecord::Primitive::Cylinder};
};
