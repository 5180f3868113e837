#pragma once
// The translation gizmo (widget 0): a centre square that moves the widget
// in the view plane and three axis arrows that move it along an axis.  A
// drag moves the drag position and keeps the offset since the start in
// the data record; EndDrag commits the drag position.  The scale gizmo
// shares the handle layout (HandleLayout).

#include "twBox.h"
#include "twTranslationWidgetData.h"
#include "twVec2.h"
#include "twWidgetAdaptor.h"

class twCamera;

class twTranslationWidget : public twWidgetAdaptor {
public:
  static constexpr int kCentre = 0;
  static constexpr int kXAxis = 2;

  // The handles of a translation or scale gizmo: each handle is its
  // length in pixels on screen, whatever the zoom.
  struct HandleLayout {
    twVec3d origin;      // O: drag position while dragging, else position
    twVec3d ends[3];     // O + M·axis_i × length_i / pixels-per-unit at O
    twVec2d window;      // O's window point
    twVec2d endWindow[3];
    twBox2d square;      // the centre square, 5 pixels around `window`
    bool InSquare(double x, double y) const
    {
      return square.min.x <= x && x <= square.max.x && square.min.y <= y && y <= square.max.y;
    }
    // The handle points at the viewer: it can be neither shown nor picked.
    bool Hidden(int axis) const { return InSquare(endWindow[axis].x, endWindow[axis].y); }
    // Window distances of (x, y) from the three handle lines (1e20 for a
    // hidden handle).
    void Distances(double x, double y, double d[3]) const;
  };
  static bool Layout(twCamera* camera, twWidgetAdaptor& widget, HandleLayout& out);
  // The layout that the last pick or draw of each class left.
  static HandleLayout& LastLayout();
  // The pick of both gizmos, into `layout`: the centre square, then the
  // handle within 5 pixels by the gizmo's tie rule.  The translation gizmo
  // takes only a handle strictly nearer than both others; the scale gizmo
  // lets ties fall through to the later axis.
  enum class TieRule { kStrict, kScale };
  static bool PickHandles(twWidgetAdaptor& widget, twCamera* camera, HandleLayout& layout, float x, float y, int* part,
                          TieRule rule);

  twTranslationWidget();

  bool Pick(float x, float y, int* part) override;
  bool BeginDrag(float x, float y) override;
  bool Drag(float x, float y) override;
  bool EndDrag() override;
  twVec3f* GetDragOffset(twVec3f* out, float scale) override;

private:
  twTranslationWidgetData* Data() { return static_cast<twTranslationWidgetData*>(data_); }

  float mouse_[2] = {0.0f, 0.0f};
};
