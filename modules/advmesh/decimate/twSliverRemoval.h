#pragma once
// Method 11: cleans meshes of slivers (very short edges, needles and caps
// with an almost flat corner) in a fixed schedule of nine contraction
// passes that alternate short-edge and blunt-angle contraction, then
// compacts the meshes.  It aims at no face count.  For one mesh (scope 2)
// the edge thresholds are multiples of the record's sliverResolution and
// three-face vertex removal frames the schedule.

class twApp;
class twTaskDataDecimateMesh;

class twSliverRemoval {
public:
  explicit twSliverRemoval(twApp* app) : app_(app) {}

  // False for a scope outside 0 to 3; true after any schedule.
  bool Run(const twTaskDataDecimateMesh& record);

private:
  twApp* app_;
};
