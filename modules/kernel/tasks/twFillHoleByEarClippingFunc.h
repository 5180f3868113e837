#pragma once
// Closes holes by clipping their corners, sharpest class first.
//
// Each round reads the corner angles of the hole and sorts the corners into
// two classes: sharp (below sharpAngle) and medium (below fillAngle).  The
// sharp corners are clipped if there are any, else the medium ones; corners
// are clipped from the highest list position down, skipping the neighbour
// below each clipped corner, so the positions still to come stay valid.
// A round that does not shorten the hole counts towards a stall; 100 such
// rounds end the attempt.  An attempt that stalls, or that finds no corner
// below fillAngle, may smooth the hole's neighbourhood and try again (when
// the matching retry is on and the hole has fewer than 25 sides), at most
// five attempts per hole; the smoothing puts back every vertex of a face it
// would leave without area.  A hole of three sides is filled with one face
// and leaves the hole selection.
//
// A hole that cannot close soundly is left exactly as it was: a vertex met
// twice along its loop or two of its corners at one place (where a pinch
// was split into two vertices: a figure-eight, or a loop touching itself),
// a loop that spans no area (a slit, collinear
// corners), or a record whose lists disagree.  Holes left open stay
// selected.
//
// New vertices made by the ears are projected onto the constraining mesh at
// End (only a constrained mesh does anything with them); the functor also
// keeps, per mesh, every vertex it added during its life, for callers that
// smooth only what the fill made.

#include "twFaceFunc.h"
#include "twVec3.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

struct twHole;

class twFillHoleByEarClippingFunc : public twFaceFunc {
public:
  twFillHoleByEarClippingFunc(float sharpAngle, float fillAngle, bool useNormals, bool retryStalled,
                              bool retryNoCorner);

  void Begin() override;
  void Apply(int hole) override;
  void End() override;

  // Holes left untouched since construction because they cannot close
  // soundly.
  int GetNumRefusedHoles() const { return refusedHoles_; }
  // Attempts spent on the hole of the latest Apply (0 when it was refused or
  // unknown).
  int GetLastAttemptCount() const { return lastAttempts_; }
  // Every vertex the ears added, per mesh, since construction.
  const std::map<twTriMesh*, std::set<int>>& GetAddedVertices() const { return addedVertices_; }

  // False for a loop that no fill can close soundly: lists of unequal or
  // too short length, a vertex twice, two corners at one place, a vertex
  // that is gone, or a loop whose vector area is negligible against its
  // perimeter.
  static bool CanCloseSoundly(const twHole& hole, twPointSet& vertices);
  // After a smoothing: puts back, from `before` (vertices with their
  // positions before the smoothing, ascending by vertex), the vertices of
  // every face that the smoothing left without area (its corners on one
  // line or one point), until none is left; their normals are updated.
  using Positions = std::vector<std::pair<int, twVec3f>>;
  static void KeepFacesOpen(twTriMesh& mesh, const Positions& before);

protected:
  // The clipping with its attempts and retries, on a hole known to exist.
  void ClipHole(int hole);
  // Where a subclass adds vertices the ears did not make.
  std::set<int>& AddedVerticesOf(twTriMesh* of) { return addedVertices_[of]; }

  float sharpAngle_;
  float fillAngle_;
  bool useNormals_;
  bool retryStalled_;
  bool retryNoCorner_;
  // The new vertices of the mesh being walked, handed to the projection at
  // End.
  std::set<int> newVertices_;

private:
  enum class AttemptEnd { Closed, Stalled, NoCorner, Gone };
  AttemptEnd RunAttempt(int hole);
  // Smooths the positions around the boundary before another attempt.
  void RelaxNeighbourhood(int hole);

  int refusedHoles_ = 0;
  int lastAttempts_ = 0;
  std::map<twTriMesh*, std::set<int>> addedVertices_;
};
