// The widget tests' module, kept out of the program's plug-in folder: one
// tool on the widget tool base per registered widget, under
// WidgetTestTool::kFirstToolId + the widget id, and a pixel widget of its
// own (WidgetTestPixelWidget::kWidgetId) with its tool, which test the
// tool base apart from the module's widgets.

#include "WidgetTestPixelWidget.h"
#include "WidgetTestTool.h"
#include "twPluginMaps.h"
#include "twVersion.h"

#include <map>

namespace {

std::map<int, WidgetTestTool*>& Tools()
{
  static std::map<int, WidgetTestTool*> tools;
  return tools;
}

}  // namespace

TW_EXPORT twToolMap* GetToolMap()
{
  static twToolMap tools;
  for (int widgetId : {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, WidgetTestPixelWidget::kWidgetId}) {
    auto* tool = new WidgetTestTool(widgetId);
    tools[WidgetTestTool::kFirstToolId + widgetId] = tool;
    Tools()[WidgetTestTool::kFirstToolId + widgetId] = tool;
  }
  return &tools;
}

TW_EXPORT twWidgetMap* GetWidgetMap()
{
  static twWidgetMap widgets;
  widgets[WidgetTestPixelWidget::kWidgetId] = new WidgetTestPixelWidget;
  return &widgets;
}

// The tool the module made under the id, for tests to read its deltas.
TW_EXPORT WidgetTestTool* WidgetTestToolFor(int toolId)
{
  auto it = Tools().find(toolId);
  return it == Tools().end() ? nullptr : it->second;
}
