#pragma once
// The record of the point-cloud triangulation task (0x1F03), which no
// module of this system registers; the scanner tool and the task commands
// build and fill it all the same.  Operation codes in the header: 0
// triangulate, 2 compute normals.  The fields without a name here are sent
// with their defaults; only the task that registers the id knows them.

#include "twMat4.h"
#include "twTaskData.h"
#include "twVec3.h"

#include <cstdint>

class twTaskDataPointCloudTriangulate : public twTaskData {
public:
  static constexpr int kTaskId = 0x1F03;
  static constexpr int kSmoothZWeights = 3;

  // The structure of the points (`option`), by the hosts' names.
  enum Structure : int32_t {
    kScreenSpaceDelaunay = 0,
    kWeaklyOrderedPointCloud = 5,
    kPointCloudUVMapped = 7,
    kXYPlaneDelaunay = 8,
    kXZPlaneDelaunay = 10,
    kYZPlaneDelaunay = 12,
    kStructuredPointCloud = 14,
    kStructuredSparsePointCloud = 16,
  };

  twTaskDataPointCloudTriangulate() { targetKind = -1; }

  // 0 the selected points, 1 the selected clouds, 3 the merged scan, 4 the
  // one object under objectIndex.
  int32_t source = 0;
  int32_t option = kScreenSpaceDelaunay;
  twMat4d transform;
  twVec3d offset{0.0, 0.0, 0.0};
  int32_t objectIndex = 0;
  int32_t retryLoop = 3;
  float maxEdgeLength = -1.0f;
  float unnamedAngle = 75.0f;
  bool guessEdgeLength = true;
  bool unnamedSwitch1 = true;
  bool reverseNormal = false;
  bool unnamedSwitch2 = false;
  int32_t unnamedCounts[2] = {0, 0};
  float unnamedValues[2] = {1.0f, 75.0f};
  int32_t smoothZLoop = 0;
  int32_t unnamedLoop = 3;
  float unnamedLimit = 20.0f;
  float smoothZWeight[kSmoothZWeights] = {2.0f, 1.0f, 0.0f};
  bool deleteBadFace = false;
  float badFaceAngle = 75.0f;  // degrees
  float badFaceAspect = 10.0f;
  float unnamedRatio = 5.0f;
  bool deleteFloater = false;
  bool fillSmallHole = true;
  int32_t fillSmallHoleSize = 4;
  bool fillLargestHoleExceptN = false;
  int32_t fillLargestHoleExceptNSize = 2;
  bool smoothHole = false;
  int32_t smoothHoleLoop = 5;
  bool deleteOriginal = false;
};
