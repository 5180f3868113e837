#pragma once
// twToolMeshQuadEdgeLineEditor: edits lines of quad edges.  A click picks
// a line (the serial run through the clicked edge, replacing the edge
// selection); a drag across a quad beside the line then shows where the
// line would go, and the release
//  - slides the line across its row of quads to that place (vertices on
//    constrained meshes stay on their base surface), or
//  - with Shift, inserts a new line there: the edges crossing the row are
//    tagged with the split weight of their lower vertex and the
//    subdivision task (operation 4) splits the selected edges by them.
//
// The place is a fraction t of the way across the picked quad, from the
// selected side A-B towards the opposite side D-C, read off the quad as the
// active camera shows it.  Only 0 < t < 1 edits: t = 1 would fold the row
// of quads onto the next line.  A click (no drag between press and
// release) only chooses the line: its release inside a quad would
// otherwise slide the line it has just chosen by the click's offset.

#include "twToolMeshSerialEdgeSelection.h"

#include "twEdgeKey.h"

#include <set>

class twToolMeshQuadEdgeLineEditor : public twToolMeshSerialEdgeSelection {
public:
  explicit twToolMeshQuadEdgeLineEditor(int objectKind);

  // A press chooses the line as the serial selection does and starts a
  // gesture; only a release that ends a drag edits.
  void OnLeftDownInMode(float x, float y) override;
  void OnMoveInMode(float x, float y) override;
  void OnLeftDragInMode(float x, float y) override;
  void OnLeftUpInMode(float x, float y) override;
  // The edge tags of an insert stay on the mesh until the subdivision run
  // that reads them has ended.
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;
  // The tool manager lets the run end before the tool is left or put
  // aside, but hands the end of the run to the next tool: the tags go here.
  void Exit(bool sameGroup) override;
  void Suspend() override;

private:
  // The picked quad relabelled so that its side A-B is on the selected
  // line, and the fraction t across it.
  struct Crossing {
    int a = -1, b = -1, c = -1, d = -1;
    float t = 0.0f;
  };

  // The edge under (x, y) and, on its mesh, the quad under (x, y) with a
  // side in the edge selection; false when any is missing.
  bool FindCrossing(float x, float y, twTriMesh*& mesh, std::set<twEdgeKey>& selected, Crossing& out);
  void Slide(twTriMesh& mesh, const std::set<twEdgeKey>& ring, const std::set<int>& line, float t);
  void Insert(twTriMesh& mesh, const std::set<twEdgeKey>& ring, const std::set<int>& line, float t);
  void ClearTagsOf(int meshIndex);
  // The tags of an insert whose run has ended but was not reported here.
  void ClearTagsOfEndedRun();

  // A drag step came since the last press: the release ends a drag, not a
  // click that chose the line.
  bool dragged_ = false;
  // The mesh whose edge tags a subdivision run still has to read; -1 none.
  int taggedMesh_ = -1;
};
