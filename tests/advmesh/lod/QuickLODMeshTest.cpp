// The quick level-of-detail pipeline (0x7A000) through the task manager on
// the real modules: what it refuses, how it leaves the input when a step
// fails, and the chain and patch surfaces it builds.

#include "LODHost.h"
#include "MeshTaskShapes.h"
#include "MeshTopologyChecker.h"
#include "twAppImpl.h"
#include "twIndexedGridImpl.h"
#include "twLODChain.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataQuickSurface.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace QuickLOD {

constexpr int kQuick = 0x7A000;
constexpr int kAux = 28;
constexpr int kRelaxWeight = 0x44000;

// A closed, scan-like surface: a sphere with broad bumps and a fine,
// repeatable roughness, 2 x segments x (rings - 1) faces.
MeshShape ScanLike(int rings, int segments)
{
  MeshShape shape = MeshTaskShapes::Sphere(1.0f, rings, segments);
  unsigned state = 12345u;
  for (twVec3f& p : shape.points) {
    state = state * 1664525u + 1013904223u;
    const float rough = (float(state >> 8) / float(1u << 24) - 0.5f) * 0.004f;
    const float bump = 0.03f * std::sin(5.0f * p.x) * std::cos(4.0f * p.y) + 0.02f * std::sin(3.0f * p.z);
    p = p * (1.0f + bump + rough);
  }
  return shape;
}

bool HasAux(twTriMesh* mesh) { return mesh->GetPointSetSlot(0)->HasAttribute(kAux); }

// The pipeline's own lines among what the run printed (the tasks it runs
// print theirs).
std::string PipelineLines(const std::string& printed)
{
  std::string kept;
  size_t at = 0;
  while (at < printed.size()) {
    size_t end = printed.find('\n', at);
    end = end == std::string::npos ? printed.size() : end + 1;
    const std::string line = printed.substr(at, end - at);
    if (line.starts_with("step ") || line.starts_with("Done!") || line.starts_with("Final:"))
      kept += line;
    at = end;
  }
  return kept;
}

// The first faces of the mesh's quads.
std::vector<int> QuadKeys(twTriMesh* mesh)
{
  std::vector<int> keys;
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    bool first = false;
    if (faces->IsElementUsed(f) && faces->GetQuadInfo(f, &first) && first)
      keys.push_back(f);
  }
  return keys;
}

// Every face of the mesh is in a quad, and the two triangles of a quad
// share its diagonal as the edge from their third corner to their first.
::testing::AssertionResult AllQuadsSplitAlikeOverTheirDiagonal(twTriMesh* mesh)
{
  twTriSet* faces = mesh->GetTriSet();
  const std::vector<int> keys = QuadKeys(mesh);
  if (2 * keys.size() != size_t(faces->GetNumLiveElements()))
    return ::testing::AssertionFailure() << keys.size() << " quads of " << faces->GetNumLiveElements() << " faces";
  for (const int f : keys) {
    const int g = faces->GetQuadPartner(f);
    const int* a = faces->GetFaceVertices(f);
    const int* b = faces->GetFaceVertices(g);
    if (a[2] != b[0] || a[0] != b[2])
      return ::testing::AssertionFailure() << "faces " << f << " and " << g << " do not meet on 2-0";
  }
  return ::testing::AssertionSuccess();
}

std::string ExpectedSteps(int numLevels, int relaxedLevel, int relaxLoops)
{
  std::string steps =
      "step 0: Select all meshes\n"
      "step 1: Backup position\n"
      "step 2: Smooth mesh 10 loops\n"
      "step 3: Duplicate mesh\n"
      "step 4: Inverse select to select the copied mesh\n"
      "step 5a: Compute proxy mesh size\n"
      "step 5b: Decimate mesh to create proxy mesh with 400 triangles\n"
      "step 6: Reselect proxy mesh\n"
      "step 7: Create quad from triangles\n"
      "step 8: Create cmesh\n"
      "step 8a: Tag source 2 and target for cmesh\n"
      "step 8b: Create Cmesh\n"
      "step 8d: Delete proxy mesh\n"
      "step 9: Create Level 0 LOD mesh\n"
      "step 9a: Selecte proxy cmesh\n"
      "step 9b: SubD to create level 0 LOD quad mesh, do not make copy\n"
      "step 9c: Select level 0 cmesh\n";
  for (int level = 1; level < numLevels; ++level) {
    const std::string l = std::to_string(level);
    steps += "step 10a: SubD level " + l + "\n";
    steps += "step 10b: SubD level " + l + ", selecte newly create cmesh\n";
    if (level == numLevels - 1)
      break;
    steps += "step 10c: Relax SubD level " + l + "\n";
    if (level == relaxedLevel) {
      const std::string loops = std::to_string(relaxLoops);
      steps += "step 10d: Relax SubD level " + l + " @33 %, loop = " + loops + "\n";
      if (level > 1)
        steps += "step 10d: Relax SubD level " + l + " @66 %, loop = " + loops + "\n";
      if (level > 2)
        steps += "step 10d: Relax SubD level " + l + " @100 %, loop = " + loops + "\n";
    }
  }
  return steps +
         "step 11: Restore original position\n"
         "step 12a: Select highest resolution cmesh\n"
         "step 12b: Relax highest resolution cmesh @80%, point average, loop = 1\n"
         "step 12b: Relax highest resolution cmesh @100%, area average, loop = 10\n"
         "step 13: Sync resolutions\n"
         "Done!\n";
}

class QuickLODMesh : public ::testing::Test {
protected:
  bool Quick(LODHost& host, int op, std::string* printed, int numLevels = 5)
  {
    return host.RunWith<twTaskDataQuickSurface>(
        kQuick,
        [&](twTaskDataQuickSurface& r) {
          r.opCode = op;
          r.numLevels = numLevels;
        },
        printed);
  }
};

TEST_F(QuickLODMesh, TwoVisibleMeshesStopAtTheFirstStep)
{
  for (const int op : {0, 1, 2}) {
    SCOPED_TRACE(op);
    LODHost host;
    ASSERT_TRUE(host.Started());
    twTriMesh* a = host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
    twTriMesh* b = host.AddMesh(2, MeshTaskShapes::Sphere(0.5f, 8, 16), false);
    const auto before = MeshTaskHost::Positions(a);
    std::string printed;
    EXPECT_FALSE(Quick(host, op, &printed));
    EXPECT_EQ(printed, "step 0: Select all meshes\n");
    EXPECT_EQ(MeshTaskHost::MeshIndices(host.Meshes()), (std::set<int>{1, 2}));
    EXPECT_EQ(MeshTaskHost::Positions(a), before);
    EXPECT_FALSE(HasAux(a));
    EXPECT_FALSE(HasAux(b));
  }
}

TEST_F(QuickLODMesh, LevelsAndPatchesNeedALevelAndPatchesAManager)
{
  LODHost host;
  ASSERT_TRUE(host.Started());
  host.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 8, 16));
  std::string printed;
  for (const int op : {0, 1, 3, 4}) {
    EXPECT_FALSE(Quick(host, op, &printed, 0)) << op;
    EXPECT_EQ(printed, "") << op;
  }
  EXPECT_FALSE(Quick(host, 4, &printed)) << "no composite-surface manager";
  EXPECT_FALSE(Quick(host, 9, &printed)) << "no such operation";
  EXPECT_EQ(printed, "");
  // The chain is built all the same; only its patches have nowhere to go.
  EXPECT_FALSE(Quick(host, 0, &printed, 2)) << "no composite-surface manager";
  EXPECT_TRUE(printed.ends_with("Done!\n")) << printed;

  LODHost withSurfaces(LODHost::Peers{true, false});
  ASSERT_TRUE(withSurfaces.Started());
  ASSERT_NE(withSurfaces.Surfaces(), nullptr);
  EXPECT_TRUE(Quick(withSurfaces, 4, &printed)) << "nothing selected: an empty run";
  EXPECT_EQ(withSurfaces.Surfaces()->clears, 1);
  EXPECT_TRUE(withSurfaces.Surfaces()->surfaces.empty());
}

// The morphing stand-in makes no control mesh: the run stops after the
// input was smoothed, copied and decimated.
TEST_F(QuickLODMesh, AFailureAfterSmoothingPutsTheInputBack)
{
  for (const int op : {0, 1, 2}) {
    SCOPED_TRACE(op);
    LODHost host(LODHost::Peers{false, true});
    ASSERT_TRUE(host.Started());
    twTriMesh* input = host.AddMesh(1, ScanLike(24, 48));
    const auto before = MeshTaskHost::Positions(input);
    host.App().SetFloatFlag(kRelaxWeight, 0.25f, false);
    std::string printed;
    EXPECT_FALSE(Quick(host, op, &printed));
    EXPECT_EQ(host.MorphStandInRuns(), 1);
    EXPECT_NE(printed.find("step 2: Smooth mesh 10 loops\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("step 5b: Decimate mesh to create proxy mesh with 400 triangles\n"), std::string::npos);
    EXPECT_NE(printed.find("step 8d: Delete proxy mesh\n"), std::string::npos);
    EXPECT_TRUE(printed.ends_with("step 9a: Selecte proxy cmesh\n")) << printed;
    EXPECT_EQ(MeshTaskHost::MeshIndices(host.Meshes()), std::set<int>{1}) << "the proxy went";
    EXPECT_EQ(MeshTaskHost::Positions(input), before) << "bit for bit";
    EXPECT_FALSE(HasAux(input));
    EXPECT_EQ(host.App().GetFloatFlag(kRelaxWeight), 0.25f);
    EXPECT_TRUE(CheckTopology(*input));
  }
}

// Operation 1 on a closed scan of some 20,000 faces: a linked chain of
// four control-mesh levels over the input, which comes back as it was.
TEST_F(QuickLODMesh, BuildsALinkedChainOfQuadLevelsAndLeavesTheInputAsItWas)
{
  LODHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* input = host.AddMesh(1, ScanLike(70, 144));
  ASSERT_GT(input->GetTriSet()->GetNumLiveElements(), 19000);
  const auto before = MeshTaskHost::Positions(input);
  host.App().SetFloatFlag(kRelaxWeight, 0.25f, false);
  std::string printed;
  ASSERT_TRUE(host.RunWith<twTaskDataQuickSurface>(
      kQuick,
      [](twTaskDataQuickSurface& r) {
        r.opCode = 1;
        r.numLevels = 4;
        r.loop[2] = 2;
      },
      &printed));
  EXPECT_EQ(PipelineLines(printed), ExpectedSteps(4, 2, 2));

  EXPECT_EQ(MeshTaskHost::Positions(input), before) << "bit for bit";
  EXPECT_FALSE(HasAux(input));
  EXPECT_EQ(host.App().GetFloatFlag(kRelaxWeight), 0.25f);
  EXPECT_FALSE(host.Meshes()->HasObject(2)) << "the proxy went";

  const std::list<int>* selection = host.Meshes()->GetSelectionList();
  ASSERT_EQ(selection->size(), 1u);
  const int top = selection->front();
  const std::vector<int> chain = twLODChain::TopDown(*host.Meshes(), top);
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_EQ(chain.front(), top);
  for (size_t k = 0; k < chain.size(); ++k) {
    SCOPED_TRACE(k);
    twTriMesh* level = host.Meshes()->GetMesh(chain[k]);
    EXPECT_EQ(level->GetTypeCode(), 0x1A000000);
    EXPECT_EQ(level->IsVisible(), k == 0) << "only the finest level shows";
    EXPECT_TRUE(CheckTopology(*level));
    EXPECT_TRUE(AllQuadsSplitAlikeOverTheirDiagonal(level));
    EXPECT_EQ(level->GetConstraintMeshId(32), 1) << "on the input's surface";
    if (k + 1 < chain.size()) {
      // Synchronised: every coarser vertex sits where the finer one does.
      const auto finer = MeshTaskHost::Positions(level);
      const auto coarser = MeshTaskHost::Positions(host.Meshes()->GetMesh(chain[k + 1]));
      ASSERT_LT(coarser.size(), finer.size());
      for (size_t i = 0; i < coarser.size(); ++i)
        ASSERT_EQ(coarser[i], finer[i]) << "vertex " << i;
    }
  }
  EXPECT_TRUE(CheckTopology(*input));
}

// Operation 2 stops at the base level and puts the input back itself.
TEST_F(QuickLODMesh, TheBaseLevelAloneRestoresTheInput)
{
  LODHost host;
  ASSERT_TRUE(host.Started());
  twTriMesh* input = host.AddMesh(1, ScanLike(24, 48));
  const auto before = MeshTaskHost::Positions(input);
  std::string printed;
  ASSERT_TRUE(Quick(host, 2, &printed));
  EXPECT_TRUE(PipelineLines(printed).ends_with(
      "step 9b: SubD to create level 0 LOD quad mesh, do not make copy\nFinal: Restore original position\n"))
      << printed;
  EXPECT_EQ(MeshTaskHost::Positions(input), before);
  EXPECT_FALSE(HasAux(input));
  const std::set<int> meshes = MeshTaskHost::MeshIndices(host.Meshes());
  ASSERT_EQ(meshes.size(), 2u) << "the input and its base control mesh";
  twTriMesh* base = host.Meshes()->GetMesh(*meshes.rbegin());
  EXPECT_EQ(base->GetTypeCode(), 0x1A000000);
  EXPECT_TRUE(base->IsVisible());
  EXPECT_EQ(base->GetIntA(), -1);
  EXPECT_EQ(base->GetIntB(), -1);
  EXPECT_TRUE(CheckTopology(*base));
  EXPECT_TRUE(AllQuadsSplitAlikeOverTheirDiagonal(base));
}

// Operation 0 lays the grid over the finished chain: one lattice of the
// finest level per quad of the base, handed to the composite surfaces.
TEST_F(QuickLODMesh, PatchSurfacesTakeOneFinestLatticePerBaseQuad)
{
  LODHost host(LODHost::Peers{true, false});
  ASSERT_TRUE(host.Started());
  host.AddMesh(1, ScanLike(30, 60));
  std::string printed;
  ASSERT_TRUE(Quick(host, 0, &printed, 3));
  EXPECT_TRUE(printed.ends_with("Done!\n")) << printed;

  const int top = host.Meshes()->GetSelectionList()->front();
  const std::vector<int> chain = twLODChain::TopDown(*host.Meshes(), top);
  ASSERT_EQ(chain.size(), 3u);
  twTriMesh* finest = host.Meshes()->GetMesh(chain.front());
  twTriMesh* base = host.Meshes()->GetMesh(chain.back());
  const std::vector<int> keys = QuadKeys(base);
  const auto positions = MeshTaskHost::Positions(finest);

  LatticeSurfaceMgr* surfaces = host.Surfaces();
  ASSERT_NE(surfaces, nullptr);
  EXPECT_EQ(surfaces->clears, 1);
  ASSERT_EQ(surfaces->surfaces.size(), keys.size());
  const int width = twIndexedGridImpl::Width(2);
  size_t n = 0;
  for (const auto& [index, surface] : surfaces->surfaces) {
    SCOPED_TRACE(index);
    EXPECT_EQ(surface.kind, 0x14000000);
    EXPECT_EQ(surface.constraintMesh, 1);
    ASSERT_EQ(surface.rows, width);
    ASSERT_EQ(surface.columns, width);
    EXPECT_EQ(surface.latticeOption, 1);
    EXPECT_EQ(surface.firstOption, 10);
    EXPECT_EQ(surface.secondOption, 0);
    EXPECT_TRUE(surface.flag0 && surface.flag0Notified);
    EXPECT_EQ(surface.idListCalls, 1);
    EXPECT_EQ(surface.idValue, 0);
    EXPECT_EQ(surface.counts, (std::vector<int>{twIndexedGridImpl::Width(3), twIndexedGridImpl::Width(3)}));
    // Every cell traced, each a different vertex of the finest level, and
    // the corners are the base quad's own.
    std::set<std::array<float, 3>> seen;
    for (size_t c = 0; c < surface.points.size(); ++c) {
      ASSERT_TRUE(surface.written[c]) << "cell " << c / size_t(width) << ", " << c % size_t(width);
      const twVec3f& p = surface.points[c];
      EXPECT_TRUE(seen.insert({p.x, p.y, p.z}).second) << "cell " << c;
      EXPECT_NE(std::find(positions.begin(), positions.end(), p), positions.end());
    }
    int q[4];
    base->GetTriSet()->GetQuadVertices(q, keys[n++]);
    const auto corner = [&](int i, int m) { return surface.points[size_t(i * width + m)]; };
    EXPECT_EQ(corner(0, 0), positions[size_t(q[0])]);
    EXPECT_EQ(corner(width - 1, 0), positions[size_t(q[1])]);
    EXPECT_EQ(corner(width - 1, width - 1), positions[size_t(q[2])]);
    EXPECT_EQ(corner(0, width - 1), positions[size_t(q[3])]);
  }

  // Asked for fewer levels than the chain has, the patches take the
  // lattices of the level asked for.
  ASSERT_TRUE(Quick(host, 4, &printed, 2));
  EXPECT_EQ(surfaces->clears, 2);
  ASSERT_EQ(surfaces->surfaces.size(), keys.size());
  const auto middle = MeshTaskHost::Positions(host.Meshes()->GetMesh(chain[1]));
  for (const auto& [index, surface] : surfaces->surfaces) {
    SCOPED_TRACE(index);
    ASSERT_EQ(surface.rows, twIndexedGridImpl::Width(1));
    ASSERT_EQ(surface.columns, twIndexedGridImpl::Width(1));
    for (size_t c = 0; c < surface.points.size(); ++c) {
      ASSERT_TRUE(surface.written[c]) << "cell " << c;
      EXPECT_NE(std::find(middle.begin(), middle.end(), surface.points[c]), middle.end());
    }
  }
}

}  // namespace QuickLOD

namespace QuickLOD {

// A flat grid of nx x ny quads at `origin` and its split-only level above
// it, numbered as subdivision numbers them: the old vertices keep their
// indices, the new ones follow.  Every quad is the pair (a, b, c) second,
// (c, d, a) first.
struct FlatQuadLevels {
  MeshShape coarse, fine;
};

FlatQuadLevels FlatQuadChain(int nx, int ny, twVec3f origin)
{
  FlatQuadLevels levels;
  auto quads = [](MeshShape& shape, int columns, int rows, const std::vector<int>& index) {
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < columns; ++x) {
        const int a = index[size_t(y * (columns + 1) + x)], b = index[size_t(y * (columns + 1) + x + 1)];
        const int d = index[size_t((y + 1) * (columns + 1) + x)], c = index[size_t((y + 1) * (columns + 1) + x + 1)];
        shape.faces.push_back({a, b, c});
        shape.faces.push_back({c, d, a});
      }
  };
  std::vector<int> coarseIndex;
  for (int y = 0; y <= ny; ++y)
    for (int x = 0; x <= nx; ++x) {
      coarseIndex.push_back(int(levels.coarse.points.size()));
      levels.coarse.points.push_back(origin + twVec3f(float(x), float(y), 0.0f));
    }
  quads(levels.coarse, nx, ny, coarseIndex);

  levels.fine.points = levels.coarse.points;
  std::vector<int> fineIndex;
  for (int y = 0; y <= 2 * ny; ++y)
    for (int x = 0; x <= 2 * nx; ++x) {
      if (x % 2 == 0 && y % 2 == 0) {
        fineIndex.push_back((y / 2) * (nx + 1) + x / 2);
        continue;
      }
      fineIndex.push_back(int(levels.fine.points.size()));
      levels.fine.points.push_back(origin + twVec3f(0.5f * float(x), 0.5f * float(y), 0.0f));
    }
  quads(levels.fine, 2 * nx, 2 * ny, fineIndex);
  return levels;
}

// Adds both levels as control meshes under `lower` and `lower` + 1, paired
// into quads and linked; the finer one selected.
void AddFlatQuadChain(LODHost& host, int lower, const FlatQuadLevels& levels)
{
  twTriMesh* meshes[2] = {host.AddMesh(lower, levels.coarse, false, 0x1A000000),
                          host.AddMesh(lower + 1, levels.fine, true, 0x1A000000)};
  for (twTriMesh* mesh : meshes) {
    ASSERT_NE(mesh, nullptr);
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(36);
    faces->FillAttribute(36, 0xFF);
    for (int f = 0; f + 1 < faces->GetNumElements(); f += 2)
      faces->SetQuadPartners(f + 1, f);
  }
  meshes[0]->SetIntB(lower + 1);
  meshes[1]->SetIntA(lower);
}

// Open chains, whose border vertices have holes in their fans, and two
// chains of one run whose bases have quads under the same face index: each
// lattice is traced on its own chain, none keeps another chain's cells.
TEST_F(QuickLODMesh, PatchLatticesOfOpenChainsFollowTheirOwnGrid)
{
  struct Row {
    const char* name;
    std::vector<std::array<int, 2>> chains;  // quads across and down
    size_t patches;
  };
  for (const Row& row : {Row{"one open chain", {{1, 1}}, 1}, Row{"two chains, same face keys", {{1, 1}, {2, 1}}, 3}}) {
    SCOPED_TRACE(row.name);
    LODHost host(LODHost::Peers{true, false});
    ASSERT_TRUE(host.Started());
    for (size_t c = 0; c < row.chains.size(); ++c)
      AddFlatQuadChain(host, int(2 * c + 1),
                       FlatQuadChain(row.chains[c][0], row.chains[c][1], twVec3f(0.0f, 0.0f, 5.0f * float(c))));
    std::string printed;
    ASSERT_TRUE(Quick(host, 4, &printed, 2));

    LatticeSurfaceMgr* surfaces = host.Surfaces();
    ASSERT_NE(surfaces, nullptr);
    ASSERT_EQ(surfaces->surfaces.size(), row.patches) << "one patch per base quad";
    const int width = twIndexedGridImpl::Width(1);
    for (const auto& [index, surface] : surfaces->surfaces) {
      SCOPED_TRACE(index);
      ASSERT_EQ(surface.rows, width);
      const auto at = [&](int i, int m) { return surface.points[size_t(i * width + m)]; };
      // A flat unit square split once: every cell where the bilinear map
      // of its corners puts it.
      const twVec3f origin = at(0, 0), u = at(width - 1, 0) - origin, v = at(0, width - 1) - origin;
      EXPECT_FLOAT_EQ(std::abs(u.x) + std::abs(u.y) + std::abs(v.x) + std::abs(v.y), 2.0f);
      for (int i = 0; i < width; ++i)
        for (int m = 0; m < width; ++m) {
          ASSERT_TRUE(surface.written[size_t(i * width + m)]) << i << ", " << m;
          EXPECT_EQ(at(i, m), origin + u * (0.5f * float(i)) + v * (0.5f * float(m))) << i << ", " << m;
        }
    }
  }
}

}  // namespace QuickLOD
