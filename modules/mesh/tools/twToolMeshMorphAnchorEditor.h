#pragma once
// twToolMeshMorphAnchorEditor (tool 0x7003): pins vertices of the morphing
// source to points of the morphing target and relaxes the source around
// them, over three kinds of view at once:
//  - the source view (long flag 0x2008B): a click on the source picks the
//    vertex nearest the click in the face under it and makes it an anchor,
//    or picks the anchor it already is; a cross follows the vertex under
//    the mouse;
//  - the target view (long flag 0x2008C): a click near an anchor picks it,
//    and a click or drag on the target pins the current anchor there: the
//    vertex moves to the point, its tentacle (vertex attribute 47) keeps
//    the point, and the morphing task (0x202C, selected vertices, snap and
//    relax) settles the five rings of vertices around it;
//  - every other view is a brush view: strokes select the source's
//    vertices within the brush radius (float flag 0x44002) of the surface
//    point and relax them onto the target; an XOR disc previews the brush.
//
// An anchor is a marker of the marker manager standing on the vertex
// (surface point kind 1); the vertex names the marker in its attribute 3,
// which the morphing task's snapping reads as "anchored".  A link counts
// only while the marker it names is alive and still stands on that vertex;
// deleting anchors unlinks every deleted anchor's vertex.  A source that
// was never morphed gets attributes 3 and 47 here, made as the morphing
// task makes them.
//
// In the per-view display (long flag 0x20070 = 8, set while the tool is
// current) the kernel pictures the plain meshes for picking in the target
// view only, and the constrained meshes (kind 0x1A000000, the source made
// by the morphing task's operation 9) in every view, on their rest shape
// (vertex attribute 28) in the source view.  The tool therefore switches on
// its lists' records of the constrained meshes while it is current, picks
// the source and strokes in the layer of whichever kind the view shows, and
// picks the source on its rest shape where the mesh keeps one, on its
// positions otherwise.  Without a marker manager no anchor is made or
// found; strokes still work.

#include "twRoleViews.h"
#include "twShaderDataBasicXOR.h"
#include "twShaderDataCrossXOR.h"
#include "twTaskDataTriangleInfo.h"
#include "twToolMeshMarkerEditor.h"
#include "twXorShape.h"

class twPointSet;
class twTriMesh;

class twToolMeshMorphAnchorEditor : public twToolMeshMarkerEditor {
public:
  struct Anchor {
    int mesh = -1;
    int vertex = -1;
    int marker = -1;
  };

  explicit twToolMeshMorphAnchorEditor(int objectKind);

  const Anchor& GetCurrentAnchor() const { return anchor_; }

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override;
  void OnMouseWheel(int delta, twVec2f pos) override;
  void OnMouseLeave() override;
  int OnCommand(int command, int action) override;
  // A morphing request (0x202C) runs on the caller's record and answers
  // the run's result; others go to the marker editor.
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;

  // twToolAdaptor's grid.
  int MouseMotion(twVec2f pos) override;
  int ButtonDownLeftPlain(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;
  int ButtonDownMiddle(twVec2f pos) override;

private:
  enum class Role { Source, Target, Brush };

  Role ActiveRole();
  // Draws the active view now in the tool's redraw mode and sets the
  // display's mode back.
  void RedrawNowInToolMode();
  void RequestRedrawInToolMode(int view);

  // The constrained meshes' pick and picture records of both lists: on
  // while the tool is current.
  void ShowConstrainedMeshes(bool on);
  // Task 0x2000 at (x, y) on the positions named, in the pick layer of the
  // tool's kind, else in that of the constrained meshes; anchorPick_ keeps
  // the kind that hit.
  bool RunPick(float x, float y, int positionAttribute);
  // The vertex of the face under (x, y) that weighs most in the point hit,
  // on the rest shape (28) or, for a mesh without one, the positions (27);
  // `shown`, when given, receives the vertex where the view shows it.
  bool PickSourceVertex(float x, float y, int* mesh, int* vertex, twVec3f* shown);
  // The marker linked to the vertex, -1 when none is (see the header).
  int LinkedAnchor(int mesh, int vertex);
  void PickOrMakeAnchor(float x, float y);
  void PickAnchorNear(float x, float y);
  void PinAnchor(float x, float y);
  void Stroke(float x, float y, bool drag);
  // Scope 2 (the selected vertices of meshes of the kind), operation 5.
  void RunMorph(int kind);
  void DeleteAnchors();
  void Unlink(int marker, int mesh, int vertex);

  void ShowCrosshair(float x, float y);
  void EraseCrosshair();
  void MovePreview(float x, float y);
  void ErasePreview();

  Anchor anchor_;
  twRoleViews roleViews_;
  twTaskDataTriangleInfo anchorPick_;
  twShaderDataCrossXOR crosshair_;
  twXorShape crosshairShape_{crosshair_};
  twShaderDataBasicXOR preview_;
  twXorShape previewShape_{preview_};
};
