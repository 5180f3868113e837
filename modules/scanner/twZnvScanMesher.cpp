#include "twZnvScanMesher.h"

#include "twAlignmentField.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twFaceSelectionsAside.h"
#include "twHeldTaskData.h"
#include "twMsg.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twVrdDumpWriter.h"
#include "twZnvCodes.h"
#include "twZnvScanState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using twTypeCode::kMeshes;
using twVertexAttr::kPositions;
using twZnvCode::kMsgDumpFailed;
using twZnvCode::kMsgScanBegin;
using twZnvCode::kMsgScanEnd;
using twZnvCode::kMsgWidthMax;
using twZnvCode::kMsgWidthMin;
using twZnvCode::kUnitInch;
using twZnvCode::kUnitMillimetre;

constexpr int kGridPlace = 39;
constexpr int kDumpNumber = 12;
constexpr int kOpenGrid = 0;
constexpr int kWrappedGrid = 2;

constexpr int kMsgProgress = 124;
constexpr int kMsgScanStarted = 126;
constexpr int kMsgScanFinished = 127;
constexpr int kMsgTop = 128;

using twZnvCode::kFlagScanAutoStop;
using twZnvCode::kFlagScanFrameStop;
using twZnvCode::kFlagScanNextFrame;

constexpr int32_t kMaxPoints = 65535;
constexpr float kUnmeasured = 1e20f;
constexpr double kMinFaceAngle = 0.08726646259971647;  // 5 degrees
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr int kFloatingParts = 46;

// The grid place of a vertex: row in the high half, column in the low.
uint32_t GridPlace(int32_t row, int32_t column) { return uint32_t(row) * 65536u + uint32_t(column); }

void Send(twApp* app, const twMsg& msg)
{
  if (app)
    app->SendMsg(&msg);
}

void SetFlag(twApp* app, int id)
{
  if (app)
    app->SetBooleanFlag(id, true, true);
}

// The fixed end of a scan-line name: "%s%04d".
std::wstring MeshName(const std::wstring& base, int number)
{
  wchar_t text[1025];
  std::swprintf(text, 1025, L"%ls%04d", base.c_str(), number);
  return text;
}

}  // namespace

twZnvScanMesher::twZnvScanMesher(twZnvScanState& state, twVrdDumpWriter& dump) : s_(state), dump_(dump) {}

twTriMesh* twZnvScanMesher::Mesh(int index) const
{
  if (index < 0 || !s_.app || !s_.app->GetDataBaseMgr())
    return nullptr;
  twSurfaceMgr* meshes = s_.app->GetDataBaseMgr()->GetSurfaceMgr();
  return meshes ? meshes->FindMesh(index) : nullptr;
}

void twZnvScanMesher::Start()
{
  filledRows_.assign(size_t(std::max(s_.gridLines, 0)), 0);
  droppedAtStart_ = dropped_;
  Send(s_.app, twMsg(1, kMsgScanBegin));
  Send(s_.app, twMsg(1, kMsgScanStarted));
}

int32_t twZnvScanMesher::Row(std::span<const twZnv::ScanPoint> points)
{
  const bool planar = !s_.previewScan && s_.planarScan == 1;
  const int64_t height = planar ? points.front().z : points.front().y;
  const int64_t pitch = std::max(s_.gridPitch, 1);
  const int64_t offset = height - s_.gridStart;
  // Nearest row; a height between rows is no row of this frame.
  const int64_t row = offset >= 0 ? (offset + pitch / 2) / pitch : -((-offset + pitch / 2) / pitch);
  if (row < 0 || row >= s_.gridLines || row * pitch != offset)
    return -1;
  if (filledRows_.size() != size_t(std::max(s_.gridLines, 0)))
    filledRows_.assign(size_t(std::max(s_.gridLines, 0)), 0);
  if (filledRows_[size_t(row)])
    return -1;
  filledRows_[size_t(row)] = 1;
  return int32_t(row);
}

void twZnvScanMesher::Line(int32_t reported, std::span<const twZnv::ScanPoint> points)
{
  // A line parked before its scan's finish but applied after it.
  if (!s_.scanning) {
    ++dropped_;
    return;
  }
  if (reported < 0 || reported > kMaxPoints || points.size() != size_t(reported)) {
    ++dropped_;
    return;
  }
  // A line without points has no height; it still counts as an empty line.
  int32_t row = s_.lineIndex;
  if (!points.empty()) {
    row = Row(points);
    if (row < 0) {
      ++dropped_;
      return;
    }
  }
  if (s_.previewScan) {
    PreviewLine(row, points);
  } else if (s_.planarScan == 0) {
    RotaryLine(row, points);
    PostProgress(row);
  } else {
    PlanarLine(row, points);
    PostProgress(row);
  }
  s_.lineIndex = row + 1;
}

void twZnvScanMesher::PostProgress(int32_t row)
{
  twMsg msg(1, kMsgProgress);
  msg.SetInt(0, s_.planarScan);
  msg.SetInt(1, row + 1);
  msg.SetInt(2, s_.linesPerFrame);
  msg.SetInt(3, s_.scanFrame + 1);
  Send(s_.app, msg);
}

// ---------------------------------------------------------------------------
// Preview and rotary lines

int twZnvScanMesher::CreatePreviewOrRotaryMesh(bool preview, int32_t lineLength)
{
  if (!s_.app || !s_.app->GetDataBaseMgr())
    return -1;
  twSurfaceMgr* meshes = s_.app->GetDataBaseMgr()->GetSurfaceMgr();
  if (!meshes)
    return -1;
  const int index = meshes->GetNewObjectIndex();
  const std::wstring name = MeshName(s_.baseName, index);
  twTriMesh* mesh =
      meshes->CreateMesh(index, kMeshes, name.c_str(), preview ? L"Ostrel Preview Scan" : L"Ostrel Rotary Scan");
  if (!mesh)
    return -1;
  mesh->SetFlag0(false, true);
  mesh->SetUserValue(s_.scanInInch ? kUnitInch : kUnitMillimetre);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (!vertices)
    return index;
  const int32_t lines = preview ? s_.previewStep * 10 : s_.linesPerFrame;
  vertices->SetGridKind(preview || s_.fullTurn ? kWrappedGrid : kOpenGrid);
  vertices->SetGridColumns(lineLength);
  vertices->SetGridRows(lines);
  const int64_t capacity = int64_t(preview ? lines : lines + 1) * lineLength;
  vertices->SetCapacityScaled(uint32_t(std::clamp<int64_t>(capacity, 0, int64_t(1) << 28)), 1.0f);
  vertices->CreateAttribute(kPositions);
  vertices->CreateAttribute(kGridPlace);
  return index;
}

void twZnvScanMesher::AppendTurnedLine(twTriMesh& mesh, int32_t row, std::span<const twZnv::ScanPoint> points,
                                       bool preview)
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  if (!vertices)
    return;
  const twZnv::ModeInfo& info = s_.modeInfo;
  std::map<int32_t, twVec3f> byStep;
  for (const twZnv::ScanPoint& p : points)
    byStep[p.x] = p.valid ? twVec3f(float(p.x), float(p.y), float(p.z)) : twVec3f(float(p.x), float(p.y), kUnmeasured);

  const double degreesPerStep = 360.0 / std::max(info.resolution0, 1);
  const double unit = s_.scanInInch ? 1.0 : 25.4;
  int32_t column = 0;
  for (const auto& [step, p] : byStep) {
    const int32_t here = column++;
    if (p.z >= kUnmeasured)
      continue;
    const double angle = step * degreesPerStep / kRadiansToDegrees;
    const double r = double(p.z) / std::max(info.resolution2, 1);
    if (preview && r > s_.maxRadius)
      s_.maxRadius = float(r);
    const twVec3f position(float(std::sin(angle) * r * unit), float(double(p.y) / std::max(info.resolution1, 1) * unit),
                           float(std::cos(angle) * r * unit));
    const int i = vertices->AddElement();
    vertices->SetPointV(i, &position);
    const uint32_t place = GridPlace(row, here);
    vertices->SetAttributeElement(kGridPlace, i, &place);
    if (preview)
      s_.previewBox.AddPoint(position);
  }
  if (preview)
    mesh.SetBoundingBox(s_.previewBox);
  vertices->MarkChanged();
  mesh.MarkChanged();
}

void twZnvScanMesher::PreviewLine(int32_t row, std::span<const twZnv::ScanPoint> points)
{
  const bool measured = std::any_of(points.begin(), points.end(), [](const twZnv::ScanPoint& p) { return p.valid; });
  if (s_.previewMesh < 0 || !Mesh(s_.previewMesh)) {
    s_.previewMesh = CreatePreviewOrRotaryMesh(true, int32_t(points.size()));
    s_.previewBox.MakeEmpty();
    s_.previewBoxInInch = s_.scanInInch;
  }
  if (measured) {
    s_.topReached = false;
    s_.previewSawObject = true;
    if (twTriMesh* mesh = Mesh(s_.previewMesh))
      AppendTurnedLine(*mesh, row, points, true);
    return;
  }
  // An empty line below the object (the table, a lifted object's gap) says
  // nothing about its top; the preview goes on up.
  if (!s_.previewSawObject)
    return;
  if (!s_.topReached)
    ReportPreviewLimits(row);
  s_.topReached = true;
  SetFlag(s_.app, kFlagScanAutoStop);
}

// The object ends below the line `row`: its height is the top, and the
// widest radius of every line below, with a margin, the width of the
// planar frames.
void twZnvScanMesher::ReportPreviewLimits(int32_t row)
{
  if (s_.previewReported)
    return;
  s_.previewReported = true;
  const double unit = s_.scanInInch ? 1.0 : 25.4;
  const double limit = double(row) * s_.previewStep + s_.previewStart;
  const float h = float(limit / std::max(s_.modeInfo.resolution1, 1) * unit);
  for (int32_t which : {0, 1}) {
    twMsg top(1, kMsgTop);
    top.SetFloat(0, h);
    top.SetInt(1, which);
    Send(s_.app, top);
  }
  const float r = float(double(s_.maxRadius) * 1.2 * unit);
  twMsg low(1, kMsgWidthMin);
  low.SetFloat(0, -r);
  Send(s_.app, low);
  twMsg high(1, kMsgWidthMax);
  high.SetFloat(0, r);
  Send(s_.app, high);
}

void twZnvScanMesher::RotaryLine(int32_t row, std::span<const twZnv::ScanPoint> points)
{
  const bool measured = std::any_of(points.begin(), points.end(), [](const twZnv::ScanPoint& p) { return p.valid; });
  if (!measured) {
    ++s_.emptyLines;
    if (s_.currentMesh >= 0 && s_.autoStop && s_.emptyLines >= 2)
      SetFlag(s_.app, kFlagScanAutoStop);
    return;
  }
  s_.emptyLines = 0;
  if (s_.currentMesh < 0)
    s_.currentMesh = CreatePreviewOrRotaryMesh(false, int32_t(points.size()));
  if (twTriMesh* mesh = Mesh(s_.currentMesh))
    AppendTurnedLine(*mesh, row, points, false);
}

// ---------------------------------------------------------------------------
// Planar lines

int twZnvScanMesher::CreatePlanarMesh(int32_t lineLength)
{
  if (!s_.app || !s_.app->GetDataBaseMgr())
    return -1;
  twSurfaceMgr* meshes = s_.app->GetDataBaseMgr()->GetSurfaceMgr();
  if (!meshes)
    return -1;
  const int index = meshes->GetNewObjectIndex();
  const int degrees = int(std::floor(double(s_.frameAngle) * kRadiansToDegrees + 0.5));
  const std::wstring name = MeshName(s_.baseName, degrees);
  twTriMesh* mesh = meshes->CreateMesh(index, kMeshes, name.c_str(), L"Ostrel Planar Scan");
  if (!mesh)
    return -1;
  // The direction the sensor looked along, in the object's own frame.
  if (auto* field = dynamic_cast<twAlignmentField*>(mesh))
    field->SetLandmark(0, -std::sin(double(s_.frameAngle)), 0.0, -std::cos(double(s_.frameAngle)), true);
  mesh->SetUserValue(s_.scanInInch ? kUnitInch : kUnitMillimetre);
  mesh->SetFlag0(false, true);
  if (twPointSet* vertices = mesh->GetPointSetSlot(0)) {
    vertices->SetGridKind(kOpenGrid);
    vertices->SetGridColumns(lineLength);
    vertices->SetGridRows(s_.linesPerFrame);
    const int64_t capacity = int64_t(s_.linesPerFrame) * lineLength;
    vertices->SetCapacityScaled(uint32_t(std::clamp<int64_t>(capacity, 0, int64_t(1) << 28)), 1.0f);
    vertices->CreateAttribute(kPositions);
    vertices->CreateAttribute(kGridPlace);
    vertices->CreateAttribute(kDumpNumber);
  }
  s_.gridVertexNumber = 0;
  return index;
}

void twZnvScanMesher::PlanarLine(int32_t row, std::span<const twZnv::ScanPoint> points)
{
  int first = -1;
  int last = -1;
  for (size_t i = 0; i < points.size(); ++i) {
    if (!points[i].valid)
      continue;
    if (first < 0)
      first = int(i);
    last = int(i);
  }
  if (first < 0) {
    ++s_.emptyLines;
    if (s_.currentMesh >= 0 && s_.autoStop && s_.emptyLines >= 2) {
      if (s_.scanFrame + 1 < s_.frameCount) {
        SetFlag(s_.app, kFlagScanFrameStop);
        SetFlag(s_.app, kFlagScanNextFrame);
      } else {
        SetFlag(s_.app, kFlagScanAutoStop);
      }
    }
    return;
  }
  s_.emptyLines = 0;
  if (s_.currentMesh < 0)
    s_.currentMesh = CreatePlanarMesh(int32_t(points.size()));
  if (dump_.IsOpen() && !dump_.WriteVrdScanLine(points))
    Send(s_.app, twMsg(2, kMsgDumpFailed));

  twTriMesh* mesh = Mesh(s_.currentMesh);
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  const twZnv::ModeInfo& info = s_.modeInfo;
  const double unit = s_.scanInInch ? 1.0 : 25.4;
  // The dump holds every point of the line; the mesh leaves out the first
  // and last measured ones, whose neighbours on one side are unknown.
  for (int i = 0; i < int(points.size()); ++i) {
    const twZnv::ScanPoint& p = points[size_t(i)];
    if (vertices && p.valid && first < i && i < last) {
      const twVec3f position(float(double(p.x) / std::max(info.resolution0, 1) * unit),
                             float(double(p.z) / std::max(info.resolution1, 1) * unit),
                             float(-double(p.y) / std::max(info.resolution2, 1) * unit));
      const int v = vertices->AddElement();
      vertices->SetPointV(v, &position);
      const uint32_t place = GridPlace(row, i);
      vertices->SetAttributeElement(kGridPlace, v, &place);
      vertices->SetAttr12Value(v, uint32_t(s_.gridVertexNumber));
    }
    ++s_.gridVertexNumber;
  }
  if (vertices)
    vertices->MarkChanged();
  if (mesh)
    mesh->MarkChanged();
}

// ---------------------------------------------------------------------------
// Finish

void twZnvScanMesher::Finish()
{
  if (!s_.scanning)
    return;
  // Reported before the finish is posted, so that whoever reads the finish
  // has the report too.
  if (dropped_ > droppedAtStart_)
    std::printf("ZnvDrv: %d scan lines dropped\n", dropped_ - droppedAtStart_);
  if (s_.previewScan) {
    // An object that reaches past the preview's last line has its top
    // there; one never seen reports nothing, and the limits stay as they
    // were.
    if (s_.previewSawObject && !s_.previewReported)
      ReportPreviewLimits(std::max(s_.lineIndex - 1, 0));
    Send(s_.app, twMsg(1, kMsgScanEnd));
    Send(s_.app, twMsg::Ints(1, kMsgScanFinished, 0));
  } else if (s_.planarScan == 0) {
    FinishMesh();
    Send(s_.app, twMsg(1, kMsgScanEnd));
    Send(s_.app, twMsg::Ints(1, kMsgScanFinished, 1));
  } else {
    FinishMesh();
    if (s_.scanFrame + 1 < s_.frameCount) {
      s_.betweenFrames = true;
      SetFlag(s_.app, kFlagScanNextFrame);
    } else {
      EndPlanarScan();
    }
  }
  filledRows_.clear();
  s_.previewScan = false;
  s_.currentMesh = -1;
  s_.scanning = false;
}

void twZnvScanMesher::EndPlanarScan()
{
  s_.betweenFrames = false;
  if (dump_.IsOpen() && !dump_.Close())
    Send(s_.app, twMsg(2, kMsgDumpFailed));
  Send(s_.app, twMsg(1, kMsgScanEnd));
  Send(s_.app, twMsg::Ints(1, kMsgScanFinished, 2));
}

void twZnvScanMesher::EndBetweenFrames()
{
  if (s_.scanning || !s_.betweenFrames)
    return;
  EndPlanarScan();
}

void twZnvScanMesher::FinishAbandoned()
{
  if (!s_.previewScan)
    FinishMesh();
  filledRows_.clear();
  s_.currentMesh = -1;
}

void twZnvScanMesher::FinishMesh()
{
  twTriMesh* mesh = Mesh(s_.currentMesh);
  if (!mesh)
    return;
  if (s_.planarScan == 0)
    FinishRotaryMesh(*mesh);
  else
    FinishPlanarMesh(*mesh);
}

// The grid of a finished frame into faces, with the topology, bounds and
// placement of a new mesh.
void twZnvScanMesher::TriangulateGrid(twTriMesh& mesh, const double view[3], double cosLimit, double heightScale)
{
  if (s_.app)
    s_.app->SetProgress(0);
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  std::vector<float> heights;
  const bool stretch = s_.deleteBadFace && vertices && heightScale != 1.0 && std::isfinite(heightScale) &&
                       heightScale > 0.0;
  if (stretch) {
    heights.resize(size_t(std::max(vertices->GetNumElements(), 0)));
    for (int v = 0; v < int(heights.size()); ++v) {
      twVec3f p = *vertices->GetPoint(v);
      heights[size_t(v)] = p.y;
      p.y = float(double(p.y) * heightScale);
      vertices->SetPointV(v, &p);
    }
  }
  // The filter judges the faces as the grid winds them, facing away from
  // the sensor along its viewing direction; they are kept reversed, facing
  // the sensor, so that the frame's outside is the object's.
  mesh.TriangulateRangeGrid(s_.deleteBadFace, view, cosLimit, kMinFaceAngle, s_.aspectRatio, true);
  // Put back exactly, before anything reorders the vertices.
  for (int v = 0; v < int(heights.size()); ++v) {
    twVec3f p = *vertices->GetPoint(v);
    p.y = heights[size_t(v)];
    vertices->SetPointV(v, &p);
  }
  if (s_.app)
    s_.app->SetProgress(10);
  mesh.BuildTopology(0, 11, 100);
  mesh.Compact(true);
  mesh.ResetBoundingBox();
  mesh.ResetTransforms();
  mesh.ResetMatrices();
  mesh.ResetVectors();
  mesh.SetFlag0(true, true);
}

// How much wider than high a clean cell of the rotary grid is: an arc of the
// turntable pitch at the scan's middle radius against the height pitch.  A
// fine height pitch under a coarse turn makes every cell of a clean scan
// thinner than the aspect and angle limits allow, and the mesh falls apart
// into strips; judged in the grid's own proportions, only faces stretched
// by a jump in depth are bad.
double twZnvScanMesher::RotaryCellProportion(twTriMesh& mesh) const
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  const twZnv::ModeInfo& info = s_.modeInfo;
  if (!vertices || info.resolution0 <= 0 || info.resolution1 <= 0)
    return 1.0;
  std::vector<float> radii;
  radii.reserve(size_t(std::max(vertices->GetNumElements(), 0)));
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f* p = vertices->GetPoint(v);
    if (p && vertices->IsElementUsed(v))
      radii.push_back(std::hypot(p->x, p->z));
  }
  if (radii.empty())
    return 1.0;
  std::nth_element(radii.begin(), radii.begin() + radii.size() / 2, radii.end());
  const double unit = s_.scanInInch ? 1.0 : 25.4;
  const double arc = double(radii[radii.size() / 2]) * 2.0 * std::numbers::pi * s_.gridColumnPitch / info.resolution0;
  const double height = double(s_.gridPitch) / info.resolution1 * unit;
  return arc > 0.0 && height > 0.0 ? arc / height : 1.0;
}

void twZnvScanMesher::FinishRotaryMesh(twTriMesh& mesh)
{
  double view[3] = {0.0, 0.0, 0.0};
  if (auto* field = dynamic_cast<twAlignmentField*>(&mesh))
    field->GetLandmark(view, 0);
  // Every face direction passes: the cosine limit lies below -1.
  TriangulateGrid(mesh, view, -2.0, RotaryCellProportion(mesh));
  if (twPointSet* vertices = mesh.GetPointSetSlot(0))
    vertices->DeleteAttribute(kDumpNumber);
  if (s_.app && s_.app->GetDataBaseMgr())
    if (twSurfaceMgr* meshes = s_.app->GetDataBaseMgr()->GetSurfaceMgr())
      meshes->PushMeshQueue(mesh.GetIndex());
}

void twZnvScanMesher::FinishPlanarMesh(twTriMesh& mesh)
{
  // The driver reports planar points in the turntable's frame, so the
  // frame lies on the object and the sensor's direction is turned with it:
  // landmark 0, set when the frame's mesh was made.
  double view[3] = {0.0, 0.0, -1.0};
  if (auto* field = dynamic_cast<twAlignmentField*>(&mesh))
    field->GetLandmark(view, 0);
  const double cosLimit = std::cos(double(s_.faceAngle) / kRadiansToDegrees);
  TriangulateGrid(mesh, view, cosLimit);

  twPointSet* vertices = mesh.GetPointSetSlot(0);
  bool dumped = false;
  if (dump_.IsOpen()) {
    std::vector<int32_t> corners;
    twTriSet* faces = mesh.GetTriSet();
    const int faceCount = faces ? faces->GetNumElements() : 0;
    corners.reserve(size_t(std::max(faceCount, 0)) * 3);
    for (int f = 0; vertices && f < faceCount; ++f) {
      const int* v = faces->GetFaceVertices(f);
      if (!v)
        continue;
      for (int k = 0; k < 3; ++k)
        corners.push_back(int32_t(vertices->GetAttr12Value(v[k])));
    }
    dumped = dump_.EndRecord(corners);
    if (!dumped)
      Send(s_.app, twMsg(2, kMsgDumpFailed));
  }

  // Only a frame that really reached the dump may leave the scene: after a
  // failed write the mesh is the one copy of what was scanned.
  const int index = mesh.GetIndex();
  if (dumped && dump_.DeleteDumpedModels()) {
    if (s_.app && s_.app->GetDataBaseMgr())
      if (twSurfaceMgr* meshes = s_.app->GetDataBaseMgr()->GetSurfaceMgr())
        meshes->DeleteObject(index, false);
    s_.currentMesh = -1;
    return;
  }
  if (vertices)
    vertices->DeleteAttribute(kDumpNumber);
  if (s_.gridNormals && vertices) {
    vertices->SmoothScanGrid(s_.gridNormalPasses, s_.gridNormalWeights[0], s_.gridNormalWeights[1],
                             int(s_.gridNormalWeights[2]));
    mesh.UpdateNormals(false, false, false);
  }
  if (s_.deleteFloater)
    DeleteFloaters(index);
}

void twZnvScanMesher::DeleteFloaters(int index)
{
  twTaskMgr* tasks = s_.app ? s_.app->GetTaskMgr() : nullptr;
  if (!tasks)
    return;
  // Without the mesh tools' module there is nothing to select floaters
  // with; the frame stays as scanned.
  const twHeldTaskData select(tasks, twTaskDataMeshFaceFeatureSelect::kTaskId);
  const twHeldTaskData erase(tasks, twTaskDataDeleteMesh::kTaskId);
  auto* selection = select.As<twTaskDataMeshFaceFeatureSelect>();
  auto* deletion = erase.As<twTaskDataDeleteMesh>();
  if (!selection || !deletion)
    return;
  twSurfaceMgr* meshes = s_.app->GetDataBaseMgr() ? s_.app->GetDataBaseMgr()->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return;
  // The deletion takes the selected faces of every mesh: only the islands
  // may be selected while it runs, whatever the user has selected.  The
  // frame is the scan's own new mesh, so its selection simply goes.
  twTriMesh* frame = meshes->FindMesh(index);
  if (twTriSet* faces = frame ? frame->GetTriSet() : nullptr)
    faces->ClearElementSelection();
  const twFaceSelectionsAside aside(*meshes, index);
  selection->selectionMode = kFloatingParts;
  selection->opCode = 2;
  selection->meshIndex = index;
  // Direct: the ordinary request path could wait on the very request that
  // is applying this frame.
  if (tasks->RunTaskDirect(twTaskDataMeshFaceFeatureSelect::kTaskId, selection)) {
    deletion->opCode = 2;
    tasks->RunTaskDirect(twTaskDataDeleteMesh::kTaskId, deletion);
  }
}
