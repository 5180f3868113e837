// The level-of-detail synchronisation task (0x202E) on hand-linked chains:
// what travels down from the finest level, from which starting meshes, and
// where a chain read from a file may end or loop.  Vertex i of a level is
// vertex i of every finer level, so the fixtures are spheres of rising
// vertex counts whose finest level sits elsewhere.

#include "LODHost.h"
#include "MeshTaskShapes.h"
#include "twAppearance.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSyncLODMesh.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace SyncLOD {

constexpr int kSync = 0x202E;
constexpr int kColours = 33;
constexpr int kUVA = 352;
constexpr int kBottom = 1, kMiddle = 2, kTop = 3;

// Finer levels have more vertices: 26, 42 and 58.
MeshShape Level(int rings, float scale)
{
  MeshShape shape = MeshTaskShapes::Sphere(1.0f, rings, 8);
  for (twVec3f& p : shape.points)
    p = twVec3f(p.x * scale + scale, p.y * scale, p.z * scale);
  return shape;
}

TData32 Colour(int i)
{
  TData32 c{};
  c.rgba = {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255};
  return c;
}

void Link(twTriMesh* lower, int lowerIndex, twTriMesh* higher, int higherIndex)
{
  lower->SetIntB(higherIndex);
  higher->SetIntA(lowerIndex);
}

class SyncLODMesh : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(host.Started()); }

  // Three linked levels as the subdivision leaves them: the two lower ones
  // hidden, every level with colours, the top's own.
  void MakeChain()
  {
    bottom = host.AddMesh(kBottom, Level(4, 1.0f), false);
    middle = host.AddMesh(kMiddle, Level(6, 1.5f), false);
    top = host.AddMesh(kTop, Level(8, 2.0f), false);
    ASSERT_TRUE(bottom && middle && top);
    Link(bottom, kBottom, middle, kMiddle);
    Link(middle, kMiddle, top, kTop);
    bottom->SetVisible(false, false);
    for (twTriMesh* mesh : {bottom, middle, top}) {
      twPointSet* vertices = mesh->GetPointSetSlot(0);
      ASSERT_TRUE(vertices->CreateAttribute(kColours));
      for (int i = 0; i < vertices->GetNumElements(); ++i) {
        const TData32 c = Colour(mesh == top ? i + 7 : 0);
        vertices->SetColour(i, &c);
      }
    }
  }

  bool Sync(int op, int kind = 0x12000000)
  {
    return host.RunWith<twTaskDataSyncLODMesh>(kSync, [&](twTaskDataSyncLODMesh& r) {
      r.opCode = op;
      r.targetKind = kind;
    });
  }

  // A point set of n UV values, value i = (i * step, 1 - i * step), set as
  // the mesh's UV set A.
  twPointSet* AddUVSetA(twTriMesh* mesh, int pointSetIndex, float step)
  {
    twPointMgr* points = host.Database()->GetPointMgr();
    twPointSet* uvs = points->CreatePointSet(twPointSetRequest{pointSetIndex, 0x12000000, nullptr, nullptr});
    const int n = mesh->GetPointSetSlot(0)->GetNumElements();
    uvs->SetNumElements(uint32_t(n));
    uvs->CreateAttribute(kUVA);
    for (int i = 0; i < n; ++i)
      uvs->SetValueVec2f(kUVA, i, twVec2f(float(i) * step, 1.0f - float(i) * step));
    mesh->SetExtraPointSetA(pointSetIndex);
    return uvs;
  }

  LODHost host;
  twTriMesh* bottom = nullptr;
  twTriMesh* middle = nullptr;
  twTriMesh* top = nullptr;
};

class SyncLODMeshFrom : public SyncLODMesh, public ::testing::WithParamInterface<int> {};

TEST_P(SyncLODMeshFrom, PositionsAndColoursReachEveryLevel)
{
  const int start = GetParam();
  {
    MakeChain();
    // A deleted slot of the bottom keeps what it held.
    twPointSet* lowest = bottom->GetPointSetSlot(0);
    const int dead = lowest->AddElement();
    const twVec3f parked(9.0f, 9.0f, 9.0f);
    lowest->SetPointV(dead, &parked);
    lowest->DeleteElement(dead);
    const twVec3f held = *lowest->GetPoint(dead);
    host.Meshes()->SelectObject(start, false);

    ASSERT_TRUE(Sync(0));
    const auto want = MeshTaskHost::Positions(top);
    const auto mid = MeshTaskHost::Positions(middle);
    const auto low = MeshTaskHost::Positions(bottom);
    ASSERT_EQ(mid.size(), 42u);
    ASSERT_EQ(low.size(), 27u);
    for (size_t i = 0; i < mid.size(); ++i)
      EXPECT_EQ(mid[i], want[i]) << "middle vertex " << i;
    for (size_t i = 0; i < 26; ++i) {
      EXPECT_EQ(low[i], want[i]) << "bottom vertex " << i;
      EXPECT_EQ(lowest->GetColour(int(i))->word, Colour(int(i) + 7).word) << "bottom colour " << i;
    }
    EXPECT_EQ(low[size_t(dead)], held) << "the top's vertex " << dead << " is elsewhere";
    EXPECT_NE(want[size_t(dead)], held);
  }
}

INSTANTIATE_TEST_SUITE_P(TopOrMiddle, SyncLODMeshFrom, ::testing::Values(kTop, kMiddle));

TEST_F(SyncLODMesh, TextureCoordinatesAndAppearanceTravelOnTheirOwnOperations)
{
  MakeChain();
  twPointSet* topUV = AddUVSetA(top, 50, 0.01f);
  twPointSet* middleUV = AddUVSetA(middle, 51, 0.0f);
  topUV->SetLayerValue(kUVA, 1);
  topUV->SetLayerTextureId(kUVA, 4);
  top->GetAppearance()->SetTextureId(0, 6);
  host.Meshes()->SelectObject(kTop, false);
  const auto before = MeshTaskHost::Positions(middle);

  ASSERT_TRUE(Sync(1));
  EXPECT_EQ(MeshTaskHost::Positions(middle), before) << "texture coordinates only";
  for (int i = 0; i < middleUV->GetNumElements(); ++i)
    EXPECT_EQ(*middleUV->GetValueVec2f(kUVA, i), *topUV->GetValueVec2f(kUVA, i)) << i;
  EXPECT_EQ(middleUV->GetLayerTextureId(kUVA), -1) << "operation 1 leaves the layer's tables";
  EXPECT_EQ(middle->GetAppearance()->GetTextureId(0), -1);

  ASSERT_TRUE(Sync(2));
  EXPECT_EQ(MeshTaskHost::Positions(middle), before);
  EXPECT_EQ(middleUV->GetLayerValue(kUVA), 1);
  EXPECT_EQ(middleUV->GetLayerTextureId(kUVA), 4);
  EXPECT_EQ(middle->GetAppearance()->GetTextureId(0), 6);
  // The bottom has no UV set: its texture slot follows all the same.
  EXPECT_EQ(bottom->GetAppearance()->GetTextureId(0), 6);
}

TEST_F(SyncLODMesh, OtherCodesAndHiddenStartsChangeNothing)
{
  MakeChain();
  const auto middleBefore = MeshTaskHost::Positions(middle);
  const auto bottomBefore = MeshTaskHost::Positions(bottom);
  host.Meshes()->SelectObject(kTop, false);
  EXPECT_TRUE(Sync(7));
  EXPECT_EQ(MeshTaskHost::Positions(middle), middleBefore);

  // The hidden bottom alone selected starts no walk; neither does a kind
  // the chain is not of.
  host.Meshes()->ClearSelection();
  host.Meshes()->SelectObject(kBottom, false);
  EXPECT_TRUE(Sync(0));
  host.Meshes()->ClearSelection();
  host.Meshes()->SelectObject(kTop, false);
  EXPECT_TRUE(Sync(0, 0x1A000000));
  EXPECT_EQ(MeshTaskHost::Positions(middle), middleBefore);
  EXPECT_EQ(MeshTaskHost::Positions(bottom), bottomBefore);
}

// Links come from model files: a chain may loop, name a mesh that is gone,
// or put a level with fewer vertices above one with more.
TEST_F(SyncLODMesh, ChainsFromFilesEndAtRevisitedOrMissingMeshesAndCopyOnlySharedVertices)
{
  // Two meshes naming each other both ways.
  twTriMesh* a = host.AddMesh(1, Level(6, 1.0f), true);
  twTriMesh* b = host.AddMesh(2, Level(6, 3.0f), false);
  ASSERT_TRUE(a && b);
  Link(a, 1, b, 2);
  Link(b, 2, a, 1);
  EXPECT_TRUE(Sync(0));
  // From a, the walk up reaches b and stops at a: b is the top.
  EXPECT_EQ(MeshTaskHost::Positions(a), MeshTaskHost::Positions(b));

  // A finer level naming a mesh that is gone above it, over a coarser one
  // with more vertices.
  twTriMesh* coarse = host.AddMesh(3, Level(8, 1.0f), false);
  twTriMesh* fine = host.AddMesh(4, Level(4, 2.0f), false);
  ASSERT_TRUE(coarse && fine);
  Link(coarse, 3, fine, 4);
  fine->SetIntB(99);
  const auto coarseBefore = MeshTaskHost::Positions(coarse);
  const auto fineNow = MeshTaskHost::Positions(fine);
  host.Meshes()->ClearSelection();
  host.Meshes()->SelectObject(3, false);
  EXPECT_TRUE(Sync(0));
  const auto coarseAfter = MeshTaskHost::Positions(coarse);
  ASSERT_EQ(coarseAfter.size(), 58u);
  for (size_t i = 0; i < coarseAfter.size(); ++i)
    EXPECT_EQ(coarseAfter[i], i < fineNow.size() ? fineNow[i] : coarseBefore[i]) << i;
}

}  // namespace SyncLOD
