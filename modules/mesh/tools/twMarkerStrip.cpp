/*
 * Turns a chain of markers into triangles in one mesh. A build first finds the kept mesh or makes
 * one, then maps the markers to vertices, adds the faces of the chosen shape that are not there
 * yet, and finally refreshes the mesh's derived data. The mesh index and the token together
 * identify the kept mesh, so they must be changed together.
 */
#include "twMarkerStrip.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twMarkerMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <set>

// Named: the sources of the module share unity batches.
namespace marker_strip {

constexpr wchar_t kStripMeshName[] = L"MarkerMesh";
// Two marker positions this close are one point whatever the marker size
// (the closest-point search takes only points strictly inside its radius).
constexpr float kSamePosition = 1e-6f;
// The position hash's tolerance for "the very same position".
constexpr double kHashTolerance = 1e-8;

using Corners = std::array<int, 3>;

// Gives a face a key that ignores order and winding: (7, 2, 5) and (5, 7, 2) both become (2, 5,
// 7).
Corners Sorted(int a, int b, int c)
{
  Corners k{a, b, c};
  std::sort(k.begin(), k.end());
  return k;
}

// The first token is 1, so none equals the 0 a builder starts with; the atomic counter keeps
// tokens distinct across threads.
int NextStripToken()
{
  static std::atomic<int> last{0};
  return ++last;
}

}  // namespace marker_strip

twTriMesh* twMarkerStrip::KeptMesh(twApp* app)
{
  twSurfaceMgr* meshes = app->GetDataBaseMgr()->GetSurfaceMgr();
  if (!meshes || meshIndex_ < 0)
    return nullptr;
  twTriMesh* mesh = meshes->GetMesh(meshIndex_);
  return mesh && mesh->GetUserIndex() == token_ ? mesh : nullptr;
}

twTriMesh* twMarkerStrip::NewMesh(twApp* app)
{
  twSurfaceMgr* meshes = app->GetDataBaseMgr()->GetSurfaceMgr();
  if (!meshes)
    return nullptr;
  const int index = meshes->GetNewObjectIndex();
  twTriMesh* mesh = meshes->CreateMesh(index, twTypeCode::kMeshes, marker_strip::kStripMeshName, marker_strip::kStripMeshName);
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  if (!vertices || !faces)
    return nullptr;
  vertices->SetCapacityScaled(10000, 1.1f);
  faces->SetCapacityScaled(20000, 1.0f);
  vertices->CreateAttribute(twVertexAttr::kPositions);
  faces->CreateAttribute(twFaceAttr::kTriples);
  // The mark and the index are recorded only once the mesh has both vertices and faces, so a
  // failure above leaves the builder's state unchanged.
  token_ = marker_strip::NextStripToken();
  mesh->SetUserIndex(token_, false);
  meshIndex_ = index;
  return mesh;
}

bool twMarkerStrip::Adopt(twApp* app, int meshIndex)
{
  twSurfaceMgr* meshes = app ? app->GetDataBaseMgr()->GetSurfaceMgr() : nullptr;
  twTriMesh* mesh = meshes ? meshes->GetMesh(meshIndex) : nullptr;
  if (!mesh || !mesh->GetPointSetSlot(0) || !mesh->GetTriSet())
    return false;
  // A mesh already kept retains its mark. Otherwise the new mark replaces the old one, and another
  // builder that kept this mesh no longer recognises it.
  if (meshIndex_ == meshIndex && KeptMesh(app) == mesh)
    return true;
  token_ = marker_strip::NextStripToken();
  mesh->SetUserIndex(token_, false);
  meshIndex_ = meshIndex;
  return true;
}

std::vector<int> twMarkerStrip::Corners(twTriMesh& mesh, const std::vector<int>& markers, const Options& options,
                                        float halfSize, twApp* app)
{
  twMarkerMgr& markerMgr = *app->GetDataBaseMgr()->GetMarkerMgr();
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  const bool hashed = options.corner == Corner::SamePosition;
  if (hashed) {
    vertices.ClearPositionHash();
    vertices.HashAttribute(twVertexAttr::kPositions);
  }
  std::vector<int> q;
  q.reserve(markers.size());
  for (const int marker : markers) {
    float at[3] = {0.0f, 0.0f, 0.0f};
    // A marker without a position is dropped and its neighbours close up, so the result can be
    // shorter than `markers`.
    if (!markerMgr.GetMarkerPosition(at, marker, 1))
      continue;
    const twVec3f p(at[0], at[1], at[2]);
    int v = -1;
    // With a marker size of 0 the radius would be 0 and match nothing, hence the small lower
    // limit.
    if (hashed)
      v = vertices.FindHashedValue3(twVertexAttr::kPositions, &p, marker_strip::kHashTolerance);
    else
      v = vertices.FindClosestPoint(at, std::max(halfSize, marker_strip::kSamePosition),
                                    options.corner == Corner::NearestShown, 255, 0);
    if (v < 0) {
      v = vertices.AddElement();
      vertices.SetPointV(v, &p);
      // A new vertex must enter the hash at once, or a later marker of this chain at the same spot
      // would get a second vertex.
      if (hashed)
        vertices.SetHashedValue3(twVertexAttr::kPositions, v, &p);
    }
    q.push_back(v);
  }
  // The hash is this build's alone: later edits of the mesh would leave it
  // stale.
  if (hashed)
    vertices.ClearPositionHash();
  return q;
}

int twMarkerStrip::Build(twApp* app, const std::vector<int>& markers) { return Build(app, markers, Options{}); }

int twMarkerStrip::Build(twApp* app, const std::vector<int>& markers, const Options& options)
{
  twMarkerMgr* markerMgr = app ? app->GetDataBaseMgr()->GetMarkerMgr() : nullptr;
  if (!markerMgr)
    return 0;
  twTriMesh* mesh = KeptMesh(app);
  if (!mesh)
    mesh = NewMesh(app);
  // The mesh is looked up or made before the count is tested, so a first call with fewer than
  // three markers still makes it.
  if (!mesh || markers.size() < 3)
    return 0;
  const std::vector<int> q = Corners(*mesh, markers, options, markerMgr->GetMarkerSize() * 0.5f, app);
  // Tested again because markers without a position were dropped.
  if (q.size() < 3)
    return 0;

  twTriSet& faces = *mesh->GetTriSet();
  // Holds the keys of the faces already in the mesh, and of each face added below, so that
  // duplicates are refused from either source.
  std::set<marker_strip::Corners> held;
  const int faceCount = faces.GetNumElements();
  int f = 0;
  for (faces.GetFirstElement(f); f < faceCount; faces.GetNextElement(f)) {
    const int* c = faces.GetFaceVertices(f);
    held.insert(marker_strip::Sorted(c[0], c[1], c[2]));
  }
  int added = 0;
  const auto add = [&](int a, int b, int c) {
    // The repeated-corner tests come first, so a flat triple never enters the set; the insertion
    // itself tells whether the face is new.
    if (a == b || b == c || a == c || !held.insert(marker_strip::Sorted(a, b, c)).second)
      return;
    const int corners[3] = {a, b, c};
    faces.SetFaceVertices(faces.AddElement(), corners);
    ++added;
  };
  const size_t n = q.size();
  add(q[0], q[1], q[2]);
  if (options.shape == Shape::Strip) {
    // Five corners give (q0, q1, q2), (q1, q3, q2) and (q2, q3, q4). The swap at odd k makes the
    // first two faces run along their shared edge q1-q2 in opposite directions, as faces that wind
    // alike must.
    for (size_t k = 3; k < n; ++k) {
      if (k % 2 == 1)
        add(q[k - 2], q[k], q[k - 1]);
      else
        add(q[k - 2], q[k - 1], q[k]);
    }
  } else {
    // Five corners add (q0, q2, q3) and (q0, q3, q4); the closed fan then adds (q0, q4, q1). With
    // three corners the closing face would repeat the first.
    for (size_t i = 2; i + 1 < n; ++i)
      add(q[0], q[i], q[i + 1]);
    if (options.shape == Shape::ClosedFan && n > 3)
      add(q[0], q[n - 1], q[1]);
  }
  if (added == 0)
    return 0;
  // The derived data follows the new faces, and the flag comes last so that an announcement finds
  // the mesh finished.
  mesh->BuildTopology(0, 30, 100);
  mesh->ResetBoundingBox();
  mesh->ResetTransforms();
  mesh->ResetMatrices();
  mesh->ResetVectors();
  mesh->SetFlag0(true, options.notify);
  return added;
}
