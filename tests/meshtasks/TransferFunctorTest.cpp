// The functors that carry a morphing target's colours, texture coordinates
// and distances over to the source through its tentacles, walked over the
// source (the manager's primary mesh) as the morphing task walks them.  The
// tentacles are written here by hand: each source vertex is tied to a
// chosen target vertex, edge point or face point.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MorphFixture.h"
#include "theClearConstrainedDistFunc.h"
#include "theComputeTentacleDisplacementFunc.h"
#include "theCopyPerFaceTextureFunc.h"
#include "theCreateInputLayeredTextureUVFunc.h"
#include "theXferMeshColorFunc.h"
#include "twAppImpl.h"
#include "twAppearance.h"
#include "twAttributeIds.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twUnfoldPointToUV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using MorphAttr::kDistances;
using MorphAttr::kTentacles;
using twFaceAttr::kQuadLinks;
using twTypeCode::kMeshes;
using twVertexAttr::kColours;
constexpr int kPrimaryMesh = 7;
constexpr int kInputCorners = twFaceAttr::kCornerUVs;
constexpr int kOutputCorners = 41;
constexpr int kInputUVs = 352;
constexpr int kOutputUVs = 474;

// Source and target meshes, designated as the tag editor designates them.
struct Morph {
  explicit Morph(const MeshShape& sourceShape, const MeshShape& targetShape = MeshShapes::Grid(4))
  {
    source = host.AddMesh(MorphScene::kSource, sourceShape, false);
    target = host.AddMesh(MorphScene::kTarget, targetShape, false);
    host.Meshes()->SetPrimaryMeshIndex(MorphScene::kSource);
    host.Meshes()->SetSecondaryMeshIndex(MorphScene::kTarget);
    Vertices(source)->CreateAttribute(kTentacles);
    for (int v = 0; v < Vertices(source)->GetNumElements(); ++v)
      Tentacle(v) = {};
  }

  ConstrainedPointEx& Tentacle(int v)
  {
    return static_cast<ConstrainedPointEx*>(Vertices(source)->GetAttributeData(kTentacles))[v];
  }

  void TieToVertex(int v, int targetVertex)
  {
    ConstrainedPointEx& t = Tentacle(v);
    t.point.kind = 1;
    t.point.meshId = MorphScene::kTarget;
    t.point.element = targetVertex;
    SetEnd(v, *Vertices(target)->GetPoint(targetVertex));
  }
  void TieToEdge(int v, int a, int b, float t)
  {
    ConstrainedPointEx& c = Tentacle(v);
    c.point.kind = 2;
    c.point.meshId = MorphScene::kTarget;
    c.point.element = a;
    c.point.edge = {b, t};
  }
  void TieToFace(int v, int face, float u, float w)
  {
    ConstrainedPointEx& c = Tentacle(v);
    c.point.kind = 3;
    c.point.meshId = MorphScene::kTarget;
    c.point.element = face;
    c.point.face = {u, w};
  }
  void SetEnd(int v, const twVec3f& end)
  {
    ConstrainedPointEx& t = Tentacle(v);
    t.position[0] = end.x;
    t.position[1] = end.y;
    t.position[2] = end.z;
  }

  // Source vertex i ties to target vertex i, whose texture coordinate (the
  // target's first layer) is uvs[i].
  void GiveUVs(const std::vector<twVec2f>& uvs)
  {
    twPointSet* targetVertices = Vertices(target);
    targetVertices->CreateAttribute(kInputUVs);
    for (int i = 0; i < static_cast<int>(uvs.size()); ++i) {
      targetVertices->SetValueVec2f(kInputUVs, i, uvs[i]);
      TieToVertex(i, i);
    }
  }

  void WalkPoints(twPointFunc& f)
  {
    ASSERT_TRUE(host.Meshes()->ApplyPointFunc(&f, kPrimaryMesh, 0, kMeshes, nullptr, 1));
  }
  void WalkFaces(twFaceFunc& f)
  {
    ASSERT_TRUE(host.Meshes()->ApplyFaceFunc(&f, kPrimaryMesh, 0, kMeshes, nullptr, 1));
  }

  MeshTaskHost host;
  twTriMesh* source = nullptr;
  twTriMesh* target = nullptr;
};

void ExpectUV(const twVec2f& actual, const twVec2f& expected, float tolerance = 1e-5f)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// --- Colours ---------------------------------------------------------------------------------

TEST(TransferColour, EachVertexTakesTheTargetColourAtItsTentacleEnd)
{
  Morph morph(MeshShapes::Triangle(), MeshShapes::Grid(1));
  twPointSet* targetVertices = Vertices(morph.target);
  targetVertices->CreateAttribute(kColours);
  const std::array<TData32, 4> colours = {TData32{0x01020304u}, TData32{0xFF0A6432u}, TData32{0x80C8140Au},
                                          TData32{0x00000000u}};
  for (int v = 0; v < 4; ++v)
    targetVertices->SetColour(v, &colours[v]);
  morph.TieToVertex(0, 1);
  // Face 0 of the grid is (0, 1, 3): weights 0.5, 0.25, 0.25.
  morph.TieToFace(1, 0, 0.5f, 0.25f);
  ASSERT_FALSE(Vertices(morph.source)->HasAttribute(kColours));

  theXferMeshColorFunc xfer;
  morph.WalkPoints(xfer);

  twPointSet* sourceVertices = Vertices(morph.source);
  ASSERT_TRUE(sourceVertices->HasAttribute(kColours));
  EXPECT_EQ(sourceVertices->GetColour(0)->word, colours[1].word);
  const TData32 blended = *sourceVertices->GetColour(1);
  const auto mix = [&](auto channel) {
    return static_cast<int>(0.5f * channel(colours[0]) + 0.25f * channel(colours[1]) + 0.25f * channel(colours[3]));
  };
  EXPECT_EQ(blended.rgba.r, mix([](TData32 c) { return float(c.rgba.r); }));
  EXPECT_EQ(blended.rgba.g, mix([](TData32 c) { return float(c.rgba.g); }));
  EXPECT_EQ(blended.rgba.b, mix([](TData32 c) { return float(c.rgba.b); }));
  EXPECT_EQ(blended.rgba.a, mix([](TData32 c) { return float(c.rgba.a); }));
  // Unattached: no answer, nothing written.
  EXPECT_EQ(sourceVertices->GetColour(2)->word, 0u);
}

// --- Per-vertex layers -----------------------------------------------------------------------

// The target (a unit square, faces (0, 1, 3) and (0, 3, 2)) has layers 352
// and 353 and the weights 413 of the first; the source already has 353.
struct LayerMorph : Morph {
  LayerMorph() : Morph(MeshShapes::Grid(1), MeshShapes::Grid(1))
  {
    twPointSet* t = Vertices(target);
    for (int id : {352, 353, 413})
      t->CreateAttribute(id);
    for (int v = 0; v < 4; ++v) {
      t->SetValueVec2f(352, v, targetA[v]);
      t->SetValueVec2f(353, v, targetB[v]);
      t->SetValueUChar(413, v, targetWeights[v]);
    }
    t->SetLayerTextureId(352, 7);
    t->SetLayerAuxId(352, 3);
    t->SetLayerTextureId(353, 9);
    twPointSet* s = Vertices(source);
    s->CreateAttribute(353);
    for (int v = 0; v < 4; ++v)
      s->SetValueVec2f(353, v, sourceB[v]);
    s->SetLayerValue(353, 4);
  }

  const std::array<twVec2f, 4> targetA = {twVec2f(0.1f, 0.2f), twVec2f(0.3f, 0.4f), twVec2f(0.5f, 0.6f),
                                          twVec2f(0.7f, 0.8f)};
  const std::array<twVec2f, 4> targetB = {twVec2f(0.9f, 0.1f), twVec2f(0.8f, 0.2f), twVec2f(0.6f, 0.4f),
                                          twVec2f(0.5f, 0.5f)};
  const std::array<uint8_t, 4> targetWeights = {10, 200, 0, 101};
  const std::array<twVec2f, 4> sourceB = {twVec2f(0.01f, 0.02f), twVec2f(0.03f, 0.04f), twVec2f(0.05f, 0.06f),
                                          twVec2f(0.07f, 0.08f)};
};

TEST(TransferLayers, FacePointsBlendEveryLayerVertexAndEdgePointsFillOnlyNewOnes)
{
  LayerMorph morph;
  morph.TieToFace(0, 0, 0.2f, 0.3f);  // corners 0, 1, 3 weighted 0.2, 0.3, 0.5
  morph.TieToVertex(1, 3);
  morph.TieToEdge(2, 1, 3, 0.25f);  // 0.25 of vertex 1, 0.75 of vertex 3
  // Source vertex 3 stays unattached.

  theCreateInputLayeredTextureUVFunc layers(MorphScene::kTarget);
  morph.WalkPoints(layers);

  twPointSet* s = Vertices(morph.source);
  ASSERT_TRUE(s->HasAttribute(352));
  ASSERT_TRUE(s->HasAttribute(413));
  EXPECT_FALSE(s->HasAttribute(354));
  EXPECT_FALSE(s->HasAttribute(414));  // the target has no weights for 353

  const auto& A = morph.targetA;
  const auto& B = morph.targetB;
  // Face point: every layer blended, weights truncated (112.5 -> 112).
  ExpectUV(*s->GetValueVec2f(352, 0), 0.2f * A[0] + 0.3f * A[1] + 0.5f * A[3]);
  ExpectUV(*s->GetValueVec2f(353, 0), 0.2f * B[0] + 0.3f * B[1] + 0.5f * B[3]);
  EXPECT_EQ(s->GetValueUChar(413, 0), 112);
  // Vertex point: the new layer and weights take the vertex's values, the
  // layer the source had keeps its own.
  ExpectUV(*s->GetValueVec2f(352, 1), A[3]);
  EXPECT_EQ(s->GetValueUChar(413, 1), 101);
  ExpectUV(*s->GetValueVec2f(353, 1), morph.sourceB[1]);
  // Edge point: blended along the edge in the new layer only.
  ExpectUV(*s->GetValueVec2f(352, 2), 0.25f * A[1] + 0.75f * A[3]);
  EXPECT_EQ(s->GetValueUChar(413, 2), static_cast<uint8_t>(0.25f * 200 + 0.75f * 101));
  ExpectUV(*s->GetValueVec2f(353, 2), morph.sourceB[2]);
  // Unattached: what the new layers start with.
  ExpectUV(*s->GetValueVec2f(352, 3), twVec2f(0.0f, 0.0f));
  EXPECT_EQ(s->GetValueUChar(413, 3), 255);
  ExpectUV(*s->GetValueVec2f(353, 3), morph.sourceB[3]);

  // Settings: a new layer gets tag 0 and the whole window; both take the
  // target's image and second id, the old layer keeps its tag.
  EXPECT_EQ(s->GetLayerValue(352), 0);
  EXPECT_EQ(s->GetLayerRange(352), (std::array<float, 4>{0, 0, 1, 1}));
  EXPECT_EQ(s->GetLayerTextureId(352), 7);
  EXPECT_EQ(s->GetLayerAuxId(352), 3);
  EXPECT_EQ(s->GetLayerTextureId(353), 9);
  EXPECT_EQ(s->GetLayerAuxId(353), -1);
  EXPECT_EQ(s->GetLayerValue(353), 4);
}

TEST(TransferLayers, WithoutATargetNoLayerIsMade)
{
  for (int missing : {-1, 9}) {
    SCOPED_TRACE(missing);
    LayerMorph morph;
    morph.TieToFace(0, 0, 0.2f, 0.3f);
    morph.host.Meshes()->SetSecondaryMeshIndex(missing);
    theCreateInputLayeredTextureUVFunc layers(missing);
    morph.WalkPoints(layers);
    twPointSet* s = Vertices(morph.source);
    EXPECT_FALSE(s->HasAttribute(352));
    EXPECT_FALSE(s->HasAttribute(413));
    ExpectUV(*s->GetValueVec2f(353, 0), morph.sourceB[0]);
    EXPECT_EQ(s->GetLayerTextureId(353), -1);
  }
}

// --- Unfolding -------------------------------------------------------------------------------

TEST(UnfoldPointToUV, LaysTheCornerFlatAlongTheKnownEdgeWithinItsReach)
{
  const twVec3f p0(0, 0, 0), p1(1, 0, 0);
  const twVec2f uv0(0.5f, 0.5f), uv1(0.6f, 0.5f);
  // Twice as far as p1: the reach stops at 0.8 of the edge's 0.1.
  ExpectUV(UnfoldPointToUV(p0, p1, twVec3f(2, 0, 0), uv0, uv1), twVec2f(0.58f, 0.5f));
  // At 45 degrees, 0.707 of the edge away.
  ExpectUV(UnfoldPointToUV(p0, p1, twVec3f(0.5f, 0.5f, 0), uv0, uv1), twVec2f(0.55f, 0.55f));
  // The turn follows the texture edge's own direction.
  ExpectUV(UnfoldPointToUV(p0, p1, twVec3f(0.5f, 0.5f, 0), uv0, twVec2f(0.5f, 0.6f)), twVec2f(0.45f, 0.55f));
  // Out of the plane z = 0 the same triangle gives the same answer.
  ExpectUV(UnfoldPointToUV(twVec3f(0, 0, 1), twVec3f(0, 0, 2), twVec3f(0, 0.5f, 1.5f), uv0, uv1),
           twVec2f(0.55f, 0.55f));
  // A degenerate edge has no scale: the corner stays on uv0.
  ExpectUV(UnfoldPointToUV(p0, p0, twVec3f(0.5f, 0.5f, 0), uv0, uv1), uv0);
  ExpectUV(UnfoldPointToUV(p0, twVec3f(1e-13f, 0, 0), twVec3f(0.5f, 0.5f, 0), uv0, uv1), uv0);
}

// --- Per-face texture coordinates ------------------------------------------------------------

// The corners' texture coordinates of a face of the source.
std::array<twVec2f, 3> FaceCornerUVs(twTriMesh* mesh, int face, int attribute = kInputCorners)
{
  twPointSet* uvs = attribute == kInputCorners ? mesh->GetExtraPointSetA() : mesh->GetExtraPointSetB();
  const int uvAttribute = attribute == kInputCorners ? kInputUVs : kOutputUVs;
  const twLong3 c = *mesh->GetTriSet()->GetValueLong3(attribute, face);
  return {*uvs->GetValueVec2f(uvAttribute, c[0]), *uvs->GetValueVec2f(uvAttribute, c[1]),
          *uvs->GetValueVec2f(uvAttribute, c[2])};
}

twLong3 CornerIndices(twTriMesh* mesh, int face, int attribute = kInputCorners)
{
  return *mesh->GetTriSet()->GetValueLong3(attribute, face);
}

// An independent reading of the unfolding for the tests' triangles: the
// known UV edge turned by the corner's angle at the pivot and scaled by
// the length ratio, capped at 0.8.
twVec2f Unfolded(const twVec3f& pivot, const twVec3f& along, const twVec3f& corner, const twVec2f& uvPivot,
                 const twVec2f& uvAlong)
{
  const twVec3f a = along - pivot, c = corner - pivot;
  const double angle = std::acos(std::clamp(double(a.Dot(c)) / (a.Length() * c.Length()), -1.0, 1.0));
  const double ratio = std::min(double(c.Length()) / a.Length(), 0.8);
  const double du = uvAlong.x - uvPivot.x, dv = uvAlong.y - uvPivot.y;
  return twVec2f(float(uvPivot.x + ratio * (du * std::cos(angle) - dv * std::sin(angle))),
                 float(uvPivot.y + ratio * (du * std::sin(angle) + dv * std::cos(angle))));
}

const MeshShape kLeaningTriangle = {{{0, 0, 0}, {0.5f, 0.5f, 0}, {0, 1, 0}}, {{0, 1, 2}}};

TEST(TransferFaceUVs, TriangleWithinTheLimitKeepsItsCornersAndBindsTheTargetImage)
{
  Morph morph(MeshShapes::Triangle());
  morph.target->GetAppearance()->SetTextureId(0, 5);
  const std::vector<twVec2f> uvs = {twVec2f(0.5f, 0.5f), twVec2f(0.52f, 0.5f), twVec2f(0.5f, 0.52f)};
  morph.GiveUVs(uvs);

  theCopyPerFaceTextureFunc copy(0.05f, 0.0025f, kInputCorners, 0, MorphScene::kTarget);
  morph.WalkFaces(copy);

  twPointSet* set = morph.source->GetExtraPointSetA();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(morph.source->GetExtraPointSetB(), nullptr);
  EXPECT_EQ(set->GetNumLiveElements(), 3);
  const auto corners = FaceCornerUVs(morph.source, 0);
  for (int k = 0; k < 3; ++k)
    ExpectUV(corners[k], uvs[k]);
  EXPECT_EQ(set->GetLayerTextureId(kInputUVs), 5);
  EXPECT_EQ(set->GetLayerValue(kInputUVs), 0);
  EXPECT_EQ(morph.source->GetAppearance()->GetTextureId(0), 5);
}

TEST(TransferFaceUVs, TheOutputLayerGoesToTheSecondSet)
{
  Morph morph(MeshShapes::Triangle());
  const std::vector<twVec2f> uvs = {twVec2f(0.5f, 0.5f), twVec2f(0.52f, 0.5f), twVec2f(0.5f, 0.52f)};
  morph.GiveUVs(uvs);
  theCopyPerFaceTextureFunc copy(0.05f, 0.0025f, kOutputCorners, 0, MorphScene::kTarget);
  morph.WalkFaces(copy);
  EXPECT_EQ(morph.source->GetExtraPointSetA(), nullptr);
  ASSERT_NE(morph.source->GetExtraPointSetB(), nullptr);
  EXPECT_FALSE(morph.source->GetTriSet()->HasAttribute(kInputCorners));
  const auto corners = FaceCornerUVs(morph.source, 0, kOutputCorners);
  for (int k = 0; k < 3; ++k)
    ExpectUV(corners[k], uvs[k]);
}

TEST(TransferFaceUVs, AJumpingCornerIsUnfoldedFromTheEdgeThatStays)
{
  const auto& p = kLeaningTriangle.points;
  const twVec2f a(0.1f, 0.5f), b(0.1f, 0.54f), far(0.95f, 0.9f);
  struct Case {
    const char* name;
    std::vector<twVec2f> uvs;
    int jumped;
    twVec2f expected;
  };
  const std::vector<Case> cases = {
      // Worked by hand: pivot corner 2, 45 degrees, 0.707 of the 0.04 edge.
      {"corner 1 from edge 2-0", {a, far, b}, 1, twVec2f(0.12f, 0.52f)},
      {"corner 0 from edge 1-2", {far, a, b}, 0, Unfolded(p[1], p[2], p[0], a, b)},
      {"corner 2 from edge 0-1", {a, b, far}, 2, Unfolded(p[0], p[1], p[2], a, b)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Morph morph(kLeaningTriangle);
    morph.GiveUVs(c.uvs);
    theCopyPerFaceTextureFunc copy(0.05f, 0.0025f, kInputCorners, 0, MorphScene::kTarget);
    morph.WalkFaces(copy);
    const auto corners = FaceCornerUVs(morph.source, 0);
    for (int k = 0; k < 3; ++k)
      ExpectUV(corners[k], k == c.jumped ? c.expected : c.uvs[k]);
  }

  // Three corners apart: the face collapses onto its first.
  Morph morph(kLeaningTriangle);
  morph.GiveUVs({a, far, twVec2f(0.5f, 0.1f)});
  theCopyPerFaceTextureFunc copy(0.05f, 0.0025f, kInputCorners, 0, MorphScene::kTarget);
  morph.WalkFaces(copy);
  const twLong3 c = CornerIndices(morph.source, 0);
  EXPECT_EQ(c[1], c[0]);
  EXPECT_EQ(c[2], c[0]);
  ExpectUV(FaceCornerUVs(morph.source, 0)[0], a);
}

TEST(TransferFaceUVs, TheLimitIsTheDefaultDistanceFlagSquared)
{
  for (const auto& [gap, kept] : {std::pair{0.0499f, true}, std::pair{0.0501f, false}}) {
    SCOPED_TRACE(gap);
    Morph morph(MeshShapes::Triangle());
    const float limit = morph.host.App().GetFloatFlag(0x4400C);
    ASSERT_FLOAT_EQ(limit, 0.05f);
    const std::vector<twVec2f> uvs = {twVec2f(0.5f, 0.5f), twVec2f(0.5f + gap, 0.5f), twVec2f(0.525f, 0.51f)};
    morph.GiveUVs(uvs);
    theCopyPerFaceTextureFunc copy(limit, limit * limit, kInputCorners, 0, MorphScene::kTarget);
    morph.WalkFaces(copy);
    const auto corners = FaceCornerUVs(morph.source, 0);
    // Past the limit the first edge is too long and corner 0 is unfolded
    // from the second.
    EXPECT_EQ(corners[0].x == uvs[0].x && corners[0].y == uvs[0].y, kept);
    ExpectUV(corners[1], uvs[1]);
    ExpectUV(corners[2], uvs[2]);
  }
}

TEST(TransferFaceUVs, ACoordinateFoundAgainReusesItsUVPoint)
{
  // Two faces sharing two corners: four UV points, not six.
  Morph morph(MeshShapes::Grid(1));
  morph.GiveUVs({twVec2f(0.5f, 0.5f), twVec2f(0.52f, 0.5f), twVec2f(0.5f, 0.52f), twVec2f(0.52f, 0.52f)});
  theCopyPerFaceTextureFunc copy(0.05f, 0.0025f, kInputCorners, 0, MorphScene::kTarget);
  morph.WalkFaces(copy);
  twPointSet* set = morph.source->GetExtraPointSetA();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->GetNumLiveElements(), 4);
  const twLong3 first = CornerIndices(morph.source, 0), second = CornerIndices(morph.source, 1);
  EXPECT_EQ(first[0], second[0]);  // vertex 0
  EXPECT_EQ(first[2], second[1]);  // vertex 3

  // A second run finds every coordinate again, also those the set had
  // before it began.
  theCopyPerFaceTextureFunc again(0.05f, 0.0025f, kInputCorners, 0, MorphScene::kTarget);
  morph.WalkFaces(again);
  EXPECT_EQ(set->GetNumLiveElements(), 4);
  EXPECT_EQ(CornerIndices(morph.source, 0).v[0], first[0]);
  EXPECT_EQ(CornerIndices(morph.source, 1).v[2], second[2]);
}

TEST(TransferFaceUVs, UnattachedCornerGivesTheFaceNoCoordinates)
{
  Morph morph(MeshShapes::Grid(1));
  morph.GiveUVs({twVec2f(0.5f, 0.5f), twVec2f(0.52f, 0.5f), twVec2f(0.5f, 0.52f)});  // vertex 3 unattached
  twTriSet* faces = morph.source->GetTriSet();
  faces->CreateAttribute(kInputCorners);
  for (int face : {0, 1})
    faces->SetValueLong3(kInputCorners, face, twLong3{{5, 6, 7}});
  theCopyPerFaceTextureFunc copy(0.05f, 0.0025f, kInputCorners, 0, MorphScene::kTarget);
  morph.WalkFaces(copy);
  for (int face : {0, 1}) {
    const twLong3 c = CornerIndices(morph.source, face);
    EXPECT_EQ((std::array<int, 3>{c[0], c[1], c[2]}), (std::array<int, 3>{0, 0, 0}));
  }
}

TEST(TransferFaceUVs, WithoutATargetNothingChanges)
{
  Morph morph(MeshShapes::Triangle());
  morph.GiveUVs({twVec2f(0.5f, 0.5f), twVec2f(0.52f, 0.5f), twVec2f(0.5f, 0.52f)});
  morph.host.Meshes()->SetSecondaryMeshIndex(-1);
  theCopyPerFaceTextureFunc copy(0.05f, 0.0025f, kInputCorners, 0, -1);
  morph.WalkFaces(copy);
  EXPECT_EQ(morph.source->GetExtraPointSetA(), nullptr);
  EXPECT_FALSE(morph.source->GetTriSet()->HasAttribute(kInputCorners));
}

// The unit square of Grid(1) as a quad: faces (0, 1, 3) and (0, 3, 2), the
// first linked to the second.  Round the quad: q0..q3 = vertices 0, 1, 3, 2.
struct QuadCase {
  const char* name;
  std::array<twVec2f, 4> q;  // texture coordinates of q0..q3
  // Expected coordinates of q0..q3 after the rule (one UV per quad corner).
  std::array<twVec2f, 4> expected;
};

TEST(TransferFaceUVs, QuadsKeepOneEdgeAndUnfoldTheOtherTwoCorners)
{
  const twVec3f P[4] = {twVec3f(0, 0, 0), twVec3f(1, 0, 0), twVec3f(1, 1, 0), twVec3f(0, 1, 0)};
  const twVec2f c0(0.5f, 0.5f), c1(0.53f, 0.5f);
  const twVec2f nearBorder1(0.95f, 0.05f), nearBorder2(0.96f, 0.06f), c3(0.5f, 0.53f);
  const twVec2f far2(0.9f, 0.1f), far3(0.1f, 0.9f);
  const std::vector<QuadCase> cases = {
      {"all within the limit",
       {c0, c1, twVec2f(0.53f, 0.53f), c3},
       {c0, c1, twVec2f(0.53f, 0.53f), c3}},
      // Corner 0 lies farthest inside the texture and edge 0-1 is short:
      // corners 2 and 3 are laid out from it.
      {"edge 0 kept",
       {c0, c1, far2, far3},
       {c0, c1, Unfolded(P[0], P[1], P[2], c0, c1), Unfolded(P[0], P[1], P[3], c0, c1)}},
      // Edge 1-2 is short too, but corner 0 sits deeper inside than its
      // two neighbours: the edge 3-0 wins.
      {"edge 3 kept over the shorter rule",
       {c0, nearBorder1, nearBorder2, c3},
       {c0, Unfolded(P[3], P[0], P[1], c3, c0), Unfolded(P[3], P[0], P[2], c3, c0), c3}},
  };
  for (const QuadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Morph morph(MeshShapes::Grid(1));
    morph.source->GetTriSet()->SetQuadPartners(0, 1);
    // Source vertices 0, 1, 3, 2 are q0..q3.
    morph.GiveUVs({c.q[0], c.q[1], c.q[3], c.q[2]});
    theCopyPerFaceTextureFunc copy(0.05f, 0.0025f, kInputCorners, 0, MorphScene::kTarget);
    morph.WalkFaces(copy);
    const auto f = FaceCornerUVs(morph.source, 0);  // q0, q1, q2
    const auto g = FaceCornerUVs(morph.source, 1);  // q0, q2, q3
    ExpectUV(f[0], c.expected[0], 1e-4f);
    ExpectUV(f[1], c.expected[1], 1e-4f);
    ExpectUV(f[2], c.expected[2], 1e-4f);
    ExpectUV(g[0], c.expected[0], 1e-4f);
    ExpectUV(g[1], c.expected[2], 1e-4f);
    ExpectUV(g[2], c.expected[3], 1e-4f);
  }
}

TEST(TransferFaceUVs, AQuadWithNoEdgeWithinTheLimitTakesItsFirstNonZeroPoint)
{
  Morph morph(MeshShapes::Grid(1));
  morph.source->GetTriSet()->SetQuadPartners(0, 1);
  const twVec2f q1(0.9f, 0.1f);
  morph.GiveUVs({twVec2f(0.5f, 0.5f), q1, twVec2f(0.1f, 0.1f), twVec2f(0.1f, 0.9f)});
  theCopyPerFaceTextureFunc copy(0.05f, 0.0025f, kInputCorners, 0, MorphScene::kTarget);
  morph.WalkFaces(copy);
  // q0 is the set's point 0, so q1's point stands for the whole quad.
  for (int face : {0, 1}) {
    const twLong3 c = CornerIndices(morph.source, face);
    EXPECT_NE(c[0], 0);
    EXPECT_EQ(c[1], c[0]);
    EXPECT_EQ(c[2], c[0]);
    ExpectUV(FaceCornerUVs(morph.source, face)[0], q1);
  }
}

TEST(TransferFaceUVs, ABrokenQuadLinkIsReadAsTwoTriangles)
{
  // With the quad rule face 1 would be unfolded from edge 0-1; as a
  // triangle its three corners lie apart and collapse onto its first.
  const twVec2f c0(0.5f, 0.5f);
  const std::vector<twVec2f> uvs = {c0, twVec2f(0.53f, 0.5f), twVec2f(0.1f, 0.9f), twVec2f(0.9f, 0.1f)};
  struct Link {
    const char* name;
    int first;   // link of face 0
    int second;  // link of face 1
  };
  const std::vector<Link> links = {
      {"no link back", 1, -1},
      {"link back to another face", 1, static_cast<int>(0x80000000u | 5u)},
      {"partner out of range", 7, static_cast<int>(0x80000000u)},
  };
  for (const Link& l : links) {
    SCOPED_TRACE(l.name);
    Morph morph(MeshShapes::Grid(1));
    twTriSet* faces = morph.source->GetTriSet();
    faces->CreateAttribute(kQuadLinks);
    faces->SetQuadLink(0, l.first);
    faces->SetQuadLink(1, l.second);
    morph.GiveUVs(uvs);
    theCopyPerFaceTextureFunc copy(0.05f, 0.0025f, kInputCorners, 0, MorphScene::kTarget);
    morph.WalkFaces(copy);
    const twLong3 g = CornerIndices(morph.source, 1);
    EXPECT_EQ(g[1], g[0]);
    EXPECT_EQ(g[2], g[0]);
    ExpectUV(FaceCornerUVs(morph.source, 1)[0], c0);
  }
}

// A first face that repeats a vertex still pairs with its partner (they
// share two corners), and the partner then has a corner that is none of the
// quad's four.  That corner gets point 0 rather than whatever lay in memory.
TEST(TransferFaceUVs, ADegenerateQuadGivesEveryCornerAPointOfTheSet)
{
  Morph morph(MeshShapes::Grid(1));
  twTriSet* faces = morph.source->GetTriSet();
  faces->SetValueLong3(twFaceAttr::kTriples, 0, twLong3{{0, 0, 1}});
  faces->SetQuadPartners(0, 1);
  morph.GiveUVs({twVec2f(0.5f, 0.5f), twVec2f(0.52f, 0.5f), twVec2f(0.5f, 0.52f), twVec2f(0.52f, 0.52f)});
  theCopyPerFaceTextureFunc copy(0.05f, 0.0025f, kInputCorners, 0, MorphScene::kTarget);
  morph.WalkFaces(copy);
  const int points = morph.source->GetExtraPointSetA()->GetNumElements();
  for (int face : {0, 1}) {
    const twLong3 c = CornerIndices(morph.source, face);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(c[k], 0) << "face " << face << " corner " << k;
      EXPECT_LT(c[k], points) << "face " << face << " corner " << k;
    }
  }
  EXPECT_EQ(CornerIndices(morph.source, 1)[1], 0);
}

// --- Distances -------------------------------------------------------------------------------

// A 3 x 3 grid of source vertices in z = 0 over the same grid as target,
// whose normals point along +z; vertex i's tentacle ends heights[i] above
// it (NaN: unattached).
struct DistanceMorph : Morph {
  explicit DistanceMorph(const std::vector<float>& heights, int n = 2)
      : Morph(MeshShapes::Grid(n), MeshShapes::Grid(n))
  {
    for (int v = 0; v < static_cast<int>(heights.size()); ++v) {
      if (std::isnan(heights[v]))
        continue;
      TieToVertex(v, v);
      const twVec3f p = *Vertices(source)->GetPoint(v);
      SetEnd(v, twVec3f(p.x, p.y, p.z + heights[v]));
    }
  }
  float Param(int selector) { return Vertices(source)->GetAttributeParamFloat(kDistances, selector); }
};

TEST(TransferDistances, SignedByTheTargetNormalWithTheirStatistics)
{
  const float none = std::nanf("");
  const std::vector<float> heights = {0.1f, -0.2f, 0.3f, none, 0.05f, -0.4f, 0.0f, 0.25f, 0.15f};
  for (bool publish : {false, true}) {
    SCOPED_TRACE(publish);
    DistanceMorph morph(heights);
    twAppImpl& app = morph.host.App();
    app.SetFloatFlag(0x4B00A, 9.0f, false);
    theComputeTentacleDisplacementFunc distances(publish);
    morph.WalkPoints(distances);

    twPointSet* s = Vertices(morph.source);
    ASSERT_TRUE(s->HasAttribute(kDistances));
    double sum = 0, squares = 0, lo = 1e20, hi = -1e20;
    int count = 0;
    for (int v = 0; v < 9; ++v) {
      if (std::isnan(heights[v])) {
        EXPECT_EQ(s->GetValueFloat(kDistances, v), 0.0f);
        continue;
      }
      EXPECT_NEAR(s->GetValueFloat(kDistances, v), heights[v], 1e-6f) << v;
      ++count;
      sum += heights[v];
      squares += double(heights[v]) * heights[v];
      lo = std::min(lo, double(heights[v]));
      hi = std::max(hi, double(heights[v]));
    }
    const double mean = sum / count;
    const double deviation = std::sqrt(squares / count - mean * mean);
    EXPECT_NEAR(morph.Param(2), lo, 1e-6);
    EXPECT_NEAR(morph.Param(3), hi, 1e-6);
    EXPECT_NEAR(morph.Param(4), mean, 1e-6);
    EXPECT_NEAR(morph.Param(5), deviation, 1e-6);
    if (publish) {
      EXPECT_TRUE(app.GetBooleanFlag(0x19009));
      EXPECT_NEAR(app.GetFloatFlag(0x4B00A), lo, 1e-6);
      EXPECT_NEAR(app.GetFloatFlag(0x4B00B), hi, 1e-6);
      EXPECT_NEAR(app.GetFloatFlag(0x4B00C), mean, 1e-6);
      EXPECT_NEAR(app.GetFloatFlag(0x4B00D), deviation, 1e-6);
    } else {
      EXPECT_FALSE(app.GetBooleanFlag(0x19009));
      EXPECT_EQ(app.GetFloatFlag(0x4B00A), 9.0f);
      EXPECT_EQ(app.GetFloatFlag(0x4B00D), 0.0f);
    }
  }
}

TEST(TransferDistances, EqualDistancesHaveNoDeviationRatherThanNaN)
{
  // 37 equal distances of 2/137: the mean squared comes out a hair above
  // the mean of the squares.
  const float h = 2.0f / 137.0f;
  std::vector<float> heights(49, std::nanf(""));
  std::fill_n(heights.begin(), 37, h);
  DistanceMorph morph(heights, 6);
  theComputeTentacleDisplacementFunc distances(true);
  morph.WalkPoints(distances);
  EXPECT_FALSE(std::isnan(morph.Param(5)));
  EXPECT_NEAR(morph.Param(5), 0.0f, 1e-6f);
  EXPECT_FALSE(std::isnan(morph.host.App().GetFloatFlag(0x4B00D)));
}

TEST(TransferDistances, NoAttachedVertexZeroesTheStatisticsAndPublishesNothing)
{
  const float none = std::nanf("");
  DistanceMorph morph(std::vector<float>(9, none));
  twPointSet* s = Vertices(morph.source);
  s->CreateAttribute(kDistances);
  for (int selector = 2; selector <= 5; ++selector)
    s->SetAttributeParamFloat(kDistances, selector, 7.0f);
  twAppImpl& app = morph.host.App();
  app.SetFloatFlag(0x4B00C, 3.0f, false);

  theComputeTentacleDisplacementFunc distances(true);
  morph.WalkPoints(distances);
  for (int selector = 2; selector <= 5; ++selector)
    EXPECT_EQ(morph.Param(selector), 0.0f) << selector;
  EXPECT_FALSE(app.GetBooleanFlag(0x19009));
  EXPECT_EQ(app.GetFloatFlag(0x4B00C), 3.0f);
}

TEST(TransferDistances, ClearingDropsTheDistanceAttribute)
{
  DistanceMorph morph({0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f});
  theComputeTentacleDisplacementFunc distances(false);
  morph.WalkPoints(distances);
  ASSERT_TRUE(Vertices(morph.source)->HasAttribute(kDistances));
  theClearConstrainedDistFunc clear;
  ASSERT_TRUE(morph.host.Meshes()->ApplyMeshFunc(&clear, kPrimaryMesh, kMeshes, nullptr, 1));
  EXPECT_FALSE(Vertices(morph.source)->HasAttribute(kDistances));
  EXPECT_TRUE(Vertices(morph.source)->HasAttribute(kTentacles));
  EXPECT_FALSE(Vertices(morph.target)->HasAttribute(kDistances));
}

}  // namespace
