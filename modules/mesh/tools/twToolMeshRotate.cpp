/*
 * Turns the rotation widget's state into mesh transforms. GetWidgetTransform builds a matrix from
 * the widget's centre and quaternion. ApplyDragIncrement follows two independent options: one
 * composes the step into the selection, the other turns the active mesh's frame. FinishWidgetEdit
 * applies what was composed. OnWidgetDragStart has to run before the first step, because every
 * frame turn starts from the matrix saved there.
 */
#include "twToolMeshRotate.h"

#include "theMeshRotateFrameFunc.h"
#include "twApp.h"
#include "twMat4.h"
#include "twQuat4.h"
#include "twRotationWidgetData.h"
#include "twShaderDataRotationWidget.h"
#include "twTaskDataRotateMesh.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twWidget.h"

// Named: the sources of the module share unity batches.
namespace mesh_rotate_tool {

constexpr int kRotationWidget = 1;
constexpr int kWorldAxes = 1;
constexpr int kAboutOrigin = 1;

}  // namespace mesh_rotate_tool

twToolMeshRotate::twToolMeshRotate(int objectKind) : twToolMeshManipulator(objectKind) { backup_mode_ = -1; }

twToolMeshRotate::~twToolMeshRotate() = default;

twTaskDataRotateMesh* twToolMeshRotate::OptionsRecord()
{
  // The cast also gives null when the record is of another class; Options then falls back to its
  // defaults.
  return dynamic_cast<twTaskDataRotateMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(twTaskDataRotateMesh::kTaskId));
}

const twTaskDataRotateMesh& twToolMeshRotate::Options()
{
  static const twTaskDataRotateMesh defaults;
  // Looked up at each call, so an option changed during a drag counts from the next step on.
  const twTaskDataRotateMesh* record = OptionsRecord();
  return record ? *record : defaults;
}

void twToolMeshRotate::BeforeBuildMainList()
{
  widget_id_ = mesh_rotate_tool::kRotationWidget;
  // Made once and owned by the tool; extraMainRecord only borrows it, and must be set before the
  // base's BuildMainList hands it to lists.BuildMain.
  if (!widgetRecord_)
    widgetRecord_ = std::make_unique<twShaderDataRotationWidget>();
  extraMainRecord = widgetRecord_.get();
}

void twToolMeshRotate::FitWidgetToBox(const twBox3f&, int)
{
  const twTaskDataRotateMesh& options = Options();
  PlaceWidget(options.pivotSource == mesh_rotate_tool::kAboutOrigin,
              options.frameSource == mesh_rotate_tool::kWorldAxes);
}

void twToolMeshRotate::OnWidgetDragStart()
{
  // Reset first, so that without an active mesh no matrix of an earlier drag is left here.
  frameAtGrab_ = twXformf();
  if (twTriMesh* active = HasSelectedMeshes() ? ActiveMesh() : nullptr)
    active->GetMatrix(frameAtGrab_.m, FrameKey());
}

void twToolMeshRotate::OnWidgetDragEnding() { InvalidateTexturesOfOtherViews(); }

// About the widget's centre: there, turned by the widget's quaternion, and
// back.
void twToolMeshRotate::GetWidgetTransform(twXformf& out)
{
  out = twXformf();
  const auto* data = dynamic_cast<const twRotationWidgetData*>(GetWidgetData());
  twWidget* widget = GetWidget();
  if (!data || !widget)
    return;
  twVec3d at;
  widget->GetPosition(&at);
  const twVec3f centre(float(at.x), float(at.y), float(at.z));
  const double* q = data->rotation;
  const twMat4f turn = QuaternionToMatrix(twQuat4f(float(q[0]), float(q[1]), float(q[2]), float(q[3])));
  out = ToXformf(TranslationMat4f(centre) * turn * TranslationMat4f(-centre));
}

bool twToolMeshRotate::ApplyDragIncrement(const twXformf& increment)
{
  const twTaskDataRotateMesh& options = Options();
  if (options.rotateGeometry)
    ComposeIntoSelection(increment);
  if (!options.rotateFrame) {
    GetWidget()->SetMatrix(dragStartMatrix.m);
    return true;
  }
  if (!HasSelectedMeshes())
    return true;
  twTriMesh* active = ActiveMesh();
  const auto* data = dynamic_cast<const twRotationWidgetData*>(GetWidgetData());
  if (!active || !data)
    return true;
  const int key = FrameKey();
  // Back to the grab state before turning: with the widget at 10 and then at 20 degrees, the frame
  // ends at 20, not at 30.
  active->SetMatrix(key, frameAtGrab_.m);
  const double* q = data->rotation;
  theMeshRotateFrameFunc::RotateFrame(*active, key, twQuat4f(float(q[0]), float(q[1]), float(q[2]), float(q[3])));
  return true;
}

bool twToolMeshRotate::FinishWidgetEdit(float, float)
{
  return Options().rotateGeometry ? ApplySelectionTransforms() : false;
}
