/*
 * Acts as a hidden, idle widget that cannot be picked or dragged. Getters with an output pointer
 * return that pointer and write nothing to it, so the caller sees its own earlier contents.
 * Setters keep nothing, and a drag sequence ends at once because BeginDrag reports false.
 */
#pragma once
// A widget that answers every operation neutrally, for test doubles to
// derive from and override only what a test looks at.

#include "twWidget.h"

class twNeutralWidget : public virtual twWidget {
public:
  void SetApp(twApp*) override {}
  twApp* GetApp() override { return nullptr; }
  void SetID(int) override {}
  int GetID() override { return -1; }
  int Reserved1() override { return 0; }
  int Reserved2() override { return -1; }
  void SetPosition(double, double, double) override {}
  // The vector is not filled in: a caller that passes an uninitialised one reads indeterminate
  // values, so initialise it first or override this.
  twVec3d* GetPosition(twVec3d* out) override { return out; }
  void SetDragPosition(double, double, double) override {}
  twVec3d* GetDragPosition(twVec3d* out) override { return out; }
  // Leaves the sixteen floats as they were, not set to the identity; ResetMatrix does not change
  // that.
  float* GetMatrix(float out[16]) override { return out; }
  void SetMatrix(const float[16]) override {}
  void ResetMatrix() override {}
  void SetMode(int) override {}
  int GetMode() override { return 0; }
  // StepActivePart gives the same 12, so stepping never appears to move to another part.
  // GetSubPart and QuerySubPart agree on 7 in the same way.
  int GetActivePart() override { return 12; }
  bool SetActivePart(int) override { return false; }
  int StepActivePart(bool) override { return 12; }
  int EnablePart(int) override { return 0; }
  void DisablePart(int) override {}
  bool IsPartEnabled(int) override { return false; }
  int GetSubPart() override { return 7; }
  bool SetSubPart(int) override { return false; }
  int QuerySubPart(int) override { return 7; }
  int EnableSubPart(int) override { return 0; }
  void DisableSubPart(int) override {}
  bool IsSubPartEnabled(int) override { return false; }
  bool Pick(float, float, int*) override { return false; }
  bool BeginDrag(float, float) override { return false; }
  bool Drag(float, float) override { return false; }
  bool EndDrag() override { return false; }
  twVec3f* GetDragOffset(twVec3f* out, float) override { return out; }
  void SetVisible(bool) override {}
  bool IsVisible() override { return false; }
  bool IsDragging() override { return false; }
  void SetHighlight(bool) override {}
  bool IsHighlighted() override { return false; }
  bool StepOrientation(bool) override { return false; }
  int AllocateSlot() override { return 0; }
  void SetUserValue(int) override {}
  int GetUserValue() override { return 0; }
  // The const and non-const forms are separate virtuals; a double with data overrides both, or the
  // answer depends on how the widget is reached.
  twWidgetData* GetWidgetData() override { return nullptr; }
  const twWidgetData* GetWidgetData() const override { return nullptr; }
};
