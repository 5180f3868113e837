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

namespace {

// Appends a new record of class T with its defaults.
template <class T>
void Add(twPassList& pass)
{
  pass.push_back(new T);
}

void AddClear(twPassList& pass, int clearMode)
{
  auto* clear = new twShaderDataClearColor;
  clear->clearMode = clearMode;
  pass.push_back(clear);
}

void AddMesh(twPassList& pass, int targetKind)
{
  auto* mesh = new twShaderDataTriMeshVisible;
  mesh->targetKind = targetKind;
  pass.push_back(mesh);
}

// Frame set-up, mesh picking, light, colour clear, grid, axis, meshes,
// markers and the swap: the pass of ordinary work on meshes.
void MeshWorkPass(twPassList& p)
{
  Add<twShaderDataFrameSetup>(p);
  Add<twShaderDataTriMeshIndex>(p);
  Add<twShaderDataDefaultLight>(p);
  AddClear(p, 1);
  Add<twShaderDataBasicGrid>(p);
  Add<twShaderDataScreenAxis>(p);
  Add<twShaderDataTriMeshVisible>(p);
  Add<twShaderDataMarker>(p);
  Add<twShaderDataFrameSwap>(p);
}

// As the mesh work pass, without markers.
void PlainMeshPass(twPassList& p)
{
  Add<twShaderDataFrameSetup>(p);
  Add<twShaderDataTriMeshIndex>(p);
  Add<twShaderDataDefaultLight>(p);
  AddClear(p, 1);
  Add<twShaderDataBasicGrid>(p);
  Add<twShaderDataScreenAxis>(p);
  Add<twShaderDataTriMeshVisible>(p);
  Add<twShaderDataFrameSwap>(p);
}

}  // namespace

void twRenderPipeline::Build(std::map<int, twPassList>& passes)
{
  if (!passes.empty())
    return;
  auto pass = [&](int id) -> twPassList& {
    twPassList& list = passes[id];
    list.clear();
    return list;
  };

  {  // The empty scene.
    twPassList& p = pass(0x10000001);
    Add<twShaderDataFrameSetup>(p);
    Add<twShaderDataDefaultLight>(p);
    Add<twShaderDataClearColor>(p);
    Add<twShaderDataBasicGrid>(p);
    Add<twShaderDataScreenAxis>(p);
    Add<twShaderDataFrameSwap>(p);
  }
  {  // Meshes and point clouds, both pickable.
    twPassList& p = pass(0x10000003);
    Add<twShaderDataFrameSetup>(p);
    Add<twShaderDataTriMeshIndex>(p);
    Add<twShaderDataPointCloudIndex>(p);
    Add<twShaderDataDefaultLight>(p);
    Add<twShaderDataClearColor>(p);
    Add<twShaderDataBasicGrid>(p);
    Add<twShaderDataScreenAxis>(p);
    Add<twShaderDataPointCloud>(p);
    Add<twShaderDataTriMeshVisible>(p);
    Add<twShaderDataMarker>(p);
    Add<twShaderDataFrameSwap>(p);
  }
  {  // Everything the scene can hold.
    twPassList& p = pass(0x10000);
    Add<twShaderDataFrameSetup>(p);
    Add<twShaderDataTriMeshIndex>(p);
    Add<twShaderDataDefaultLight>(p);
    AddClear(p, 1);
    Add<twShaderDataBasicGrid>(p);
    Add<twShaderDataScreenAxis>(p);
    Add<twShaderDataPointCloud>(p);
    AddMesh(p, 0);
    AddMesh(p, 1);
    AddMesh(p, 3);
    Add<twShaderDataCompSurfaceDefault>(p);
    Add<twShaderDataCurveDefault>(p);
    Add<twShaderDataMarker>(p);
    Add<twShaderDataFrameSwap>(p);
  }
  MeshWorkPass(pass(0x10000004));
  {  // Clears before the light.
    twPassList& p = pass(0x10000005);
    Add<twShaderDataFrameSetup>(p);
    Add<twShaderDataTriMeshIndex>(p);
    AddClear(p, 1);
    Add<twShaderDataDefaultLight>(p);
    Add<twShaderDataBasicGrid>(p);
    Add<twShaderDataScreenAxis>(p);
    Add<twShaderDataTriMeshVisible>(p);
    Add<twShaderDataFrameSwap>(p);
  }
  MeshWorkPass(pass(0x10000006));
  MeshWorkPass(pass(0x10000007));
  PlainMeshPass(pass(0x10000008));
  PlainMeshPass(pass(0x10000009));
  {  // While the camera moves.
    twPassList& p = pass(0x10000002);
    Add<twShaderDataFrameSetup>(p);
    Add<twShaderDataDefaultLight>(p);
    Add<twShaderDataClearColor>(p);
    Add<twShaderDataBasicGrid>(p);
    Add<twShaderDataPointCloudMotion>(p);
    Add<twShaderDataTriMeshMotion>(p);
    auto* surfaces = new twShaderDataCompSurfaceDefault;
    surfaces->flagD = true;
    p.push_back(surfaces);
    auto* curves = new twShaderDataCurveDefault;
    curves->flagA = true;
    p.push_back(curves);
    Add<twShaderDataPlaneWidget>(p);
    Add<twShaderDataAnalytics>(p);
    auto* polyLines = new twShaderDataPlanarPolyLineDefault;
    polyLines->flag = true;
    p.push_back(polyLines);
    Add<twShaderDataScreenAxis>(p);
    Add<twShaderDataCrystalBox>(p);
    Add<twShaderDataFrameSwap>(p);
  }
  {  // Curve picking on a white background.
    twPassList& p = pass(0x1000000b);
    Add<twShaderDataFrameSetup>(p);
    Add<twShaderDataTriMeshIndex>(p);
    AddClear(p, 5);
    Add<twShaderDataCurveIndex>(p);
    Add<twShaderDataDefaultLight>(p);
    AddClear(p, 1);
    Add<twShaderDataBasicGrid>(p);
    Add<twShaderDataScreenAxis>(p);
    Add<twShaderDataTriMeshVisible>(p);
    Add<twShaderDataCurveDefault>(p);
    Add<twShaderDataFrameSwap>(p);
  }
  {
    twPassList& p = pass(0x1000000d);
    Add<twShaderDataFrameSetup>(p);
    Add<twShaderDataTriMeshIndex>(p);
    AddClear(p, 4);
    Add<twShaderDataCurveIndex>(p);
    Add<twShaderDataDefaultLight>(p);
    AddClear(p, 1);
    Add<twShaderDataBasicGrid>(p);
    Add<twShaderDataTriMeshVisible>(p);
    Add<twShaderDataCurveDefault>(p);
    Add<twShaderDataMarker>(p);
    Add<twShaderDataScreenAxis>(p);
    Add<twShaderDataFrameSwap>(p);
  }
  {
    twPassList& p = pass(0x1000000f);
    Add<twShaderDataFrameSetup>(p);
    Add<twShaderDataTriMeshIndex>(p);
    AddClear(p, 4);
    Add<twShaderDataCurveIndex>(p);
    AddClear(p, 1);
    Add<twShaderDataDefaultLight>(p);
    Add<twShaderDataBasicGrid>(p);
    Add<twShaderDataTriMeshVisible>(p);
    Add<twShaderDataCurveDefault>(p);
    Add<twShaderDataScreenAxis>(p);
    Add<twShaderDataFrameSwap>(p);
  }
  {  // Printing: the display manager sets the frame up itself and swaps nothing.
    twPassList& p = pass(0x10000011);
    Add<twShaderDataClearColor>(p);
    Add<twShaderDataDefaultLight>(p);
    Add<twShaderDataBasicGrid>(p);
    Add<twShaderDataTriMeshMotion>(p);
  }
}
