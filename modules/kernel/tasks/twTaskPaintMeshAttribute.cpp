// The paint task.  A step builds at most one vertex painter and one face
// painter from the paint mode and the record's target, locks the hole rims,
// hands the painters to the walks of the operation code and unlocks the
// rims again.  Painters the combination does not call for are absent; the
// walks then run with the other one or not at all, and the step still
// succeeds.
//
// Vertex painters (paint mode = long flag 0x24000):
//
//   mode   target  painter
//   0      0       normals (attribute 58) = strength x the record's normal,
//                  times the brush weight when weighted
//   0      2       colours set to the paint colour, full strength, no weights
//   1      2       colours blended towards the paint colour
//   2..5   2       brighten, darken, saturate, desaturate
//   0, 1   8       byte layer 413 + k (k = long flag 0x27002) towards the
//                  layer value, weighted or not
//   0      9       bit (long flag 0x27003) of the layer masks set or cleared
//
// Face painters, for operation 3 only: target 3 the paint colour into face
// colours, target 4 long flag 0x20088 into the 16-bit face values.

#include "twTaskPaintMeshAttribute.h"

#include "theLockHoleFunc.h"
#include "thePaintFaceColorFunc.h"
#include "thePaintFaceUShortFunc.h"
#include "thePaintLayerFunc.h"
#include "thePaintLayerMaskFunc.h"
#include "theSetAttributeFunc.h"
#include "theWeightPaintFromBackupColorFunc.h"
#include "theWeightPaintLayerFunc.h"
#include "theWeightSetAttributeFunc.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twPickReader.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPaintMeshAttribute.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twVec2.h"
#include "twVec4.h"
#include "twViewFlags.h"

#include <exception>
#include <memory>
#include <unordered_set>
#include <vector>

using twTypeCode::kMeshes;
using twVertexAttr::kColours;
using twVertexAttr::kNormals;
using twVertexAttr::kPositions;
using twVertexAttr::kWeights;

namespace {

constexpr int kTriangleInfoTask = 0x2000;

constexpr int kPaintModeFlag = 0x24000;
constexpr int kByteLayerFlag = 0x27002;
constexpr int kActiveLayerBitFlag = 0x27003;
constexpr int kPaintColourFlag = 0x72000;
constexpr int kFaceValueFlag = 0x20088;
constexpr int kCloneRadiusFlag = 0x44003;

constexpr int kCloneMode = 10;

constexpr int kStrokeMaximum = 17;
constexpr int kFirstByteLayer = 413;
constexpr int kByteLayerCount = 61;

// Vertex walk modes: live unlocked vertices (all meshes / selected meshes),
// selected unlocked vertices, unlocked vertices of the selected faces.
constexpr int kAllUnlocked = 1;
constexpr int kSelectedMeshesUnlocked = 10;
constexpr int kSelectedVerticesUnlocked = 17;
constexpr int kSelectedFaceVerticesUnlocked = 27;
// Face walk mode: the selected faces that are not locked.
constexpr int kSelectedFacesUnlocked = 31;
// Hole walk mode: every hole.
constexpr int kAllHoles = 1;

// Built when the module is loaded; commands edit it in place.
twTaskDataPaintMeshAttribute g_paintDefaults;

using Target = twTaskDataPaintMeshAttribute;
using ColourMode = theWeightPaintFromBackupColorFunc::Mode;

// What the flags say for one step.
struct PaintSettings {
  int mode = 0;
  float strength = 0.0f;
  TData32 colour;
  int byteLayer = 0;
  int layerBit = 0;
  uint16_t faceValue = 0;

  explicit PaintSettings(twApp& app)
  {
    mode = app.GetLongFlag(kPaintModeFlag);
    strength = app.GetFloatFlag(twViewFlag::kWeightScale) * app.GetFloatFlag(twViewFlag::kBrushStrength);
    const twVec4f c = app.GetVec4fFlag(kPaintColourFlag);
    colour.rgba = {thePointPainter::UnitToByte(c.x), thePointPainter::UnitToByte(c.y),
                   thePointPainter::UnitToByte(c.z), thePointPainter::UnitToByte(c.w)};
    byteLayer = app.GetLongFlag(kByteLayerFlag);
    layerBit = app.GetLongFlag(kActiveLayerBitFlag);
    faceValue = static_cast<uint16_t>(app.GetLongFlag(kFaceValueFlag));
  }
};

std::unique_ptr<twPointFunc> MakeColourPainter(int mode, const PaintSettings& s, bool weighted)
{
  static constexpr ColourMode kModes[] = {ColourMode::Set,    ColourMode::Blend,    ColourMode::Brighten,
                                          ColourMode::Darken, ColourMode::Saturate, ColourMode::Desaturate};
  if (mode < 0 || mode > 5)
    return nullptr;
  // Setting is the plain fill: whatever the brush weights and the strength.
  if (mode == 0)
    return std::make_unique<theWeightPaintFromBackupColorFunc>(ColourMode::Set, s.colour, 1.0f, false);
  return std::make_unique<theWeightPaintFromBackupColorFunc>(kModes[mode], s.colour, s.strength, weighted);
}

std::unique_ptr<twPointFunc> MakeVertexPainter(const twTaskDataPaintMeshAttribute& record, const PaintSettings& s)
{
  switch (record.paintTarget) {
    case Target::kVertexNormals:
      if (s.mode != 0)
        return nullptr;
      if (record.weighted)
        return std::make_unique<theWeightSetAttributeFunc<twVec3f>>(kNormals, kWeights, record.normal, s.strength);
      return std::make_unique<theSetAttributeFunc<twVec3f>>(kNormals, record.normal, s.strength);
    case Target::kVertexColours:
      return MakeColourPainter(s.mode, s, record.weighted);
    case Target::kVertexByteLayer:
      // Ids past the last byte layer hold arrays of other kinds.
      if ((s.mode != 0 && s.mode != 1) || s.byteLayer < 0 || s.byteLayer >= kByteLayerCount)
        return nullptr;
      if (record.weighted)
        return std::make_unique<theWeightPaintLayerFunc<unsigned char>>(kFirstByteLayer + s.byteLayer, kWeights,
                                                                         record.layerValue, s.strength);
      return std::make_unique<thePaintLayerFunc<unsigned char>>(kFirstByteLayer + s.byteLayer, record.layerValue,
                                                                s.strength);
    case Target::kVertexLayerMaskBit:
      if (s.mode != 0)
        return nullptr;
      return std::make_unique<thePaintLayerMaskFunc>(s.layerBit, record.layerValue != 0);
    default: return nullptr;
  }
}

std::unique_ptr<twFaceFunc> MakeFacePainter(const twTaskDataPaintMeshAttribute& record, const PaintSettings& s)
{
  switch (record.paintTarget) {
    case Target::kFaceColours: return std::make_unique<thePaintFaceColorFunc>(s.colour);
    case Target::kFaceValues: return std::make_unique<thePaintFaceUShortFunc>(s.faceValue);
    default: return nullptr;
  }
}

// The application's and the mesh manager's progress around a long walk.
class MeshProgressScope {
public:
  MeshProgressScope(twApp& app, twSurfaceMgr& meshes) : app_(app), meshes_(meshes)
  {
    app_.SetProgressRange(100);
    meshes_.SetProgressRange(true, 1, 100);
  }
  ~MeshProgressScope()
  {
    meshes_.SetProgressRange(false, 0, 0);
    app_.EndProgress();
  }
  MeshProgressScope(const MeshProgressScope&) = delete;
  MeshProgressScope& operator=(const MeshProgressScope&) = delete;

private:
  twApp& app_;
  twSurfaceMgr& meshes_;
};

// A reference held on a record for the length of a scope.
class RecordRef {
public:
  explicit RecordRef(twTaskData* record) : record_(record)
  {
    if (record_)
      record_->AddRef();
  }
  ~RecordRef()
  {
    if (record_)
      record_->Release();
  }
  RecordRef(const RecordRef&) = delete;
  RecordRef& operator=(const RecordRef&) = delete;

private:
  twTaskData* record_;
};

}  // namespace

twTaskData* twTaskPaintMeshAttribute::CreateTaskData()
{
  try {
    return new twTaskDataPaintMeshAttribute;
  } catch (const std::exception&) {
    return nullptr;
  }
}

twTaskData* twTaskPaintMeshAttribute::GetDefaultTaskData() { return &g_paintDefaults; }

void twTaskPaintMeshAttribute::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataPaintMeshAttribute*>(source);
  auto* to = dynamic_cast<twTaskDataPaintMeshAttribute*>(destination);
  if (!from || !to || from == to)
    return;
  // The header part of the assignment leaves the reference count and the
  // operation code; every field of the record itself is copied.
  *to = *from;
  to->opCode = from->opCode;
}

bool twTaskPaintMeshAttribute::Execute(twTaskData* data)
{
  const auto* record = dynamic_cast<const twTaskDataPaintMeshAttribute*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  try {
    if (app->GetLongFlag(kPaintModeFlag) == kCloneMode)
      return Clone(*record);
    return Paint(*record);
  } catch (...) {
    return false;
  }
}

bool twTaskPaintMeshAttribute::Paint(const twTaskDataPaintMeshAttribute& record)
{
  const int op = record.opCode;
  if (op < 0 || op > 4)
    return false;
  twApp& app = *GetApp();
  twDataBaseMgr* database = app.GetDataBaseMgr();
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return true;
  meshes->SetTraversalFilter(true, true, false);

  const PaintSettings settings(app);
  const std::unique_ptr<twPointFunc> vertexPainter = MakeVertexPainter(record, settings);
  const std::unique_ptr<twFaceFunc> facePainter = MakeFacePainter(record, settings);

  const twAbortFlag* abort = &aborted_;
  auto walkVertices = [&](int mode, bool report) {
    if (!vertexPainter)
      return;
    if (report) {
      MeshProgressScope progress(app, *meshes);
      meshes->ApplyPointFunc(vertexPainter.get(), mode, 0, kMeshes, abort, record.passes);
    } else {
      meshes->ApplyPointFunc(vertexPainter.get(), mode, 0, kMeshes, abort, record.passes);
    }
  };

  // The rims are unlocked even when a walk fails or is aborted half-way;
  // the lock and unlock walks themselves ignore the abort flag for that
  // reason.
  theLockHoleFunc rims(true);
  std::exception_ptr failure;
  try {
    if (!record.leaveHolesUnlocked)
      meshes->ApplyHoleFunc(&rims, kAllHoles, kMeshes, nullptr, 1);
    switch (op) {
      case 0: walkVertices(kAllUnlocked, true); break;
      case 1: walkVertices(kSelectedMeshesUnlocked, true); break;
      case 2: walkVertices(kSelectedVerticesUnlocked, false); break;
      case 3:
        walkVertices(kSelectedFaceVerticesUnlocked, false);
        if (facePainter)
          meshes->ApplyFaceFunc(facePainter.get(), kSelectedFacesUnlocked, 0, kMeshes, abort, record.passes);
        break;
      case 4:
        // One mesh, one pass, no abort: the step is short by nature.
        if (twTriMesh* mesh = meshes->GetMesh(record.meshIndex); mesh && vertexPainter)
          mesh->ForEachPoint(vertexPainter.get(), kSelectedMeshesUnlocked, 0, kMeshes, nullptr, 1);
        break;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!record.leaveHolesUnlocked) {
    rims.SetLock(false);
    meshes->ApplyHoleFunc(&rims, kAllHoles, kMeshes, nullptr, 1);
  }
  if (failure)
    std::rethrow_exception(failure);
  return true;
}

// The clone brush: the vertices under the brush (a screen circle around the
// centre, grown from the face under the centre over vertex neighbours) take
// the colour that the stroke's start saw at the same place relative to the
// source: each is picked at its own screen position moved by
// (source - target) through the triangle-info task, whose backup colour is
// mixed in with the strength.  A vertex whose source position shows no
// surface, or a surface without a colour backup, keeps its colour; a source
// partly off the picture thus copies only its inside part.
bool twTaskPaintMeshAttribute::Clone(const twTaskDataPaintMeshAttribute& record)
{
  twApp& app = *GetApp();
  twDataBaseMgr* database = app.GetDataBaseMgr();
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  twDisplayMgr* display = app.GetDisplayMgr();
  twTaskMgr* tasks = app.GetTaskMgr();
  const twPickReader picks = twPickReader::ForMeshes(database, kMeshes);
  if (!picks.HasImage() || !meshes || !display || !tasks)
    return false;
  twCamera* camera = display->GetActiveCamera();
  if (!camera)
    return false;

  const float strength = PaintSettings(app).strength;
  const double radius = app.GetFloatFlag(kCloneRadiusFlag);
  const double radiusSquared = radius * radius;
  const twMat4d toScreen = camera->GetWindowTransform();

  twPickReader::Pick pick;
  if (!picks.ReadAt(record.centreX, record.centreY, pick))
    return true;
  twTriMesh* mesh = meshes->GetMesh(pick.objectIndex);
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!faces || !vertices || !faces->IsElementUsed(pick.element) || !vertices->HasAttribute(kPositions))
    return true;

  // The region, each vertex with its screen position.
  struct BrushVertex {
    int vertex;
    twVec2d screen;
  };
  std::vector<BrushVertex> region;
  std::unordered_set<int> tested;
  const int vertexCount = vertices->GetNumElements();
  auto consider = [&](int v) {
    if (v < 0 || v >= vertexCount || !tested.insert(v).second || !vertices->IsElementUsed(v))
      return;
    const twVec2d p = ProjectToScreen(toScreen, twVec3d(*vertices->GetPoint(v)));
    const double dx = p.x - record.centreX, dy = p.y - record.centreY;
    if (dx * dx + dy * dy < radiusSquared)
      region.push_back({v, p});
  };
  const int* corners = faces->GetFaceVertices(pick.element);
  for (int k = 0; k < 3; ++k)
    consider(corners[k]);
  for (size_t next = 0; next < region.size(); ++next) {
    // The mesh hands out a shared buffer; the next query overwrites it.
    const std::vector<int> ring = mesh->GetVertexNeighbours(region[next].vertex);
    for (const int v : ring)
      consider(v);
  }
  if (region.empty())
    return true;

  if (!vertices->CreateAttribute(kColours))
    return true;
  const double offsetX = double(record.targetX) - record.sourceX;
  const double offsetY = double(record.targetY) - record.sourceY;
  const float mix = thePointPainter::UnitFactor(strength);
  for (const BrushVertex& b : region) {
    twTaskData* created = tasks->CreateTaskData(kTriangleInfoTask);
    RecordRef hold(created);
    auto* info = dynamic_cast<twTaskDataTriangleInfo*>(created);
    if (!info)
      return true;
    info->x = static_cast<float>(b.screen.x - offsetX);
    info->y = static_cast<float>(b.screen.y - offsetY);
    info->targetKind = kMeshes;
    info->positionAttribute = kPositions;
    info->wantUV = false;
    info->wantVertex = false;
    info->wantColor = true;
    if (!tasks->RunTaskDirect(kTriangleInfoTask, info) || !info->backupColorValid)
      continue;
    // Read again for every vertex: the attribute may only now exist.
    if (float* strokeMaximum = vertices->GetAttributeArrayFloat(kStrokeMaximum)) {
      if (strokeMaximum[b.vertex] >= strength)
        continue;
      strokeMaximum[b.vertex] = strength;
    }
    const TData32 current = *vertices->GetValueTData32(kColours, b.vertex);
    TData32 found = current;
    found.rgba.r = info->backupRed;
    found.rgba.g = info->backupGreen;
    found.rgba.b = info->backupBlue;
    // The clone is a blend from the vertex's colour towards the one found.
    TData32 colour = current;
    theWeightPaintFromBackupColorFunc::PaintColour(ColourMode::Blend, current, found, mix, colour);
    vertices->SetValueTData32(kColours, b.vertex, colour);
  }
  return true;
}
