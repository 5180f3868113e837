/*
 * Draws a group of widgets by passing each member record to the shader registered under its id.
 * Members without a record or a registered shader are skipped, and the rest are still drawn.
 */
#include "twMultiPlaneWidgetShader.h"

#include "twDisplayMgr.h"
#include "twPlaneLikeWidgetShader.h"
#include "twShaderDataMultiPlaneWidget.h"

#include <cstddef>

void twMultiPlaneWidgetShader::Draw(twShaderData* data, int)
{
  auto* record = dynamic_cast<twShaderDataMultiPlaneWidget*>(data);
  twDisplayMgr* display = GetDisplayMgr();
  if (!record || !record->enabled || !display)
    return;
  // A negative count becomes 0 here; cast directly, -1 would turn into a huge size_t.
  const size_t count = record->count > 0 ? static_cast<size_t>(record->count) : 0;
  for (size_t i = 0; i < count && i < record->members.size(); ++i) {
    const twShaderDataMultiPlaneWidget::Member& member = record->members[i];
    // A member naming the multi-plane record itself would never end.
    if (!member.record || member.record == data)
      continue;
    twShader* shader = display->GetShader(member.record->shaderId);
    if (!shader)
      continue;
    // This overload carries the member widget along. Without it the shader would look up one
    // widget by its own WidgetId() for every member.
    if (auto* widgetShader = dynamic_cast<twPlaneLikeWidgetShader*>(shader))
      widgetShader->Draw(member.record, member.widget);
    else
      shader->Draw(member.record, member.record->drawFlags);
  }
}
