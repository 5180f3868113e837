/*
 * Builds vertices and faces over the markers of one record. ReadMarkers has to succeed first,
 * since the face builders use the first three markers without checking their number. MarkerPoints
 * and MarkerFan make a new mesh, while Fan and Strip choose theirs through BeginFaces, settle the
 * winding, add vertices and faces and end in Finish. The helpers pass their results on through
 * corners_, vertices_, links_ and made_, so their order matters. Strip also writes its last two
 * vertices back into the record.
 */
#include "twExtrudeBuilder.h"

#include "twAttributeIds.h"
#include "twBasicObject.h"
#include "twDataBaseMgr.h"
#include "twMarkerMgr.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataExtrudeMesh.h"
#include "twTriangle3f.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cstdint>

namespace {

using twFaceAttr::kQuadLinks;
using twFaceAttr::kTriples;
using twVertexAttr::kConstrainedPoints;
using twVertexAttr::kPositions;
// Probe points closer than this are one vertex.
constexpr double kSamePosition = 1e-8;
// A marker normal this far from the triangle's plane decides the winding.
constexpr float kClearlyFacing = 0.5f;
// Element flag bit (0x10, left to callers) marking a vertex the run must
// find again after the topology build; bit 7 is the kernel's own.
constexpr int kEndMark = 4;
constexpr wchar_t kMarkerMeshName[] = L"MarkerMesh";

}  // namespace

twExtrudeBuilder::twExtrudeBuilder(twDataBaseMgr& database, twSurfaceMgr& meshes, twMarkerMgr& markers,
                                   twTaskDataExtrudeMesh& record)
    : database_(database), meshes_(meshes), markerMgr_(markers), record_(record)
{
}

// A failure part way leaves the markers read so far in markers_, so the result must be checked
// before any builder runs.
bool twExtrudeBuilder::ReadMarkers()
{
  markers_.clear();
  if (record_.markers.size() < 3)
    return false;
  markers_.reserve(record_.markers.size());
  for (const int32_t index : record_.markers) {
    Marker marker;
    float at[3] = {0, 0, 0};
    if (!markerMgr_.HasObject(index) || !markerMgr_.GetMarkerPosition(at, index, 1))
      return false;
    marker.position = {at[0], at[1], at[2]};
    marker.point = markerMgr_.GetMarkerPoint(index);
    float normal[3] = {0, 0, 0};
    // A marker without a normal gets the zero vector, whose dot product with any finite face
    // normal is 0: StripFlip passes on to the next marker, while FanFlip turns the winding.
    if (markerMgr_.GetMarkerNormal(normal, index, 1, 0))
      marker.normal = {normal[0], normal[1], normal[2]};
    else
      marker.normal = {0, 0, 0};
    twBasicObject* object = markerMgr_.GetObject(index);
    marker.locked = object && object->IsLocked();
    markers_.push_back(marker);
  }
  return true;
}

twTriMesh* twExtrudeBuilder::NewMarkerMesh(bool constrained)
{
  const int index = meshes_.GetNewObjectIndex();
  twTriMesh* mesh = meshes_.CreateMesh(index, record_.targetKind, kMarkerMeshName, kMarkerMeshName);
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  if (!vertices || !faces)
    return nullptr;
  vertices->SetCapacityScaled(10000, 1.1f);
  vertices->CreateAttribute(kPositions);
  faces->SetCapacityScaled(20000, 1.0f);
  faces->CreateAttribute(kTriples);
  if (constrained) {
    vertices->CreateAttribute(kConstrainedPoints);
    faces->CreateAttribute(kQuadLinks);
  }
  // Set only once the mesh and both its sets exist; Finish reads it to decide whether the frames
  // are reset.
  made_ = true;
  return mesh;
}

bool twExtrudeBuilder::IsVertexOf(const ConstrainedPoint& point, int meshIndex)
{
  // With a reference of -1 no marker matches, so AddMarkerVertices makes a new vertex for each
  // one.
  if (point.kind != ConstrainedPoint::kVertex || meshIndex < 0 || point.meshId != meshIndex)
    return false;
  twTriMesh* mesh = meshes_.GetMesh(meshIndex);
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  // A marker left on a deleted vertex is no vertex of the mesh.
  return vertices && point.element >= 0 && point.element < vertices->GetNumElements() &&
         vertices->IsElementUsed(point.element);
}

// --- Plain meshes --------------------------------------------------------------------------------

bool twExtrudeBuilder::MarkerPoints()
{
  twTriMesh* mesh = NewMarkerMesh(false);
  if (!mesh)
    return false;
  twPointSet& vertices = *mesh->GetPointSetSlot(0);
  for (const Marker& marker : markers_) {
    // The lookup comes before the insertion, so the first marker at a spot makes the vertex and
    // later ones are dropped: markers at A, B, A give two vertices.
    if (vertices.FindHashedValue3(kPositions, &marker.position, kSamePosition) >= 0)
      continue;
    const int v = vertices.AddElement();
    vertices.SetPointV(v, &marker.position);
    // Entering the vertex in the hash is what lets the following markers find it.
    vertices.SetHashedValue3(kPositions, v, &marker.position);
  }
  vertices.ClearPositionHash();
  return true;
}

bool twExtrudeBuilder::MarkerFan()
{
  twTriMesh* mesh = NewMarkerMesh(false);
  if (!mesh)
    return false;
  AddMarkerVertices(*mesh, mesh->GetIndex(), false);
  twTriSet& faces = *mesh->GetTriSet();
  const auto& V = vertices_;
  AddFace(faces, V[0], V[1], V[2]);
  // Each further marker adds one face around V[0]: five markers give (0, 1, 2), (0, 2, 3) and (0,
  // 3, 4).
  for (size_t i = 2; i + 1 < V.size(); ++i)
    AddFace(faces, V[0], V[i], V[i + 1]);
  Finish(*mesh);
  return true;
}

// --- Constrained meshes --------------------------------------------------------------------------

int twExtrudeBuilder::ReferenceMesh()
{
  int reference = -1;
  for (const Marker& marker : markers_) {
    // Given the marker's own mesh, the test asks only whether its vertex is live. Markers that
    // fail it are passed over and do not spoil the reference.
    if (!IsVertexOf(marker.point, marker.point.meshId))
      continue;
    if (reference == -1)
      reference = marker.point.meshId;
    else if (reference != marker.point.meshId)
      return -1;
  }
  return reference;
}

twTriMesh* twExtrudeBuilder::StripMesh(int reference)
{
  // An earlier build may have left this set; from here only NewMarkerMesh sets it again.
  made_ = false;
  if (reference >= 0)
    return meshes_.GetMesh(reference);
  int index = -1;
  for (bool more = meshes_.GetFirstObjectIndex(&index); more; more = meshes_.GetNextObjectIndex(&index)) {
    twTriMesh* mesh = meshes_.GetMesh(index);
    if (mesh && mesh->GetTypeCode() == static_cast<uint32_t>(record_.targetKind))
      return mesh;
  }
  return NewMarkerMesh(true);
}

twVec3f twExtrudeBuilder::CornerPosition(const Marker& marker, int reference)
{
  // The faces will use the vertex itself, so its stored position counts for the winding, even if
  // the marker reports another.
  if (IsVertexOf(marker.point, reference))
    return *meshes_.GetMesh(reference)->GetPointSetSlot(0)->GetPoint(marker.point.element);
  return marker.position;
}

void twExtrudeBuilder::AddMarkerVertices(twTriMesh& mesh, int reference, bool constrained)
{
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  // A mesh that keeps no constraints gets none for its new vertices.
  const bool constraints = constrained && vertices.HasAttribute(kConstrainedPoints);
  // One entry is pushed per marker, in marker order, so V[i] belongs to markers_[i]; two markers
  // on one vertex repeat its number.
  vertices_.clear();
  for (const Marker& marker : markers_) {
    if (IsVertexOf(marker.point, reference)) {
      vertices_.push_back(marker.point.element);
      continue;
    }
    const int v = vertices.AddElement();
    vertices.SetPointV(v, &marker.position);
    if (constraints)
      vertices.SetAttr32Value(v, &marker.point);
    if (constrained)
      vertices.SetElementLocked(v, marker.locked);
    vertices_.push_back(v);
  }
}

// Only the first marker's normal is asked, and only the sign matters, so the cross product stays
// unnormalised. A result of exactly 0, as from a triangle without area, also turns the fan.
bool twExtrudeBuilder::FanFlip()
{
  const twVec3f n = (corners_[1] - corners_[0]).Cross(corners_[2] - corners_[0]);
  return n.Dot(markers_[0].normal) <= 0.0f;
}

// The first three markers are asked in turn and the first clear answer decides: dot products of
// 0.3 and then -0.8 turn the strip without asking the third.
bool twExtrudeBuilder::StripFlip(int surface)
{
  const twTriangle3f triangle(corners_[0], corners_[1], corners_[2]);
  const twVec3f n = triangle.GetNormal();
  for (int k = 0; k < 3; ++k) {
    const float d = n.Dot(markers_[k].normal);
    if (d > kClearlyFacing)
      return false;
    if (d < -kClearlyFacing)
      return true;
  }
  // The markers stand across the triangle: the surface under its centre
  // tells which side is out.
  twTriMesh* mesh = surface >= 0 ? meshes_.GetMesh(surface) : nullptr;
  if (!mesh)
    return false;
  const twVec3f centre = triangle.GetCentroid();
  // The search reaches half the perimeter, 6 for a triangle with sides 3, 4 and 5. If it finds
  // nothing, or the hit has no normal, the winding stays as it is.
  const ConstrainedPoint hit = mesh->GetClosestSurfacePointByNormal(&centre, &n, 0.5f * triangle.GetPerimeter(), false);
  if (hit.kind == ConstrainedPoint::kNone)
    return false;
  float normal[3] = {0, 0, 0};
  if (!database_.GetSurfacePointNormal(&hit, normal, false))
    return false;
  return n.Dot(twVec3f(normal[0], normal[1], normal[2])) <= 0.0f;
}

// The checks here are what let Fan and Strip dereference the vertex and face sets directly. The
// corners are read now because the winding may be judged before the markers have vertices.
twTriMesh* twExtrudeBuilder::BeginFaces(int& reference)
{
  reference = ReferenceMesh();
  twTriMesh* mesh = StripMesh(reference);
  if (!mesh || !mesh->GetPointSetSlot(0) || !mesh->GetTriSet())
    return nullptr;
  for (int k = 0; k < 3; ++k)
    corners_[k] = CornerPosition(markers_[k], reference);
  return mesh;
}

bool twExtrudeBuilder::Fan(bool closed)
{
  int reference = -1;
  twTriMesh* mesh = BeginFaces(reference);
  if (!mesh)
    return false;
  const bool flip = FanFlip();
  AddMarkerVertices(*mesh, reference, true);

  twTriSet& faces = *mesh->GetTriSet();
  // The mesh may have existed before this run, so links are written only if its faces already
  // carry the attribute.
  links_ = faces.HasAttribute(kQuadLinks);
  const auto& V = vertices_;
  const size_t n = V.size();
  if (flip)
    AddFace(faces, V[0], V[2], V[1]);
  else
    AddFace(faces, V[0], V[1], V[2]);
  for (size_t i = 2; i + 1 < n; ++i) {
    if (flip)
      AddFace(faces, V[0], V[i + 1], V[i]);
    else
      AddFace(faces, V[0], V[i], V[i + 1]);
  }
  // With three markers the closing face would be (0, 2, 1), the first face reversed; four give (0,
  // 3, 1).
  if (closed && n >= 4) {
    if (flip)
      AddFace(faces, V[0], V[1], V[n - 1]);
    else
      AddFace(faces, V[0], V[n - 1], V[1]);
  }
  Finish(*mesh);
  return true;
}

bool twExtrudeBuilder::Strip(bool closed)
{
  int reference = -1;
  twTriMesh* mesh = BeginFaces(reference);
  if (!mesh)
    return false;
  // The reference mesh is searched before the strip's own vertices join it:
  // they have no faces to answer for the surface.
  bool flip = reference >= 0 && StripFlip(reference);
  AddMarkerVertices(*mesh, reference, true);
  // Without a reference the surface comes from the mesh's constraints. It is asked after the
  // vertices are added, because a new mesh has no constraints before them.
  if (reference < 0)
    flip = StripFlip(mesh->GetConstraintMeshId(kConstrainedPoints));

  twTriSet& faces = *mesh->GetTriSet();
  links_ = faces.HasAttribute(kQuadLinks);
  const auto& V = vertices_;
  const size_t n = V.size();
  // The rungs (V0, V1), (V2, V3), ... with a zigzag through them: a quad's
  // first half, then its second half, which links the pair.
  int firstHalf = flip ? AddFace(faces, V[1], V[0], V[2]) : AddFace(faces, V[2], V[0], V[1]);
  // Six markers without a flip: after (2, 0, 1) come (1, 3, 2), linked to it, then (4, 2, 3), and
  // (3, 5, 4) linked to that. With an odd count the last first half stays without a partner.
  for (size_t i = 2; i + 1 < n; ++i) {
    if (i % 2 == 0) {
      const int second = flip ? AddFace(faces, V[i], V[i + 1], V[i - 1]) : AddFace(faces, V[i - 1], V[i + 1], V[i]);
      LinkQuad(faces, firstHalf, second);
    } else {
      firstHalf = flip ? AddFace(faces, V[i], V[i - 1], V[i + 1]) : AddFace(faces, V[i + 1], V[i - 1], V[i]);
    }
  }
  // A band needs complete rungs, hence an even count, and more than two of them, since four
  // markers would only span the same two rungs again. Six close with (1, 0, 4) and (4, 5, 1).
  if (closed && n % 2 == 0 && n > 4) {
    const int first = flip ? AddFace(faces, V[n - 1], V[n - 2], V[0]) : AddFace(faces, V[1], V[0], V[n - 2]);
    const int second = flip ? AddFace(faces, V[0], V[1], V[n - 1]) : AddFace(faces, V[n - 2], V[n - 1], V[1]);
    LinkQuad(faces, first, second);
  }

  // The topology build may compact the mesh and renumber its vertices: the
  // ends are marked and found again after it.
  twPointSet& vertices = *mesh->GetPointSetSlot(0);
  const int endA = V[n - 2], endB = V[n - 1];
  // Marks left by other users of this bit would be counted as ends, so all are cleared first.
  vertices.SetElementFlagBitAll(kEndMark, false);
  vertices.SetElementFlagBit(endA, kEndMark);
  vertices.SetElementFlagBit(endB, kEndMark);
  Finish(*mesh);
  int marked[2] = {-1, -1};
  int found = 0;
  const int count = vertices.GetNumElements();
  for (int v = 0; v < count; ++v) {
    if (!vertices.IsElementUsed(v) || !vertices.TestElementFlagBit(v, kEndMark))
      continue;
    if (found < 2)
      marked[found] = v;
    // Counting goes on past two so that a surplus fails the tests below and leaves both ends
    // unset.
    ++found;
  }
  vertices.SetElementFlagBitAll(kEndMark, false);
  // Compaction keeps the order of the vertices it keeps.
  int ends[2] = {-1, -1};
  // The last two markers may share one vertex, in which case a single mark stands for both ends.
  if (endA == endB && found == 1)
    ends[0] = ends[1] = marked[0];
  else if (endA != endB && found == 2) {
    // The scan finds marks in ascending order: with endA 12 and endB 7, marked[0] is the new
    // number of endB.
    ends[0] = endA < endB ? marked[0] : marked[1];
    ends[1] = endA < endB ? marked[1] : marked[0];
  }
  // The ends name the strip mesh, whichever mesh the markers stood on.
  ConstrainedPoint* out[2] = {&record_.stripEndA, &record_.stripEndB};
  // Both record entries are cleared before the check, so an end that was lost does not keep the
  // value of an earlier run.
  for (int k = 0; k < 2; ++k) {
    *out[k] = ConstrainedPoint{};
    if (ends[k] < 0)
      continue;
    out[k]->kind = ConstrainedPoint::kVertex;
    out[k]->meshId = mesh->GetIndex();
    out[k]->element = ends[k];
  }
  return true;
}

int twExtrudeBuilder::AddFace(twTriSet& faces, int a, int b, int c)
{
  const int face = faces.AddElement();
  const int corners[3] = {a, b, c};
  faces.SetFaceVertices(face, corners);
  // Every face starts at -1; LinkQuad overwrites it for the two halves of a quad, and fan faces
  // are never paired.
  if (links_)
    faces.SetQuadLink(face, -1);
  return face;
}

void twExtrudeBuilder::LinkQuad(twTriSet& faces, int first, int second)
{
  if (links_)
    faces.SetQuadPartners(first, second);
}

void twExtrudeBuilder::Finish(twTriMesh& mesh)
{
  mesh.BuildTopology(0, 30, 100);
  mesh.ResetBoundingBox();
  // A mesh the run extends keeps its placement: only a new one starts from
  // the identity.
  if (made_) {
    mesh.ResetTransforms();
    mesh.ResetMatrices();
    mesh.ResetVectors();
  }
  mesh.SetFlag0(true, false);
}
