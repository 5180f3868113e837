#pragma once
// twToolMeshEdgeBreaker: a press breaks the edge the hover last picked, whatever
// the modifier keys; it never flips.  The press makes no pick of its own
// and redraws nothing: the hover has found the edge already.

#include "twToolMeshEdgeEditor.h"

class twToolMeshEdgeBreaker : public twToolMeshEdgeEditor {
public:
  using twToolMeshEdgeEditor::twToolMeshEdgeEditor;

  void OnLeftDownInMode(float x, float y) override;
};
