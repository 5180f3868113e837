/*
 * Estimates a curvature tensor on each face from the change of the vertex normals along its edges,
 * and adds it, weighted by area, to the sums at the face's corners. Apply builds a 3x3
 * least-squares system in the face's own frame, SolveLdlt solves it, and ProjectTensor carries the
 * result into each vertex's frame. The corner areas, vertex areas and vertex frames must already
 * be complete for the whole mesh when this walk starts.
 */
#include "ComputeCurvatureFunc.h"

#include "ComputeAreaWeightFunc.h"
#include "twAttributeIds.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twTriSet.h"

namespace {

using twFaceAttr::kTriples;
using twMeshTask::kCornerAreas;
using twMeshTask::kVertexAreas;
using twVertexAttr::kPositions;
// These hold tensor sums only until ComputePrincipalDirectionFunc overwrites them with k1, k2 and
// their product, so each run has to start them from zero again.
constexpr int kKu = 52;
constexpr int kKv = 53;
constexpr int kKuv = 54;
using twMeshTask::kFirstAxes;
using twMeshTask::kSecondAxes;
using twVertexAttr::kNormals;
// A vertex with no more area than this gets no tensor: its weights would be
// a division by (almost) nothing.
constexpr double kMinVertexArea = 1e-8;

// Solves the symmetric system w x = m by w = L D Lᵀ without pivoting; false
// when a pivot is not positive (the face spans no plane worth fitting).
bool SolveLdlt(const double w[3][3], const double m[3], double x[3])
{
  // Only the diagonal and lower triangle of w are read. The negated tests reject NaN pivots too,
  // and x stays unwritten on failure.
  const double d0 = w[0][0];
  if (!(d0 > 0.0))
    return false;
  const double l10 = w[1][0] / d0;
  const double l20 = w[2][0] / d0;
  const double d1 = w[1][1] - l10 * l10 * d0;
  if (!(d1 > 0.0))
    return false;
  const double l21 = (w[2][1] - l20 * l10 * d0) / d1;
  const double d2 = w[2][2] - l20 * l20 * d0 - l21 * l21 * d1;
  if (!(d2 > 0.0))
    return false;
  const double y0 = m[0];
  const double y1 = m[1] - l10 * y0;
  const double y2 = m[2] - l20 * y0 - l21 * y1;
  // Back substitution runs from the last unknown up, since each earlier one needs those after it.
  x[2] = y2 / d2;
  x[1] = y1 / d1 - l21 * x[2];
  x[0] = y0 / d0 - l10 * x[1] - l20 * x[2];
  return true;
}

}  // namespace

// Expects u, v and the normal to be of unit length, with u across v. Only the part of each axis
// along p, the new normal's component in the old plane, changes. Opposite normals would make 1 + d
// zero, so there both axes are just negated. A zero normal leaves the frame as it is.
void ComputeCurvatureFunc::RotateFrame(twVec3d& u, twVec3d& v, const twVec3d& normal)
{
  const twVec3d n = u.Cross(v);
  const double d = n.Dot(normal);
  if (d <= -1.0) {
    u = -u;
    v = -v;
    return;
  }
  const twVec3d p = normal - n * d;
  const twVec3d q = (n + normal) / (1.0 + d);
  u -= q * u.Dot(p);
  v -= q * v.Dot(p);
}

// Tensors are ordered ku, kuv, kv here, unlike the attribute numbers. The axes come by value
// because RotateFrame turns them into the face's plane first. For u = b and v = -t the result is
// kv, -kuv, ku.
void ComputeCurvatureFunc::ProjectTensor(const twVec3d& t, const twVec3d& b, const double tensor[3], twVec3d u,
                                         twVec3d v, double out[3])
{
  RotateFrame(u, v, t.Cross(b));
  const double a = u.Dot(t), bb = u.Dot(b), c = v.Dot(t), d = v.Dot(b);
  const double ku = tensor[0], kuv = tensor[1], kv = tensor[2];
  out[0] = ku * a * a + kuv * 2.0 * a * bb + kv * bb * bb;
  out[1] = ku * a * c + kuv * (a * d + c * bb) + kv * bb * d;
  out[2] = ku * c * c + kuv * 2.0 * c * d + kv * d * d;
}

twVec3d ComputeCurvatureFunc::NormalOf(int vertex) const
{
  if (normals_)
    return twVec3d(normals_[vertex]);
  // The packed normals are read through the set; without either form
  // there is nothing to read (the getter would touch a missing array).
  return packedNormals_ ? twVec3d(vertexSet->GetNormal(vertex, 0)) : twVec3d();
}

void ComputeCurvatureFunc::Begin()
{
  positions_ = nullptr;
  normals_ = nullptr;
  packedNormals_ = false;
  triples_ = nullptr;
  cornerAreas_ = nullptr;
  vertexAreas_ = nullptr;
  firstAxes_ = secondAxes_ = nullptr;
  ku_ = kv_ = kuv_ = nullptr;
  if (!vertexSet || !faceSet)
    return;
  for (int id : {kKu, kKv, kKuv}) {
    vertexSet->CreateAttribute(id);
    vertexSet->FillAttribute(id, 0);
  }
  positions_ = vertexSet->GetAttributeArrayVec3f(kPositions);
  normals_ = vertexSet->HasAttribute(kNormals) ? vertexSet->GetAttributeArrayVec3f(kNormals) : nullptr;
  packedNormals_ = !normals_ && vertexSet->HasNormals(0);
  triples_ = static_cast<const int*>(faceSet->GetAttributeData(kTriples));
  // The areas come from ComputeAreaWeightFunc and the axes from InitCurvatureCoordFunc; if one of
  // these arrays is null, Apply does nothing.
  cornerAreas_ = faceSet->GetAttributeArrayVec3f(kCornerAreas);
  vertexAreas_ = vertexSet->GetAttributeArrayFloat(kVertexAreas);
  firstAxes_ = vertexSet->GetAttributeArrayVec3f(kFirstAxes);
  secondAxes_ = vertexSet->GetAttributeArrayVec3f(kSecondAxes);
  ku_ = vertexSet->GetAttributeArrayFloat(kKu);
  kv_ = vertexSet->GetAttributeArrayFloat(kKv);
  kuv_ = vertexSet->GetAttributeArrayFloat(kKuv);
}

void ComputeCurvatureFunc::Apply(int face)
{
  if (!positions_ || !triples_ || !cornerAreas_ || !vertexAreas_ || !firstAxes_ || !secondAxes_ || !ku_ || !kv_ ||
      !kuv_)
    return;
  const int* corners = triples_ + 3 * face;
  if (ComputeAreaWeightFunc::IsDegenerate(positions_[corners[0]], positions_[corners[1]], positions_[corners[2]]))
    return;
  twVec3d p[3], n[3], e[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = twVec3d(positions_[corners[i]]);
    n[i] = NormalOf(corners[i]);
  }
  e[0] = p[2] - p[1];
  e[1] = p[0] - p[2];
  e[2] = p[1] - p[0];
  const twVec3d t = e[0].Normalized();
  // b lies in the face across t, and t x b is the face normal, the plane ProjectTensor turns the
  // vertex frames into.
  const twVec3d b = e[0].Cross(e[1]).Cross(t).Normalized();

  double w[3][3] = {};
  double m[3] = {};
  for (int j = 0; j < 3; ++j) {
    const double u = e[j].Dot(t);
    const double v = e[j].Dot(b);
    w[0][0] += u * u;
    w[0][1] += u * v;
    w[2][2] += v * v;
    // Edge j runs from corner j+1 to corner j+2, and the normals are subtracted in the same order.
    // Each edge asks for dnu = ku * u + kuv * v and dnv = kuv * u + kv * v. On a sphere of radius
    // 2 with outward normals dn is half the edge, so ku = kv = 0.5 and kuv = 0.
    const twVec3d dn = n[(j + 2) % 3] - n[(j + 1) % 3];
    const double dnu = dn.Dot(t);
    const double dnv = dn.Dot(b);
    m[0] += dnu * u;
    m[1] += dnu * v + dnv * u;
    m[2] += dnv * v;
  }
  // Completes the symmetric matrix, including the lower entries SolveLdlt reads; the ku-kv entries
  // stay 0 because no equation holds both.
  w[1][1] = w[0][0] + w[2][2];
  w[1][2] = w[0][1];
  w[1][0] = w[0][1];
  w[2][1] = w[1][2];
  double tensor[3];  // ku, kuv, kv
  if (!SolveLdlt(w, m, tensor))
    return;

  const twVec3f& areas = cornerAreas_[face];
  for (int j = 0; j < 3; ++j) {
    const int vertex = corners[j];
    const double vertexArea = vertexAreas_[vertex];
    if (!(vertexArea > kMinVertexArea))
      continue;
    double local[3];
    ProjectTensor(t, b, tensor, twVec3d(firstAxes_[vertex]), twVec3d(secondAxes_[vertex]), local);
    // The weight is this face's part of the vertex total: a corner area of 0.125 at a vertex with
    // 0.5 counts for a quarter.
    const double weight = areas[j] / vertexArea;
    ku_[vertex] += static_cast<float>(local[0] * weight);
    kuv_[vertex] += static_cast<float>(local[1] * weight);
    kv_[vertex] += static_cast<float>(local[2] * weight);
  }
}
