#pragma once
// twToolMeshEdgeSelection: picks mesh edges one by one into the edge
// selection the meshes keep (the selection base's edge mode: a click adds
// the edge under the cursor, Ctrl removes it).  The base of the serial
// edge selection and of the quad line editor.
//
// The edge selection lives in the meshes and survives switches between the
// edge tools; leaving any of them empties it in every mesh of the tool's
// kind.  The hover figure is the picked edge itself, drawn in 3-D.

#include "twToolMeshSelectionBase.h"

class twToolMeshEdgeSelection : public twToolMeshSelectionBase {
public:
  explicit twToolMeshEdgeSelection(int objectKind);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override;
  void Resume() override;

  // Draws the selection pass in every view, whatever allViews says: an edge
  // selection is seen in all of them.
  void RedrawSelection(bool allViews) override;
  void ReportSelection(float /*x*/, float /*y*/) override {}

protected:
  // The mesh edgeInfoData names after a pick; null when it names none.
  twTriMesh* EdgeInfoMesh();
};
