#pragma once
// The frame of a decimator that keeps its candidate edges in an edge map
// and a heap, updating the edges around each collapse: the mesh at work,
// its face target and the hooks an ordering fills in.
//
// Face target by mode: 1 the target value itself; 2 that percentage of the
// live faces; 3 the unselected faces plus that percentage of the selected
// ones; other modes keep what was there.  Per-mesh targets, when given,
// replace the value of mode 1.

#include "twEdgeHeap.h"
#include "twEdgeRecord.h"

#include <vector>

class twApp;
class twFaceTargets;
class twPointSet;
class twTriMesh;
class twTriSet;

class twEdgeUodateDecimatorBase {
public:
  virtual ~twEdgeUodateDecimatorBase() = default;

  virtual bool IsDone();
  virtual int GetRemaining();
  virtual void AddLength(std::vector<float>& lengths, int a, int b) = 0;
  virtual void AddEdge(twEdgeEntry& entry, twEdgeHeap& heap, int a, int b) = 0;
  virtual twEdgeRecord* CreateEdge(twEdgeEntry& entry, int a, int b) = 0;
  virtual void RemoveEdge(twEdgeEntry& entry, twEdgeHeap& heap, int a, int b) = 0;
  virtual bool UpdateEdge(twEdgeEntry& entry, twEdgeHeap& heap, int a, int b) = 0;

  void Init(twTriMesh* mesh);

  twApp* app = nullptr;
  twTriMesh* mesh = nullptr;
  twTriSet* faceSet = nullptr;
  twPointSet* vertexSet = nullptr;
  double threshold = -1e20;
  int targetMode = 0;
  float targetValue = 0.0f;
  int faceTarget = 0;
  const twFaceTargets* targets = nullptr;
};
