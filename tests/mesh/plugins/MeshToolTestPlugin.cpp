// The test module of the mesh tools, kept out of the program's plug-in
// folder: the mesh-tool base registered in every mode (and one mode outside
// 0-9) and for every object kind it sets up, and spy tasks under the ids
// the base's request filter knows but no module of the program offers.
// It also registers the tests' marker manager (twRecordingMarkerMgr) when
// the environment variable TW_TEST_MARKER_MANAGER is "1" as the kernel
// starts: no module of the program offers one, so the tests of what the
// tools do without markers run without it, and the marker tools' tests ask
// for it.  In the same way TW_TEST_PVL_TASK "1" registers a spy under the
// per-vertex layer task 0x2033, whose absence other tests rely on, and
// TW_TEST_HALVIK_DEVICE "1" registers the simulated Halvik digitizer
// (HalvikDeviceStandIn) under the ids 0x8000 to 0x8024.

#include "CurveInfoStandIn.h"
#include "DraggerTestTool.h"
#include "FaceBrushTestTool.h"
#include "GridSurfaceMgr.h"
#include "HalvikDeviceStandIn.h"
#include "JournalTestTool.h"
#include "MarkerEditorTestTool.h"
#include "MeshTestTool.h"
#include "MeshToolProbe.h"
#include "MorphSpyTask.h"
#include "PointPickerTestTool.h"
#include "SnapCurveMgr.h"
#include "SpyTask.h"
#include "WeightedBrushTestTool.h"
#include "twMiniToolMgrAdaptor.h"
#include "twPluginMaps.h"
#include "twRecordingMarkerMgr.h"
#include "twTaskDataCMeshMorph.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataDecimateMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataDeleteCurve.h"
#include "twTaskDataMergeMesh.h"
#include "twTaskDataAnalyticsSculptMesh.h"
#include "twTaskDataCutMesh.h"
#include "twTaskDataMeshTextureCoordinateEditor.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskDataMeshQuadEditor.h"
#include "twTaskDataOstrelVrdControl.h"
#include "twTaskDataOstrelZnvControl.h"
#include "twTaskDataPVLAttribute.h"
#include "twTaskDataPerVertexAttribute.h"
#include "twTaskDataPlaneSectionCurve.h"
#include "twTaskDataPointCloudTriangulate.h"
#include "twTaskDataReverseOrientation.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSubdivideMesh.h"
#include "twTaskDataSyncMesh.h"
#include "twToolMeshFacePicker.h"
#include "twToolMeshMarkerEditor.h"
#include "twVersion.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

MeshToolProbe& Probe()
{
  static MeshToolProbe probe;
  return probe;
}

// The tools of the last map built, by id.
std::map<int, MeshTestTool*>& Tools()
{
  static std::map<int, MeshTestTool*> tools;
  return tools;
}

constexpr int kMeshes = 0x12000000;

std::string& MarkerJournal()
{
  static std::string journal;
  return journal;
}

class ToolTestMarkerMgr;
ToolTestMarkerMgr* g_toolTestMarkers = nullptr;

// The kernel deletes its managers when it stops: the export must not hand
// out a manager that is gone.
class ToolTestMarkerMgr : public twRecordingMarkerMgr {
public:
  ToolTestMarkerMgr() : twRecordingMarkerMgr(&MarkerJournal()) {}
  ~ToolTestMarkerMgr() override
  {
    if (g_toolTestMarkers == this)
      g_toolTestMarkers = nullptr;
  }
};
DraggerTestTool* g_dragger = nullptr;
FaceBrushTestTool* g_faceBrush = nullptr;

HalvikDeviceLog& HalvikLog()
{
  static HalvikDeviceLog log;
  return log;
}

}  // namespace

TW_EXPORT twToolMap* GetToolMap()
{
  static twToolMap tools;
  tools.clear();
  Tools().clear();
  const auto add = [](int id, MeshTestTool* tool) {
    tools[id] = tool;
    Tools()[id] = tool;
  };
  for (int mode = 0; mode <= 9; ++mode)
    add(MeshTestTool::kFirstToolId + mode, new MeshTestTool(kMeshes, mode, &Probe()));
  add(MeshTestTool::kFirstToolId + 42, new MeshTestTool(kMeshes, 42, &Probe()));
  for (int k = 0; k < 4; ++k)
    add(MeshTestTool::kKindToolId + k, new MeshTestTool(MeshTestTool::kKinds[k], 1, &Probe()));
  tools[PointPickerTestTool::kToolId] = new PointPickerTestTool(kMeshes, &Probe());
  tools[MarkerEditorTestTool::kToolId] = new twToolMeshMarkerEditor(kMeshes, 0);
  tools[DraggerTestTool::kToolId] = g_dragger = new DraggerTestTool;
  tools[FaceBrushTestTool::kToolId] = g_faceBrush = new FaceBrushTestTool(kMeshes, 0, &Probe());
  tools[FaceBrushTestTool::kWeightPickerId] = new twToolMeshFacePicker(kMeshes, true, true);
  tools[WeightedBrushTestTool::kToolId] = new WeightedBrushTestTool(kMeshes, 0);
  // The manager is made after its sub-tools and shares them with the map.
  std::vector<twTool*> subTools;
  for (int k = 0; k < JournalTestTool::kSubTools; ++k) {
    const int id = JournalTestTool::kFirstSubToolId + k;
    subTools.push_back(tools[id] = new JournalTestTool(id, 20 + k, &Probe()));
  }
  tools[JournalTestTool::kManagerId] = new twMiniToolMgrAdaptor(subTools);
  return &tools;
}

namespace {

// The managers no module of the program offers, for the vertex draggers'
// grid and curve-snapping steps; the kernel owns them once registered.
GridSurfaceMgr* g_gridSurfaces = nullptr;
SnapCurveMgr* g_snapCurves = nullptr;
CurveInfoStandIn* g_curveInfo = nullptr;
CurveDrawSpy* g_curveDraws = nullptr;

}  // namespace

// The curve and composite-surface doubles always; the marker manager only
// when a test asks for it (see the header).
TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  managers.clear();
  managers[0x13000000] = g_snapCurves = new SnapCurveMgr;
  managers[0x14000000] = g_gridSurfaces = new GridSurfaceMgr;
  const char* offered = std::getenv("TW_TEST_MARKER_MANAGER");
  if (offered && std::string(offered) == "1") {
    g_toolTestMarkers = new ToolTestMarkerMgr;
    managers[twRecordingMarkerMgr::kTypeCode] = g_toolTestMarkers;
  }
  return &managers;
}

TW_EXPORT twShaderMap* GetShaderMap()
{
  static twShaderMap shaders;
  shaders.clear();
  shaders[CurveDrawSpy::kShaderId] = g_curveDraws = new CurveDrawSpy;
  return &shaders;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap tasks;
  tasks.clear();
  MeshToolProbe* probe = &Probe();
  tasks[4] = new SpyTask<twTaskData>(probe);
  tasks[0x200C] = new SpyTask<twTaskDataSmoothMesh>(probe);
  tasks[0x200D] = new SpyTask<twTaskDataSculptMesh>(probe);
  tasks[0x2012] = new SpyTask<twTaskDataDecimateMesh>(probe);
  tasks[0x2013] = new SpyTask<twTaskDataSubdivideMesh>(probe);
  tasks[0x2014] = new SpyTask<twTaskDataCopyMesh>(probe);
  tasks[0x2015] = new SpyTask<twTaskData>(probe);
  tasks[0x201B] = new SpyTask<twTaskDataMeshQuadEditor>(probe);
  tasks[0x201D] = new SpyTask<twTaskDataMergeMesh>(probe);
  tasks[0x2021] = new SpyTask<twTaskDataReverseOrientation>(probe);
  tasks[0x2026] = new SpyTask<twTaskDataSyncMesh>(probe);
  tasks[0x202C] = new MorphSpyTask(probe);
  tasks[0x2032] = new SpyTask<twTaskDataPerVertexAttribute>(probe);
  // The texture-coordinate task that the projection tools drive; the
  // program's module names it but offers no task under it.
  tasks[0x2029] = new SpyTask<twTaskDataMeshTextureCoordinateEditor>(probe);
  // The face tools' deletions and the three requests they run on private
  // copies, watched in place of the real tasks.
  const char* faceTasks = std::getenv("TW_TEST_FACE_TASK_SPIES");
  if (faceTasks && std::string(faceTasks) == "1") {
    tasks[0x200B] = new SpyTask<twTaskDataDeleteMesh>(probe);
    tasks[0x2003] = new SpyTask<twTaskDataMeshFaceFeatureSelect>(probe);
    tasks[0x200F] = new SpyTask<twTaskDataAnalyticsSculptMesh>(probe);
    tasks[0x2016] = new SpyTask<twTaskDataCutMesh>(probe);
  }
  const char* pvl = std::getenv("TW_TEST_PVL_TASK");
  if (pvl && std::string(pvl) == "1")
    tasks[0x2033] = new SpyTask<twTaskDataPVLAttribute>(probe);
  tasks[0x5001] = new SpyTask<twTaskDataPlaneSectionCurve>(probe);
  // Curve deletion, which no module of the program offers: the spy notes
  // the curve it was asked to delete (option) and deletes nothing.
  tasks[0x5004] = new SpyTask<twTaskDataDeleteCurve>(probe);
  // The scanner tool's tasks: the scanner control task lives in the scanner
  // plug-in, which needs its driver; the other two no module offers.
  tasks[0x1F03] = new SpyTask<twTaskDataPointCloudTriangulate>(probe);
  tasks[0x802E] = new SpyTask<twTaskDataOstrelVrdControl>(probe);
  tasks[0x8036] = new SpyTask<twTaskDataOstrelZnvControl>(probe);
  // The crystal task, which no module of the program registers.
  tasks[0x1F00] = new SpyTask<twTaskData>(probe);
  tasks[0x5000] = g_curveInfo = new CurveInfoStandIn;
  const char* halvik = std::getenv("TW_TEST_HALVIK_DEVICE");
  if (halvik && std::string(halvik) == "1")
    for (int id = HalvikDeviceStandIn::kFirstId; id <= HalvikDeviceStandIn::kLastId; ++id)
      tasks[id] = new HalvikDeviceStandIn(id, &HalvikLog());
  tasks[MeshToolProbe::kBlockerTask] = new SpyTask<twTaskData>(probe);
  tasks[MeshToolProbe::kPlainTask] = new SpyTask<twTaskData>(probe);
  return &tasks;
}

TW_EXPORT MeshToolProbe* MeshToolTestProbe() { return &Probe(); }

// The marker manager of the running kernel, null before it starts.
TW_EXPORT twRecordingMarkerMgr* MeshToolTestMarkers() { return g_toolTestMarkers; }
TW_EXPORT std::string* MeshToolTestMarkerJournal() { return &MarkerJournal(); }
TW_EXPORT GridSurfaceMgr* MeshToolTestGrids() { return g_gridSurfaces; }
TW_EXPORT SnapCurveMgr* MeshToolTestCurves() { return g_snapCurves; }
TW_EXPORT CurveInfoStandIn* MeshToolTestCurveInfo() { return g_curveInfo; }
TW_EXPORT CurveDrawSpy* MeshToolTestCurveDraws() { return g_curveDraws; }
TW_EXPORT DraggerTestTool* MeshToolTestDragger() { return g_dragger; }
TW_EXPORT FaceBrushTestTool* MeshToolTestFaceBrush() { return g_faceBrush; }
TW_EXPORT HalvikDeviceLog* MeshToolTestHalvik() { return &HalvikLog(); }

// A tool of that mode on plain meshes that no manager knows: the caller
// sets it up, drives it and deletes it.
TW_EXPORT MeshTestTool* MeshToolTestNewTool(int mode) { return new MeshTestTool(kMeshes, mode, &Probe()); }

// Null for an id the module does not offer.
TW_EXPORT MeshTestTool* MeshToolTestTool(int toolId)
{
  const auto it = Tools().find(toolId);
  return it == Tools().end() ? nullptr : it->second;
}
