#pragma once
// The mesh cutting task (0x2016), by the record's operation code:
//   0  separates the selected faces of every mesh from the rest along the
//      border of the selection: the region keeps its own copies of the
//      border vertices, and the holes on both sides are traced anew;
//   1  trims along the one selected curve: the edge curves are cleaned
//      (task 0x500A, skipped while no module offers it), the curve is
//      imprinted, the faces on its left are selected and cut off as by 0;
//   2  imprints every selected curve;
//   3  imprints the curve at curveIndex, selects its left side and cuts;
//   4  imprints the curve at curveIndex;
//   5  selects the left side of the curve at curveIndex and deletes those
//      faces through the delete mesh task (0x200B, operation 2).
// Codes 1 to 5 need a curve manager and at least one selected curve that
// exists and is not excluded; otherwise they answer false and change
// nothing.  Other codes answer false.
//
// Imprinting makes a curve run along mesh edges.  Its points lie on mesh
// vertices and edges; those within `tolerance` (in edge parameter) of a
// vertex move that vertex onto the curve, the others split their edge, and
// consecutive points that share no edge are joined by a plane walk (task
// 0x2007, operation 0) whose crossings split the edges it passes.  A join
// that cannot be made leaves a gap in the curve, and a region grown through
// a gap would take faces from the other side: the imprint then answers
// false and operations 1 and 3 stop before selecting, and the region step
// refuses a curve with two consecutive vertices that share no edge, so that
// operation 5 on such a curve deletes nothing.

#include "twMeshFunc.h"
#include "twTaskAdaptor.h"

#include <vector>

class twCurveMgr;
class twDataBaseMgr;

class twTaskCutMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2016;

  // A copy of the default record.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Every field; both records must be cut records, otherwise nothing is
  // copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  // Mesh walk: the cut of operation 0 on one mesh.
  class theCutMeshByFaceSelectionFunc : public twMeshFunc {
  public:
    void Apply(int objectIndex) override;
  };

  bool CutBySelection(twDataBaseMgr& database);
  // False when the curve is missing, when a point cannot be placed on an
  // edge of its mesh or when a gap between two points cannot be joined;
  // the points that could be imprinted are, and the curve is replaced.
  bool ImprintCurve(twDataBaseMgr& database, twCurveMgr& curves, int curve, double tolerance);
  // Selects the faces on the left of a curve that runs along mesh edges and
  // deletes the curve.  False, with nothing selected, for a missing curve,
  // one of fewer than three points, or one with two consecutive vertices
  // that share no edge.
  bool SelectCurveRegion(twDataBaseMgr& database, twCurveMgr& curves, int curve);

private:
  // The selected curves that exist and are not excluded, in selection order.
  static std::vector<int> UsableSelectedCurves(twCurveMgr& curves);
  void CleanEdgeCurves();
  void DeleteSelectedFaces();
};
