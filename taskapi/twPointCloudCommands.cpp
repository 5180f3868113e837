// The point-cloud commands that a table row cannot state: the two options
// chosen by name, one element of the z-smoothing weights, and the clipping
// boxes, which are kernel flags filled from the box widget's box.  The rest
// of the family is in the command table.
//
// The names are compared as the wide text they come in, whole and
// case-sensitive: a conversion to 8-bit text would depend on the process's
// locale, and a name that does not convert would match nothing anyway.

#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twBox.h"
#include "twDataBaseMgr.h"
#include "twTaskApi.h"
#include "twTaskDataPointCloudFromMesh.h"
#include "twTaskDataPointCloudTriangulate.h"
#include "twTaskFrame.h"
#include "twViewFlags.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace {

using Triangulate = twTaskDataPointCloudTriangulate;
using FromMesh = twTaskDataPointCloudFromMesh;

struct NamedValue {
  std::wstring_view name;
  int32_t value;
};

// In the order the names are tried; the first equal one wins.
constexpr NamedValue kStructures[] = {
    {L"eStructuredPointCloud", Triangulate::kStructuredPointCloud},
    {L"eStructuredSparsePointCloud", Triangulate::kStructuredSparsePointCloud},
    {L"ePointCloudUVMapped", Triangulate::kPointCloudUVMapped},
    {L"eWeaklyOrderedPointCloud", Triangulate::kWeaklyOrderedPointCloud},
    {L"eXYPlaneDelaunay", Triangulate::kXYPlaneDelaunay},
    {L"eXZPlaneDelaunay", Triangulate::kXZPlaneDelaunay},
    {L"eYZPlaneDelaunay", Triangulate::kYZPlaneDelaunay},
    {L"eScreenSpaceDelaunay", Triangulate::kScreenSpaceDelaunay},
};

constexpr NamedValue kSamplings[] = {
    {L"eMeshToPointCloud", 0},
    {L"eMeshToPointCloudDitherConst", 1},
    {L"eMeshToPointCloudDitherVariable", 2},
};

std::optional<int32_t> ValueOf(std::span<const NamedValue> table, const wchar_t* name)
{
  for (const NamedValue& entry : table)
    if (entry.name == name)
      return entry.value;
  return std::nullopt;
}

// A named option of a default record: an unknown name leaves the record as
// it is and still answers true (the record was there); no name at all is
// refused.
template <class Record>
bool SetNamedOption(int taskId, std::span<const NamedValue> table, int32_t Record::*field, const wchar_t* name)
{
  if (!name)
    return false;
  return twTaskFrame::Guard(false, [&] {
    return twTaskFrame::Run<Record>(taskId, twTaskFrame::Source::kDefault, twTaskFrame::kNoOp,
                                    twTaskFrame::kNoRequest, [&](Record& r) {
                                      if (const std::optional<int32_t> value = ValueOf(table, name))
                                        r.*field = *value;
                                    });
  });
}

// The box widget's box (the analytic box under the shared clip box's id)
// into a pair of corner flags.  Refused, flags as they were, when there is
// no analytic-surface manager or no box under the id: the empty box that
// stands for a missing one would clip away every point.
bool SetClippingBoxFlags(int minFlag, int maxFlag)
{
  return twTaskFrame::Guard(false, [&] {
    twApp* app = twApi_GetApp(twApi_GetAppType());
    twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
    twAnalyticSurfaceMgr* analytic = database ? database->GetAnalyticSurfaceMgr() : nullptr;
    if (!analytic)
      return false;
    const int id = twApi_GetLongFlag(twViewFlag::kSharedClipBox);
    if (!analytic->HasBox(id))
      return false;
    const twBox3d box = analytic->GetBox(id);
    if (box.IsEmpty())
      return false;
    twApi_SetVec3fFlag(minFlag, static_cast<float>(box.min.x), static_cast<float>(box.min.y),
                       static_cast<float>(box.min.z));
    twApi_SetVec3fFlag(maxFlag, static_cast<float>(box.max.x), static_cast<float>(box.max.y),
                       static_cast<float>(box.max.z));
    return true;
  });
}

}  // namespace

TW_TASKAPI bool doSetTriangulationOption(const wchar_t* name)
{
  return SetNamedOption<Triangulate>(Triangulate::kTaskId, kStructures, &Triangulate::option, name);
}

TW_TASKAPI bool doSetConvertMeshToPointCloudOption(const wchar_t* name)
{
  return SetNamedOption<FromMesh>(FromMesh::kTaskId, kSamplings, &FromMesh::samplingMethod, name);
}

TW_TASKAPI bool doSetTriangulationSmoothZWeight(int index, float weight)
{
  // Three weights; any other index would write past them.  Refused before
  // the record is asked for, so nothing changes.
  if (index < 0 || index >= Triangulate::kSmoothZWeights)
    return false;
  return twTaskFrame::Guard(false, [&] {
    return twTaskFrame::Run<Triangulate>(Triangulate::kTaskId, twTaskFrame::Source::kDefault, twTaskFrame::kNoOp,
                                         twTaskFrame::kNoRequest,
                                         [&](Triangulate& r) { r.smoothZWeight[index] = weight; });
  });
}

TW_TASKAPI bool doSetGlobalClippingBox(void)
{
  return SetClippingBoxFlags(twViewFlag::kGlobalClipBoxMin, twViewFlag::kGlobalClipBoxMax);
}

TW_TASKAPI bool doSetInputClippingBox(void)
{
  return SetClippingBoxFlags(twViewFlag::kInputClipBoxMin, twViewFlag::kInputClipBoxMax);
}

TW_TASKAPI bool doSetInputClippingBoxComponent(bool minimum, int axis, float value)
{
  // Only x, y and z: another axis is refused and the flag is not rewritten.
  if (axis < 0 || axis > 2)
    return false;
  return twTaskFrame::Guard(false, [&] {
    const int flag = minimum ? twViewFlag::kInputClipBoxMin : twViewFlag::kInputClipBoxMax;
    std::array<float, 3> corner{};
    for (int k = 0; k < 3; ++k)
      corner[static_cast<size_t>(k)] = twApi_GetVec3fFlag(flag, k);
    corner[static_cast<size_t>(axis)] = value;
    twApi_SetVec3fFlag(flag, corner[0], corner[1], corner[2]);
    return true;
  });
}
