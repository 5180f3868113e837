#pragma once
// The mesh task host with the analytic-surface module as well, for the copy
// task's plane-widget operations.

#include "MeshTaskHost.h"

#include <string>
#include <vector>

class CopyMeshTaskHost : public MeshTaskHost {
public:
  explicit CopyMeshTaskHost(bool withAnalyticSurfaces = true) : MeshTaskHost(Modules(withAnalyticSurfaces)) {}

private:
  static std::vector<std::string> Modules(bool withAnalyticSurfaces)
  {
    if (withAnalyticSurfaces)
      return {TW_ANALYTIC_SURFACE_PLUGIN};
    return {};
  }
};
