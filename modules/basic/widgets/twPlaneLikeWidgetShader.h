#pragma once
// The common frame of the shaders that draw the plane-like widgets (plane,
// cylinder, sphere, box): the checks before anything is drawn, the widget
// to draw, and the overlay state around three steps of their own.  The
// display manager calls Draw with a render record and no widget, and the
// shader draws the tool manager's widget of its widget id; the multi-plane
// widget shader hands each of its members in instead.
//
// What a widget looks like comes from its data record (recognised by
// class, so that a shader never needs the widget's own class) and from the
// analytic object the widget edits, named by an application long flag.

#include "twShaderAdaptor.h"
#include "twWidgetDrawing.h"

class twAnalyticSurfaceMgr;
class twPlane3d;
class twWidget;
class twWidgetData;

class twPlaneLikeWidgetShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int flags) override;
  // Draws `widget` (null: the tool manager's widget of the shader's widget
  // id) with the record.
  void Draw(twShaderData* data, twWidget* widget);

  // The active handle, the path a handle follows while the plane turns,
  // and the shape itself.  Drawn body first, then handles, then guide.
  virtual void DrawHandles() = 0;
  virtual void DrawRotationGuide() = 0;
  virtual void DrawBody() = 0;

protected:
  // Bool flag that must be on for anything to be drawn; 0: none.
  virtual int GateFlag() const { return 0; }
  virtual int WidgetId() const = 0;
  virtual bool IsOwnRecord(const twShaderData* data) const = 0;
  virtual bool IsOwnWidgetData(const twWidgetData* data) const = 0;

  twWidget* Widget() const { return widget_; }
  twWidgetData* WidgetData() const;
  twShaderData* Record() const { return record_; }
  twAnalyticSurfaceMgr* Analytics() const;

  // The handles of the plane-like widgets, drawn on the given plane frame:
  // the grabbed axis line (part 0, mode other than 0, when `withAxes`),
  // the grabbed corner (part 8) or edge (parts 10, 11), in red while the
  // record says dragging.
  void DrawPlaneHandles(const twPlane3d& plane, bool withAxes) const;
  // In mode 0 while a corner or an edge is dragged: the circle its handle
  // follows when the plane turns, in the reference plane of the drag.
  void DrawPlaneRotationGuide(const twPlane3d& plane) const;
  // The outline (and corners) of a highlighted or plain widget, with the
  // two thickness cubes of the cylinder and sphere when asked.
  void DrawOutline(const twPlane3d& plane, float highlightGrey, bool withCubes) const;

  // Handle point of a corner sub-part (1-4) and the two handles of an edge
  // sub-part (0-3); false for other codes.
  static bool CornerOfSubPart(int subPart, int& handle);
  static bool EdgeOfSubPart(int subPart, int& handleA, int& handleB);

private:
  twWidget* widget_ = nullptr;
  twShaderData* record_ = nullptr;
  twWidgetDrawing state_;
};
