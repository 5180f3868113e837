#pragma once
// The drawing side of the mesh tools: the seven render lists every mesh
// tool registers with the display manager and switches between, their
// set-up for the tool's object kind, the redraw helpers, the flat view and
// the reactions to display flags.  A list is built once per tool and then
// only switched; the records named here are the ones the tools turn on and
// off afterwards.
//
// The tool (twToolMeshSelectionBase) owns one of these and forwards its
// list builders and redraw helpers to it.

#include "twDisplayMgr.h"
#include "twShaderData.h"

#include <memory>
#include <vector>

class twApp;
class twShaderDataClearColor;
class twShaderDataCompSurfaceDefault;
class twShaderDataCurveDefault;
class twShaderDataCurveIndex;
class twShaderDataCurveCreation;
class twShaderDataAnalytics;
class twShaderDataBasicGrid;
class twShaderDataFrameSetup;
class twShaderDataFrameSwap;
class twShaderDataMarker;
class twShaderDataPointCloud;
class twShaderDataScreenAxis;
class twShaderDataTriMeshIndex;
class twShaderDataTriMeshMotion;
class twShaderDataTriMeshVisible;

class twMeshToolRenderLists {
public:
  static constexpr int kNoList = -1;
  // The tool id whose stroke redraw shows the UV list instead of the
  // selection list.
  static constexpr int kUVBrushToolId = 0xC0028;

  twMeshToolRenderLists() = default;
  // Empties the registered lists in the display manager before their
  // records go, so that no frame drawn later can reach a freed record.
  ~twMeshToolRenderLists();
  twMeshToolRenderLists(const twMeshToolRenderLists&) = delete;
  twMeshToolRenderLists& operator=(const twMeshToolRenderLists&) = delete;

  // Each builds its list only while its id is still kNoList.  extraMain is
  // a subclass's main-list record, extraRender the adaptor's extra render
  // record; either may be null.
  void BuildMain(twApp* app, twShaderData* extraMain, twShaderData* extraRender);
  // `more` is appended after the base's selection records (may be empty).
  void BuildSelection(twApp* app, const twPassList& more);
  void BuildPick(twApp* app);
  void BuildBackground(twApp* app);
  void BuildLayer(twApp* app, twShaderData* extraRender);
  void BuildOverlay(twApp* app);
  void BuildUV(twApp* app);

  // The records and display flags for the tool's object kind; other kinds
  // change nothing.  Answers the mesh texture layers the change leaves out
  // of date, in the order the tool invalidates them.
  std::vector<int> ConfigureForKind(twApp* app, int objectKind);

  // mainList becomes the redraw mode (redrawing every view) when it is not.
  void RestoreMain(twApp* app);
  // The selection layer only, into the current frame; back to mainList.
  void RedrawSelection(twApp* app, int toolId, bool allViews);
  void RedrawOverlay(twApp* app, bool allViews);

  // The ground grid of the main list in its second style.
  void ShowGridMode1();

  void EnterFlatView(twApp* app, int viewModeStyle);
  void LeaveFlatView(twApp* app);

  // Display flag reactions of a tool of the object kind.  Answers the mesh
  // texture layers the reaction leaves out of date, as ConfigureForKind.
  std::vector<int> AfterFlagChange(twApp* app, int objectKind, int flagKind, int flagId);

  int mainList = kNoList;
  int selectionList = kNoList;
  int pickList = kNoList;
  int backgroundList = kNoList;
  int layerList = kNoList;
  int overlayList = kNoList;
  int uvList = kNoList;

  // Main list.
  twShaderDataTriMeshIndex* meshIndexConstrained = nullptr;
  twShaderDataClearColor* clearAfterConstrained = nullptr;
  twShaderDataTriMeshIndex* meshIndexKind = nullptr;
  twShaderDataClearColor* clearAfterKind = nullptr;
  twShaderDataTriMeshIndex* meshIndex = nullptr;
  twShaderDataClearColor* clearWhite = nullptr;
  twShaderDataCurveIndex* curveIndex = nullptr;
  twShaderDataClearColor* clearBackground = nullptr;
  twShaderDataBasicGrid* grid = nullptr;
  twShaderDataPointCloud* points = nullptr;
  twShaderDataTriMeshVisible* meshVisible = nullptr;
  twShaderDataClearColor* clearDepth = nullptr;
  twShaderDataTriMeshVisible* meshVisibleConstrained = nullptr;
  twShaderDataTriMeshVisible* meshVisibleKind = nullptr;
  twShaderDataCompSurfaceDefault* compSurface = nullptr;
  twShaderDataCurveDefault* curveDefault = nullptr;
  twShaderDataTriMeshMotion* meshMotion = nullptr;
  twShaderDataAnalytics* analytic = nullptr;
  twShaderDataMarker* marker = nullptr;
  twShaderDataFrameSwap* frameSwap = nullptr;

  // Selection list.
  twShaderDataTriMeshVisible* selMeshVisible = nullptr;
  twShaderDataTriMeshVisible* selMeshVisibleConstrained = nullptr;
  twShaderDataTriMeshVisible* selMeshVisibleStyle4 = nullptr;
  twShaderDataMarker* selMarker = nullptr;

  // Layer list.
  twShaderDataFrameSetup* layerFrameSetup = nullptr;
  twShaderDataTriMeshIndex* layerIndexConstrained = nullptr;
  twShaderDataTriMeshIndex* layerIndexKind = nullptr;
  twShaderDataTriMeshIndex* layerIndex = nullptr;
  twShaderDataClearColor* layerClearWhite = nullptr;
  twShaderDataCurveIndex* layerCurveIndex = nullptr;
  twShaderDataClearColor* layerClearBackground = nullptr;
  twShaderDataBasicGrid* layerGrid = nullptr;
  twShaderDataTriMeshVisible* layerMeshVisible = nullptr;
  twShaderDataClearColor* layerClearDepth = nullptr;
  twShaderDataTriMeshVisible* layerMeshVisibleConstrained = nullptr;
  twShaderDataCompSurfaceDefault* layerCompSurface = nullptr;
  twShaderDataCurveDefault* layerCurveDefault = nullptr;
  twShaderDataScreenAxis* layerScreenAxis = nullptr;
  twShaderDataCurveCreation* layerCurveCreation = nullptr;
  twShaderDataMarker* layerMarker = nullptr;

  // Overlay list.
  twShaderDataFrameSetup* overlayFrameSetup = nullptr;
  twShaderDataCurveCreation* overlayCurveCreation = nullptr;
  twShaderDataCurveDefault* overlayCurveDefault = nullptr;
  twShaderDataAnalytics* overlayAnalytic = nullptr;
  twShaderDataMarker* overlayMarker = nullptr;
  twShaderDataFrameSwap* overlayFrameSwap = nullptr;

  // UV list.
  twShaderDataFrameSetup* uvFrameSetup = nullptr;
  twShaderDataClearColor* uvClearDepth = nullptr;
  twShaderDataTriMeshVisible* uvMeshVisible = nullptr;
  twShaderDataClearColor* uvClearDepth2 = nullptr;
  twShaderDataTriMeshVisible* uvMeshVisibleConstrained = nullptr;
  twShaderDataCompSurfaceDefault* uvCompSurface = nullptr;
  twShaderDataCurveDefault* uvCurveDefault = nullptr;
  twShaderDataMarker* uvMarker = nullptr;

  // Flat view: long flag 0x20081 and bool flags 0x10100, 0x10123 as they
  // were when it was entered.
  int savedFrameKey = 0;
  bool savedFlag10100 = false;
  bool savedFlag10123 = true;

private:
  // Takes the display manager the lists go to, and answers the new list's id.
  int Register(twApp* app, const twPassList& list);

  // Every record the builders made, named by a member or not.  Records
  // appended from outside (extraMain, extraRender, `more`) stay their
  // owners'.
  std::vector<std::unique_ptr<twShaderData>> records_;
  twDisplayMgr* display_ = nullptr;
};
