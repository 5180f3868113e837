#pragma once
// The kernel's display manager.  Its constructor takes the cameras from the
// first module of Plugins that offers any, and registers every module's
// shaders: a later module's shader replaces an earlier one under the same
// id.

#include "twDisplayMgr.h"

#include <map>
#include <string>
#include <vector>

class twApp;

// Besides discovery and the shader lookups, the operations answer neutrally
// until their work is built.
class twDisplayMgrImpl : public twDisplayMgr {
public:
  // An empty plug-in folder (no root found) registers nothing.
  twDisplayMgrImpl(twApp* app, const std::wstring& pluginFolder);

  void BuildPipeline(int unused) override;
  bool HasPendingWork() override;
  void Clear() override;
  bool OpenDisplay(void* deviceContext, uintptr_t window, int viewId, int contextMode) override;
  bool CloseDisplay(int viewId) override;
  bool OnResize(int viewId, int cx, int cy) override;
  void OnShow(int viewId, bool show) override;
  bool Redraw(int viewId) override;
  bool PrintDisplay(int unused, int printArg1, int printArg2, int width, int height) override;
  void RequestRedraw(int viewId) override;
  void ResetRedraw(int viewId) override;
  void InvalidateCameras(int viewId) override;
  bool HasPendingRedraw(int viewId) override;
  void OnTimer(int viewId) override;
  uint32_t CreateTexture(twImage* image, int unused, bool tiled) override;
  bool IsTexture(uint32_t textureName, int unused) override;
  bool DeleteTexture(int viewId, uint32_t textureName) override;
  int GetActiveViewWidth() override;
  int GetActiveViewHeight() override;
  void SetActiveView(int viewId) override;
  int GetNumViews() override;
  int GetNumVisibleViews() override;
  bool IsViewVisible(int viewId) override;
  int SaveState(int stateId) override;
  void SetState(int stateId) override;
  void DeleteState(int stateId) override;
  bool HasShader(int shaderId) override;
  twShader* GetShader(int shaderId) override;
  void ClearPass(int passId) override;
  bool HasPass(int passId) override;
  int NewPassId() override;
  twPassList* GetPassList(int passId) override;
  void SetPassList(int passId, const twPassList* list) override;
  int GetRedrawMode() override;
  void SetRedrawMode(int passId) override;
  void ActivateContext(int viewId, void* deviceContext) override;
  int GetActiveView() override;
  twShaderDataContext* GetActiveViewInfo() override;
  twShaderDataContext* GetViewInfo(int viewId) override;
  twCamera* GetActiveCamera() override;
  twCamera* GetCamera(int viewId) override;

  // Not in the shared interface: the hosts' view-layout requests.
  bool OnlyViewVisible(int viewId);
  bool AllViewsVisible();

  // The cameras of the one module that supplied them, in its order.
  const std::vector<twCamera*>& Cameras() const { return cameras_; }
  const std::map<int, twShader*>& Shaders() const { return shaders_; }

private:
  void FindCameras(const std::wstring& folder, const std::vector<std::wstring>& modules);
  void RegisterShaders(const std::wstring& folder, const std::vector<std::wstring>& modules);

  twApp* app_;
  std::vector<twCamera*> cameras_;
  std::map<int, twShader*> shaders_;
};
