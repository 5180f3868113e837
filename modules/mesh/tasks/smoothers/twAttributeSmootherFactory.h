#pragma once
// Chooses the attribute smoothers: those of the smoothing task's smoothed
// quantities other than the positions, and those of the attribute
// smoothing task's attribute kinds.  Every smoother made here moves no
// vertex and leaves the normals alone (refreshNormals off), but for the
// smoothing task's quantity 20, which smooths nothing and only asks for the
// normals to be recomputed.

class theSmoother;
class twTaskDataSmoothMesh;
class twTaskDataSmoothMeshAttribute;

class twAttributeSmootherFactory {
public:
  // step: the product of float flags 0x41000 and 0x44000; layerA, layerB:
  // long flags 0x27002 and 0x27003, the layers of the two texture-coordinate
  // sets.  Null for a quantity (kind) outside the table, and for quantity 0
  // (the positions: twPositionSmootherFactory).  The caller deletes it.
  static theSmoother* CreateForQuantity(const twTaskDataSmoothMesh& record, float step, long layerA, long layerB);
  static theSmoother* CreateForKind(const twTaskDataSmoothMeshAttribute& record, float step, long layerA, long layerB);
};
