#pragma once
// The interface of a 3-D widget: an interactive manipulator drawn over the
// scene (axes, plane, box, cylinder, sphere, translation, rotation and scale
// gizmos, screen box).  Widgets are registered by id with the tool manager;
// tools drive them and shaders draw them from their data record, across
// modules, so the operation order is shared.  twWidgetAdaptor implements it
// and is inherited virtually.
//
// A widget keeps a committed position, a drag position (where it is while a
// drag is under way), an orientation matrix (16 floats, column-major like
// twXformf) and a mode.  Handles are "parts" (12 = none) refined by
// "sub-parts" (7 = none); their codes belong to each widget.  Mouse
// positions are pixels of the active view.  Operations with an out pointer
// write the value there and return the pointer.

#include "twVec3.h"

class twApp;
class twWidgetData;

class twWidget {
public:
  virtual void SetApp(twApp* app) = 0;
  virtual twApp* GetApp() = 0;
  virtual void SetID(int widgetId) = 0;
  virtual int GetID() = 0;
  // Reserved slots; answer 0 and -1.
  virtual int Reserved1() = 0;
  virtual int Reserved2() = 0;

  virtual void SetPosition(double x, double y, double z) = 0;
  virtual twVec3d* GetPosition(twVec3d* out) = 0;
  virtual void SetDragPosition(double x, double y, double z) = 0;
  virtual twVec3d* GetDragPosition(twVec3d* out) = 0;
  virtual float* GetMatrix(float out[16]) = 0;
  virtual void SetMatrix(const float m[16]) = 0;
  virtual void ResetMatrix() = 0;
  // Drag constraint chosen by the tool at button-down: 0 plain, 1 Shift,
  // 2 Ctrl.
  virtual void SetMode(int mode) = 0;
  virtual int GetMode() = 0;

  virtual int GetActivePart() = 0;
  // 12 (no part) ends a drag (false); any other part starts one from the
  // committed position (true).
  virtual bool SetActivePart(int part) = 0;
  // Widgets with several handles cycle through them; answers the active part.
  virtual int StepActivePart(bool forward) = 0;
  // Answers how many entries were removed (0 or 1).
  virtual int EnablePart(int part) = 0;
  virtual void DisablePart(int part) = 0;
  virtual bool IsPartEnabled(int part) = 0;
  virtual int GetSubPart() = 0;
  virtual bool SetSubPart(int subPart) = 0;
  // The active sub-part; the argument is not used.
  virtual int QuerySubPart(int ignored) = 0;
  virtual int EnableSubPart(int subPart) = 0;
  virtual void DisableSubPart(int subPart) = 0;
  virtual bool IsSubPartEnabled(int subPart) = 0;

  // Hit test of the handles; writes the part hit.
  virtual bool Pick(float x, float y, int* part) = 0;
  // Grabs the handle under the mouse; false when none is hit.
  virtual bool BeginDrag(float x, float y) = 0;
  // Moves the grabbed handle; true when the widget changed.
  virtual bool Drag(float x, float y) = 0;
  // Commits the drag position (widgets that move) and ends the drag.
  virtual bool EndDrag() = 0;
  // Direction of the active axis handle times scale; zero without one.
  virtual twVec3f* GetDragOffset(twVec3f* out, float scale) = 0;

  virtual void SetVisible(bool on) = 0;
  virtual bool IsVisible() = 0;
  virtual bool IsDragging() = 0;
  virtual void SetHighlight(bool on) = 0;
  virtual bool IsHighlighted() = 0;
  // Steps through preset orientations (plane widget); false when the widget
  // has none.
  virtual bool StepOrientation(bool forward) = 0;
  // The smallest key not yet handed out, entered with value 0.
  virtual int AllocateSlot() = 0;
  virtual void SetUserValue(int value) = 0;
  virtual int GetUserValue() = 0;
  // The data record that shaders draw from; both entries answer the same
  // record.
  virtual twWidgetData* GetWidgetData() = 0;
  virtual const twWidgetData* GetWidgetData() const = 0;

  // Not one of the listed operations: declared last so that it shifts none
  // of them.
  virtual ~twWidget() = default;
};
