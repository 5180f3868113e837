#pragma once
// The plane widget editor task (task 0xE003): places, moves, turns, flips
// and scales the analytic plane whose id is the value of the record's plane
// flag, and marks it active.  Operations (see twTaskDataPlaneWidgetEditor):
// 0 fit to the record's box by orientation (6: facing the viewer, sized to
// the view width and height), 1 the XY plane over the box, tilted, 2 flip,
// 3 translate, 4 rotate, 5 and 6 scale.  Bool flag 0x10D01 puts the fitted
// plane through the box centre instead of on a face; bool flag 0x19004
// keeps the record's aspect (v size over u size) when fitting and scales
// both sizes together.
//
// Execute answers whether the plane was stored.  It leaves the plane alone
// and answers false for an unknown operation or orientation, for a fit to
// an empty box, for a kept aspect that is not positive and without the
// analytic-surface module.

#include "twTaskAdaptor.h"

class twTaskPlaneWidgetEditor : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0xE003;

  // A fresh record filled from the module's default record.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // The header after the reference count (operation code included) and
  // every field; both must be records of this task, otherwise nothing is
  // copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
