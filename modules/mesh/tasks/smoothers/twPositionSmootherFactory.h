#pragma once
// Chooses the position smoother of the smoothing task (smoothed quantity 0)
// by the record's position method, its use-backup and weighted switches.

class theSmoother;
class twTaskDataSmoothMesh;

class twPositionSmootherFactory {
public:
  // step: the smoothing step every smoother takes (the product of float
  // flags 0x41000 and 0x44000); superRings: long flag 0x2008A, whose
  // non-zero value chooses the smoothers over several rings.  Never null:
  // a method outside the table gives the plain Laplacian smoother.  The
  // caller deletes it.
  static theSmoother* Create(const twTaskDataSmoothMesh& record, float step, long superRings);
};
