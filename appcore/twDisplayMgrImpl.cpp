#include "twDisplayMgrImpl.h"

#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twShader.h"
#include "twStringConv.h"

#include <cstdio>

twDisplayMgrImpl::twDisplayMgrImpl(twApp* app, const std::wstring& pluginFolder) : app_(app)
{
  if (pluginFolder.empty())
    return;
  const std::wstring folder = pluginFolder + L"/Plugins";
  const std::vector<std::wstring> modules = twListPlugins(folder);
  FindCameras(folder, modules);
  RegisterShaders(folder, modules);
}

void twDisplayMgrImpl::FindCameras(const std::wstring& folder, const std::vector<std::wstring>& modules)
{
  std::printf("Search Camera: %s/tw*.so\n", twWideToUtf8(folder).c_str());
  // Only one module supplies the cameras: the search ends at the first
  // answer, so later camera modules are never even asked.
  for (const std::wstring& path : modules) {
    const auto* cameras = static_cast<twCameraList*>(twLoadPluginEntry(path, "GetCamera"));
    if (!cameras)
      continue;
    std::printf("Get Camera: %s\n", twWideToUtf8(path).c_str());
    cameras_ = *cameras;
    return;
  }
}

void twDisplayMgrImpl::RegisterShaders(const std::wstring& folder, const std::vector<std::wstring>& modules)
{
  std::printf("Search Shader: %s/tw*.so\n", twWideToUtf8(folder).c_str());
  for (const std::wstring& path : modules) {
    const auto* shaders = static_cast<twShaderMap*>(twLoadPluginEntry(path, "GetShaderMap"));
    if (!shaders || shaders->empty())
      continue;
    std::printf("Get Shader: %s\n", twWideToUtf8(path).c_str());
    // A later module overrides a shader id; the replaced shader has been set
    // up all the same and stays alive in its module.
    for (const auto& [id, shader] : *shaders) {
      if (!shader)
        continue;
      try {
        shader->SetApp(app_);
        shader->SetShaderId(id);
      } catch (...) {
        continue;
      }
      shaders_[id] = shader;
    }
  }
}

bool twDisplayMgrImpl::HasShader(int shaderId) { return shaders_.count(shaderId) != 0; }

twShader* twDisplayMgrImpl::GetShader(int shaderId)
{
  const auto it = shaders_.find(shaderId);
  return it == shaders_.end() ? nullptr : it->second;
}

void twDisplayMgrImpl::BuildPipeline(int) {}
bool twDisplayMgrImpl::HasPendingWork() { return false; }
void twDisplayMgrImpl::Clear() {}
bool twDisplayMgrImpl::OpenDisplay(void*, uintptr_t, int, int) { return false; }
bool twDisplayMgrImpl::CloseDisplay(int) { return false; }
bool twDisplayMgrImpl::OnResize(int, int, int) { return false; }
void twDisplayMgrImpl::OnShow(int, bool) {}
bool twDisplayMgrImpl::Redraw(int) { return false; }
bool twDisplayMgrImpl::PrintDisplay(int, int, int, int, int) { return false; }
void twDisplayMgrImpl::RequestRedraw(int) {}
void twDisplayMgrImpl::ResetRedraw(int) {}
void twDisplayMgrImpl::InvalidateCameras(int) {}
bool twDisplayMgrImpl::HasPendingRedraw(int) { return false; }
void twDisplayMgrImpl::OnTimer(int) {}
uint32_t twDisplayMgrImpl::CreateTexture(twImage*, int, bool) { return 0; }
bool twDisplayMgrImpl::IsTexture(uint32_t, int) { return false; }
bool twDisplayMgrImpl::DeleteTexture(int, uint32_t) { return false; }
int twDisplayMgrImpl::GetActiveViewWidth() { return 0; }
int twDisplayMgrImpl::GetActiveViewHeight() { return 0; }
void twDisplayMgrImpl::SetActiveView(int) {}
int twDisplayMgrImpl::GetNumViews() { return 0; }
int twDisplayMgrImpl::GetNumVisibleViews() { return 0; }
bool twDisplayMgrImpl::IsViewVisible(int) { return false; }
int twDisplayMgrImpl::SaveState(int) { return -1; }
void twDisplayMgrImpl::SetState(int) {}
void twDisplayMgrImpl::DeleteState(int) {}
void twDisplayMgrImpl::ClearPass(int) {}
bool twDisplayMgrImpl::HasPass(int) { return false; }
int twDisplayMgrImpl::NewPassId() { return -1; }
twPassList* twDisplayMgrImpl::GetPassList(int) { return nullptr; }
void twDisplayMgrImpl::SetPassList(int, const twPassList*) {}
int twDisplayMgrImpl::GetRedrawMode() { return -1; }
void twDisplayMgrImpl::SetRedrawMode(int) {}
void twDisplayMgrImpl::ActivateContext(int, void*) {}
int twDisplayMgrImpl::GetActiveView() { return -1; }
twShaderDataContext* twDisplayMgrImpl::GetActiveViewInfo() { return nullptr; }
twShaderDataContext* twDisplayMgrImpl::GetViewInfo(int) { return nullptr; }
twCamera* twDisplayMgrImpl::GetActiveCamera() { return nullptr; }
twCamera* twDisplayMgrImpl::GetCamera(int) { return nullptr; }
bool twDisplayMgrImpl::OnlyViewVisible(int) { return false; }
bool twDisplayMgrImpl::AllViewsVisible() { return false; }
