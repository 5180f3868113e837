#pragma once
// The small text files that a bake leaves next to its displacement maps
// (".info"): LF line ends, numbers in the C locale whatever the user's
// locale, line 1 empty, line 2 the text of a setting.

#include "twDisplacementStats.h"

#include <string>

class twApp;

class twDisplacementInfoFile {
public:
  // Per level of a control-mesh bake.  With a user clamp (userClamp not 0)
  // the clamp line names it; otherwise the clamp range's two ends.
  static bool WriteLevel(twApp* app, const std::string& path, int level, const twDisplacementStats& stats,
                         float minimum, float maximum, float userClamp, float clampLow, float clampHigh);
  // Per mesh of a plain-mesh bake; clamp = |mean| + 3 deviations.
  static bool WriteMesh(twApp* app, const std::string& path, const twDisplacementStats& stats, float clamp);
};
