/*
 * Checks a mesh's stored topology against one built from scratch. The positions, triples and
 * deletions are copied into a second mesh under the same indices, topology is built there, and
 * face neighbours, holes and interior marks are compared. Holes are compared by their boundary
 * loops, because two builds may give the same hole different ids. The result lists the first
 * differences found, and the copy is removed from the kernel before returning.
 */
#include "MeshRebuildOracle.h"

#include "MeshFixture.h"
#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

namespace {

// Topology built, kept as it is: no repair, no compaction.
constexpr int kRebuildOnly = 2;

// A hole's boundary as (vertex, face) pairs, rotated to its smallest pair
// so that two traces of one loop compare equal whatever they started at.
using Loop = std::vector<std::pair<int, int>>;

// Tries each rotation and keeps the smallest: (5,2) (3,7) (4,1) becomes (3,7) (4,1) (5,2). Whole
// sequences are compared, so a pair that occurs twice still gives a unique result. An empty hole
// gives an empty loop.
Loop CanonicalLoop(const twHole& hole)
{
  Loop loop;
  for (size_t i = 0; i < hole.vertices.size() && i < hole.faces.size(); ++i)
    loop.emplace_back(hole.vertices[i], hole.faces[i]);
  Loop best = loop;
  for (size_t r = 1; r < loop.size(); ++r) {
    std::rotate(loop.begin(), loop.begin() + 1, loop.end());
    best = std::min(best, loop);
  }
  return best;
}

std::map<int, Loop> Loops(twTriSetImpl& faces)
{
  std::map<int, Loop> loops;
  int id = 0;
  // GetNextHoleId advances the id in place, so its return value is not needed.
  for (faces.GetFirstHoleId(&id); id != faces.GetHoleEndId(); faces.GetNextHoleId(&id))
    loops[id] = CanonicalLoop(*faces.GetHole(id));
  return loops;
}

std::unique_ptr<twTriMeshImpl> RebuiltCopy(MeshKernel& kernel, twTriMeshImpl& mesh)
{
  twPointSet* vertices = mesh.VertexSet();
  twTriSetImpl* faces = mesh.FaceSet();
  MeshShape shape;
  // Unused vertices get a point at the origin and deleted faces keep their triples, so that each
  // index means the same in both meshes.
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f* p = vertices->IsElementUsed(v) ? vertices->GetPoint(v) : nullptr;
    shape.points.push_back(p ? *p : twVec3f(0.0f, 0.0f, 0.0f));
  }
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const int* t = faces->GetFaceVertices(f);
    shape.faces.push_back({t[0], t[1], t[2]});
  }
  auto copy = kernel.Make(shape, MeshKernel::kNoTopology);
  // The deletions come before BuildTopology, so that the rebuild sees only the faces and vertices
  // in use.
  for (int f = 0; f < faces->GetNumElements(); ++f)
    if (!faces->IsElementUsed(f))
      copy->FaceSet()->DeleteElement(f);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (!vertices->IsElementUsed(v))
      copy->VertexSet()->DeleteElement(v);
  // Compaction would renumber the copy, and its indices could no longer be compared with the
  // mesh's.
  copy->BuildTopology(kRebuildOnly, 0, 100);
  return copy;
}

}  // namespace

::testing::AssertionResult MatchesRebuild(MeshKernel& kernel, twTriMeshImpl& mesh)
{
  twTriSetImpl* faces = mesh.FaceSet();
  twPointSet* vertices = mesh.VertexSet();
  if (!faces || !vertices)
    return ::testing::AssertionFailure() << "the mesh has no vertex set or no face set";
  auto copy = RebuiltCopy(kernel, mesh);
  twTriSetImpl* rebuilt = copy->FaceSet();
  const std::map<int, Loop> loops = Loops(*faces);
  const std::map<int, Loop> rebuiltLoops = Loops(*rebuilt);

  std::ostringstream faults;
  int count = 0;
  // Counts each difference but writes out only the first 12.
  const auto fail = [&](const auto&... parts) {
    if (++count <= 12) {
      (faults << ... << parts);
      faults << '\n';
    }
  };
  if (rebuilt->GetNumLiveElements() != faces->GetNumLiveElements())
    fail("the rebuild kept ", rebuilt->GetNumLiveElements(), " of ", faces->GetNumLiveElements(), " faces");
  // Stops after the first face that differs, which can report up to three edges, and does not
  // start at all if the live face counts already disagree.
  for (int f = 0; f < faces->GetNumElements() && count == 0; ++f) {
    if (!faces->IsElementUsed(f) || !rebuilt->IsElementUsed(f))
      continue;
    const int* e = faces->GetFaceNeighbours(f);
    const int* r = rebuilt->GetFaceNeighbours(f);
    for (int k = 0; k < 3; ++k) {
      // Entries of 0 or more are face indices and must be equal; this also catches a face on one
      // side and a hole on the other. Two negative entries go on to the loop comparison below.
      if (e[k] >= 0 || r[k] >= 0) {
        if (e[k] != r[k])
          fail("face ", f, " edge ", k, ": neighbour ", e[k], ", the rebuild finds ", r[k]);
        continue;
      }
      const auto mine = loops.find(e[k]);
      const auto theirs = rebuiltLoops.find(r[k]);
      if (mine == loops.end() || theirs == rebuiltLoops.end())
        fail("face ", f, " edge ", k, ": hole ", e[k], " or rebuilt hole ", r[k], " has no record");
      else if (mine->second != theirs->second)
        fail("face ", f, " edge ", k, ": hole ", e[k], " of ", mine->second.size(),
             " edges is not the rebuilt loop of ", theirs->second.size(), " edges");
    }
  }
  // The face loop sees only holes that some face refers to; the totals also reveal a record that
  // no face points at.
  if (loops.size() != rebuiltLoops.size())
    fail(loops.size(), " holes, the rebuild finds ", rebuiltLoops.size());
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    if (vertices->IsElementUsed(v) && vertices->TestElementFlagBit(v, twTriMeshImpl::kInteriorBit) !=
                                          copy->VertexSet()->TestElementFlagBit(v, twTriMeshImpl::kInteriorBit))
      fail("vertex ", v, ": interior mark differs from the rebuild");
  // The copy's vertex set would otherwise stay in the kernel's manager for
  // the rest of a long property run.
  const int index = copy->GetIndex();
  // The index is read first because the mesh is gone after the reset; its vertex set in the
  // manager is deleted only once the mesh no longer exists.
  copy.reset();
  kernel.points.DeleteObject(index, false);
  if (count == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " difference(s) from a rebuild:\n" << faults.str();
}
