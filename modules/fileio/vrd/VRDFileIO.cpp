// Scene glue of the VRD reader: the parsed scans become point sets or
// meshes through the kernel's managers.  Positions arrive in inches and
// are brought here to the scene's unit, point sets included: through the
// point-cloud scale task when a module offers it, otherwise directly, so
// that a cloud never stays in inches beside millimetre meshes.  The same
// holds for the faceless points of a cloud: the point deletion task removes
// them when it exists and did its work, the glue otherwise.  Bulk data goes
// straight into the attribute arrays; per-element virtual calls are kept to
// the faces and normals.
//
// Task records are held for the length of a request and released also when
// a task throws, so a failed import leaks none of them.

#include "VRDFileIO.h"

#include "twAlignmentField.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twFaceSelectionsAside.h"
#include "twFileNotices.h"
#include "twFileUtil.h"
#include "twHeldTaskData.h"
#include "twImportExportData.h"
#include "twMappedFile.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twStringConv.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskDataPointCloudScale.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVrdParser.h"
#include "twXformf.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <numbers>
#include <set>

namespace {

constexpr int kPointSetKind = 0x11000000;
constexpr int kMeshKind = 0x12000000;
constexpr int kSceneUnitFlag = 0x26000;
constexpr uint32_t kInch = 9;

constexpr int kPositions = 27;
constexpr int kPackedNormals = 35;
constexpr int kGridLineFirst = 39;
constexpr int kGridColumnFirst = 40;

constexpr int kPointDeleteTask = 0x1002;
constexpr int kMeshDeleteTask = 0x200B;
constexpr int kDeleteSelected = 2;
// Slivers: faces whose smallest angle lies below the request's angle.
constexpr int kSharpFaces = 11;
constexpr int kFloatingParts = 46;
constexpr int kScaleSelected = 1;

constexpr int kOpenGrid = 0;

// The deletion task removes the selected points of every cloud: while it
// runs for a new scan, the points the user selected in other clouds are
// set aside, and they come back selected afterwards.
class OtherSelectionsAside {
public:
  OtherSelectionsAside(twPointMgr& points, const twPointSet* keep)
  {
    int index = -1;
    for (bool more = points.GetFirstObjectIndex(&index); more; more = points.GetNextObjectIndex(&index)) {
      twPointSet* set = points.GetPointSet(index);
      if (!set || set == keep || set->GetNumSelectedElements() == 0)
        continue;
      aside_.emplace_back(set, *set->GetSelectedElements());
      set->ClearElementSelection();
    }
  }
  ~OtherSelectionsAside()
  {
    for (auto& [set, selected] : aside_)
      set->SelectElementSet(selected, false);
  }
  OtherSelectionsAside(const OtherSelectionsAside&) = delete;
  OtherSelectionsAside& operator=(const OtherSelectionsAside&) = delete;

private:
  std::vector<std::pair<twPointSet*, twElementSet>> aside_;
};

std::wstring ScanName(int index)
{
  wchar_t name[32];
  std::swprintf(name, 32, L"Scan_%d", index);
  return name;
}

// Points go into a fresh set in one piece: every element used, positions
// copied as they are.
bool FillPositions(twPointSet& set, const std::vector<twVec3f>& points)
{
  if (points.size() > size_t(INT_MAX))
    return false;
  set.CreateAttribute(kPositions);
  set.SetNumElements(static_cast<uint32_t>(points.size()));
  if (!points.empty())
    std::memcpy(set.GetAttributeArrayVec3f(kPositions), points.data(), points.size() * sizeof(twVec3f));
  // Copied past the setters, which would have moved the change serial.
  set.MarkChanged();
  return true;
}

// The words of the import's notice, counted in vertices, or in face entries
// when the file cut nothing but face lists short.
twFileNotice::PartialRead PartialReadOf(const twVrdDocument& document)
{
  twFileNotice::PartialRead read;
  for (const twVrdScan& scan : document.scans)
    read.loaded += static_cast<int64_t>(scan.points.size());
  read.nonFinite = document.nonFiniteVertices;
  read.malformed = document.cutRecords;
  if (document.readVertices < document.statedVertices) {
    read.promised = document.statedVertices;
  } else if (document.readFaces < document.statedFaces) {
    read.loaded = document.readFaces;
    read.promised = document.statedFaces;
  }
  return read;
}

void ResetPlacement(twComplexObject& object)
{
  object.ResetBoundingBox();
  object.ResetTransforms();
  object.ResetMatrices();
  object.ResetVectors();
}

}  // namespace

// The objects one import has made, in the order made.  Unless the import
// commits them they are deleted again, also when the build throws.
class VRDFileIO::Made {
public:
  explicit Made(twObjectMgr& manager) : manager_(manager) {}
  ~Made()
  {
    if (committed_)
      return;
    for (auto it = indices_.rbegin(); it != indices_.rend(); ++it)
      manager_.DeleteObject(*it, false);
  }
  Made(const Made&) = delete;
  Made& operator=(const Made&) = delete;

  void Add(int index, twAlignmentField* field)
  {
    indices_.push_back(index);
    fields_.push_back(field);
  }
  // An object that is gone already: the face deletion of the mesh options
  // removes a mesh that lost every face.
  void Forget(int index)
  {
    for (size_t k = indices_.size(); k-- > 0;)
      if (indices_[k] == index) {
        indices_.erase(indices_.begin() + static_cast<std::ptrdiff_t>(k));
        fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(k));
      }
  }
  void Commit() { committed_ = true; }
  const std::vector<int>& Indices() const { return indices_; }
  const std::vector<twAlignmentField*>& Fields() const { return fields_; }

private:
  twObjectMgr& manager_;
  std::vector<int> indices_;
  std::vector<twAlignmentField*> fields_;
  bool committed_ = false;
};

bool VRDFileIO::Export(twImportExportData* request)
{
  if (!request)
    return false;
  // Nothing of the scene goes into a VRD.
  twFileNotice::PostNoneWritten(app_, *request);
  return false;
}

bool VRDFileIO::Import(twImportExportData* request)
{
  if (!request || !app_)
    return false;
  const std::wstring path = twUtf16ToWide(request->PathUnits());
  const std::string file = twWideToUtf8(path);

  twVrdDocument document;
  {
    twMappedFile mapped;
    if (!mapped.Open(file)) {
      std::printf("Open file %s failes, abort loading...\n", file.c_str());
      return false;
    }
    if (twVrdParser::Parse(mapped.Bytes(), document) != twVrdParser::Status::Ok)
      return false;
  }
  const bool binary = document.layout == twVrdLayout::Binary;
  if (binary && !request->asMesh && !request->asPointCloud)
    return false;

  twDataBaseMgr* database = app_->GetDataBaseMgr();
  if (!database)
    return false;
  const bool points = binary && !request->asMesh;
  twObjectMgr* manager = nullptr;
  if (points)
    manager = database->GetPointMgr();
  else
    manager = database->GetSurfaceMgr();
  if (!manager)
    return false;

  Made made(*manager);
  bool read = false;
  try {
    switch (document.layout) {
      case twVrdLayout::Binary:
        read = points ? ReadBinaryPoints(document, *request, path, made)
                      : ReadScanMeshes(document, *request, path, true, made);
        break;
      case twVrdLayout::AsciiV6: read = ReadAsciiV6(document, *request, path, made); break;
      case twVrdLayout::AsciiDocument: read = ReadScanMeshes(document, *request, path, false, made); break;
    }
  } catch (...) {
    read = false;  // what was made goes with `made`
  }
  if (read) {
    made.Commit();
    twFileNotice::PostPartialRead(app_, path, PartialReadOf(document));
  }
  return read;
}

// --- Binary documents -------------------------------------------------------------------

bool VRDFileIO::ReadBinaryPoints(const twVrdDocument& document, const twImportExportData& request,
                                 const std::wstring& path, Made& made)
{
  twPointMgr* points = app_->GetDataBaseMgr()->GetPointMgr();
  twTaskMgr* tasks = app_->GetTaskMgr();
  const double factor = UnitFactor();
  for (const twVrdScan& scan : document.scans) {
    const int index = points->GetNewObjectIndex();
    const std::wstring name = ScanName(index);
    twPointSet* set = points->CreatePointSet({index, kPointSetKind, name.c_str(), path.c_str()});
    if (!set)
      return false;
    made.Add(index, set);

    set->SetScanFlag(true);
    set->SetGridKind(kOpenGrid);
    set->SetGridColumns(scan.gridLineLength);
    set->SetGridRows(scan.gridLineCount);
    if (!FillPositions(*set, scan.points))
      return false;
    set->CreateAttribute(kGridColumnFirst);
    const int count = static_cast<int>(scan.points.size());
    if (count > 0)
      std::memcpy(set->GetAttributeArrayLong(kGridColumnFirst), scan.gridPlaces.data(), count * sizeof(uint32_t));
    set->MarkChanged();

    // Each point's normal is the sum of the area normals of its faces; a
    // point without area around it (the first and last of each scan line
    // belong to no face) has no normal and is dropped.
    std::vector<twVec3d> sums(scan.points.size());
    for (const auto& corners : scan.triangles) {
      const twVec3d a(scan.points[corners[0]]);
      const twVec3d b(scan.points[corners[1]]);
      const twVec3d c(scan.points[corners[2]]);
      const twVec3d area = (b - a).Cross(c - a);
      for (const int corner : corners)
        sums[corner] += area;
    }
    set->CreateAttribute(kPackedNormals);
    std::vector<int> doomed;
    for (int i = 0; i < count; ++i) {
      const twVec3d& sum = sums[i];
      if (sum == twVec3d()) {
        doomed.push_back(i);
        continue;
      }
      const double length = sum.Length();
      twVec3f normal(0.0f, 0.0f, 1.0f);
      if (length > 0.0 && std::isfinite(length))
        normal = twVec3f(sum / length);
      set->SetNormal(i, &normal);
    }
    if (!doomed.empty()) {
      bool deleted = false;
      if (const twHeldTaskData record(tasks, kPointDeleteTask); record) {
        record.get()->opCode = kDeleteSelected;
        const OtherSelectionsAside aside(*points, set);
        set->SelectElementList(doomed, false);
        deleted = tasks->RunTaskDirect(kPointDeleteTask, record.get());
        // The selection was only the request; compaction below renumbers
        // the points but not a selection, which would then name others.
        set->ClearElementSelection();
      }
      if (!deleted)
        for (const int i : doomed)
          set->DeleteElement(i);
      set->CompactElements();
      set->FreeIndexMap();
    }
    ResetPlacement(*set);
    set->SetFlag0(true, true);

    if (factor != 1.0 && !ScaleByTask(index, factor)) {
      twVec3f* positions = set->GetAttributeArrayVec3f(kPositions);
      const int live = set->GetNumElements();
      for (int i = 0; positions && i < live; ++i)
        positions[i] = twVec3f(twVec3d(positions[i]) * factor);
      set->MarkChanged();
      set->ResetBoundingBox();
    }
    // The mean edge of the scan's faces; a scan without faces has none.
    if (scan.edgeCount > 0)
      set->SetTolerance(static_cast<float>(scan.edgeLengthSum / double(scan.edgeCount) * factor));
    TurnBack(*set, scan, request);
  }
  LinkScans(made, request);
  return true;
}

// --- Text layouts -------------------------------------------------------------------------

bool VRDFileIO::ReadAsciiV6(const twVrdDocument& document, const twImportExportData& request,
                            const std::wstring& path, Made& made)
{
  if (document.scans.empty())
    return false;
  const twVrdScan& scan = document.scans.front();
  for (const int32_t read : document.lineReadCounts)
    std::printf("Scan data %d need %d\n", read, scan.gridLineLength);

  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  std::wstring name(path.size() + 1, L'\0');
  twGetFileBaseName(path.c_str(), name.data());
  name.resize(std::wcslen(name.c_str()));
  const int index = meshes->GetNewObjectIndex();
  twTriMesh* mesh = meshes->CreateMesh(index, kMeshKind, name.c_str(), path.c_str());
  if (!mesh)
    return false;
  made.Add(index, dynamic_cast<twAlignmentField*>(mesh));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (!vertices)
    return false;
  vertices->SetScanFlag(true);
  vertices->SetGridKind(kOpenGrid);
  vertices->SetTag(1);
  vertices->SetGridColumns(scan.gridLineLength);
  vertices->SetGridRows(scan.gridLineCount);
  if (!FillPositions(*vertices, scan.points))
    return false;
  vertices->CreateAttribute(kGridLineFirst);
  if (!scan.points.empty()) {
    std::memcpy(vertices->GetAttributeArrayLong(kGridLineFirst), scan.gridPlaces.data(),
                scan.gridPlaces.size() * sizeof(uint32_t));
    vertices->MarkChanged();
    // Unfiltered, so no viewing direction is needed; reversed as the
    // scanner's own frames are, so that a frame read back faces the way
    // the live one did.
    app_->SetProgress(20);
    mesh->TriangulateRangeGrid(false, nullptr, -1.0, 0.0, 0.0, true);
    app_->SetProgress(35);
  }
  mesh->BuildTopology(0, 35, 100);
  mesh->Compact(false);
  mesh->ResetTransforms();
  mesh->SetFlag0(true, true);
  const double factor = UnitFactor();
  if (factor != 1.0) {
    mesh->ScaleVertices(factor, twVec3f());
    mesh->ResetBoundingBox();
  }
  RunMeshOptions(index, request);
  if (!meshes->GetMesh(index))
    made.Forget(index);
  return true;
}

// --- Shared steps -------------------------------------------------------------------------

bool VRDFileIO::ReadScanMeshes(const twVrdDocument& document, const twImportExportData& request,
                               const std::wstring& path, bool shrink, Made& made)
{
  for (const twVrdScan& scan : document.scans) {
    twTriMesh* mesh = BuildScanMesh(scan, path, shrink, made);
    if (!mesh)
      return false;
    const int index = mesh->GetIndex();
    TurnBack(*mesh, scan, request);
    RunMeshOptions(index, request);
    // Its index may come round again for the next scan: it must not be
    // linked, nor taken back on a failure, under the old entry.
    if (!app_->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(index))
      made.Forget(index);
  }
  LinkScans(made, request);
  return true;
}

twTriMesh* VRDFileIO::BuildScanMesh(const twVrdScan& scan, const std::wstring& path, bool shrink, Made& made)
{
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  const int index = meshes->GetNewObjectIndex();
  const std::wstring name = ScanName(index);
  twTriMesh* mesh = meshes->CreateMesh(index, kMeshKind, name.c_str(), path.c_str());
  if (!mesh)
    return nullptr;
  made.Add(index, dynamic_cast<twAlignmentField*>(mesh));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();
  if (!vertices || !faces || !FillPositions(*vertices, scan.points) || scan.triangles.size() > size_t(INT_MAX))
    return nullptr;
  faces->CreateAttribute(kPositions);
  faces->SetNumElements(static_cast<uint32_t>(scan.triangles.size()));
  for (size_t face = 0; face < scan.triangles.size(); ++face)
    faces->SetFaceVertices(static_cast<int>(face), scan.triangles[face].data());

  mesh->BuildTopology(0, 30, 100);
  mesh->Compact(shrink);
  ResetPlacement(*mesh);
  mesh->SetFlag0(true, true);
  const double factor = UnitFactor();
  if (factor != 1.0) {
    mesh->ScaleVertices(factor, twVec3f());
    mesh->ResetBoundingBox();
  }
  return mesh;
}

double VRDFileIO::UnitFactor()
{
  const auto unit = static_cast<uint32_t>(app_->GetLongFlag(kSceneUnitFlag));
  if (unit == 0 || unit == kInch)
    return 1.0;
  return twGetUnitScale(kInch) / twGetUnitScale(unit);
}

void VRDFileIO::TurnBack(twComplexObject& object, const twVrdScan& scan, const twImportExportData& request)
{
  // The parser refuses a position without a positive turn, so the
  // division is defined whenever there is something to undo.
  if (!request.useScanAxis || scan.turntablePosition == 0 || scan.stepsPerTurn <= 0)
    return;
  const double radians = double(scan.turntablePosition) / double(scan.stepsPerTurn) * 2.0 * std::numbers::pi;
  const auto c = static_cast<float>(std::cos(radians));
  const auto s = static_cast<float>(std::sin(radians));
  // About the vertical axis: x' = c x + s z, z' = -s x + c z.
  twXformf turn;
  turn(0, 0) = c;
  turn(0, 2) = s;
  turn(2, 0) = -s;
  turn(2, 2) = c;
  object.SetTransform(0, turn.m);
  object.ApplyTransform(0, true);
}

bool VRDFileIO::ScaleByTask(int pointSetIndex, double factor)
{
  twPointMgr* points = app_->GetDataBaseMgr()->GetPointMgr();
  twHeldTaskData record(app_->GetTaskMgr(), twTaskDataPointCloudScale::kTaskId);
  auto* scale = record.As<twTaskDataPointCloudScale>();
  if (!scale)
    return false;
  points->ClearSelection();
  points->SelectObject(pointSetIndex, false);
  scale->opCode = kScaleSelected;
  scale->modeWords[0] = 1;
  scale->modeWords[1] = 1;
  for (float& axis : scale->factors)
    axis = static_cast<float>(factor);
  const bool scaled = app_->GetTaskMgr()->RunTaskDirect(twTaskDataPointCloudScale::kTaskId, scale);
  record = twHeldTaskData();
  points->ClearSelection();
  if (twPointSet* set = points->GetPointSet(pointSetIndex))
    set->ResetBoundingBox();
  return scaled;
}

void VRDFileIO::RunMeshOptions(int meshIndex, const twImportExportData& request)
{
  if (!request.deleteBadFaces && !request.deleteFloaters)
    return;
  twTaskMgr* tasks = app_->GetTaskMgr();
  const twHeldTaskData select(tasks, twTaskDataMeshFaceFeatureSelect::kTaskId);
  const twHeldTaskData remove(tasks, kMeshDeleteTask);
  // Either task missing (or a record of another shape): the options are
  // skipped.
  auto* selection = select.As<twTaskDataMeshFaceFeatureSelect>();
  auto* deletion = remove.As<twTaskDataDeleteMesh>();
  if (!selection || !deletion)
    return;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  const auto deleteBy = [&](int mode) {
    selection->opCode = kDeleteSelected;
    selection->selectionMode = mode;
    selection->threshold = request.badFaceAngle;
    selection->meshIndex = meshIndex;
    const twFaceSelectionsAside aside(*meshes, meshIndex);
    tasks->RunTaskDirect(twTaskDataMeshFaceFeatureSelect::kTaskId, selection);
    deletion->opCode = kDeleteSelected;
    tasks->RunTaskDirect(kMeshDeleteTask, deletion);
  };
  if (request.deleteBadFaces)
    deleteBy(kSharpFaces);
  if (request.deleteFloaters)
    deleteBy(kFloatingParts);
}

void VRDFileIO::LinkScans(const Made& made, const twImportExportData& request)
{
  const std::vector<int>& indices = made.Indices();
  const std::vector<twAlignmentField*>& fields = made.Fields();
  if (!request.useScanAxis || indices.size() < 2)
    return;
  for (size_t a = 0; a < indices.size(); ++a)
    for (size_t b = 0; b < indices.size(); ++b)
      if (a != b && fields[a])
        fields[a]->AddId(indices[b]);
}
