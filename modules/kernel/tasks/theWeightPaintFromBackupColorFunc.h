#pragma once
// Paints vertex colours (vertex attribute 33) always from the colours as
// they were before the stroke: the attribute's backup, made by the first
// step of a stroke and dropped by the caller when the stroke ends.  Every
// step of a stroke therefore computes from the same colours, and a vertex
// that several steps reach is not painted over and over.
//
// Under a brush (weights in vertex attribute 31, the stroke maximum in 17)
// a vertex is painted only when its weight is above the largest weight it
// was painted with in this stroke, with a mix factor c = weight x strength;
// otherwise c = strength.
//
// Modes, on red, green and blue (the fourth byte stays), B the backup and P
// the paint colour:
//   set          colour = P
//   blend        colour = (1 - c) B + c P, c kept inside 0..1
//   brighten     value = (1 + c) v(B), only where that is above the current value
//   darken       value = (1 - c) v(B), only where that is below it
//   saturate     saturation = (1 + c) s(B), only where above the current one
//   desaturate   saturation = (1 - c) s(B), only where below it
// The last four keep the backup's hue and rebuild the colour from it.

#include "thePointPainter.h"
#include "twAttributeTypes.h"

class theWeightPaintFromBackupColorFunc : public thePointPainter {
public:
  enum class Mode { Set, Blend, Brighten, Darken, Saturate, Desaturate };

  static constexpr int kColours = 33;
  static constexpr int kWeights = 31;
  static constexpr int kStrokeMaximum = 17;

  theWeightPaintFromBackupColorFunc(Mode mode, TData32 paint, float strength, bool weighted)
      : mode_(mode), paint_(paint), strength_(strength), weighted_(weighted)
  {
  }

  void Begin() override;
  bool ProcessAll(int) override { return !colours_ || !backup_; }
  bool Apply(int vertex) override;

  // The colour of one vertex painted from its backup B over its current
  // colour, with mix factor c; false when the mode leaves it as it is.
  static bool PaintColour(Mode mode, const TData32& backup, const TData32& paint, float c, TData32& colour);

private:
  Mode mode_;
  TData32 paint_;
  float strength_;
  bool weighted_;
  TData32* colours_ = nullptr;
  const TData32* backup_ = nullptr;
  const float* weights_ = nullptr;
  float* strokeMaximum_ = nullptr;
};
