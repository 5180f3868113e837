/*
 * Plays the device tasks without hardware: a run is recorded in the shared log, whose preset
 * result becomes the answer, and a scan operation first builds a wedge-shaped mesh. The task id
 * given at construction decides once which record type the default has, and creating and copying
 * records follow that same choice. The log also steers the vertex order of the wedge, so it has to
 * be set before the run it is meant for.
 */
#include "HalvikDeviceStandIn.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataHalvikMultiControl.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <array>
#include <vector>

// Named: the sources of the module share unity batches.
namespace halvik_device {

// Eight cells need nine lines of vertices to bound them.
constexpr int kRows = HalvikDeviceStandIn::kCells + 1;
// Columns of a face within this many cells of the edge are near it.
constexpr int kNear = 3;

bool IsScan(int opCode)
{
  return opCode == twHalvikOp::kAutoTurnTableScan || opCode == twHalvikOp::kScanTriangulate ||
         opCode == twHalvikOp::kCalibrateTurnTable;
}

}  // namespace halvik_device

HalvikDeviceStandIn::HalvikDeviceStandIn(int taskId, HalvikDeviceLog* log)
    : log_(log), multi_(taskId == kFirstId)
{
  if (multi_)
    default_ = std::make_unique<twTaskDataHalvikMultiControl>();
  else
    default_ = std::make_unique<twTaskDataHalvikControl>();
}

HalvikDeviceStandIn::~HalvikDeviceStandIn() = default;

// A copy of the current default, which the caller owns. The casts hold because the constructor
// picked the default's type by the same flag.
twTaskData* HalvikDeviceStandIn::CreateTaskData()
{
  if (multi_)
    return new twTaskDataHalvikMultiControl(*static_cast<twTaskDataHalvikMultiControl*>(default_.get()));
  return new twTaskDataHalvikControl(*static_cast<twTaskDataHalvikControl*>(default_.get()));
}

// Records of another type, or null ones, leave the destination untouched. The operation code is
// assigned separately so that it comes across whatever the record's own assignment does with it.
void HalvikDeviceStandIn::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  if (multi_) {
    const auto* from = dynamic_cast<const twTaskDataHalvikMultiControl*>(source);
    auto* to = dynamic_cast<twTaskDataHalvikMultiControl*>(destination);
    if (from && to) {
      *to = *from;
      to->opCode = from->opCode;
    }
    return;
  }
  const auto* from = dynamic_cast<const twTaskDataHalvikControl*>(source);
  auto* to = dynamic_cast<twTaskDataHalvikControl*>(destination);
  if (from && to) {
    *to = *from;
    to->opCode = from->opCode;
  }
}

bool HalvikDeviceStandIn::Execute(twTaskData* data)
{
  // Filled so that even a null or foreign record is noted: a null one has operation -1, and both
  // keep device type 0 and scan mesh -1.
  HalvikDeviceLog::Call call{task_id_, data ? data->opCode : -1, std::this_thread::get_id(), data};
  auto* record = dynamic_cast<twTaskDataHalvikControl*>(data);
  if (record) {
    call.deviceType = record->deviceType;
    call.autoFocus = record->autoFocus;
    // The scan is built before the log is asked for the result, so the record gets its mesh index
    // even when the run is set to fail.
    if (halvik_device::IsScan(record->opCode))
      call.scanMesh = record->scanMesh = BuildScan();
  }
  return log_->Note(call);
}

int HalvikDeviceStandIn::BuildScan()
{
  twSurfaceMgr* meshes = app_ ? app_->GetDataBaseMgr()->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return -1;
  const int index = meshes->GetNewObjectIndex();
  twTriMesh* mesh = meshes->CreateMesh(index, twTypeCode::kMeshes, L"Halvik scan", L"Halvik scan");
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  if (!vertices || !faces)
    return -1;
  vertices->CreateAttribute(twVertexAttr::kPositions);
  faces->CreateAttribute(twFaceAttr::kTriples);

  // Column c of a face is c cells from its far border; column kCells is
  // the shared edge.  top[r][c] and side[r][c] are the vertex indices.
  constexpr int n = kCells;
  std::array<std::array<int, kCells + 1>, halvik_device::kRows> top{}, side{};
  const auto add = [&](int face, int r, int c) {
    const float y = -1.0f + 2.0f * static_cast<float>(r) / n;
    const float across = -1.0f + static_cast<float>(c) / n;
    const twVec3f p = face == 0 ? twVec3f(across, y, 0.0f) : twVec3f(0.0f, y, across);
    const int v = vertices->AddElement();
    vertices->SetPointV(v, &p);
    (face == 0 ? top : side)[r][c] = v;
    // An edge vertex is entered in both tables, so the two faces share it and the mesh is
    // connected there instead of having two coincident borders.
    if (c == n)
      top[r][c] = side[r][c] = v;
  };
  const auto block = [&](int face, int firstColumn, int lastColumn) {
    for (int r = 0; r < halvik_device::kRows; ++r)
      for (int c = firstColumn; c <= lastColumn; ++c)
        add(face, r, c);
  };
  // Face 0 is the top and 1 the side; the flag just swaps which is listed first.
  const int first = log_->SideFirst() ? 1 : 0;
  const int second = 1 - first;
  constexpr int kFarLast = n - 1 - halvik_device::kNear;
  // With 8 cells kFarLast is 4. The first face gives columns 5 to 7 (vertices 0 to 26), then 0 to
  // 4 (27 to 71); the second starts at 72 with its far columns, and the nine edge vertices come
  // last. Of 153 vertices, a quarter is 38: row 2, column 1 of the first face.
  block(first, kFarLast + 1, n - 1);
  block(first, 0, kFarLast);
  block(second, 0, kFarLast);
  block(second, kFarLast + 1, n - 1);
  block(0, n, n);

  // Counter-clockwise seen from outside: +z for the top face, +x for the
  // side face (whose columns run from z = -1 up to the edge).
  const auto face = [&](int a, int b, int c) {
    const int corners[3] = {a, b, c};
    faces->SetFaceVertices(faces->AddElement(), corners);
  };
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      face(top[r][c], top[r][c + 1], top[r + 1][c + 1]);
      face(top[r][c], top[r + 1][c + 1], top[r + 1][c]);
      // Columns run along z here, so the corners go up the rows first; the top's order would turn
      // the normals to -x.
      face(side[r][c], side[r + 1][c], side[r + 1][c + 1]);
      face(side[r][c], side[r + 1][c + 1], side[r][c + 1]);
    }
  // These derive from the finished vertices and triangles, so they follow the filling.
  mesh->BuildTopology(0, 30, 100);
  mesh->UpdateNormals(false, false, false);
  mesh->ResetBoundingBox();
  mesh->SetFlag0(true, false);
  return index;
}
