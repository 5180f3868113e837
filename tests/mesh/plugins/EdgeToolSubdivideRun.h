#pragma once
// One run of the edge tools' subdivision stand-in (EdgeToolTestPlugin.cpp)
// as it saw the meshes on the worker thread.

#include "twEdgeKey.h"

#include <map>
#include <set>

struct EdgeToolSubdivideRun {
  int opCode = -1;
  int targetKind = 0;
  // Per mesh index: the edge tags and the selected edges.
  std::map<int, std::map<twEdgeKey, int>> tags;
  std::map<int, std::set<twEdgeKey>> selected;
};
