#include "twTaskTriangleInfo2.h"

#include "twAttributeIds.h"
#include "twMat4.h"
#include "twMeshFacePick.h"
#include "twTaskDataTriangleInfo.h"
#include "twTriMesh.h"
#include "twTriangle3d.h"

using twVertexAttr::kPositions;

namespace {

twVec3d OnScreen(const twMat4d& toWindow, const twVec3f& p)
{
  const twVec2d s = ProjectToScreen(toWindow, twVec3d(p));
  return {s.x, s.y, 0.0};
}

}  // namespace

twTaskData* twTaskTriangleInfo2::CreateTaskData() { return new twTaskDataTriangleInfo; }

int twTaskTriangleInfo2::PositionAttribute(const twTaskDataTriangleInfo&) const { return kPositions; }

bool twTaskTriangleInfo2::FindSurfacePoint(const twMeshFacePick& pick, twTaskDataTriangleInfo& record)
{
  twTriMesh& mesh = *pick.mesh;
  twTriangle3f corners;
  // A picture older than the mesh can name a face that is gone.
  if (!mesh.GetFaceTriangle(record.face, corners, kPositions))
    return false;
  const twMat4d& toWindow = pick.ToWindow();
  const twTriangle3d screen(OnScreen(toWindow, corners.p0), OnScreen(toWindow, corners.p1),
                            OnScreen(toWindow, corners.p2));
  // A face seen edge-on is a segment on the screen; the weights then place
  // the position on that segment.
  const twVec3d w = screen.GetBarycentric({record.x, record.y, 0.0}, true);
  twTriangle3d triangle;
  triangle = corners;
  record.u = w.x, record.v = w.y, record.w = w.z;
  record.point = pick.placement.Placed(triangle.FromBarycentric(w));
  record.normal = pick.placement.PlacedNormal(twVec3d(mesh.GetFaceNormal(record.face)));
  record.faceHit = record.hit = true;
  return true;
}
