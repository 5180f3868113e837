#pragma once
// A tool on the widget tool base for one registered widget: its own render
// record of the widget's shader in its pass list, everything else the
// base's.  It remembers the deltas the base hands it, so that tests see
// what a derived tool would apply.

#include "twToolWidgetAdaptor.h"

#include <vector>

class twShaderData;

class WidgetTestTool : public twToolWidgetAdaptor {
public:
  static constexpr int kFirstToolId = 0x7F500;

  explicit WidgetTestTool(int widgetId);
  ~WidgetTestTool() override;

  // The transform a derived tool would keep: the widget's matrix with its
  // position as translation.
  void GetWidgetTransform(float out[16]) override;
  bool ApplyDelta(const float delta[16]) override;

  twShaderData* Record() { return widgetRecord_; }
  std::vector<std::vector<float>> deltas;
  int otherEvents = 0;
  void OtherButtonDown(twVec2f) override { ++otherEvents; }
  void OtherDrag(twVec2f) override { ++otherEvents; }
  void OtherButtonUp(twVec2f) override { ++otherEvents; }
  // Calls of the base's end-of-gesture hooks.
  int afterDrags = 0;
  int beforeEndDrags = 0;
  void AfterDrag() override { ++afterDrags; }
  void BeforeEndDrag() override { ++beforeEndDrags; }
};
