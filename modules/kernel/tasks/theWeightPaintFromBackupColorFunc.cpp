/*
 * Begin readies the live colours, their backup and, under a brush, the weight arrays; Apply then
 * works out a mix factor for each vertex and leaves the colour arithmetic to PaintColour. Set and
 * Blend work on the bytes directly, while the other four modes go through HSV. A vertex counts as
 * painted only when PaintColour returns true, so a pass that wrote no colour does not mark the set
 * changed.
 */
#include "theWeightPaintFromBackupColorFunc.h"

#include "twColorSpace.h"
#include "twPointSet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kByteScale = 1.0f / 255.0f;

struct Hsv {
  float h, s, v;
};

Hsv ToHsv(const TData32& c)
{
  Hsv out;
  RGBToHSV(c.rgba.r * kByteScale, c.rgba.g * kByteScale, c.rgba.b * kByteScale, &out.h, &out.s, &out.v);
  return out;
}

}  // namespace

void theWeightPaintFromBackupColorFunc::Begin()
{
  colours_ = nullptr;
  backup_ = nullptr;
  weights_ = nullptr;
  strokeMaximum_ = nullptr;
  if (!vertexSet || !vertexSet->CreateAttribute(kColours))
    return;
  // The first step of a stroke keeps the colours it starts from.
  if (!vertexSet->GetAttributeBackupData(kColours))
    vertexSet->BackupAttribute(kColours);
  colours_ = static_cast<TData32*>(vertexSet->GetAttributeData(kColours));
  backup_ = static_cast<const TData32*>(vertexSet->GetAttributeBackupData(kColours));
  if (weighted_) {
    weights_ = vertexSet->GetAttributeArrayFloat(kWeights);
    strokeMaximum_ = vertexSet->GetAttributeArrayFloat(kStrokeMaximum);
  }
}

bool theWeightPaintFromBackupColorFunc::Apply(int vertex)
{
  float c = strength_;
  if (weights_ && strokeMaximum_) {
    const float w = weights_[vertex];
    // An equal weight is skipped too. With a stored maximum of 0.4, a weight of 0.3 is passed
    // over, while 0.6 paints and becomes the new maximum.
    if (strokeMaximum_[vertex] >= w)
      return true;
    strokeMaximum_[vertex] = w;
    c = w * strength_;
  }
  // Set ignores c, so without this check a zero factor would still write the full paint colour.
  if (c == 0.0f)
    return true;
  if (PaintColour(mode_, backup_[vertex], paint_, c, colours_[vertex]))
    NotePainted();
  return true;
}

bool theWeightPaintFromBackupColorFunc::PaintColour(Mode mode, const TData32& backup, const TData32& paint, float c,
                                                    TData32& colour)
{
  switch (mode) {
    case Mode::Set:
      colour.rgba.r = paint.rgba.r;
      colour.rgba.g = paint.rgba.g;
      colour.rgba.b = paint.rgba.b;
      return true;
    case Mode::Blend: {
      const float k = UnitFactor(c);
      auto mix = [k](uint8_t from, uint8_t to) {
        // Truncated, not rounded: from 100 to 203 with k = 0.25 is 125.75, stored as 125.
        return static_cast<uint8_t>(std::clamp((1.0f - k) * from + k * to, 0.0f, 255.0f));
      };
      colour.rgba.r = mix(backup.rgba.r, paint.rgba.r);
      colour.rgba.g = mix(backup.rgba.g, paint.rgba.g);
      colour.rgba.b = mix(backup.rgba.b, paint.rgba.b);
      return true;
    }
    default: break;
  }

  const Hsv from = ToHsv(backup);
  const Hsv now = ToHsv(colour);
  Hsv to = from;
  switch (mode) {
    case Mode::Brighten:
      to.v = std::clamp((1.0f + c) * from.v, 0.0f, 1.0f);
      // The current colour may hold an earlier step's result, which a weaker step must not undo.
      // With c = 0.5 a backup value of 0.4 aims at 0.6: a current 0.5 is repainted, a current 0.7
      // stays.
      if (!(to.v > now.v))
        return false;
      break;
    case Mode::Darken:
      to.v = std::clamp((1.0f - c) * from.v, 0.0f, 1.0f);
      if (!(to.v < now.v))
        return false;
      break;
    case Mode::Saturate:
      to.s = std::clamp((1.0f + c) * from.s, 0.0f, 1.0f);
      if (!(to.s > now.s))
        return false;
      break;
    case Mode::Desaturate:
      to.s = std::clamp((1.0f - c) * from.s, 0.0f, 1.0f);
      if (!(to.s < now.s))
        return false;
      break;
    default: return false;
  }
  float r, g, b;
  HsvToRgb(to.h, to.s, to.v, &r, &g, &b);
  colour.rgba.r = UnitToByte(r);
  colour.rgba.g = UnitToByte(g);
  colour.rgba.b = UnitToByte(b);
  return true;
}
