/*
 * Reads colours through source_ and writes them through colours_; the two are the same array
 * unless the backup is used. Without the backup a vertex therefore sees neighbours already changed
 * in this pass, while with it the result does not depend on the visiting order. Begin sets these
 * pointers and binds the rings; Apply then converts to HSV, shifts only the value and converts
 * back.
 */
#include "theWeightLaplacianSmoothColorIntensityFunc.h"

#include "twAttributeIds.h"
#include "twColorSpace.h"
#include "twPointSet.h"

#include <algorithm>

namespace {

using twVertexAttr::kColours;

struct Hsv {
  float hue, saturation, value;
};

Hsv ToHsv(const uint8_t* colour)
{
  Hsv hsv;
  RGBToHSV(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, &hsv.hue, &hsv.saturation, &hsv.value);
  return hsv;
}

// Black and every grey (three equal channels) have no hue.
bool HasHue(const uint8_t* colour)
{
  return !(colour[0] == colour[1] && colour[1] == colour[2]);
}

}  // namespace

theWeightLaplacianSmoothColorIntensityFunc::theWeightLaplacianSmoothColorIntensityFunc(int weightAttribute,
                                                                                       float step, bool readBackup)
    : weightAttribute(weightAttribute), step(step), readBackup(readBackup)
{
}

void theWeightLaplacianSmoothColorIntensityFunc::Begin()
{
  rings_.Bind(mesh, faceSet, vertexSet ? vertexSet->GetNumElements() : 0);
  colours_ = vertexSet ? static_cast<uint8_t*>(vertexSet->GetAttributeData(kColours)) : nullptr;
  if (!colours_)
    source_ = nullptr;
  else if (readBackup)
    source_ = static_cast<const uint8_t*>(vertexSet->GetAttributeBackupData(kColours));
  else
    source_ = colours_;
  // The backup has no slot for vertices added since it was taken.
  sourceCount_ = !source_ ? 0 : readBackup ? vertexSet->GetAttributeBackupCount(kColours) : vertexSet->GetNumElements();
  weights_ = vertexSet && weightAttribute >= 0 ? vertexSet->GetAttributeArrayFloat(weightAttribute) : nullptr;
}

bool theWeightLaplacianSmoothColorIntensityFunc::ProcessAll(int)
{
  // The backup pointer can be null even when the colours exist; Apply reads through both
  // unchecked, so it must not run then.
  return !colours_ || !source_;
}

bool theWeightLaplacianSmoothColorIntensityFunc::Apply(int vertex)
{
  const float step = weights_ ? this->step * weights_[vertex] : this->step;
  // A vertex past the end of the source has no colour to read and is left alone, as is one whose
  // weight makes the step zero.
  if (step == 0.0f || vertex >= sourceCount_)
    return true;
  // A vertex without faces (or with a broken fan), a grey one and one
  // without hued neighbours keep their colour; the rest of the pass still
  // runs.
  const std::span<const int> ring = rings_.List(vertex);
  float sum = 0.0f;
  int count = 0;
  for (const int q : ring) {
    if (q >= sourceCount_)
      continue;
    // A colour takes four bytes, of which the first three are used.
    const uint8_t* colour = source_ + 4 * q;
    if (!HasHue(colour))
      continue;
    sum += ToHsv(colour).value;
    ++count;
  }
  if (count == 0)
    return true;
  const uint8_t* own = source_ + 4 * vertex;
  if (!HasHue(own))
    return true;
  const Hsv hsv = ToHsv(own);
  // An own value of 0.4, a ring mean of 0.8 and a step of 0.5 give 0.6; the clamp catches a step
  // that would leave 0..1.
  const float value = std::clamp(hsv.value + step * (sum / count - hsv.value), 0.0f, 1.0f);
  float rgb[3];
  HsvToRgb(hsv.hue, hsv.saturation, value, &rgb[0], &rgb[1], &rgb[2]);
  uint8_t* out = colours_ + 4 * vertex;
  // The channels are truncated to bytes, not rounded, and the fourth byte is not written.
  for (int c = 0; c < 3; ++c)
    out[c] = static_cast<uint8_t>(std::clamp(rgb[c] * 255.0f, 0.0f, 255.0f));
  return true;
}
