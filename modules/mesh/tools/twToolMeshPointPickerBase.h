#pragma once
// twToolMeshPointPickerBase: the base of the tools that pick single points
// and markers on meshes (marker selection, mesh alignment, the marker
// editors).  It owns two render lists, built on the first Enter and only
// switched afterwards (the subclass decides which one is shown), a
// surface-point pick on its own triangle-info record, and a selection
// record with which it clears the object selection on every Enter and Exit.
// Esc redraws every view on its press; the arrow keys step markers.
//
// Abstract: the subclasses supply the hooks without a default and Suspend
// and Resume.  Never registered as a tool itself.

#include "twHeldTaskData.h"
#include "twMat4.h"
#include "twTaskDataTriangleInfo.h"
#include "twToolCommonControlBase.h"

struct ConstrainedPoint;
class twShaderData;
class twShaderDataClearColor;
class twShaderDataCompSurfaceDefault;
class twShaderDataCurveDefault;
class twShaderDataFrameSetup;
class twShaderDataMarker;
class twShaderDataScreenAxis;
class twShaderDataTriMeshIndex;
class twShaderDataTriMeshVisible;
class twTaskDataMeshSelection;

class twToolMeshPointPickerBase : public twToolCommonControlBase {
public:
  explicit twToolMeshPointPickerBase(int objectKind);
  // The list records stay: the display manager's lists point at them.
  ~twToolMeshPointPickerBase() override;

  // Called with 1 after an arrow key stepped the markers.
  virtual void RedrawStep(int) {}
  // Before the lists are first built: a subclass may set extraRecord here.
  virtual void BeforeBuildLists() = 0;
  virtual void PickerHook() = 0;
  virtual twMat4f GetPickerMatrix() = 0;
  virtual bool QueryPicker(int a, int b) = 0;
  virtual void RedrawAllViews();
  virtual void BuildFirstList();
  virtual void BuildSecondList();
  virtual void AfterBuildLists() {}
  virtual void PickerHook2() {}

  // The point in a face under (x, y) through task 0x2001 (kind 3, the
  // weights of the face's first two corners); false, with `out` untouched,
  // when the pick fails or hits no face.
  bool PickSurfacePoint(float x, float y, ConstrainedPoint* out);

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override = 0;
  void Resume() override = 0;
  void OnModifierKey(int modifier, int action) override;
  int OnCommand(int command, int action) override;

  int GetFirstList() const { return firstList; }
  int GetSecondList() const { return secondList; }

protected:
  // The display manager's built-in list, shown until the first list exists.
  static constexpr int kBuiltInList = 0x10000006;

  int firstList = kBuiltInList;
  twShaderDataFrameSetup* firstFrameSetup = nullptr;
  twShaderDataTriMeshIndex* firstIndexKind = nullptr;
  twShaderDataTriMeshIndex* firstIndexConstrained = nullptr;
  twShaderDataTriMeshIndex* firstIndex = nullptr;
  twShaderDataClearColor* firstClear = nullptr;
  twShaderDataTriMeshVisible* firstMeshVisible = nullptr;
  twShaderDataTriMeshVisible* firstMeshVisibleConstrained = nullptr;
  twShaderDataCompSurfaceDefault* firstCompSurface = nullptr;
  twShaderDataCurveDefault* firstCurve = nullptr;
  // Exists once the lists are built: a second Enter builds nothing.
  twShaderDataMarker* firstMarker = nullptr;
  twShaderDataScreenAxis* firstScreenAxis = nullptr;
  // A record a subclass sets before the lists are built; both lists append
  // it.  Not owned.
  twShaderData* extraRecord = nullptr;

  int secondList = -1;
  twShaderDataFrameSetup* secondFrameSetup = nullptr;
  twShaderDataTriMeshIndex* secondIndexKind = nullptr;
  twShaderDataTriMeshIndex* secondIndexConstrained = nullptr;
  twShaderDataTriMeshIndex* secondIndex = nullptr;
  twShaderDataTriMeshVisible* secondMeshVisible = nullptr;
  twShaderDataTriMeshVisible* secondMeshVisibleConstrained = nullptr;
  twShaderDataCompSurfaceDefault* secondCompSurface = nullptr;
  twShaderDataCurveDefault* secondCurve = nullptr;
  twShaderDataScreenAxis* secondScreenAxis = nullptr;
  twShaderDataMarker* secondMarker = nullptr;

  twTaskDataTriangleInfo pickData;
  // The record as its class; selectionRecord_ holds the tool's reference.
  twTaskDataMeshSelection* selectionData = nullptr;
  twHeldTaskData selectionRecord_;
};
