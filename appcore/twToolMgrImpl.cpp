#include "twToolMgrImpl.h"

#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twStringConv.h"
#include "twTool.h"
#include "twWidget.h"

#include <cstdio>

namespace {

// Tools and widgets: the first module that offers an id keeps it, and a
// later module's object under a taken id is left untouched (not even told
// its id).
template <class Object>
void RegisterFirstOffers(twApp* app, const std::map<int, Object*>& offered, std::map<int, Object*>& registry)
{
  for (const auto& [id, object] : offered) {
    if (!object || registry.count(id))
      continue;
    try {
      object->SetApp(app);
      object->SetID(id);
    } catch (...) {
      continue;
    }
    registry[id] = object;
  }
}

}  // namespace

twToolMgrImpl::twToolMgrImpl(twApp* app, const std::wstring& pluginFolder) : app_(app)
{
  if (pluginFolder.empty())
    return;
  const std::wstring folder = pluginFolder + L"/Plugins";
  std::printf("ToolMgr search: %s/tw*.so\n", twWideToUtf8(folder).c_str());
  // One pass: each module is asked for its tools, then for its widgets.
  for (const std::wstring& path : twListPlugins(folder)) {
    const std::string shown = twWideToUtf8(path);
    const auto* tools = static_cast<twToolMap*>(twLoadPluginEntry(path, "GetToolMap"));
    if (tools && !tools->empty()) {
      std::printf("Get Tool: %s\n", shown.c_str());
      RegisterFirstOffers(app_, *tools, tools_);
    }
    const auto* widgets = static_cast<twWidgetMap*>(twLoadPluginEntry(path, "GetWidgetMap"));
    if (widgets && !widgets->empty()) {
      std::printf("Get Widget: %s\n", shown.c_str());
      RegisterFirstOffers(app_, *widgets, widgets_);
    }
  }
}

twWidget* twToolMgrImpl::GetWidget(int widgetId)
{
  const auto it = widgets_.find(widgetId);
  return it == widgets_.end() ? nullptr : it->second;
}

void twToolMgrImpl::Start(int) {}
bool twToolMgrImpl::HasPendingWork() { return false; }
void twToolMgrImpl::Clear() {}
bool twToolMgrImpl::SetTool(int, bool, int) { return false; }
twTool* twToolMgrImpl::GetCurrentTool() { return nullptr; }
int twToolMgrImpl::GetCurrentToolID() { return -1; }
bool twToolMgrImpl::Commit() { return false; }
bool twToolMgrImpl::Undo(bool) { return false; }

bool twToolMgrImpl::OnMouseButton(int, int, twVec2f) { return false; }
bool twToolMgrImpl::OnMouseDrag(twVec2f) { return false; }
bool twToolMgrImpl::OnMouseMotion(twVec2f) { return false; }
bool twToolMgrImpl::OnMouseWheel(int) { return false; }
bool twToolMgrImpl::OnMouseLeave() { return false; }
bool twToolMgrImpl::On3DMouseButton(int, int, twVec3f) { return false; }
bool twToolMgrImpl::On3DMouseDrag(twVec3f) { return false; }
bool twToolMgrImpl::On3DMouseMotion(twVec3f) { return false; }
bool twToolMgrImpl::OnDevice(int, int, int) { return false; }
bool twToolMgrImpl::OnKey(int, int) { return false; }

bool twToolMgrImpl::OnTaskRequest(int, twTaskData*, bool) { return false; }
bool twToolMgrImpl::PostEvent(int, twTaskData*, int) { return false; }
bool twToolMgrImpl::SyncWidget() { return false; }
bool twToolMgrImpl::BeforeFlagChange(int, int) { return false; }
bool twToolMgrImpl::AfterFlagChange(int, int) { return false; }
bool twToolMgrImpl::Update() { return false; }
void twToolMgrImpl::OnViewChanged() {}
int twToolMgrImpl::GetMouseButtonState(int) { return 0; }
int twToolMgrImpl::GetModifierKeyState(int) { return 0; }
void twToolMgrImpl::ResetModifierKeyStates() {}
void twToolMgrImpl::PushFileLoadingTool() {}
void twToolMgrImpl::PopFileLoadingTool() {}
bool twToolMgrImpl::BeginSave() { return false; }
bool twToolMgrImpl::EndSave() { return false; }
int twToolMgrImpl::SaveState(int) { return -1; }
void twToolMgrImpl::SetState(int) {}
void twToolMgrImpl::DeleteState(int) {}
