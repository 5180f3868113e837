#pragma once
// The hole bridge task (0x2019): joins boundary loops of a mesh with new
// faces, by the record's operation code:
//   0  closes the gap between an island and the hole around it by zipping
//      the two loops together: gapMode 1 on mesh meshIndex with holeA and
//      holeB, gapMode 0 on every mesh with exactly two selected holes;
//   1  a strip of quads inside one hole, from the boundary edge that ends
//      at vertexA to the one that starts at vertexB, straight or (long flag
//      0x2100B = 1, both ends with a normal) arched; the hole splits in
//      two, holeA keeps one part and holeB receives the new one; with
//      fillAfterBridge both are smoothed and ear-clipped;
//   2  a strip between two holes, from vertexA on holeA to vertexB on holeB;
//      the two holes become one;
//   3-6 the same along rail curves, which need a curve manager: false.
// Unknown codes answer false.
//
// A bridge is refused with false and nothing changed when an end is not a
// vertex of its hole, the two ends are one vertex, a hole id is stale, a
// resulting hole would have fewer than three sides, a one-segment strip
// would give an existing edge a third face, a face of the strip would have
// no area (its corners on one line), or the mesh has no usable
// length unit (its mean edge length is no positive finite number).  The
// number of segments is capped at kMaxSegments.

#include "twTaskAdaptor.h"
#include "twVec2.h"
#include "twVec3.h"

#include <deque>
#include <set>
#include <vector>

class twDataBaseMgr;
class twPointSet;
class twSurfaceMgr;
class twTaskDataMeshHoleBridge;
class twTriMesh;
class twTriSet;

class twTaskMeshHoleBridge : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2019;
  // Long flag: 1 arches the rails of a bridge inside one hole.
  static constexpr int kArchFlag = 0x2100B;
  static constexpr int kMaxSegments = 4096;

  // A new record holds the record's own defaults, not the default record's.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Every field; both records must be bridge records, otherwise nothing is
  // copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  // The working state of one bridge, reset by every execution.
  struct Bridge {
    int meshIndex = -1;
    int holeA = -1, holeB = -1;
    int a = -1, b = -1, aPrev = -1, bNext = -1;
    twVec3f pa, pb, paPrev, pbNext;
    int segments = 0;
    // Inside one hole: the part from A to B and the part from B' to A'.
    std::deque<int> chain1Vertices, chain1Faces, chain2Vertices, chain2Faces;
    // The faces along A'A and BB'.
    int edgeFaceA = -1, edgeFaceB = -1;
    twVec3f normalA, normalB;
    bool hasNormalA = false, hasNormalB = false;
    double unit = 0.0;
  };

  // The strip's vertices, rail by rail from the A end (k = 0) to the B end
  // (k = K), and its faces, two per segment.
  struct Strip {
    std::vector<int> rail1, rail2;
    std::vector<int> first, second;
    std::set<int> newVertices;
  };

  bool Run(twTaskDataMeshHoleBridge& record);
  bool GapToIsland(twTaskDataMeshHoleBridge& record, twDataBaseMgr& database, twSurfaceMgr& meshes);
  // Appends the island mesh to the mesh around it (the copy task's merge,
  // which deletes the island mesh); nothing when no module offers it.
  void MergeIsland(twDataBaseMgr& database, int island, int around);
  bool BridgeInsideHole(twTaskDataMeshHoleBridge& record, twDataBaseMgr& database, twTriMesh& mesh);
  bool BridgeBetweenHoles(twTaskDataMeshHoleBridge& record, twTriMesh& mesh);

  bool PrepareInsideHole(twDataBaseMgr& database, twTriMesh& mesh);
  bool PrepareBetweenHoles(twTriMesh& mesh);
  // K from the gap (or the record's segmentCount), capped; false when the
  // gap is no finite length.
  bool ChooseSegments(const twTaskDataMeshHoleBridge& record);
  // A single segment makes the edges A-B, A'-B' and A'-B; none may exist.
  bool SingleSegmentIsFree(twTriMesh& mesh);
  bool EndNormal(twDataBaseMgr& database, int v0, int v1, twVec3f& out);
  // The rails' inner points, k = 1 .. K-1.
  void RailPoints(bool arched, std::vector<twVec3f>& rail1, std::vector<twVec3f>& rail2) const;
  bool ArchCentre(twVec3d& centre, double& r0, double& r1) const;
  // False when a face of the strip would have no area (its corners on one
  // line: ends that lie along one line, as on a thin rod).
  bool StripHasArea(const std::vector<twVec3f>& points1, const std::vector<twVec3f>& points2) const;
  // New vertices, faces (vertex triples), selection, quad pairs and corner
  // texture coordinates; no neighbour entries.
  void BuildStrip(twTriMesh& mesh, const std::vector<twVec3f>& points1, const std::vector<twVec3f>& points2,
                  Strip& strip);
  void AssignCornerUVs(twTriMesh& mesh, const Strip& strip);
  void LinkStripInsideHole(twTriMesh& mesh, const Strip& strip, int newHole);
  void FillBothHoles(twTriMesh& mesh, int holeA, int holeB);

  Bridge bridge_;
};
