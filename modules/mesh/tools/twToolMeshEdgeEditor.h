#pragma once
// twToolMeshEdgeEditor: edits the mesh edge under the cursor at a click:
// flips it, collapses it with Ctrl, breaks it with Shift (a new vertex at
// the picked point of the edge).  The hover marks the picked point.
//
// The collapse and break requests name the edge by its smaller vertex id
// first; the point along it is the picked one, its weight mirrored when the
// pick found the edge the other way round.

#include "twToolMeshSelectionBase.h"

class twToolMeshEdgeEditor : public twToolMeshSelectionBase {
public:
  explicit twToolMeshEdgeEditor(int objectKind);

  void OnLeftDownInMode(float x, float y) override;
  void ReportSelection(float /*x*/, float /*y*/) override {}

  // Each edits the edge edgeInfoData holds (the last edge pick); the
  // position only names the click that asked for it.
  virtual bool CollapseClickedEdge(float x, float y);
  virtual bool BreakClickedEdge(float x, float y);
  virtual bool FlipClickedEdge(float x, float y);

protected:
  // The last edge pick holds an edge of a mesh.
  bool HoldsPickedEdge() const;
};
