#include "twWidgetDragStep.h"

#include "twMat4.h"

#include <cstdio>

namespace widget_drag_step {

// A transform whose linear part is singular to working precision: a scale
// handle dragged onto the centre lands there only up to the rounding of
// the pixel and the camera, and a factor of 1e-6 handed on would be undone
// by a factor of 1e6 at the next step, with the rounding of the
// translation grown by as much.  The translation is left out of the test:
// where the widget sits says nothing about how well its step inverts.
bool NearlySingular(const twXformf& after)
{
  twMat4f linear = ToMat4f(after);
  linear(0, 3) = linear(1, 3) = linear(2, 3) = 0.0f;
  twMat4f inverse;
  return !linear.InverseChecked(inverse);
}

}  // namespace widget_drag_step

void twWidgetDragStep::Begin(const twXformf& atGrab)
{
  handedInverse_ = atGrab;
  handed_ = InvertGaussJordan(handedInverse_.m);
}

bool twWidgetDragStep::Next(const twXformf& after, twXformf& increment)
{
  twXformf inverse = after;
  if (!InvertGaussJordan(inverse.m))
    return false;
  if (widget_drag_step::NearlySingular(after)) {
    // What gaussj says of the exact case.
    std::printf("gaussj: Singular Matrix-2\n");
    return false;
  }
  // A grab on a transform with no inverse handed nothing on: this is the
  // first transform there is to measure from.
  const bool measured = handed_;
  if (measured)
    increment = after * handedInverse_;
  handedInverse_ = inverse;
  handed_ = true;
  return measured;
}
