#pragma once
// The flood fill shared by the per-face projections that wrap around (a
// cylinder, a sphere): each patch of the mesh bounded by texture-seam
// vertices (vertex flag bit 6) is filled from a seed outwards, every vertex
// taking the coordinates nearest those of a neighbour already filled, so a
// patch never jumps across the 0/1 seam inside.  Seam vertices get one
// point where a fill first reaches them; the corner pass splits them.
//
// Scratch: vertex attribute 12 holds each vertex's point in set B (-1
// none), vertex user bit 0 marks the vertices filled.

#include "twPlane3d.h"
#include "twTexCoordPrimitive.h"
#include "twPointFunc.h"
#include "twVec2.h"

class twPointSet;

class twPerFaceFloodFill : public twPointFunc {
public:
  // kind: the primitive recorded as set B's clip plane 0.
  twPerFaceFloodFill(int id, twTexCoordPrimitive::Kind kind) : id(id), kind_(kind) {}

  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;
  void End() override;

  int id;
  twPointSet* setB = nullptr;
  int uvAttribute = 474;

protected:
  // The primitive under id into the functor; false when there is none.
  virtual bool Read() = 0;
  virtual const twPlane3d& Geometry() const = 0;
  virtual twVec2d Plain(const twVec3d& p) const = 0;
  virtual twVec2d Near(const twVec3d& p, const twVec2d& reference) const = 0;

private:
  bool IsSeam(int vertex);
  void Give(int vertex, const twVec2d& st);

  twTexCoordPrimitive::Kind kind_;
  bool ready_ = false;
  int32_t* pointOf_ = nullptr;
};
