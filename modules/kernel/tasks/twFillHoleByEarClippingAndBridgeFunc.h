#pragma once
// Ear clipping that first splits long holes.  A hole of 16 sides or more is
// not clipped: one bridge is searched between two of its boundary vertices
// about half the loop apart and, when a usable pair is found, the hole
// bridge task (0x2019) runs on it at once; the two holes it leaves are
// clipped by that task or by later calls.  Shorter holes are clipped as by
// twFillHoleByEarClippingFunc.  Without the bridge task a long hole stays
// open (and selected).
//
// The vertices the bridge task adds (the rails, and what its own clipping
// of the two parts adds) count among the functor's added vertices: the
// vertex set's used slots are noted before the first bridge on a mesh and
// compared at the end of each walk that bridged it.
//
// The bridge search is shared with the other callers that bridge long
// holes: FindBridge picks the pair, RunBridge fills the record and runs the
// task.

#include "twFillHoleByEarClippingFunc.h"
#include "twHeldTaskData.h"

#include <cstdint>
#include <map>
#include <vector>

class twApp;
class twTaskData;

class twFillHoleByEarClippingAndBridgeFunc : public twFillHoleByEarClippingFunc {
public:
  // Holes of this many sides or more are bridged instead of clipped.
  static constexpr int kBridgeSides = 16;

  // Two boundary vertices to join, by vertex id and list position.
  struct BridgePair {
    int vertexA = -1;
    int vertexB = -1;
    int positionA = -1;
    int positionB = -1;
  };

  twFillHoleByEarClippingAndBridgeFunc(float sharpAngle, float fillAngle, bool useNormals, bool retryStalled,
                                       bool retryNoCorner);
  ~twFillHoleByEarClippingAndBridgeFunc() override;
  twFillHoleByEarClippingAndBridgeFunc(const twFillHoleByEarClippingAndBridgeFunc&) = delete;
  twFillHoleByEarClippingAndBridgeFunc& operator=(const twFillHoleByEarClippingAndBridgeFunc&) = delete;

  void Begin() override;
  void Apply(int hole) override;
  void End() override;

  // Bridges run since construction.
  int GetNumBridges() const { return bridges_; }

  // The pair across the loop to bridge: vertices about half the arc length
  // apart and nearest to each other, leaving at least 5 sides on each side.
  // False for a loop shorter than kBridgeSides or without such a pair.
  static bool FindBridge(const twHole& hole, twPointSet& vertices, BridgePair& out);
  // Fills the bridge record (operation 1 on the hole, both new holes
  // selected and filled) and runs task 0x2019 at once.  False when the
  // application, the task manager or the record is missing, or the task
  // answers false.
  static bool RunBridge(twApp* app, twTaskData* bridgeRecord, int meshIndex, int hole, const BridgePair& pair);

private:
  twHeldTaskData bridgeRecord_;
  int bridges_ = 0;
  // Per mesh: which vertex slots were in use before its first bridge, and
  // whether the current walk bridged it.
  std::map<twTriMesh*, std::vector<uint8_t>> usedBefore_;
  bool bridgedThisWalk_ = false;
};
