/*
 * Reduces a change of unit to one ratio and a direction, then rewrites stored lengths with it:
 * points, placements, frames, alignment data and boxes. The constructor settles both, and the
 * methods that alter an object return early when there is no change. Apart from Point and Box,
 * which return new values, the methods overwrite what they are given, so a second call scales a
 * second time.
 */
#include "twSceneUnitChange.h"

#include "twAlignmentField.h"
#include "twAttributeIds.h"
#include "twComplexObject.h"
#include "twFileUtil.h"
#include "twPlane3d.h"
#include "twPointSet.h"
#include "twXformf.h"

#include <cstdint>

twSceneUnitChange::twSceneUnitChange(int from, int to)
{
  if (from == 0 || to == 0)
    return;
  const double old = twGetUnitScale(static_cast<uint32_t>(from));
  const double now = twGetUnitScale(static_cast<uint32_t>(to));
  if (old == now)
    return;
  changes_ = true;
  // Dividing the larger scale by the smaller keeps one ratio for both directions: scales 25.4 and
  // 1 turn a length of 2 into 50.8, and the reverse change divides by the same 25.4.
  multiply_ = old > now;
  ratio_ = multiply_ ? old / now : now / old;
}

twVec3f twSceneUnitChange::Point(const twVec3f& p) const
{
  return twVec3f(static_cast<float>(Length(p.x)), static_cast<float>(Length(p.y)), static_cast<float>(Length(p.z)));
}

void twSceneUnitChange::ScalePoints(twPointSet& points) const
{
  twVec3f* positions = points.GetAttributeArrayVec3f(twVertexAttr::kPositions);
  if (!changes_ || !positions)
    return;
  const int count = points.GetNumElements();
  for (int i = 0; i < count; ++i)
    if (points.IsElementUsed(i))
      positions[i] = Point(positions[i]);
  // Written in place: nothing built from the old positions may stay.
  points.ReleaseKdTree();
  points.ResetBoundingBox();
  points.MarkChanged();
}

void twSceneUnitChange::ScalePlacement(twComplexObject& object) const
{
  if (!changes_)
    return;
  twXformf placement;
  object.GetTransform(placement.m, 0);
  // Elements 12 to 14 are the translation. The rest of the matrix must stay, because the points it
  // acts on are scaled already: at ratio 10, a point at 1 shifted by 2 goes from 3 to 10 + 20 =
  // 30.
  float* t = placement.m + 12;
  if (t[0] == 0.0f && t[1] == 0.0f && t[2] == 0.0f)
    return;
  for (int k = 0; k < 3; ++k)
    t[k] = static_cast<float>(Length(t[k]));
  object.SetTransform(0, placement.m);
}

void twSceneUnitChange::ScaleFrame(twPlane3d& frame) const
{
  if (!changes_)
    return;
  frame.origin = twVec3d(Length(frame.origin.x), Length(frame.origin.y), Length(frame.origin.z));
  for (double* extent : {&frame.umin, &frame.umax, &frame.vmin, &frame.vmax, &frame.wmin, &frame.wmax})
    *extent = Length(*extent);
}

void twSceneUnitChange::ScaleAlignment(twAlignmentField& field) const
{
  if (!changes_)
    return;
  for (int i = 0; i < field.GetNumLandmarks(); ++i) {
    double p[3];
    field.GetLandmark(p, i);
    field.SetLandmark(i, Length(p[0]), Length(p[1]), Length(p[2]), false);
  }
  float m[16];
  field.GetTransform(m);
  // The landmarks are done by now, so this return skips only the transform, whose zero translation
  // would scale to itself.
  if (m[12] == 0.0f && m[13] == 0.0f && m[14] == 0.0f)
    return;
  for (int k = 12; k < 15; ++k)
    m[k] = static_cast<float>(Length(m[k]));
  field.SetTransform(m);
}

twBox3d twSceneUnitChange::Box(const twBox3d& box) const
{
  // An empty box goes back untouched, since its corners measure nothing.
  if (!changes_ || box.IsEmpty())
    return box;
  twBox3d scaled = box;
  scaled.min = twVec3d(Length(box.min.x), Length(box.min.y), Length(box.min.z));
  scaled.max = twVec3d(Length(box.max.x), Length(box.max.y), Length(box.max.z));
  return scaled;
}

void twSceneUnitChange::ScaleObject(twComplexObject& object, twPointSet& points) const
{
  if (!changes_)
    return;
  ScalePoints(points);
  ScalePlacement(object);
  // An object without alignment data is finished once its points and placement agree.
  if (auto* field = dynamic_cast<twAlignmentField*>(&object)) {
    ScaleAlignment(*field);
    field->SetTolerance(-1.0f);
  }
}
