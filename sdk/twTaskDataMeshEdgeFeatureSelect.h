#pragma once
// The record of the edge feature selection task (0x2004), which selects
// edge rings and loops along the quads of meshes.  The header's operation
// code is the action: 0 select, 1 clear the edge selection then select,
// 2 deselect, 4 only clear the edge selection; other values do nothing.
// The method says what is walked: 2 or 4 rings from the selection, 3 loops
// from the selection, 5 loops from the selection limited to maxSteps, 6 the
// ring, 7 the loop, 8 the loop path through the start edge; other values
// do nothing.  New records are copies of the default record.

#include "twTaskData.h"

#include <cstdint>
#include <vector>

class twTaskDataMeshEdgeFeatureSelect : public twTaskData {
public:
  static constexpr int kTaskId = 0x2004;

  int32_t method = 0;
  // Steps of methods 5 and 8.  The default reads as a negative int32: method
  // 5 walks nothing and method 8 one step until a requester sets a limit.
  int32_t maxSteps = static_cast<int32_t>(0x8FFFFFFFu);
  // The start edge of methods 6 to 8: its mesh and its two vertices.
  int32_t meshIndex = 0;
  int32_t startV0 = 0;
  int32_t startV1 = 0;
  // Filled by method 8: the vertices of the walked path, in order.
  std::vector<int32_t> pathVertices;
};
