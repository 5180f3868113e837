#pragma once
// The record of the mesh selection task (0x2002): selecting whole meshes,
// faces and vertices by rectangle, lasso, a circle or sphere brush at a
// pick, a sphere around a surface seed, or over whole meshes.  The
// operation code is the header's opCode, among others: 13 select every
// mesh, 17 invert the mesh selection, 21 clear it, 22 clear the face
// selection (the update after a lock or hide of faces).  The kernel hands
// out a subclass that adds no fields; commands and tools test for this
// class.
//
// The lasso and the weight profile are held by value: a tool that runs the
// task in the background on a copy of the record may drop its own stroke
// while the copy still works on it.

#include "twTaskData.h"
#include "twVec2.h"
#include "twVec3.h"

#include <cstdint>
#include <set>
#include <vector>

class twTaskDataMeshSelection : public twTaskData {
public:
  static constexpr int kTaskId = 0x2002;
  // Entries a weighted brush needs in weightProfile; a shorter profile
  // refuses the request.
  static constexpr size_t kProfileSize = 1024;

  twTaskDataMeshSelection() { targetKind = 0x12000000; }

  // 0 rectangle, 1 circle at a pick, 2 lasso, 3 sphere at a pick, 4 sphere
  // around the seed.
  int32_t shape = 0;
  // Weighted brushes scale their profile by float flag 0x41000, else by 1.
  bool useWeightScale = false;
  int32_t brushMode = 0;
  // Fall-off values from the centre (entry 0) to the rim.
  std::vector<float> weightProfile;
  // Screen points: first corner, pick position or circle centre; second
  // corner.
  float x0 = 0.0f, y0 = 0.0f;
  float x1 = 0.0f, y1 = 0.0f;
  // A five-word surface point copied in whole by the callers: 1 vertex,
  // 2 edge, 3 face; any other kind is no seed.
  uint8_t seedKind = 255;
  int32_t seedMesh = 0;
  int32_t seedElement = 0;
  int32_t seedElement2 = 0;
  uint32_t seedExtra = 0;
  // Sphere centre in model coordinates.
  twVec3f centre{0.0f, 0.0f, 0.0f};
  // Carried with the record; the task does not read it.
  std::set<int32_t> idSet;
  // Lasso vertices in screen coordinates.
  std::vector<twVec2f> lassoPolygon;
  int32_t extra = 0;
};
