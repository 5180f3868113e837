#pragma once
// The hole selection task (0x2018): changes which holes of the meshes are
// selected, which is what the hole fill works on, and picks the hole and
// boundary vertex under the cursor for the hole tools.
//
//   1 clears every mesh's hole selection, then as 2.
//   2 selects by the record's selectBy: 0 the holes whose first boundary
//     face is selected, 1 the holes with minSides..maxSides sides, other
//     values the holes bordering a face the pick rectangle shows.
//   3 as 2 but deselects (by size it still selects).
//   6 the pick: the first hole, in pixel order (columns, then rows within
//     a column), with a boundary vertex nearer to (pickX, pickY) than
//     pickTolerance once projected by pickMatrix.
//   7 clear, 8 invert, 9 select every hole, 10 deselect the largest
//     selected hole of each mesh.
//   0, 4, 5 and other codes do nothing and answer false.
//
// A pick needs the pick picture of the target kind's layer and the active
// camera; without them it answers false and leaves the result fields as
// they were.  Every pick starts by setting the results to -1; one that
// finds no hole near enough answers true with resultHole -1.
//
// The nearest boundary vertex is found along the hole's sides from the
// first vertex to the last; the side that closes the loop (last back to
// first) is not measured, so a cursor near its middle counts only by its
// distance to the two ends.

#include "twFaceFunc.h"
#include "twMeshFunc.h"
#include "twTaskAdaptor.h"

#include <cstdint>

class twCamera;
class twDataBaseMgr;
class twObjectMgr;
class twSurfaceMgr;
class twTaskDataMeshHoleSelectionImpl;
class twTriMesh;

class twTaskMeshHoleSelection : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2018;

  // A copy of the default record, so that the size range the commands set
  // there reaches fresh records.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Every field, the set by value; both records must be hole selection
  // records, otherwise nothing is copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  // Hole walk: selects every hole visited.
  class SelectAllFunc : public twFaceFunc {
  public:
    void Apply(int hole) override;
  };

  // Hole walk: selects the holes whose number of sides lies in
  // [minSides, maxSides].
  class SelectHoleMinMaxFunc : public twFaceFunc {
  public:
    SelectHoleMinMaxFunc(int minSides, int maxSides) : minSides_(minSides), maxSides_(maxSides) {}
    void Apply(int hole) override;

  private:
    int minSides_;
    int maxSides_;
  };

  // Hole walk over a mesh's selected holes: deselects the one with the
  // most sides, the first visited on ties.
  class UnselectLargestHoleFunc : public twFaceFunc {
  public:
    void Begin() override;
    void Apply(int hole) override;
    void End() override;

  private:
    int mostSides_ = 0;
    int largest_ = -1;
  };

  // Mesh walk: clears the mesh's hole selection.
  class ClearSelectionFunc : public twMeshFunc {
  public:
    void Apply(int objectIndex) override;
    // Selected holes the walk found.
    int cleared = 0;
  };

  // Mesh walk: the holes that were not selected become the selection.
  class InvertSelectionFunc : public twMeshFunc {
  public:
    void Apply(int objectIndex) override;
  };

private:
  bool Run(twTaskDataMeshHoleSelectionImpl& record, twDataBaseMgr& database);
  // Operations 1-3 by selectBy.
  bool SelectBy(twTaskDataMeshHoleSelectionImpl& record, twDataBaseMgr& database, twSurfaceMgr& surfaces);
  void SelectByFaces(twSurfaceMgr& surfaces, bool select);
  // Operation 6, and 1-3 by the pick rectangle.
  bool Pick(twTaskDataMeshHoleSelectionImpl& record, twDataBaseMgr& database, twSurfaceMgr& surfaces);
  // Measures one hole for operation 6; true when it is taken.
  static bool PickHole(twTaskDataMeshHoleSelectionImpl& record, twTriMesh& mesh, int meshIndex, int hole);

  twCamera* ActiveCamera() const;
  static void WalkMeshes(twSurfaceMgr& surfaces, twMeshFunc& func, uint32_t kind);
  static void WalkHoles(twSurfaceMgr& surfaces, twFaceFunc& func, int mode, uint32_t kind);

  int pickLayer_ = 1;
  twObjectMgr* targetMgr_ = nullptr;
};
