/*
 * Grabs and drags the faces of an axis-aligned box that is kept by the analytic surface manager,
 * under the id held in a long flag. BeginDrag runs PickFace, which builds the six faces from the
 * box, shoots the mouse ray at them, and on a hit near a face's centre sets up a drag plane. Drag
 * reads the box again at each step, shifts it whole or, in mode 1, by the grabbed face alone, and
 * writes it back. The faces, the active part and the dragging flag in the record link these steps,
 * so Drag does nothing until a pick has set the flag.
 */
#include "twBoxWidget.h"

#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twLine3.h"
#include "twQuat4.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFlagBox = 0x27008;
constexpr int kFlagPlane = 0x27000;
constexpr int kFace = 0;
constexpr int kFaceCorner = 8;
constexpr int kFaceEdgeU = 10;
constexpr int kFaceEdgeV = 11;
constexpr int kFaceSubPart = 6;

// Corner handle of each corner sub-part 1-4.
int CornerOfSubPart(int subPart)
{
  // Has to match the table in PickCorner, which reports index + 1 as the sub-part: its entry 3
  // holds handle 1, so sub-part 4 gives handle 1 here.
  switch (subPart) {
    case 1: return 0;
    case 2: return 2;
    case 3: return 3;
    case 4: return 1;
    default: return -1;
  }
}

bool InsideExtents(const twPlane3d& face, const double uv[2])
{
  return face.umin <= uv[0] && uv[0] <= face.umax && face.vmin <= uv[1] && uv[1] <= face.vmax;
}

// Pixel distance of p from the segment a-b, its ends included.
double ClampedSegmentDistance(const twVec2d& a, const twVec2d& b, const twVec2d& p)
{
  const twVec2d d = b - a;
  const double lengthSq = d.LengthSquared();
  if (lengthSq < 1e-16)
    return (p - a).Length();
  // Clamping makes the ends count: with a (0, 0), b (10, 0) and p (13, 4), t is 1.3 and becomes 1,
  // so the distance is 5 and not the 4 to the endless line.
  const double t = std::clamp((p - a).Dot(d) / lengthSq, 0.0, 1.0);
  return (p - (a + d * t)).Length();
}

// The face turned about its own normal by `angle`, its origin kept.
void TurnAboutNormal(twPlane3d& face, double angle)
{
  twQuat4f turn;
  turn.SetAxisAngle(twVec3f(face.normal), static_cast<float>(angle));
  face.RotateByQuaternion(twQuat4d(turn.x, turn.y, turn.z, turn.w));
}

}  // namespace

twBoxWidget::twBoxWidget() { SetData(new twBoxWidgetDataImpl); }

twBoxWidget::~twBoxWidget() = default;

// Null without an application or a database; the callers test for it before they touch the box.
twAnalyticSurfaceMgr* twBoxWidget::Analytics()
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  return database ? database->GetAnalyticSurfaceMgr() : nullptr;
}

int twBoxWidget::BoxId() { return app_ ? app_->GetLongFlag(kFlagBox) : 0; }

void twBoxWidget::BuildFaces(const twBox3d& box, twPlane3d faces[6])
{
  const twVec3d c = (box.min + box.max) * 0.5;
  const double hx = (box.max.x - box.min.x) / 2, hy = (box.max.y - box.min.y) / 2, hz = (box.max.z - box.min.z) / 2;
  const twVec3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  struct Frame {
    twVec3d centre, u, v;
    double hu, hv;
  };
  // The order is +z, -z, +x, -x, +y, -y, and Drag relies on it: even faces lie at the maximum, and
  // index pairs share an axis. In each frame u cross v points out of the box, as x cross y gives
  // +z for face 0 and y cross x gives -z for face 1.
  const Frame frames[6] = {
      {{c.x, c.y, box.max.z}, x, y, hx, hy},  {{c.x, c.y, box.min.z}, y, x, hy, hx},
      {{box.max.x, c.y, c.z}, -z, y, hz, hy}, {{box.min.x, c.y, c.z}, y, -z, hy, hz},
      {{c.x, box.max.y, c.z}, x, -z, hx, hz}, {{c.x, box.min.y, c.z}, -z, x, hz, hx},
  };
  for (int i = 0; i < 6; ++i) {
    const Frame& f = frames[i];
    faces[i] = twPlane3d(f.centre, f.centre + f.u * f.hu, f.centre + f.v * f.hv);
    faces[i].SetHalfExtentU(f.hu);
    faces[i].SetHalfExtentV(f.hv);
  }
}

bool twBoxWidget::Pick(float, float, int*) { return false; }

bool twBoxWidget::BeginDrag(float x, float y) { return PickFace(x, y); }

bool twBoxWidget::PickFace(float x, float y)
{
  twBoxWidgetDataImpl* data = Data();
  twAnalyticSurfaceMgr* analytics = Analytics();
  // Cleared first, so a failed press leaves nothing grabbed. The dragging flag also has to start
  // off because it is read below as the sign that some face accepted the hit.
  SetActivePart(kNoPart);
  SetSubPart(kNoPart);
  SetDragging(false);

  twCamera* camera = ActiveCamera();
  if (!analytics || !camera) {
    data->currentFace = -1;
    return false;
  }
  const twLine3d ray = camera->Unproject(x, y);
  const twBox3d box = analytics->GetBox(BoxId());

  BuildFaces(box, data->faces);
  for (int i = 0; i < 6; ++i)
    facing_[i] = ray.direction.Dot(data->faces[i].normal) < 0;

  for (int i = 0; i < 6; ++i) {
    double t = 0.0;
    if (data->faces[i].IntersectRay(ray, t)) {
      hits_[i] = ray.PointAt(t);
      const twVec2d uv = data->faces[i].GetPlaneCoords(hits_[i]);
      hitCoords_[i][0] = uv.x;
      hitCoords_[i][1] = uv.y;
    } else {
      // A face the ray misses gets coordinates meant to fall outside its extents, so nothing left
      // from an earlier press can be taken for a hit.
      hits_[i] = twVec3d(kMiss, kMiss, kMiss);
      hitCoords_[i][0] = hitCoords_[i][1] = static_cast<double>(static_cast<float>(kMiss));
    }
  }

  // Only a spot round each face's centre grabs it. A box of 10 by 20 by 30 has half sizes 5, 10
  // and 15, so the spot's radius is 0.2 * 5 = 1. A box flat on one axis gives 0, and then no face
  // can be grabbed.
  const double tolerance =
      0.2 * std::min({(box.max.x - box.min.x) / 2, (box.max.y - box.min.y) / 2, (box.max.z - box.min.z) / 2});
  faceDistances_.clear();
  // HitFaceDistance does more than measure: it also sets the active part and the dragging flag
  // when a face accepts. The distances are the keys, so the first entry is the hit closest to its
  // face's centre.
  for (int i = 0; i < 6; ++i)
    faceDistances_[static_cast<float>(HitFaceDistance(data->faces[i], hitCoords_[i], tolerance))] = i;

  if (data->dragging && !faceDistances_.empty() && faceDistances_.begin()->first < tolerance) {
    const int face = faceDistances_.begin()->second;
    data->currentFace = face;
    // The drag plane holds the face normal as its u axis, so the u
    // coordinate of a hit is how far the face has been pulled.
    static const twVec3d kA[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    // kA is the outward direction of each face and kB a direction square to it. For face 2 the
    // plane through the hit is spanned by x and y, so the mouse slides over that plane while the
    // pull is read along x.
    static const twVec3d kB[6] = {{0, -1, 0}, {0, 1, 0}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    const twVec3d& h = hits_[face];
    data->dragPlane = twPlane3d(h, h + kA[face], h + kB[face]);
    return true;
  }
  data->currentFace = -1;
  return false;
}

// Measures from the face's origin to the hit, and answers kMiss outside the extents or from the
// tolerance outwards. Success marks the face part as active and starts the drag; the caller still
// has to choose which face it was.
double twBoxWidget::HitFaceDistance(const twPlane3d& face, const double uv[2], double tolerance)
{
  if (!IsPartEnabled(kFace))
    return 0.0;
  if (!InsideExtents(face, uv))
    return kMiss;
  const double distance = (face.Evaluate(uv[0], uv[1]) - face.origin).Length();
  // Written as a negation so that a distance that is not a number is turned down too.
  if (!(distance < tolerance))
    return kMiss;
  twBoxWidgetDataImpl* data = Data();
  data->activePart = kFace;
  data->activeSubPart = kFaceSubPart;
  data->dragging = true;
  return distance;
}

// Accepts a hit anywhere within the extents, where HitFaceDistance wants one near the centre. It
// does not set currentFace.
bool twBoxWidget::HitFace(const twPlane3d& face, const double uv[2])
{
  if (!IsPartEnabled(kFace) || !InsideExtents(face, uv))
    return false;
  twBoxWidgetDataImpl* data = Data();
  data->activePart = kFace;
  data->activeSubPart = kFaceSubPart;
  data->dragging = true;
  return true;
}

// Compares the mouse with the four projected corners by a square of kHandleRadius to each side,
// borders included. The first corner in table order wins when several are in reach. A miss clears
// the active part but leaves the sub-part and the dragging flag as they were.
bool twBoxWidget::PickCorner(const twMat4d& screen, const twPlane3d& face, double x, double y)
{
  twBoxWidgetDataImpl* data = Data();
  if (IsPartEnabled(kFaceCorner)) {
    static const int kCorners[4] = {0, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
      const twVec2d p = ProjectToScreen(screen, face.GetHandlePoint(kCorners[i]));
      if (x - kHandleRadius <= p.x && p.x <= x + kHandleRadius && y - kHandleRadius <= p.y &&
          p.y <= y + kHandleRadius) {
        data->activePart = kFaceCorner;
        data->activeSubPart = i + 1;
        SetDragging(true);
        return true;
      }
    }
  }
  data->activePart = kNoPart;
  return false;
}

// Replaces the grabbed face's frame with the rotated one, then turns it further by the angle of
// the active corner's handle. It needs a corner sub-part from 1 to 4 and a grabbed face from 0 to
// 5, and otherwise changes nothing.
bool twBoxWidget::ApplyCornerRotation(const twPlane3d& rotated)
{
  const int corner = CornerOfSubPart(GetSubPart());
  twBoxWidgetDataImpl* data = Data();
  if (corner < 0 || data->currentFace < 0 || data->currentFace > 5)
    return false;
  const double angle = rotated.GetHandleAngle(corner);
  twPlane3d& face = data->faces[data->currentFace];
  face = rotated;
  TurnAboutNormal(face, angle);
  return true;
}

bool twBoxWidget::PickEdge(const twMat4d& screen, const twPlane3d& face, double x, double y)
{
  const twVec2d c0 = ProjectToScreen(screen, face.GetHandlePoint(0));
  const twVec2d c2 = ProjectToScreen(screen, face.GetHandlePoint(2));
  const twVec2d c3 = ProjectToScreen(screen, face.GetHandlePoint(3));
  const twVec2d c1 = ProjectToScreen(screen, face.GetHandlePoint(1));
  const twVec2d p(x, y);
  // The pairs follow the handle numbering: 0 and 1 share the umin edge, 2 and 3 umax, 0 and 2
  // vmin, 3 and 1 vmax.
  const double umin = ClampedSegmentDistance(c0, c1, p), umax = ClampedSegmentDistance(c2, c3, p);
  const double vmin = ClampedSegmentDistance(c0, c2, p), vmax = ClampedSegmentDistance(c3, c1, p);

  int part = kNoPart, subPart = kNoSubPart;
  // An edge counts only while its opposite is out of reach, so a face seen so thin that both lie
  // under the mouse gives neither of that pair. The u edges are tried first and win near a corner,
  // where a v edge is in reach as well.
  if (IsPartEnabled(kFaceEdgeU) && umin < kHandleRadius && umax > kHandleRadius)
    part = kFaceEdgeU, subPart = 1;
  else if (IsPartEnabled(kFaceEdgeU) && umax < kHandleRadius && umin > kHandleRadius)
    part = kFaceEdgeU, subPart = 0;
  else if (IsPartEnabled(kFaceEdgeV) && vmin < kHandleRadius && vmax > kHandleRadius)
    part = kFaceEdgeV, subPart = 3;
  else if (IsPartEnabled(kFaceEdgeV) && vmax < kHandleRadius && vmin > kHandleRadius)
    part = kFaceEdgeV, subPart = 2;
  if (part == kNoPart)
    return false;
  twBoxWidgetDataImpl* data = Data();
  data->activePart = part;
  data->activeSubPart = subPart;
  SetDragging(true);
  return true;
}

bool twBoxWidget::ApplyEdgeRotation(const twPlane3d& rotated, double x, double y)
{
  if (twCamera* camera = ActiveCamera()) {
    const twLine3d ray = camera->Unproject(static_cast<float>(x), static_cast<float>(y));
    double t = 0.0;
    rotated.IntersectRay(ray, t);
  }
  return false;
}

bool twBoxWidget::Drag(float x, float y)
{
  twBoxWidgetDataImpl* data = Data();
  if (!data->dragging)
    return false;
  twAnalyticSurfaceMgr* analytics = Analytics();
  twCamera* camera = ActiveCamera();
  if (!analytics || !camera)
    return false;
  const int id = BoxId();
  twBox3d box = analytics->GetBox(id);
  const twLine3d ray = camera->Unproject(x, y);
  const int current = data->currentFace;
  const int part = data->activePart;
  bool hit = true;

  // A drag without a grabbed face (a corner or edge picked by a tool on
  // its own) has no face to move.
  if (current >= 0 && current < 6) {
    // Works on a copy; the stored face changes only in the branches that accept the step.
    twPlane3d face = data->faces[current];
    double t = 0.0;
    if (part == kFace) {
      hit = data->dragPlane.IntersectRay(ray, t);
      if (hit) {
        const double u = static_cast<float>(data->dragPlane.GetPlaneCoords(ray.PointAt(t)).x);
        const twVec3d d = face.normal * u;
        face.Translate(d);
        // The drag plane travels with the pull, so each step measures only what is new: a mouse 3
        // units out gives u = 3 and moves the plane by 3, and a mouse at 5 then gives u = 2.
        // Without this the earlier pull would be added again at every step.
        data->dragPlane.Translate(d);
        if (mode_ == 1) {
          // Only the grabbed face moves, and never past the opposite one.
          // Even faces bound the box from above on their axis, odd ones
          // from below.
          static constexpr int kAxisOfFace[6] = {2, 2, 0, 0, 1, 1};
          const int axis = kAxisOfFace[current];
          const double at = face.origin[axis];
          const bool upper = current % 2 == 0;
          // On a box from 0 to 10 in x, pulling face 2 by -4 puts it at 6, above the lower bound
          // 0, and the maximum becomes 6. Pulling it by -12 would put it at -2, so the step is
          // refused and the bound stays.
          const bool moved =
              upper ? std::min(box.max[axis], box.min[axis]) < at : std::max(box.max[axis], box.min[axis]) > at;
          if (moved)
            (upper ? box.max[axis] : box.min[axis]) = at;
          if (moved)
            data->faces[current] = face;
        } else {
          // All six faces and both box corners shift by the same vector, so the size is kept and
          // the box slides along the grabbed face's normal only.
          for (twPlane3d& each : data->faces)
            each.Translate(d);
          box.min += d;
          box.max += d;
        }
      }
    } else if (part == kFaceCorner || part == kFaceEdgeU || part == kFaceEdgeV) {
      hit = face.IntersectRay(ray, t);
      // With Shift, corners and edges leave the box as it is.
      if (hit && mode_ != 1) {
        const twVec2d uv = data->faces[current].GetPlaneCoords(ray.PointAt(t));
        // The angle of the mouse about the face's origin, counted from its u axis: plane
        // coordinates (2, 2) give pi / 4.
        TurnAboutNormal(face, std::atan2(uv.y, uv.x));
        if (part == kFaceCorner)
          ApplyCornerRotation(face);
        else
          ApplyEdgeRotation(face, x, y);
      }
    }
  }

  // Reached on a miss as well, and after corner or edge drags; box then still holds what GetBox
  // answered, so the same extents go back.
  analytics->SetBox(id, box);
  return hit;
}

// Takes the widget's position from the analytic plane's origin, if that plane exists, before the
// drag is switched off. The box needs nothing here, as Drag has already stored it at each step.
bool twBoxWidget::EndDrag()
{
  twAnalyticSurfaceMgr* analytics = Analytics();
  const int planeId = app_ ? app_->GetLongFlag(kFlagPlane) : 0;
  // Only a plane that exists is read: asking the manager for one would
  // create it.
  if (analytics && analytics->IsPlane(planeId))
    if (twAnalyticPlane* object = analytics->GetPlane(planeId)) {
      twPlane3d plane;
      object->GetPlane3d(plane);
      SetPosition(plane.origin.x, plane.origin.y, static_cast<float>(plane.origin.z));
    }
  SetDragging(false);
  return false;
}

bool twBoxWidget::StepOrientation(bool)
{
  twAnalyticSurfaceMgr* analytics = Analytics();
  const int planeId = app_ ? app_->GetLongFlag(kFlagPlane) : 0;
  // IsPlane has to come before GetPlane for the reason given in EndDrag.
  if (analytics && analytics->IsPlane(planeId))
    if (twAnalyticPlane* object = analytics->GetPlane(planeId)) {
      twPlane3d plane;
      object->GetPlane3d(plane);
      object->SetPlane3d(plane);
    }
  return true;
}
