#pragma once
// The record of the hole selection task (0x2018), which changes which holes
// are selected and picks the hole and boundary vertex under the cursor.
// Operation codes in the header: 1 clear, then as 2; 2 select by selectBy;
// 3 deselect by selectBy (by size it still selects); 6 pick; 7 clear;
// 8 invert; 9 select every hole; 10 deselect the largest selected hole of
// each mesh.  The task creates only its implementation class, derived from
// this one; commands and tools test for this class.
//
// New records start as copies of the default record, so that the size
// range the commands keep there reaches the runs made on fresh records.

#include "twMat4.h"
#include "twTaskData.h"

#include <set>

class twTaskDataMeshHoleSelection : public twTaskData {
public:
  static constexpr int kTaskId = 0x2018;

  twTaskDataMeshHoleSelection() = default;

  // Operations 1 to 3: 0 by selected faces, 1 by number of sides, other
  // values by the pick rectangle.
  int32_t selectBy = 0;
  // The pick rectangle in window coordinates.
  double pickLeft = 0.0, pickTop = 0.0, pickRight = 0.0, pickBottom = 0.0;
  // Copied with the record; the task does not read them.
  double spare[3] = {0.0, 0.0, 0.0};
  // Operation 6: largest accepted screen distance.
  float pickTolerance = 0.0f;
  int32_t spareWord = 0;
  std::set<int32_t> spareSet;
  // Operation 6: the cursor in the space that pickMatrix projects into.
  double pickX = 0.0, pickY = 0.0;
  twMat4d pickMatrix;
  // Operation 6 writes what it found; -1 for none.
  int32_t resultMesh = 0;
  int32_t resultHole = 0;
  int32_t resultVertexIndex = 0;
  int32_t resultSpare = 0;
  double resultAngle = 0.0;  // corner angle at the vertex, degrees
  int32_t resultVertex = 0;
  double resultScreenX = 0.0, resultScreenY = 0.0;
  // Selection by size: the number of sides, both ends included.
  int32_t minSides = 0;
  int32_t maxSides = 0;
  int32_t spareTail = 0;
};
