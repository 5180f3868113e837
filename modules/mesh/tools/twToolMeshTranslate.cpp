/*
 * Turns a drag of the translation widget into mesh moves. The drag offset leaves as a matrix
 * through GetWidgetTransform, and ApplyDragIncrement takes increments that it composes into the
 * selection, adds to the active mesh's centre, or both. FinishWidgetEdit then applies what was
 * composed. Options are looked up anew at each step, so a change to the shared record takes effect
 * in the middle of a drag.
 */
#include "twToolMeshTranslate.h"

#include "theMeshRotatePivotFunc.h"
#include "twApp.h"
#include "twMat4.h"
#include "twShaderDataTranslationWidget.h"
#include "twTaskDataTranslateMesh.h"
#include "twTaskMgr.h"
#include "twTranslationWidgetData.h"
#include "twTriMesh.h"
#include "twWidget.h"

// Named: the sources of the module share unity batches.
namespace mesh_translate_tool {

constexpr int kTranslationWidget = 0;
constexpr int kWorldAxes = 1;

}  // namespace mesh_translate_tool

twToolMeshTranslate::twToolMeshTranslate(int objectKind) : twToolMeshManipulator(objectKind) { backup_mode_ = -1; }

// Defaulted here because the header only forward-declares the record type, and unique_ptr needs
// the complete type to delete it.
twToolMeshTranslate::~twToolMeshTranslate() = default;

// The options as the task's default record holds them; the record's own
// defaults while no module registers the task.
const twTaskDataTranslateMesh& twToolMeshTranslate::Options()
{
  static const twTaskDataTranslateMesh defaults;
  twTaskData* held = app_->GetTaskMgr()->GetDefaultTaskData(twTaskDataTranslateMesh::kTaskId);
  const auto* record = dynamic_cast<const twTaskDataTranslateMesh*>(held);
  // The cast yields null both for a missing record and for one of another type, so either case
  // falls back to the static defaults.
  return record ? *record : defaults;
}

void twToolMeshTranslate::BeforeBuildMainList()
{
  widget_id_ = mesh_translate_tool::kTranslationWidget;
  if (!widgetRecord_)
    widgetRecord_ = std::make_unique<twShaderDataTranslationWidget>();
  // A borrowed pointer: widgetRecord_ keeps ownership and is made only once, so list rebuilds
  // reuse the same record.
  extraMainRecord = widgetRecord_.get();
}

// The box is ignored; placement depends on the frame alone.
void twToolMeshTranslate::FitWidgetToBox(const twBox3f&, int) { PlaceWidgetAtFrame(); }

void twToolMeshTranslate::PlaceWidgetAtFrame()
{
  PlaceWidget(false, Options().frameSource == mesh_translate_tool::kWorldAxes);
}

void twToolMeshTranslate::OnWidgetDragEnding() { InvalidateTexturesOfOtherViews(); }

void twToolMeshTranslate::GetWidgetTransform(twXformf& out)
{
  out = twXformf();
  if (const auto* data = dynamic_cast<const twTranslationWidgetData*>(GetWidgetData())) {
    // Elements 12 to 14 hold the translation: an offset of (2, 0, -1) gives m[12] = 2, m[13] = 0,
    // m[14] = -1. Without translation data the default transform is returned.
    out.m[12] = static_cast<float>(data->dragOffset[0]);
    out.m[13] = static_cast<float>(data->dragOffset[1]);
    out.m[14] = static_cast<float>(data->dragOffset[2]);
  }
}

bool twToolMeshTranslate::ApplyDragIncrement(const twXformf& increment)
{
  const twTaskDataTranslateMesh& options = Options();
  if (options.moveGeometry)
    ComposeIntoSelection(increment);
  // This test comes after the composition, so with updateCentre off the meshes can still move
  // while the widget returns to dragStartPosition.
  if (!options.updateCentre) {
    twWidget* widget = GetWidget();
    widget->SetDragPosition(dragStartPosition.x, dragStartPosition.y, dragStartPosition.z);
    widget->SetPosition(dragStartPosition.x, dragStartPosition.y, dragStartPosition.z);
    return true;
  }
  if (!HasSelectedMeshes())
    return true;
  if (twTriMesh* active = ActiveMesh())
    theMeshRotatePivotFunc::MoveCentre(*active, FrameKey(), ToMat4f(increment));
  return true;
}

bool twToolMeshTranslate::FinishWidgetEdit(float, float)
{
  return Options().moveGeometry ? ApplySelectionTransforms() : false;
}
