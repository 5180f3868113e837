#pragma once
// The hole fill task (0x201A): closes, caps, smooths and widens the holes
// of triangle meshes by walking the hole functors over them in a fixed
// order.  Operation codes:
//   0 holes of 3 or 4 sides        1 repeated boundary vertices
//   2 every hole                   3 every hole but the keepLargest largest sizes
//   4 every hole, round by round   5 the selected holes (Fill hole)
//   6 the selected holes' corners  7 one hole (meshIndex, holeId)
//   9 one corner of one hole       10 the faces at one boundary vertex
//   11 widen the selected holes    13 smooth around the selected holes
//   14 relax their boundaries      15 fill every hole (markers when a marker
//                                     manager exists)
//   16 holes of 3 sides            18 bridge the selected long holes
//   22 cap the selected holes (Cap hole)
// Other codes do nothing but the closing steps and answer false.
//
// Every walk that edits meshes is guarded: when it throws, the meshes of
// the target kind are rebuilt from their vertex triples, the run goes on
// with its next step and finally answers false, so a background run ends
// failed.  A hole that cannot close soundly (no area, a vertex met twice,
// corners on one line) is left as it was and the run answers false too.
//
// The smoothing that ends a fill moves only the interior vertices that the
// run itself added: earlier patches and the user's selected faces stay
// where they are.
//
// Operation 3 runs this task again, and 18 the hole bridge task, on
// records of their own; the task keeps no state between executions, so
// the nested run is safe.

#include "twFaceFunc.h"
#include "twHeldTaskData.h"
#include "twMeshFunc.h"
#include "twTaskAdaptor.h"

#include <atomic>
#include <cstdint>
#include <vector>

class twDataBaseMgr;
class twFillHoleByEarClippingFunc;
class twPointFunc;
class twSurfaceMgr;
class twTaskDataMeshHoleFill;
class twTaskData;
class twTriMesh;
class twTriSet;

class twTaskMeshHoleFill : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x201A;

  // A copy of the default record, so that the options the commands set
  // there reach the runs made on fresh records.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Every field; both records must be hole fill records, otherwise nothing
  // is copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  // Mesh walk: fills every hole of the mesh except those of the `keep`
  // largest distinct sizes, by running the fill of the selected holes and
  // then widening what stayed open, for at most `rounds` rounds.
  class theFillHoleExceptNFunc : public twMeshFunc {
  public:
    theFillHoleExceptNFunc(int keep, int rounds, uint32_t targetKind)
        : keep_(keep), rounds_(rounds), targetKind_(targetKind)
    {
    }
    void Apply(int objectIndex) override;
    // False when a nested run failed or no record could be made.
    bool Succeeded() const { return succeeded_; }

  private:
    // Selects every hole of a size below the keep_ largest sizes; false
    // when there are keep_ sizes or fewer.
    bool SelectSmallerHoles();

    int keep_;
    int rounds_;
    uint32_t targetKind_;
    bool succeeded_ = true;
  };

  // Hole walk: splits each hole of 16 sides or more by one bridge across
  // it (hole bridge task 0x2019); shorter holes are left alone.  Without
  // the bridge task nothing happens.
  class theAutoBridgeSelectedHole : public twFaceFunc {
  public:
    theAutoBridgeSelectedHole() = default;

    void Apply(int hole) override;
    // A bridge was found but the bridge task refused it.
    bool Failed() const { return failed_; }

  private:
    twHeldTaskData bridgeRecord_;
    bool asked_ = false;
    bool failed_ = false;
  };

private:
  // What one execution shares between its steps; nested runs have their
  // own.
  struct Run {
    twTaskDataMeshHoleFill& record;
    twDataBaseMgr& database;
    twSurfaceMgr& surfaces;
    std::vector<int> kinds;
    // A guarded walk threw, or a hole was refused or left open.
    bool failed = false;
  };

  bool RunOperation(Run& run);

  // Operations 4 and 5 and the sequence they share.
  bool FillSelected(Run& run);
  bool FillRepeatedly(Run& run);
  bool FillOneHole(Run& run);
  bool CloseCorner(Run& run);
  bool DeleteAtVertex(Run& run);
  bool AutoBridge(Run& run);
  bool FillAllButLargest(Run& run);

  // Smooths, two passes in index order, the interior vertices that the
  // clipping functors added.
  void SmoothAddedVertices(Run& run, const std::vector<const twFillHoleByEarClippingFunc*>& fills);

  // Walks that may throw: on a throw the meshes are rebuilt and the run
  // marked failed; false then.
  bool GuardedHoles(Run& run, twFaceFunc& func, int mode, const std::atomic<bool>* abort = nullptr);
  bool GuardedMeshes(Run& run, twMeshFunc& func, int mode);
  void WalkHoles(Run& run, twFaceFunc& func, int mode, const std::atomic<bool>* abort = nullptr);
  void WalkMeshes(Run& run, twMeshFunc& func, int mode);
  void RebuildAll(Run& run);
  void Progress(Run& run, int from, int to);
  void ProgressOff(Run& run);
  // The mesh and hole a one-hole operation names; false when either is
  // gone.
  static bool FindHole(Run& run, twTriMesh*& mesh, twTriSet*& faces);
};
