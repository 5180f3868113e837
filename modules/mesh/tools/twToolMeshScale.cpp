/*
 * Turns the scale widget's three factors into a transform of the selected meshes.
 * GetWidgetTransform builds the matrix from the widget's position, axes and factors,
 * ApplyDragIncrement composes each step it is given into the selection, and FinishWidgetEdit
 * applies the result. The task record is read only when the widget is placed, so it has no say in
 * a running drag.
 */
#include "twToolMeshScale.h"

#include "twApp.h"
#include "twMat4.h"
#include "twScaleWidgetData.h"
#include "twShaderDataScaleWidget.h"
#include "twTaskDataScaleMesh.h"
#include "twTaskMgr.h"
#include "twTypeCodes.h"
#include "twWidget.h"

// Named: the sources of the module share unity batches.
namespace mesh_scale_tool {

constexpr int kScaleWidget = 2;
constexpr int kWorldAxes = 1;
constexpr int kBackupMeshFields = 9;
constexpr int kBackupConstrainedFields = 16;

}  // namespace mesh_scale_tool

twToolMeshScale::twToolMeshScale(int objectKind) : twToolMeshManipulator(objectKind)
{
  // Runs after the base constructors and so replaces the mode they set. The value 9 also matters
  // to the base's ReportPicked, which then adds the distance the surface has moved to the status
  // coordinates.
  if (objectKind == twTypeCode::kMeshes)
    backup_mode_ = mesh_scale_tool::kBackupMeshFields;
  else if (objectKind == twTypeCode::kConstrainedMeshes)
    backup_mode_ = mesh_scale_tool::kBackupConstrainedFields;
  else
    backup_mode_ = -1;
}

twToolMeshScale::~twToolMeshScale() = default;

void twToolMeshScale::BeforeBuildMainList()
{
  widget_id_ = mesh_scale_tool::kScaleWidget;
  if (!widgetRecord_)
    widgetRecord_ = std::make_unique<twShaderDataScaleWidget>();
  extraMainRecord = widgetRecord_.get();
}

void twToolMeshScale::FitWidgetToBox(const twBox3f&, int)
{
  const auto* options =
      dynamic_cast<const twTaskDataScaleMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(twTaskDataScaleMesh::kTaskId));
  // The scale widget is not placed at the origin on request, hence the fixed false. Without a
  // record of the right class the world axes are off too.
  PlaceWidget(false, options && options->frameSource == mesh_scale_tool::kWorldAxes);
}

void twToolMeshScale::OnWidgetDragEnding() { InvalidateTexturesOfOtherViews(); }

// About the widget's centre along its axes: there, turned onto world axes
// by the inverse of the widget's (rigid) matrix, scaled, turned back and
// moved back.
void twToolMeshScale::GetWidgetTransform(twXformf& out)
{
  out = twXformf();
  const auto* data = dynamic_cast<const twScaleWidgetData*>(GetWidgetData());
  twWidget* widget = GetWidget();
  if (!data || !widget)
    return;
  twVec3d at;
  widget->GetPosition(&at);
  const twVec3f centre(float(at.x), float(at.y), float(at.z));
  twXformf axes;
  widget->GetMatrix(axes.m);
  const twMat4f frame = ToMat4f(axes);
  const twVec3f factors(data->factors[0], data->factors[1], data->factors[2]);
  // Read from right to left. With world-aligned axes, the centre at x = 1 and a factor of 2, a
  // point at x = 4 goes to 3, then 6, then 7. RigidInverse holds only while the widget's matrix
  // carries no scale of its own.
  out = ToXformf(TranslationMat4f(centre) * frame * ScalingMat4f(factors) * frame.RigidInverse() *
                 TranslationMat4f(-centre));
}

bool twToolMeshScale::ApplyDragIncrement(const twXformf& increment)
{
  ComposeIntoSelection(increment);
  return true;
}

bool twToolMeshScale::FinishWidgetEdit(float, float) { return ApplySelectionTransforms(); }
