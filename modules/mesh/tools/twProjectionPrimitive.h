#pragma once
// twProjectionPrimitive: the analytic cylinder or sphere that a cylinder or
// sphere projection places, kept in the analytic-surface manager under the
// id its long flag holds, and its fit to a box.
//
// The projection fit is the projections' own: radii of 0.6 (the single-
// precision constant) times the box's extents and an axis table of their
// own, unlike the cylinder and sphere tools' fit.  The orientation comes
// from the plane widget editor's default record (task 0xE003); an
// orientation outside 0-5 (6 faces the camera) keeps the shape and moves
// only its centre to the widget.

#include "twBox.h"
#include "twVec3.h"

class twAnalyticObject;
class twApp;
class twCylinder3d;
class twSphere3d;

class twProjectionPrimitive {
public:
  enum class Kind { Cylinder, Sphere };

  twProjectionPrimitive(twApp* app, Kind kind, int idFlag) : app_(app), kind_(kind), idFlag_(idFlag) {}

  int Id();
  // The id holds an object of the analytic-surface manager.
  bool Exists();
  // Reads the primitive (made when absent), refits it to `box` when `fit`,
  // stores it back and sets its flag 1.  False, with nothing made, without
  // the analytic-surface manager or when the id holds another kind.
  bool Place(bool fit, const twBox3f& box, const twVec3d& widgetPosition);

  // The orientation word of task 0xE003's default record; -1 without it.
  int Orientation();
  static void Fit(twCylinder3d& shape, int orientation, const twBox3f& box, const twVec3d& widgetPosition);
  static void Fit(twSphere3d& shape, int orientation, const twBox3f& box, const twVec3d& widgetPosition);

private:
  twApp* app_;
  Kind kind_;
  int idFlag_;
};
