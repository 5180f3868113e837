#pragma once
// The shared implementation of twMultiWidget: a fixed row of member
// widgets of which one is current.  The twWidget operations that move,
// pick or drag reach the current member; identity, visibility and the data
// record are the multi-widget's own, and the record's dragging flag follows
// the current member's after every forwarded change.  Subclasses create the
// members and the record.

#include "twMultiPlaneWidgetData.h"
#include "twMultiWidget.h"

#include <vector>

class twMultiWidgetAdaptor : public virtual twMultiWidget {
public:
  explicit twMultiWidgetAdaptor(int count);
  ~twMultiWidgetAdaptor() override;
  twMultiWidgetAdaptor(const twMultiWidgetAdaptor&) = delete;
  twMultiWidgetAdaptor& operator=(const twMultiWidgetAdaptor&) = delete;

  // Hands the application to every member, dims them all and makes the
  // first current.
  void SetApp(twApp* app) override;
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
  void SetMode(int mode) override;
  int GetMode() override;

  int GetActivePart() override;
  bool SetActivePart(int part) override;
  int StepActivePart(bool forward) override;
  int EnablePart(int part) override;
  void DisablePart(int part) override;
  bool IsPartEnabled(int part) override;
  int GetSubPart() override;
  bool SetSubPart(int subPart) override;
  // The sub-part of the multi-widget's own record, not the member's.
  int QuerySubPart(int ignored) override;
  int EnableSubPart(int subPart) override;
  void DisableSubPart(int subPart) override;
  bool IsSubPartEnabled(int subPart) override;

  bool Pick(float x, float y, int* part) override;
  bool BeginDrag(float x, float y) override;
  bool Drag(float x, float y) override;
  bool EndDrag() override;
  twVec3f* GetDragOffset(twVec3f* out, float scale) override;

  void SetVisible(bool on) override { visible_ = on; }
  bool IsVisible() override { return visible_; }
  bool IsDragging() override;
  // The current member carries the emphasis, so the group as a whole is
  // always highlighted.
  void SetHighlight(bool) override {}
  bool IsHighlighted() override { return true; }
  bool StepOrientation(bool forward) override;
  int AllocateSlot() override { return 0; }
  void SetUserValue(int) override {}
  int GetUserValue() override { return 0; }
  twWidgetData* GetWidgetData() override { return data_; }
  const twWidgetData* GetWidgetData() const override { return data_; }

  int GetCount() override { return count_; }
  // An index outside 0..count-1 changes nothing.
  void SetCurrent(int index) override;
  int GetCurrentIndex() override { return current_; }
  twWidget* GetCurrentWidget() override { return Member(current_); }
  const twWidget* GetCurrentWidget() const override { return Member(current_); }
  // Null outside 0..count-1.
  twWidget* GetWidgetAt(int index) override { return Member(index); }
  const twWidget* GetWidgetAt(int index) const override { return Member(index); }

protected:
  // Takes ownership of the record and of each member installed.
  void SetData(twMultiPlaneWidgetData* data);
  void SetMember(int index, twWidget* widget);

private:
  twWidget* Member(int index) const;
  // The record reports dragging exactly when the current member's does.
  void MirrorDragging();

  twApp* app_ = nullptr;
  int id_ = -1;
  bool visible_ = true;
  twMultiPlaneWidgetData* data_ = nullptr;
  int current_ = 0;
  int count_ = 0;
  std::vector<twWidget*> members_;
};
