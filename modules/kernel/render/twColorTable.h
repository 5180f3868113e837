#pragma once
// Entries of the application's 4096-entry colour lookup tables
// (twApp::GetColorLUT), which the false-colour functors index with a value
// scaled to 0..4095.
//
// The scaled value is clamped while it is still a float: converting a float
// outside the int range (a huge value, infinity) is undefined, and a NaN
// (a value that is no number, or a range or box without extent) would
// otherwise pick an arbitrary entry.  NaN takes entry 0.

#include "twVec3.h"

class twColorTable {
public:
  static constexpr int kEntries = 4096;
  // The RGB false-colour table.
  // The grey-scale table.
  static constexpr int kGreyScale = 0x80007;
  static constexpr int kRGBFalseColor = 0x80008;

  // The entry a scaled value selects, truncated towards zero.
  static int Index(float scaled);
  // The RGB floats of an entry; white when there is no table.
  static const float* Entry(const twVec3f* table, int index);
};
