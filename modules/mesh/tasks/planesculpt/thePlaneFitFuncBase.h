#pragma once
// What the point functors of the analytic sculpt share: each walked vertex
// goes to a target on a plane (its projection, or the point at stored
// plane coordinates), fully or by its weight (vertex attribute 31), and
// the vertices that moved are remembered per mesh.  A pass is skipped when
// the mesh lacks an array the functor reads.  At the end of a pass the
// moved vertices get their normals and the mesh its box back, unless the
// caller runs the full normal update afterwards (refreshNormals false; the
// box is reset either way).

#include "twPlane3f.h"
#include "twPointFunc.h"
#include "twVec2.h"

#include <vector>

class thePlaneFitFuncBase : public twPointFunc {
public:
  twPlane3f plane;
  bool refreshNormals = true;

  void Begin() override;
  bool ProcessAll(int value) override;
  void End() override;

protected:
  // Arrays a functor reads besides the positions.
  enum Needs : unsigned {
    kNeedsWeights = 1u,
    kNeedsPlaneCoords = 2u,
    // The plane coordinates are written: the attribute is made when missing.
    kMakesPlaneCoords = 4u,
  };

  explicit thePlaneFitFuncBase(unsigned needs) : needs_(needs) {}

  // Copies the analytic base plane into `plane` (made by the manager when
  // missing); false without the analytic-surface manager.
  bool FetchBasePlane();
  // Moves the vertex to the target, by its weight when `weighted`.
  void MoveTowards(int vertex, const twVec3f& target, bool weighted);

  float* weights_ = nullptr;
  twVec2f* planeCoords_ = nullptr;
  // Set by Begin when the pass cannot run.
  bool skip_ = false;

private:
  unsigned needs_;
  std::vector<int> moved_;
};
