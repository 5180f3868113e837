// twToolMeshPlaneProjection: the plane projection's set-up, its requests to
// the projection tasks and its filter of the layer task.

#include "twToolMeshPlaneProjection.h"

#include "theBackupOriginalColorFunc.h"
#include "theCreateInitialzedPointAttributeFunc.h"
#include "theCreatePointAttributeFunc.h"
#include "theSetLayerMaskFunc.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPrimitiveWidgetRecord.h"
#include "twProjectionPrimitive.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshTextureCoordinateEditor.h"
#include "twTaskDataPVLAttribute.h"
#include "twTaskMgr.h"
#include "twViewFlags.h"
#include "twWidget.h"
#include "twWidgetData.h"

#include <cstdint>

namespace mesh_plane_projection {

constexpr int kTaskTextureCoordinates = twTaskDataMeshTextureCoordinateEditor::kTaskId;
constexpr int kTaskLayer = twTaskDataPVLAttribute::kTaskId;

// Backup mode of every projection tool.
constexpr int kBackupMode = 11;

// Flags the projections set up.
constexpr int kFlagPlaneId = 0x27000;
constexpr int kFlagCylinderId = 0x27004;
constexpr int kFlagByteLayer = twViewFlag::kUVLayerA;
constexpr int kFlagActiveLayer = twViewFlag::kUVLayerB;
constexpr int kFlagUseActivePlane = 0x10111;
constexpr int kFlagPlaneBothSides = 0x10112;
constexpr int kFlagCentreInBox = 0x10D01;
constexpr int kFlagImageLayerShown = 0x10D0A;
constexpr int kFlagDimOtherLayers = twViewFlag::kDimOtherLayers;
constexpr int kFlagTextureShown = twViewFlag::kBuiltInTextureShown;
constexpr int kFlagLayerSet = twViewFlag::kMeshColourMode;
constexpr int kFlagColourMode = twViewFlag::kMeshColourSubMode;
constexpr int kFlagAnalyticsShown = twViewFlag::kAnalyticsShown;
constexpr int kFlagImageLayers = 0x10192;

// Plane and cylinder ids of the image layers and of the vertex layers.
constexpr int kImagePlaneBase = 0x150000;
constexpr int kImageCylinderBase = 0x440000;
constexpr int kLayerPlaneBase = 0x160000;
constexpr int kLayerCylinderBase = 0x450000;

// The layer task's restart value, which Enter and the flag change send.
constexpr int kLayerValueRestart = 3;

constexpr int kBoxSelection = 1;
constexpr int kBoxActiveLayer = 4;
constexpr int kWalkAllMeshes = 0;
constexpr int kWalkSelectedMeshes = 1;
// Vertex walk: the live, unlocked vertices of the selected meshes.
constexpr int kWalkUnlockedOfSelected = 10;
constexpr int kAllTextures = 8;
constexpr int kMeshes = 0x12000000;
constexpr int kLayerMasks = 8;
constexpr int kLayerBits = 64;

}  // namespace mesh_plane_projection

// Only mode 2 gives the texture-coordinate requests their codes: 5 for a fit, 8 for a move, on
// channel 1. Modes 0 and 1 leave all three at 0, because their fits and moves go through
// RequestLayer instead.
twToolMeshPlaneProjection::twToolMeshPlaneProjection(int objectKind, int projectionMode)
    : twToolMeshPlane(objectKind, 3), projectionMode(projectionMode)
{
  backup_mode_ = mesh_plane_projection::kBackupMode;
  if (projectionMode == 2) {
    uvFitOp = 5;
    uvRefreshOp = 8;
    uvChannel = 1;
  }
}

// --- Life cycle ---------------------------------------------------------------------------------

// The plane ids are set before the plane tool's Enter: its manipulator
// fits the widget at once when meshes are selected, and that fit must find
// this tool's plane, not the one the last tool left in the flag.  The
// colours are put aside before that fit too, since a layer projection run
// by it previews in them.
bool twToolMeshPlaneProjection::Enter(bool sameGroup)
{
  using namespace mesh_plane_projection;
  twTaskDataPVLAttribute* layer = LayerRecord();
  if (projectionMode == 0) {
    PlaneIdsFromByteLayer();
    layerPending = false;
    if (layer)
      layer->switchWord = 1;
  } else {
    // This must run before the base Enter. It turns a negative active layer into 0, and
    // FitWidgetToBox gives up in mode 1 while that flag is negative.
    PlaneIdsFromActiveLayer();
    BackUpColours(true);
    if (layer)
      layer->switchWord = 0;
  }
  const bool answer = twToolMeshPlane::Enter(sameGroup);
  if (projectionMode == 0) {
    // This comes after the base Enter, so that a widget shown by the fit in there is hidden again.
    // In mode 0 FitWidgetToBox brings it back once an image is selected.
    HideWidget();
    app_->SetBooleanFlag(kFlagImageLayerShown, true, true);
    if (ImageLayers().AnySelected())
      RequestLayer(0, kLayerValueRestart, true);
  } else if (projectionMode == 1) {
    app_->SetBooleanFlag(kFlagDimOtherLayers, true, true);
  } else {
    app_->SetBooleanFlag(kFlagTextureShown, true, true);
    app_->SetLongFlag(kFlagLayerSet, 2, true);
    app_->SetLongFlag(kFlagColourMode, 5, true);
  }
  if (twSurfaceMgr* meshes = SurfaceMgr()) {
    theCreatePointAttributeFunc colours(twVertexAttr::kColours);
    meshes->ApplyMeshFunc(&colours, kWalkAllMeshes, object_kind_, nullptr, 1);
  }
  // These three flags are written after the plane tool's Enter, so the values here stand whatever
  // that call left in them.
  app_->SetBooleanFlag(kFlagCentreInBox, true, true);
  app_->SetBooleanFlag(kFlagUseActivePlane, false, true);
  app_->SetBooleanFlag(kFlagPlaneBothSides, false, true);
  return answer;
}

void twToolMeshPlaneProjection::Exit(bool sameGroup)
{
  using namespace mesh_plane_projection;
  // Only a tool that called KeepAnalyticsHidden has a value to give back. Clearing the mark keeps
  // a later Exit from writing an old value again.
  if (hasKeptAnalyticsShown_) {
    app_->SetBooleanFlag(kFlagAnalyticsShown, keptAnalyticsShown_, true);
    hasKeptAnalyticsShown_ = false;
  }
  // The pending preview is made final, and waited for, before the colours are restored below. A
  // projection previews in those same colours, so in the other order it could draw over the
  // restored ones.
  if (layerPending) {
    RequestLayer(0, finalCode, true);
    layerPending = false;
  }
  // This pairs with the backup in Enter, which mode 0 does not make.
  if (projectionMode != 0)
    BackUpColours(false);
  app_->SetLongFlag(kFlagColourMode, 0, true);
  twToolMeshPlane::Exit(sameGroup);
}

// Unlike Exit, this does not wait for the final request and leaves the colour backup and the kept
// analytics flag alone, since the tool is still due to resume or exit.
void twToolMeshPlaneProjection::Suspend()
{
  if (layerPending) {
    RequestLayer(0, finalCode, false);
    layerPending = false;
  }
  twToolMeshPlane::Suspend();
}

// The plane tool's Resume is not called. In mode 2 the coordinates are computed again, and waited
// for, before the textures are invalidated and the main list comes back.
void twToolMeshPlaneProjection::Resume()
{
  if (projectionMode == 2)
    RequestTextureCoordinates(uvRefreshOp, true);
  InvalidateMeshTextures(mesh_plane_projection::kAllTextures);
  RestoreMainList();
}

// Call this once per Enter. A second call before Exit would read the false written here and keep
// that in place of the earlier value.
void twToolMeshPlaneProjection::KeepAnalyticsHidden()
{
  keptAnalyticsShown_ = app_->GetBooleanFlag(mesh_plane_projection::kFlagAnalyticsShown);
  hasKeptAnalyticsShown_ = true;
  app_->SetBooleanFlag(mesh_plane_projection::kFlagAnalyticsShown, false, true);
}

// --- The mouse ----------------------------------------------------------------------------------

int twToolMeshPlaneProjection::ImageUnder(float x, float y)
{
  // The face is read from pickData, so the pick has to come first, and its answer counts only when
  // a mesh was found.
  twTriMesh* mesh = PickAt(x, y);
  return mesh ? ImageLayers().LayerImage(mesh, pickData.face) : -1;
}

int twToolMeshPlaneProjection::OnMouseMotion(twVec2f pos)
{
  if (projectionMode != 0)
    return 0;
  const int image = ImageUnder(pos.x, pos.y);
  if (image >= 0)
    ImageLayers().Announce(image);
  return 0;
}

bool twToolMeshPlaneProjection::OnButtonDownWithoutWidgetAfter(float x, float y)
{
  // Only the first click chooses an image. Once one is selected, later clicks leave the choice
  // alone. The answer is false on every path, even when an image was just selected.
  if (projectionMode != 0 || ImageLayers().AnySelected())
    return false;
  const int image = ImageUnder(x, y);
  if (image >= 0)
    ImageLayers().Select(image);
  return false;
}

// --- The plane ----------------------------------------------------------------------------------

// An empty box (a synchronisation without a selection) fits nothing: the
// plane stays as it is.
void twToolMeshPlaneProjection::FitWidgetToBox(const twBox3f& box, int refit)
{
  using namespace mesh_plane_projection;
  // The box passed in is used by mode 0 alone; modes 1 and 2 ask the database manager for their
  // own. The layer codes also change places between fit and move: with the default values a fit
  // sends 9 in mode 0 and 8 in mode 1, while Refresh sends 8 and 9.
  switch (projectionMode) {
  case 0:
    if (ImageLayers().SelectedImage() < 0) {
      HideWidget();
      return;
    }
    if (box.IsEmpty())
      return;
    twToolMeshPlane::FitWidgetToBox(box, refit);
    // The base fit may end without a plane, so the plane is checked before it is marked as placed
    // and a projection is asked for.
    if (HasPlane()) {
      SetPlaced(true);
      RequestLayer(1, codeB, false);
    }
    return;
  case 1: {
    if (app_->GetLongFlag(kFlagActiveLayer) < 0)
      return;
    // The active layer's box is tried first, then the selection's, so a layer that holds nothing
    // yet still gets a plane around the selected meshes. When both are empty the plane stays as it
    // is.
    twBox3f layerBox = DataBaseMgr()->GetBoundingBox(kBoxActiveLayer, 0);
    if (layerBox.IsEmpty())
      layerBox = DataBaseMgr()->GetBoundingBox(kBoxSelection, 0);
    if (layerBox.IsEmpty())
      return;
    twToolMeshPlane::FitWidgetToBox(layerBox, refit);
    if (HasPlane()) {
      SetPlaced(true);
      RequestLayer(1, codeA, false);
    }
    return;
  }
  default: {
    const twBox3f selection = DataBaseMgr()->GetBoundingBox(kBoxSelection, 0);
    if (selection.IsEmpty())
      return;
    twToolMeshPlane::FitWidgetToBox(selection, refit);
    if (HasPlane()) {
      SetPlaced(true);
      // Mode 2 uses the same code when a drag ends in FinishWidgetEdit, so a fit leaves nothing to
      // complete later.
      RequestTextureCoordinates(uvFitOp, true);
    }
    return;
  }
  }
}

void twToolMeshPlaneProjection::Refresh(bool allViews)
{
  // A layer preview counts as pending only when its request succeeded. FinishWidgetEdit, Suspend,
  // Exit or a change of the image layers then follows it with finalCode. While the layer record is
  // absent the request answers false and nothing becomes pending.
  switch (projectionMode) {
  case 0:
    if (RequestLayer(1, codeA, false))
      layerPending = true;
    break;
  case 1:
    if (RequestLayer(1, codeB, false))
      layerPending = true;
    break;
  default: RequestTextureCoordinates(uvRefreshOp, true); break;
  }
  twToolMeshPlane::Refresh(allViews);
}

bool twToolMeshPlaneProjection::FinishWidgetEdit(float, float)
{
  if (projectionMode == 2) {
    RequestTextureCoordinates(uvFitOp, true);
    return false;
  }
  // In mode 0 without a selected image the preview stays pending here, and Suspend or Exit deals
  // with it.
  if (layerPending && (projectionMode != 0 || ImageLayers().AnySelected())) {
    RequestLayer(1, finalCode, true);
    layerPending = false;
  }
  return false;
}

// --- Flags --------------------------------------------------------------------------------------

bool twToolMeshPlaneProjection::BeforeFlagChange(int /*kind*/, int flagId)
{
  // The final request has to go out before the flag changes, while the image layers still describe
  // the selection the preview was made for. AfterFlagChange then starts over with the new one.
  if (projectionMode == 0 && flagId == mesh_plane_projection::kFlagImageLayers && layerPending &&
      ImageLayers().AnySelected()) {
    if (twTaskDataPVLAttribute* layer = LayerRecord())
      layer->switchWord = 1;
    RequestLayer(0, finalCode, true);
    layerPending = false;
  }
  return true;
}

bool twToolMeshPlaneProjection::AfterFlagChange(int kind, int flagId)
{
  if (projectionMode == 0 && flagId == mesh_plane_projection::kFlagImageLayers) {
    // The task is restarted for the new selection, and the mark is cleared so that a preview of
    // the old one is not made final against it.
    RequestLayer(0, mesh_plane_projection::kLayerValueRestart, true);
    layerPending = false;
    // With no image left there is nothing to place, so both the widget and the mesh selection go.
    // The plane tool hears of the change last, after this clean-up.
    if (!ImageLayers().AnySelected()) {
      HideWidget();
      if (twSurfaceMgr* meshes = SurfaceMgr())
        meshes->ClearSelection();
    }
  }
  return twToolMeshPlane::AfterFlagChange(kind, flagId);
}

// --- Requests -----------------------------------------------------------------------------------

twTaskDataPVLAttribute* twToolMeshPlaneProjection::LayerRecord()
{
  // The cast answers null for a missing record as well as for one of another type, so a single
  // test in the callers covers both.
  return dynamic_cast<twTaskDataPVLAttribute*>(pvlData);
}

bool twToolMeshPlaneProjection::RequestLayer(int operation, int value, bool wait)
{
  twTaskDataPVLAttribute* layer = LayerRecord();
  if (!layer)
    return false;
  // The record is kept between requests, so both fields are set again for every one; otherwise the
  // values of the last request would be sent.
  layer->opCode = operation;
  layer->value = value;
  return OnTaskRequest(mesh_plane_projection::kTaskLayer, layer, wait);
}

bool twToolMeshPlaneProjection::RequestTextureCoordinates(int operation, bool wait)
{
  auto* record = dynamic_cast<twTaskDataMeshTextureCoordinateEditor*>(
      app_->GetTaskMgr()->CreateTaskData(mesh_plane_projection::kTaskTextureCoordinates));
  if (!record)
    return false;
  // This reference keeps the record alive across the request, whatever the task does with its own.
  // The Release below must stay on the single path out.
  record->AddRef();
  record->opCode = operation;
  record->faceSelector = uvChannel;
  const bool ok = OnTaskRequest(mesh_plane_projection::kTaskTextureCoordinates, record, wait);
  record->Release();
  return ok;
}

// The layer task's drop (2) runs only for an image projection with an image
// selected; a close (7) is sent as this tool's own code.  With no run the
// answer is false.
bool twToolMeshPlaneProjection::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  using namespace mesh_plane_projection;
  // The object kind is put in before the tasks part ways, so layer and texture-coordinate requests
  // both carry it. A request without data passes through.
  if (data)
    data->targetKind = object_kind_;
  if (taskId != kTaskLayer)
    return twToolMeshPlane::OnTaskRequest(taskId, data, wait);
  LayerRequestRules rules;
  rules.dropRuns = projectionMode == 0;
  rules.closeValue = redirectedCode7;
  return FilterLayerRequest(data, wait, rules, layerPending);
}

// --- The cylinder and sphere ----------------------------------------------------------------------

void twToolMeshPlaneProjection::PlacePrimitive(twProjectionPrimitive& primitive, const twPrimitiveWidgetRecord& record,
                                               int refit)
{
  using namespace mesh_plane_projection;
  twBox3f box;
  if (projectionMode == 1) {
    const int layer = app_->GetLongFlag(kFlagActiveLayer);
    if (layer < 0)
      return;
    box = DataBaseMgr()->GetBoundingBox(kBoxActiveLayer, 0);
    twSurfaceMgr* meshes = SurfaceMgr();
    // A 64-bit mask has no bit for a layer past 63.
    if (box.IsEmpty() && meshes && layer < kLayerBits) {
      // The mask attribute is set up before the layer's bit goes in. The shift is done in 64 bits
      // because layers up to 63 are allowed here: layer 5 gives 0x20, and layer 40 would not fit a
      // 32-bit int.
      theCreateInitialzedPointAttributeFunc masks(kLayerMasks, 0);
      meshes->ApplyMeshFunc(&masks, kWalkSelectedMeshes, kMeshes, nullptr, 1);
      theSetLayerMaskFunc onLayer(uint64_t{1} << layer, kLayerMasks, true);
      meshes->ApplyPointFunc(&onLayer, kWalkUnlockedOfSelected, 0, kMeshes, nullptr, 1);
      box = DataBaseMgr()->GetBoundingBox(kBoxActiveLayer, 0);
      // The layer box is the one of the faces on the layer (their masks),
      // which the vertex masks just set do not reach: the vertices put on
      // the layer are the selection's.
      if (box.IsEmpty())
        box = DataBaseMgr()->GetBoundingBox(kBoxSelection, 0);
    }
  } else {
    box = DataBaseMgr()->GetBoundingBox(kBoxSelection, 0);
  }
  if (box.IsEmpty())
    return;
  // An existing primitive is fitted again only on request. The widget's position goes along in
  // either case, and stays at the origin when there is no widget.
  const bool fit = !primitive.Exists() || refit;
  twVec3d position(0.0, 0.0, 0.0);
  if (twWidget* widget = GetWidget())
    widget->GetPosition(&position);
  if (!primitive.Place(fit, box, position))
    return;
  // Mode 2 projects before the widget is shown, mode 1 after it. Mode 1 sends finalCode at once
  // and waits, unlike the plane's own fit, so it adds no pending preview.
  if (projectionMode == 2)
    RequestTextureCoordinates(uvFitOp, true);
  SetPlaced(true);
  record.ShowFitted(lists);
  if (projectionMode == 1)
    RequestLayer(1, finalCode, true);
}

// --- Set-up helpers -----------------------------------------------------------------------------

void twToolMeshPlaneProjection::PlaneIdsFromActiveLayer()
{
  using namespace mesh_plane_projection;
  int layer = app_->GetLongFlag(kFlagActiveLayer);
  // The corrected layer is written back to the flag, so that later readers such as FitWidgetToBox
  // see the layer the ids were made from. Layer 2, for example, gives plane 0x160002 and cylinder
  // 0x450002.
  if (layer < 0) {
    layer = 0;
    app_->SetLongFlag(kFlagActiveLayer, layer, true);
  }
  app_->SetLongFlag(kFlagPlaneId, layer + kLayerPlaneBase, true);
  app_->SetLongFlag(kFlagCylinderId, layer + kLayerCylinderBase, true);
}

void twToolMeshPlaneProjection::PlaneIdsFromByteLayer()
{
  using namespace mesh_plane_projection;
  // The image layers have id ranges of their own, apart from the vertex layers: index 3 gives
  // plane 0x150003 and cylinder 0x440003.
  const int layer = app_->GetLongFlag(kFlagByteLayer);
  app_->SetLongFlag(kFlagPlaneId, layer + kImagePlaneBase, true);
  app_->SetLongFlag(kFlagCylinderId, layer + kImageCylinderBase, true);
}

void twToolMeshPlaneProjection::BackUpColours(bool backup)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes)
    return;
  // The walk covers all meshes of the kind and not just the selected ones, so a selection that
  // changed between Enter and Exit does not matter to the restore.
  theBackupOriginalColorFunc colours(backup);
  meshes->ApplyMeshFunc(&colours, mesh_plane_projection::kWalkAllMeshes, object_kind_, nullptr, 1);
}
