#pragma once
// The kernel's display manager.  Its constructor takes the cameras from the
// first module of Plugins that offers any, and registers every module's
// shaders: a later module's shader replaces an earlier one under the same
// id.

#include "twCameraState.h"
#include "twDisplayMgr.h"
#include "twPluginObjects.h"
#include "twRenderPipeline.h"
#include "twShader.h"
#include "twShaderDataContext.h"

#include <array>
#include <mutex>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

class twApp;
class twTool;

// Four views at most, each with its camera, its view record and its queue
// of redraw requests.  Views draw only with the application lock taken
// without waiting; a draw that cannot take it is queued for the timer.
class twDisplayMgrImpl : public twDisplayMgr {
public:
  // An empty plug-in folder (no root found) registers nothing.
  twDisplayMgrImpl(twApp* app, const std::wstring& pluginFolder);
  // Deletes the contexts of views the host left open.
  ~twDisplayMgrImpl() override;
  twDisplayMgrImpl(const twDisplayMgrImpl&) = delete;
  twDisplayMgrImpl& operator=(const twDisplayMgrImpl&) = delete;

  static constexpr int kMaxViews = 4;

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

  // Whether viewId names one of the view records.
  static bool IsViewId(int viewId) { return viewId >= 0 && viewId < kMaxViews; }

private:
  // A queued redraw: the pass to draw and 0, or -5 for a request that also
  // refreshes the camera and the current tool.
  using Request = std::pair<int, int>;

  void FindCameras(const std::wstring& folder, const std::vector<std::wstring>& modules);
  void RegisterShaders(const std::wstring& folder, const std::vector<std::wstring>& modules);
  bool MakeCurrent(int viewId);
  void Queue(int viewId, int passId, int argument);
  // The current pass on the active view, with the tool's and the status
  // text's drawing; false when nothing could be drawn.
  bool DrawView();
  // A given pass on the active view.
  bool DrawPass(int passId);
  bool Draw(int passId, bool asView);
  void DrawStatusText();
  bool IsLightDrawing() const;
  twTool* CurrentTool();
  void InvalidateImages();

  twApp* app_;
  bool opened_ = false;
  int singleView_ = -1;
  // The shaders the modules handed over and the standard passes' records
  // are the display manager's; the cameras stay their module's.
  twPluginObjects<twShader> owned_shaders_;
  twRenderPipeline pipeline_;
  std::map<int, twPassList> passes_;
  std::map<int, twShader*> shaders_;
  int currentPass_ = -1;
  int activeView_ = -1;
  std::array<twShaderDataContext, kMaxViews> views_;
  std::vector<twCamera*> cameras_;
  std::vector<std::map<int, twCameraState>> cameraStates_;
  // Texture names wait for their view's next timer call, with the serial
  // of the context they belong to: a name of a context that has gone since
  // is dropped, never deleted in the view's new context.  Workers queue
  // while the view thread deletes, hence the lock.
  struct QueuedTexture {
    uint32_t name = 0;
    uint32_t contextSerial = 0;
  };
  std::mutex texturesLock_;
  std::map<int, std::vector<QueuedTexture>> texturesToDelete_;
  std::array<bool, kMaxViews> needsRedraw_{};
  std::array<bool, kMaxViews> shown_{};
  std::array<std::deque<Request>, 10> requests_;
};
