/*
 * In mode 7 a press collapses the edge edgeInfoData already holds, without a new pick or redraw.
 */
#include "twToolMeshEdgeCombiner.h"

void twToolMeshEdgeCombiner::OnLeftDownInMode(float x, float y)
{
  if (GetMode() != 7) {
    twToolMeshEdgeEditor::OnLeftDownInMode(x, y);
    return;
  }
  EraseOverlay();
  CollapseClickedEdge(x, y);
}
