#pragma once
// twToolMeshSerialEdgeSelection: a click selects the whole run of quad
// edges that continues the clicked edge straight through the quads (the
// edge feature selection's loop walk); Ctrl deselects it.  With
// `replaceSelection` the run replaces the edge selection instead of adding
// to it (the quad line editor's way of choosing its line).

#include "twToolMeshEdgeSelection.h"

class twToolMeshSerialEdgeSelection : public twToolMeshEdgeSelection {
public:
  twToolMeshSerialEdgeSelection(int objectKind, bool replaceSelection);

  void OnLeftDownInMode(float x, float y) override;

protected:
  bool replaceSelection;
};
