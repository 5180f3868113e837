/*
 * Finds the scale widget, checks that it may be shown and hands the drawing to the translation
 * gizmo's shader, with the drag's factors to stretch the handles.
 */
#include "twScaleWidgetShader.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twScaleWidget.h"
#include "twShaderDataScaleWidget.h"
#include "twToolMgr.h"
#include "twTranslationWidgetShader.h"

void twScaleWidgetShader::Draw(twShaderData* data, int) { Draw(data, static_cast<twWidget*>(nullptr)); }

void twScaleWidgetShader::Draw(twShaderData* record, twWidget* given)
{
  if (!app_ || !dynamic_cast<twShaderDataScaleWidget*>(record) || !record->enabled)
    return;
  twWidget* widget = given;
  if (!widget && app_->GetToolMgr())
    widget = app_->GetToolMgr()->GetWidget(kWidgetId);
  // A widget of another type gives null, which the test below treats like a missing one.
  auto* scale = dynamic_cast<twScaleWidget*>(widget);
  auto* data = scale ? dynamic_cast<twScaleWidgetData*>(scale->GetWidgetData()) : nullptr;
  twDisplayMgr* display = GetDisplayMgr();
  twCamera* camera = display ? display->GetActiveCamera() : nullptr;
  if (!data || !data->shown || !camera)
    return;
  // Passing the layout that Pick also uses ties the drawn handles to the ones the mouse can hit.
  twTranslationWidgetShader::DrawGizmo(camera, display->GetActiveViewWidth(), display->GetActiveViewHeight(), *scale,
                                       drawing_, twScaleWidget::LastLayout(), data->factors, true);
}
