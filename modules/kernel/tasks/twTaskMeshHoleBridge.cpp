// The hole bridge task.
//
// A hole lists its vertices with the hole on their left; entry i of its
// face list is the face along the side from vertex i to vertex i + 1.  A
// bridge runs from the side A'A (A' before A) to the side BB' (B' after B):
// rail 1 from A to B, rail 2 from A' to B', K segments, each a quad of the
// faces (r2[k-1], r1[k-1], r1[k]) and (r1[k], r2[k], r2[k-1]), which lie on
// the hole's side of both sides and share the quad's diagonal.
//
// Inside one hole the strip is linked in place: every neighbour entry,
// first face and hole list it touches is written as a rebuild would find
// it, so that the ear clipping that follows walks a sound mesh.  Between
// two holes (and in the island zip) the faces are made from vertex triples
// and the topology is rebuilt from them, which also finds the merged hole.
//
// Every check comes before the first edit: a refused bridge leaves the mesh
// as it was.

#include "twTaskMeshHoleBridge.h"

#include "ConstrainedPoint.h"
#include "theFillGapToIslandFunc.h"
#include "theTestHoleOnMeshFunc.h"
#include "tw2DImageMgr.h"
#include "twAlignmentField.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twFillHoleByEarClippingFunc.h"
#include "twHeldTaskData.h"
#include "twHole.h"
#include "twLine3.h"
#include "twMeshMeasures.h"
#include "twPointSet.h"
#include "twSmoothHoleNeighborNormalFunc.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopyMesh.h"
#include "twTaskDataMeshHoleBridge.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTaskMgr.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <algorithm>
#include <cmath>
#include <map>

using twTypeCode::kMeshes;

namespace {

constexpr int kMeshesWithSelectedHoles = 4;
// The copy task's combine of one mesh into another (selection mode 2).
constexpr int kCombine = 4;
constexpr int kCombineOneMesh = 2;
// Coordinates of UV point set A.
constexpr int kUVCoordinates = 352;
constexpr int kNeighbourRings = 3;

enum BridgeOperation {
  kGapToIsland = 0,
  kInsideHole = 1,
  kBetweenHoles = 2,
  kInsideHoleAlongCurve = 3,
  kInsideHoleAlongCurves = 4,
  kBetweenHolesAlongCurve = 5,
  kBetweenHolesAlongCurves = 6,
};

// Built when the module is loaded; the commands edit it in place.
twTaskDataMeshHoleBridge g_bridgeDefaults;

// The last position of v in the list, -1 when it is not there.
int LastPosition(const std::deque<int>& list, int v)
{
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    if (list[static_cast<size_t>(i)] == v)
      return i;
  return -1;
}

// The neighbour entry of the face for its edge from -> to.
void SetEdgeEntry(twTriSet& faces, int face, int from, int to, int value)
{
  const int* t = faces.GetFaceVertices(face);
  for (int k = 0; k < 3; ++k)
    if (t[k] == from && t[(k + 1) % 3] == to) {
      faces.SetFaceNeighbour(face, k, value);
      return;
    }
}

bool IsFinite(const twVec3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void FillFields(twMeshFunctorFields& func, twApp* app, twSurfaceMgr* manager, twTriMesh& mesh)
{
  func.app = app;
  func.manager = manager;
  func.mesh = &mesh;
  func.vertexSet = mesh.GetPointSetSlot(0);
  func.faceSet = mesh.GetTriSet();
}

}  // namespace

// --- Records ------------------------------------------------------------------------------------

twTaskData* twTaskMeshHoleBridge::CreateTaskData() { return new twTaskDataMeshHoleBridge; }

twTaskData* twTaskMeshHoleBridge::GetDefaultTaskData() { return &g_bridgeDefaults; }

void twTaskMeshHoleBridge::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataMeshHoleBridge*>(source);
  auto* to = dynamic_cast<twTaskDataMeshHoleBridge*>(destination);
  if (!from || !to || from == to)
    return;
  // The record's own assignment copies the header without the reference
  // count and the operation code, then every field.
  *to = *from;
  to->opCode = from->opCode;
}

// --- Execute ------------------------------------------------------------------------------------

bool twTaskMeshHoleBridge::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataMeshHoleBridge*>(data);
  if (!record || !app_)
    return false;
  try {
    return Run(*record);
  } catch (...) {
    return false;
  }
}

bool twTaskMeshHoleBridge::Run(twTaskDataMeshHoleBridge& record)
{
  bridge_ = Bridge{};
  bridge_.meshIndex = record.meshIndex;
  bridge_.holeA = record.holeA;
  bridge_.holeB = record.holeB;
  bridge_.a = record.vertexA;
  bridge_.b = record.vertexB;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, true, true);

  switch (record.opCode) {
  case kGapToIsland: return GapToIsland(record, *database, *meshes);
  case kInsideHole:
  case kBetweenHoles: {
    twTriMesh* mesh = meshes->GetMesh(record.meshIndex);
    if (!mesh || !mesh->GetTriSet() || !mesh->GetPointSetSlot(0))
      return false;
    return record.opCode == kInsideHole ? BridgeInsideHole(record, *database, *mesh)
                                        : BridgeBetweenHoles(record, *mesh);
  }
  // The rails of these follow curves of the curve manager, which no
  // module offers: there is no curve to follow.
  case kInsideHoleAlongCurve:
  case kInsideHoleAlongCurves:
  case kBetweenHolesAlongCurve:
  case kBetweenHolesAlongCurves: return false;
  default: return false;
  }
}

// --- Gap to island ------------------------------------------------------------------------------

bool twTaskMeshHoleBridge::GapToIsland(twTaskDataMeshHoleBridge& record, twDataBaseMgr& database,
                                        twSurfaceMgr& meshes)
{
  if (record.gapMode == 1) {
    twTriMesh* mesh = meshes.GetMesh(record.meshIndex);
    if (!mesh || !mesh->GetTriSet() || !mesh->GetPointSetSlot(0))
      return false;
    theFillGapToIslandFunc fill(record.holeA, record.holeB);
    FillFields(fill, app_, &meshes, *mesh);
    fill.Apply(record.meshIndex);
    if (tw2DImageMgr* images = database.Get2DImageMgr())
      images->InvalidateMeshTextures(1);
    return fill.Zipped();
  }
  if (record.gapMode != 0)
    return false;
  // An island in another mesh is first appended to the mesh around it by
  // the copy task's merge (the first listed mesh into the second, which
  // deletes the first), so that one mesh holds both rims to zip.  Without
  // the copy task each mesh is zipped on its own.
  theTestHoleOnMeshFunc listed;
  try {
    meshes.ApplyMeshFunc(&listed, kMeshesWithSelectedHoles, kMeshes, nullptr, 1);
    if (listed.Meshes().size() >= 2)
      MergeIsland(database, listed.Meshes()[0], listed.Meshes()[1]);
    theFillGapToIslandFunc fill;
    meshes.ApplyMeshFunc(&fill, kMeshesWithSelectedHoles, kMeshes, nullptr, 1);
  } catch (...) {
    for (int index : listed.Meshes())
      if (twTriMesh* mesh = meshes.GetMesh(index)) {
        try {
          mesh->BuildTopology(-1, 90, 100);
        } catch (...) {
        }
      }
  }
  return true;
}

void twTaskMeshHoleBridge::MergeIsland(twDataBaseMgr& database, int island, int around)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  twSurfaceMgr* meshes = database.GetSurfaceMgr();
  const twHeldTaskData held(tasks, twTaskDataCopyMesh::kTaskId);
  auto* merge = held.As<twTaskDataCopyMesh>();
  if (!merge || !meshes)
    return;
  // The merge rebuilds the holes of the joined mesh, and with them goes
  // their selection: the selected rims are found again by where their
  // first boundary vertex lies.
  std::vector<twVec3f> rims;
  for (const int index : {island, around}) {
    twTriMesh* mesh = meshes->GetMesh(index);
    twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
    twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
    if (!faces || !vertices)
      continue;
    for (const int hole : faces->GetSelectedHoles())
      if (const twHole* record = faces->GetHole(hole); record && !record->vertices.empty())
        rims.push_back(*vertices->GetPoint(record->vertices.front()));
  }
  database.PrepareTopologyChange(-1);
  merge->opCode = kCombine;
  merge->selectionMode = kCombineOneMesh;
  merge->removeSource = true;
  merge->sourceIndex = static_cast<int16_t>(island);
  merge->resultIndex = static_cast<int16_t>(around);
  if (!tasks->RunTaskDirect(twTaskDataCopyMesh::kTaskId, merge))
    return;
  twTriMesh* joined = meshes->GetMesh(around);
  twTriSet* faces = joined ? joined->GetTriSet() : nullptr;
  twPointSet* vertices = joined ? joined->GetPointSetSlot(0) : nullptr;
  if (!faces || !vertices)
    return;
  int hole = -1;
  for (faces->GetFirstHoleId(&hole); hole != faces->GetHoleEndId(); faces->GetNextHoleId(&hole)) {
    const twHole* record = faces->GetHole(hole);
    if (!record)
      continue;
    const bool wasSelected = std::any_of(record->vertices.begin(), record->vertices.end(), [&](int v) {
      return std::find(rims.begin(), rims.end(), *vertices->GetPoint(v)) != rims.end();
    });
    if (wasSelected)
      faces->SelectHole(hole);
  }
}

// --- Preparing ----------------------------------------------------------------------------------

bool twTaskMeshHoleBridge::PrepareInsideHole(twDataBaseMgr& database, twTriMesh& mesh)
{
  twTriSet* faces = mesh.GetTriSet();
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  const twHole* hole = faces->GetHole(bridge_.holeA);
  if (!hole || bridge_.a == bridge_.b)
    return false;
  const int n = static_cast<int>(hole->vertices.size());
  if (n < 4 || static_cast<int>(hole->faces.size()) != n)
    return false;
  const int a = LastPosition(hole->vertices, bridge_.a);
  const int b = LastPosition(hole->vertices, bridge_.b);
  if (a < 0 || b < 0)
    return false;
  // Chain 1 runs from A to B, chain 2 from B' to A'; with fewer than two
  // vertices on chain 2, A' would be B' or B, and a rail would collapse.
  const int length1 = (b - a + n) % n + 1;
  if (n - length1 < 2)
    return false;
  const int aPrev = (a + n - 1) % n;
  const int bNext = (b + 1) % n;
  for (int k = 0, i = a; k < length1; ++k, i = (i + 1) % n) {
    bridge_.chain1Vertices.push_back(hole->vertices[static_cast<size_t>(i)]);
    bridge_.chain1Faces.push_back(hole->faces[static_cast<size_t>(i)]);
  }
  for (int i = bNext;; i = (i + 1) % n) {
    bridge_.chain2Vertices.push_back(hole->vertices[static_cast<size_t>(i)]);
    bridge_.chain2Faces.push_back(hole->faces[static_cast<size_t>(i)]);
    if (i == aPrev)
      break;
  }
  bridge_.aPrev = hole->vertices[static_cast<size_t>(aPrev)];
  bridge_.bNext = hole->vertices[static_cast<size_t>(bNext)];
  bridge_.edgeFaceA = hole->faces[static_cast<size_t>(aPrev)];
  bridge_.edgeFaceB = hole->faces[static_cast<size_t>(b)];
  for (int v : {bridge_.a, bridge_.b, bridge_.aPrev, bridge_.bNext})
    if (!vertices->IsElementUsed(v))
      return false;
  bridge_.pa = *vertices->GetPoint(bridge_.a);
  bridge_.pb = *vertices->GetPoint(bridge_.b);
  bridge_.paPrev = *vertices->GetPoint(bridge_.aPrev);
  bridge_.pbNext = *vertices->GetPoint(bridge_.bNext);

  auto* field = dynamic_cast<twAlignmentField*>(&mesh);
  bridge_.unit = field ? 1.2 * static_cast<double>(field->GetTolerance()) : 0.0;
  if (!(bridge_.unit > 0.0) || !std::isfinite(bridge_.unit))
    return false;
  bridge_.hasNormalA = EndNormal(database, bridge_.a, bridge_.aPrev, bridge_.normalA);
  bridge_.hasNormalB = EndNormal(database, bridge_.b, bridge_.bNext, bridge_.normalB);
  return true;
}

bool twTaskMeshHoleBridge::PrepareBetweenHoles(twTriMesh& mesh)
{
  twTriSet* faces = mesh.GetTriSet();
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  if (bridge_.holeA == bridge_.holeB || bridge_.a == bridge_.b)
    return false;
  const twHole* holeA = faces->GetHole(bridge_.holeA);
  const twHole* holeB = faces->GetHole(bridge_.holeB);
  if (!holeA || !holeB)
    return false;
  const int na = static_cast<int>(holeA->vertices.size());
  const int nb = static_cast<int>(holeB->vertices.size());
  if (na < 3 || nb < 3 || static_cast<int>(holeA->faces.size()) != na ||
      static_cast<int>(holeB->faces.size()) != nb)
    return false;
  const int a = LastPosition(holeA->vertices, bridge_.a);
  const int b = LastPosition(holeB->vertices, bridge_.b);
  if (a < 0 || b < 0)
    return false;
  const int aPrev = (a + na - 1) % na;
  bridge_.aPrev = holeA->vertices[static_cast<size_t>(aPrev)];
  bridge_.bNext = holeB->vertices[static_cast<size_t>((b + 1) % nb)];
  bridge_.edgeFaceA = holeA->faces[static_cast<size_t>(aPrev)];
  bridge_.edgeFaceB = holeB->faces[static_cast<size_t>(b)];
  // Holes that share a vertex would give the strip a face with a corner
  // twice.
  const std::set<int> ends = {bridge_.a, bridge_.b, bridge_.aPrev, bridge_.bNext};
  if (ends.size() != 4)
    return false;
  for (int v : ends)
    if (!vertices->IsElementUsed(v))
      return false;
  bridge_.pa = *vertices->GetPoint(bridge_.a);
  bridge_.pb = *vertices->GetPoint(bridge_.b);
  bridge_.paPrev = *vertices->GetPoint(bridge_.aPrev);
  bridge_.pbNext = *vertices->GetPoint(bridge_.bNext);
  auto* field = dynamic_cast<twAlignmentField*>(&mesh);
  bridge_.unit = field ? static_cast<double>(field->GetTolerance()) : 0.0;
  return bridge_.unit > 0.0 && std::isfinite(bridge_.unit);
}

bool twTaskMeshHoleBridge::ChooseSegments(const twTaskDataMeshHoleBridge& record)
{
  const double gap = std::max((twVec3d(bridge_.pb) - twVec3d(bridge_.pa)).Length(),
                              (twVec3d(bridge_.pbNext) - twVec3d(bridge_.paPrev)).Length());
  if (!std::isfinite(gap))
    return false;
  if (record.segmentCount < 0) {
    const double segments = gap / bridge_.unit + 1.0;
    bridge_.segments = segments >= kMaxSegments ? kMaxSegments : static_cast<int>(segments);
  } else {
    bridge_.segments = std::min(record.segmentCount, kMaxSegments - 1) + 1;
  }
  return bridge_.segments >= 1;
}

bool twTaskMeshHoleBridge::SingleSegmentIsFree(twTriMesh& mesh)
{
  int sides[2] = {-1, -1};
  return !mesh.FindEdgeFaces(bridge_.a, bridge_.b, sides) && !mesh.FindEdgeFaces(bridge_.aPrev, bridge_.bNext, sides) &&
         !mesh.FindEdgeFaces(bridge_.aPrev, bridge_.b, sides);
}

bool twTaskMeshHoleBridge::EndNormal(twDataBaseMgr& database, int v0, int v1, twVec3f& out)
{
  twVec3d sum(0.0, 0.0, 0.0);
  bool found = false;
  for (int v : {v0, v1}) {
    ConstrainedPoint p;
    p.kind = 1;
    p.meshId = bridge_.meshIndex;
    p.element = v;
    float n[3] = {0.0f, 0.0f, 0.0f};
    if (!database.GetSurfacePointAreaNormal(&p, kNeighbourRings, n, false))
      continue;
    const twVec3d normal(n[0], n[1], n[2]);
    if (!IsFinite(normal))
      continue;
    sum += normal;
    found = true;
  }
  // Normals that cancel (a fold between the two vertices) give no
  // direction; normalising them would invent one.
  const double length = sum.Length();
  if (!found || !(length > 1e-8))
    return false;
  out = twVec3f(sum / length);
  return true;
}

// --- Rails --------------------------------------------------------------------------------------

bool twTaskMeshHoleBridge::ArchCentre(twVec3d& centre, double& r0, double& r1) const
{
  const twVec3d midA = (twVec3d(bridge_.pa) + twVec3d(bridge_.paPrev)) * 0.5;
  const twVec3d midB = (twVec3d(bridge_.pb) + twVec3d(bridge_.pbNext)) * 0.5;
  const twVec3d nA(bridge_.normalA), nB(bridge_.normalB);
  // Parallel normals (a flat hole) meet nowhere: no centre, straight rails.
  if (nA.Cross(nB).LengthSquared() < 1e-16)
    return false;
  const twLine3d lineA = twLine3d::FromPointAndDirection(midA, nA);
  const twLine3d lineB = twLine3d::FromPointAndDirection(midB, nB);
  twVec3d onA, onB;
  const double distance = lineA.ClosestPoints(lineB, onA, onB);
  const double gap = std::max((twVec3d(bridge_.pb) - twVec3d(bridge_.pa)).Length(),
                              (twVec3d(bridge_.pbNext) - twVec3d(bridge_.paPrev)).Length());
  if (!(distance <= 10.0 * gap))
    return false;
  centre = (onA + onB) * 0.5;
  r0 = (midA - centre).Length();
  r1 = (midB - centre).Length();
  return IsFinite(centre) && std::isfinite(r0) && std::isfinite(r1);
}

void twTaskMeshHoleBridge::RailPoints(bool arched, std::vector<twVec3f>& rail1, std::vector<twVec3f>& rail2) const
{
  const int segments = bridge_.segments;
  twVec3d centre;
  double r0 = 0.0, r1 = 0.0;
  const bool bent = arched && ArchCentre(centre, r0, r1);
  const twVec3d pa(bridge_.pa), pb(bridge_.pb), paPrev(bridge_.paPrev), pbNext(bridge_.pbNext);
  const auto place = [&](const twVec3d& straight, double t) {
    if (!bent)
      return twVec3f(straight);
    const twVec3d towards = straight - centre;
    const double length = towards.Length();
    // A straight point on the centre has no direction to be pushed along.
    if (!(length > 0.0))
      return twVec3f(straight);
    return twVec3f(centre + towards * ((r0 + t * (r1 - r0)) / length));
  };
  rail1.clear();
  rail2.clear();
  for (int k = 1; k < segments; ++k) {
    const double t = static_cast<double>(k) / segments;
    rail1.push_back(place(pa + (pb - pa) * t, t));
    rail2.push_back(place(paPrev + (pbNext - paPrev) * t, t));
  }
}

// --- The strip ----------------------------------------------------------------------------------

bool twTaskMeshHoleBridge::StripHasArea(const std::vector<twVec3f>& points1, const std::vector<twVec3f>& points2) const
{
  // The rails with their ends, as BuildStrip lays them.
  std::vector<twVec3f> r1 = {bridge_.pa}, r2 = {bridge_.paPrev};
  r1.insert(r1.end(), points1.begin(), points1.end());
  r2.insert(r2.end(), points2.begin(), points2.end());
  r1.push_back(bridge_.pb);
  r2.push_back(bridge_.pbNext);
  for (size_t k = 1; k < r1.size(); ++k)
    if (twMeshMeasures::IsFlatTriangle(r2[k - 1], r1[k - 1], r1[k]) ||
        twMeshMeasures::IsFlatTriangle(r1[k], r2[k], r2[k - 1]))
      return false;
  return true;
}

void twTaskMeshHoleBridge::BuildStrip(twTriMesh& mesh, const std::vector<twVec3f>& points1,
                                      const std::vector<twVec3f>& points2, Strip& strip)
{
  twTriSet* faces = mesh.GetTriSet();
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  const int segments = bridge_.segments;
  strip.rail1 = {bridge_.a};
  strip.rail2 = {bridge_.aPrev};
  const auto addVertex = [&](int from, int to, double t, const twVec3f& at) {
    const int v = vertices->AddElement();
    const int sources[2] = {from, to};
    const float weights[2] = {static_cast<float>(1.0 - t), static_cast<float>(t)};
    vertices->BlendAttributes(v, 2, sources, weights);
    // Stored through the setter, which keeps the box and the point search
    // in step with the new vertex.
    vertices->SetPointV(v, &at);
    strip.newVertices.insert(v);
    return v;
  };
  for (int k = 1; k < segments; ++k) {
    const double t = static_cast<double>(k) / segments;
    strip.rail1.push_back(addVertex(bridge_.a, bridge_.b, t, points1[static_cast<size_t>(k - 1)]));
    strip.rail2.push_back(addVertex(bridge_.aPrev, bridge_.bNext, t, points2[static_cast<size_t>(k - 1)]));
  }
  strip.rail1.push_back(bridge_.b);
  strip.rail2.push_back(bridge_.bNext);

  const auto addFace = [&](int x, int y, int z) {
    const int face = faces->AddElement();
    const int triple[3] = {x, y, z};
    faces->SetFaceVertices(face, triple);
    for (int k = 0; k < 3; ++k)
      faces->SetFaceNeighbour(face, k, -1);
    return face;
  };
  const auto& r1 = strip.rail1;
  const auto& r2 = strip.rail2;
  for (int k = 1; k <= segments; ++k) {
    strip.first.push_back(addFace(r2[k - 1], r1[k - 1], r1[k]));
    strip.second.push_back(addFace(r1[k], r2[k], r2[k - 1]));
  }
  std::set<int> made(strip.first.begin(), strip.first.end());
  made.insert(strip.second.begin(), strip.second.end());
  faces->SelectElementSet(made, false);
  // The second face's corners and the first face's middle corner are the
  // quad's corners in order, with the diagonal from r1[k] to r2[k-1].
  if (faces->HasAttribute(twFaceAttr::kQuadLinks))
    for (int k = 0; k < segments; ++k)
      faces->SetQuadPartners(strip.first[static_cast<size_t>(k)], strip.second[static_cast<size_t>(k)]);
  if (faces->HasAttribute(twFaceAttr::kCornerUVs))
    AssignCornerUVs(mesh, strip);
}

void twTaskMeshHoleBridge::AssignCornerUVs(twTriMesh& mesh, const Strip& strip)
{
  twPointSet* uvSet = nullptr;
  twVec2f* uv = nullptr;
  int* corners = nullptr;
  mesh.GetCornerUVSet(&uvSet, &uv, &corners);
  if (!uvSet || !uv || !corners)
    return;
  // The texture points of the ends, from the faces along A'A and BB'.
  twVec2f at[4];
  const int index[4] = {mesh.GetCornerUV(bridge_.edgeFaceA, bridge_.a, &at[0]),
                        mesh.GetCornerUV(bridge_.edgeFaceA, bridge_.aPrev, &at[1]),
                        mesh.GetCornerUV(bridge_.edgeFaceB, bridge_.b, &at[2]),
                        mesh.GetCornerUV(bridge_.edgeFaceB, bridge_.bNext, &at[3])};
  const bool known = std::all_of(std::begin(index), std::end(index), [](int i) { return i >= 0; });
  std::map<int, int> uvOf;
  if (known) {
    uvOf[bridge_.a] = index[0];
    uvOf[bridge_.aPrev] = index[1];
    uvOf[bridge_.b] = index[2];
    uvOf[bridge_.bNext] = index[3];
    const int segments = bridge_.segments;
    for (int k = 1; k < segments; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(segments);
      const int p1 = uvSet->AddElement();
      uvSet->SetValueVec2f(kUVCoordinates, p1, at[0] * (1.0f - t) + at[2] * t);
      uvOf[strip.rail1[static_cast<size_t>(k)]] = p1;
      const int p2 = uvSet->AddElement();
      uvSet->SetValueVec2f(kUVCoordinates, p2, at[1] * (1.0f - t) + at[3] * t);
      uvOf[strip.rail2[static_cast<size_t>(k)]] = p2;
    }
  }
  // Without texture points at every end the strip's corners name none,
  // rather than point 0 that a zeroed corner would name.
  twTriSet* faces = mesh.GetTriSet();
  int32_t* table = faces->GetAttributeArrayLong(twFaceAttr::kCornerUVs);
  for (const std::vector<int>* list : {&strip.first, &strip.second})
    for (int f : *list) {
      const int* t = faces->GetFaceVertices(f);
      for (int c = 0; c < 3; ++c) {
        const auto found = uvOf.find(t[c]);
        table[3 * static_cast<size_t>(f) + c] = found == uvOf.end() ? -1 : found->second;
      }
    }
}

void twTaskMeshHoleBridge::LinkStripInsideHole(twTriMesh& mesh, const Strip& strip, int newHole)
{
  twTriSet* faces = mesh.GetTriSet();
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  const int segments = bridge_.segments;
  const int holeA = bridge_.holeA;
  for (int k = 1; k <= segments; ++k) {
    const int first = strip.first[static_cast<size_t>(k - 1)];
    const int second = strip.second[static_cast<size_t>(k - 1)];
    faces->SetFaceNeighbour(first, 0, k == 1 ? bridge_.edgeFaceA : strip.second[static_cast<size_t>(k - 2)]);
    faces->SetFaceNeighbour(first, 1, holeA);
    faces->SetFaceNeighbour(first, 2, second);
    faces->SetFaceNeighbour(second, 0, k == segments ? bridge_.edgeFaceB : strip.first[static_cast<size_t>(k)]);
    faces->SetFaceNeighbour(second, 1, newHole);
    faces->SetFaceNeighbour(second, 2, first);
  }
  SetEdgeEntry(*faces, bridge_.edgeFaceA, bridge_.a, bridge_.aPrev, strip.first.front());
  SetEdgeEntry(*faces, bridge_.edgeFaceB, bridge_.bNext, bridge_.b, strip.second.back());
  // Chain 2's sides, all but A'A, now border the new hole.
  const auto& chain2 = bridge_.chain2Vertices;
  for (size_t i = 0; i + 1 < chain2.size(); ++i)
    SetEdgeEntry(*faces, bridge_.chain2Faces[i], chain2[i + 1], chain2[i], newHole);
  if (vertices->HasAttribute(twTriMeshImpl::kFirstFaces))
    for (int k = 1; k < segments; ++k) {
      vertices->SetValueULong(twTriMeshImpl::kFirstFaces, strip.rail1[static_cast<size_t>(k)],
                              static_cast<uint32_t>(strip.first[static_cast<size_t>(k - 1)]));
      vertices->SetValueULong(twTriMeshImpl::kFirstFaces, strip.rail2[static_cast<size_t>(k)],
                              static_cast<uint32_t>(strip.second[static_cast<size_t>(k - 1)]));
    }

  // Hole A: back along rail 1 from B to A, then chain 1; the new hole:
  // chain 2, then along rail 2 from A' to B'.
  std::deque<int> vertices1 = bridge_.chain1Vertices, faces1 = bridge_.chain1Faces;
  faces1.back() = strip.first.back();
  for (int k = 1; k < segments; ++k) {
    vertices1.push_front(strip.rail1[static_cast<size_t>(k)]);
    faces1.push_front(strip.first[static_cast<size_t>(k - 1)]);
  }
  std::deque<int> vertices2 = bridge_.chain2Vertices, faces2 = bridge_.chain2Faces;
  faces2.back() = strip.second.front();
  for (int k = 1; k < segments; ++k) {
    vertices2.push_back(strip.rail2[static_cast<size_t>(k)]);
    faces2.push_back(strip.second[static_cast<size_t>(k)]);
  }
  // Storing a record anew clears its selected byte and curve: hole A
  // keeps both, so the face set's selected set and the record agree.
  const bool selected = faces->IsHoleSelected(holeA);
  const int curve = faces->GetHole(holeA)->curveObjectId;
  faces->AddHole(holeA, vertices1, faces1);
  faces->AddHole(newHole, vertices2, faces2);
  faces->GetHole(holeA)->curveObjectId = curve;
  if (selected)
    faces->SelectHole(holeA);
}

// --- Operations ---------------------------------------------------------------------------------

bool twTaskMeshHoleBridge::BridgeInsideHole(twTaskDataMeshHoleBridge& record, twDataBaseMgr& database,
                                             twTriMesh& mesh)
{
  if (!PrepareInsideHole(database, mesh) || !ChooseSegments(record))
    return false;
  const int segments = bridge_.segments;
  const int sides1 = static_cast<int>(bridge_.chain1Vertices.size()) + segments - 1;
  const int sides2 = static_cast<int>(bridge_.chain2Vertices.size()) + segments - 1;
  if (sides1 < 3 || sides2 < 3)
    return false;
  if (segments == 1 && !SingleSegmentIsFree(mesh))
    return false;
  const bool arched = app_->GetLongFlag(kArchFlag) == 1 && bridge_.hasNormalA && bridge_.hasNormalB;
  std::vector<twVec3f> points1, points2;
  RailPoints(arched, points1, points2);
  if (!StripHasArea(points1, points2))
    return false;

  twTriSet* faces = mesh.GetTriSet();
  const int holeA = bridge_.holeA;
  Strip strip;
  int newHole = -1;
  try {
    newHole = faces->NewHoleId();
    BuildStrip(mesh, points1, points2, strip);
    LinkStripInsideHole(mesh, strip, newHole);
  } catch (...) {
    try {
      mesh.BuildTopology(-1, 0, 100);
    } catch (...) {
    }
    return false;
  }
  record.holeA = holeA;
  record.holeB = newHole;
  // The ends too: with one segment no vertex is new, yet the strip's
  // faces need their normals.
  std::set<int> around = strip.newVertices;
  around.insert({bridge_.a, bridge_.b, bridge_.aPrev, bridge_.bNext});
  mesh.UpdateNormalsAtVertices(around);
  if (record.selectNewHoles) {
    faces->SelectHole(holeA);
    faces->SelectHole(newHole);
  }
  mesh.ProjectVerticesToConstraint(strip.newVertices);
  mesh.MarkChanged();
  if (record.fillAfterBridge)
    FillBothHoles(mesh, holeA, newHole);
  return true;
}

bool twTaskMeshHoleBridge::BridgeBetweenHoles(twTaskDataMeshHoleBridge& record, twTriMesh& mesh)
{
  if (!PrepareBetweenHoles(mesh) || !ChooseSegments(record))
    return false;
  if (bridge_.segments == 1 && !SingleSegmentIsFree(mesh))
    return false;
  std::vector<twVec3f> points1, points2;
  RailPoints(false, points1, points2);
  if (!StripHasArea(points1, points2))
    return false;
  try {
    Strip strip;
    BuildStrip(mesh, points1, points2, strip);
    mesh.ProjectVerticesToConstraint(strip.newVertices);
    mesh.DeleteHole(bridge_.holeA);
    mesh.DeleteHole(bridge_.holeB);
    // The rebuild links the strip and finds the one hole that the two
    // became.
    mesh.BuildTopology(1, 90, 100);
    mesh.Compact(false);
    mesh.MarkChanged();
  } catch (...) {
    try {
      mesh.BuildTopology(-1, 90, 100);
    } catch (...) {
    }
    return false;
  }
  return true;
}

void twTaskMeshHoleBridge::FillBothHoles(twTriMesh& mesh, int holeA, int holeB)
{
  twSurfaceMgr* manager = app_->GetDataBaseMgr() ? app_->GetDataBaseMgr()->GetSurfaceMgr() : nullptr;
  try {
    twSmoothHoleNeighborNormalFunc smooth(kNeighbourRings);
    FillFields(smooth, app_, manager, mesh);
    smooth.Begin();
    smooth.Apply(holeA);
    smooth.Apply(holeB);
    smooth.End();
    twFillHoleByEarClippingFunc clip(90.0f, 120.0f, true, false, false);
    FillFields(clip, app_, manager, mesh);
    clip.Begin();
    clip.Apply(holeA);
    clip.Apply(holeB);
    clip.End();
  } catch (...) {
    try {
      mesh.BuildTopology(-1, 0, 100);
    } catch (...) {
    }
  }
}
