/*
 * Builds a point map from a deformation record and applies it to one point at a time. Set checks
 * the record and inverts the frame matrix before it writes a member, so a refused record leaves
 * the previous map in force. Map carries a point into the frame, lets Weight say where it lies
 * along the axis, scales its coordinates accordingly and carries it back.
 */
#include "twNonLinearAxisMap.h"

#include "twTaskDataMeshNonLinearXform.h"

#include <cmath>

namespace {

constexpr int kBulge = 0;
constexpr int kTaper = 1;
constexpr int kUniform = 2;
constexpr int kSmooth = 1;
constexpr int kQuartic = 2;
constexpr float kBeyond = 2.0f;
constexpr float kBefore = -1.0f;

bool FiniteScalar(float value) { return std::isfinite(value); }

}  // namespace

bool twNonLinearAxisMap::Set(const twTaskDataMeshNonLinearXform& record)
{
  bool finite = FiniteScalar(record.axialScale) && FiniteScalar(record.crossScale1) &&
                FiniteScalar(record.crossScale2) && FiniteScalar(record.zoneLength) &&
                FiniteScalar(record.pivot.x) && FiniteScalar(record.pivot.y) && FiniteScalar(record.pivot.z);
  for (const float element : record.frame.m)
    finite = finite && FiniteScalar(element);
  if (!finite)
    return false;
  const twMat4f toFrame = record.frame.Transposed() * TranslationMat4f(-record.pivot);
  twMat4f fromFrame;
  if (!toFrame.InverseChecked(fromFrame))
    return false;
  toFrame_ = toFrame;
  fromFrame_ = fromFrame;
  axialScale_ = record.axialScale;
  crossScale1_ = record.crossScale1;
  crossScale2_ = record.crossScale2;
  length_ = record.zoneLength;
  mode_ = record.mode;
  profile_ = record.profile;
  return true;
}

float twNonLinearAxisMap::Weight(float u) const
{
  const float length = length_;
  // These two tests leave only 0 < u < length, so the divisions below never see a zero or negative
  // length.
  if (u >= length)
    return kBeyond;
  if (u <= 0.0f)
    return kBefore;
  float t = u / length;
  // The bulge weight climbs to 1 at mid-zone and falls again: with length 10, u = 2.5 and u = 7.5
  // both give 0.5.
  if (mode_ == kBulge)
    t = u <= 0.5f * length ? 2.0f * u / length : 2.0f * (length - u) / length;
  // Both profiles keep 0 and 1 fixed. At t = 0.25 the smooth one gives 0.125; at t = 0.5 the
  // quartic one gives 0.4375.
  if (profile_ == kSmooth)
    t = t <= 0.5f ? 2.0f * t * t : 2.0f * t * (2.0f - t) - 1.0f;
  else if (profile_ == kQuartic)
    t = t * t * (2.0f - t * t);
  return t;
}

bool twNonLinearAxisMap::Map(const twVec3f& p, twVec3f& out) const
{
  const twVec3f local = TransformPointGuarded(toFrame_, p);
  float u = local.x;
  float w = local.y;
  float v = local.z;
  const float t = Weight(u);

  // The shift matches the stretched end, so nothing tears there: with length 10 and scale 1.5, u =
  // 10 lands on 15 either way.
  if (t == kBeyond)
    u += length_ * (axialScale_ - 1.0f);
  else if (t > 0.0f && t <= 1.0f)
    u *= axialScale_;

  if (mode_ == kUniform) {
    w *= crossScale1_;
    v *= crossScale2_;
  } else if (t >= 0.0f && t <= 1.0f) {
    w *= 1.0f + t * (crossScale1_ - 1.0f);
    v *= 1.0f + t * (crossScale2_ - 1.0f);
  } else if (t > 1.0f && mode_ == kTaper) {
    // A taper reaches its full cross scale at the zone's end and must hold it beyond; a bulge is
    // back to factor 1 there.
    w *= crossScale1_;
    v *= crossScale2_;
  }

  // A point the map leaves alone keeps its bits: the round trip through the
  // frame would otherwise nudge it.
  if (u == local.x && w == local.y && v == local.z)
    return false;
  out = TransformPointGuarded(fromFrame_, twVec3f(u, w, v));
  return true;
}
