// The morphing task when what its tentacles name has gone: a target edited
// or replaced after the tentacles were tied, a target index naming no mesh,
// quad links that lead nowhere.  Nothing may be read through a stale
// index, and what the task answers must say what happened.

#include "MorphFixture.h"
#include "MeshTaskShapes.h"
#include "twAppImpl.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "twIndexedSet.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

using Scene = MorphScene;

using MorphAttr::kTentacles;

// Half of the target's faces deleted and the target compacted: the ids
// the tentacles hold now name other faces or none.
void ShrinkTarget(Scene& scene)
{
  twTriSet* faces = scene.target->GetTriSet();
  std::set<int> doomed;
  for (int f = 0; f < faces->GetNumElements(); f += 2)
    if (faces->IsElementUsed(f))
      doomed.insert(f);
  scene.target->DeleteFaces(doomed, nullptr, nullptr, false);
  scene.target->Compact(true);
}

// Whatever a run stores in a tentacle is a live point of the target that
// evaluates to the stored end; the old ones may stay as they were.
TEST(MorphStaleTentacles, OperationsOverTentaclesOfAShrunkTargetStayInside)
{
  for (const int operation : {3, 4, 5, 7}) {
    for (const int scope : {1, 2, 3}) {
      Scene scene;
      for (int i = 20; i < 40; ++i) {
        Scene::Vertices(scene.source)->SelectElement(i, false);
        scene.source->GetTriSet()->SelectElement(i, false);
      }
      ASSERT_TRUE(scene.Run(1, 0));
      ASSERT_TRUE(scene.Run(1, 2));
      ShrinkTarget(scene);
      const int count = Scene::Vertices(scene.source)->GetNumElements();
      const std::vector<ConstrainedPointEx> before(Scene::Tentacles(scene.source),
                                                   Scene::Tentacles(scene.source) + count);
      EXPECT_TRUE(scene.Run(scope, operation)) << operation << " " << scope;
      const ConstrainedPointEx* after = Scene::Tentacles(scene.source);
      twDataBaseMgr* database = scene.host.App().GetDataBaseMgr();
      int changed = 0;
      for (const int v : MeshTaskHost::LiveVertices(scene.source)) {
        if (std::memcmp(&before[v], &after[v], sizeof(ConstrainedPointEx)) == 0)
          continue;
        ++changed;
        const ConstrainedPoint& p = after[v].point;
        ASSERT_NE(p.kind, 255) << operation << " " << scope << " vertex " << v;
        EXPECT_EQ(p.meshId, Scene::kTarget);
        twIndexedSet* set = p.kind == 3 ? static_cast<twIndexedSet*>(scene.target->GetTriSet())
                                        : static_cast<twIndexedSet*>(Scene::Vertices(scene.target));
        EXPECT_TRUE(set->IsElementUsed(p.element)) << operation << " " << scope << " vertex " << v;
        float at[3];
        ASSERT_TRUE(database->GetPickPosition(&p, at, 0, true)) << operation << " " << scope << " vertex " << v;
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(at[k], after[v].position[k], 1e-5f) << operation << " " << scope << " vertex " << v;
      }
      if (operation != 4) {
        EXPECT_GT(changed, 0) << operation << " " << scope;
      }
    }
  }
}

TEST(MorphStaleTentacles, TransfersAfterTheTargetShrankRunAfresh)
{
  for (const int operation : {10, 11, 12, 13, 15}) {
    Scene scene;
    ASSERT_TRUE(scene.Run(1, 0));
    ASSERT_TRUE(scene.Run(1, 2));
    ShrinkTarget(scene);
    auto record = scene.NewRecord(1, operation);
    record->computeDisplacement = true;
    EXPECT_TRUE(scene.Run(record)) << operation;
  }
}

// Moving onto the tentacle ends (operation 4) needs no target and is left
// out.
TEST(MorphStaleTentacles, ATargetIndexNamingNoMeshChangesNothing)
{
  for (const int operation : {2, 3, 5, 7, 9, 10, 11, 12, 13, 14, 15}) {
    Scene scene;
    ASSERT_TRUE(scene.Run(1, 0));
    ASSERT_TRUE(scene.Run(1, 2));
    const auto before = MeshTaskHost::Positions(scene.source);
    scene.Meshes()->SetSecondaryMeshIndex(77);
    const bool ok = scene.Run(1, operation);
    EXPECT_EQ(ok, operation < 9) << operation;
    EXPECT_EQ(MeshTaskHost::Positions(scene.source), before) << operation;
  }
}

TEST(MorphStaleTentacles, ADeletedTargetChangesNothing)
{
  for (const int operation : {2, 3, 5, 7, 9, 10, 12, 15}) {
    Scene scene;
    ASSERT_TRUE(scene.Run(1, 0));
    ASSERT_TRUE(scene.Run(1, 2));
    const auto before = MeshTaskHost::Positions(scene.source);
    ASSERT_TRUE(scene.Meshes()->DeleteObject(Scene::kTarget, true));
    const bool ok = scene.Run(1, operation);
    EXPECT_EQ(ok, operation < 9) << operation;
    EXPECT_EQ(MeshTaskHost::Positions(scene.source), before) << operation;
  }
}

TEST(MorphStaleTentacles, QuadLinksLeadingNowhereAreTriangles)
{
  Scene scene;
  twTriSet* faces = scene.source->GetTriSet();
  faces->CreateAttribute(36);
  const int count = faces->GetNumElements();
  for (int f = 0; f < count; ++f)
    faces->SetQuadLink(f, -1);
  faces->SetQuadLink(0, 1 << 27);                 // far beyond the set
  faces->SetQuadLink(2, int(0x80000000u | (1u << 27)));  // a second face of nothing
  faces->SetQuadLink(4, 5);                       // one way only
  EXPECT_TRUE(scene.Run(1, 12));
  ASSERT_TRUE(faces->HasAttribute(41));
}

TEST(MorphStaleTentacles, ConstrainedMeshOfASourceWithoutNormals)
{
  Scene scene;
  twPointSet* vertices = Scene::Vertices(scene.source);
  vertices->DeleteAttribute(58);
  vertices->DeleteAttribute(35);
  for (const uint32_t mode : {1u, 2u}) {
    auto record = scene.NewRecord(1, 9);
    record->refineMode = mode;
    EXPECT_TRUE(scene.Run(record));
  }
}

}  // namespace
