#pragma once
// twToolMeshPointAnchor (tool 0xC0005): deforms a constrained mesh by
// anchors, in two views side by side.
//  - The rest view (long flag 0x2008B) shows the mesh in its rest shape
//    (vertex attribute 28).  A cross follows the vertex under the mouse; a
//    click anchors that vertex: a marker of the marker manager standing on
//    it ({1, mesh, vertex}), placed at its rest position.
//  - The working view (long flag 0x2008C) shows the mesh as it is.  A press
//    on an anchor's marker takes that anchor, and every drag step moves its
//    vertex to the surface point under the cursor and relaxes the rings
//    around it as the vertex dragger does.  Away from the anchors the view
//    works as the vertex dragger.
//  - Other views do nothing.
//
// The tool keeps the list of the anchors it made and touches no other
// marker: leaving the tool, the middle button and the simple tool's next
// placement delete only these.  Without a marker manager no anchor is made
// and the working view is a plain vertex dragger.

#include "twRoleViews.h"
#include "twToolMeshPointDragger.h"

#include <vector>

class twMarkerMgr;

class twToolMeshPointAnchor : public twToolMeshPointDragger {
public:
  explicit twToolMeshPointAnchor(int objectKind);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  // Deletes the anchors.
  int ButtonDownMiddle(twVec2f pos) override;

  void OnMoveInMode(float x, float y) override;
  void OnLeftDownInMode(float x, float y) override;
  void OnLeftDragInMode(float x, float y) override;
  void OnLeftUpInMode(float x, float y) override;

  // The markers of the anchors alive, oldest first.
  std::vector<int> GetAnchors();

protected:
  // The vertex under (x, y) in the rest view into pickedMesh, pickedFace
  // and pickedVertex: of the face picked on the rest shape and the five
  // rings around it, the vertex whose rest position lies nearest to the
  // cursor on the screen.  False, and -1 everywhere, on a miss.
  virtual bool PickRestVertex(float x, float y);
  virtual void OnRestViewMotion(float x, float y);
  virtual void OnWorkingViewMotion(float x, float y);
  virtual void OnRestViewButtonDown(float x, float y);
  virtual void OnWorkingViewButtonDown(float x, float y);
  virtual void OnRestViewDrag(float /*x*/, float /*y*/) {}
  virtual void OnWorkingViewDrag(float x, float y);
  virtual void OnRestViewButtonUp(float /*x*/, float /*y*/) {}
  virtual void OnWorkingViewButtonUp(float x, float y);

  enum class ViewRole { Rest, Working, Other };
  ViewRole ActiveRole();

  twMarkerMgr* Markers();
  // The tool's anchor whose marker lies within the pick tolerance of
  // (x, y), -1 for none.
  int AnchorNear(float x, float y);
  // The first selected marker that is one of the tool's anchors, -1 for
  // none.
  int SelectedAnchor();
  // An anchor on the vertex the rest pick found, at its rest position.
  void PlaceAnchor();
  void DeleteAnchors();
  // The anchor's vertex moved to the reference surface under (x, y); the
  // positions are backed up first when asked (a press).  False, and
  // nothing changed, when the cursor is over no surface or the anchor
  // stands on no live vertex.
  bool MoveAnchor(int marker, float x, float y, bool backup);
  // List 7 drawn in every view (the active one now), list 1 left as the
  // redraw mode.
  void RedrawAnchors();

private:
  // The list of anchors without those whose marker is gone.
  void PruneAnchors();

  twRoleViews roleViews_;
  std::vector<int> anchors_;
};
