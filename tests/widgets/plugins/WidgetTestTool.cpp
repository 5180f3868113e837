/*
 * Ties one widget id to a shader record and captures what the widget tool base computes. The
 * constructor picks the record by id and the tool owns it until destruction. During a drag the
 * base can read the widget's placement from here and pass its deltas back, which are stored and
 * not applied to anything.
 */
#include "WidgetTestTool.h"

#include "twShaderDataAxisWidget.h"
#include "twShaderDataBoxWidget.h"
#include "twShaderDataCylinderWidget.h"
#include "twShaderDataMultiPlaneWidget.h"
#include "twShaderDataPlaneWidget.h"
#include "twShaderDataRotationWidget.h"
#include "twShaderDataScaleWidget.h"
#include "twShaderDataScreenBoxWidget.h"
#include "twShaderDataSphereWidget.h"
#include "twShaderDataTranslationWidget.h"
#include "twWidget.h"

#include <cstring>

namespace {

constexpr int kAnalyticSurfaces = 0x1b000000;

// Three ids share the multi-plane record type. An id without a case, such as the pixel widget's
// 99, gets null, so the record must be checked before use.
twShaderData* RecordFor(int widgetId)
{
  switch (widgetId) {
    case 0: return new twShaderDataTranslationWidget;
    case 1: return new twShaderDataRotationWidget;
    case 2: return new twShaderDataScaleWidget;
    case 5: return new twShaderDataPlaneWidget;
    case 6: return new twShaderDataAxisWidget;
    case 7: return new twShaderDataScreenBoxWidget;
    case 8:
    case 9:
    case 10: return new twShaderDataMultiPlaneWidget;
    case 11: return new twShaderDataBoxWidget;
    case 12: return new twShaderDataSphereWidget;
    case 13: return new twShaderDataCylinderWidget;
    default: return nullptr;
  }
}

}  // namespace

WidgetTestTool::WidgetTestTool(int widgetId) : twToolWidgetAdaptor(kAnalyticSurfaces)
{
  widget_id_ = widgetId;
  widgetRecord_ = RecordFor(widgetId);
}

WidgetTestTool::~WidgetTestTool() { delete widgetRecord_; }

void WidgetTestTool::GetWidgetTransform(float out[16])
{
  twWidget* widget = GetWidget();
  if (!widget) {
    twToolWidgetAdaptor::GetWidgetTransform(out);
    return;
  }
  widget->GetMatrix(out);
  twVec3d position;
  widget->GetPosition(&position);
  // Elements 12 to 14 hold the translation; they are overwritten because the position is kept
  // apart from the matrix.
  out[12] = static_cast<float>(position.x);
  out[13] = static_cast<float>(position.y);
  out[14] = static_cast<float>(position.z);
}

bool WidgetTestTool::ApplyDelta(const float delta[16])
{
  // Copies the 16 floats, so the entry outlives the caller's array.
  deltas.emplace_back(delta, delta + 16);
  return true;
}
