// twToolMeshPlaneInputLayerProjection: the image projection onto the input
// layer.

#include "twToolMeshPlaneInputLayerProjection.h"

#include "theCreatePointAttributeFunc.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDisplayMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPVLAttribute.h"
#include "twTaskMgr.h"
#include "twWidgetData.h"

namespace mesh_input_layer_projection {

constexpr int kTaskLayer = twTaskDataPVLAttribute::kTaskId;
constexpr int kBackupMode = 11;

constexpr int kFlagPlaneId = 0x27000;
constexpr int kFlagCylinderId = 0x27004;
constexpr int kFlagByteLayer = 0x27002;
constexpr int kFlagUseActivePlane = 0x10111;
constexpr int kFlagPlaneBothSides = 0x10112;
constexpr int kFlagCentreInBox = 0x10D01;
constexpr int kFlagImageLayerShown = 0x10D0A;
constexpr int kFlagLayerSet = 0x20071;
constexpr int kFlagColourMode = 0x20072;
constexpr int kFlagImageLayers = 0x10192;

// Bases to which Enter adds the value of flag 0x27002, so each byte layer has ids of its own:
// layer 2 gives plane 0x150002 and cylinder 0x440002.
constexpr int kImagePlaneBase = 0x150000;
constexpr int kImageCylinderBase = 0x440000;

constexpr int kLayerValueRestart = 3;
constexpr int kLayerValueClosed = 13;

constexpr int kWalkAllMeshes = 0;

}  // namespace mesh_input_layer_projection

twToolMeshPlaneInputLayerProjection::twToolMeshPlaneInputLayerProjection(int objectKind)
    : twToolMeshPlane(objectKind, 3)
{
  backup_mode_ = mesh_input_layer_projection::kBackupMode;
}

// The plane ids are set before the plane tool's Enter fits the widget.
bool twToolMeshPlaneInputLayerProjection::Enter(bool sameGroup)
{
  using namespace mesh_input_layer_projection;
  const int byteLayer = app_->GetLongFlag(kFlagByteLayer);
  app_->SetLongFlag(kFlagPlaneId, byteLayer + kImagePlaneBase, true);
  app_->SetLongFlag(kFlagCylinderId, byteLayer + kImageCylinderBase, true);
  const bool answer = twToolMeshPlane::Enter(sameGroup);
  // Cleared after the base Enter, because a fit made there can reach FitWidgetToBox and mark a
  // projection as pending.
  layerPending = false;
  app_->SetBooleanFlag(kFlagCentreInBox, true, true);
  app_->SetBooleanFlag(kFlagUseActivePlane, false, true);
  app_->SetBooleanFlag(kFlagPlaneBothSides, false, true);
  app_->SetBooleanFlag(kFlagImageLayerShown, true, true);
  app_->SetLongFlag(kFlagColourMode, 4, true);
  const int layerSet = app_->GetLongFlag(kFlagLayerSet);
  // A stored 1 or 2 is kept, as LayerValue tells them apart; another value, such as 0, becomes 1.
  if (layerSet != 1 && layerSet != 2)
    app_->SetLongFlag(kFlagLayerSet, 1, true);
  if (twSurfaceMgr* meshes = SurfaceMgr()) {
    theCreatePointAttributeFunc colours(twVertexAttr::kColours);
    meshes->ApplyMeshFunc(&colours, kWalkAllMeshes, object_kind_, nullptr, 1);
  }
  if (twTaskDataPVLAttribute* layer = LayerRecord())
    layer->switchWord = 1;
  // Hidden even if the base Enter fitted the widget; FitWidgetToBox fits it only while an image is
  // selected.
  HideWidget();
  return answer;
}

void twToolMeshPlaneInputLayerProjection::Exit(bool sameGroup)
{
  twToolMeshPlane::ButtonDownMiddle({0.0f, 0.0f});
  // A projection still pending gets its final request before the base Exit. The mark is cleared
  // whatever the request answers, so the same projection is not finished twice.
  if (layerPending) {
    RequestLayer(0, finalCode, true);
    layerPending = false;
  }
  twToolMeshPlane::Exit(sameGroup);
}

void twToolMeshPlaneInputLayerProjection::Suspend()
{
  // Finishes the pending projection as Exit does, but with wait false.
  if (layerPending) {
    RequestLayer(0, finalCode, false);
    layerPending = false;
  }
  twToolMeshPlane::Suspend();
}

int twToolMeshPlaneInputLayerProjection::OnMouseMotion(twVec2f pos)
{
  twTriMesh* mesh = PickAt(pos.x, pos.y);
  // The pick has to come first, because the face is read from pickData. The value -1 stands for no
  // image, and 0 is a valid image index.
  const int image = mesh ? ImageLayers().LayerImage(mesh, pickData.face) : -1;
  if (image >= 0)
    ImageLayers().Announce(image);
  return 0;
}

bool twToolMeshPlaneInputLayerProjection::OnButtonDownWithoutWidgetAfter(float x, float y)
{
  // A press selects only while no image is selected; otherwise the selection and the pending mark
  // stay as they are.
  if (ImageLayers().AnySelected())
    return false;
  // Drops the mark without sending a final request; the next fit or refresh that runs sets it
  // again.
  layerPending = false;
  twTriMesh* mesh = PickAt(x, y);
  const int image = mesh ? ImageLayers().LayerImage(mesh, pickData.face) : -1;
  if (image >= 0)
    ImageLayers().Select(image);
  return false;
}

// Without a selected image the widget goes; an empty box fits nothing.
void twToolMeshPlaneInputLayerProjection::FitWidgetToBox(const twBox3f& box, int refit)
{
  // Tested before the box, so the widget is hidden even when the box is empty.
  if (ImageLayers().SelectedImage() < 0) {
    HideWidget();
    return;
  }
  if (box.IsEmpty())
    return;
  twToolMeshPlane::FitWidgetToBox(box, refit);
  // Without a plane there is nothing to project through, so neither the placed byte nor a request
  // follows.
  if (!HasPlane())
    return;
  SetPlaced(true);
  // The mark is set on success and left alone on failure, so an earlier projection that is still
  // pending keeps its claim to a final request.
  if (RequestLayer(1, LayerValue(), false))
    layerPending = true;
}

void twToolMeshPlaneInputLayerProjection::Refresh(bool allViews)
{
  // Projects again with the value used while the plane moves and does not wait; the final value
  // comes from FinishWidgetEdit, Exit, Suspend or a change of the image layers.
  if (RequestLayer(1, LayerValue(), false))
    layerPending = true;
  twToolMeshPlane::Refresh(allViews);
}

bool twToolMeshPlaneInputLayerProjection::FinishWidgetEdit(float, float)
{
  // Makes the projection final with operation 1, where Exit and Suspend send operation 0. When no
  // image is selected the mark stays set, which leaves the finishing to those two.
  if (layerPending && ImageLayers().SelectedImage() >= 0) {
    RequestLayer(1, finalCode, true);
    layerPending = false;
  }
  return false;
}

bool twToolMeshPlaneInputLayerProjection::BeforeFlagChange(int /*kind*/, int flagId)
{
  // Runs before the flag changes, so the pending projection is finished while the old image layers
  // still hold. Other flags pass through untouched, and the change is never refused.
  if (flagId == mesh_input_layer_projection::kFlagImageLayers && layerPending && ImageLayers().AnySelected()) {
    if (twTaskDataPVLAttribute* layer = LayerRecord())
      layer->switchWord = 1;
    RequestLayer(0, finalCode, true);
    layerPending = false;
  }
  return true;
}

bool twToolMeshPlaneInputLayerProjection::AfterFlagChange(int kind, int flagId)
{
  if (flagId == mesh_input_layer_projection::kFlagImageLayers) {
    // Sent whether or not a projection was pending; BeforeFlagChange has already finished one that
    // had a selected image.
    RequestLayer(0, mesh_input_layer_projection::kLayerValueRestart, true);
    layerPending = false;
    // With no image left to project, the widget and the mesh selection go too.
    if (!ImageLayers().AnySelected()) {
      HideWidget();
      if (twSurfaceMgr* meshes = SurfaceMgr())
        meshes->ClearSelection();
    }
  }
  return twToolMeshPlane::AfterFlagChange(kind, flagId);
}

int twToolMeshPlaneInputLayerProjection::LayerValue()
{
  using namespace mesh_input_layer_projection;
  // Asking for the value can write the flag: 2 gives codeB (9) and changes nothing, while 0 is
  // stored as 1 and gives codeA (8).
  if (app_->GetLongFlag(kFlagLayerSet) == 2)
    return codeB;
  app_->SetLongFlag(kFlagLayerSet, 1, true);
  return codeA;
}

twTaskDataPVLAttribute* twToolMeshPlaneInputLayerProjection::LayerRecord()
{
  // The cast gives null both for a missing record and for one of another type, so callers must
  // test the result.
  return dynamic_cast<twTaskDataPVLAttribute*>(pvlData);
}

bool twToolMeshPlaneInputLayerProjection::RequestLayer(int operation, int value, bool wait)
{
  twTaskDataPVLAttribute* layer = LayerRecord();
  if (!layer)
    return false;
  // Operation and value are written into the one record the tool holds, so each request overwrites
  // the last. Going through OnTaskRequest adds the target kind and the layer filter.
  layer->opCode = operation;
  layer->value = value;
  return OnTaskRequest(mesh_input_layer_projection::kTaskLayer, layer, wait);
}

// As the image projection's filter; a close (7) also ends the pending
// projection.
bool twToolMeshPlaneInputLayerProjection::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  using namespace mesh_input_layer_projection;
  // Set before the branch, so layer requests and those passed to the plane tool both carry this
  // tool's object kind.
  if (data)
    data->targetKind = object_kind_;
  if (taskId != kTaskLayer)
    return twToolMeshPlane::OnTaskRequest(taskId, data, wait);
  LayerRequestRules rules;
  rules.dropRuns = true;
  rules.closeValue = mesh_input_layer_projection::kLayerValueClosed;
  rules.closeEndsPending = true;
  // layerPending goes by reference: the filter itself clears it when a drop or a close ends the
  // projection.
  return FilterLayerRequest(data, wait, rules, layerPending);
}
