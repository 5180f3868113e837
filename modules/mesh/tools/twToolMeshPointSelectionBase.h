#pragma once
// twToolMeshPointSelectionBase: the base of the tools that drag single
// vertices (the draggers and the anchor tools).  It is the selection base
// in its vertex mode (6), whose mouse rows the vertex tools fill, with the
// selection operations of vertex work and one more operation: RefreshViews,
// which brings the views up to date after vertices moved.
//
// A vertex tool never leaves a vertex selection behind: entering, leaving
// and the middle button empty it, so that a later tool does not act on
// vertices picked while dragging.  The base is never registered itself.

#include "twToolMeshSelectionBase.h"

class twToolMeshPointSelectionBase : public twToolMeshSelectionBase {
public:
  explicit twToolMeshPointSelectionBase(int objectKind);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  // The base's clearing, then the vertex selection.
  void ClearSelection() override;
  // Vertex tools have no selection to report.
  void ReportSelection(float /*x*/, float /*y*/) override {}

  // The layer list and then the UV list drawn, the main list left as the
  // redraw mode.  One visible view, or activeViewOnly: both drawn in the
  // active view now; several: queued for every visible view.
  virtual void RefreshViews(bool activeViewOnly);

protected:
  // Whether the curves are drawn over the constrained meshes' own depth.
  static constexpr int kFlagConstrainedDepth = 0x1012D;

private:
  // Operations of the selection task for the base's gestures: Ctrl removes,
  // a click (or a Shift band) adds, a plain band replaces.
  static constexpr int kOpRemove = 4;
  static constexpr int kOpReplace = 5;
  static constexpr int kOpAdd = 6;
  // The selection task's clearing of the vertex selection: its face
  // clearing leaves the vertices selected.
  static constexpr int kClearVertexSelection = 24;
  // twShaderDataBasicXOR::kind of a disc standing on a surface point.
  static constexpr int32_t kFigureSurfaceDisc = 16;
  // Render style of the selection layer while vertices are worked on.
  static constexpr int32_t kStyleVertexWork = 3;

  void EmptyVertexSelection();
};
