// twToolMeshHoleExtenderTouchProber: the hole touch, the drag that lays,
// re-offsets and smooths the ring of probe pairs, and the closing build.
//
// Invariant of the probe list while a ring exists: entry 0 is the touched
// boundary vertex, entry 1 its offset point, and after them (vertex,
// offset) pairs, so the offset points are exactly the odd entries.  The
// ring steps move odd entries only, and a pair is appended whole or not at
// all.

#include "twToolMeshHoleExtenderTouchProber.h"

#include "twDataBaseMgr.h"
#include "twHole.h"
#include "twMarkerMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twVirtualKeys.h"

#include <cmath>

// Named: the sources of the module share unity batches.
namespace hole_extender {

constexpr int kModeProbe = 9;
constexpr int kOpClosedStrip = 1;
// The constructor argument of the touch prober the extender is built as.
constexpr int kExtenderArgument = 2;
// Below this a tangent or a cross product gives no direction.
constexpr float kNoLength = 1e-12f;

bool IsFinite(const twVec3f& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace hole_extender

twToolMeshHoleExtenderTouchProber::twToolMeshHoleExtenderTouchProber(int objectKind)
    : twToolMeshTouchProber(objectKind, hole_extender::kExtenderArgument)
{
}

// The base enters first, then the hole choice is dropped, so indices kept from an earlier use of
// the tool cannot name a hole that has changed since. With holeMesh_ at -1 the next press may
// choose a hole.
bool twToolMeshHoleExtenderTouchProber::Enter(bool sameGroup)
{
  const bool entered = twToolMeshTouchProber::Enter(sameGroup);
  holeMesh_ = hole_ = startIndex_ = -1;
  return entered;
}

// --- Helpers ------------------------------------------------------------------------------------

twTriMesh* twToolMeshHoleExtenderTouchProber::ReferenceMeshAt(float x, float y) { return PickAt(x, y); }

// False without a marker manager, without a position, or with a coordinate that is not finite. In
// the last case *out has already been written, so callers must go by the result.
bool twToolMeshHoleExtenderTouchProber::PositionOf(int marker, twVec3f* out)
{
  twMarkerMgr* markers = Markers();
  float p[3];
  if (!markers || !markers->GetMarkerPosition(p, marker, 1))
    return false;
  *out = twVec3f(p[0], p[1], p[2]);
  return hole_extender::IsFinite(*out);
}

bool twToolMeshHoleExtenderTouchProber::NormalOf(int marker, twVec3f* out)
{
  twMarkerMgr* markers = Markers();
  float n[3];
  if (!markers || !markers->GetMarkerNormal(n, marker, 1, 0))
    return false;
  *out = twVec3f(n[0], n[1], n[2]);
  return hole_extender::IsFinite(*out);
}

bool twToolMeshHoleExtenderTouchProber::HintOf(int marker, ConstrainedPointEx* out)
{
  twVec3f at;
  if (!PositionOf(marker, &at))
    return false;
  // PositionOf has just succeeded, which proves that Markers() is not null.
  out->point = Markers()->GetMarkerPoint(marker);
  out->position[0] = at.x;
  out->position[1] = at.y;
  out->position[2] = at.z;
  return true;
}

// With normal (0,0,1), tangent (2,0,0) and width 5 the unit tangent is (1,0,0), the cross product
// (0,1,0), and the target lies at from + (0,5,0). A reversed tangent would put the target on the
// other side of the loop, so callers pass it in loop order.
bool twToolMeshHoleExtenderTouchProber::OffsetTarget(const twVec3f& from, const twVec3f& normal,
                                                     const twVec3f& tangent, float width, twVec3f* out)
{
  // The negated comparison refuses a NaN length too; a plain <= would let it through.
  if (!(tangent.Length() > hole_extender::kNoLength))
    return false;
  const twVec3f across = normal.Cross(tangent.Normalized());
  if (!(across.Length() > hole_extender::kNoLength))
    return false;
  *out = from + across * width;
  return hole_extender::IsFinite(*out);
}

// *out is filled only after the point has been found, has a finite position and passes HasPlace,
// so a failed projection leaves the caller's value as it was.
bool twToolMeshHoleExtenderTouchProber::Project(twTriMesh* reference, const std::vector<ConstrainedPointEx>& hints,
                                                const twVec3f& target, ConstrainedPointEx* out)
{
  ConstrainedPoint found;
  if (!reference || !reference->FindSurfacePoint(hints, &found, &target, true, false))
    return false;
  float at[3];
  if (!DataBaseMgr()->GetPickPosition(&found, at, 0, true) ||
      !hole_extender::IsFinite(twVec3f(at[0], at[1], at[2])) || !HasPlace(found))
    return false;
  out->point = found;
  for (int k = 0; k < 3; ++k)
    out->position[k] = at[k];
  return true;
}

// --- Ring steps ---------------------------------------------------------------------------------

void twToolMeshHoleExtenderTouchProber::LayRing(float x, float y)
{
  twMarkerMgr* markers = Markers();
  const std::vector<int> probes = Probes();
  twVec3f first, second;
  if (!markers || probes.size() < 2 || !PositionOf(probes[0], &first) || !PositionOf(probes[1], &second))
    return;
  // The first two probes fix the width for the whole ring: (0,0,0) and (3,4,0) give 5.
  const float width = (second - first).Length();
  twTriMesh* reference = ReferenceMeshAt(x, y);
  twSurfaceMgr* surfaces = SurfaceMgr();
  twTriMesh* mesh = surfaces ? surfaces->GetMesh(holeMesh_) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  const twHole* hole = faces ? faces->GetHole(hole_) : nullptr;
  // The second probe is the first hint. Each offset point laid is added below, so a later
  // projection also gets the neighbours already found.
  std::vector<ConstrainedPointEx> hints(1);
  if (!reference || !vertices || !hole || !HintOf(probes[1], &hints[0]))
    return;
  // A copy: making markers may reach into the mesh and its hole records.
  const std::vector<int> loop(hole->vertices.begin(), hole->vertices.end());
  const int n = static_cast<int>(loop.size());
  if (startIndex_ < 0 || startIndex_ >= n)
    return;
  // Index i may lie one step outside the loop: with n = 5, i = -1 reads entry 4 and i = 5 reads
  // entry 0. The answer is false for a vertex that is not in use or has no point.
  const auto positionAt = [&](int i, twVec3f* out) {
    const int v = loop[static_cast<size_t>((i + n) % n)];
    const twVec3f* p = vertices->IsElementUsed(v) ? vertices->GetPoint(v) : nullptr;
    if (p)
      *out = *p;
    return p != nullptr;
  };
  // Passes every loop entry but the touched one: with n = 5 and startIndex_ = 2 the order is 3, 4,
  // 0, 1.
  for (int step = 1; step < n; ++step) {
    const int i = (startIndex_ + step) % n;
    twVec3f here, previous, next;
    if (!positionAt(i, &here) || !positionAt(i - 1, &previous) || !positionAt(i + 1, &next))
      continue;
    ConstrainedPoint boundary;
    boundary.kind = ConstrainedPoint::kVertex;
    boundary.meshId = holeMesh_;
    boundary.element = loop[static_cast<size_t>(i)];
    const int vertexMarker = markers->CreateMarker(boundary, twTypeCode::kMarkers);
    if (vertexMarker < 0)
      continue;
    twVec3f normal, target;
    ConstrainedPointEx offset;
    int offsetMarker = -1;
    // The tangent is the chord from the previous to the next vertex, so both edges at a corner
    // count. The first step that fails ends the chain and leaves offsetMarker at -1.
    if (NormalOf(vertexMarker, &normal) && OffsetTarget(here, normal, next - previous, width, &target) &&
        Project(reference, hints, target, &offset))
      offsetMarker = markers->CreateMarker(offset.point, twTypeCode::kMarkers);
    if (offsetMarker < 0) {
      // The vertex without its offset point would pair the next vertex
      // with this one's place in the ring.
      markers->DeleteObject(vertexMarker, false);
      continue;
    }
    markers->AppendProbe(vertexMarker);
    markers->AppendProbe(offsetMarker);
    hints.push_back(offset);
  }
}

void twToolMeshHoleExtenderTouchProber::ReoffsetRing(float x, float y)
{
  twMarkerMgr* markers = Markers();
  const std::vector<int> probes = Probes();
  twVec3f first, second;
  if (!markers || probes.size() < 4 || !PositionOf(probes[0], &first) || !PositionOf(probes[1], &second))
    return;
  const float width = (second - first).Length();
  twTriMesh* reference = ReferenceMeshAt(x, y);
  if (!reference)
    return;
  const size_t count = probes.size();
  // Starts at 3 because entry 1 sets the width and must stay where the drag put it.
  for (size_t i = 3; i < count; i += 2) {
    const int boundary = probes[i - 1];
    // The tangent runs to the next boundary probe, and the last pair closes the ring. With six
    // probes, i = 5 has its boundary vertex at entry 4 and no entry 6, so it takes entry 0.
    const int nextBoundary = i + 1 < count ? probes[i + 1] : probes[0];
    twVec3f from, to, normal, target;
    std::vector<ConstrainedPointEx> hints(1);
    ConstrainedPointEx found;
    if (PositionOf(boundary, &from) && PositionOf(nextBoundary, &to) && NormalOf(probes[i], &normal) &&
        OffsetTarget(from, normal, to - from, width, &target) && HintOf(probes[i], &hints[0]) &&
        Project(reference, hints, target, &found))
      markers->SetMarkerPoint(probes[i], found.point);
  }
}

// Marker positions are read as the loop goes, so a point moved earlier in this pass counts with
// its new place as the previous neighbour of the next one. Entry 1 is not moved here either.
void twToolMeshHoleExtenderTouchProber::SmoothRing(float x, float y)
{
  twMarkerMgr* markers = Markers();
  const std::vector<int> probes = Probes();
  twTriMesh* reference = ReferenceMeshAt(x, y);
  if (!markers || probes.size() < 4 || !reference)
    return;
  const size_t count = probes.size();
  for (size_t i = 3; i < count; i += 2) {
    // The dragged marker stays where the cursor put it; the others adapt to it.
    if (probes[i] == currentMarker_)
      continue;
    // The ring closes: the last offset point's next is the first one.
    const int previous = probes[i - 2];
    const int next = i + 2 < count ? probes[i + 2] : probes[1];
    std::vector<ConstrainedPointEx> hints(3);
    ConstrainedPointEx found;
    if (!HintOf(probes[i], &hints[0]) || !HintOf(previous, &hints[1]) || !HintOf(next, &hints[2]))
      continue;
    const auto at = [](const ConstrainedPointEx& h) { return twVec3f(h.position[0], h.position[1], h.position[2]); };
    const twVec3f p = at(hints[0]);
    // Half the way to the neighbours' mean: on one axis, p = 4 between 0 and 2 has the mean 1 and
    // goes to 2.5.
    const twVec3f target = p + ((at(hints[1]) + at(hints[2])) * 0.5f - p) * 0.5f;
    if (Project(reference, hints, target, &found))
      markers->SetMarkerPoint(probes[i], found.point);
  }
}

// --- Mouse --------------------------------------------------------------------------------------

void twToolMeshHoleExtenderTouchProber::OnLeftDownInMode(float x, float y)
{
  if (mode == hole_extender::kModeProbe)
    HoleTouch(x, y);
  else
    twToolMeshTouchProber::OnLeftDownInMode(x, y);
}

void twToolMeshHoleExtenderTouchProber::OnLeftDragInMode(float x, float y)
{
  if (mode == hole_extender::kModeProbe)
    Extend(x, y);
  else
    twToolMeshTouchProber::OnLeftDragInMode(x, y);
}

// The hole is taken only once its vertex has become a probe. If a step before that fails,
// holeMesh_ stays -1 and the next press can try again.
void twToolMeshHoleExtenderTouchProber::HoleTouch(float x, float y)
{
  EraseOverlay();
  twMarkerMgr* markers = Markers();
  if (holeMesh_ >= 0) {
    currentMarker_ = MarkerUnderCursor(x, y, nullptr);
  } else if (markers) {
    int mesh = -1, hole = -1, loopIndex = -1, vertex = -1;
    ConstrainedPoint boundary;
    boundary.kind = ConstrainedPoint::kVertex;
    if (FacingHoleVertexAt(x, y, &mesh, &hole, &loopIndex, &vertex)) {
      boundary.meshId = mesh;
      boundary.element = vertex;
    }
    if (boundary.meshId >= 0 && HasPlace(boundary)) {
      // A ring starts its own list: probes a build left behind would be
      // taken for this ring's first pairs.
      markers->ClearProbeList();
      const int marker = AppendProbeAt(boundary);
      if (marker >= 0) {
        holeMesh_ = mesh;
        hole_ = hole;
        startIndex_ = loopIndex;
        currentMarker_ = marker;
      }
    }
  }
  RedrawOverlayView();
}

void twToolMeshHoleExtenderTouchProber::Extend(float x, float y)
{
  twMarkerMgr* markers = Markers();
  if (currentMarker_ < 0 || !markers)
    return;
  Target target;
  if (TargetAt(x, y, false, &target)) {
    int marker = currentMarker_;
    if (Probes().size() >= 2)
      markers->SetMarkerPoint(marker, target.point);
    else
      marker = AppendProbeAt(target.point);
    if (marker >= 0) {
      currentMarker_ = marker;
      SetMarkerLocked(marker, IsModifierHeld(twModifierKey::Ctrl));
      // Read again because the second probe may just have been appended. With fewer than three
      // entries no pair has been laid, so each drag step tries the whole ring again; later, probe
      // 1 changes the width and another marker smooths.
      const std::vector<int> probes = Probes();
      if (probes.size() < 3)
        LayRing(x, y);
      else if (currentMarker_ == probes[1])
        ReoffsetRing(x, y);
      else
        SmoothRing(x, y);
    }
  }
  RedrawOverlayView();
}

int twToolMeshHoleExtenderTouchProber::ButtonDownMiddle(twVec2f)
{
  EraseOverlay();
  Build(hole_extender::kOpClosedStrip, false, true);
  // Dropped whatever Build answers. With no current marker a drag does nothing until a press sets
  // one.
  holeMesh_ = hole_ = startIndex_ = -1;
  currentMarker_ = -1;
  return 0;
}
