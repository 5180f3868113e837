#pragma once
// One iterative-closest-point run: moves one object (a mesh or a point
// cloud) onto all of its partners at once.  Each pass samples the moving
// object, pairs every sample with the closest point on each overlapping
// partner, keeps one partner point per sample (long flag 0x2100A picks the
// winner), trims the worst pairs, solves one rigid increment (point-to-
// plane with up to three refinements, or Horn's point-to-point fit) and
// composes it after the object's current transform.  The run ends by
// baking the transform into the geometry and measuring the kept pairs.
// Zero iterations only measure.
//
// Partner links (the alignment fields' id sets) follow what a pass finds:
// fewer than 25 pairs unlinks both ways, more than 50 links both ways.
//
// Only the partner queries run on worker threads, joined inside the
// search; everything a pass writes (sample state, links, transforms) is
// written by the calling thread, and the pairs arrive in sample order, so
// a run ends the same at any thread count.

#include <vector>

class twApp;

struct twIcpResult {
  bool ok = false;
  int objectIndex = -1;
  int pairCount = 0;
  double rmse = 0.0;
  double mean = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  double stdDev = 0.0;
  double trimDistance = 0.0;
  double tolerance = 0.0;
};

struct twIcpSettings {
  bool allowBoundary = false;
  bool ignoreNormal = false;
  float sampleRate = 0.2f;
  int samplingMethod = 1;
  int iterations = 3;
  int trimPercent = 3;
  float distanceFactor = 1.0f;
  // 0 point-to-plane, 1 point-to-point; other values search nothing.
  int method = 0;
  // Clouds: 0 or 2 scale the factor by the mean tolerance, others not.
  int distanceMode = 0;
  // Threads of the correspondence search; 0 takes one per CPU the calling
  // thread may use.  The result does not depend on it.
  int workers = 0;
};

class twIcpRun {
public:
  static constexpr int kWinnerFlag = 0x2100A;

  static twIcpResult RunMeshICP(twApp* app, int movingIndex, const std::vector<int>& candidates,
                                const twIcpSettings& settings);
  static twIcpResult RunCloudICP(twApp* app, int movingIndex, const std::vector<int>& candidates,
                                 const twIcpSettings& settings);
};
