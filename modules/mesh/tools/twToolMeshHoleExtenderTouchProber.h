#pragma once
// twToolMeshHoleExtenderTouchProber: a band of quads laid around a hole of
// a constrained mesh, from one touch and one drag (tool 0xC0021).
//
// The press picks a boundary vertex of a hole that faces the viewer: the
// hole is chosen and the vertex becomes the first probe.  The first drag
// step makes the second probe under the cursor; its distance X from the
// first is the width of the band.  Then every other vertex of the hole's
// loop gets a pair of probes: the vertex itself and the point X away from
// it across the surface, perpendicular to the loop (normal x tangent),
// projected onto the surface under the cursor.  The probe list thus holds
// (boundary vertex, offset point) pairs; the middle button closes the band
// with a closed strip of the extrusion task (0x2031).
//
// Dragging the second probe on re-offsets the ring to its new width;
// dragging any other probe smooths the offset points around the ring, the
// last one with the first as its neighbour.  Only offset points move: the
// boundary vertices stay where the loop has them.
//
// A pair whose offset point has no place (no tangent, a normal along the
// tangent, a projection that finds no surface) is left out whole, so the
// list stays in pairs and no ring step ever takes a boundary vertex for an
// offset point.
//
// While a hole is chosen a press only picks the marker under the cursor;
// the middle button lets the hole go.

#include "ConstrainedPointEx.h"
#include "twToolMeshTouchProber.h"
#include "twVec3.h"

#include <vector>

class twTriMesh;

class twToolMeshHoleExtenderTouchProber : public twToolMeshTouchProber {
public:
  explicit twToolMeshHoleExtenderTouchProber(int objectKind);

  // twTool.
  bool Enter(bool sameGroup) override;

  // Mode 9 of the selection base's rows.
  void OnLeftDownInMode(float x, float y) override;
  void OnLeftDragInMode(float x, float y) override;
  int ButtonDownMiddle(twVec2f pos) override;

  // The ring steps; (x, y) is the cursor, whose surface is the reference
  // the offset points are projected onto.
  // The pairs of the other loop vertices, from the one after the touched
  // vertex round the loop to the one before it.
  virtual void LayRing(float x, float y);
  // Every offset point to the band's width, X = |probe 1 - probe 0|.
  virtual void ReoffsetRing(float x, float y);
  // Every offset point but the current marker halfway to the mean of its
  // neighbouring offset points.
  virtual void SmoothRing(float x, float y);

  int GetHoleMesh() const { return holeMesh_; }
  int GetHole() const { return hole_; }
  int GetStartIndex() const { return startIndex_; }

protected:
  int holeMesh_ = -1;
  int hole_ = -1;
  int startIndex_ = -1;

private:
  void HoleTouch(float x, float y);
  void Extend(float x, float y);
  // The mesh under the cursor; null without one.
  twTriMesh* ReferenceMeshAt(float x, float y);
  bool PositionOf(int marker, twVec3f* out);
  bool NormalOf(int marker, twVec3f* out);
  // The marker as a projection hint: its point and position.
  bool HintOf(int marker, ConstrainedPointEx* out);
  // X times the unit direction normal x unit(tangent) away from `from`;
  // false when the tangent or the cross product has no length, so that no
  // target without a direction is made.
  static bool OffsetTarget(const twVec3f& from, const twVec3f& normal, const twVec3f& tangent, float width,
                           twVec3f* out);
  // The target projected onto the reference surface from the hints, with
  // the position found; false when the projection finds no point or the
  // point has no position.
  bool Project(twTriMesh* reference, const std::vector<ConstrainedPointEx>& hints, const twVec3f& target,
               ConstrainedPointEx* out);
};
