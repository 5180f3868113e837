#pragma once
// The shared implementation of twWidget: the committed and drag
// positions, the orientation matrix, the drag mode, the active part, the
// disabled handles, visibility and highlight.  Concrete widgets derive from
// it (virtually, through twWidget) and add their picks and drags; they
// create their data record in their constructor, which the adaptor owns.

#include "twWidget.h"
#include "twWidgetData.h"
#include "twXformf.h"

#include <map>
#include <set>

class twCamera;

class twWidgetAdaptor : public virtual twWidget {
public:
  static constexpr int kNoPart = 12;
  static constexpr int kNoSubPart = 7;

  twWidgetAdaptor() = default;
  ~twWidgetAdaptor() override;
  twWidgetAdaptor(const twWidgetAdaptor&) = delete;
  twWidgetAdaptor& operator=(const twWidgetAdaptor&) = delete;

  void SetApp(twApp* app) override { app_ = app; }
  twApp* GetApp() override { return app_; }
  void SetID(int widgetId) override { id_ = widgetId; }
  int GetID() override { return id_; }
  int Reserved1() override { return 0; }
  int Reserved2() override { return -1; }

  void SetPosition(double x, double y, double z) override;
  twVec3d* GetPosition(twVec3d* out) override;
  void SetDragPosition(double x, double y, double z) override;
  twVec3d* GetDragPosition(twVec3d* out) override;
  float* GetMatrix(float out[16]) override;
  void SetMatrix(const float m[16]) override;
  void ResetMatrix() override;
  void SetMode(int mode) override { mode_ = mode; }
  int GetMode() override { return mode_; }

  int GetActivePart() override;
  bool SetActivePart(int part) override;
  int StepActivePart(bool forward) override;
  int EnablePart(int part) override;
  void DisablePart(int part) override;
  bool IsPartEnabled(int part) override;
  int GetSubPart() override;
  bool SetSubPart(int subPart) override;
  int QuerySubPart(int ignored) override;
  int EnableSubPart(int subPart) override;
  void DisableSubPart(int subPart) override;
  bool IsSubPartEnabled(int subPart) override;

  bool EndDrag() override;
  twVec3f* GetDragOffset(twVec3f* out, float scale) override;

  void SetVisible(bool on) override { visible_ = on; }
  bool IsVisible() override { return visible_; }
  bool IsDragging() override { return dragging_; }
  void SetHighlight(bool on) override { highlighted_ = on; }
  bool IsHighlighted() override { return highlighted_; }
  bool StepOrientation(bool forward) override;
  int AllocateSlot() override;
  void SetUserValue(int value) override { userValue_ = value; }
  int GetUserValue() override { return userValue_; }
  twWidgetData* GetWidgetData() override { return data_; }
  const twWidgetData* GetWidgetData() const override { return data_; }

  // Names other pieces use for the same operations.
  void SetStartPosition(double x, double y, double z) { SetDragPosition(x, y, z); }
  twVec3d* GetStartPosition(twVec3d* out) { return GetDragPosition(out); }
  int AllocateKey() { return AllocateSlot(); }

  // The matrix as a transform (column-major, translation in 12-14).
  const twXformf& Matrix() const { return matrix_; }
  // `p` moved by the widget matrix, with the homogeneous divide.
  twVec3f TransformPoint(const twVec3f& p) const;
  twVec3f TransformPoint(float x, float y, float z) const { return TransformPoint(twVec3f(x, y, z)); }

protected:
  // The active view's camera, which every pick and drag measures with;
  // null without an application or a display.
  twCamera* ActiveCamera();
  // Takes ownership of the record the concrete widget created.
  void SetData(twWidgetData* data);
  // Sets or clears the widget's own dragging flag and the record's.
  void SetDragging(bool on);
  // A drag started from a pick that does not go through SetActivePart
  // (rotation and scale): a failed pick or part 12 leaves the widget idle
  // with no active part; a part the widget uses (`used`) becomes the active
  // part, any other leaves it as it was; the drag starts at the position.
  bool StartPickedDrag(bool picked, int part, bool used);
  bool WidgetDragging() const { return dragging_; }

  twApp* app_ = nullptr;
  int id_ = -1;
  bool visible_ = true;
  bool dragging_ = false;
  bool highlighted_ = true;
  twWidgetData* data_ = nullptr;
  twVec3d dragPosition_{0.0, 0.0, 0.0};
  twVec3d position_{0.0, 0.0, 0.0};
  twXformf matrix_;
  int mode_ = 0;
  int userValue_ = 0;
  std::map<int, int> slots_;
  std::set<int> disabledParts_;
  std::set<int> disabledSubParts_;
};
