// The mesh cutting task.  The cut by selection is the mesh's own surgery
// steps in a fixed order: collect the region and the holes along it, move
// vertex anchors out of the region, give the region its own copies of the
// border vertices, drop the old holes and trace every boundary anew.  The
// curve operations first make the curve run along mesh edges, so that the
// region on one side of it can be grown from the faces along it without
// crossing it.
//
// An imprint works on a copy of the curve's chain (entries), edits the
// mesh through it, and writes the result into a new curve that takes the
// old one's index at the end: a reader of the curve never sees it half
// imprinted.

#include "twTaskCutMesh.h"

#include "ConstrainedPointEx.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCurve.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twHeldTaskData.h"
#include "twHole.h"
#include "twMeshCut.h"
#include "twMeshTopology.h"
#include "twPlane3d.h"
#include "twPlane3f.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCleanEdgeCurve.h"
#include "twTaskDataCutMesh.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataPlaneMeshIntersection.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

enum CutOperation {
  kCutSelection = 0,
  kTrimSelectedCurve = 1,
  kImprintSelected = 2,
  kImprintCutCurve = 3,
  kImprintCurve = 4,
  kDeleteCurveRegion = 5,
};

constexpr int kDeleteSelectedFaces = 2;
constexpr int kJoinOperation = 0;
// Texture layers the edits make stale: the cut moves faces to new vertices,
// the imprint adds vertices.
constexpr int kCutTextureLayer = 1;
constexpr int kImprintTextureLayer = 4;

twTaskDataCutMesh g_cutMeshDefaults;

void InvalidateTextures(twDataBaseMgr& database, int layer)
{
  if (tw2DImageMgr* images = database.Get2DImageMgr())
    images->InvalidateMeshTextures(layer);
}

twVec3f PositionOf(const ConstrainedPointEx& p) { return {p.position[0], p.position[1], p.position[2]}; }

void SetPosition(ConstrainedPointEx& p, const twVec3f& at)
{
  p.position[0] = at.x;
  p.position[1] = at.y;
  p.position[2] = at.z;
}

void MakeVertexPoint(ConstrainedPointEx& p, int vertex)
{
  p.point.kind = ConstrainedPoint::kVertex;
  p.point.element = vertex;
  p.point.face = {0.0f, 0.0f};
}

// Curves outlive edits of their mesh: a vertex they name may be gone.
bool IsLiveVertex(twTriMesh& mesh, int vertex) { return mesh.GetPointSetSlot(0)->IsElementUsed(vertex); }

// Where a vertex or edge point of the mesh lies; `otherwise` for other
// kinds and for vertices the mesh does not have.
twVec3f SurfacePosition(twTriMesh& mesh, const ConstrainedPoint& p, const twVec3f& otherwise)
{
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  if (p.kind == ConstrainedPoint::kVertex && IsLiveVertex(mesh, p.element))
    return *vertices.GetPoint(p.element);
  if (p.kind == ConstrainedPoint::kEdge && IsLiveVertex(mesh, p.element) && IsLiveVertex(mesh, p.edge.vertex))
    return *vertices.GetPoint(p.element) * p.edge.t + *vertices.GetPoint(p.edge.vertex) * (1.0f - p.edge.t);
  return otherwise;
}

// The surface point a chain position stands for: an end that names an end
// node is the node's record.
bool ChainSurfacePoint(twCurve& curve, int position, int count, ConstrainedPointEx* out)
{
  if (!curve.GetChainRecord(position, out))
    return false;
  if (out->point.kind != twCurve::kEndNodeKind)
    return true;
  const ConstrainedPointEx* end = nullptr;
  if (position == 0)
    end = curve.GetEndRecord(0.0);
  else if (position == count - 1)
    end = curve.GetEndRecord(1.0);
  if (!end)
    return false;
  *out = *end;
  return true;
}

// --- The imprint ----------------------------------------------------------------------------------

class Imprint {
public:
  Imprint(twApp& app, twDataBaseMgr& database, twSurfaceMgr& surfaces, twCurve& curve, double tolerance)
      : app_(app), database_(database), surfaces_(surfaces), curve_(curve), tolerance_(tolerance)
  {
  }

  bool Run(twCurveMgr& curves, int index);

private:
  struct Entry {
    int source = -1;        // point of the old curve copied, -1 for a point a join added
    double end = -1.0;      // the end parameter of an entry that stands for an end node
    ConstrainedPointEx at;  // for an end node, the node's record
  };
  // A mesh edge: mesh index, lower and higher vertex.
  using EdgeKey = std::tuple<int, int, int>;

  void Copy();
  void Snap();
  void IndexEdgePoints();
  // Splits the entry's edge; the entry becomes a point on the new vertex
  // and the other points on that edge move to its halves.
  void SplitEdgeOf(int entry);
  void Join();
  // One plane walk from entry k to entry k + 1; the entries it adds follow
  // k.  False when nothing could be added.
  bool JoinPair(size_t k);
  // The vertex at a crossing of a walk, made by splitting its edge; -1 when
  // the crossing lies on no usable edge.
  int VertexAtCrossing(twTriMesh& mesh, const ConstrainedPoint& crossing);
  twTriMesh* MeshOf(const ConstrainedPointEx& p);
  void Write(twCurve& target);

  twApp& app_;
  twDataBaseMgr& database_;
  twSurfaceMgr& surfaces_;
  twCurve& curve_;
  double tolerance_;
  std::vector<Entry> entries_;
  std::map<EdgeKey, std::vector<int>> onEdge_;
  // Both ends on one end node.
  bool closed_ = false;
  bool startOnEdge_ = false;
  bool endOnEdge_ = false;
  bool failed_ = false;
};

bool Imprint::Run(twCurveMgr& curves, int index)
{
  if (curve_.GetChainCount() == 0) {
    InvalidateTextures(database_, kImprintTextureLayer);
    return true;
  }
  const int newIndex = curves.NewCurveIndex();
  twCurve* fresh = curves.CreateCurve(newIndex, 1);
  if (!fresh)
    return false;
  fresh->SetParameterNode(0.0, curve_.GetParameterNode(0.0));
  fresh->SetParameterNode(1.0, curve_.GetParameterNode(1.0));

  Copy();
  const int startNode = curve_.GetParameterNode(0.0);
  closed_ = entries_.size() >= 2 && entries_.front().end == 0.0 && entries_.back().end == 1.0 && startNode >= 0 &&
            startNode == curve_.GetParameterNode(1.0);
  if (entries_.size() >= 3)
    Snap();
  IndexEdgePoints();
  if (startOnEdge_)
    SplitEdgeOf(0);
  // A closed curve ends on the node it starts on, which the split above
  // has just placed on a vertex.
  if (closed_)
    entries_.back().at = entries_.front().at;
  else if (endOnEdge_)
    SplitEdgeOf(static_cast<int>(entries_.size()) - 1);
  for (size_t i = 1; i + 1 < entries_.size(); ++i)
    if (entries_[i].at.point.kind == ConstrainedPoint::kEdge)
      SplitEdgeOf(static_cast<int>(i));
  Join();

  Write(*fresh);
  curves.SwapObjects(index, newIndex);
  curves.DeleteObject(newIndex, false);
  onEdge_.clear();
  InvalidateTextures(database_, kImprintTextureLayer);
  return !failed_;
}

void Imprint::Copy()
{
  const int count = curve_.GetChainCount();
  for (int i = 0; i < count; ++i) {
    Entry entry;
    entry.source = curve_.GetChainPoint(i);
    if (!curve_.GetChainRecord(i, &entry.at))
      continue;
    const bool first = i == 0;
    const bool last = i == count - 1;
    if (first || last) {
      const double parameter = first ? 0.0 : 1.0;
      if (const ConstrainedPointEx* node = curve_.GetEndRecord(parameter);
          node && entry.at.point.kind == twCurve::kEndNodeKind) {
        entry.end = parameter;
        entry.at = *node;
        // A node keeps a surface point; where it lies is the mesh's to say.
        if (twTriMesh* mesh = MeshOf(entry.at))
          SetPosition(entry.at, SurfacePosition(*mesh, entry.at.point, PositionOf(entry.at)));
        (first ? startOnEdge_ : endOnEdge_) = node->point.kind == ConstrainedPoint::kEdge;
      }
      entries_.push_back(entry);
      continue;
    }
    // Only points on vertices and edges can become part of the mesh.
    if (entry.at.point.kind == ConstrainedPoint::kVertex || entry.at.point.kind == ConstrainedPoint::kEdge)
      entries_.push_back(entry);
  }
}

// A point that goes leaves the points before it as they were, and a new
// scan from the start would reach the next point remembering the same
// vertex: one pass that drops such points is that scan repeated until
// nothing goes.
void Imprint::Snap()
{
  const float t = static_cast<float>(tolerance_);
  std::vector<Entry> kept;
  kept.reserve(entries_.size());
  kept.push_back(entries_.front());
  int last = -1, lastMesh = -1;
  for (size_t i = 1; i + 1 < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    ConstrainedPoint& p = entry.at.point;
    if (p.kind == ConstrainedPoint::kVertex) {
      last = p.element;
      lastMesh = p.meshId;
    } else if (p.kind == ConstrainedPoint::kEdge && (p.edge.t < t || p.edge.t > 1.0f - t)) {
      const int vertex = p.edge.t < t ? p.edge.vertex : p.element;
      if (vertex == last && p.meshId == lastMesh)
        continue;
      // A vertex the mesh does not have leaves the point on its edge, where
      // the split finds the edge gone.
      if (twTriMesh* mesh = MeshOf(entry.at); mesh && IsLiveVertex(*mesh, vertex)) {
        const twVec3f at = PositionOf(entry.at);
        mesh->GetPointSetSlot(0)->SetPointV(vertex, &at);
        MakeVertexPoint(entry.at, vertex);
        last = vertex;
        lastMesh = p.meshId;
      }
    }
    kept.push_back(entry);
  }
  kept.push_back(entries_.back());
  entries_.swap(kept);
}

void Imprint::IndexEdgePoints()
{
  for (size_t i = 0; i < entries_.size(); ++i) {
    const ConstrainedPoint& p = entries_[i].at.point;
    const bool end = i == 0 || i + 1 == entries_.size();
    if (closed_ && i > 0 && i + 1 == entries_.size())
      continue;
    if (p.kind == ConstrainedPoint::kEdge && (!end || entries_[i].end >= 0.0))
      onEdge_[{p.meshId, p.element, p.edge.vertex}].push_back(static_cast<int>(i));
  }
}

void Imprint::SplitEdgeOf(int index)
{
  Entry& entry = entries_[static_cast<size_t>(index)];
  ConstrainedPoint& p = entry.at.point;
  twTriMesh* mesh = MeshOf(entry.at);
  const EdgeKey key{p.meshId, p.element, p.edge.vertex};
  std::vector<int> others;
  if (auto found = onEdge_.find(key); found != onEdge_.end()) {
    others = std::move(found->second);
    onEdge_.erase(found);
  }
  others.erase(std::remove(others.begin(), others.end(), index), others.end());
  if (!mesh) {
    failed_ = true;
    return;
  }
  twPointSet& vertices = *mesh->GetPointSetSlot(0);
  const int a = p.element, b = p.edge.vertex;
  const float w = p.edge.t;
  int made = -1;
  int faces[2];
  if (IsLiveVertex(*mesh, a) && IsLiveVertex(*mesh, b) && mesh->FindEdgeFaces(a, b, faces)) {
    // A point at the very end of its edge is that end's vertex: a split
    // there would leave an edge of length zero and faces without area.
    const int edge[2] = {a, b};
    made = w >= 1.0f ? a : w <= 0.0f ? b : mesh->BreakEdge(edge, w);
  }
  if (made < 0) {
    failed_ = true;
    return;
  }
  const twVec3f pa = *vertices.GetPoint(a);
  const twVec3f pm = *vertices.GetPoint(made);
  const float toMade = (pm - pa).Length();
  for (const int other : others) {
    ConstrainedPoint& q = entries_[static_cast<size_t>(other)].at.point;
    const twVec3f at = PositionOf(entries_[static_cast<size_t>(other)].at);
    int lower = made, higher = b;
    if ((at - pa).Length() < toMade)
      higher = a;
    if (lower > higher)
      std::swap(lower, higher);
    const twVec3f pl = *vertices.GetPoint(lower);
    const float length = (*vertices.GetPoint(higher) - pl).Length();
    const float weight = length > 0.0f ? 1.0f - (at - pl).Length() / length : 0.5f;
    q.element = lower;
    q.edge.vertex = higher;
    q.edge.t = std::clamp(weight, 0.0f, 1.0f);
    onEdge_[{q.meshId, lower, higher}].push_back(other);
  }
  MakeVertexPoint(entry.at, made);
  SetPosition(entry.at, pm);
}

void Imprint::Join()
{
  if (entries_.size() < 2)
    return;
  // Every join adds at least one point or fails; the cap stops a walk that
  // keeps adding points without ever closing the gap.
  const size_t cap = 2 * entries_.size() + 8;
  size_t rounds = 0;
  size_t k = startOnEdge_ ? 0 : 1;
  while (true) {
    const size_t lastPair = endOnEdge_ ? entries_.size() - 1 : entries_.size() - 2;
    if (k >= lastPair || k + 1 >= entries_.size())
      return;
    const ConstrainedPoint& a = entries_[k].at.point;
    const ConstrainedPoint& b = entries_[k + 1].at.point;
    if (a.kind != ConstrainedPoint::kVertex || b.kind != ConstrainedPoint::kVertex || a.meshId != b.meshId) {
      failed_ = true;
      ++k;
      continue;
    }
    twTriMesh* mesh = MeshOf(entries_[k].at);
    if (!mesh || !IsLiveVertex(*mesh, a.element) || !IsLiveVertex(*mesh, b.element)) {
      failed_ = true;
      ++k;
      continue;
    }
    int faces[2];
    if (a.element == b.element || mesh->FindEdgeFaces(a.element, b.element, faces)) {
      ++k;
      continue;
    }
    if (++rounds > cap || !JoinPair(k)) {
      failed_ = true;
      ++k;
      continue;
    }
    // The new points are tested too, from the start: a split may have
    // taken away an edge that an earlier pair ran along.
    k = startOnEdge_ ? 0 : 1;
  }
}

bool Imprint::JoinPair(size_t k)
{
  twTaskMgr* tasks = app_.GetTaskMgr();
  const twHeldTaskData held(tasks, twTaskDataPlaneMeshIntersection::kTaskId);
  auto* record = held.As<twTaskDataPlaneMeshIntersection>();
  twTriMesh* mesh = MeshOf(entries_[k].at);
  if (!record || !mesh)
    return false;
  const ConstrainedPointEx& from = entries_[k].at;
  const ConstrainedPointEx& to = entries_[k + 1].at;
  twPointSet& vertices = *mesh->GetPointSetSlot(0);
  // The plane stands on the surface between the two points, tilted by the
  // normals of the vertices under them.
  const twVec3f pa = PositionOf(from), pb = PositionOf(to);
  const twVec3f na = vertices.GetNormal(from.point.element, 0);
  const twVec3f nb = vertices.GetNormal(to.point.element, 0);
  const twVec3f up = (pa + pb) * 0.5f + (na + nb) * 0.5f;
  record->opCode = kJoinOperation;
  record->start = from;
  record->end = to;
  record->plane = twPlane3d(twPlane3f(pa, pb, up));
  if (!tasks->RunTaskDirect(twTaskDataPlaneMeshIntersection::kTaskId, record) || record->result.size() < 3)
    return false;
  std::vector<Entry> added;
  for (size_t i = 1; i + 1 < record->result.size(); ++i) {
    const ConstrainedPointEx& crossing = record->result[i];
    const int vertex = VertexAtCrossing(*mesh, crossing.point);
    if (vertex < 0) {
      failed_ = true;
      break;
    }
    // A walk through a vertex meets it on every edge around it.
    const int previous = added.empty() ? from.point.element : added.back().at.point.element;
    if (vertex == previous || vertex == to.point.element)
      continue;
    Entry entry;
    entry.at = crossing;
    entry.at.point.meshId = from.point.meshId;
    MakeVertexPoint(entry.at, vertex);
    added.push_back(entry);
  }
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(k + 1), added.begin(), added.end());
  return !added.empty();
}

int Imprint::VertexAtCrossing(twTriMesh& mesh, const ConstrainedPoint& crossing)
{
  if (crossing.kind == ConstrainedPoint::kVertex)
    return crossing.element;
  if (crossing.kind != ConstrainedPoint::kEdge)
    return -1;
  const float w = crossing.edge.t;
  if (w >= 1.0f)
    return crossing.element;
  if (w <= 0.0f)
    return crossing.edge.vertex;
  const int edge[2] = {crossing.element, crossing.edge.vertex};
  int faces[2];
  if (!mesh.FindEdgeFaces(edge[0], edge[1], faces))
    return -1;
  return mesh.BreakEdge(edge, w);
}

twTriMesh* Imprint::MeshOf(const ConstrainedPointEx& p) { return surfaces_.GetMesh(p.point.meshId); }

void Imprint::Write(twCurve& target)
{
  for (const Entry& entry : entries_) {
    if (entry.end >= 0.0) {
      if (ConstrainedPointEx* node = curve_.GetEndRecord(entry.end))
        *node = entry.at;
      const int copy = target.DuplicatePoint(entry.source);
      if (copy >= 0)
        target.AppendChainPoint(copy);
      continue;
    }
    const int point = entry.source >= 0 ? target.DuplicatePoint(entry.source) : target.NewPoint(entry.at);
    if (point < 0)
      continue;
    target.SetPointRecord(point, entry.at);
    target.AppendChainPoint(point);
  }
}

}  // namespace

// --- Records ------------------------------------------------------------------------------------

twTaskData* twTaskCutMesh::CreateTaskData()
{
  auto* record = new twTaskDataCutMesh;
  CopyTaskData(&g_cutMeshDefaults, record);
  return record;
}

twTaskData* twTaskCutMesh::GetDefaultTaskData() { return &g_cutMeshDefaults; }

void twTaskCutMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataCutMesh*>(source);
  auto* to = dynamic_cast<twTaskDataCutMesh*>(destination);
  if (!from || !to || from == to)
    return;
  // The header assignment leaves the reference count and the operation code.
  static_cast<twTaskData&>(*to) = *from;
  to->opCode = from->opCode;
  to->curveIndex = from->curveIndex;
  to->tolerance = from->tolerance;
  to->reservedFlag1 = from->reservedFlag1;
  to->reservedFlag2 = from->reservedFlag2;
}

// --- Execute ------------------------------------------------------------------------------------

bool twTaskCutMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataCutMesh*>(data);
  twDataBaseMgr* database = app_ && record ? app_->GetDataBaseMgr() : nullptr;
  if (!database || !database->GetSurfaceMgr())
    return false;
  // The task manager calls Execute behind a plain call on the worker
  // thread: nothing may leave it.
  try {
    if (record->opCode == kCutSelection)
      return CutBySelection(*database);
    if (record->opCode < kTrimSelectedCurve || record->opCode > kDeleteCurveRegion)
      return false;
    twCurveMgr* curves = database->GetCurveMgr();
    if (!curves || UsableSelectedCurves(*curves).empty())
      return false;
    const int index = record->curveIndex;
    switch (record->opCode) {
      case kTrimSelectedCurve: {
        CleanEdgeCurves();
        // The clean-up may have merged or dropped curves.
        const std::vector<int> usable = UsableSelectedCurves(*curves);
        if (usable.size() != 1)
          return false;
        if (!ImprintCurve(*database, *curves, usable.front(), record->tolerance) ||
            !SelectCurveRegion(*database, *curves, usable.front()))
          return false;
        return CutBySelection(*database);
      }
      case kImprintSelected: {
        bool all = true;
        for (const int curve : UsableSelectedCurves(*curves))
          all = ImprintCurve(*database, *curves, curve, record->tolerance) && all;
        return all;
      }
      case kImprintCutCurve:
        if (!ImprintCurve(*database, *curves, index, record->tolerance) ||
            !SelectCurveRegion(*database, *curves, index))
          return false;
        return CutBySelection(*database);
      case kImprintCurve: return ImprintCurve(*database, *curves, index, record->tolerance);
      case kDeleteCurveRegion:
        if (!SelectCurveRegion(*database, *curves, index))
          return false;
        DeleteSelectedFaces();
        return true;
    }
    return false;
  } catch (...) {
    return false;
  }
}

std::vector<int> twTaskCutMesh::UsableSelectedCurves(twCurveMgr& curves)
{
  std::vector<int> usable;
  if (const std::list<int>* selected = curves.GetSelectionList())
    for (const int index : *selected)
      if (twCurve* curve = curves.GetCurve(index); curve && !curve->IsExcluded())
        usable.push_back(index);
  return usable;
}

void twTaskCutMesh::CleanEdgeCurves()
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  const twHeldTaskData held(tasks, twTaskDataCleanEdgeCurve::kTaskId);
  auto* record = held.As<twTaskDataCleanEdgeCurve>();
  if (!record)
    return;
  record->opCode = 0;
  record->mode = 0;
  tasks->RunTaskDirect(twTaskDataCleanEdgeCurve::kTaskId, record);
}

void twTaskCutMesh::DeleteSelectedFaces()
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  const twHeldTaskData held(tasks, twTaskDataDeleteMesh::kTaskId);
  if (!held)
    return;
  held.get()->opCode = kDeleteSelectedFaces;
  tasks->RunTaskDirect(twTaskDataDeleteMesh::kTaskId, held.get());
}

// --- Cut by selection ---------------------------------------------------------------------------

bool twTaskCutMesh::CutBySelection(twDataBaseMgr& database)
{
  twSurfaceMgr* surfaces = database.GetSurfaceMgr();
  if (!surfaces)
    return false;
  theCutMeshByFaceSelectionFunc cut;
  surfaces->ApplyMeshFunc(&cut, twMeshWalk::kMeshesWithSelectedFaces, twTypeCode::kMeshes, nullptr, 1);
  InvalidateTextures(database, kCutTextureLayer);
  return true;
}

void twTaskCutMesh::theCutMeshByFaceSelectionFunc::Apply(int)
{
  auto* impl = dynamic_cast<twTriMeshImpl*>(mesh);
  twTriSet* faces = impl ? impl->GetTriSet() : nullptr;
  const twElementSet* selected = faces ? faces->GetSelectedElements() : nullptr;
  if (!selected || selected->empty())
    return;
  const std::set<int> region = selected->ToStdSet();
  twTriMeshImpl& m = *impl;
  try {
    const twTriMeshImpl::EditScope scope(m, twTriMeshImpl::kVertexContent | twTriMeshImpl::kFaceContent);
    twMeshCut& cut = m.Cut();
    m.Topology().CreateVertexFaceLists();
    std::set<int> holes;
    m.CollectFaceHoles(region, holes);
    std::set<int> vertices;
    cut.CollectElementVertices(region, vertices);
    cut.CollectElementVertices(holes, vertices);
    // The border vertices are those with a face or hole on the far side of
    // the region: only they need a copy.
    std::vector<int> inner, border;
    m.ClassifyVerticesByFaces(vertices, region, holes, inner, border);
    cut.ReanchorVertexFaces(region, border);
    cut.RelinkHoleVertices(holes);
    std::map<int, int> copies;
    cut.DuplicateVerticesForFaces(region, border, copies);
    cut.ClearHoleReferences(holes);
    for (const int hole : holes)
      m.DeleteHole(hole);
    m.Topology().FindHoles();
    faces->ClearElementSelection();
    faces->ClearSelectionChanges();
    m.Topology().DeleteVertexFaceLists();
  } catch (...) {
    // A cut that stopped halfway leaves links nobody can trust.
    try {
      m.Topology().DeleteVertexFaceLists();
      m.BuildTopology(-1, 0, 100);
    } catch (...) {
    }
  }
}

// --- The curve operations -----------------------------------------------------------------------

bool twTaskCutMesh::ImprintCurve(twDataBaseMgr& database, twCurveMgr& curves, int curve, double tolerance)
{
  twCurve* source = curves.GetCurve(curve);
  twSurfaceMgr* surfaces = database.GetSurfaceMgr();
  if (!source || !surfaces)
    return false;
  Imprint imprint(*app_, database, *surfaces, *source, tolerance);
  return imprint.Run(curves, curve);
}

bool twTaskCutMesh::SelectCurveRegion(twDataBaseMgr& database, twCurveMgr& curves, int index)
{
  twCurve* curve = curves.GetCurve(index);
  twSurfaceMgr* surfaces = database.GetSurfaceMgr();
  if (!curve || !surfaces)
    return false;
  const int n = curve->GetChainCount();
  // The wall is read from the points between the ends; a chain of fewer
  // than three points has none.
  if (n < 3)
    return false;
  std::vector<ConstrainedPointEx> points(static_cast<size_t>(n));
  std::vector<bool> read(static_cast<size_t>(n), false);
  for (int i = 0; i < n; ++i)
    read[static_cast<size_t>(i)] = ChainSurfacePoint(*curve, i, n, &points[static_cast<size_t>(i)]);
  const int meshId = points[static_cast<size_t>(n - 2)].point.meshId;
  twTriMesh* mesh = read[static_cast<size_t>(n - 2)] ? surfaces->GetMesh(meshId) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  if (!faces)
    return false;
  const auto vertexOf = [&](int i) {
    const ConstrainedPointEx& p = points[static_cast<size_t>(i)];
    const bool onMesh = read[static_cast<size_t>(i)] && p.point.kind == ConstrainedPoint::kVertex && p.point.meshId == meshId;
    return onMesh && IsLiveVertex(*mesh, p.point.element) ? p.point.element : -1;
  };

  // A wall with a gap would let the region grow around to the other side.
  for (int i = 0; i + 1 < n; ++i) {
    const int a = vertexOf(i), b = vertexOf(i + 1);
    int sides[2];
    if (a >= 0 && b >= 0 && a != b && !mesh->FindEdgeFaces(a, b, sides))
      return false;
  }
  std::set<int> wall;
  for (const int vertex : {vertexOf(1), vertexOf(n - 2)})
    if (vertex >= 0)
      wall.insert(vertex);
  for (const double parameter : {0.0, 1.0})
    if (const ConstrainedPointEx* end = curve->GetEndRecord(parameter); end && end->point.kind == ConstrainedPoint::kVertex &&
                                                                         end->point.meshId == meshId &&
                                                                         IsLiveVertex(*mesh, end->point.element))
      wall.insert(end->point.element);
  // The faces on the left of the curve, one per edge it runs along; where
  // the curve runs along the boundary the hole on its left seeds the
  // growth by its vertices, but a hole id is never selected as a face.
  std::set<int> region;
  std::set<int> holes;
  for (int i = 1; i <= n - 3; ++i) {
    const int a = vertexOf(i), b = vertexOf(i + 1);
    if (a < 0 || b < 0)
      continue;
    wall.insert(a);
    wall.insert(b);
    int sides[2];
    if (mesh->FindEdgeFaces(a, b, sides))
      (sides[0] >= 0 ? region : holes).insert(sides[0]);
  }
  std::set<int> grown;
  for (const int face : region)
    if (const int* corners = faces->GetFaceVertices(face))
      for (int c = 0; c < 3; ++c)
        if (!wall.count(corners[c]))
          grown.insert(corners[c]);
  for (const int hole : holes)
    if (const twHole* record = faces->GetHole(hole))
      for (const int vertex : record->vertices)
        if (!wall.count(vertex))
          grown.insert(vertex);
  mesh->GrowVertexSetExcluding(wall, grown, -1);
  if (!grown.empty()) {
    const std::set<int>& around = mesh->CollectFacesOfVertices(grown);
    region.insert(around.begin(), around.end());
  }
  faces->SelectElementSet(region, true);
  curves.DeleteObject(index, false);
  return true;
}
