/*
 * Sets up two nested meshes for the morphing task, wraps the making and running of its records,
 * and measures the resulting surfaces. The constructor starts the host with the peers module,
 * empties that module's log, and then adds and designates the meshes. A test can take a record
 * from NewRecord, change it, and pass it to Run. The two measuring functions look at live elements
 * only and calculate in doubles.
 */
#include "MorphFixture.h"

#include "MeshTaskShapes.h"
#include "twAttributeTypes.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <cmath>

namespace {

using MorphAttr::kTentacles;

std::vector<std::string> Peers() { return {TW_TEST_MORPH_PEERS_PLUGIN}; }

struct Vec {
  double x, y, z;
};
Vec Of(const twVec3f& p) { return {p.x, p.y, p.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The point of triangle abc nearest p (regions of the triangle's Voronoi
// diagram, in doubles).
Vec ClosestOnTriangle(Vec p, Vec a, Vec b, Vec c)
{
  const Vec ab = b - a, ac = c - a, ap = p - a;
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  // Both projections are non-positive, so p lies behind corner a along both edges.
  if (d1 <= 0 && d2 <= 0)
    return a;
  const Vec bp = p - b;
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3)
    return b;
  // vc is the unscaled weight of c; when it is not positive, p lies beyond edge ab. For a (0,0,0),
  // b (2,0,0), c (0,2,0) and p (1,-1,0), d1 is 2, d3 is -2 and vc is -8, which gives the edge's
  // midpoint (1,0,0).
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0)
    return a + (d1 / (d1 - d3)) * ab;
  const Vec cp = p - c;
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6)
    return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0)
    return a + (d2 / (d2 - d6)) * ac;
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
  // What remains projects inside the triangle. Dividing by the sum turns vb and vc into weights;
  // the weight of a is implied by starting from a.
  const double denom = 1.0 / (va + vb + vc);
  return a + (vb * denom) * ab + (vc * denom) * ac;
}

}  // namespace

MorphScene::MorphScene(bool meshes) : host(Peers())
{
  ResetPeers();
  // Without meshes, source and target stay null and nothing is designated.
  if (!meshes)
    return;
  target = host.AddMesh(kTarget, Ellipsoid(16, 32), false);
  MeshShape sphere = MeshTaskShapes::Sphere(1.4f, 10, 20);
  // Turned a little, so that no source vertex lies on a ray through a
  // target vertex.
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  // A rotation about z keeps the radius at 1.4, outside the target's longest semi-axis of 1.2.
  for (auto& p : sphere.points)
    p = twVec3f(c * p.x - s * p.y, s * p.x + c * p.y, p.z);
  source = host.AddMesh(kSource, sphere, false);
  Meshes()->SetPrimaryMeshIndex(kSource);
  Meshes()->SetSecondaryMeshIndex(kTarget);
}

MeshShape MorphScene::Ellipsoid(int rings, int segments)
{
  MeshShape shape = MeshTaskShapes::Sphere(1.0f, rings, segments);
  // Only positions are scaled, and by positive factors, so the sphere's faces and their winding
  // stay valid.
  for (auto& p : shape.points)
    p = twVec3f(p.x, 0.8f * p.y, 1.2f * p.z);
  return shape;
}

MorphScene::Record MorphScene::NewRecord(int scope, int operation)
{
  Record record(dynamic_cast<twTaskDataCMeshMorph*>(host.NewRecord(kTask)));
  if (record) {
    // The scope goes into the header's opCode, the operation into the morph record's own field.
    record->opCode = scope;
    record->operation = operation;
  }
  return record;
}

// The temporary record lives until the run returns and is then released; use the other overload to
// inspect it afterwards.
bool MorphScene::Run(int scope, int operation) { return Run(NewRecord(scope, operation)); }

bool MorphScene::Run(const Record& record) { return record && host.Run(kTask, record.get()); }

std::string MorphScene::PeerRuns()
{
  // The log is copied, so a later reset does not change the returned text.
  auto runs = reinterpret_cast<std::string* (*)()>(host.ModuleExport("twTestMorphPeers.so", "TestPeerRuns"));
  return runs ? *runs() : std::string("(no peers)");
}

void MorphScene::ResetPeers()
{
  if (auto reset = reinterpret_cast<void (*)()>(host.ModuleExport("twTestMorphPeers.so", "TestResetPeers")))
    reset();
}

twPointSet* MorphScene::Vertices(twTriMesh* mesh) { return mesh ? mesh->GetPointSetSlot(0) : nullptr; }

ConstrainedPointEx* MorphScene::Tentacles(twTriMesh* mesh)
{
  twPointSet* vertices = Vertices(mesh);
  return vertices ? static_cast<ConstrainedPointEx*>(vertices->GetAttributeData(kTentacles)) : nullptr;
}

double SurfaceDistance(twTriMesh* mesh, const twVec3f& p, twVec3f* nearest)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();
  // With no live face this start value survives, giving a distance of 1e150 and the origin as the
  // nearest point.
  double best = 1e300;
  Vec at{0, 0, 0};
  const Vec q = Of(p);
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* c = faces->GetFaceVertices(f);
    const Vec x = ClosestOnTriangle(q, Of(*vertices->GetPoint(c[0])), Of(*vertices->GetPoint(c[1])),
                                    Of(*vertices->GetPoint(c[2])));
    const double d = Dot(x - q, x - q);
    // Squared distances suffice for choosing the nearest; on a tie the lower face number wins.
    if (d < best) {
      best = d;
      at = x;
    }
  }
  if (nearest)
    *nearest = twVec3f(float(at.x), float(at.y), float(at.z));
  return std::sqrt(best);
}

double Diagonal(twTriMesh* mesh)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // The box starts inside out so that the first live vertex sets both corners. For the scene's
  // target the sides are 2, 1.6 and 2.4, a diagonal of about 3.51.
  Vec lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  for (int i = 0; i < vertices->GetNumElements(); ++i) {
    if (!vertices->IsElementUsed(i))
      continue;
    const Vec p = Of(*vertices->GetPoint(i));
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const Vec d = hi - lo;
  return std::sqrt(Dot(d, d));
}
