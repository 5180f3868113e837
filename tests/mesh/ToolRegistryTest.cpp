// The tool registry of the mesh module, row by row: every tool id with its
// class, object kind, construction arguments and backup mode, written down
// once here.  Rows whose class is not built yet are listed with what they
// wait for; each is checked as soon as it is registered (the test then
// fails until its row loses the note).  Also: the ids of the modules never
// overlap, every registration is an instance of its own, and ids the host
// asks for that no module registers find no tool.

#include "MeshToolHost.h"
#include "MeshToolProbe.h"
#include "twApp.h"
#include "twPluginMaps.h"
#include "twTaskData.h"
#include "twTaskMgr.h"
#include "twTool.h"
#include "twToolMgr.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

// Named: the tests of this program share unity batches.
namespace tool_registry {

constexpr int kM = 0x12000000;  // triangle meshes
constexpr int kP = 0x18000000;  // composite-surface patch faces
constexpr int kG = 0x19000000;  // composite-surface grids
constexpr int kC = 0x1A000000;  // constrained meshes

struct Row {
  int id;
  const char* cls;
  int kind;
  const char* arguments;  // after the kind
  int backupMode;
  const char* waitsFor;  // null: registered now
};

// Every row is registered now; a row whose class cannot be built here
// would name what it waits for in its last field.
const Row kRows[] = {
    // Selection and scanner tools.
    {0x3000, "twToolMeshSelection", kM, "", 1, nullptr},
    {0x3002, "twToolMeshSelectionReadOnly", kM, "", -1, nullptr},
    {0x3003, "twToolMeshPlanePrinterEditor", kM, "plane mode 0", 1, nullptr},
    {0x3004, "twToolMeshSelectionGeoOp", kM, "", 9, nullptr},
    {0x3005, "twToolMeshSelectionColorOp", kM, "", 10, nullptr},
    {0x3006, "twToolMeshSelectionTextureOp", kM, "", 14, nullptr},
    {0x3008, "twToolMeshSelectionCrystal", kM, "", 9, nullptr},
    {0x3009, "twToolMeshSelectionDecimate", kM, "", 8, nullptr},
    {0x300A, "twToolMeshSelectionMerge", kM, "kind fixed by the class", -1, nullptr},
    {0x300B, "twToolMeshSelectionGlobalAlign", kM, "kind fixed by the class", 1, nullptr},
    {0x300C, "twToolMeshAlign", kM, "", -1, nullptr},
    {0x300F, "twToolHalvikScannerControl", kM, "", 1, nullptr},
    {0x3010, "twToolHalvikScanAlignMesh", kM, "", -1, nullptr},
    {0x3011, "twToolHalvikTurnTableCalibration", kM, "", -1, nullptr},
    {0x3012, "twToolOstrelScannerControl", kM, "", 1, nullptr},
    // Manipulators.
    {0x301D, "twToolMeshManipulatorMgr", kM, "sub-tools 0x301E, 0x301F, 0x3020", -1, nullptr},
    {0x301E, "twToolMeshTranslate", kM, "", -1, nullptr},
    {0x301F, "twToolMeshRotate", kM, "", -1, nullptr},
    {0x3020, "twToolMeshScale", kM, "", 9, nullptr},
    // Face picking, box and lasso selection: entry value, lasso mode.
    {0x3022, "twToolMeshFacePicker", kM, "1", 8, nullptr},
    {0x3027, "twToolMeshFace2DBoxSelection", kM, "1", 8, nullptr},
    {0x3028, "twToolMeshFace2DBoxReadOnly", kM, "1", -1, nullptr},
    {0x3029, "twToolMeshFace2DBoxUpdateColor", kM, "1", 10, nullptr},
    {0x302C, "twToolMeshFace2DBoxUpdateTexture", kM, "1", 14, nullptr},
    {0x302D, "twToolMeshFace2DBoxSelection", kM, "0", 8, nullptr},
    {0x302E, "twToolMeshFace2DBoxReadOnly", kM, "0", -1, nullptr},
    {0x302F, "twToolMeshFace2DBoxUpdateTexture", kM, "0", 14, nullptr},
    {0x3030, "twToolMeshFaceLassoSelection", kM, "1, mode 4", 8, nullptr},
    {0x3031, "twToolMeshFaceLassoReadOnly", kM, "1, mode 4", -1, nullptr},
    {0x3032, "twToolMeshFaceLassoUpdateColor", kM, "1, mode 4", 10, nullptr},
    {0x3035, "twToolMeshFaceLassoUpdateTexture", kM, "1, mode 4", 14, nullptr},
    {0x3036, "twToolMeshFaceLassoSelection", kM, "0, mode 4", 8, nullptr},
    {0x3037, "twToolMeshFaceLassoReadOnly", kM, "0, mode 4", -1, nullptr},
    {0x303A, "twToolMeshFaceLassoUpdateTexture", kM, "0, mode 4", 14, nullptr},
    {0x303B, "twToolMeshFaceLassoSelection", kM, "1, mode 5", 8, nullptr},
    {0x303C, "twToolMeshFaceLassoReadOnly", kM, "1, mode 5", -1, nullptr},
    {0x303D, "twToolMeshFaceLassoUpdateColor", kM, "1, mode 5", 10, nullptr},
    {0x3040, "twToolMeshFaceLassoUpdateTexture", kM, "1, mode 5", 14, nullptr},
    {0x3041, "twToolMeshFaceLassoSelection", kM, "0, mode 5", 8, nullptr},
    {0x3042, "twToolMeshFaceLassoReadOnly", kM, "0, mode 5", -1, nullptr},
    {0x3045, "twToolMeshFaceLassoUpdateTexture", kM, "0, mode 5", 14, nullptr},
    // Face and vertex brushes: brush kind, paint mode or clone option.
    {0x3023, "twToolFaceBrush", kM, "0", 8, nullptr},
    {0x3024, "twToolFaceBrushReadOnly", kM, "0", -1, nullptr},
    {0x3025, "twToolFaceBrushUpdateColor", kM, "0", 10, nullptr},
    {0x3026, "twToolFaceBrushUpdateTexture", kM, "0", 14, nullptr},
    {0x3046, "twToolFaceBrush", kM, "1", 8, nullptr},
    {0x3047, "twToolFaceBrushReadOnly", kM, "1", -1, nullptr},
    {0x3048, "twToolFaceBrushUpdateColor", kM, "1", 10, nullptr},
    {0x3049, "twToolFaceBrushUpdateTexture", kM, "1", 14, nullptr},
    {0x3059, "twToolFaceWeightedBrush", kM, "0", 9, nullptr},
    {0x305E, "twToolVertexSmoothBrush", kM, "0", 9, nullptr},
    {0x305F, "twToolVertexSmoothBrush", kM, "1", 9, nullptr},
    {0x306C, "twToolVertexSculptBrush", kM, "0", 9, nullptr},
    {0x306D, "twToolVertexSculptBrush", kM, "1", 9, nullptr},
    {0x3073, "twToolMeshPaintColorBrush", kM, "0, paint mode 0", 10, nullptr},
    {0x3074, "twToolMeshPaintColorBrush", kM, "1, paint mode 0", 10, nullptr},
    {0x3075, "twToolVertexCloneColorBrush", kM, "1, clone option 0", 10, nullptr},
    {0x3079, "twToolMeshPaintColorBrush", kM, "0, paint mode 1", 10, nullptr},
    {0x307A, "twToolMeshPaintColorBrush", kM, "1, paint mode 1", 10, nullptr},
    {0x307B, "twToolMeshPaintColorBrush", kM, "0, paint mode 2", 10, nullptr},
    {0x307C, "twToolMeshPaintColorBrush", kM, "1, paint mode 2", 10, nullptr},
    {0x307D, "twToolVertexSmoothColorBrush", kM, "0", 10, nullptr},
    // Non-linear deformation.
    {0x3072, "twToolMeshNonLinearXform", kM, "", -1, nullptr},
    // Texture-coordinate domain tools: sticky pick, UV layer.
    {0x3088, "twToolMeshUVDomainTranslate", kM, "layer 5", -1, nullptr},
    {0x3089, "twToolMeshUVDomainRotate", kM, "layer 5", -1, nullptr},
    {0x308A, "twToolMeshUVDomainScale", kM, "layer 5", 9, nullptr},
    {0x308B, "twToolMeshUVDomainPointDragger", kM, "0, layer 5", -1, nullptr},
    {0x308C, "twToolMeshUVDomainPointDragger", kM, "1, layer 5", -1, nullptr},
    {0x308D, "twToolMeshUVDomainTranslate", kM, "layer 6", -1, nullptr},
    {0x308E, "twToolMeshUVDomainRotate", kM, "layer 6", -1, nullptr},
    {0x308F, "twToolMeshUVDomainScale", kM, "layer 6", 9, nullptr},
    {0x3090, "twToolMeshUVDomainPointDragger", kM, "0, layer 6", -1, nullptr},
    {0x3091, "twToolMeshUVDomainPointDragger", kM, "1, layer 6", -1, nullptr},
    // Edges, points and holes.
    {0x3092, "twToolMeshEdgeSelection", kM, "", -1, nullptr},
    {0x3093, "twToolMeshSerialEdgeSelection", kM, "replaceSelection false", -1, nullptr},
    {0x3094, "twToolMeshQuadEdgeLineEditor", kM, "", -1, nullptr},
    {0x3095, "twToolMeshEdgeEditor", kM, "", -1, nullptr},
    {0x3096, "twToolMeshEdgeBreaker", kM, "", -1, nullptr},
    {0x3097, "twToolMeshEdgeCombiner", kM, "", -1, nullptr},
    {0x3098, "twToolMeshPointSelection", kM, "", -1, nullptr},
    {0x3099, "twToolMeshHoleFiller", kM, "1", 8, nullptr},
    {0x309A, "twToolMeshHoleFiller", kM, "0", 8, nullptr},
    {0x309D, "twToolMeshHoleBridger", kM, "", 8, nullptr},
    // Planes, primitives and projections: plane or projection mode.
    {0x6000, "twToolMeshPlane", kM, "plane mode 2", 1, nullptr},
    {0x6001, "twToolMeshPlaneCurveCreator", kM, "plane mode 2", -1, nullptr},
    {0x6002, "twToolMeshPlaneSection3Points", kM, "plane mode 2", 1, nullptr},
    {0x6007, "twToolMeshPlaneCookieCutter", kM, "plane mode 4", 8, nullptr},
    {0x6008, "twToolMeshPlaneCurveCreator", kM, "plane mode 1", -1, nullptr},
    {0x6009, "twToolMeshPlaneSection3Points", kM, "plane mode 1", 1, nullptr},
    {0x600C, "twToolMeshPlaneInputProjection", kM, "", 11, nullptr},
    {0x600D, "twToolMeshPlaneInputLayerProjection", kM, "", 11, nullptr},
    {0x600E, "twToolMeshPlaneProjection", kM, "projection mode 2", 11, nullptr},
    {0x600F, "twToolMeshPlaneProjectionOnOutputLayer", kM, "", 1, nullptr},
    {0x6011, "twToolMeshTwoPlaneDeformer", kM, "plane mode 1", 1, nullptr},
    {0x6014, "twToolMeshCylinder", kM, "", 1, nullptr},
    {0x6018, "twToolMeshCylinderProjection", kM, "projection mode 2", 11, nullptr},
    {0x6019, "twToolMeshCylinderProjectionOnOutputLayer", kM, "", 1, nullptr},
    {0x601A, "twToolMeshSphere", kM, "", 1, nullptr},
    {0x601E, "twToolMeshSphereProjection", kM, "projection mode 2", 11, nullptr},
    {0x601F, "twToolMeshSphereProjectionOnOutputLayer", kM, "", 1, nullptr},
    {0x6020, "twToolMeshBox", kM, "", 1, nullptr},
    {0xA006, "twToolMeshPlaneSection3Points", kM, "plane mode 5", 1, nullptr},
    {0xA007, "twToolMeshPlaneSection3Points", kM, "plane mode 5", 1, nullptr},
    // Markers and measurement.
    {0x7000, "twToolMarkerEditorMgr", kM, "sub-tools 0x7002, 0x7004", -1, nullptr},
    {0x7001, "twToolMarkerSelection", kM, "", -1, nullptr},
    {0x7002, "twToolMarkerEditor", kM, "0", -1, nullptr},
    {0x7003, "twToolMeshMorphAnchorEditor", kM, "", -1, nullptr},
    {0x7004, "twToolMeshMarkerEditorAdv", kM, "", -1, nullptr},
    {0x7005, "twToolMeshMarkerEditor", kM, "option 2", -1, nullptr},
    {0x7006, "twToolMeshMarkerEditor", kM, "option 1", -1, nullptr},
    {0x8002, "twToolMeshMeasurement", kM, "", -1, nullptr},
    // Composite-surface patch faces.
    {0xB0003, "twToolPatchFaceSelection", kP, "0", -1, nullptr},
    {0xB0004, "twToolPatchFaceSelection", kP, "1", -1, nullptr},
    {0xB0005, "twToolNURBSSurfaceEditor", kP, "", 1, nullptr},
    {0xB000F, "twToolPatchFaceStitcher", kP, "", 8, nullptr},
    // Composite-surface grids.
    {0xB0007, "twToolPatchGridSelection", kG, "", -1, nullptr},
    {0xB0009, "twToolGridPointEditorPointDraggerNew", kG, "1", -1, nullptr},
    {0xB000A, "twToolMeshPointSelection", kG, "", -1, nullptr},
    {0xB000B, "twToolGridPointEditorPointDraggerNew", kG, "0", -1, nullptr},
    // Constrained meshes.
    {0x1024, "twToolMeshUVDomainTranslate", kC, "layer 6", -1, nullptr},
    {0xC0000, "twToolMeshSelection", kC, "", 1, nullptr},
    {0xC0001, "twToolMeshFacePicker", kC, "1", 8, nullptr},
    {0xC0002, "twToolMeshPointSelection", kC, "", -1, nullptr},
    {0xC0003, "twToolMeshPointAnchorSimple", kC, "", -1, nullptr},
    {0xC0005, "twToolMeshPointAnchor", kC, "", -1, nullptr},
    {0xC0008, "twToolMeshPointDragger", kC, "1", -1, nullptr},
    {0xC0009, "twToolFaceBrush", kC, "0", 8, nullptr},
    {0xC000A, "twToolFaceWeightedBrush", kC, "0", 9, nullptr},
    {0xC000B, "twToolMeshFace2DBoxSelection", kC, "1", 8, nullptr},
    {0xC000C, "twToolMeshFace2DBoxSelection", kC, "0", 8, nullptr},
    {0xC000D, "twToolMeshFaceLassoSelection", kC, "1, mode 4", 8, nullptr},
    {0xC000E, "twToolMeshFaceLassoSelection", kC, "0, mode 4", 8, nullptr},
    {0xC000F, "twToolMeshFaceLassoSelection", kC, "1, mode 5", 8, nullptr},
    {0xC0010, "twToolMeshFaceLassoSelection", kC, "0, mode 5", 8, nullptr},
    {0xC0015, "twToolMeshPlaneProjection", kC, "projection mode 2", 11, nullptr},
    {0xC0017, "twToolMeshCylinderProjection", kC, "projection mode 2", 11, nullptr},
    {0xC0019, "twToolMeshSphereProjection", kC, "projection mode 2", 11, nullptr},
    {0xC001A, "twToolMeshTouchProber", kC, "0", -1, nullptr},
    {0xC001B, "twToolMeshTouchProber", kC, "1", -1, nullptr},
    {0xC001D, "twToolMeshHoleFiller", kC, "1", 8, nullptr},
    {0xC0021, "twToolMeshHoleExtenderTouchProber", kC, "", -1, nullptr},
    {0xC0022, "twToolMeshEdgeSelection", kC, "", -1, nullptr},
    {0xC0023, "twToolMeshSerialEdgeSelection", kC, "replaceSelection false", -1, nullptr},
    {0xC0024, "twToolMeshQuadEdgeLineEditor", kC, "", -1, nullptr},
    {0xC0025, "twToolMeshEdgeEditor", kC, "", -1, nullptr},
    {0xC0026, "twToolMeshEdgeBreaker", kC, "", -1, nullptr},
    {0xC0027, "twToolMeshEdgeCombiner", kC, "", -1, nullptr},
    {0xC0028, "twToolVertexSmoothBrush", kC, "0", 9, nullptr},
    {0xC002C, "twToolMeshUVDomainTranslate", kC, "layer 6", -1, nullptr},
    {0xC002D, "twToolMeshUVDomainRotate", kC, "layer 6", -1, nullptr},
    {0xC002E, "twToolMeshUVDomainScale", kC, "layer 6", 16, nullptr},
    {0xC002F, "twToolMeshUVDomainPointDragger", kC, "0, layer 6", -1, nullptr},
    {0xC0030, "twToolMeshUVDomainPointDragger", kC, "1, layer 6", -1, nullptr},
};

// Mangled names of classes at namespace scope: the length, then the name.
std::string Mangled(const char* cls) { return std::to_string(std::strlen(cls)) + cls; }

twToolMap* ToolMapOf(const char* path)
{
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!module)
    return nullptr;
  auto get = reinterpret_cast<twToolMap* (*)()>(dlsym(module, "GetToolMap"));
  return get ? get() : nullptr;
}

// The tools a map made outside a kernel, which keeps them for the process
// otherwise; managers do not own their sub-tools, so each goes once.
void DeleteTools(twToolMap& map)
{
  for (auto& [id, tool] : map)
    delete tool;
  map.clear();
}

TEST(ToolRegistry, TheTableHasItsRowsOnce)
{
  std::set<int> ids;
  for (const Row& row : kRows)
    EXPECT_TRUE(ids.insert(row.id).second) << std::hex << row.id;
  EXPECT_EQ(ids.size(), 153u);
  std::set<std::string> classes;
  for (const Row& row : kRows)
    classes.insert(row.cls);
  EXPECT_EQ(classes.size(), 85u);
}

// The module's own map, read without a kernel: ascending ids, the rows
// built so far and nothing else, one instance per registration.
TEST(ToolRegistry, TheModuleMapHoldsTheBuiltRowsEachItsOwnInstance)
{
  twToolMap* map = ToolMapOf(TW_MESH_PLUGIN);
  ASSERT_NE(map, nullptr) << dlerror();
  std::map<int, const Row*> built;
  for (const Row& row : kRows)
    if (!row.waitsFor)
      built[row.id] = &row;
  std::vector<int> mapIds, builtIds;
  for (const auto& [id, tool] : *map)
    mapIds.push_back(id);
  for (const auto& [id, row] : built)
    builtIds.push_back(id);
  EXPECT_EQ(mapIds, builtIds) << "a row was registered or dropped without its line here changing";

  std::set<twTool*> instances;
  for (const auto& [id, tool] : *map) {
    SCOPED_TRACE(testing::Message() << std::hex << "0x" << id);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(instances.insert(tool).second) << "shares its instance";
    const auto row = built.find(id);
    if (row == built.end())
      continue;
    EXPECT_EQ(std::string(typeid(*tool).name()), Mangled(row->second->cls));
    EXPECT_EQ(tool->GetBackupMode(), row->second->backupMode);
  }
  DeleteTools(*map);
}

// No id is registered by two modules; twMeshSelection's map stays empty.
TEST(ToolRegistry, NoIdIsRegisteredByTwoModules)
{
  const std::pair<const char*, const char*> modules[] = {
      {"twKernel", TW_KERNEL_PLUGIN}, {"twBasic", TW_BASIC_PLUGIN},           {"twMesh", TW_MESH_PLUGIN},
      {"twImageMgr", TW_IMAGEMGR_PLUGIN}, {"twAnalyticSurfaceMgr", TW_ANALYTIC_PLUGIN},
      {"twMeshSelection", TW_MESH_SELECTION_PLUGIN}};
  std::map<int, std::string> owner;
  for (const auto& [name, path] : modules) {
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto get = reinterpret_cast<twToolMap* (*)()>(dlsym(module, "GetToolMap"));
    if (!get)
      continue;
    twToolMap* map = get();
    ASSERT_NE(map, nullptr) << name;
    if (std::string(name) == "twMeshSelection") {
      EXPECT_TRUE(map->empty());
    }
    for (const auto& [id, tool] : *map) {
      const auto [at, fresh] = owner.emplace(id, name);
      EXPECT_TRUE(fresh) << std::hex << "0x" << id << " in " << at->second << " and " << name;
    }
    DeleteTools(*map);
  }
}

// Through the kernel: each built row is the tool under its id, works on its
// row's object kind (the kind it writes into a request it runs) and
// reports its backup mode; the ids the host asks for that no module
// registers find no tool.
TEST(ToolRegistry, TheKernelServesEachBuiltRowOnItsKind)
{
  MeshToolHost host;
  ASSERT_TRUE(host.Ready());
  twApp* app = host.App();
  twTaskMgr* tasks = app->GetTaskMgr();
  MeshToolProbe* probe = host.Probe();
  std::set<twTool*> seen;
  for (const Row& row : kRows) {
    if (row.waitsFor)
      continue;
    SCOPED_TRACE(testing::Message() << std::hex << "0x" << row.id << " " << row.cls);
    ASSERT_TRUE(host.SetTool(row.id));
    twTool* tool = app->GetToolMgr()->GetCurrentTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(seen.insert(tool).second);
    EXPECT_EQ(tool->GetID(), row.id);
    EXPECT_EQ(std::string(typeid(*tool).name()), Mangled(row.cls));
    EXPECT_EQ(tool->GetBackupMode(), row.backupMode);

    probe->Clear();
    twTaskData* request = tasks->CreateTaskData(MeshToolProbe::kPlainTask);
    ASSERT_NE(request, nullptr);
    request->AddRef();
    request->runMode = 2;
    request->targetKind = 0;
    tool->OnTaskRequest(MeshToolProbe::kPlainTask, request, false);
    const std::vector<MeshToolProbe::Run> runs = probe->RunsOf(MeshToolProbe::kPlainTask);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().targetKind, row.kind);
    request->Release();
  }
  // The tool manager puts its idle tool in place of a tool it cannot find.
  for (const int id : {0x2000, 0x2007, 0x2013}) {
    host.SetTool(id);
    EXPECT_EQ(app->GetToolMgr()->GetCurrentToolID(), 0) << std::hex << id;
  }
}

}  // namespace tool_registry
