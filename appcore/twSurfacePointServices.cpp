// Surface points across managers.  Mesh points (kinds 1-3) are evaluated
// by their mesh (twPolySurface / twTriMesh); this class adds what needs
// the scene: the object transform, point-set points, the faces a point
// touches, interpolation between two picks, and the texture coordinates
// and colours that texture painting and colour picking read.
//
// Texture data of a mesh: per-vertex UV layers 352 + k with byte weights
// 413 + k and an image per layer, a second UV family 474 + k, per-corner
// UVs (face attribute 40 indexing UV point set A), a 64-bit layer mask per
// face (face attribute 8) and vertex colours (attribute 33).

#include "twSurfacePointServices.h"

#include "twAppearance.h"
#include "twCurveMgr.h"
#include "tw2DImageMgr.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTriangle3d.h"
#include "twXformf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kExplicit = 0;
constexpr uint8_t kVertex = 1;
constexpr uint8_t kEdge = 2;
constexpr uint8_t kFace = 3;
constexpr uint8_t kNoPoint = 4;
constexpr uint8_t kCurve = 5;
constexpr uint8_t kCloudPoint = 8;
constexpr uint8_t kPickedPosition = 110;
constexpr uint8_t kUnhandled = 255;

constexpr int kPositions = 27;
constexpr int kElementNumbers = 12;
constexpr int kLayerMasks = 8;
constexpr int kCornerUVs = 40;
constexpr int kColours = 33;
constexpr int kLayerUVs = 352;
constexpr int kLayerWeights = 413;
constexpr int kLayerUVs2 = 474;
constexpr int kLastLayer = 60;
constexpr double kByteToUnit = 0.00392156862745098;

bool IsMeshKind(uint8_t kind) { return kind == kVertex || kind == kEdge || kind == kFace; }

void PrintUnhandled() { std::printf("Unhandled point type\n"); }

ConstrainedPoint NoSurfacePoint() { return ConstrainedPoint{}; }

void Store(const twVec3f& v, float out[3])
{
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

twXformf TransformOf(twTriMesh& mesh)
{
  twXformf xf;
  mesh.GetTransform(xf.m, 0);
  return xf;
}

twXformf TransformOf(twPointSet& set)
{
  twXformf xf;
  set.GetTransform(xf.m, 0);
  return xf;
}

// Whether the face belongs to UV layer `bit`: a mask of 0 or all ones
// marks a face that was never sorted into layers.
bool PassesLayerMask(twTriSet* faces, int face, uint64_t bit)
{
  if (face < 0 || !faces->HasAttribute(kLayerMasks) || !faces->IsElementUsed(face))
    return false;
  const int64_t mask = faces->GetValueInt64(kLayerMasks, face);
  return mask != 0 && mask != -1 && (static_cast<uint64_t>(mask) & bit) != 0;
}

// Pulls the corners of a face that straddles the wrap of a tiled range
// onto one side of it, so the blend runs through the face and not back
// across the whole texture.
void FixSeam(float* c0, float* c1, float* c2, float centre, float period)
{
  const float lo = std::min({*c0, *c1, *c2});
  const float hi = std::max({*c0, *c1, *c2});
  if (hi - lo <= period * 0.5f)
    return;
  for (float* c : {c0, c1, c2})
    if (*c < centre)
      *c += period;
}

// A NaN (a point with NaN weights blends to one) has no byte to convert
// to: it reads as 0.
unsigned char TruncateToByte(double value)
{
  return value > 0.0 ? static_cast<unsigned char>(std::min(value, 255.0)) : 0;
}

}  // namespace

// --- Lookups -----------------------------------------------------------------------------------

twTriMesh* twSurfacePointServices::MeshOf(const ConstrainedPoint& p)
{
  twSurfaceMgr* meshes = database_.GetSurfaceMgr();
  return meshes ? meshes->GetMesh(p.meshId) : nullptr;
}

twPointSet* twSurfacePointServices::PointSetOf(const ConstrainedPoint& p)
{
  twPointMgr* points = database_.GetPointMgr();
  return points ? points->GetPointSet(p.meshId) : nullptr;
}

twTriMesh* twSurfacePointServices::LiveMeshPoint(const ConstrainedPoint* p, Blend& blend)
{
  if (!p || !IsMeshKind(p->kind))
    return nullptr;
  twTriMesh* mesh = MeshOf(*p);
  if (!mesh || !mesh->IsSurfacePointValid(*p))
    return nullptr;
  switch (p->kind) {
  case kVertex: blend = {1, {p->element}, {1.0f}}; break;
  case kEdge: blend = {2, {p->element, p->edge.vertex}, {p->edge.t, 1.0f - p->edge.t}}; break;
  default: {
    const int* t = mesh->GetTriSet()->GetFaceVertices(p->element);
    blend = {3, {t[0], t[1], t[2]}, {p->face.u, p->face.v, 1.0f - p->face.u - p->face.v}};
    break;
  }
  }
  return mesh;
}

twImage* twSurfacePointServices::FindImage(int imageId)
{
  // Asked first, so that a missing image prints nothing.
  tw2DImageMgr* images = database_.Get2DImageMgr();
  return images && images->HasImage(imageId) ? images->GetImage(imageId) : nullptr;
}

// --- Validity and position ---------------------------------------------------------------------

bool twSurfacePointServices::IsSurfacePointValid(const ConstrainedPoint* p)
{
  if (!p)
    return false;
  switch (p->kind) {
  case kExplicit: return true;
  case kVertex:
  case kEdge:
  case kFace: {
    twTriMesh* mesh = MeshOf(*p);
    return mesh && mesh->IsSurfacePointValid(*p);
  }
  case kNoPoint: return false;
  case kCurve: return false;  // no curve manager is offered
  case kCloudPoint: {
    twPointSet* set = PointSetOf(*p);
    return set && set->IsElementUsed(p->element);
  }
  default: PrintUnhandled(); return false;
  }
}

bool twSurfacePointServices::MapSurfacePointObject(ConstrainedPoint* p)
{
  if (!p)
    return false;
  if (p->kind == kExplicit)
    return true;
  if (p->kind == kCurve) {
    twCurveMgr* curves = database_.GetCurveMgr();
    if (!curves)
      return false;
    p->meshId = curves->MapObjectIndex(p->meshId);
    return true;
  }
  if (!IsMeshKind(p->kind))
    return false;
  twSurfaceMgr* meshes = database_.GetSurfaceMgr();
  if (!meshes)
    return false;
  p->meshId = meshes->GetMeshLink(p->meshId);
  return true;
}

bool twSurfacePointServices::MakeSurfacePointExplicit(ConstrainedPoint* p, bool applyTransform)
{
  if (!p)
    return false;
  if (p->kind == kExplicit)
    return true;
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  const bool found = GetPickPosition(p, xyz, 0, applyTransform);
  *p = ConstrainedPoint::Explicit({xyz[0], xyz[1], xyz[2]});
  return found;
}

bool twSurfacePointServices::GetPickPosition(const ConstrainedPoint* p, float out[3], int posAttr,
                                             bool applyTransform)
{
  if (!p)
    return false;
  switch (p->kind) {
  case kExplicit:
  case kPickedPosition: Store(p->ExplicitPosition(), out); return true;
  case kVertex:
  case kEdge:
  case kFace: {
    if (!database_.GetSurfaceMgr()) {
      Store({}, out);
      return false;
    }
    twTriMesh* mesh = MeshOf(*p);
    if (!mesh)
      return false;
    twVec3f position;
    const bool found = mesh->GetSurfacePointPosition(*p, position, posAttr);
    if (found && applyTransform)
      position = TransformOf(*mesh).TransformPoint(position);
    Store(position, out);
    return found;
  }
  case kCurve: Store({}, out); return false;
  case kCloudPoint: {
    twPointSet* set = PointSetOf(*p);
    if (!set || !set->IsElementUsed(p->element) || !set->HasAttribute(kPositions))
      return false;
    twVec3f position = *set->GetPoint(p->element);
    if (applyTransform)
      position = TransformOf(*set).TransformPoint(position);
    Store(position, out);
    return true;
  }
  case kNoPoint: Store({}, out); return false;
  default:
    PrintUnhandled();
    Store({}, out);
    return false;
  }
}

// --- Normals -------------------------------------------------------------------------------------

bool twSurfacePointServices::Normal(const ConstrainedPoint* p, float out[3], bool applyTransform, NormalKind kind,
                                    int rings)
{
  Store({}, out);
  if (!p)
    return false;
  if (p->kind == kCloudPoint) {
    twPointSet* set = PointSetOf(*p);
    if (!set || !set->HasNormals(0) || !set->IsElementUsed(p->element))
      return false;
    Store(set->GetNormal(p->element, 0), out);
    return true;
  }
  if (!IsMeshKind(p->kind))
    return false;  // explicit points have no normal; curves have no manager
  twTriMesh* mesh = MeshOf(*p);
  if (!mesh)
    return false;
  twVec3f normal;
  bool found = false;
  switch (kind) {
  case NormalKind::kInterpolated: found = mesh->GetSurfacePointNormal(*p, normal); break;
  case NormalKind::kSum: found = mesh->GetSurfacePointRawNormal(*p, normal); break;
  case NormalKind::kArea: found = mesh->GetSurfacePointAverageNormal(*p, normal, rings); break;
  }
  if (found && applyTransform)
    normal = TransformOf(*mesh).TransformVectorByValue(normal);
  Store(normal, out);
  return found;
}

bool twSurfacePointServices::GetSurfacePointNormal(const ConstrainedPoint* p, float out[3], bool applyTransform)
{
  return Normal(p, out, applyTransform, NormalKind::kInterpolated, 0);
}

bool twSurfacePointServices::GetSurfacePointNormalSum(const ConstrainedPoint* p, float out[3], bool applyTransform)
{
  return Normal(p, out, applyTransform, NormalKind::kSum, 0);
}

bool twSurfacePointServices::GetSurfacePointAreaNormal(const ConstrainedPoint* p, int rings, float out[3],
                                                       bool applyTransform)
{
  return Normal(p, out, applyTransform, NormalKind::kArea, rings);
}

// --- Faces and numbers ---------------------------------------------------------------------------

void twSurfacePointServices::CollectFaces(const ConstrainedPoint& p, std::set<int>& out)
{
  if (!IsMeshKind(p.kind))
    return;
  twTriMesh* mesh = MeshOf(p);
  if (!mesh || !mesh->GetTriSet())
    return;
  // Hole ids stand in fans and edge pairs too; they are no faces, and a
  // caller flagging them would write outside the face set.
  switch (p.kind) {
  case kVertex:
    for (int f : mesh->GetVertexFaces(p.element))
      if (f >= 0)
        out.insert(f);
    break;
  case kEdge: {
    int faces[2] = {-1, -1};
    mesh->FindEdgeFaces(p.element, p.edge.vertex, faces);
    for (int f : faces)
      if (f >= 0)
        out.insert(f);
    break;
  }
  default:
    if (mesh->GetTriSet()->IsElementUsed(p.element))
      out.insert(p.element);
    break;
  }
}

const std::set<int>* twSurfacePointServices::GetFacesAtSurfacePoint(const ConstrainedPoint* p)
{
  faceScratch_.clear();
  if (p)
    CollectFaces(*p, faceScratch_);
  return &faceScratch_;
}

void twSurfacePointServices::SetFaceFlagAtPoint(const ConstrainedPoint* p, int bit)
{
  if (!p)
    return;
  std::set<int> faces;
  CollectFaces(*p, faces);
  if (faces.empty())
    return;
  twTriSet* set = MeshOf(*p)->GetTriSet();
  for (int f : faces)
    set->SetElementFlagBit(f, bit);
}

void twSurfacePointServices::NumberSurfacePoint(ConstrainedPoint* p)
{
  if (!p || !IsMeshKind(p->kind))
    return;
  twTriMesh* mesh = MeshOf(*p);
  if (!mesh)
    return;
  // An element that is gone has no number; the record keeps its index.
  const auto number = [](twIndexedSet* set, int32_t& element) {
    if (set && set->HasAttribute(kElementNumbers) && set->IsElementUsed(element))
      element = static_cast<int32_t>(set->GetAttr12Value(element));
  };
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  switch (p->kind) {
  case kEdge:
    number(vertices, p->edge.vertex);
    number(vertices, p->element);
    break;
  case kFace: number(mesh->GetTriSet(), p->element); break;
  default: number(vertices, p->element); break;
  }
}

// --- Interpolation -------------------------------------------------------------------------------

ConstrainedPoint twSurfacePointServices::InterpolateSurfacePoints(const ConstrainedPoint& a,
                                                                  const ConstrainedPoint& b, float t)
{
  // Two explicit points need no mesh.
  if (a.kind == kExplicit && b.kind == kExplicit) {
    const twVec3f pa = a.ExplicitPosition();
    const twVec3f pb = b.ExplicitPosition();
    return ConstrainedPoint::Explicit(pa + t * (pb - pa));
  }

  // The base record is the point whose element the result is expressed on.
  ConstrainedPoint base;
  bool faceCase = false;
  if (a.kind == kFace) {
    base = a;
    faceCase = true;
  } else if (b.kind == kFace) {
    base = b;
    faceCase = true;
  } else if (a.kind == kEdge && b.kind == kEdge) {
    base = a;
    // The same edge names the same vertices (two edges of one face on one
    // hole have the same pair of elements too).  Otherwise only a face
    // both edges border can carry the result: a hole beside both is no
    // face, and edges that share none have no element in common.
    if (a.element != b.element || a.edge.vertex != b.edge.vertex) {
      twTriMesh* mesh = MeshOf(a);
      if (!mesh)
        return NoSurfacePoint();
      int f[2] = {-1, -1};
      int g[2] = {-1, -1};
      mesh->FindEdgeFaces(a.element, a.edge.vertex, f);
      mesh->FindEdgeFaces(b.element, b.edge.vertex, g);
      const auto shared = [&g](int face) { return face >= 0 && (face == g[0] || face == g[1]); };
      const int common = shared(f[0]) ? f[0] : shared(f[1]) ? f[1] : -1;
      if (common < 0)
        return NoSurfacePoint();
      base.kind = kFace;
      base.element = common;
      faceCase = true;
    }
  } else if (a.kind == kEdge && b.kind == kVertex) {
    base = a;
  } else if (a.kind == kVertex && b.kind == kEdge) {
    base = b;
  } else {
    // Two vertices, or an explicit point with a vertex or an edge point,
    // share no element to express the result on.
    return NoSurfacePoint();
  }

  // In the mesh's own coordinates, where its triangles and edges are: the
  // result names elements, not a place in the scene.
  float pa[3];
  float pb[3];
  if (!GetPickPosition(&a, pa, 0, false) || !GetPickPosition(&b, pb, 0, false))
    return NoSurfacePoint();
  const twVec3f from(pa[0], pa[1], pa[2]);
  const twVec3f to(pb[0], pb[1], pb[2]);
  const twVec3f at = from + t * (to - from);

  twTriMesh* mesh = MeshOf(base);
  if (!mesh)
    return NoSurfacePoint();
  if (faceCase) {
    // A face that cannot be built (gone, or a hole id) gives no surface
    // point rather than a face record holding an edge's words.
    twTriangle3f triangle;
    if (!mesh->GetFaceTriangle(base.element, triangle, kPositions))
      return NoSurfacePoint();
    twTriangle3d face;
    face = triangle;
    const twVec3d w = face.GetBarycentric(twVec3d(at), true);
    ConstrainedPoint result{};
    result.kind = kFace;
    result.meshId = base.meshId;
    result.element = base.element;
    result.face = {static_cast<float>(w.x), static_cast<float>(w.y)};
    return result;
  }
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (!vertices || !vertices->IsElementUsed(base.element) || !vertices->IsElementUsed(base.edge.vertex))
    return NoSurfacePoint();
  const twVec3f p1 = *vertices->GetPoint(base.element);
  const twVec3f p2 = *vertices->GetPoint(base.edge.vertex);
  const float length = (p1 - p2).Length();
  // A collapsed edge is one place: its second end.
  base.edge.t = length > 0.0f ? (at - p2).Length() / length : 0.0f;
  return base;
}

// --- Texture coordinates -------------------------------------------------------------------------

bool twSurfacePointServices::GetSurfacePointUV2(const ConstrainedPoint* p, float uv[2], int layer)
{
  Blend blend;
  twTriMesh* mesh = layer == 0 ? LiveMeshPoint(p, blend) : nullptr;
  if (!mesh)
    return false;
  // A vertex on a seam of the second corner set has several coordinates
  // and names no single one.
  twVec2f mixed(0.0f, 0.0f);
  for (int i = 0; i < blend.count; ++i) {
    twUVSet found;
    mesh->GetVertexCornerUVs2(found, blend.vertex[i]);
    if (found.size() != 1)
      return false;
    mixed += blend.weight[i] * *found.begin();
  }
  uv[0] = mixed.x;
  uv[1] = mixed.y;
  return true;
}

bool twSurfacePointServices::CornerUV(twTriMesh* mesh, const ConstrainedPoint& p, twVec2f& uv)
{
  if (p.kind == kEdge) {
    int faces[2] = {-1, -1};
    mesh->FindEdgeFaces(p.element, p.edge.vertex, faces);
    const int face = faces[1] >= 0 ? faces[1] : faces[0];
    twVec2f ua;
    twVec2f ub;
    if (face < 0 || mesh->GetCornerUV(face, p.element, &ua) < 0 || mesh->GetCornerUV(face, p.edge.vertex, &ub) < 0)
      return false;
    uv = ub + p.edge.t * (ua - ub);
    return true;
  }
  if (p.kind == kFace) {
    const int* t = mesh->GetTriSet()->GetFaceVertices(p.element);
    twVec2f c[3];
    for (int k = 0; k < 3; ++k)
      if (mesh->GetCornerUV(p.element, t[k], &c[k]) < 0)
        return false;
    uv = p.face.u * c[0] + p.face.v * c[1] + (1.0f - p.face.u - p.face.v) * c[2];
    return true;
  }
  // A vertex on a seam has one coordinate per side and no way to choose.
  return false;
}

bool twSurfacePointServices::PrimaryUV(twTriMesh* mesh, const ConstrainedPoint& p, const Blend& blend, twVec2f& uv)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (vertices && vertices->HasAttribute(kLayerUVs)) {
    uv = blend.Mix(vertices->GetAttributeArrayVec2f(kLayerUVs));
    return true;
  }
  twTriSet* faces = mesh->GetTriSet();
  return faces && faces->HasAttribute(kCornerUVs) && CornerUV(mesh, p, uv);
}

bool twSurfacePointServices::SecondaryUV(twTriMesh* mesh, const ConstrainedPoint& p, const Blend& blend,
                                         bool checkLayerMask, int layer, twVec2f& uv)
{
  // Past layer 60 the ids belong to other attributes.
  if (layer < 0 || layer > kLastLayer)
    return false;
  const int attribute = kLayerUVs2 + layer;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();
  if (!vertices || !faces || !vertices->HasAttribute(attribute))
    return false;
  const twVec2f* uvs = vertices->GetAttributeArrayVec2f(attribute);
  const uint64_t bit = uint64_t{1} << layer;

  if (p.kind == kVertex) {
    for (int f : mesh->GetVertexFaces(p.element))
      if (f >= 0 && PassesLayerMask(faces, f, bit)) {
        uv = uvs[p.element];
        return true;
      }
    return false;
  }
  if (p.kind == kEdge) {
    int pair[2] = {-1, -1};
    mesh->FindEdgeFaces(p.element, p.edge.vertex, pair);
    if (!PassesLayerMask(faces, pair[0], bit) && !PassesLayerMask(faces, pair[1], bit))
      return false;
    uv = uvs[p.edge.vertex] + p.edge.t * (uvs[p.element] - uvs[p.edge.vertex]);
    return true;
  }
  if (checkLayerMask && !PassesLayerMask(faces, p.element, bit))
    return false;
  twVec2f c[3] = {uvs[blend.vertex[0]], uvs[blend.vertex[1]], uvs[blend.vertex[2]]};
  if (vertices->GetLayerValue(attribute) == 1) {
    const auto range = vertices->GetLayerRange(attribute);
    FixSeam(&c[0].x, &c[1].x, &c[2].x, (range[0] + range[2]) * 0.5f, range[2] - range[0]);
    FixSeam(&c[0].y, &c[1].y, &c[2].y, (range[1] + range[3]) * 0.5f, range[3] - range[1]);
  }
  uv = blend.weight[0] * c[0] + blend.weight[1] * c[1] + blend.weight[2] * c[2];
  return true;
}

bool twSurfacePointServices::GetSurfacePointUV(const ConstrainedPoint* p, float uv[2], bool primary,
                                               bool checkLayerMask, int layer)
{
  Blend blend;
  twTriMesh* mesh = LiveMeshPoint(p, blend);
  twVec2f found(0.0f, 0.0f);
  if (primary) {
    const bool ok = mesh && PrimaryUV(mesh, *p, blend, found);
    if (!ok)
      found = twVec2f(0.0f, 0.0f);
    uv[0] = found.x;
    uv[1] = found.y;
    return ok;
  }
  if (!mesh || !SecondaryUV(mesh, *p, blend, checkLayerMask, layer, found))
    return false;
  uv[0] = found.x;
  uv[1] = found.y;
  return true;
}

bool twSurfacePointServices::GetTriangleUVs(const ConstrainedPoint* p, float uv[6], bool primary,
                                            bool checkLayerMask, int layer)
{
  if (!p)
    return false;
  for (int i = 0; i < 3; ++i)
    if (!GetSurfacePointUV(p + i, uv + 2 * i, primary, checkLayerMask, layer))
      return false;
  // The three points may lie on both sides of the wrap of the 0..1 range.
  FixSeam(&uv[0], &uv[2], &uv[4], 0.5f, 1.0f);
  FixSeam(&uv[1], &uv[3], &uv[5], 0.5f, 1.0f);
  return true;
}

// --- Colour --------------------------------------------------------------------------------------

bool twSurfacePointServices::Sample(int imageId, const twVec2f& uv, int flag, unsigned char rgba[4])
{
  twImage* image = imageId == -1 ? nullptr : FindImage(imageId);
  if (!image || !image->GetPixels() || image->GetWidth() <= 0 || image->GetHeight() <= 0)
    return false;
  // The image's own sampler, so that a colour picked here is the one the
  // texture shows; it clamps the coordinates, a NaN one (a degenerate
  // face) is taken as 0 here.
  const float u = std::isnan(uv.x) ? 0.0f : uv.x, v = std::isnan(uv.y) ? 0.0f : uv.y;
  image->GetColorAtUV(rgba, u, v, flag, 0);
  return true;
}

int twSurfacePointServices::PaintedLayerImage(twPointSet& vertices, int layer)
{
  const int image = vertices.GetLayerTextureId(kLayerUVs + layer);
  if (image == -1 || !vertices.HasAttribute(kLayerUVs + layer) || !vertices.HasAttribute(kLayerWeights + layer) ||
      !FindImage(image))
    return -1;
  return image;
}

bool twSurfacePointServices::AllLayersColour(twTriMesh* mesh, const Blend& blend, unsigned char rgba[4])
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (!vertices)
    return false;
  double sum[3] = {0.0, 0.0, 0.0};
  double weightSum = 0.0;
  int counted = 0;
  // Layer 0 is the material's own mapping and no painted layer.
  for (int k = 1; k <= kLastLayer; ++k) {
    const int image = PaintedLayerImage(*vertices, k);
    if (image == -1)
      continue;
    const uint8_t* weights = vertices->GetAttributeArrayUChar(kLayerWeights + k);
    // Summed in double, where a single layer (LayerColour) sums in float:
    // the two round apart at byte edges, so the sums stay separate.
    double weight = 0.0;
    for (int i = 0; i < blend.count; ++i)
      weight += blend.weight[i] * static_cast<float>(weights[blend.vertex[i]]);
    weight *= kByteToUnit;
    unsigned char colour[4];
    if (weight == 0.0 ||
        !Sample(image, blend.Mix(vertices->GetAttributeArrayVec2f(kLayerUVs + k)), kLayerSampling, colour))
      continue;
    for (int c = 0; c < 3; ++c)
      sum[c] += colour[c] * weight;
    weightSum += weight;
    ++counted;
  }
  if (counted == 0)
    return false;
  if (weightSum == 0.0) {
    std::memset(rgba, 0, 4);
    return true;
  }
  for (int c = 0; c < 3; ++c)
    rgba[c] = TruncateToByte(sum[c] / weightSum);
  rgba[3] = 255;
  return true;
}

bool twSurfacePointServices::LayerColour(twTriMesh* mesh, const Blend& blend, int layer, bool edgeForm,
                                         unsigned char rgba[4])
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (!vertices || layer < 0 || layer > kLastLayer)
    return false;
  const int image = PaintedLayerImage(*vertices, layer);
  if (image == -1)
    return false;
  const uint8_t* weights = vertices->GetAttributeArrayUChar(kLayerWeights + layer);
  float weight = 0.0f;
  for (int i = 0; i < blend.count; ++i)
    weight += blend.weight[i] * static_cast<float>(weights[blend.vertex[i]]);
  // Unpainted places are transparent black; along an edge the layer's
  // colour shows with its weight as alpha, however small.
  if (!edgeForm && weight == 0.0f) {
    std::memset(rgba, 0, 4);
    return true;
  }
  // The edge form samples as a material texture does.
  if (!Sample(image, blend.Mix(vertices->GetAttributeArrayVec2f(kLayerUVs + layer)),
              edgeForm ? kMaterialSampling : kLayerSampling, rgba))
    return false;
  rgba[3] = TruncateToByte(weight);
  return true;
}

bool twSurfacePointServices::MaterialColour(twTriMesh* mesh, const Blend& blend, unsigned char rgba[4])
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twAppearance* appearance = mesh->GetAppearance();
  const int image = appearance ? appearance->GetTextureId(0) : -1;
  if (!vertices || image == -1 || !vertices->HasAttribute(kLayerUVs))
    return false;
  return Sample(image, blend.Mix(vertices->GetAttributeArrayVec2f(kLayerUVs)), kMaterialSampling, rgba);
}

bool twSurfacePointServices::MaterialCornerColour(twTriMesh* mesh, const ConstrainedPoint& p, unsigned char rgba[4])
{
  twAppearance* appearance = mesh->GetAppearance();
  const int image = appearance ? appearance->GetTextureId(0) : -1;
  twTriSet* faces = mesh->GetTriSet();
  twVec2f uv;
  return image != -1 && faces && faces->HasAttribute(kCornerUVs) && CornerUV(mesh, p, uv) &&
         Sample(image, uv, kMaterialSampling, rgba);
}

bool twSurfacePointServices::VertexColour(twTriMesh* mesh, const Blend& blend, unsigned char rgba[4])
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (!vertices || !vertices->HasAttribute(kColours))
    return false;
  float mixed[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < blend.count; ++i) {
    const TData32 colour = *vertices->GetColour(blend.vertex[i]);
    const uint8_t channels[4] = {colour.rgba.r, colour.rgba.g, colour.rgba.b, colour.rgba.a};
    for (int c = 0; c < 4; ++c)
      mixed[c] += blend.weight[i] * static_cast<float>(channels[c]);
  }
  for (int c = 0; c < 4; ++c)
    rgba[c] = TruncateToByte(mixed[c]);
  return true;
}

bool twSurfacePointServices::GetSurfacePointColor(const ConstrainedPoint* p, unsigned char rgba[4], int source,
                                                  int layer)
{
  if (!p || !IsMeshKind(p->kind)) {
    rgba[0] = rgba[1] = rgba[2] = 0;
    rgba[3] = 255;
    return false;
  }
  Blend blend;
  twTriMesh* mesh = LiveMeshPoint(p, blend);
  if (!mesh)
    return false;
  const bool face = p->kind == kFace;
  switch (source) {
  case 0:
    if (face)
      return AllLayersColour(mesh, blend, rgba) || MaterialColour(mesh, blend, rgba) ||
             MaterialCornerColour(mesh, *p, rgba) || VertexColour(mesh, blend, rgba);
    return MaterialColour(mesh, blend, rgba) || VertexColour(mesh, blend, rgba);
  case 1: return face && AllLayersColour(mesh, blend, rgba);
  case 2: return LayerColour(mesh, blend, layer, p->kind == kEdge, rgba);
  case 3: return MaterialColour(mesh, blend, rgba);
  case 4: return face && MaterialCornerColour(mesh, *p, rgba);
  case 6: return VertexColour(mesh, blend, rgba);
  default: return false;
  }
}
