#pragma once
// twWidgetDragStep: turns the transforms a widget stands for during one drag
// into the steps a tool hands on, each the change since the transform it
// handed on last.
//
// A widget reports its transform as a whole since the grab, and a step that
// fails (a rotation whose current point lies in line with the grab point,
// a trackball missed) can report the identity for a moment.  Measuring each
// step from the transform read before that step would then hand on the
// whole transform again at the next good step, so the step measures from
// what it has handed on since the grab instead: the increments always
// compose to the widget's transform, whatever the widget said in between.
// Each increment is the change seen from the world, so it acts after what
// was handed on before it.
//
// A transform with no inverse (a scale handle dragged onto the widget's
// centre: factor 0, or within rounding of it) is not handed on: gaussj's
// message is printed and the step is skipped, so the next step measures
// from the last transform that was.

#include "twXformf.h"

class twWidgetDragStep {
public:
  // At the grab: the transform the widget stands for now.
  void Begin(const twXformf& atGrab);
  // The increment from what was handed on to `after`; false (and nothing
  // handed on) when `after` has no inverse, or before the first transform
  // that has one.
  bool Next(const twXformf& after, twXformf& increment);

private:
  twXformf handedInverse_;
  bool handed_ = false;
};
