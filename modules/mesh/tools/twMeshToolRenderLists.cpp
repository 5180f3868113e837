/*
 * Builds the mesh tools' render lists and switches records and the display's redraw mode between
 * them. Each builder appends records in drawing order to a temporary list, leaves their ownership
 * with records_ and registers the sequence under a new pass id. The raw member pointers then let
 * other methods turn single records on or off. ConfigureForKind and AfterFlagChange skip null
 * records, so a list must be built before they can reach it. The redraw helpers select a list by
 * its id, and the flat view saves three display flags on entry and writes them back on leaving.
 */
#include "twMeshToolRenderLists.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twMeshToolCodes.h"
#include "twMsg.h"
#include "twShaderDataAnalytics.h"
#include "twShaderDataBasicGrid.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataCompSurfaceDefault.h"
#include "twShaderDataCrystalBox.h"
#include "twShaderDataCurveCreation.h"
#include "twShaderDataCurveDefault.h"
#include "twShaderDataCurveIndex.h"
#include "twShaderDataDefaultLight.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataFrameSwap.h"
#include "twShaderDataMarker.h"
#include "twShaderDataPointCloud.h"
#include "twShaderDataScreenAxis.h"
#include "twShaderDataTriMeshIndex.h"
#include "twShaderDataTriMeshMotion.h"
#include "twShaderDataTriMeshVisible.h"
#include "twTypeCodes.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace {

using twMeshToolCode::kCompositeA;
using twMeshToolCode::kCompositeB;
using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;

// Pick and draw targets of the mesh records.
using twMeshToolCode::kTargetConstrained;
using twMeshToolCode::kTargetMeshes;
// These continue the target numbers 0 and 1 of the shared codes. The index record for composite
// meshes starts with 2, and ConfigureForKind redirects it to 3 for kind 0x18000000.
constexpr int kTargetCompositeB = 2;
constexpr int kTargetCompositeA = 3;

// Clear modes.
constexpr int kClearDepth = 2;
using twMeshToolCode::kClearBackground;
constexpr int kClearWhite = 4;

// Render styles of the visible-mesh records.
constexpr int kStyleObjectSelection = 2;
constexpr int kStyleHoles = 4;

// The image layer the layer, overlay and UV frames keep their picture in.
constexpr int kFrameImageLayer = 5;

// Display switches.
using twMeshToolCode::kFlagMeshesShown;
using twMeshToolCode::kFlagSwitch12A;
using twMeshToolCode::kFlagSwitch12B;
// ConfigureForKind turns this on for constrained meshes and off for the other three kinds it
// handles.
constexpr int kFlagSwitch12C = 0x1012C;
// While this is on, a constrained-mesh tool clears the depth buffer before drawing the constrained
// meshes.
constexpr int kFlagConstrainedDepth = 0x1012D;
constexpr int kFlagSwitch133 = 0x10133;
constexpr int kFlagSwitchF01 = 0x10F01;
constexpr int kFlagSwitch210E = 0x1210E;
constexpr int kFlagPickCheck = 0x1220F;
constexpr int kFlagSwitch2215 = 0x12215;
constexpr int kFlagMarkerShown = 0x10143;
constexpr int kFlagFlat1 = 0x10100;
constexpr int kFlagFlat2 = 0x10123;
constexpr int kFlagFrameKey = 0x20081;
constexpr int kFlagAnalyticPlane = 0x27000;
constexpr int kFlagAnalyticCylinder = 0x27004;
constexpr int kFlagLayerIndex = 0x27002;
constexpr int kFlagLayerBit = 0x27003;

// RefreshCameras tries the indices 0 to 3 and passes over an index for which the display manager
// answers null.
constexpr int kFlatViewCameras = 4;

using twMeshToolCode::kLayoutSingle;
using twMeshToolCode::kMsgViewLayout;
constexpr int kLayoutFlat = 4;

// A list being built: the records made for it belong to the lists object
// (`owned`), those appended to `records` from outside do not.
struct NewList {
  // The builders pass records_ here, so the records outlive this temporary, which ends with the
  // builder.
  explicit NewList(std::vector<std::unique_ptr<twShaderData>>& owner) : owned(owner) {}
  std::vector<std::unique_ptr<twShaderData>>& owned;
  twPassList records;
};

// Ownership goes to the lists object and the raw pointer to the drawing order. The pointer stays
// valid when the owner vector grows, because growth moves the unique_ptrs and not the records they
// hold.
template <class Record>
Record* Make(NewList& list)
{
  auto made = std::make_unique<Record>();
  Record* record = made.get();
  list.owned.push_back(std::move(made));
  list.records.push_back(record);
  return record;
}

twShaderDataTriMeshIndex* MakeIndex(NewList& list, int target, bool enabled)
{
  auto* r = Make<twShaderDataTriMeshIndex>(list);
  r->targetKind = target;
  r->enabled = enabled;
  return r;
}

twShaderDataTriMeshVisible* MakeVisible(NewList& list, int target, bool enabled)
{
  auto* r = Make<twShaderDataTriMeshVisible>(list);
  r->targetKind = target;
  r->enabled = enabled;
  return r;
}

twShaderDataClearColor* MakeClear(NewList& list, int clearMode, bool enabled)
{
  auto* r = Make<twShaderDataClearColor>(list);
  r->clearMode = clearMode;
  r->drawBuffer = 0;
  r->enabled = enabled;
  return r;
}

// Starts disabled, and ConfigureForKind enables it for composite kinds. The flags set here are a
// common start: BuildUV turns flagB off for its record, and the 0x19000000 kind turns flagC off
// for the layer list's record.
twShaderDataCompSurfaceDefault* MakeCompSurface(NewList& list)
{
  auto* r = Make<twShaderDataCompSurfaceDefault>(list);
  r->flagA = r->flagB = r->flagC = true;
  r->flagD = false;
  r->enabled = false;
  return r;
}

// A frame that starts from the picture kept in the frame image layer.
twShaderDataFrameSetup* MakeImageFrameSetup(NewList& list)
{
  auto* r = Make<twShaderDataFrameSetup>(list);
  r->useImage = true;
  r->imageLayer = kFrameImageLayer;
  return r;
}

// Kinds whose lists were never built have no records to switch.
void Enable(twShaderData* record, bool on)
{
  if (record)
    record->enabled = on;
}

void SendLayout(twApp* app, int layout)
{
  const twMsg msg = twMsg::Ints(twMsg::kNotice, kMsgViewLayout, layout);
  app->SendMsg(&msg);
}

// The flat view changes what the frame shows (a texture-coordinate layout
// instead of the scene, or back): the cameras set up their viewport anew
// and fit themselves to what is shown at their next frame.
void RefreshCameras(twApp* app)
{
  twDisplayMgr* display = app->GetDisplayMgr();
  for (int view = 0; view < kFlatViewCameras; ++view)
    if (twCamera* camera = display->GetCamera(view)) {
      camera->SetViewportReset(true);
      camera->SetFitRequest(true);
    }
}

}  // namespace

// The body runs before the members are destroyed, so the passes are emptied while records_ still
// holds their records. display_ is null until the first list is registered, and then there is
// nothing to empty.
twMeshToolRenderLists::~twMeshToolRenderLists()
{
  if (!display_)
    return;
  for (int id : {mainList, selectionList, pickList, backgroundList, layerList, overlayList, uvList})
    if (id != kNoList)
      display_->ClearPass(id);
}

// Keeps the display manager for the destructor, then binds the list to a fresh pass id. The
// builders store that id in their list member, and a value other than kNoList there stops a second
// build.
int twMeshToolRenderLists::Register(twApp* app, const twPassList& list)
{
  display_ = app->GetDisplayMgr();
  const int id = display_->NewPassId();
  display_->SetPassList(id, &list);
  return id;
}

// The order of the Make calls is the order of drawing: index records, background clear, light and
// grid, meshes, curves, markers, extras, and the buffer swap at the end. Moving a record changes
// what it covers or what covers it.
void twMeshToolRenderLists::BuildMain(twApp* app, twShaderData* extraMain, twShaderData* extraRender)
{
  if (mainList != kNoList)
    return;
  NewList list(records_);
  Make<twShaderDataFrameSetup>(list);
  meshIndexConstrained = MakeIndex(list, kTargetConstrained, false);
  meshIndexConstrained->pickFlag = true;
  clearAfterConstrained = Make<twShaderDataClearColor>(list);
  clearAfterConstrained->enabled = false;
  meshIndexKind = MakeIndex(list, kTargetCompositeB, false);
  clearAfterKind = Make<twShaderDataClearColor>(list);
  clearAfterKind->enabled = false;
  meshIndex = MakeIndex(list, kTargetMeshes, true);
  clearWhite = MakeClear(list, kClearWhite, false);
  curveIndex = Make<twShaderDataCurveIndex>(list);
  curveIndex->enabled = false;
  // Clears colour and depth between the index records and the visible ones, so the visible scene
  // starts from an empty frame.
  clearBackground = Make<twShaderDataClearColor>(list);
  clearBackground->clearMode = kClearBackground;
  Make<twShaderDataDefaultLight>(list);
  grid = Make<twShaderDataBasicGrid>(list);
  grid->gridStyle = 0;
  // The mesh tools stay current after an import, and the program imports
  // point clouds: without this record a cloud is in the scene and framed
  // by the camera but never drawn.  Placed as in the kernel's own lists,
  // after the grid and before the meshes; no point picking record, since
  // these tools pick faces, and the cloud shader then draws every point.
  // Bool flag 0x10100 (point sets shown) still switches it, as the flat
  // view does.
  points = Make<twShaderDataPointCloud>(list);
  meshVisible = MakeVisible(list, kTargetMeshes, true);
  // Lies between the ordinary and the constrained meshes. When enabled, it drops the depth of what
  // is drawn so far, so the constrained meshes appear in front even where they lie behind.
  clearDepth = Make<twShaderDataClearColor>(list);
  clearDepth->clearMode = kClearDepth;
  clearDepth->enabled = false;
  meshVisibleConstrained = MakeVisible(list, kTargetConstrained, false);
  meshVisibleKind = MakeVisible(list, kTargetCompositeA, false);
  compSurface = MakeCompSurface(list);
  curveDefault = Make<twShaderDataCurveDefault>(list);
  meshMotion = Make<twShaderDataTriMeshMotion>(list);
  meshMotion->enabled = false;
  analytic = Make<twShaderDataAnalytics>(list);
  // A marker record set before the build is used in place of a new one. It does not enter
  // records_, so its owner must keep it alive as long as the list can be drawn.
  if (marker)
    list.records.push_back(marker);
  else
    marker = Make<twShaderDataMarker>(list);
  // The extras come after the scene and before the swap, so they belong to the frame that is
  // shown.
  if (extraMain)
    list.records.push_back(extraMain);
  if (extraRender)
    list.records.push_back(extraRender);
  Make<twShaderDataScreenAxis>(list)->flagA = false;
  Make<twShaderDataCrystalBox>(list);
  frameSwap = Make<twShaderDataFrameSwap>(list);
  frameSwap->swapBuffers = true;
  frameSwap->useImage = false;

  // The id is stored first because the comparison below needs it. Building this list also makes it
  // the current redraw mode, which the other builders do not do.
  mainList = Register(app, list.records);
  twDisplayMgr* display = app->GetDisplayMgr();
  if (display->GetRedrawMode() != mainList)
    display->SetRedrawMode(mainList);
}

// The list makes no frame setup, clear or swap record of its own, so its records add to the
// picture already in the frame.
void twMeshToolRenderLists::BuildSelection(twApp* app, const twPassList& more)
{
  if (selectionList != kNoList)
    return;
  NewList list(records_);
  selMeshVisible = MakeVisible(list, kTargetMeshes, true);
  selMeshVisibleConstrained = MakeVisible(list, kTargetConstrained, false);
  // Built disabled. ConfigureForKind only points it at ordinary or constrained meshes and leaves
  // its enabled state alone.
  selMeshVisibleStyle4 = MakeVisible(list, kTargetMeshes, false);
  selMeshVisibleStyle4->renderStyle = kStyleHoles;
  selMarker = Make<twShaderDataMarker>(list);
  selMarker->style = 1;
  list.records.insert(list.records.end(), more.begin(), more.end());
  selectionList = Register(app, list.records);
}

// No member keeps these records, so ConfigureForKind cannot reach them and they stay with the
// settings they were constructed with.
void twMeshToolRenderLists::BuildPick(twApp* app)
{
  if (pickList != kNoList)
    return;
  NewList list(records_);
  Make<twShaderDataFrameSetup>(list);
  Make<twShaderDataTriMeshIndex>(list);
  Make<twShaderDataDefaultLight>(list);
  Make<twShaderDataClearColor>(list);
  Make<twShaderDataTriMeshVisible>(list);
  pickList = Register(app, list.records);
}

void twMeshToolRenderLists::BuildBackground(twApp* app)
{
  if (backgroundList != kNoList)
    return;
  NewList list(records_);
  Make<twShaderDataFrameSetup>(list);
  auto* clear = Make<twShaderDataClearColor>(list);
  // The clear is given a fixed colour, zero in all four components, in place of the background
  // flags.
  clear->useBackgroundFlags = false;
  clear->color[0] = clear->color[1] = clear->color[2] = clear->color[3] = 0.0f;
  Make<twShaderDataTriMeshVisible>(list);
  backgroundList = Register(app, list.records);
}

// The frame is made in two stages. The scene is drawn and kept in image layer 5 without a buffer
// swap; then curve creation, markers and the extra record go on top, and the last record ends the
// frame. A record placed before the keep step becomes part of the picture that overlay and UV
// frames start from.
void twMeshToolRenderLists::BuildLayer(twApp* app, twShaderData* extraRender)
{
  if (layerList != kNoList)
    return;
  NewList list(records_);
  layerFrameSetup = Make<twShaderDataFrameSetup>(list);
  layerIndexConstrained = MakeIndex(list, kTargetConstrained, false);
  layerIndexConstrained->pickFlag = true;
  layerIndexKind = MakeIndex(list, kTargetCompositeB, false);
  layerIndex = MakeIndex(list, kTargetMeshes, true);
  layerClearWhite = MakeClear(list, kClearWhite, false);
  layerCurveIndex = Make<twShaderDataCurveIndex>(list);
  layerCurveIndex->enabled = false;
  layerClearBackground = MakeClear(list, kClearBackground, true);
  layerGrid = Make<twShaderDataBasicGrid>(list);
  layerGrid->gridStyle = 0;
  Make<twShaderDataDefaultLight>(list);
  layerMeshVisible = MakeVisible(list, kTargetMeshes, true);
  layerClearDepth = MakeClear(list, kClearDepth, false);
  layerMeshVisibleConstrained = MakeVisible(list, kTargetConstrained, false);
  layerCompSurface = MakeCompSurface(list);
  layerCurveDefault = Make<twShaderDataCurveDefault>(list);
  layerScreenAxis = Make<twShaderDataScreenAxis>(list);
  layerScreenAxis->flagA = false;
  // Keeps the finished scene in the frame image layer without showing it,
  // so that the overlay frames start from it.
  auto* keep = Make<twShaderDataFrameSwap>(list);
  keep->swapBuffers = false;
  keep->useImage = true;
  keep->imageLayer = kFrameImageLayer;
  keep->imageArg = 0xFFFFFF;
  // From here on the records are drawn after the picture was kept, so they do not become part of
  // it.
  layerCurveCreation = Make<twShaderDataCurveCreation>(list);
  layerCurveCreation->mode = 0;
  layerCurveCreation->option = false;
  layerCurveCreation->enabled = false;
  layerMarker = Make<twShaderDataMarker>(list);
  if (extraRender)
    list.records.push_back(extraRender);
  Make<twShaderDataFrameSwap>(list);
  layerList = Register(app, list.records);
}

// Draws curves, analytics and markers over the kept picture, so the meshes need not be drawn
// again. It relies on image layer 5 being filled, which the layer list does when it is drawn.
void twMeshToolRenderLists::BuildOverlay(twApp* app)
{
  if (overlayList != kNoList)
    return;
  NewList list(records_);
  overlayFrameSetup = MakeImageFrameSetup(list);
  overlayCurveCreation = Make<twShaderDataCurveCreation>(list);
  overlayCurveCreation->option = false;
  overlayCurveCreation->enabled = false;
  overlayCurveDefault = Make<twShaderDataCurveDefault>(list);
  overlayCurveDefault->enabled = false;
  overlayAnalytic = Make<twShaderDataAnalytics>(list);
  overlayMarker = Make<twShaderDataMarker>(list);
  overlayFrameSwap = Make<twShaderDataFrameSwap>(list);
  overlayList = Register(app, list.records);
}

void twMeshToolRenderLists::BuildUV(twApp* app)
{
  if (uvList != kNoList)
    return;
  NewList list(records_);
  uvFrameSetup = MakeImageFrameSetup(list);
  uvClearDepth = MakeClear(list, kClearDepth, false);
  // Both mesh records start disabled, and ConfigureForKind enables the one that fits: this one for
  // ordinary meshes, the constrained one for constrained meshes, and neither for kind 0x19000000,
  // which uses the composite surface record.
  uvMeshVisible = MakeVisible(list, kTargetMeshes, false);
  uvClearDepth2 = MakeClear(list, kClearDepth, false);
  uvMeshVisibleConstrained = MakeVisible(list, kTargetConstrained, false);
  uvCompSurface = MakeCompSurface(list);
  uvCompSurface->flagB = false;
  uvCurveDefault = Make<twShaderDataCurveDefault>(list);
  uvMarker = Make<twShaderDataMarker>(list);
  Make<twShaderDataFrameSwap>(list);
  uvList = Register(app, list.records);
}

// Each case sets only what its kind needs and counts on the builders' defaults for the rest. For
// example, the kMeshes case does not turn compSurface off again after a composite kind turned it
// on. A list built after this call comes up with its defaults, because its records were still null
// here.
std::vector<int> twMeshToolRenderLists::ConfigureForKind(twApp* app, int objectKind)
{
  switch (objectKind) {
  case kMeshes:
    app->SetBooleanFlag(kFlagMeshesShown, true, true);
    app->SetBooleanFlag(kFlagSwitch12A, false, true);
    app->SetBooleanFlag(kFlagSwitch12B, false, true);
    app->SetBooleanFlag(kFlagSwitch12C, false, true);
    Enable(meshIndexConstrained, false);
    Enable(clearAfterConstrained, false);
    Enable(meshVisibleConstrained, false);
    Enable(selMeshVisible, true);
    if (selMeshVisible)
      selMeshVisible->renderStyle = kStyleObjectSelection;
    Enable(selMeshVisibleConstrained, false);
    if (selMeshVisibleStyle4)
      selMeshVisibleStyle4->targetKind = kTargetMeshes;
    Enable(uvMeshVisible, true);
    Enable(uvMeshVisibleConstrained, false);
    return {4, 1};
  case kCompositeA:
    app->SetBooleanFlag(kFlagSwitchF01, true, false);
    app->SetBooleanFlag(kFlagMeshesShown, false, true);
    app->SetBooleanFlag(kFlagSwitch12A, false, true);
    app->SetBooleanFlag(kFlagSwitch12C, false, true);
    app->SetBooleanFlag(kFlagSwitch12B, true, true);
    app->SetBooleanFlag(kFlagSwitch210E, true, true);
    app->SetBooleanFlag(kFlagPickCheck, false, true);
    // The index record was built for target 2 and must be redirected to 3 for this kind; the
    // visible record was already built for 3.
    if (meshIndexKind)
      meshIndexKind->targetKind = kTargetCompositeA;
    Enable(meshIndexKind, true);
    Enable(meshVisibleKind, true);
    Enable(compSurface, true);
    return {tw2DImageMgr::kAllChannels};
  case kCompositeB:
    app->SetBooleanFlag(kFlagMeshesShown, true, true);
    app->SetBooleanFlag(kFlagSwitch12B, false, true);
    app->SetBooleanFlag(kFlagSwitch12C, false, true);
    app->SetBooleanFlag(kFlagSwitch12A, true, true);
    app->SetBooleanFlag(kFlagSwitch210E, false, true);
    app->SetBooleanFlag(kFlagPickCheck, true, true);
    app->SetBooleanFlag(kFlagPickCheck, true, true);
    app->SetBooleanFlag(kFlagSwitch2215, true, false);
    if (meshIndexKind)
      meshIndexKind->targetKind = kTargetCompositeB;
    Enable(meshIndexKind, true);
    Enable(compSurface, true);
    // Built for target 2 in BuildLayer, so it only needs enabling here.
    Enable(layerIndexKind, true);
    Enable(uvCompSurface, true);
    Enable(layerCompSurface, true);
    if (layerCompSurface)
      layerCompSurface->flagC = false;
    if (clearBackground)
      clearBackground->clearMode = kClearBackground;
    Enable(uvMeshVisible, false);
    Enable(uvMeshVisibleConstrained, false);
    // This also switches off a marker record that was supplied from outside, since the member may
    // point to one.
    Enable(marker, false);
    Enable(layerMarker, false);
    return {tw2DImageMgr::kAllChannels};
  case kConstrainedMeshes: {
    app->SetBooleanFlag(kFlagSwitch12A, false, true);
    app->SetBooleanFlag(kFlagSwitch12B, false, true);
    app->SetBooleanFlag(kFlagSwitch12C, true, true);
    app->SetBooleanFlag(kFlagSwitch133, true, true);
    // Both the ordinary and the constrained index records come on here. A later change of the
    // meshes-shown flag makes AfterFlagChange leave just one of the two on.
    for (twShaderData* r : std::initializer_list<twShaderData*>{
             meshIndexConstrained, clearAfterConstrained, meshVisibleConstrained, layerIndexConstrained,
             layerMeshVisibleConstrained, meshIndex, meshVisible, uvMeshVisibleConstrained})
      Enable(r, true);
    // Selection drawing moves from the ordinary meshes to the constrained ones, the reverse of the
    // kMeshes case.
    Enable(selMeshVisible, false);
    Enable(uvMeshVisible, false);
    Enable(uvCompSurface, false);
    Enable(selMeshVisibleConstrained, true);
    if (selMeshVisibleConstrained)
      selMeshVisibleConstrained->renderStyle = kStyleObjectSelection;
    if (selMeshVisibleStyle4)
      selMeshVisibleStyle4->targetKind = kTargetConstrained;
    // Takes the flag as it stands now; AfterFlagChange carries later changes to the main and layer
    // lists.
    const bool depth = app->GetBooleanFlag(kFlagConstrainedDepth);
    Enable(clearDepth, depth);
    Enable(layerClearDepth, depth);
    Enable(uvClearDepth2, depth);
    return {tw2DImageMgr::kAllChannels};
  }
  default:
    break;
  }
  return {};
}

// The early return keeps repeated calls from causing redraws: views are redrawn only when another
// list was current.
void twMeshToolRenderLists::RestoreMain(twApp* app)
{
  twDisplayMgr* display = app->GetDisplayMgr();
  if (display->GetRedrawMode() == mainList)
    return;
  display->SetRedrawMode(mainList);
  display->Redraw(twRedrawView::kAllQueued);
}

void twMeshToolRenderLists::RedrawSelection(twApp* app, int toolId, bool allViews)
{
  twDisplayMgr* display = app->GetDisplayMgr();
  // Hands both selection records the number of views the coming redraw covers, so it has to run
  // before Redraw. With three visible views param becomes 3; the single-view path passes 1.
  // Records not yet built are skipped.
  const auto countViews = [&](int views) {
    for (twShaderDataTriMeshVisible* r : {selMeshVisible, selMeshVisibleConstrained})
      if (r) {
        r->flagD = true;
        r->param = views;
      }
  };
  // This path leaves the redraw mode alone, so the views are drawn with whichever list is current.
  if (allViews) {
    countViews(display->GetNumVisibleViews());
    display->Redraw(twRedrawView::kAllNow);
    return;
  }
  // The chosen list must have been built, because its id is passed on unchecked and would
  // otherwise still be -1.
  if (toolId == kUVBrushToolId) {
    display->SetRedrawMode(uvList);
  } else {
    display->SetRedrawMode(selectionList);
    countViews(1);
  }
  // The other list is the redraw mode just for this draw of the active view; the next line makes
  // later frames use the main list again.
  display->Redraw(display->GetActiveView());
  display->SetRedrawMode(mainList);
}

// Needs both the overlay and the main list built, as their ids are used unchecked. The marker flag
// goes on before the draw so that this frame already shows the markers, and it stays on
// afterwards.
void twMeshToolRenderLists::RedrawOverlay(twApp* app, bool allViews)
{
  app->SetBooleanFlag(kFlagMarkerShown, true, true);
  twDisplayMgr* display = app->GetDisplayMgr();
  display->SetRedrawMode(overlayList);
  display->Redraw(allViews ? twRedrawView::kAllNow : display->GetActiveView());
  if (display->GetRedrawMode() != mainList)
    display->SetRedrawMode(mainList);
}

// Does nothing before BuildMain, which starts the grid with style 0. The layer list's grid is a
// separate record and keeps its own style.
void twMeshToolRenderLists::ShowGridMode1()
{
  if (grid)
    grid->gridStyle = 1;
}

// Calls must pair with LeaveFlatView. A second entry in a row would save the flat view's own
// values: flag 0x10100, saved as true the first time, would be read back as false, and leaving
// would then keep it off.
void twMeshToolRenderLists::EnterFlatView(twApp* app, int viewModeStyle)
{
  SendLayout(app, kLayoutFlat);
  savedFrameKey = app->GetLongFlag(kFlagFrameKey);
  savedFlag10100 = app->GetBooleanFlag(kFlagFlat1);
  savedFlag10123 = app->GetBooleanFlag(kFlagFlat2);
  app->SetBooleanFlag(kFlagFlat1, false, true);
  app->SetBooleanFlag(kFlagFlat2, false, true);
  app->SetLongFlag(kFlagFrameKey, viewModeStyle, true);
  // If the frame key already had this style, the cameras keep their present viewport and fit.
  if (savedFrameKey != viewModeStyle)
    RefreshCameras(app);
}

// Restores what EnterFlatView saved and refreshes the cameras whether or not the frame key
// changes. Without an earlier entry it would write the members' initial values 0, false and true,
// which turns flag 0x10100 and with it the point sets off.
void twMeshToolRenderLists::LeaveFlatView(twApp* app)
{
  SendLayout(app, kLayoutSingle);
  app->SetLongFlag(kFlagFrameKey, savedFrameKey, true);
  app->SetBooleanFlag(kFlagFlat1, savedFlag10100, true);
  app->SetBooleanFlag(kFlagFlat2, savedFlag10123, true);
  RefreshCameras(app);
}

// Reads the new value from the app, so it has to be called after the flag has changed. The flag id
// alone selects the reaction; the third parameter is not used.
std::vector<int> twMeshToolRenderLists::AfterFlagChange(twApp* app, int objectKind, int, int flagId)
{
  switch (flagId) {
  case kFlagMeshesShown:
    if (objectKind == kConstrainedMeshes) {
      const bool shown = app->GetBooleanFlag(kFlagMeshesShown);
      // Exactly one of the two index records stays on: the ordinary one while meshes are shown,
      // the constrained one while they are hidden.
      Enable(meshIndex, shown);
      Enable(meshIndexConstrained, !shown);
    }
    break;
  case kFlagConstrainedDepth:
    if (objectKind == kConstrainedMeshes) {
      const bool on = app->GetBooleanFlag(kFlagConstrainedDepth);
      Enable(clearDepth, on);
      Enable(layerClearDepth, on);
      // Only turning the flag on leaves texture layer 2 out of date; turning it off answers an
      // empty list.
      if (on)
        return {2};
    }
    break;
  case kFlagLayerIndex: {
    // The value is added to a separate base for each analytic flag: 3 gives 0x150003 for the plane
    // and 0x440003 for the cylinder. Neither of those flags has a case in this switch, so setting
    // them calls for no further reaction here.
    const int v = app->GetLongFlag(kFlagLayerIndex);
    app->SetLongFlag(kFlagAnalyticPlane, v + 0x150000, true);
    app->SetLongFlag(kFlagAnalyticCylinder, v + 0x440000, true);
    break;
  }
  case kFlagLayerBit: {
    // Writes the same two flags as the case above but from other bases, so 3 gives 0x160003 and
    // 0x450003. Whichever of the two source flags changed last decides what the analytics show.
    const int v = app->GetLongFlag(kFlagLayerBit);
    app->SetLongFlag(kFlagAnalyticPlane, v + 0x160000, true);
    app->SetLongFlag(kFlagAnalyticCylinder, v + 0x450000, true);
    break;
  }
  default:
    break;
  }
  return {};
}
