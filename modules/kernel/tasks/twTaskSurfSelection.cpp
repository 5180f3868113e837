// The mesh selection task.  Screen shapes read the pick picture of the
// target kind's layer through twPickReader; the vertex work inside a shape
// (seed faces' vertices, growth over the vertex graph, brush weights) is
// twSelectionCollectors'.  The task itself decides which faces seed the
// collectors and what happens to what they find.
//
// Seeds of the visible variants are the faces the picture shows whose
// first vertex normal faces the eye; everything they grow into is taken,
// front or back, as long as it stays connected inside the shape.  So a
// rectangle inside a closed mesh's outline never reaches its far side
// (the silhouette lies outside the rectangle), one around the outline
// does.

#include "twTaskSurfSelection.h"

#include "theClearEdgeSelectionFunc.h"
#include "theClearFaceSelectionFunc.h"
#include "theInverseFaceSelectionFunc.h"
#include "theSelectFaceFunc.h"
#include "theSelectPointFunc.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twCamera.h"
#include "twCircle2f.h"
#include "twComplexObject.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMeshWalkKinds.h"
#include "twObjectMgr.h"
#include "twPickReader.h"
#include "twPointSet.h"
#include "twFanReader.h"
#include "twSelectionCollectors.h"
#include "twSpareMarks.h"
#include "twSphere3f.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSurfSelectionImpl.h"
#include "twTaskRunFlags.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twViewFlags.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>
#include <map>

namespace collect = twSelectionCollectors;

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;

namespace {

constexpr uint32_t kCompositeSurfacesA = 0x18000000;
constexpr uint32_t kCompositeSurfacesB = 0x19000000;

constexpr int kVisibleOnlyFlag = 0x10D02;
constexpr int kSphereRadiusFlag = 0x44002;
constexpr int kCircleRadiusFlag = 0x44003;

constexpr uint32_t kQuadPartnerMask = 0x0FFFFFFF;
// Window depth grows away from the eye: a normal with a depth component
// below this faces the viewer (or lies edge-on within it).
constexpr float kFrontFacing = 0.0001f;
constexpr int kMinLassoRows = 2048;

enum SurfSelectOperation {
  kDeselectObjects = 1,
  kReplaceObjects = 2,
  kAddObjects = 3,
  kDeselectFaces = 4,
  kReplaceFaces = 5,
  kAddFaces = 6,
  kDeselectVertices = 10,
  kReplaceVertices = 11,
  kAddVertices = 12,
  kSelectAllObjects = 13,
  kSelectAllFaces = 14,
  kSelectAllVertices = 16,
  kInvertObjects = 17,
  kInvertFaces = 18,
  kClearObjects = 21,
  kClearFaces = 22,
  kClearEdges = 23,
  kClearVertices = 24,
};

enum Shape { kRectangle = 0, kCircle = 1, kLasso = 2, kSphereAtPick = 3, kSphereAtSeed = 4 };

// What a brush does with the vertices around its seed faces: test them
// plainly, raise or lower their weights on the way, or nothing (the seed
// faces alone are the result).
enum class BrushKind { Plain, Raise, Lower, None };

BrushKind CircleBrushOf(int brushMode)
{
  switch (brushMode) {
    case 1: case 3: case 4: return BrushKind::None;
    case 2: return BrushKind::Raise;
    default: return BrushKind::Plain;
  }
}

BrushKind SphereBrushOf(int brushMode)
{
  switch (brushMode) {
    case 2: return BrushKind::Raise;
    case 3: return BrushKind::None;
    case 4: return BrushKind::Lower;
    default: return BrushKind::Plain;
  }
}

bool IsWeighted(BrushKind kind) { return kind == BrushKind::Raise || kind == BrushKind::Lower; }

BrushKind BrushOf(const twTaskDataMeshSelection& record)
{
  return record.shape == kCircle ? CircleBrushOf(record.brushMode) : SphereBrushOf(record.brushMode);
}

// A weighted brush indexes the profile up to its last entry; a shorter
// profile would be read past its end.
bool HasProfileFor(const twTaskDataMeshSelection& record, BrushKind kind)
{
  return !IsWeighted(kind) || record.weightProfile.size() >= twTaskDataMeshSelection::kProfileSize;
}

twTaskDataSurfSelectionImpl g_surfSelectionDefaults;

template <class Walk>
void ForEachMeshKind(uint32_t kind, Walk&& walk)
{
  for (const int walked : twMeshWalkKinds(kind))
    walk(walked);
}

twVec3d Widen(const twVec3f& p) { return {p.x, p.y, p.z}; }

// A walk over every vertex reads the positions from the set's array, looked
// up once, rather than through the set per vertex.
constexpr int kPositionAttribute = 27;
const twVec3f* PositionArray(twPointSet* points)
{
  return points ? points->GetAttributeArrayVec3f(kPositionAttribute) : nullptr;
}
const twVec3f& PointOf(const twVec3f* positions, twPointSet* points, int vertex)
{
  return positions ? positions[vertex] : *points->GetPoint(vertex);
}

// Calls visit(pick) for every pixel of the rectangle that shows something,
// column by column, or row by row (a row is contiguous in the picture) for
// callers to whom the order of the visits makes no difference.  Pixels
// outside the picture read as the background, so the loops stop at its
// edges; a rectangle far outside costs nothing.
enum class PixelOrder { Columns, Rows };

template <class Visit>
void ForEachPickInRect(const twPickReader& reader, const twBox2d& rect, PixelOrder order, Visit&& visit)
{
  if (!(rect.min.x <= rect.max.x) || !(rect.min.y <= rect.max.y))
    return;
  const double xFrom = std::max(std::trunc(rect.min.x), 0.0);
  const double xTo = std::min(std::floor(rect.max.x), reader.GetWidth() - 1.0);
  const double yFrom = std::max(std::trunc(rect.min.y), 0.0);
  const double yTo = std::min(std::floor(rect.max.y), reader.GetHeight() - 1.0);
  if (xFrom > xTo || yFrom > yTo)
    return;
  const int x0 = static_cast<int>(xFrom), x1 = static_cast<int>(xTo);
  const int y0 = static_cast<int>(yFrom), y1 = static_cast<int>(yTo);
  twPickReader::Pick pick;
  if (order == PixelOrder::Rows) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (reader.Read(x, y, pick))
          visit(pick);
    return;
  }
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      if (reader.Read(x, y, pick))
        visit(pick);
}

// The same over the lasso's pixels: both span ends belong to the lasso.
template <class Visit>
void ForEachPickInLasso(const twPickReader& reader, const std::vector<twPolygonSpan>& spans, Visit&& visit)
{
  const int rows = std::min(reader.GetHeight(), static_cast<int>(spans.size()));
  twPickReader::Pick pick;
  for (int y = 0; y < rows; ++y) {
    const int from = std::max<int>(spans[y].min, 0);
    const int to = std::min<int>(spans[y].max, reader.GetWidth() - 1);
    for (int x = from; x <= to; ++x)
      if (reader.Read(x, y, pick))
        visit(pick);
  }
}

// The live face a pick names on a mesh that still exists; the picture may
// be older than the last edit.
bool PickedFace(twSurfaceMgr* surfaces, const twPickReader::Pick& pick, twTriMesh*& mesh)
{
  mesh = surfaces ? surfaces->GetMesh(pick.objectIndex) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  return faces && mesh->GetPointSetSlot(0) && faces->IsElementUsed(pick.element);
}

// The faces of one mesh gathered for one request, each once: a byte per
// face slot says whether it is in (or was looked at and left out).  The
// first few taken are also listed, so that a brush on a large mesh need not
// scan every mark; past a share of the mesh the marks alone tell.  A large
// selection thus costs one flat array and hands the set its faces in
// ascending order.  The byte array is kept from request to request on
// the thread and handed back zeroed where this gather marked it, so that a
// brush step costs what it meets rather than an array the size of the mesh.
class FaceGather {
public:
  explicit FaceGather(twTriSet& faces)
      : faces_(&faces),
        count_(std::max(faces.GetNumElements(), 0)),
        quads_(faces.HasAttribute(twFaceAttr::kQuadLinks)),
        marks_(twSpareMarks::Take(count_))
  {
  }
  FaceGather(FaceGather&& o) noexcept
      : faces_(o.faces_),
        count_(o.count_),
        quads_(o.quads_),
        marks_(std::move(o.marks_)),
        touched_(std::move(o.touched_)),
        taken_(o.taken_),
        lowest_(o.lowest_),
        highest_(o.highest_),
        few_(std::move(o.few_))
  {
    o.marks_.clear();
  }
  FaceGather(const FaceGather&) = delete;
  FaceGather& operator=(const FaceGather&) = delete;
  FaceGather& operator=(FaceGather&&) = delete;
  ~FaceGather()
  {
    if (!marks_.empty())
      twSpareMarks::Give(std::move(marks_), touched_, count_);
  }

  // Met before, taken or left out.
  bool Seen(int face) const { return InRange(face) && marks_[face] != kOut; }
  // Left out for now; a later Add still takes it.
  void Reject(int face)
  {
    if (InRange(face) && marks_[face] == kOut) {
      touched_.push_back(face);
      marks_[face] = kRejected;
    }
  }
  void Add(int face)
  {
    if (!InRange(face) || marks_[face] == kIn)
      return;
    if (marks_[face] == kOut)
      touched_.push_back(face);
    marks_[face] = kIn;
    lowest_ = std::min(lowest_, face);
    highest_ = std::max(highest_, face);
    if (++taken_ <= FewLimit())
      few_.push_back(face);
  }
  // The face and its quad partner when the partner is live.
  void AddWithPartner(int face)
  {
    if (!InRange(face))
      return;
    Add(face);
    if (!quads_)
      return;
    const int link = faces_->GetQuadLink(face);
    if (link == -1)
      return;
    const int partner = static_cast<int>(static_cast<uint32_t>(link) & kQuadPartnerMask);
    if (faces_->IsElementUsed(partner))
      Add(partner);
  }
  // The faces taken, ascending: a scan of the marks between the lowest and
  // the highest taken when they lie close (a brush's faces mostly do) or
  // are many, a sort of the few otherwise.
  std::vector<int> Ascending() const
  {
    if (taken_ == 0)
      return {};
    if (taken_ <= FewLimit() && !twSpareMarks::ScanBeatsSort(taken_, highest_ - lowest_ + 1)) {
      std::vector<int> sorted(few_);
      std::sort(sorted.begin(), sorted.end());
      return sorted;
    }
    std::vector<int> sorted;
    sorted.reserve(taken_);
    twSpareMarks::AppendMarked(marks_, lowest_, highest_ + 1, kIn, sorted);
    return sorted;
  }
  bool Empty() const { return taken_ == 0; }

private:
  enum : uint8_t { kOut = 0, kIn = 1, kRejected = 2 };
  // kOut is zero: the marks come from and go back to the spare arrays.
  using Array = twSpareMarks::Array;
  bool InRange(int face) const { return static_cast<uint32_t>(face) < static_cast<uint32_t>(count_); }
  size_t FewLimit() const { return static_cast<size_t>(count_) / 32; }

  twTriSet* faces_;
  int count_;
  bool quads_;
  Array marks_;
  std::vector<int> touched_;
  size_t taken_ = 0;
  int lowest_ = std::numeric_limits<int>::max();
  int highest_ = -1;
  std::vector<int> few_;
};

// The faces around each vertex with their live quad partners, added to
// `faces`; hole ids are not faces.
// A vertex has about six faces: past an eighth of the faces in vertices,
// one pass over the faces costs less than walking every fan.
bool ManyVertices(twTriSet& faces, size_t vertexCount)
{
  return vertexCount * 8 >= static_cast<size_t>(std::max(faces.GetNumElements(), 0));
}

void CollectFacesOfVertexSet(twTriMesh& mesh, const std::vector<int>& vertices, FaceGather& faces)
{
  twFanReader fans(&mesh);
  twTriSet* faceSet = mesh.GetTriSet();
  if (faceSet && ManyVertices(*faceSet, vertices.size())) {
    for (const int face : fans.FacesTouching(vertices))
      faces.AddWithPartner(face);
    return;
  }
  for (const int v : vertices)
    for (const int element : fans.Faces(v)) {
      // The fan lists the holes on a boundary vertex too.
      if (element < 0)
        continue;
      faces.AddWithPartner(element);
    }
}

// The faces around the vertices, and the seed faces (already with their
// partners), ascending.
std::vector<int> FacesAroundVertices(twTriMesh& mesh, const std::vector<int>& vertices,
                                     const std::vector<int>& seeds = {})
{
  twTriSet* faceSet = mesh.GetTriSet();
  if (!faceSet)
    return {};
  // Without quads there are no partners to add: the pass over the faces
  // already lists them once each, ascending; the few seeds merge in.
  if (ManyVertices(*faceSet, vertices.size()) && !faceSet->HasAttribute(twFaceAttr::kQuadLinks)) {
    std::vector<int> faces = twFanReader(&mesh).FacesTouching(vertices);
    std::vector<int> extra;
    const int count = faceSet->GetNumElements();
    for (const int seed : seeds)
      if (seed >= 0 && seed < count)
        extra.push_back(seed);
    if (extra.empty())
      return faces;
    std::sort(extra.begin(), extra.end());
    std::vector<int> merged;
    merged.reserve(faces.size() + extra.size());
    std::set_union(faces.begin(), faces.end(), extra.begin(), extra.end(), std::back_inserter(merged));
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    return merged;
  }
  FaceGather faces(*faceSet);
  for (const int seed : seeds)
    faces.Add(seed);
  CollectFacesOfVertexSet(mesh, vertices, faces);
  return faces.Ascending();
}

bool InsideLasso(const twPolygonSpan* spans, int rowCount, const twVec2d& p)
{
  const double row = std::floor(p.y);
  if (!(row >= 0.0) || row >= rowCount)
    return false;
  const twPolygonSpan& span = spans[static_cast<int>(row)];
  const double column = std::floor(p.x);
  return span.min < column && column < span.max;
}

}  // namespace

// --- Records ------------------------------------------------------------------------------------

twTaskData* twTaskSurfSelection::CreateTaskData() { return new twTaskDataSurfSelectionImpl; }

twTaskData* twTaskSurfSelection::GetDefaultTaskData() { return &g_surfSelectionDefaults; }

void twTaskSurfSelection::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataMeshSelection*>(source);
  auto* to = dynamic_cast<twTaskDataMeshSelection*>(destination);
  if (!from || !to || from == to)
    return;
  // The header assignment leaves the reference count and the operation code.
  static_cast<twTaskData&>(*to) = *from;
  to->opCode = from->opCode;
  to->shape = from->shape;
  to->useWeightScale = from->useWeightScale;
  to->brushMode = from->brushMode;
  to->weightProfile = from->weightProfile;
  to->x0 = from->x0;
  to->y0 = from->y0;
  to->x1 = from->x1;
  to->y1 = from->y1;
  to->seedKind = from->seedKind;
  to->seedMesh = from->seedMesh;
  to->seedElement = from->seedElement;
  to->seedElement2 = from->seedElement2;
  to->seedExtra = from->seedExtra;
  to->centre = from->centre;
  to->idSet = from->idSet;
  to->lassoPolygon = from->lassoPolygon;
  to->extra = from->extra;
}

// --- Execute ------------------------------------------------------------------------------------

bool twTaskSurfSelection::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataSurfSelectionImpl*>(data);
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  if (!record || !database)
    return false;
  // The task manager runs Execute behind a plain call; an allocation
  // failure in the middle of a large selection ends the request instead.
  try {
    return Run(*record, *database);
  } catch (...) {
    return false;
  }
}

bool twTaskSurfSelection::Run(twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database)
{
  const uint32_t kind = static_cast<uint32_t>(record.targetKind);
  pickLayer_ = twPickReader::LayerOf(kind);
  targetMgr_ = pickLayer_ == twPickReader::kCompositeLayer ? database.GetObjectMgr(twTypeCode::kCompositeSurfaces)
                                             : static_cast<twObjectMgr*>(database.GetSurfaceMgr());

  switch (record.opCode) {
    case kReplaceObjects:
      ClearObjectSelection(database, kind);
      [[fallthrough]];
    case kDeselectObjects:
    case kAddObjects:
      return SelectObjects(record, database);

    case kReplaceFaces: {
      theClearFaceSelectionFunc clear;
      WalkMeshes(database, clear, kind);
    }
      [[fallthrough]];
    case kDeselectFaces:
    case kAddFaces:
      return SelectFaces(record, database);

    case kReplaceVertices: {
      ClearSelectionFunc clear;
      WalkMeshes(database, clear, kind);
    }
      [[fallthrough]];
    case kDeselectVertices:
    case kAddVertices:
      return SelectVertices(record, database);

    case kSelectAllObjects:
    case kInvertObjects:
      if (twObjectMgr* manager = ObjectMgrOf(database, kind)) {
        manager->SetTraversalFilter(true, true, true);
        if (record.opCode == kSelectAllObjects)
          manager->SelectAllObjects(static_cast<int>(kind), true);
        else
          manager->InvertSelection(static_cast<int>(kind), true);
      }
      return true;

    case kClearObjects: {
      // Every tool clears the object selection as the user leaves it;
      // clearing nothing must not void what is kept of the meshes drawn.
      const auto selected = [](twObjectMgr* manager) {
        const std::list<int>* listed = manager ? manager->GetSelectionList() : nullptr;
        return listed && !listed->empty();
      };
      const bool composite = kind == kCompositeSurfacesA || kind == kCompositeSurfacesB;
      const bool had = selected(targetMgr_) ||
                       (composite && selected(database.GetObjectMgr(twTypeCode::kCompositeSurfaces)));
      ClearObjectSelection(database, kind);
      if (!had)
        twTaskRunFlag::SetChangedNothing(record);
      return true;
    }

    case kSelectAllFaces:
      if (twSurfaceMgr* surfaces = database.GetSurfaceMgr()) {
        surfaces->SetTraversalFilter(true, true, true);
        theSelectFaceFunc select;
        ForEachMeshKind(kind, [&](int code) { surfaces->ApplyFaceFunc(&select, 0, 0, code, nullptr, 1); });
      }
      return true;

    case kSelectAllVertices:
      if (twSurfaceMgr* surfaces = database.GetSurfaceMgr()) {
        surfaces->SetTraversalFilter(true, true, true);
        theSelectPointFunc select;
        ForEachMeshKind(kind, [&](int code) { surfaces->ApplyPointFunc(&select, 0, 0, code, nullptr, 1); });
      }
      return true;

    case kInvertFaces: {
      theInverseFaceSelectionFunc invert;
      WalkMeshes(database, invert, kind);
      return true;
    }
    case kClearFaces: {
      // The face tools clear as they are left: a clear with nothing to do
      // must not void what is kept of the meshes drawn.
      FaceClearNeededFunc needed;
      WalkMeshes(database, needed, kind);
      theClearFaceSelectionFunc clear;
      WalkMeshes(database, clear, kind);
      if (!needed.needed)
        twTaskRunFlag::SetChangedNothing(record);
      return true;
    }
    case kClearEdges: {
      theClearEdgeSelectionFunc clear;
      WalkMeshes(database, clear, kind);
      return true;
    }
    case kClearVertices: {
      ClearSelectionFunc clear;
      WalkMeshes(database, clear, kind);
      return true;
    }
    default:
      return false;
  }
}

twObjectMgr* twTaskSurfSelection::ObjectMgrOf(twDataBaseMgr& database, uint32_t kind)
{
  if (kind == twAnyObjectKind || kind == kMeshes || kind == kConstrainedMeshes)
    return database.GetSurfaceMgr();
  if (kind == kCompositeSurfacesA || kind == kCompositeSurfacesB)
    return database.GetObjectMgr(twTypeCode::kCompositeSurfaces);
  return database.GetObjectMgr(static_cast<int>(kind));
}

void twTaskSurfSelection::ClearObjectSelection(twDataBaseMgr& database, uint32_t kind)
{
  if (targetMgr_)
    targetMgr_->ClearSelection();
  if (kind == kCompositeSurfacesA || kind == kCompositeSurfacesB) {
    twObjectMgr* composite = database.GetObjectMgr(twTypeCode::kCompositeSurfaces);
    if (composite && composite != targetMgr_)
      composite->ClearSelection();
  }
}

void twTaskSurfSelection::WalkMeshes(twDataBaseMgr& database, twMeshFunc& func, uint32_t kind)
{
  twSurfaceMgr* surfaces = database.GetSurfaceMgr();
  if (!surfaces)
    return;
  surfaces->SetTraversalFilter(true, true, true);
  ForEachMeshKind(kind, [&](int code) { surfaces->ApplyMeshFunc(&func, 0, code, nullptr, 1); });
}

// --- Objects ------------------------------------------------------------------------------------

bool twTaskSurfSelection::SelectObjects(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database)
{
  switch (record.shape) {
    case kCircle:
    case kSphereAtPick: return true;
    case kRectangle: break;
    case kLasso:
      if (!RefillLasso(record))
        return false;
      break;
    default: return false;
  }
  const twPickReader reader = twPickReader::ForMeshes(&database, static_cast<uint32_t>(record.targetKind));
  if (!reader.HasImage())
    return false;
  twSurfaceMgr* surfaces = database.GetSurfaceMgr();
  twObjectMgr* composite = database.GetObjectMgr(twTypeCode::kCompositeSurfaces);
  const bool deselect = record.opCode == kDeselectObjects;
  // The managers ignore an object already in the wanted state, so each
  // pixel may ask again without collecting first.
  auto visit = [&](const twPickReader::Pick& pick) {
    twTriMesh* mesh = surfaces ? surfaces->GetMesh(pick.objectIndex) : nullptr;
    if (!mesh)
      return;
    twObjectMgr* manager = nullptr;
    int index = pick.objectIndex;
    switch (mesh->GetTypeCode()) {
      case kMeshes:
      case kConstrainedMeshes: manager = targetMgr_; break;
      case kCompositeSurfacesA:
      case kCompositeSurfacesB:
        manager = composite;
        index = static_cast<int>(mesh->GetSubKind());
        break;
      default: return;
    }
    if (!manager)
      return;
    if (deselect)
      manager->UnselectObject(index, true);
    else
      manager->SelectObject(index, true);
  };
  if (record.shape == kLasso) {
    ForEachPickInLasso(reader, lassoSpans_, visit);
    return true;
  }
  twBox2d rect;
  if (!ScreenRect(record, rect))
    return false;
  // Each object is selected when its first pixel comes, so the order of
  // the managers' messages follows the column order.
  ForEachPickInRect(reader, rect, PixelOrder::Columns, visit);
  return true;
}

// --- Faces and vertices -------------------------------------------------------------------------

bool twTaskSurfSelection::SelectFaces(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database)
{
  switch (record.shape) {
    case kRectangle:
      return app_->GetBooleanFlag(kVisibleOnlyFlag) ? SelectVisible(record, database, Target::Faces)
                                                    : SelectFacesThrough(record, database);
    case kLasso:
      if (!RefillLasso(record))
        return false;
      return app_->GetBooleanFlag(kVisibleOnlyFlag) ? SelectVisible(record, database, Target::Faces)
                                                    : SelectFacesThrough(record, database);
    case kCircle:
    case kSphereAtPick: return BrushAtPick(record, database, Target::Faces);
    case kSphereAtSeed: return SphereAtSeed(record, database);
    default: return false;
  }
}

bool twTaskSurfSelection::SelectVertices(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database)
{
  switch (record.shape) {
    case kRectangle: return SelectVisible(record, database, Target::Vertices);
    case kLasso: return RefillLasso(record) && SelectVisible(record, database, Target::Vertices);
    case kCircle: return true;
    case kSphereAtPick: return BrushAtPick(record, database, Target::Vertices);
    default: return false;
  }
}

bool twTaskSurfSelection::SelectVisible(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database,
                                        Target target)
{
  const twPickReader reader = twPickReader::ForMeshes(&database, static_cast<uint32_t>(record.targetKind));
  twCamera* camera = ActiveCamera();
  if (!reader.HasImage() || !camera)
    return false;
  const bool lasso = record.shape == kLasso;
  twBox2d rect;
  if (!lasso && !ScreenRect(record, rect))
    return false;
  const twMat4d projection = camera->GetWindowTransform();
  twSurfaceMgr* surfaces = database.GetSurfaceMgr();

  // Seed faces per mesh index: what the picture shows facing the eye.
  // Neighbouring pixels mostly show one mesh, so the last one is kept at
  // hand; a face is looked at once however many pixels show it.
  // The mesh's sets are looked up once: finding the vertex set goes
  // through the point-set manager, which costs more than a pixel's work.
  struct Seeds {
    twTriMesh* mesh;
    twTriSet* faceSet;
    twPointSet* vertexSet;
    FaceGather faces;
  };
  std::map<int, Seeds> seeds;
  int lastIndex = -1;
  int lastElement = -1;
  Seeds* last = nullptr;
  auto visit = [&](const twPickReader::Pick& pick) {
    // A face covers runs of pixels: the one just looked at needs no second look.
    if (last && pick.objectIndex == lastIndex && pick.element == lastElement)
      return;
    if (pick.objectIndex != lastIndex || !last) {
      auto found = seeds.find(pick.objectIndex);
      if (found == seeds.end()) {
        twTriMesh* mesh = surfaces ? surfaces->GetMesh(pick.objectIndex) : nullptr;
        twTriSet* faceSet = mesh ? mesh->GetTriSet() : nullptr;
        twPointSet* vertexSet = mesh ? mesh->GetPointSetSlot(0) : nullptr;
        if (!faceSet || !vertexSet)
          return;
        found = seeds.emplace(pick.objectIndex, Seeds{mesh, faceSet, vertexSet, FaceGather(*faceSet)}).first;
      }
      last = &found->second;
      lastIndex = pick.objectIndex;
    }
    lastElement = pick.element;
    FaceGather& faces = last->faces;
    if (faces.Seen(pick.element))
      return;
    twTriSet* faceSet = last->faceSet;
    if (!faceSet->IsElementUsed(pick.element))
      return;
    twPointSet* vertexSet = last->vertexSet;
    const int first = faceSet->GetFaceVertices(pick.element)[0];
    if (!vertexSet->IsElementUsed(first))
      return;
    const twVec3f n = vertexSet->GetNormal(first, 0);
    const double depth = n.x * projection(2, 0) + n.y * projection(2, 1) + n.z * projection(2, 2);
    if (!(depth < kFrontFacing)) {
      faces.Reject(pick.element);
      return;
    }
    if (target == Target::Faces)
      faces.AddWithPartner(pick.element);
    else
      faces.Add(pick.element);
  };
  // The seeds are sets, so the pixels may come in the picture's own order.
  if (lasso)
    ForEachPickInLasso(reader, lassoSpans_, visit);
  else
    ForEachPickInRect(reader, rect, PixelOrder::Rows, visit);

  for (auto& [index, entry] : seeds) {
    twTriMesh* mesh = entry.mesh;
    FaceGather& faces = entry.faces;
    if (faces.Empty())
      continue;
    const std::vector<int> seedFaces = faces.Ascending();
    std::vector<int> vertices;
    if (lasso) {
      collect::CollectFaceVerticesInLasso(mesh, projection, lassoSpans_.data(), LassoRows(), seedFaces, vertices);
      collect::GrowVerticesInLasso(mesh, projection, lassoSpans_.data(), LassoRows(), vertices);
    } else {
      collect::CollectFaceVerticesInBox(mesh, projection, rect, seedFaces, vertices);
      collect::GrowVerticesInBox(mesh, projection, rect, vertices);
    }
    if (target == Target::Faces) {
      ApplyOperation(*mesh->GetTriSet(), record.opCode, FacesAroundVertices(*mesh, vertices, seedFaces));
    } else {
      ApplyOperation(*mesh->GetPointSetSlot(0), record.opCode, vertices);
    }
  }
  return true;
}

bool twTaskSurfSelection::SelectFacesThrough(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database)
{
  twCamera* camera = ActiveCamera();
  if (!camera)
    return false;
  twBox2d rect;
  if (record.shape == kRectangle && !ScreenRect(record, rect))
    return false;
  twSurfaceMgr* surfaces = database.GetSurfaceMgr();
  if (!surfaces)
    return true;
  const twMat4d projection = camera->GetWindowTransform();
  surfaces->SetTraversalFilter(true, true, false);
  const uint32_t kind = static_cast<uint32_t>(record.targetKind);
  if (record.shape == kLasso) {
    theCollectPointInLassoFunc collectFunc(record.opCode, lassoSpans_.data(), LassoRows(), projection);
    ForEachMeshKind(kind, [&](int code) { surfaces->ApplyPointFunc(&collectFunc, 0, 0, code, nullptr, 1); });
  } else {
    theCollectPointInBoxFunc collectFunc(record.opCode, rect, projection);
    ForEachMeshKind(kind, [&](int code) { surfaces->ApplyPointFunc(&collectFunc, 0, 0, code, nullptr, 1); });
  }
  return true;
}

bool twTaskSurfSelection::BrushAtPick(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database,
                                      Target target)
{
  if (!HasProfileFor(record, BrushOf(record)))
    return false;
  const twPickReader reader = twPickReader::ForMeshes(&database, static_cast<uint32_t>(record.targetKind));
  if (!reader.HasImage() || (record.shape == kCircle && !ActiveCamera()))
    return false;
  twPickReader::Pick pick;
  twTriMesh* mesh = nullptr;
  if (!reader.ReadAt(record.x0, record.y0, pick) || !PickedFace(database.GetSurfaceMgr(), pick, mesh))
    return true;
  FaceGather seeds(*mesh->GetTriSet());
  // A vertex brush starts from the picked triangle alone.
  if (target == Target::Faces)
    seeds.AddWithPartner(pick.element);
  else
    seeds.Add(pick.element);
  Brush(record, *mesh, target, seeds.Ascending());
  return true;
}

bool twTaskSurfSelection::SphereAtSeed(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database)
{
  if (record.seedKind < 1 || record.seedKind > 3)
    return false;
  if (!HasProfileFor(record, BrushOf(record)))
    return false;
  twSurfaceMgr* surfaces = database.GetSurfaceMgr();
  twTriMesh* mesh = surfaces ? surfaces->GetMesh(record.seedMesh) : nullptr;
  twTriSet* faceSet = mesh ? mesh->GetTriSet() : nullptr;
  twPointSet* vertexSet = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!faceSet || !vertexSet)
    return true;
  FaceGather seeds(*faceSet);
  switch (record.seedKind) {
    case 1:
      if (vertexSet->IsElementUsed(record.seedElement))
        for (int face : mesh->GetVertexFaces(record.seedElement))
          if (face >= 0)
            seeds.Add(face);
      break;
    case 2: {
      int sides[2] = {-1, -1};
      if (vertexSet->IsElementUsed(record.seedElement) && vertexSet->IsElementUsed(record.seedElement2) &&
          mesh->FindEdgeFaces(record.seedElement, record.seedElement2, sides))
        for (int face : sides)
          if (face >= 0)
            seeds.Add(face);
      break;
    }
    case 3:
      if (faceSet->IsElementUsed(record.seedElement))
        seeds.Add(record.seedElement);
      break;
  }
  if (!seeds.Empty())
    Brush(record, *mesh, Target::Faces, seeds.Ascending());
  return true;
}

void twTaskSurfSelection::Brush(const twTaskDataSurfSelectionImpl& record, twTriMesh& mesh, Target target,
                                const std::vector<int>& seeds)
{
  const float scale = record.useWeightScale ? app_->GetFloatFlag(twViewFlag::kWeightScale) : 1.0f;
  const float* profile = record.weightProfile.data();
  const BrushKind kind = BrushOf(record);
  std::vector<int> vertices;
  if (record.shape == kCircle) {
    const twMat4d projection = ActiveCamera()->GetWindowTransform();
    const twCircle2f circle(twVec2f{record.x0, record.y0}, app_->GetFloatFlag(kCircleRadiusFlag));
    if (kind == BrushKind::Plain) {
      collect::CollectFaceVerticesInCircle(&mesh, projection, circle, seeds, vertices);
      collect::GrowVerticesInCircle(&mesh, projection, circle, vertices);
    } else if (kind == BrushKind::Raise) {
      collect::CollectFaceVerticesInCircleWeighted(&mesh, projection, circle, seeds, vertices, profile, scale);
      collect::GrowVerticesInCircleWeighted(&mesh, projection, circle, vertices, profile, scale);
    }
  } else {
    const twSphere3f sphere(record.centre, app_->GetFloatFlag(kSphereRadiusFlag));
    switch (kind) {
      case BrushKind::Plain:
        collect::CollectFaceVerticesInRegion(&mesh, sphere, seeds, vertices);
        collect::GrowVerticesInRegion(&mesh, sphere, vertices);
        break;
      case BrushKind::Raise:
        collect::CollectFaceVerticesInSphereAdd(&mesh, sphere, seeds, vertices, profile, scale);
        collect::GrowVerticesInSphereAdd(&mesh, sphere, vertices, profile, scale);
        break;
      case BrushKind::Lower:
        collect::CollectFaceVerticesInSphereSubtract(&mesh, sphere, seeds, vertices, profile, scale);
        collect::GrowVerticesInSphereSubtract(&mesh, sphere, vertices, profile, scale);
        break;
      case BrushKind::None: break;
    }
  }
  if (target == Target::Faces) {
    ApplyOperation(*mesh.GetTriSet(), record.opCode, FacesAroundVertices(mesh, vertices, seeds));
  } else {
    ApplyOperation(*mesh.GetPointSetSlot(0), record.opCode, vertices);
  }
}

// --- Screen shapes ------------------------------------------------------------------------------

twCamera* twTaskSurfSelection::ActiveCamera() const
{
  twDisplayMgr* display = app_ ? app_->GetDisplayMgr() : nullptr;
  return display ? display->GetActiveCamera() : nullptr;
}

bool twTaskSurfSelection::ScreenRect(const twTaskDataSurfSelectionImpl& record, twBox2d& rect)
{
  twCamera* camera = ActiveCamera();
  if (!camera)
    return false;
  rect = camera->ClipRectToViewport(twVec2d{record.x0, record.y0}, twVec2d{record.x1, record.y1});
  box_.min = {static_cast<float>(rect.min.x), static_cast<float>(rect.min.y)};
  box_.max = {static_cast<float>(rect.max.x), static_cast<float>(rect.max.y)};
  return true;
}

bool twTaskSurfSelection::RefillLasso(const twTaskDataSurfSelectionImpl& record)
{
  if (record.lassoPolygon.size() < 2)
    return false;
  // As tall as the view, so that no row of a tall view falls outside.
  twDisplayMgr* display = app_->GetDisplayMgr();
  const int rows = std::max(kMinLassoRows, display ? display->GetActiveViewHeight() : 0);
  lassoSpans_.resize(static_cast<size_t>(rows));
  RasterizePolygonSpans(record.lassoPolygon.data(), static_cast<int>(record.lassoPolygon.size()), lassoSpans_.data(),
                        rows);
  return true;
}

// --- Shared steps -------------------------------------------------------------------------------

void twTaskSurfSelection::ApplyOperation(twComplexObject& set, int operation, const std::vector<int>& elements)
{
  if (elements.empty())
    return;
  // The list calls visit the elements in the order given, as the set calls
  // do theirs: ascending either way, without building a tree first.
  switch (operation) {
    case kDeselectFaces:
    case kDeselectVertices: set.DeselectElementList(elements); break;
    case kReplaceFaces:
    case kAddFaces:
    case kReplaceVertices:
    case kAddVertices: set.SelectElementList(elements, true); break;
    default: break;
  }
}

// --- Functors -----------------------------------------------------------------------------------

void twTaskSurfSelection::FaceClearNeededFunc::Apply(int)
{
  // Attribute 31 holds the brush weights theClearFaceSelectionFunc resets.
  constexpr int kWeights = 31;
  if ((faceSet && faceSet->GetNumSelectedElements() > 0) || (vertexSet && vertexSet->HasAttribute(kWeights)))
    needed = true;
}

void twTaskSurfSelection::ClearSelectionFunc::Apply(int)
{
  if (vertexSet)
    vertexSet->ClearElementSelection();
}

twTaskSurfSelection::theCollectPointInBoxFunc::theCollectPointInBoxFunc(int operation, const twBox2d& rect,
                                                                        const twMat4d& projection)
    : operation_(operation), rect_(rect), projection_(projection)
{
}

void twTaskSurfSelection::theCollectPointInBoxFunc::Begin()
{
  kept_.clear();
  positions_ = PositionArray(vertexSet);
}

bool twTaskSurfSelection::theCollectPointInBoxFunc::Apply(int vertex)
{
  const twVec2d p = ProjectToScreen(projection_, Widen(PointOf(positions_, vertexSet, vertex)));
  if (rect_.min.x <= p.x && p.x <= rect_.max.x && rect_.min.y <= p.y && p.y <= rect_.max.y)
    kept_.push_back(vertex);
  return true;
}

void twTaskSurfSelection::theCollectPointInBoxFunc::End()
{
  if (!mesh || !faceSet || kept_.empty())
    return;
  ApplyOperation(*faceSet, operation_, FacesAroundVertices(*mesh, kept_));
}

twTaskSurfSelection::theCollectPointInLassoFunc::theCollectPointInLassoFunc(int operation,
                                                                            const twPolygonSpan* spans,
                                                                            int rowCount,
                                                                            const twMat4d& projection)
    : operation_(operation), spans_(spans), rowCount_(rowCount), projection_(projection)
{
}

void twTaskSurfSelection::theCollectPointInLassoFunc::Begin()
{
  kept_.clear();
  positions_ = PositionArray(vertexSet);
}

bool twTaskSurfSelection::theCollectPointInLassoFunc::Apply(int vertex)
{
  if (InsideLasso(spans_, rowCount_, ProjectToScreen(projection_, Widen(PointOf(positions_, vertexSet, vertex)))))
    kept_.push_back(vertex);
  return true;
}

void twTaskSurfSelection::theCollectPointInLassoFunc::End()
{
  if (!mesh || !faceSet || kept_.empty())
    return;
  ApplyOperation(*faceSet, operation_, FacesAroundVertices(*mesh, kept_));
}
