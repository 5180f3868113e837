/*
 * Computes volume, area, mean edge length, dihedral angles and point-in-face tests of a mesh,
 * scales its vertices about a centre, and decides whether a triangle is too flat to count as a
 * face. The whole-mesh sums fetch the raw arrays once, skip unused faces and invalid triples, and
 * return 0 when an array is absent. Single-face queries share one bounds-checked triangle read and
 * report failure as false. Only the scaling writes to the mesh; nothing is cached between calls.
 */
#include "twMeshMeasures.h"

#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// Triangles at least this elongated are slivers: a point test on them
// answers by rounding noise.
constexpr float kMaxInsideAspect = 1e10f;
// Rounding in float normals can push their dot product past 1, where acos gives NaN. This limit
// snaps angles within about 0.00014 radians of 0 or pi before acos is reached.
constexpr double kFlatDot = 0.99999999;
// A height below this share of the longest side is no height.
constexpr double kFlatHeight = 1e-6;
// Positions are floats: a corner within this many float steps of the
// coordinates' magnitude from the opposite side may lie on it.
constexpr double kRoundingSteps = 8.0 * 1.1920928955078125e-7;

// The arrays of a face walk over the raw arrays: nothing of it is usable
// when `valid` is false.
struct MeasureArrays {
  int faceCount = 0;
  int vertexCount = 0;
  const uint8_t* faceFlags = nullptr;
  const int* triples = nullptr;
  const twVec3f* positions = nullptr;
  bool valid = false;
};

MeasureArrays ReadMeasureArrays(twTriMeshImpl& mesh)
{
  MeasureArrays a;
  twPointSet* vertices = mesh.VertexSet();
  twTriSetImpl* faces = mesh.FaceSet();
  if (!vertices || !faces)
    return a;
  a.faceCount = faces->GetNumElements();
  a.vertexCount = vertices->GetNumElements();
  a.faceFlags = faces->GetAttributeArrayUChar(0);
  a.triples = static_cast<const int*>(faces->GetAttributeData(twTriSetImpl::kVertices));
  a.positions = vertices->GetAttributeArrayVec3f(twTriMeshImpl::kPositions);
  a.valid = a.faceFlags && a.triples && a.positions;
  return a;
}

// Visits the corners of every used face whose vertices lie in the array.
template <class Visit>
void ForEachLiveTriangle(const MeasureArrays& a, Visit visit)
{
  for (int f = 0; f < a.faceCount; ++f) {
    const int* t = a.triples + 3 * f;
    if (!(a.faceFlags[f] & twIndexedSetImpl::kUsed) || !twTriSetImpl::IsValidTriple(t, a.vertexCount))
      continue;
    visit(a.positions[t[0]], a.positions[t[1]], a.positions[t[2]]);
  }
}

}  // namespace

double twMeshMeasures::GetVolume()
{
  const MeasureArrays a = ReadMeasureArrays(mesh_);
  if (!a.valid)
    return 0.0;
  double sum = 0.0;
  ForEachLiveTriangle(a, [&sum](const twVec3f& pa, const twVec3f& pb, const twVec3f& pc) {
    // The cross product is twice the face's area vector, and its dot product with any point of the
    // face's plane is six times the signed tetrahedron volume, hence the final division by 6.
    // Corners (1,0,0), (0,1,0), (0,0,1) give n = (1,1,1) and a term of 1, so a volume of 1/6.
    // Reversing the winding flips the sign, so faces must be wound consistently.
    const twVec3f n = (pb - pa).Cross(pc - pa);
    const twVec3f c = (pa + pb + pc) * 0.33333334f;
    sum += double(c.x) * n.x + double(c.y) * n.y + double(c.z) * n.z;
  });
  return sum / 6.0;
}

double twMeshMeasures::GetSurfaceArea()
{
  const MeasureArrays a = ReadMeasureArrays(mesh_);
  if (!a.valid)
    return 0.0;
  double sum = 0.0;
  ForEachLiveTriangle(a, [&sum](const twVec3f& pa, const twVec3f& pb, const twVec3f& pc) {
    sum += twTriangle3f(pa, pb, pc).GetArea();
  });
  return sum;
}

bool twMeshMeasures::ReadTriangle(int face, twTriangle3f& out, int positionAttribute)
{
  twPointSet* vertices = mesh_.VertexSet();
  twTriSetImpl* faces = mesh_.FaceSet();
  // The unsigned cast turns a negative face index into a huge one, so one comparison rejects both
  // ends of the range. On any failure `out` is left untouched.
  if (!vertices || !faces || static_cast<uint32_t>(face) >= static_cast<uint32_t>(faces->GetNumElements()) ||
      !faces->HasAttribute(twTriSetImpl::kVertices))
    return false;
  const twVec3f* positions = vertices->GetAttributeArrayVec3f(positionAttribute);
  const int* t = faces->GetFaceVertices(face);
  if (!positions || !twTriSetImpl::IsValidTriple(t, vertices->GetNumElements()))
    return false;
  out = twTriangle3f(positions[t[0]], positions[t[1]], positions[t[2]]);
  return true;
}

bool twMeshMeasures::GetFaceTriangle(int face, twTriangle3f& out, int positionAttribute)
{
  twTriSetImpl* faces = mesh_.FaceSet();
  // The use flag is tested here because ReadTriangle ignores it; IsPointInFace calls ReadTriangle
  // directly and so also answers for unused slots.
  if (!faces || !faces->IsElementUsed(face))
    return false;
  return ReadTriangle(face, out, positionAttribute);
}

bool twMeshMeasures::IsPointInFace(int face, const twVec3f& p, int positionAttribute)
{
  twTriangle3f t;
  if (!ReadTriangle(face, t, positionAttribute))
    return false;
  return t.GetAspectRatio() < kMaxInsideAspect && t.Contains(p);
}

double twMeshMeasures::GetDihedralAngle(int va, int vb)
{
  int f[2];
  // A negative entry is a hole id, not a face, and has no normal. A boundary edge therefore
  // reports 0, the same as a flat one.
  if (!mesh_.FindEdgeFaces(va, vb, f) || f[0] < 0 || f[1] < 0)
    return 0.0;
  const twVec3f n0 = mesh_.GetFaceNormal(f[0]);
  const twVec3f n1 = mesh_.GetFaceNormal(f[1]);
  const double d = double(n0.x) * n1.x + double(n0.y) * n1.y + double(n0.z) * n1.z;
  if (d > kFlatDot)
    return 0.0;
  if (d < -kFlatDot)
    return std::numbers::pi;
  // This is the angle between the two normals, not the one enclosed by the faces: perpendicular
  // faces give pi/2, coplanar ones 0.
  return std::acos(d);
}

void twMeshMeasures::ScaleVertices(double factor, const twVec3f& centre)
{
  twPointSet* vertices = mesh_.VertexSet();
  if (!vertices || !vertices->HasAttribute(twTriMeshImpl::kPositions))
    return;
  const auto f = static_cast<float>(factor);
  const int count = vertices->GetNumElements();
  for (int v = 0; v < count; ++v) {
    if (!vertices->IsElementUsed(v))
      continue;
    const twVec3f p = *vertices->GetPoint(v);
    const twVec3f scaled(centre.x + f * (p.x - centre.x), centre.y + f * (p.y - centre.y),
                         centre.z + f * (p.z - centre.z));
    vertices->SetPointV(v, &scaled);
  }
}

bool twMeshMeasures::IsFlatTriangle(const twVec3f& a, const twVec3f& b, const twVec3f& c)
{
  const twVec3d pa(a), pb(b), pc(c);
  const twVec3d ab = pb - pa, bc = pc - pb, ca = pa - pc;
  const double longest = std::sqrt(std::max({ab.LengthSquared(), bc.LengthSquared(), ca.LengthSquared()}));
  const double doubled = ab.Cross(pc - pa).Length();
  // Coincident corners make the longest side 0, so this must come before the division by it. NaN
  // or infinite coordinates also count as flat.
  if (!std::isfinite(doubled) || !std::isfinite(longest) || !(longest > 0.0))
    return true;
  double magnitude = 0.0;
  for (const twVec3d* p : {&pa, &pb, &pc})
    magnitude = std::max({magnitude, std::fabs(p->x), std::fabs(p->y), std::fabs(p->z)});
  const double height = doubled / longest;
  // The second test matters far from the origin: at coordinates near 1000 the rounding bound is
  // about 0.00095, so a height of 0.0005 on a side of 1 is flat although it passes the first test.
  return height <= kFlatHeight * longest || height <= kRoundingSteps * magnitude;
}

bool twMeshMeasures::FaceHasArea(twPointSet& vertices, int a, int b, int c)
{
  // Repeated indices are rejected before any position is read. The results of GetPoint are
  // dereferenced, so each index must name a vertex that has a position.
  return a != b && b != c && a != c &&
         !IsFlatTriangle(*vertices.GetPoint(a), *vertices.GetPoint(b), *vertices.GetPoint(c));
}

double twMeshMeasures::MeanEdgeLength()
{
  const MeasureArrays a = ReadMeasureArrays(mesh_);
  if (!a.valid)
    return 0.0;
  double total = 0.0;
  int64_t count = 0;
  // ForEachLiveTriangle hands out positions only, while the edge test below compares vertex
  // indices, so the walk is written out here.
  for (int f = 0; f < a.faceCount; ++f) {
    const int* t = a.triples + 3 * f;
    if (!(a.faceFlags[f] & twIndexedSetImpl::kUsed) || !twTriSetImpl::IsValidTriple(t, a.vertexCount))
      continue;
    // An interior edge runs one way in each of its faces: measured only
    // from the face where it runs from the higher index down, it counts once.
    for (int k = 0; k < 3; ++k) {
      // Face (5, 2, 7) contributes 5-2 and 7-5 but skips 2-7, which a consistently wound neighbour
      // runs as 7-2.
      const int from = t[k];
      const int to = t[(k + 1) % 3];
      if (from <= to)
        continue;
      total += (a.positions[from] - a.positions[to]).Length();
      ++count;
    }
  }
  return count > 0 ? total / static_cast<double>(count) : 0.0;
}
