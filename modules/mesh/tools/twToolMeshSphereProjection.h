#pragma once
// twToolMeshSphereProjection: the plane projection with an analytic sphere
// in place of the plane.  The user places the sphere whose id long flag
// 0x27006 holds with the sphere widget; it is fitted to the selection, and
// every move gives the selected meshes texture coordinates through the
// sphere (task 0x2029, operations 9 while it moves, 6 when fitted or
// dropped).
//
// Projection mode 1, the output-layer variant, works on the active vertex
// layer through the layer task (0x2033), which no module of this system
// offers.

#include "twPrimitiveWidgetRecord.h"
#include "twProjectionPrimitive.h"
#include "twToolMeshPlaneProjection.h"

class twToolMeshSphereProjection : public twToolMeshPlaneProjection {
public:
  twToolMeshSphereProjection(int objectKind, int projectionMode);

  // twTool.
  bool Enter(bool sameGroup) override;

  // Manipulator and selection-base hooks.
  void BeforeBuildMainList() override;
  // The box argument is not used: the primitive goes onto the selection
  // (or the active layer), also for the reset key's unit box.
  void FitWidgetToBox(const twBox3f& box, int refit) override;

protected:
  twPrimitiveWidgetRecord primitiveRecord{twPrimitiveWidgetRecord::Primitive::Sphere};
};
