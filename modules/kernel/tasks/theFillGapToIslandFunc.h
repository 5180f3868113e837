#pragma once
// Closes the gap between an island and the hole around it: the two
// boundary loops are zipped together with new faces, and the topology is
// rebuilt from the faces.
//
// The loop with the smaller perimeter is the island I, the other the outer
// loop O.  From I's first vertex and the vertex of O nearest to it, each
// step makes the triangle over the shorter of two diagonals (I current to
// O previous, I next to O current) and moves along that loop: O backwards,
// I forwards, so that both run the same way round the gap.  Once a loop has
// gone all the way round, a fan from its starting vertex joins the rest of
// the other loop and the zip is complete.  A diagonal longer than a quarter
// of the smaller perimeter stops the zip there; the faces made so far stay
// and the rebuild finds what is left open.
//
// Refused, with nothing changed: holes that are not given and not exactly
// two selected ones, stale or equal hole ids, loops of fewer than three
// sides, and loops that share a vertex or an edge (they are no island and
// hole: a zip would lay faces over the mesh between them).

#include "twMeshFunc.h"

class theFillGapToIslandFunc : public twMeshFunc {
public:
  // Hole ids; -1 for either takes the mesh's two selected holes.
  theFillGapToIslandFunc(int holeA = -1, int holeB = -1) : holeA_(holeA), holeB_(holeB) {}
  void Apply(int objectIndex) override;

  // The outcome on the last mesh: whether faces were made, and whether the
  // zip went all the way round.
  bool Zipped() const { return zipped_; }
  bool Completed() const { return completed_; }

private:
  bool Zip(int islandHole, int outerHole);

  int holeA_;
  int holeB_;
  bool zipped_ = false;
  bool completed_ = false;
};
