// Per-face texture coordinates assembled from elsewhere, through the
// texture-coordinate task (0x2029) on the real kernel, twMesh,
// twMeshSelection, twAnalyticSurfaceMgr and twAdvMesh: finalize (mode 12)
// from a mesh's vertex layers into set A, constrained meshes from the
// layers of the mesh they lie on (mode 4) with the repair of faces no layer
// covers, and constrained meshes from the base mesh's texture (mode 20).
//
// The fixtures are flat grids whose texture coordinates are linear in the
// position, so every expected coordinate is known exactly, and a sphere
// whose longitude seam the constrained faces must not stretch across.

#include "MeshTaskShapes.h"
#include "TexCoordFixture.h"
#include "twAppImpl.h"
#include "twAppearance.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "tw2DImageMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twUnfoldPointToUV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace PerFaceUVTest {

constexpr int kTask = 0x2029;
constexpr int kMeshes = 0x12000000;
constexpr int kConstrained = 0x1A000000;
constexpr int kSetAUVs = 352;
constexpr int kSetBUVs = 474;
constexpr int kLayer0 = 474;
constexpr int kCornersA = 40;
constexpr int kCornersB = 41;
constexpr int kMasks = 8;
constexpr float kPi = 3.14159265358979f;

class Host : public MeshTaskHost {
public:
  Host() : MeshTaskHost({TW_MESH_SELECTION_PLUGIN, TW_ANALYTIC_SURFACE_PLUGIN, TW_ADV_MESH_PLUGIN}) {}

  bool RunMode(int mode, int kind)
  {
    twTaskData* record = NewRecord(kTask);
    if (!record)
      return false;
    record->opCode = mode;
    record->targetKind = kind;
    const bool ok = Run(kTask, record);
    record->Release();
    return ok;
  }

  // A new point set of the point manager, as a mesh's UV set.
  int NewPointSet()
  {
    const int index = Points()->GetNewObjectIndex();
    Points()->CreatePointSet(twPointSetRequest{index, kMeshes, nullptr, nullptr});
    return index;
  }

  // A mesh of the shape under `index` (constrained kind) whose vertices
  // keep the surface points of `base` closest to place(vertex position).
  twTriMesh* AddConstrained(int index, const MeshShape& shape, twTriMesh* base,
                            const std::function<twVec3f(const twVec3f&)>& place)
  {
    twTriMesh* mesh = AddMesh(index, shape, true, kConstrained);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(32);
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      const twVec3f p = place(*vertices->GetPoint(v));
      const ConstrainedPoint point = base->GetClosestSurfacePoint(&p, 10.0f, false);
      vertices->SetAttr32Value(v, &point);
    }
    return mesh;
  }
};

MeshShape QuadGrid(int n) { return TexCoord::QuadGrid(n, n); }

void PairQuads(twTriMesh* mesh)
{
  const int faces = mesh->GetTriSet()->GetNumElements();
  TexCoord::PairQuads(mesh, faces / 2);
}

// Writes vertex layer `attribute` from the positions.
void SetLayer(twTriMesh* mesh, int attribute, const std::function<twVec2f(const twVec3f&)>& uv)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(attribute);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    vertices->SetValueVec2f(attribute, v, uv(*vertices->GetPoint(v)));
}

void SetMasks(twIndexedSet* set, const std::function<int64_t(int)>& mask)
{
  set->CreateAttribute(kMasks);
  for (int i = 0; i < set->GetNumElements(); ++i)
    set->SetValueInt64(kMasks, i, mask(i));
}

twLong3 Corners(twTriMesh* mesh, int attribute, int face) { return *mesh->GetTriSet()->GetValueLong3(attribute, face); }

twVec2f PointUV(twPointSet* set, int attribute, int index) { return *set->GetValueVec2f(attribute, index); }

void ExpectUV(const twVec2f& got, const twVec2f& want, const std::string& where)
{
  EXPECT_NEAR(got.x, want.x, 1e-5f) << where;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << where;
}

// --- Finalize -------------------------------------------------------------------------------------

TEST(FinalizeTest, TurnsLayer474IntoSetAWithScaledPointsAndDropsTheRest)
{
  Host host;
  twTriMesh* mesh = host.AddMesh(1, QuadGrid(3));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  SetLayer(mesh, kLayer0, [](const twVec3f& p) { return twVec2f(p.x / 3, p.y / 3); });
  // The far corner lies outside the texture: its faces stay without points.
  const int outside = 15;
  vertices->SetValueVec2f(kLayer0, outside, twVec2f(1.5f, 0.5f));
  const float scale[2] = {0.5f, 0.5f};
  const float offset[2] = {0.25f, 0.125f};
  vertices->SetLayerScale(kLayer0, scale);
  vertices->SetLayerOffset(kLayer0, offset);
  vertices->CreateAttribute(33);
  const int oldSetA = host.NewPointSet();
  mesh->SetExtraPointSetA(oldSetA);
  mesh->GetTriSet()->CreateAttribute(kCornersA);

  ASSERT_TRUE(host.RunMode(12, kMeshes));

  EXPECT_EQ(mesh->GetExtraPointSetB(), nullptr);
  twPointSet* setA = mesh->GetExtraPointSetA();
  ASSERT_NE(setA, nullptr);
  EXPECT_NE(setA->GetIndex(), oldSetA);
  EXPECT_EQ(host.Points()->GetPointSet(oldSetA), nullptr);
  EXPECT_TRUE(setA->HasAttribute(kSetAUVs));
  EXPECT_FALSE(setA->HasAttribute(kSetBUVs));
  twTriSet* faces = mesh->GetTriSet();
  EXPECT_TRUE(faces->HasAttribute(kCornersA));
  for (int id : {kCornersB, 12, 15})
    EXPECT_FALSE(faces->HasAttribute(id)) << "face attribute " << id;
  for (int id : {kLayer0, 33, kMasks, 12, 13})
    EXPECT_FALSE(vertices->HasAttribute(id)) << "vertex attribute " << id;

  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const int* v = faces->GetFaceVertices(f);
    const twLong3 corners = Corners(mesh, kCornersA, f);
    const bool touchesOutside = v[0] == outside || v[1] == outside || v[2] == outside;
    for (int c = 0; c < 3; ++c) {
      const std::string where = "face " + std::to_string(f) + " corner " + std::to_string(c);
      if (touchesOutside) {
        EXPECT_EQ(corners.v[c], -1) << where;
        continue;
      }
      ASSERT_GE(corners.v[c], 0) << where;
      ASSERT_LT(corners.v[c], setA->GetNumElements()) << where;
      const twVec3f p = *vertices->GetPoint(v[c]);
      ExpectUV(PointUV(setA, kSetAUVs, corners.v[c]), twVec2f(p.x / 3 * 0.5f + 0.25f, p.y / 3 * 0.5f + 0.125f),
               where);
    }
  }
}

// Two layers cover every vertex; each face keeps the one with the smaller
// UV triangle, except that a degenerate one gives way to any larger one.
TEST(FinalizeTest, EachFaceKeepsTheLayerWithTheSmallerTriangle)
{
  struct Case {
    const char* name;
    float scale0;
    float scale1;
    int winner;
  };
  const Case cases[] = {
      {"later smaller layer wins", 1.0f / 3, 1.0f / 30, 1},
      {"later larger layer loses", 1.0f / 30, 1.0f / 3, 0},
      {"degenerate first layer gives way to a larger one", 1.0f / 1000, 1.0f / 3, 1},
      {"degenerate first layer keeps off a still smaller one", 1.0f / 1000, 1.0f / 100000, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Host host;
    twTriMesh* mesh = host.AddMesh(1, QuadGrid(2));
    const float scales[2] = {t.scale0, t.scale1};
    for (int k = 0; k < 2; ++k)
      SetLayer(mesh, kLayer0 + k, [&](const twVec3f& p) { return twVec2f(p.x * scales[k], p.y * scales[k]); });
    SetMasks(mesh->GetPointSetSlot(0), [](int) { return int64_t{3}; });

    ASSERT_TRUE(host.RunMode(12, kMeshes));
    twPointSet* setA = mesh->GetExtraPointSetA();
    ASSERT_NE(setA, nullptr);
    twTriSet* faces = mesh->GetTriSet();
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      const int* v = faces->GetFaceVertices(f);
      const twLong3 corners = Corners(mesh, kCornersA, f);
      for (int c = 0; c < 3; ++c) {
        const twVec3f p = *mesh->GetPointSetSlot(0)->GetPoint(v[c]);
        ExpectUV(PointUV(setA, kSetAUVs, corners.v[c]), twVec2f(p.x * scales[t.winner], p.y * scales[t.winner]),
                 "face " + std::to_string(f));
      }
    }
  }
}

// A vertex of layer k whose neighbour is outside the layer gets no point
// from it: faces reaching the layer's rim take the other layer.
TEST(FinalizeTest, AVertexOnALayersRimTakesNoPointFromIt)
{
  Host host;
  twTriMesh* mesh = host.AddMesh(1, QuadGrid(3));
  SetLayer(mesh, kLayer0, [](const twVec3f& p) { return twVec2f(p.x / 3, p.y / 3); });
  SetLayer(mesh, kLayer0 + 1, [](const twVec3f& p) { return twVec2f(p.x / 30, p.y / 30); });
  // Layer 1 holds the columns x <= 2; its rim is the column x = 2.
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  SetMasks(vertices, [&](int v) { return vertices->GetPoint(v)->x <= 2.0f ? int64_t{3} : int64_t{1}; });

  ASSERT_TRUE(host.RunMode(12, kMeshes));
  twPointSet* setA = mesh->GetExtraPointSetA();
  ASSERT_NE(setA, nullptr);
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const int* v = faces->GetFaceVertices(f);
    float right = 0;
    for (int c = 0; c < 3; ++c)
      right = std::max(right, vertices->GetPoint(v[c])->x);
    const float scale = right <= 1.0f ? 1.0f / 30 : 1.0f / 3;
    const twLong3 corners = Corners(mesh, kCornersA, f);
    for (int c = 0; c < 3; ++c) {
      const twVec3f p = *vertices->GetPoint(v[c]);
      ExpectUV(PointUV(setA, kSetAUVs, corners.v[c]), twVec2f(p.x * scale, p.y * scale), "face " + std::to_string(f));
    }
  }
}

// A layer narrower than the texture (u in [0, 0.9]) wraps: a face with
// corners at both ends gets a new point past the end for its low corner.
TEST(FinalizeTest, AFaceAcrossTheSeamOfANarrowLayerGetsAShiftedPoint)
{
  Host host;
  twTriMesh* mesh = host.AddMesh(1, MeshShapes::Triangle());
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(kLayer0);
  const twVec2f uv[3] = {{0.05f, 0.5f}, {0.85f, 0.5f}, {0.85f, 0.6f}};
  for (int v = 0; v < 3; ++v)
    vertices->SetValueVec2f(kLayer0, v, uv[v]);
  const float rect[4] = {0.0f, 0.0f, 0.9f, 1.0f};
  vertices->SetLayerValue(kLayer0, 1);
  vertices->SetLayerRange(kLayer0, rect);

  ASSERT_TRUE(host.RunMode(12, kMeshes));
  twPointSet* setA = mesh->GetExtraPointSetA();
  ASSERT_NE(setA, nullptr);
  const int* v = mesh->GetTriSet()->GetFaceVertices(0);
  const twLong3 corners = Corners(mesh, kCornersA, 0);
  for (int c = 0; c < 3; ++c) {
    const twVec2f want = v[c] == 0 ? twVec2f(0.95f, 0.5f) : uv[v[c]];
    ExpectUV(PointUV(setA, kSetAUVs, corners.v[c]), want, "corner " + std::to_string(c));
  }
}

TEST(FinalizeTest, AMeshWithAnOutputSetKeepsItAndLosesOnlyItsLayers)
{
  Host host;
  twTriMesh* mesh = host.AddMesh(1, QuadGrid(1));
  SetLayer(mesh, kLayer0, [](const twVec3f& p) { return twVec2f(p.x, p.y); });
  SetMasks(mesh->GetPointSetSlot(0), [](int) { return int64_t{1}; });
  const int setB = host.NewPointSet();
  mesh->SetExtraPointSetB(setB);
  twPointSet* output = mesh->GetExtraPointSetB();
  output->CreateAttribute(kSetBUVs);
  output->SetNumElements(1);
  output->SetValueVec2f(kSetBUVs, 0, twVec2f(0.25f, 0.75f));
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(kCornersB);
  for (int f = 0; f < 2; ++f)
    faces->SetValueLong3(kCornersB, f, twLong3{{0, 0, 0}});

  ASSERT_TRUE(host.RunMode(12, kMeshes));
  ASSERT_NE(mesh->GetExtraPointSetB(), nullptr);
  EXPECT_EQ(mesh->GetExtraPointSetB()->GetIndex(), setB);
  EXPECT_EQ(mesh->GetExtraPointSetA(), nullptr);
  ASSERT_TRUE(faces->HasAttribute(kCornersB));
  EXPECT_EQ(Corners(mesh, kCornersB, 1).v[2], 0);
  ExpectUV(PointUV(mesh->GetExtraPointSetB(), kSetBUVs, 0), twVec2f(0.25f, 0.75f), "kept point");
  EXPECT_FALSE(mesh->GetPointSetSlot(0)->HasAttribute(kLayer0));
  EXPECT_FALSE(mesh->GetPointSetSlot(0)->HasAttribute(kMasks));
}

// Without a vertex layer there is nothing to finalize: the coordinates the
// mesh has in set A stay.
TEST(FinalizeTest, AMeshWithoutLayersKeepsItsSetA)
{
  Host host;
  twTriMesh* mesh = host.AddMesh(1, QuadGrid(1));
  const int setA = host.NewPointSet();
  mesh->SetExtraPointSetA(setA);
  mesh->GetExtraPointSetA()->CreateAttribute(kSetAUVs);
  mesh->GetExtraPointSetA()->SetNumElements(1);
  mesh->GetExtraPointSetA()->SetValueVec2f(kSetAUVs, 0, twVec2f(0.5f, 0.25f));
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(kCornersA);
  for (int f = 0; f < 2; ++f)
    faces->SetValueLong3(kCornersA, f, twLong3{{0, 0, 0}});

  ASSERT_TRUE(host.RunMode(12, kMeshes));
  ASSERT_NE(mesh->GetExtraPointSetA(), nullptr);
  EXPECT_EQ(mesh->GetExtraPointSetA()->GetIndex(), setA);
  EXPECT_EQ(mesh->GetExtraPointSetB(), nullptr);
  ASSERT_TRUE(faces->HasAttribute(kCornersA));
  EXPECT_EQ(Corners(mesh, kCornersA, 1).v[1], 0);
  ExpectUV(PointUV(mesh->GetExtraPointSetA(), kSetAUVs, 0), twVec2f(0.5f, 0.25f), "kept point");
}

// The old set A goes with its image, unless the new coordinates show that
// very image: a second finalize of the same texture must not lose it.
TEST(FinalizeTest, TheOldSetsImageGoesUnlessTheNewSetShowsIt)
{
  for (const bool sameImage : {false, true}) {
    SCOPED_TRACE(sameImage ? "same image" : "other image");
    Host host;
    tw2DImageMgr* images = host.App().GetDataBaseMgr()->Get2DImageMgr();
    ASSERT_NE(images, nullptr);
    const int oldImage = images->CreateImage(4, 4, 4);
    const int layerImage = sameImage ? oldImage : images->CreateImage(4, 4, 4);
    ASSERT_GE(oldImage, 0);
    ASSERT_GE(layerImage, 0);

    twTriMesh* mesh = host.AddMesh(1, QuadGrid(1));
    SetLayer(mesh, kLayer0, [](const twVec3f& p) { return twVec2f(p.x, p.y); });
    mesh->GetPointSetSlot(0)->SetLayerTextureId(kLayer0, layerImage);
    mesh->SetExtraPointSetA(host.NewPointSet());
    mesh->GetExtraPointSetA()->CreateAttribute(kSetAUVs);
    mesh->GetExtraPointSetA()->SetLayerTextureId(kSetAUVs, oldImage);

    ASSERT_TRUE(host.RunMode(12, kMeshes));
    EXPECT_TRUE(images->HasImage(layerImage));
    EXPECT_EQ(images->HasImage(oldImage), sameImage);
    ASSERT_NE(mesh->GetExtraPointSetA(), nullptr);
    EXPECT_EQ(mesh->GetExtraPointSetA()->GetLayerTextureId(kSetAUVs), layerImage);
  }
}

// --- Constrained meshes from their constraining mesh ---------------------------------------------

// A 4 x 4 base grid with the layer uv = position x scale, its faces in the
// layer only left of x = 2; a constrained 3 x 3 grid of quads across it,
// its vertices inside base faces.  Faces reaching right of x = 2 have no
// layer: they are repaired from the coordinates found without the layer.
struct RepairScene {
  Host host;
  twTriMesh* base = nullptr;
  twTriMesh* mesh = nullptr;

  explicit RepairScene(float scale)
  {
    base = host.AddMesh(1, QuadGrid(4), false);
    SetLayer(base, kLayer0, [scale](const twVec3f& p) { return twVec2f(p.x * scale, p.y * scale); });
    twTriSet* baseFaces = base->GetTriSet();
    SetMasks(baseFaces, [&](int f) {
      const int* v = baseFaces->GetFaceVertices(f);
      twPointSet* points = base->GetPointSetSlot(0);
      const bool left = points->GetPoint(v[0])->x <= 2 && points->GetPoint(v[1])->x <= 2 &&
                        points->GetPoint(v[2])->x <= 2;
      return left ? int64_t{1} : int64_t{0};
    });
    mesh = AddGrid(2, 3, 0.93f);
  }

  // A constrained n x n grid of quads of the given spacing across the base.
  twTriMesh* AddGrid(int index, int n, float spacing)
  {
    MeshShape shape = QuadGrid(n);
    for (twVec3f& p : shape.points)
      p = twVec3f(p.x * spacing + 0.17f, p.y * spacing + 0.45f, 0.0f);
    twTriMesh* grid = host.AddConstrained(index, shape, base, [](const twVec3f& p) { return p; });
    PairQuads(grid);
    return grid;
  }
};

// Faces left of x = 2 carry the layer's own coordinates and keep their
// quads; the others are repaired, unfolded from their first edge when that
// triangle is small enough, else shrunk onto their first corner, and their
// quads broken up.  No scratch attribute stays on the constrained mesh.
void ExpectRepaired(twTriMesh* mesh, float scale, bool planeFit)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twPointSet* setB = mesh->GetExtraPointSetB();
  ASSERT_NE(setB, nullptr);
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const std::string where = "face " + std::to_string(f);
    const int* v = faces->GetFaceVertices(f);
    twVec3f p[3];
    twVec2f exact[3];
    bool inLayer = true;
    for (int c = 0; c < 3; ++c) {
      p[c] = *vertices->GetPoint(v[c]);
      exact[c] = twVec2f(p[c].x * scale, p[c].y * scale);
      inLayer = inLayer && p[c].x < 2.0f;
    }
    const twLong3 corners = Corners(mesh, kCornersB, f);
    twVec2f got[3];
    for (int c = 0; c < 3; ++c) {
      ASSERT_GE(corners.v[c], 0) << where;
      ASSERT_LT(corners.v[c], setB->GetNumElements()) << where;
      got[c] = PointUV(setB, kSetBUVs, corners.v[c]);
    }
    if (inLayer || planeFit) {
      const twVec2f third = inLayer ? exact[2] : UnfoldPointToUV(p[0], p[1], p[2], exact[0], exact[1], 0.75f, 0.5f);
      ExpectUV(got[0], exact[0], where);
      ExpectUV(got[1], exact[1], where);
      ExpectUV(got[2], third, where);
    } else {
      for (int c = 0; c < 3; ++c)
        ExpectUV(got[c], exact[0], where + " corner " + std::to_string(c));
    }
    // Both faces of a quad of the first column lie in the layer.
    EXPECT_EQ(faces->GetQuadLink(f) != -1, inLayer) << where;
  }
  for (int id : {12, 15})
    EXPECT_FALSE(faces->HasAttribute(id)) << "face attribute " << id;
  for (int id : {12, 13})
    EXPECT_FALSE(vertices->HasAttribute(id)) << "vertex attribute " << id;
}

TEST(ConstrainedUVTest, FacesWithoutALayerAreRepairedAndTheirQuadsUnlinked)
{
  struct Case {
    const char* name;
    float scale;
    bool planeFit;  // the unfolded triangle is small enough to be taken
  };
  const Case cases[] = {{"small texture: unfolded from the first edge", 1.0f / 40, true},
                        {"large texture: shrunk onto the first corner", 1.0f / 4, false}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    RepairScene scene(t.scale);
    ASSERT_TRUE(scene.host.RunMode(4, kConstrained));
    ExpectRepaired(scene.mesh, t.scale, t.planeFit);
  }
}

// The per-vertex coordinates and the bad faces of one mesh are no guide to
// another's: two selected constrained meshes of different sizes each get
// their own.
TEST(ConstrainedUVTest, TwoConstrainedMeshesAreAssembledEachOnItsOwn)
{
  RepairScene scene(1.0f / 40);
  twTriMesh* second = scene.AddGrid(3, 2, 1.3f);
  ASSERT_TRUE(scene.host.RunMode(4, kConstrained));
  {
    SCOPED_TRACE("first mesh");
    ExpectRepaired(scene.mesh, 1.0f / 40, true);
  }
  {
    SCOPED_TRACE("second mesh");
    ExpectRepaired(second, 1.0f / 40, true);
  }
}

// A coarse sphere constrained to a finer one whose layer wraps round the
// longitude (u in [0, 0.9]): every face gets three points of its own
// neighbourhood, none stretched across the seam, and every vertex the
// constraining surface's normal.
TEST(ConstrainedUVTest, EveryFaceOfAConstrainedSphereIsCoveredWithoutCrossingTheSeam)
{
  Host host;
  twTriMesh* base = host.AddMesh(1, MeshTaskShapes::Sphere(1, 24, 48), false);
  SetLayer(base, kLayer0, [](const twVec3f& p) {
    const float u = (std::atan2(p.y, p.x) + kPi) / (2 * kPi);
    return twVec2f(std::min(u, 1.0f) * 0.9f, std::acos(std::clamp(p.z, -1.0f, 1.0f)) / kPi);
  });
  const float rect[4] = {0.0f, 0.0f, 0.9f, 1.0f};
  base->GetPointSetSlot(0)->SetLayerValue(kLayer0, 1);
  base->GetPointSetSlot(0)->SetLayerRange(kLayer0, rect);
  SetMasks(base->GetTriSet(), [](int) { return int64_t{1}; });
  // Turned a little, so that the coarse vertices fall inside fine faces.
  const float a = 0.13f;
  twTriMesh* mesh = host.AddConstrained(2, MeshTaskShapes::Sphere(1, 6, 12), base, [a](const twVec3f& p) {
    const twVec3f q(p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a));
    return twVec3f(q.x * std::cos(a) - q.y * std::sin(a), q.x * std::sin(a) + q.y * std::cos(a), q.z);
  });

  ASSERT_TRUE(host.RunMode(4, kConstrained));

  twPointSet* setB = mesh->GetExtraPointSetB();
  ASSERT_NE(setB, nullptr);
  twTriSet* faces = mesh->GetTriSet();
  int shifted = 0;
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const twLong3 corners = Corners(mesh, kCornersB, f);
    twVec2f uv[3];
    for (int c = 0; c < 3; ++c) {
      ASSERT_GE(corners.v[c], 0) << "face " << f;
      ASSERT_LT(corners.v[c], setB->GetNumElements()) << "face " << f;
      uv[c] = PointUV(setB, kSetBUVs, corners.v[c]);
      EXPECT_TRUE(uv[c].x >= 0 && uv[c].x <= 1 && uv[c].y >= 0 && uv[c].y <= 1) << "face " << f;
      shifted += uv[c].x > 0.9f;
    }
    // Across the seam the corners would lie 0.9 apart in u; shifted, no
    // face spans more than half the layer (the faces round a pole do).
    const float low = std::min({uv[0].x, uv[1].x, uv[2].x});
    const float high = std::max({uv[0].x, uv[1].x, uv[2].x});
    EXPECT_LE(high - low, 0.45f) << "face " << f;
  }
  EXPECT_GT(shifted, 0) << "no face crossed the seam: the fixture misses its point";

  twPointSet* vertices = mesh->GetPointSetSlot(0);
  ASSERT_TRUE(vertices->HasAttribute(58));
  twDataBaseMgr* database = host.App().GetDataBaseMgr();
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    float at[3];
    ASSERT_TRUE(database->GetPickPosition(vertices->GetAttr32Value(v), at, 0, false));
    twVec3f radial(at[0], at[1], at[2]);
    radial.Normalize();
    EXPECT_GT(vertices->GetNormal(v, 0).Dot(radial), 0.98f) << "vertex " << v;
  }
}

TEST(ConstrainedUVTest, WithoutASelectedConstrainedMeshNothingIsDone)
{
  Host host;
  twTriMesh* plain = host.AddMesh(1, QuadGrid(1));
  EXPECT_FALSE(host.RunMode(4, kConstrained));
  EXPECT_EQ(plain->GetExtraPointSetB(), nullptr);
  EXPECT_FALSE(plain->GetTriSet()->HasAttribute(kCornersB));
}

// --- Constrained meshes from the base mesh's texture ----------------------------------------------

// One triangle or one quad of a constrained mesh lying on the same grid,
// each vertex tied to the base vertex under it; the base carries the given
// texture coordinates per vertex in layer 352 and an image in slot 0.
// Grid vertices: 0 (0, 0), 1 (1, 0), 2 (0, 1), 3 (1, 1); the triangle is
// (0, 1, 3), the quad adds (3, 2, 0).
struct BaseTextureScene {
  Host host;
  twTriMesh* base = nullptr;
  twTriMesh* mesh = nullptr;
  // The base vertex under each vertex of the constrained mesh.
  std::vector<int> under;

  BaseTextureScene(bool quad, const std::vector<twVec2f>& uv, int brokenVertex = -1)
  {
    base = host.AddMesh(1, QuadGrid(1), false);
    twPointSet* baseVertices = base->GetPointSetSlot(0);
    baseVertices->CreateAttribute(kSetAUVs);
    for (int v = 0; v < 4; ++v)
      baseVertices->SetValueVec2f(kSetAUVs, v, uv[static_cast<size_t>(v)]);
    base->GetAppearance()->SetTextureId(0, 7);
    MeshShape shape = QuadGrid(1);
    under = {0, 1, 2, 3};
    if (!quad) {
      shape.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
      shape.faces = {{0, 1, 2}};
      under = {0, 1, 3};
    }
    mesh = host.AddMesh(2, shape, true, kConstrained);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    vertices->CreateAttribute(32);
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      ConstrainedPoint p;
      p.kind = ConstrainedPoint::kVertex;
      p.meshId = 1;
      p.element = under[static_cast<size_t>(v)] == brokenVertex ? 999 : under[static_cast<size_t>(v)];
      vertices->SetAttr32Value(v, &p);
    }
    if (quad)
      PairQuads(mesh);
  }

  // The UV point of the corner over base vertex `baseVertex`.
  twVec2f Corner(int face, int baseVertex)
  {
    const int* v = mesh->GetTriSet()->GetFaceVertices(face);
    const twLong3 corners = Corners(mesh, kCornersB, face);
    for (int c = 0; c < 3; ++c)
      if (under[static_cast<size_t>(v[c])] == baseVertex)
        return PointUV(mesh->GetExtraPointSetB(), kSetBUVs, corners.v[c]);
    ADD_FAILURE() << "base vertex " << baseVertex << " not under face " << face;
    return {};
  }
};

// The edge limit is float flag 0x4400C (0.05): longer UV edges mark a face
// across a seam.
TEST(BaseTextureUVTest, TrianglesKeepShortEdgesAndUnfoldAcrossTheSeam)
{
  const twVec3f p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  const twVec2f near0(0.50f, 0.50f), near1(0.52f, 0.50f), near2(0.50f, 0.52f), near3(0.52f, 0.52f);
  {
    SCOPED_TRACE("short edges");
    BaseTextureScene scene(false, {near0, near1, near2, near3});
    ASSERT_TRUE(scene.host.RunMode(20, kConstrained));
    ExpectUV(scene.Corner(0, 0), near0, "0");
    ExpectUV(scene.Corner(0, 1), near1, "1");
    ExpectUV(scene.Corner(0, 3), near3, "3");
    EXPECT_EQ(scene.mesh->GetAppearance()->GetTextureId(0), 7);
    EXPECT_EQ(scene.mesh->GetExtraPointSetB()->GetLayerTextureId(kSetBUVs), 7);
  }
  {
    SCOPED_TRACE("third corner across the seam");
    const twVec2f wrapped(0.01f, 0.52f);
    BaseTextureScene scene(false, {twVec2f(0.97f, 0.5f), twVec2f(0.99f, 0.5f), near2, wrapped});
    ASSERT_TRUE(scene.host.RunMode(20, kConstrained));
    ExpectUV(scene.Corner(0, 0), twVec2f(0.97f, 0.5f), "0");
    ExpectUV(scene.Corner(0, 1), twVec2f(0.99f, 0.5f), "1");
    ExpectUV(scene.Corner(0, 3), UnfoldPointToUV(p[0], p[1], p[3], twVec2f(0.97f, 0.5f), twVec2f(0.99f, 0.5f)),
             "3 unfolded");
  }
  {
    SCOPED_TRACE("no short edge: one point");
    BaseTextureScene scene(false, {twVec2f(0.1f, 0.1f), twVec2f(0.5f, 0.1f), near2, twVec2f(0.9f, 0.9f)});
    ASSERT_TRUE(scene.host.RunMode(20, kConstrained));
    EXPECT_EQ(Corners(scene.mesh, kCornersB, 0).v[0], Corners(scene.mesh, kCornersB, 0).v[1]);
    EXPECT_EQ(Corners(scene.mesh, kCornersB, 0).v[0], Corners(scene.mesh, kCornersB, 0).v[2]);
    ExpectUV(scene.Corner(0, 3), twVec2f(0.1f, 0.1f), "shared");
  }
  {
    SCOPED_TRACE("a corner without coordinates");
    BaseTextureScene scene(false, {near0, near1, near2, near3}, 1);
    ASSERT_TRUE(scene.host.RunMode(20, kConstrained));
    const twLong3 corners = Corners(scene.mesh, kCornersB, 0);
    EXPECT_EQ(corners.v[0], 0);
    EXPECT_EQ(corners.v[1], 0);
    EXPECT_EQ(corners.v[2], 0);
  }
}

// Surface points on a mesh that is gone give no coordinates: the mesh keeps
// the ones it has rather than getting (0, 0, 0) everywhere.
TEST(BaseTextureUVTest, WithoutTheBaseMeshTheCornersStay)
{
  BaseTextureScene scene(false, {{0.5f, 0.5f}, {0.52f, 0.5f}, {0.5f, 0.52f}, {0.52f, 0.52f}});
  twPointSet* vertices = scene.mesh->GetPointSetSlot(0);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    vertices->GetAttr32Value(v)->meshId = 5;
  twTriSet* faces = scene.mesh->GetTriSet();
  faces->CreateAttribute(kCornersB);
  faces->SetValueLong3(kCornersB, 0, twLong3{{4, 5, 6}});

  ASSERT_TRUE(scene.host.RunMode(20, kConstrained));
  const twLong3 corners = Corners(scene.mesh, kCornersB, 0);
  EXPECT_EQ(corners.v[0], 4);
  EXPECT_EQ(corners.v[1], 5);
  EXPECT_EQ(corners.v[2], 6);
}

TEST(BaseTextureUVTest, QuadsAreJudgedAsOne)
{
  const twVec3f p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  {
    SCOPED_TRACE("short edges: four shared points");
    BaseTextureScene scene(true, {{0.5f, 0.5f}, {0.52f, 0.5f}, {0.5f, 0.52f}, {0.52f, 0.52f}});
    ASSERT_TRUE(scene.host.RunMode(20, kConstrained));
    for (int v : {0, 3})
      EXPECT_EQ(scene.Corner(0, v).x, scene.Corner(1, v).x) << "vertex " << v;
    ExpectUV(scene.Corner(1, 2), twVec2f(0.5f, 0.52f), "2");
    EXPECT_EQ(scene.mesh->GetExtraPointSetB()->GetNumElements(), 4);
  }
  {
    // Quad corners in order 0, 1, 3, 2; corners 0 and 1 lie well inside,
    // 3 and 2 wrapped to the texture's other side.
    SCOPED_TRACE("two corners across the seam, unfolded from the inner edge");
    const twVec2f uv0(0.5f, 0.97f), uv1(0.52f, 0.97f);
    BaseTextureScene scene(true, {uv0, uv1, twVec2f(0.5f, 0.01f), twVec2f(0.52f, 0.01f)});
    ASSERT_TRUE(scene.host.RunMode(20, kConstrained));
    ExpectUV(scene.Corner(0, 0), uv0, "0");
    ExpectUV(scene.Corner(0, 1), uv1, "1");
    const twVec2f third = UnfoldPointToUV(p[0], p[1], p[3], uv0, uv1);
    const twVec2f fourth = UnfoldPointToUV(p[0], p[1], p[2], uv0, uv1);
    ExpectUV(scene.Corner(0, 3), third, "3");
    ExpectUV(scene.Corner(1, 3), third, "3 in the second face");
    ExpectUV(scene.Corner(1, 2), fourth, "2");
  }
  {
    // The first corner's point is point 0 of a fresh set: it is a point
    // like any other, and both faces shrink onto it.
    SCOPED_TRACE("no short edge: both faces on the first point");
    BaseTextureScene scene(true, {{0.1f, 0.1f}, {0.5f, 0.1f}, {0.1f, 0.5f}, {0.9f, 0.9f}});
    ASSERT_TRUE(scene.host.RunMode(20, kConstrained));
    for (int f = 0; f < 2; ++f) {
      const twLong3 corners = Corners(scene.mesh, kCornersB, f);
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(corners.v[c], 0) << "face " << f << " corner " << c;
    }
    ExpectUV(PointUV(scene.mesh->GetExtraPointSetB(), kSetBUVs, 0), twVec2f(0.1f, 0.1f), "point 0");
  }
}

}  // namespace PerFaceUVTest
