#pragma once
// A change of the scene's length unit as it applies to what the scene
// holds: every length is rewritten so that each object keeps its size
// where the scene places it.  Coordinates are scaled about the origin, not
// about each object, so that frames of one scan, and a model and the plane
// cutting it, stay where they were against each other.
//
// A multiple of the old unit is applied as a product and a fraction as a
// division: inches to millimetres is then exactly the STL writer's x 25.4
// and back its reader's / 25.4.

#include "twBox.h"
#include "twVec3.h"

class twAlignmentField;
class twComplexObject;
class twPlane3d;
class twPointSet;

class twSceneUnitChange {
public:
  // Unit codes as twGetUnitScale reads them; no change when either is 0
  // (no unit) or both name the same length.
  twSceneUnitChange(int from, int to);

  bool Changes() const { return changes_; }
  double Length(double value) const { return multiply_ ? value * ratio_ : value / ratio_; }
  twVec3f Point(const twVec3f& p) const;

  // Every used point's position (attribute 27), with the set's kd-tree,
  // box and drawing caches let go of.
  void ScalePoints(twPointSet& points) const;
  // The translation of the object's placement (its transform under key 0):
  // a placed object stays placed where its scaled points belong.
  void ScalePlacement(twComplexObject& object) const;
  // An analytic primitive's frame: its origin and its six extents (the
  // rectangle of a plane, the radii and height of a sphere or cylinder).
  void ScaleFrame(twPlane3d& frame) const;
  // The landmarks of an object's alignment data and the translation of its
  // alignment transform.
  void ScaleAlignment(twAlignmentField& field) const;
  // What a mesh and a point cloud share: the points, the placement and the
  // alignment data, whose tolerance found in the old unit is dropped.
  void ScaleObject(twComplexObject& object, twPointSet& points) const;
  // A box kept beside the objects (the clipping boxes of the tools).
  twBox3d Box(const twBox3d& box) const;

private:
  bool changes_ = false;
  bool multiply_ = true;
  double ratio_ = 1.0;
};
