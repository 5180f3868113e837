// Landmarks given in world space are stored in the object's own space: the
// transform is inverted by Gauss-Jordan elimination with full pivoting and
// the point is mapped through the linear part of the inverse (divided by w
// as twXformf::TransformVector does; the translation is not added).
//
// The elimination treats the sixteen floats as a 4x4 array whose row k is
// a[4k .. 4k+3], which is the transpose of the column-major transform.  The
// inverse of the transpose is the transpose of the inverse, so the result
// lands in the same storage order as the input.  A singular transform is
// reported on standard output and nothing is stored: a partly reduced array
// is no inverse, and a landmark computed from it would silently be wrong.

#include "twAlignmentFieldAdaptor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

twAlignmentFieldAdaptor::twAlignmentFieldAdaptor()
{
  twAlignmentFieldAdaptor::Reset();
}

void twAlignmentFieldAdaptor::Reset()
{
  tag_ = -1;
  indices_.clear();
  ids_.clear();
  tolerance_ = -1.0f;
  tolerance_squared_ = -1.0f;
  transform_ = twXformf();
  landmarks_.assign(1, twVec3f(0.0f, 0.0f, -1.0f));
}

int twAlignmentFieldAdaptor::AddLandmark(double x, double y, double z, bool throughInverse)
{
  twVec3f entry;
  if (!MakeLandmark(x, y, z, throughInverse, entry))
    return -1;
  landmarks_.push_back(entry);
  return static_cast<int>(landmarks_.size()) - 1;
}

twVec3f* twAlignmentFieldAdaptor::SetLandmark(int i, double x, double y, double z, bool throughInverse)
{
  // The fill goes through AddLandmark so that an owner overriding it sees
  // every entry that is created.
  while (i >= GetNumLandmarks())
    if (AddLandmark(x, y, z, throughInverse) < 0)
      return nullptr;
  twVec3f entry;
  if (!MakeLandmark(x, y, z, throughInverse, entry))
    return nullptr;
  landmarks_[i] = entry;
  return &landmarks_[i];
}

double* twAlignmentFieldAdaptor::GetLandmark(double out[3], int i)
{
  const twVec3f& entry = landmarks_[i];
  out[0] = entry.x;
  out[1] = entry.y;
  out[2] = entry.z;
  return out;
}

void twAlignmentFieldAdaptor::RemoveLandmark(int i)
{
  if (i < 0 || i >= GetNumLandmarks())
    return;
  landmarks_.erase(landmarks_.begin() + i);
}

void twAlignmentFieldAdaptor::SetTransform(const float m[16])
{
  std::copy(m, m + 16, transform_.m);
}

float* twAlignmentFieldAdaptor::GetTransform(float out[16])
{
  std::copy(transform_.m, transform_.m + 16, out);
  return out;
}

bool twAlignmentFieldAdaptor::MakeLandmark(double x, double y, double z, bool throughInverse,
                                           twVec3f& entry) const
{
  const twVec3f point(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  if (!throughInverse) {
    entry = point;
    return true;
  }
  twXformf inverse = transform_;
  if (!InvertGaussJordan(inverse.m))
    return false;
  entry = inverse.TransformVector(point);
  return true;
}

