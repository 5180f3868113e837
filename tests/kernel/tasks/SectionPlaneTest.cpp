// The plane that the plane-mesh intersection task puts through a start and
// an end point for its walks towards the end (operations 3, 8 and 9): it
// holds both points and leans the way the surface normals there point, on
// the stand-in kernel with normals chosen per point.

#include "FakeKernel.h"
#include "twTaskPlaneMeshIntersection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Normals by the point's element; a point without one gets none.
class NormalsDataBase : public FakeDataBaseMgr {
public:
  std::map<int, twVec3f> normals;

  bool GetSurfacePointAreaNormal(const ConstrainedPoint* p, int, float out[3], bool) override
  {
    const auto found = normals.find(p->element);
    const twVec3f n = found == normals.end() ? twVec3f(0.0f, 0.0f, 0.0f) : found->second;
    out[0] = n.x, out[1] = n.y, out[2] = n.z;
    return found != normals.end();
  }
};

ConstrainedPointEx Point(int element, const twVec3f& at)
{
  ConstrainedPointEx p;
  p.point.kind = 1;
  p.point.element = element;
  p.position[0] = at.x, p.position[1] = at.y, p.position[2] = at.z;
  return p;
}

TEST(SectionPlaneTest, ThePlaneHoldsBothPointsAndLeansWithTheirNormals)
{
  constexpr int kStart = 1, kEnd = 2, kNoNormal = 3;
  const twVec3f s(1.0f, 2.0f, 3.0f);
  const twVec3f e = s + twVec3f(2.0f, 0.0f, 0.0f);
  const struct {
    const char* name;
    twVec3f startNormal, endNormal;
    bool endHasNormal;
    twVec3d planeNormal;  // up to sign
  } cases[] = {
      {"both normals up: the plane stands on the surface", {0, 0, 1}, {0, 0, 1}, true, {0, 1, 0}},
      {"normals tilted towards y: the plane leans with them", {0, 1, 1}, {0, 1, 1}, true,
       twVec3d(0, 1, -1).Normalized()},
      {"normals along the chord: the plane is turned by a perpendicular", {1, 0, 0}, {1, 0, 0}, true, {0, 0, 1}},
      {"no normal at the end: the start's normal alone", {0, 0, 1}, {}, false, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApp app;
    NormalsDataBase database;
    app.dataBaseMgr = &database;
    database.normals[kStart] = c.startNormal;
    if (c.endHasNormal)
      database.normals[kEnd] = c.endNormal;
    twTaskPlaneMeshIntersection task;
    task.SetApp(&app);
    twPlane3d plane;
    ASSERT_TRUE(task.SectionPlaneFromPoints(Point(kStart, s), Point(c.endHasNormal ? kEnd : kNoNormal, e), plane));
    EXPECT_NEAR(plane.SignedDistance(twVec3d(s)), 0.0, 1e-9);
    EXPECT_NEAR(plane.SignedDistance(twVec3d(e)), 0.0, 1e-6);
    EXPECT_NEAR(std::fabs(plane.normal.Dot(c.planeNormal)), 1.0, 1e-6);
  }
}

TEST(SectionPlaneTest, CoincidentPointsGiveAPlaneButFail)
{
  FakeApp app;
  NormalsDataBase database;
  app.dataBaseMgr = &database;
  database.normals[1] = {0, 0, 1};
  database.normals[2] = {0, 0, 1};
  twTaskPlaneMeshIntersection task;
  task.SetApp(&app);
  const twVec3f at(1.0f, 2.0f, 3.0f);
  twPlane3d plane;
  EXPECT_FALSE(task.SectionPlaneFromPoints(Point(1, at), Point(2, at), plane));
  EXPECT_TRUE(std::isfinite(plane.normal.x) && std::isfinite(plane.normal.y) && std::isfinite(plane.normal.z));
  EXPECT_NEAR(plane.SignedDistance(twVec3d(at)), 0.0, 1e-9);
  EXPECT_NEAR(plane.normal.Dot(twVec3d(0, 0, 1)), 0.0, 1e-9) << "it holds the start's normal";
}

}  // namespace
