// The hole selection task.  Walks over holes go through the mesh
// manager's hole walk (ids copied before the walk, so selecting while
// walking is safe); the pick reads the target layer's pick picture through
// twPickReader, which keeps every read inside the picture and reads a
// number whose mesh has gone as empty.  Faces that have gone since the
// picture was drawn are skipped here, as are neighbour entries that name
// no hole any more: selecting such an id would leave the face set's
// selection naming a hole that does not exist.

#include "twTaskMeshHoleSelection.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twHole.h"
#include "twMat4.h"
#include "twMeshWalkKinds.h"
#include "twObjectMgr.h"
#include "twPickReader.h"
#include "twPointSet.h"
#include "twSegment2.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshHoleSelectionImpl.h"
#include "twTaskRunFlags.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace {

// Run refuses any code not listed here before it changes a selection. The first three share
// SelectBy, where selectBy decides how holes are found; kPickHole goes to Pick whatever selectBy
// holds.
enum HoleSelectOperation {
  kReselect = 1,
  kSelect = 2,
  kDeselect = 3,
  kPickHole = 6,
  kClear = 7,
  kInvert = 8,
  kSelectAll = 9,
  kUnselectLargest = 10,
};

// Any other selectBy value makes SelectBy fall through to Pick, which works on the record's screen
// rectangle.
enum SelectBy { kByFaces = 0, kBySides = 1 };

// GetDefaultTaskData hands out this object itself, so whatever is set through that pointer reaches
// the records CreateTaskData makes afterwards.
twTaskDataMeshHoleSelectionImpl g_holeSelectionDefaults;

// The side count is the number of boundary vertices. A null face set or an id without a hole
// record counts as 0 sides, so callers need no check of their own.
int Sides(twTriSet* faces, int hole)
{
  const twHole* record = faces ? faces->GetHole(hole) : nullptr;
  return record ? static_cast<int>(record->vertices.size()) : 0;
}

// The inclusive pixel range [from, to] of one axis of a rectangle that
// reads inside a picture `size` pixels long; false when none is left.
// Coordinates are truncated; the clamps come first so that no huge or
// non-finite value reaches an int.
bool PixelRange(double low, double high, int size, int& from, int& to)
{
  // Written as a negation so that a NaN bound is refused along with a reversed range; every
  // comparison with NaN is false.
  if (!(low <= high) || size <= 0)
    return false;
  // For example, low -3.7 and high 12.9 on a picture 10 pixels long truncate to -3 and 12, then
  // clamp to the range 0 to 9.
  const double first = std::max(std::trunc(low), 0.0);
  const double last = std::min(std::trunc(high), size - 1.0);
  // A range wholly outside the picture crosses over here: low 12.2 and high 15 with size 10 give
  // first 12 and last 9, so nothing is left.
  if (!(first <= last))
    return false;
  from = static_cast<int>(first);
  to = static_cast<int>(last);
  return true;
}

}  // namespace

// --- Records ------------------------------------------------------------------------------------

twTaskData* twTaskMeshHoleSelection::CreateTaskData()
{
  auto* record = new twTaskDataMeshHoleSelectionImpl;
  CopyTaskData(&g_holeSelectionDefaults, record);
  return record;
}

twTaskData* twTaskMeshHoleSelection::GetDefaultTaskData() { return &g_holeSelectionDefaults; }

// Copies field by field, so a field added to the record must be added here too, or new records
// will not receive its default. Nothing is copied when either pointer is null or of another record
// type, or when both are the same record. The result fields travel as well, so a copy carries the
// answer of the last pick.
void twTaskMeshHoleSelection::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataMeshHoleSelection*>(source);
  auto* to = dynamic_cast<twTaskDataMeshHoleSelection*>(destination);
  if (!from || !to || from == to)
    return;
  // The header assignment leaves the reference count and the operation code.
  static_cast<twTaskData&>(*to) = *from;
  to->opCode = from->opCode;
  to->selectBy = from->selectBy;
  to->pickLeft = from->pickLeft;
  to->pickTop = from->pickTop;
  to->pickRight = from->pickRight;
  to->pickBottom = from->pickBottom;
  std::copy(std::begin(from->spare), std::end(from->spare), std::begin(to->spare));
  to->pickTolerance = from->pickTolerance;
  to->spareWord = from->spareWord;
  to->spareSet = from->spareSet;
  to->pickX = from->pickX;
  to->pickY = from->pickY;
  to->pickMatrix = from->pickMatrix;
  to->resultMesh = from->resultMesh;
  to->resultHole = from->resultHole;
  to->resultVertexIndex = from->resultVertexIndex;
  to->resultSpare = from->resultSpare;
  to->resultAngle = from->resultAngle;
  to->resultVertex = from->resultVertex;
  to->resultScreenX = from->resultScreenX;
  to->resultScreenY = from->resultScreenY;
  to->minSides = from->minSides;
  to->maxSides = from->maxSides;
  to->spareTail = from->spareTail;
}

// --- Execute ------------------------------------------------------------------------------------

bool twTaskMeshHoleSelection::Execute(twTaskData* data)
{
  // The cast asks for the Impl type, a stricter test than in CopyTaskData; a null record fails it
  // too.
  auto* record = dynamic_cast<twTaskDataMeshHoleSelectionImpl*>(data);
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  if (!record || !database)
    return false;
  // The task manager runs Execute behind a plain call: a failed
  // allocation in a large walk ends the request instead.
  try {
    // Nothing is rolled back on a throw: holes selected or deselected before it stay that way
    // although the request answers false.
    return Run(*record, *database);
  } catch (...) {
    return false;
  }
}

bool twTaskMeshHoleSelection::Run(twTaskDataMeshHoleSelectionImpl& record, twDataBaseMgr& database)
{
  const uint32_t kind = static_cast<uint32_t>(record.targetKind);
  pickLayer_ = twPickReader::LayerOf(kind);
  targetMgr_ = pickLayer_ == twPickReader::kCompositeLayer ? database.GetObjectMgr(twTypeCode::kCompositeSurfaces)
                                             : static_cast<twObjectMgr*>(database.GetSurfaceMgr());

  twSurfaceMgr* surfaces = database.GetSurfaceMgr();
  // Unknown codes leave here, before the traversal filter is set or any mesh is visited.
  switch (record.opCode) {
    case kReselect:
    case kSelect:
    case kDeselect:
    case kPickHole:
    case kClear:
    case kInvert:
    case kSelectAll:
    case kUnselectLargest: break;
    default: return false;
  }
  if (!surfaces)
    return false;
  // Set once ahead of the dispatch, so that each operation below starts from the same filter
  // settings.
  surfaces->SetTraversalFilter(true, true, true);

  switch (record.opCode) {
    case kReselect: {
      // The old selection goes first and SelectBy then adds to an empty one. When SelectBy ends in
      // a pick that finds no picture or camera, the request answers false with the selection
      // already cleared.
      ClearSelectionFunc clear;
      WalkMeshes(*surfaces, clear, kind);
      return SelectBy(record, database, *surfaces);
    }
    case kSelect:
    case kDeselect: return SelectBy(record, database, *surfaces);
    case kPickHole: return Pick(record, database, *surfaces);
    case kClear: {
      ClearSelectionFunc clear;
      WalkMeshes(*surfaces, clear, kind);
      // The hole tools clear as they are left; nothing selected, nothing
      // changed, and the drawings kept of the meshes stay valid.
      if (clear.cleared == 0)
        twTaskRunFlag::SetChangedNothing(record);
      return true;
    }
    case kInvert: {
      InvertSelectionFunc invert;
      WalkMeshes(*surfaces, invert, kind);
      return true;
    }
    case kSelectAll: {
      SelectAllFunc select;
      WalkHoles(*surfaces, select, twElementWalk::kEveryHole, kind);
      return true;
    }
    case kUnselectLargest: {
      UnselectLargestHoleFunc unselect;
      // Only selected holes are visited, so the largest is sought among those and not among all
      // holes of the mesh.
      WalkHoles(*surfaces, unselect, twElementWalk::kSelectedHoles, kind);
      return true;
    }
    // Not reached, since the first switch has already turned away every code without a case here.
    default: return false;
  }
}

bool twTaskMeshHoleSelection::SelectBy(twTaskDataMeshHoleSelectionImpl& record, twDataBaseMgr& database,
                                       twSurfaceMgr& surfaces)
{
  switch (record.selectBy) {
    case kByFaces:
      // Reselect and select both arrive here as a selection; only kDeselect takes holes away.
      SelectByFaces(surfaces, record.opCode != kDeselect);
      return true;
    case kBySides: {
      SelectHoleMinMaxFunc select(record.minSides, record.maxSides);
      WalkHoles(surfaces, select, twElementWalk::kEveryHole, static_cast<uint32_t>(record.targetKind));
      return true;
    }
    default: return Pick(record, database, surfaces);
  }
}

// Carries a face selection over to the holes beside it. The first face in a hole's record decides
// for the whole hole: with faces 12, 15 and 20, only the state of face 12 matters. It iterates the
// surface manager's objects directly and takes no target kind, unlike WalkHoles.
void twTaskMeshHoleSelection::SelectByFaces(twSurfaceMgr& surfaces, bool select)
{
  int index = 0;
  for (bool more = surfaces.GetFirstObjectIndex(&index); more; more = surfaces.GetNextObjectIndex(&index)) {
    twTriMesh* mesh = surfaces.GetMesh(index);
    twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
    if (!faces)
      continue;
    // Ids first: deselecting cannot disturb the iteration, but the hole
    // records are only read between calls of the face set.
    std::vector<int> holes;
    int hole = -1;
    for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole))
      holes.push_back(hole);
    for (const int hole : holes) {
      const twHole* record = faces->GetHole(hole);
      // The empty test must come before front(), which is undefined on an empty vector.
      if (!record || record->faces.empty() || !faces->IsElementSelected(record->faces.front()))
        continue;
      if (select)
        faces->SelectHole(hole);
      else
        faces->DeselectHole(hole);
    }
  }
}

// --- Pick ---------------------------------------------------------------------------------------

bool twTaskMeshHoleSelection::Pick(twTaskDataMeshHoleSelectionImpl& record, twDataBaseMgr& database,
                                   twSurfaceMgr& surfaces)
{
  const twPickReader reader = twPickReader::ForMeshes(&database, static_cast<uint32_t>(record.targetKind));
  twCamera* camera = ActiveCamera();
  // Without a picture or a camera the request fails and the result fields keep their earlier
  // values, as the reset comes later.
  if (!reader.HasImage() || !camera)
    return false;
  const twBox2d rect = camera->ClipRectToViewport(twVec2d{record.pickLeft, record.pickTop},
                                                  twVec2d{record.pickRight, record.pickBottom});
  // Reset before the rectangle is tested, so that a rectangle outside the picture reads as no hole
  // found.
  record.resultMesh = -1;
  record.resultHole = -1;
  record.resultVertexIndex = -1;
  record.resultSpare = -1;

  int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
  // A rectangle that misses the picture is a valid request with nothing under it, hence true and
  // not false.
  if (!PixelRange(rect.min.x, rect.max.x, reader.GetWidth(), x0, x1) ||
      !PixelRange(rect.min.y, rect.max.y, reader.GetHeight(), y0, y1))
    return true;

  // Faces and holes are keyed by their mesh too: two meshes share face
  // numbers and hole ids.
  std::set<std::pair<int, int>> facesSeen;
  // Used by kPickHole alone: one hole can be reached from several of its faces, and a second try
  // would give the same miss.
  std::set<std::pair<int, int>> holesSeen;
  twPickReader::Pick pick;
  // Pixels are read column by column from the left. For kPickHole the first hole within tolerance
  // in this order ends the search, even when a later one lies nearer to the cursor.
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) {
      if (!reader.Read(x, y, pick))
        continue;
      twTriMesh* mesh = surfaces.GetMesh(pick.objectIndex);
      twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
      if (!faces || !faces->IsElementUsed(pick.element))
        continue;
      // A face usually covers many pixels; its neighbours are looked at only for the first of
      // them.
      if (!facesSeen.emplace(pick.objectIndex, pick.element).second)
        continue;
      const int* entries = faces->GetFaceNeighbours(pick.element);
      if (!entries)
        continue;
      // Copied out so that the loop does not read the face set's own array while SelectHole and
      // DeselectHole are working on that set.
      const int neighbours[3] = {entries[0], entries[1], entries[2]};
      for (const int hole : neighbours) {
        // Hole ids are negative, so entries of 0 and above are passed over: of 14, -3 and 27 only
        // -3 is looked up.
        if (hole >= 0 || !faces->GetHole(hole))
          continue;
        switch (record.opCode) {
          case kReselect:
          case kSelect: faces->SelectHole(hole); break;
          case kDeselect: faces->DeselectHole(hole); break;
          case kPickHole:
            if (holesSeen.emplace(pick.objectIndex, hole).second &&
                PickHole(record, *mesh, pick.objectIndex, hole))
              return true;
            break;
          default: break;
        }
      }
    }
  // True even when no hole was hit. Callers of kPickHole must test resultHole for -1, not
  // resultMesh, which keeps the last mesh tried.
  return true;
}

// Projects the hole's boundary to the screen, finds the side nearest to the cursor and answers
// with that side's nearer end. The result fields for the vertex are written only on a hit; a miss
// just puts resultHole back to -1, and Pick goes on to the next hole.
bool twTaskMeshHoleSelection::PickHole(twTaskDataMeshHoleSelectionImpl& record, twTriMesh& mesh, int meshIndex,
                                       int hole)
{
  record.resultMesh = meshIndex;
  record.resultHole = hole;
  twTriSet* faces = mesh.GetTriSet();
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  const twHole* loop = faces ? faces->GetHole(hole) : nullptr;
  const int n = loop ? static_cast<int>(loop->vertices.size()) : 0;
  if (!vertices || n == 0) {
    record.resultHole = -1;
    return false;
  }

  // A vertex that is gone cannot be picked: it lies infinitely far.
  constexpr double kFar = std::numeric_limits<double>::infinity();
  const twVec2d cursor{record.pickX, record.pickY};
  std::vector<twVec2d> screen(static_cast<size_t>(n));
  std::vector<double> distance(static_cast<size_t>(n), kFar);
  for (int i = 0; i < n; ++i) {
    const int v = loop->vertices[i];
    const twVec3f* p = vertices->IsElementUsed(v) ? vertices->GetPoint(v) : nullptr;
    if (!p)
      continue;
    screen[i] = ProjectToScreen(record.pickMatrix, twVec3d{p->x, p->y, p->z});
    distance[i] = (screen[i] - cursor).Length();
  }

  // Starting from the first vertex gives a hole with a single vertex a valid candidate, and gives
  // the sides a distance to beat.
  int candidate = 0;
  double best = distance[0];
  for (int i = 1; i < n; ++i) {
    // A side needs both ends; the screen position of a vertex that is gone was never filled in.
    if (distance[i - 1] == kFar || distance[i] == kFar)
      continue;
    twVec2d closest;
    const double side = twSegment2d(screen[i - 1], screen[i]).ClosestPoint(cursor, closest);
    if (side < best) {
      // With the cursor at (4, 1) and a side from (0, 0) to (10, 0), the side is 1 away and its
      // ends about 4.1 and 6.1, so the start is taken and best becomes 1. On a tie the earlier
      // vertex wins.
      candidate = distance[i] < distance[i - 1] ? i : i - 1;
      best = side;
    }
  }
  // The tolerance is exclusive: a distance equal to it is a miss. An infinite best, left when no
  // vertex could be measured, fails here too, so the candidate used below has a real screen
  // position.
  if (!(static_cast<double>(record.pickTolerance) > best)) {
    record.resultHole = -1;
    return false;
  }
  // This is the position within the hole's loop, which GetHoleCornerAngle also takes; resultVertex
  // holds the mesh's own vertex number.
  record.resultVertexIndex = candidate;
  record.resultVertex = loop->vertices[candidate];
  record.resultScreenX = screen[candidate].x;
  record.resultScreenY = screen[candidate].y;
  record.resultAngle = mesh.GetHoleCornerAngle(hole, candidate, true);
  return true;
}

// --- Shared steps -------------------------------------------------------------------------------

twCamera* twTaskMeshHoleSelection::ActiveCamera() const
{
  twDisplayMgr* display = app_ ? app_->GetDisplayMgr() : nullptr;
  return display ? display->GetActiveCamera() : nullptr;
}

void twTaskMeshHoleSelection::WalkMeshes(twSurfaceMgr& surfaces, twMeshFunc& func, uint32_t kind)
{
  // One kind can stand for several walk codes, and the same functor serves them all, so a sum such
  // as ClearSelectionFunc's cleared runs on across the passes.
  for (const int code : twMeshWalkKinds(kind))
    surfaces.ApplyMeshFunc(&func, twMeshWalk::kEveryMesh, code, nullptr, 1);
}

void twTaskMeshHoleSelection::WalkHoles(twSurfaceMgr& surfaces, twFaceFunc& func, int mode, uint32_t kind)
{
  for (const int code : twMeshWalkKinds(kind))
    surfaces.ApplyHoleFunc(&func, mode, code, nullptr, 1);
}

// --- Functors -----------------------------------------------------------------------------------

void twTaskMeshHoleSelection::SelectAllFunc::Apply(int hole)
{
  if (faceSet)
    faceSet->SelectHole(hole);
}

void twTaskMeshHoleSelection::SelectHoleMinMaxFunc::Apply(int hole)
{
  const int sides = Sides(faceSet, hole);
  // Both limits are inclusive: 3 and 5 select holes of 3, 4 and 5 sides.
  if (faceSet && minSides_ <= sides && sides <= maxSides_)
    faceSet->SelectHole(hole);
}

void twTaskMeshHoleSelection::UnselectLargestHoleFunc::Begin()
{
  // Without this reset, a hole id and size from an earlier walk would compete with the holes of
  // the next one.
  mostSides_ = 0;
  largest_ = -1;
}

void twTaskMeshHoleSelection::UnselectLargestHoleFunc::Apply(int hole)
{
  const int sides = Sides(faceSet, hole);
  // Strictly greater, so the first of equal holes is kept: for sizes 8, 12 and 12 the second hole
  // is the one deselected. A hole without a record has 0 sides and is never chosen.
  if (sides > mostSides_) {
    mostSides_ = sides;
    largest_ = hole;
  }
}

void twTaskMeshHoleSelection::UnselectLargestHoleFunc::End()
{
  // Deselecting waits until here because the largest is known only after the last Apply; -1 means
  // no hole with sides was met.
  if (faceSet && largest_ != -1)
    faceSet->DeselectHole(largest_);
}

void twTaskMeshHoleSelection::ClearSelectionFunc::Apply(int)
{
  if (!faceSet)
    return;
  // Counted before the clearing, which would leave nothing to count; Run uses the sum to tell
  // whether anything changed.
  cleared += faceSet->GetNumSelectedHoles();
  faceSet->ClearHoleSelection();
}

void twTaskMeshHoleSelection::InvertSelectionFunc::Apply(int)
{
  if (!faceSet)
    return;
  // Held as a copy, because the selection is cleared below.
  const std::set<int> wasSelected = faceSet->GetSelectedHoles();
  std::set<int> unselected;
  int hole = -1;
  for (faceSet->GetFirstHoleId(&hole); hole != faceSet->GetHoleEndId(); faceSet->GetNextHoleId(&hole))
    if (!wasSelected.count(hole))
      unselected.insert(hole);
  // Clearing must come before selecting, or the old holes would stay selected beside the new ones.
  // With holes -2, -3 and -4 and only -3 selected, the result is -2 and -4.
  faceSet->ClearHoleSelection();
  faceSet->SelectHoles(unselected);
}
