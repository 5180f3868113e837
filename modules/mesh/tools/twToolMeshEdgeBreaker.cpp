/*
 * In mode 7 a press goes straight to BreakClickedEdge; other modes keep the editor's handling.
 */
#include "twToolMeshEdgeBreaker.h"

void twToolMeshEdgeBreaker::OnLeftDownInMode(float x, float y)
{
  if (GetMode() != 7) {
    twToolMeshEdgeEditor::OnLeftDownInMode(x, y);
    return;
  }
  EraseOverlay();
  BreakClickedEdge(x, y);
}
