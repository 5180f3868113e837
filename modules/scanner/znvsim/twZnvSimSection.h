#pragma once
// The cross-section of the reference object at one height: the segments in
// which its triangles cut the horizontal plane, in (x, z), each with the
// unit normal of its triangle.  Both kinds of measurement are ray casts in
// this plane:
//   - rotary: a ray from the axis in direction (sin a, cos a); the scanner
//     reports the outermost surface along it;
//   - planar: the sensor looks along -z' of its own frame, the object being
//     turned by the frame angle; the scanner reports the first surface hit.
// A hit whose triangle meets the ray at more than kGrazingDegrees from its
// normal is not measurable (the laser stripe smears) and counts as a miss.

#include "twVec3.h"

#include <vector>

class twZnvSimSection {
public:
  static constexpr double kGrazingDegrees = 85.0;

  struct Segment {
    double x0, z0, x1, z1;
    twVec3d normal;
  };

  void Clear() { segments_.clear(); }
  void Add(const Segment& s) { segments_.push_back(s); }
  const std::vector<Segment>& Segments() const { return segments_; }

  // Outermost radius along the ray from the axis at angle `radians`; false
  // on a miss or a grazing hit.
  bool Outermost(double radians, double& radius) const;

  // The section as the fixed sensor sees it with the object turned by
  // `radians`: x' = x cos - z sin, z' = x sin + z cos.
  void TurnToSensor(double radians, twZnvSimSection& out) const;
  // First hit along the sensor's ray at width x' (the largest z'); false on
  // a miss or a grazing hit.  Call on a turned section.
  bool FirstFromSensor(double width, double& depth) const;

private:
  std::vector<Segment> segments_;
};
