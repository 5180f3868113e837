#include "twRenderPipeline.h"

#include "twShaderDataBasicGrid.h"
#include "twShaderDataAnalytics.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataCompSurfaceDefault.h"
#include "twShaderDataCrystalBox.h"
#include "twShaderDataCurveDefault.h"
#include "twShaderDataCurveIndex.h"
#include "twShaderDataDefaultLight.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataFrameSwap.h"
#include "twShaderDataMarker.h"
#include "twShaderDataPlanarPolyLineDefault.h"
#include "twShaderDataPlaneWidget.h"
#include "twShaderDataPointCloud.h"
#include "twShaderDataPointCloudIndex.h"
#include "twShaderDataPointCloudMotion.h"
#include "twShaderDataScreenAxis.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshMotion.h"
#include "twShaderDataTriMeshVisible.h"

#include <initializer_list>

namespace {

// The records of the standard passes: a class with its defaults, or with
// the one value a pass changes.
enum class Record {
  FrameSetup, Light, Clear, ClearColour, ClearWhite, ClearWhiteAndDepth, Grid, Axis, Swap, MeshPick, PointPick,
  CurvePick, Points, PointMotion, Meshes, ConstrainedMeshes, Kind18Meshes, MeshMotion, Composites,
  CompositesFlagD, Curves, CurvesFlagA, PolyLinesFlag, PlaneWidget, Analytics, CrystalBox, Markers,
};

twShaderData* ClearRecord(int clearMode)
{
  auto* clear = new twShaderDataClearColor;
  clear->clearMode = clearMode;
  return clear;
}

twShaderData* MeshRecord(int targetKind)
{
  auto* mesh = new twShaderDataTriMeshVisible;
  mesh->targetKind = targetKind;
  return mesh;
}

twShaderData* Make(Record record)
{
  switch (record) {
    case Record::FrameSetup: return new twShaderDataFrameSetup;
    case Record::Light: return new twShaderDataDefaultLight;
    case Record::Clear: return new twShaderDataClearColor;
    case Record::ClearColour: return ClearRecord(1);
    case Record::ClearWhite: return ClearRecord(4);
    case Record::ClearWhiteAndDepth: return ClearRecord(5);
    case Record::Grid: return new twShaderDataBasicGrid;
    case Record::Axis: return new twShaderDataScreenAxis;
    case Record::Swap: return new twShaderDataFrameSwap;
    case Record::MeshPick: return new twShaderDataTriMeshIndex;
    case Record::PointPick: return new twShaderDataPointCloudIndex;
    case Record::CurvePick: return new twShaderDataCurveIndex;
    case Record::Points: return new twShaderDataPointCloud;
    case Record::PointMotion: return new twShaderDataPointCloudMotion;
    case Record::Meshes: return MeshRecord(0);
    case Record::ConstrainedMeshes: return MeshRecord(1);
    case Record::Kind18Meshes: return MeshRecord(3);
    case Record::MeshMotion: return new twShaderDataTriMeshMotion;
    case Record::Composites: return new twShaderDataCompSurfaceDefault;
    case Record::CompositesFlagD: {
      auto* composites = new twShaderDataCompSurfaceDefault;
      composites->flagD = true;
      return composites;
    }
    case Record::Curves: return new twShaderDataCurveDefault;
    case Record::CurvesFlagA: {
      auto* curves = new twShaderDataCurveDefault;
      curves->flagA = true;
      return curves;
    }
    case Record::PolyLinesFlag: {
      auto* lines = new twShaderDataPlanarPolyLineDefault;
      lines->flag = true;
      return lines;
    }
    case Record::PlaneWidget: return new twShaderDataPlaneWidget;
    case Record::Analytics: return new twShaderDataAnalytics;
    case Record::CrystalBox: return new twShaderDataCrystalBox;
    case Record::Markers: return new twShaderDataMarker;
  }
  return nullptr;
}

using enum Record;

// Frame set-up, mesh picking, light, colour clear, grid, axis, meshes,
// markers and the swap: the pass of ordinary work on meshes.
constexpr std::initializer_list<Record> kMeshWork = {FrameSetup, MeshPick, Light,  ClearColour, Grid,
                                                     Axis,       Meshes,   Markers, Swap};
// The same without markers.
constexpr std::initializer_list<Record> kPlainMeshes = {FrameSetup, MeshPick, Light,  ClearColour,
                                                        Grid,       Axis,     Meshes, Swap};

struct Pass {
  int id;
  std::initializer_list<Record> records;
};

// In the order they are built.  The passes with a picking record draw
// element numbers as colours first, then clear the colour (keeping the
// depth) before the visible records; the curve passes clear to white first.
const Pass kPasses[] = {
    // The empty scene.
    {0x10000001, {FrameSetup, Light, Clear, Grid, Axis, Swap}},
    // Meshes and point clouds, both pickable.
    {0x10000003, {FrameSetup, MeshPick, PointPick, Light, Clear, Grid, Axis, Points, Meshes, Markers, Swap}},
    // Everything the scene can hold.
    {0x10000,
     {FrameSetup, MeshPick, Light, ClearColour, Grid, Axis, Points, Meshes, ConstrainedMeshes, Kind18Meshes,
      Composites, Curves, Markers, Swap}},
    {0x10000004, kMeshWork},
    // Clears before the light.
    {0x10000005, {FrameSetup, MeshPick, ClearColour, Light, Grid, Axis, Meshes, Swap}},
    {0x10000006, kMeshWork},
    {0x10000007, kMeshWork},
    {0x10000008, kPlainMeshes},
    {0x10000009, kPlainMeshes},
    // While the camera moves.
    {0x10000002,
     {FrameSetup, Light, Clear, Grid, PointMotion, MeshMotion, CompositesFlagD, CurvesFlagA, PlaneWidget, Analytics,
      PolyLinesFlag, Axis, CrystalBox, Swap}},
    // Curve picking.
    {0x1000000b,
     {FrameSetup, MeshPick, ClearWhiteAndDepth, CurvePick, Light, ClearColour, Grid, Axis, Meshes, Curves, Swap}},
    {0x1000000d,
     {FrameSetup, MeshPick, ClearWhite, CurvePick, Light, ClearColour, Grid, Meshes, Curves, Markers, Axis, Swap}},
    {0x1000000f,
     {FrameSetup, MeshPick, ClearWhite, CurvePick, ClearColour, Light, Grid, Meshes, Curves, Axis, Swap}},
    // Printing: the display manager sets the frame up itself and swaps nothing.
    {0x10000011, {Clear, Light, Grid, MeshMotion}},
};

}  // namespace

void twRenderPipeline::Build(std::map<int, twPassList>& passes)
{
  if (!passes.empty())
    return;
  for (const Pass& pass : kPasses) {
    twPassList& list = passes[pass.id];
    list.clear();
    for (Record record : pass.records) {
      records_.emplace_back(Make(record));
      list.push_back(records_.back().get());
    }
  }
}
