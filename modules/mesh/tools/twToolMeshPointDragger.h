#pragma once
// twToolMeshPointDragger: moves single vertices with the left button.
//
// What a drag moves depends on the tool's object kind and on the view:
//  - constrained meshes (0x1A000000), whose vertices stand on a reference
//    mesh: the picked vertex follows the cursor over the reference surface
//    and the rings around it follow with weights that fall off ring by
//    ring (built-in smoothing, translation from the positions at the press,
//    or translation from the rest shape, by long flag 0x24002);
//  - composite-surface grids (0x19000000): the grid point is set or pulled
//    towards the cursor and the grid around it relaxed, through the
//    composite-surface manager;
//  - a texture-coordinate layout on screen (long flag 0x20081 = 5 or 6):
//    the picked vertex's UV follows the cursor and the UVs around it relax.
//
// With a sticky pick the vertex picked at the press is dragged until the
// release; without it every drag step picks again, so the tool works as a
// brush on the vertex under the cursor.  Shift held asks to unlock the
// picked vertex, Ctrl without Shift to lock it.  Without the managers or
// tasks a branch needs (curves, composite surfaces, the curve information
// task) that branch is skipped.
//
// The relaxation is shared with the anchor tools, which derive from this
// class.

#include "ConstrainedPoint.h"
#include "twToolMeshPointSelectionBase.h"

class twCompSurfaceMgr;
class twPointSet;
class twTriMesh;

class twToolMeshPointDragger : public twToolMeshPointSelectionBase {
public:
  twToolMeshPointDragger(int objectKind, bool stickyPick);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override;
  void Resume() override;
  bool AfterFlagChange(int kind, int flagId) override;
  void AfterResume() override;

  void OnLeftDownInMode(float x, float y) override;
  void OnLeftDragInMode(float x, float y) override;
  void OnLeftUpInMode(float x, float y) override;

protected:
  // What a drag step changed: nothing, a texture-coordinate layout, or
  // the surface (positions or grid points).
  enum class DragResult { Nothing, Layout, Surface };
  // One drag step at (x, y) without the redraw that shows it.
  DragResult DragStep(float x, float y);

  enum class LockRequest { None, Lock, Unlock };
  LockRequest RequestedLock();
  void ApplyLockRequest(twPointSet* vertices, int vertex);

  // The picked vertex moved onto the surface point (position and normal
  // evaluated there), then the region around it relaxed.  False, and
  // nothing changed, when the point gives no position or no normal.
  bool MoveConstrainedVertex(const ConstrainedPoint& target);
  // The same move without the relaxation.
  bool PlaceConstrainedVertex(const ConstrainedPoint& target);
  // The surface point of a plain mesh under the cursor.
  bool PickSurfaceTarget(float x, float y, ConstrainedPoint& target);
  // The rings around the vertex relaxed by long flag 0x24002: 1
  // translation from the positions backed up at the press, 2 translation
  // from the rest shape (vertex attribute 28), other values the mesh's own
  // smoothing.
  void RelaxConstrainedRegion(twTriMesh& mesh, int vertex);
  // Weight of ring k (1 .. rings): the first ring moves with w0 (float
  // flags 0x41000 x 0x44000), the last with w0 (1 - 0.9 (rings - 1) / rings).
  float RingWeight(int k, int rings) const;
  int RingCount() const;

  // The three records of the lists that follow bool flag 0x1012D.
  void FollowConstrainedDepth();
  // The constrained meshes' pick records of the main and layer lists on.
  void ShowConstrainedPickRecords();
  // The UV list drawn in the active view, the main list left as the
  // redraw mode.
  void RedrawUVListHere();
  twTriMesh* PickedMesh();

  bool stickyPick;
  int lastPickedMesh = -1;

  // Object kinds.
  static constexpr int kKindMeshes = 0x12000000;
  static constexpr int kKindGrids = 0x19000000;
  static constexpr int kKindConstrained = 0x1A000000;

  // Flags.
  static constexpr int kFlagVertexToolActive = 0x1010D;  // bool
  static constexpr int kFlagCurveSnap = 0x10123;         // bool
  static constexpr int kFlagFrontPicks = 0x10139;        // bool
  static constexpr int kFlagMoveBoundaries = 0x10D0D;    // bool
  static constexpr int kFlagGridSurface = 0x12200;       // bool
  static constexpr int kFlagFrameKey = 0x20081;          // long
  static constexpr int kFlagCursor = 0x22002;            // long
  static constexpr int kFlagGridStepMode = 0x24001;      // long
  static constexpr int kFlagRelaxMode = 0x24002;         // long
  static constexpr int kFlagRings = 0x25000;             // long
  static constexpr int kFlagWeight = 0x41000;            // float
  static constexpr int kFlagWeightScale = 0x44000;       // float

  static constexpr int kCursorPlainPointer = 27;
  static constexpr int kCursorOnCurve = 28;

private:
  // The button-down steps: the pick, then the kind's own press.
  void PressAt(float x, float y);
  // Rings relaxed from the rest or the backed-up positions, each moved
  // vertex projected back onto the reference mesh.
  void TranslateRegion(twTriMesh& mesh, int vertex, const twVec3f* from);
  void SmoothRegion(twTriMesh& mesh, int vertex);

  void DragUV(float x, float y, int frameKey);
  bool RelaxedUV(twTriMesh& mesh, int vertex, bool second, twVec2f& target);

  twCompSurfaceMgr* CompSurfaces();
  void GridPress();
  void GridRelease();
  void GridDrag(const ConstrainedPoint& target);

  // Overlay figure: a circle of 15 pixels with a cross.
  static constexpr int32_t kFigureMarkedCircle = 18;
};
