#pragma once
// Counts the holes of the meshes a walk visits, and how many of them are
// selected, for the hole tools' status line.  The counters start at 0 and
// add up over the whole walk.

#include "twMeshFunc.h"

class twApp;

class theCountMeshHoleFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;

  int holes = 0;
  int selectedHoles = 0;

  // Walks every mesh of kind 0x12000000 and posts {0, 37, holes, selected}.
  static void CountAndReport(twApp* app);
};
