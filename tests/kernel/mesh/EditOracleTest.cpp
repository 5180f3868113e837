// Random local edits on a grid, each checked against the topology a full
// rebuild finds for the same faces.  An edit that is refused must leave the
// mesh exactly as it was.

#include "MeshFixture.h"
#include "MeshRebuildOracle.h"
#include "MeshTopologyChecker.h"
#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Everything an edit may change, to see that a refused one changed nothing.
struct LiveState {
  // Each live face adds its own index and then its corners, so the same triangle in another slot
  // counts as a change.
  std::vector<int> triples, neighbours;
  std::vector<std::vector<int>> holes;
  int liveFaces = 0, liveVertices = 0;
  // The defaulted comparison covers each member, so a field added here joins the refusal check by
  // itself. Order inside the vectors counts too.
  bool operator==(const LiveState&) const = default;
};

// Records connectivity and live counts, not point positions. Unused slots are skipped, since
// GetNumElements counts them as well.
LiveState TakeLiveState(twTriMeshImpl& mesh)
{
  LiveState s;
  twTriSetImpl* faces = mesh.FaceSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* t = faces->GetFaceVertices(f);
    const int* e = faces->GetFaceNeighbours(f);
    s.triples.insert(s.triples.end(), {f, t[0], t[1], t[2]});
    s.neighbours.insert(s.neighbours.end(), {e[0], e[1], e[2]});
  }
  int id = 0;
  for (faces->GetFirstHoleId(&id); id != faces->GetHoleEndId(); faces->GetNextHoleId(&id)) {
    std::vector<int> hole = {id};
    const twHole* record = faces->GetHole(id);
    hole.insert(hole.end(), record->vertices.begin(), record->vertices.end());
    hole.insert(hole.end(), record->faces.begin(), record->faces.end());
    s.holes.push_back(hole);
  }
  s.liveFaces = faces->GetNumLiveElements();
  s.liveVertices = mesh.VertexSet()->GetNumLiveElements();
  return s;
}

class EditOracle {
public:
  explicit EditOracle(unsigned seed) : random_(seed) {}

  // Returns void because gtest's ASSERT macros leave the function with a plain return.
  void Run(int edits)
  {
    mesh_ = kernel_.Make(MeshShapes::Grid(kGrid));
    for (int i = 0; i < edits; ++i) {
      // Deletions wear the grid down. Starting again below 8 faces also guarantees LiveFace a face
      // to find.
      if (mesh_->FaceSet()->GetNumLiveElements() < 8)
        mesh_ = kernel_.Make(MeshShapes::Grid(kGrid));
      const LiveState before = TakeLiveState(*mesh_);
      std::string what;
      const bool changed = EditOnce(what);
      // Set up after the edit because EditOnce fills in the text; it stays empty when no suitable
      // hole was found.
      SCOPED_TRACE("edit " + std::to_string(i) + ": " + what);
      // Must come before the comparison below: a mesh that had rebuilt itself could match the
      // rebuild and hide the broken edit.
      ASSERT_EQ(mesh_->RepairsRun(), 0) << "the edit broke a fan and the mesh had to rebuild itself";
      ASSERT_TRUE(CheckTopology(*mesh_));
      if (changed) {
        // The key is the text up to the first space, "BreakEdge 3-4" giving "BreakEdge". The test
        // below looks its kinds up by these words.
        ++appliedByKind_[what.substr(0, what.find(' '))];
        ASSERT_TRUE(MatchesRebuild(kernel_, *mesh_));
      } else {
        ASSERT_TRUE(before == TakeLiveState(*mesh_)) << "a refused edit changed the mesh";
      }
    }
  }

  const std::map<std::string, int>& AppliedByKind() const { return appliedByKind_; }

private:
  // Two faces per cell make 98 faces. The outer border has 28 vertices, well over the limit of 12
  // for FillHole.
  static constexpr int kGrid = 7;

  // Both bounds are inclusive, so Pick(3) gives 0, 1 or 2. n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // Draws slots until one is in use, which makes every live face equally likely. It would never
  // return on a mesh without live faces.
  int LiveFace()
  {
    twTriSetImpl* faces = mesh_->FaceSet();
    for (;;) {
      const int f = Pick(faces->GetNumElements());
      if (faces->IsElementUsed(f))
        return f;
    }
  }

  int AnyHole()
  {
    std::vector<int> ids;
    int id = 0;
    twTriSetImpl* faces = mesh_->FaceSet();
    for (faces->GetFirstHoleId(&id); id != faces->GetHoleEndId(); faces->GetNextHoleId(&id))
      ids.push_back(id);
    // 0 tells the callers that there is no hole; the test also keeps Pick from being called with
    // 0.
    return ids.empty() ? 0 : ids[static_cast<size_t>(Pick(static_cast<int>(ids.size())))];
  }

  // One random edit; whether it changed the mesh.
  bool EditOnce(std::string& what)
  {
    const int before = mesh_->FaceSet()->GetNumLiveElements() + mesh_->VertexSet()->GetNumLiveElements();
    const LiveState start = TakeLiveState(*mesh_);
    const int face = LiveFace();
    const int* t = mesh_->FaceSet()->GetFaceVertices(face);
    const int k = Pick(3);
    // The ids are copied, so an edit cannot alter its own arguments. k = 2 wraps round to the edge
    // from t[2] to t[0].
    const int edge[2] = {t[k], t[(k + 1) % 3]};
    switch (Pick(7)) {
    case 0: {
      const std::set<int> region = mesh_->CollectFacesWithinRings(face, Pick(3));
      what = "DeleteFaces around " + std::to_string(face) + " (" + std::to_string(region.size()) + " faces)";
      mesh_->DeleteFaces(region, nullptr, nullptr, Pick(2) == 1);
      break;
    }
    case 1: {
      const int hole = AnyHole();
      if (hole == 0)
        return false;
      const size_t n = mesh_->FaceSet()->GetHole(hole)->vertices.size();
      // The outer border of the grid is a hole too; filling it is legal
      // but leaves little to edit.
      if (n > 12)
        return false;
      what = "FillHole " + std::to_string(hole);
      mesh_->FillHole(hole, Pick(2) == 1);
      break;
    }
    case 2: {
      const int hole = AnyHole();
      if (hole == 0)
        return false;
      const int n = static_cast<int>(mesh_->FaceSet()->GetHole(hole)->vertices.size());
      what = "AddHoleEar " + std::to_string(hole);
      mesh_->AddHoleEar(hole, Pick(n), true);
      break;
    }
    case 3:
      what = "BreakEdge " + std::to_string(edge[0]) + "-" + std::to_string(edge[1]);
      // Gives 0.25, 0.5 or 0.75, so the break never falls on an end of the edge.
      mesh_->BreakEdge(edge, 0.25f + 0.5f * static_cast<float>(Pick(3)) / 2.0f);
      break;
    case 4:
      what = "SwapEdge " + std::to_string(edge[0]) + "-" + std::to_string(edge[1]);
      mesh_->SwapEdge(edge);
      break;
    case 5: {
      what = "CollapseEdge " + std::to_string(edge[0]) + "-" + std::to_string(edge[1]);
      const twVec3f a = *mesh_->VertexSet()->GetPoint(edge[0]);
      const twVec3f b = *mesh_->VertexSet()->GetPoint(edge[1]);
      // The merged vertex goes to the midpoint of the edge.
      mesh_->CollapseEdge(edge[0], edge[1], twVec3f((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2));
      break;
    }
    default:
      what = "RemoveVertex " + std::to_string(edge[0]);
      // The vertex is a corner of a live face, so this run never tries one without faces.
      mesh_->RemoveVertex(edge[0]);
      break;
    }
    const int after = mesh_->FaceSet()->GetNumLiveElements() + mesh_->VertexSet()->GetNumLiveElements();
    // Equal sums do not prove a refusal: one face gained and one vertex lost cancel out. Only then
    // is the full state compared.
    return after != before || !(start == TakeLiveState(*mesh_));
  }

  // Declared before mesh_, so that the mesh is destroyed before the kernel that made it.
  MeshKernel kernel_;
  std::mt19937 random_;
  std::unique_ptr<twTriMeshImpl> mesh_;
  std::map<std::string, int> appliedByKind_;
};

// The baseline: if this fails, the disagreement lies in the building or the comparison, not in an
// edit.
TEST(EditOracleTest, AFreshGridMatchesItsRebuild)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(4));
  EXPECT_TRUE(MatchesRebuild(kernel, *mesh));
}

// Shows that the oracle can fail at all; without this, its agreement after an edit would mean
// little.
TEST(EditOracleTest, ALinkTheRebuildWouldNotMakeIsFound)
{
  MeshKernel kernel;
  auto mesh = kernel.Make(MeshShapes::Grid(3));
  twTriSetImpl* faces = mesh->FaceSet();
  // Unlink one side of an interior edge: a rebuild links it.
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    int* e = faces->GetFaceNeighbours(f);
    for (int k = 0; k < 3; ++k)
      if (e[k] >= 0) {
        // Written straight into the set's own array. Only this side is cleared, and the face
        // across the edge still names this one.
        e[k] = -1;
        EXPECT_FALSE(MatchesRebuild(kernel, *mesh));
        return;
      }
  }
  // Keeps the test from passing without having broken a link.
  FAIL() << "the grid has no interior edge";
}

// Seeds are fixed so that a failure names an edit that can be replayed.
class EditOracleSeeds : public ::testing::TestWithParam<unsigned> {};

TEST_P(EditOracleSeeds, RandomEditsKeepTheTopologyOfARebuild)
{
  EditOracle oracle(GetParam());
  oracle.Run(2000);
  // Each kind of edit must have changed the mesh somewhere, or the run
  // proves nothing about it.
  for (const char* kind :
       {"DeleteFaces", "FillHole", "AddHoleEar", "BreakEdge", "SwapEdge", "CollapseEdge", "RemoveVertex"}) {
    // The counts belong to one oracle, so each seed must apply all seven kinds by itself. A kind
    // missing from the map fails like a zero count.
    const auto it = oracle.AppliedByKind().find(kind);
    EXPECT_TRUE(it != oracle.AppliedByKind().end() && it->second > 0) << kind << " never changed the mesh";
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, EditOracleSeeds, ::testing::Values(1u, 2u, 3u, 4u, 5u));

}  // namespace
