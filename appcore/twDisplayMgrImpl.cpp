/*
 * Runs up to four OpenGL views and draws them by handing the records of a pass list to shaders
 * found by id. Cameras and shaders come from plug-in modules at construction; shader 0 then has to
 * supply a view's context when the view opens. Drawing works on the active view, either at once
 * through Redraw or later through a per-view queue, from which each timer call takes at most one
 * request. Draws need a visible active view and the application lock, so a caller activates the
 * view first. Texture deletion is queued per view as well and carried out in the timer call, where
 * the right context is current.
 */
#include "twDisplayMgrImpl.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twFrontBuffer.h"
#include "twGLContext.h"
#include "twImage.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twRenderPipeline.h"
#include "twShader.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataScreenAxis.h"
#include "twStringConv.h"
#include "twTool.h"
#include "twToolMgr.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

namespace {

// Indexed by a camera's position in the module's list: the third camera, index 2, gets type 6.
constexpr int kStandardViewTypes[twDisplayMgrImpl::kMaxViews] = {0, 2, 6, 4};
constexpr int kFirstOpenPass = 0x10000004;
constexpr int kEmptyScenePass = 0x10000001;
constexpr int kPrintPass = 0x10000011;
// One above the print pass, so that ids counted up from here cannot meet any of the three passes
// named above.
constexpr int kFirstFreePass = 0x10000012;
// Used in two places: as the argument of Redraw, and as the second half of a queued request, where
// OnTimer recognises it.
constexpr int kRefreshRequest = -5;
#ifndef GL_TEXTURE_RECTANGLE
constexpr GLenum GL_TEXTURE_RECTANGLE = 0x84F5;
#endif

twGLContext* ContextOf(const twShaderDataContext& view)
{
  return static_cast<twGLContext*>(view.renderContext);
}

// The view's context goes, and the front-buffer copy whose texture it
// owned with it.
void DeleteContext(twShaderDataContext& view)
{
  // The destructor calls this for all four records, so the context pointer may be null here.
  twGLDeleteContext(ContextOf(view));
  view.renderContext = nullptr;
  // Serial 0 means no context: DeleteTexture queues nothing for such a view and OnTimer deletes
  // nothing in it.
  view.contextSerial = 0;
  twFrontBuffer::Forget(&view);
}

// Releases the application lock taken with LockNoBlock, also when a shader
// throws.
class NoBlockLock {
public:
  explicit NoBlockLock(twApp* app) : app_(app), locked_(app->LockNoBlock()) {}
  ~NoBlockLock()
  {
    if (locked_)
      app_->Unlock();
  }
  // A copy would release the same lock a second time.
  NoBlockLock(const NoBlockLock&) = delete;
  NoBlockLock& operator=(const NoBlockLock&) = delete;
  explicit operator bool() const { return locked_; }

private:
  twApp* app_;
  bool locked_;
};

}  // namespace

twDisplayMgrImpl::twDisplayMgrImpl(twApp* app, const std::wstring& pluginFolder) : app_(app)
{
  // With every view marked, the first timer call that finds a view visible and its queue empty
  // draws it. Visibility starts off and comes with OnShow, OnResize or the layout calls.
  needsRedraw_.fill(true);
  shown_.fill(false);
  if (pluginFolder.empty())
    return;
  const std::wstring folder = pluginFolder + L"/Plugins";
  const std::vector<std::wstring> modules = twListPlugins(folder);
  FindCameras(folder, modules);
  RegisterShaders(folder, modules);
}

twDisplayMgrImpl::~twDisplayMgrImpl()
{
  for (twShaderDataContext& view : views_)
    DeleteContext(view);
}

void twDisplayMgrImpl::FindCameras(const std::wstring& folder, const std::vector<std::wstring>& modules)
{
  std::printf("Search Camera: %s/tw*.so\n", twWideToUtf8(folder).c_str());
  // Only one module supplies the cameras: the search ends at the first
  // answer, so later camera modules are never even asked.
  for (const std::wstring& path : modules) {
    // Only a null answer moves the search on. A module that returns an empty list still ends it,
    // and the manager then has no cameras.
    const auto* cameras = twLoadPluginEntry<twCameraList>(path, "GetCamera");
    if (!cameras)
      continue;
    std::printf("Get Camera: %s\n", twWideToUtf8(path).c_str());
    // There are four view records; further cameras would have no view, and
    // a gap ends the list so that no camera moves to another view.
    for (twCamera* camera : *cameras) {
      // A list of camera, camera, null, camera therefore yields two cameras.
      if (!camera || cameras_.size() == kMaxViews)
        break;
      cameras_.push_back(camera);
    }
    for (size_t i = 0; i < cameras_.size(); ++i) {
      cameras_[i]->SetApp(app_);
      cameras_[i]->Update();
      cameras_[i]->SetViewType(kStandardViewTypes[i]);
      cameras_[i]->Update();
    }
    // One map of saved states per camera; SaveState and SetState use the camera's index here
    // without a check, so both vectors must keep the same length.
    cameraStates_.resize(cameras_.size());
    return;
  }
}

void twDisplayMgrImpl::RegisterShaders(const std::wstring& folder, const std::vector<std::wstring>& modules)
{
  std::printf("Search Shader: %s/tw*.so\n", twWideToUtf8(folder).c_str());
  for (const std::wstring& path : modules) {
    const auto* shaders = twLoadPluginEntry<twShaderMap>(path, "GetShaderMap");
    if (!shaders || shaders->empty())
      continue;
    std::printf("Get Shader: %s\n", twWideToUtf8(path).c_str());
    // A later module overrides a shader id; the replaced shader has been set
    // up all the same and is deleted with the others.
    owned_shaders_.AdoptAll(*shaders);
    for (const auto& [id, shader] : *shaders) {
      if (!shader)
        continue;
      // A shader that throws during set-up is not registered, so an earlier module's shader under
      // that id stays in use.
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

void twDisplayMgrImpl::BuildPipeline(int) { pipeline_.Build(passes_); }

// Turns true with the first OpenDisplay for a valid view id, even one that gets no context, and
// stays true after CloseDisplay.
bool twDisplayMgrImpl::HasPendingWork() { return opened_; }

void twDisplayMgrImpl::Clear()
{
  for (twCamera* camera : cameras_)
    camera->Update();
  // Empties each camera's map but keeps the maps themselves, since SaveState relies on there being
  // one per camera.
  for (auto& states : cameraStates_)
    states.clear();
  RequestRedraw(-1);
}

// --- Views --------------------------------------------------------------------------------

bool twDisplayMgrImpl::MakeCurrent(int viewId)
{
  // Indexes without a check: callers test the id with IsViewId first.
  return twGLMakeCurrent(ContextOf(views_[viewId]));
}

bool twDisplayMgrImpl::OpenDisplay(void* deviceContext, uintptr_t window, int viewId, int contextMode)
{
  if (!IsViewId(viewId))
    return false;
  needsRedraw_.fill(true);
  // Only a pass not yet chosen is replaced; one set earlier through SetRedrawMode survives the
  // opening of further views.
  if (currentPass_ == -1)
    currentPass_ = kFirstOpenPass;
  opened_ = true;
  // Set before shader 0 runs, so GetActiveViewInfo already returns this record during its Draw.
  activeView_ = viewId;
  twShaderDataContext& view = views_[viewId];
  // A view opened again gets a fresh context: the old one must not leak.
  if (view.renderContext)
    DeleteContext(view);
  view.contextMode = contextMode;
  view.window = window;
  view.deviceContext = deviceContext;
  view.initialised = 0;
  // The record has no context at this point, so shader 0 must put one into it. Without that
  // shader, or if it leaves the pointer null, the open fails and false is returned.
  if (twShader* init = GetShader(0))
    init->Draw(&view, 0);

  bool opened = false;
  if (view.renderContext) {
    // An offscreen view draws into its own surface, which stands in for the
    // device the host would have given.
    if (!view.deviceContext && twGLIsOffscreen(ContextOf(view)))
      view.deviceContext = view.renderContext;
    MakeCurrent(viewId);
    OnResize(viewId, view.width, view.height);
    OnShow(viewId, true);
    opened = true;
  } else {
    view.deviceContext = nullptr;
    view.renderContext = nullptr;
    view.contextSerial = 0;
  }
  // Requests from before the opening are dropped; needsRedraw_, set above, still makes the timer
  // draw the view.
  requests_[viewId].clear();
  return opened;
}

// An unknown id counts as closed already and returns true.
bool twDisplayMgrImpl::CloseDisplay(int viewId)
{
  if (!IsViewId(viewId))
    return true;
  requests_[viewId].clear();
  twShaderDataContext& view = views_[viewId];
  // Names queued for deletion went with the context.
  {
    std::lock_guard<std::mutex> guard(texturesLock_);
    texturesToDelete_[viewId].clear();
  }
  // Only this view's own context goes; another view's context that happens
  // to be current stays alive.
  DeleteContext(view);
  view.deviceContext = nullptr;
  // No view is active after any close, whichever view was closed. Draws refuse until
  // ActivateContext or SetActiveView names one.
  activeView_ = -1;
  // A size of -1 makes IsViewVisible fail and lets the next real size count as a change in
  // OnResize, even if it equals the one before the close.
  view.width = -1;
  view.height = -1;
  if (twDataBaseMgr* database = app_->GetDataBaseMgr())
    if (tw2DImageMgr* images = database->Get2DImageMgr())
      images->ReleaseViewTextures(viewId);
  return true;
}

bool twDisplayMgrImpl::OnResize(int viewId, int cx, int cy)
{
  if (!IsViewId(viewId))
    return true;
  twShaderDataContext& view = views_[viewId];
  // Must come before the early return below: a call with an unchanged size can still show a view
  // again. A size of 0 by 0 hides it.
  shown_[viewId] = cx > 0 && cy > 0;
  if (view.width == cx && view.height == cy)
    return true;
  view.width = cx;
  view.height = cy;
  // An offscreen view has no window to follow: its surface takes the size.
  if (cx > 0 && cy > 0 && view.renderContext && twGLIsOffscreen(ContextOf(view)))
    twGLResizeOffscreen(ContextOf(view), cx, cy);
  if (twCamera* camera = GetCamera(viewId))
    camera->SetViewportSize(cx, cy);
  if (twDataBaseMgr* database = app_->GetDataBaseMgr())
    if (tw2DImageMgr* images = database->Get2DImageMgr())
      for (int layer = 0; layer <= 6; ++layer)
        images->DropCachedTexture(viewId, layer);
  if (twTool* tool = CurrentTool()) {
    tool->Suspend();
    tool->Resume();
  }
  // Only marks the view; the drawing waits for a timer call that finds the view's queue empty.
  needsRedraw_[viewId] = true;
  return true;
}

void twDisplayMgrImpl::OnShow(int viewId, bool show)
{
  if (twDataBaseMgr* database = app_->GetDataBaseMgr())
    if (tw2DImageMgr* images = database->Get2DImageMgr())
      images->InvalidateActiveMeshTextures(8);
  if (IsViewId(viewId))
    shown_[viewId] = show;
}

// Makes a view active and its context current. A null device for a view with a window only
// releases the current context and leaves activeView_ as it was.
void twDisplayMgrImpl::ActivateContext(int viewId, void* deviceContext)
{
  if (!IsViewId(viewId)) {
    if (!deviceContext)
      twGLMakeCurrent(nullptr);
    return;
  }
  twShaderDataContext& view = views_[viewId];
  // An offscreen view has no device of the host: its own surface stands in.
  const bool offscreen = view.renderContext && twGLIsOffscreen(ContextOf(view));
  if (!deviceContext && !offscreen) {
    twGLMakeCurrent(nullptr);
    return;
  }
  // The host's device is ignored for an offscreen view, which keeps the surface OpenDisplay gave
  // it.
  if (offscreen)
    deviceContext = view.deviceContext;
  // All three conditions are needed: the view may still be the active one while another context
  // has been made current in the meantime.
  if (activeView_ == viewId && view.deviceContext == deviceContext && twGLIsCurrent(ContextOf(view)))
    return;
  activeView_ = viewId;
  view.deviceContext = deviceContext;
  MakeCurrent(viewId);
}

int twDisplayMgrImpl::GetActiveView() { return activeView_; }

twShaderDataContext* twDisplayMgrImpl::GetActiveViewInfo() { return GetViewInfo(activeView_); }

twShaderDataContext* twDisplayMgrImpl::GetViewInfo(int viewId)
{
  return IsViewId(viewId) ? &views_[viewId] : nullptr;
}

twCamera* twDisplayMgrImpl::GetActiveCamera() { return GetCamera(activeView_); }

twCamera* twDisplayMgrImpl::GetCamera(int viewId)
{
  // Bounded by the cameras loaded, not by the four views: with two cameras, view 3 is a valid view
  // but has none.
  return viewId >= 0 && viewId < static_cast<int>(cameras_.size()) ? cameras_[viewId] : nullptr;
}

// Gives 0 when no view is active, but the record's own value otherwise, which is -1 after
// CloseDisplay.
int twDisplayMgrImpl::GetActiveViewWidth() { return IsViewId(activeView_) ? views_[activeView_].width : 0; }
int twDisplayMgrImpl::GetActiveViewHeight() { return IsViewId(activeView_) ? views_[activeView_].height : 0; }
// Neither checks the id nor switches the context; ActivateContext does both.
void twDisplayMgrImpl::SetActiveView(int viewId) { activeView_ = viewId; }
int twDisplayMgrImpl::GetNumViews() { return static_cast<int>(cameras_.size()); }

int twDisplayMgrImpl::GetNumVisibleViews()
{
  // For this application type the answer follows the layout alone, 4 or 1, whatever the sizes and
  // shown flags say.
  if (app_->GetAppType() == 100)
    return singleView_ == -1 ? 4 : 1;
  int visible = 0;
  for (int i = 0; i < kMaxViews; ++i)
    visible += IsViewVisible(i);
  return visible;
}

bool twDisplayMgrImpl::IsViewVisible(int viewId)
{
  // If no view is active either, the id stays -1 and the IsViewId test below rejects it before any
  // array is indexed.
  if (viewId == -1)
    viewId = activeView_;
  return IsViewId(viewId) && shown_[viewId] && views_[viewId].width > 0 && views_[viewId].height > 0;
}

bool twDisplayMgrImpl::OnlyViewVisible(int viewId)
{
  // An id outside 0 to 3 hides all four views. The id is kept only for the count in
  // GetNumVisibleViews.
  singleView_ = viewId;
  for (int i = 0; i < kMaxViews; ++i)
    shown_[i] = i == viewId;
  return true;
}

bool twDisplayMgrImpl::AllViewsVisible()
{
  singleView_ = -1;
  shown_.fill(true);
  return true;
}

// --- Camera states -------------------------------------------------------------------------

int twDisplayMgrImpl::SaveState(int stateId)
{
  for (size_t i = 0; i < cameras_.size(); ++i)
    cameraStates_[i][stateId] = cameras_[i]->GetState();
  return stateId;
}

// A camera with no state under this id stays as it is. No redraw is requested here; that is left
// to the caller.
void twDisplayMgrImpl::SetState(int stateId)
{
  for (size_t i = 0; i < cameras_.size(); ++i)
    if (const auto it = cameraStates_[i].find(stateId); it != cameraStates_[i].end())
      cameras_[i]->SetState(it->second);
}

void twDisplayMgrImpl::DeleteState(int stateId)
{
  for (auto& states : cameraStates_)
    states.erase(stateId);
}

// --- Passes --------------------------------------------------------------------------------

void twDisplayMgrImpl::ClearPass(int passId)
{
  // The emptied pass stays in the map, so HasPass still reports it and NewPassId does not hand out
  // its id.
  if (const auto it = passes_.find(passId); it != passes_.end())
    it->second.clear();
}

bool twDisplayMgrImpl::HasPass(int passId) { return passes_.count(passId) != 0; }

// Finds a free id but does not reserve it: two calls in a row return the same one unless
// GetPassList or SetPassList creates the pass in between. With 0x10000012 and 0x10000013 taken,
// the result is 0x10000014.
int twDisplayMgrImpl::NewPassId()
{
  int id = kFirstFreePass;
  while (passes_.count(id))
    ++id;
  return id;
}

// Creates an empty pass when the id is unknown, so the result is not null. The pointer stays valid
// while other passes are added, because std::map does not move its elements.
twPassList* twDisplayMgrImpl::GetPassList(int passId) { return &passes_[passId]; }

void twDisplayMgrImpl::SetPassList(int passId, const twPassList* list)
{
  if (list)
    passes_[passId] = *list;
  else
    passes_[passId].clear();
}

int twDisplayMgrImpl::GetRedrawMode() { return currentPass_; }
void twDisplayMgrImpl::SetRedrawMode(int passId) { currentPass_ = passId; }

// --- Drawing -------------------------------------------------------------------------------

twTool* twDisplayMgrImpl::CurrentTool()
{
  twToolMgr* tools = app_->GetToolMgr();
  return tools ? tools->GetCurrentTool() : nullptr;
}

bool twDisplayMgrImpl::IsLightDrawing() const
{
  // Views 1 and 2 each have their own flag; views 0 and 3 are never drawn light.
  return (activeView_ == 1 && app_->GetBooleanFlag(0x1015D)) || (activeView_ == 2 && app_->GetBooleanFlag(0x1015E));
}

void twDisplayMgrImpl::DrawStatusText()
{
  if (!app_->GetBooleanFlag(0x1014C) && app_->GetAppType() != 100)
    return;
  if (twShader* messages = GetShader(3))
    messages->Draw(nullptr, 0);
}

void twDisplayMgrImpl::InvalidateImages()
{
  if (twDataBaseMgr* database = app_->GetDataBaseMgr())
    if (tw2DImageMgr* images = database->Get2DImageMgr())
      images->InvalidateMeshTextures(8);
}

// Unlike DrawPass, this swallows exceptions from shaders, replaces pass -1 and switches
// screen-axis records to draw mode. An exception in DrawPass reaches the caller.
bool twDisplayMgrImpl::DrawView() { return Draw(currentPass_, true); }
bool twDisplayMgrImpl::DrawPass(int passId) { return Draw(passId, false); }

bool twDisplayMgrImpl::Draw(int passId, bool asView)
{
  if (!IsViewVisible(activeView_))
    return false;
  NoBlockLock lock(app_);
  if (!lock)
    return false;
  const bool light = IsLightDrawing();
  // Pass -1, the value before any pass is chosen, is overwritten with the empty scene's records at
  // every such draw.
  if (asView && passId == -1 && passes_.count(kEmptyScenePass))
    passes_[-1] = passes_[kEmptyScenePass];
  // A shader may edit the pass lists while it draws: walk a copy.
  const auto found = passes_.find(passId);
  // The copy holds pointers, so the records themselves must outlive the draw. An unknown pass
  // counts as empty: the tools are still notified, the status text drawn and the view marked as
  // drawn.
  const twPassList records = found == passes_.end() ? twPassList() : found->second;
  for (twShaderData* record : records) {
    if (!record || (light && record->skipInLightMode) || !record->enabled)
      continue;
    twShader* shader = GetShader(record->shaderId);
    if (!shader)
      continue;
    if (!asView) {
      shader->Draw(record, record->drawFlags);
      continue;
    }
    if (auto* axis = dynamic_cast<twShaderDataScreenAxis*>(record))
      axis->drawMode = true;
    // One failing shader must not cost the rest of the frame.
    try {
      shader->Draw(record, record->drawFlags);
    } catch (...) {
    }
  }
  if (twToolMgr* tools = app_->GetToolMgr())
    tools->OnViewChanged();
  DrawStatusText();
  // Reached only when no exception got out, so a pass that throws in DrawPass leaves the view
  // marked for redrawing.
  needsRedraw_[activeView_] = false;
  return true;
}

// Equal requests are not merged: two calls mean two draws, in two timer calls.
void twDisplayMgrImpl::Queue(int viewId, int passId, int argument)
{
  // Only a view's own timer call serves its queue.
  if (IsViewId(viewId))
    requests_[viewId].push_back({passId, argument});
}

// The argument selects a mode. Any value from 0 up draws the active view now, whatever its number;
// -1 draws it now and queues the other visible views; -2 queues all visible ones. -3 and -4 act
// like -1 and -2 after invalidating the images. -5 invalidates them too, asks every camera to fit
// and queues refresh requests; lower values do nothing.
bool twDisplayMgrImpl::Redraw(int viewId)
{
  if (!IsViewVisible(activeView_))
    return false;
  if (viewId >= 0) {
    // The draw that follows replaces whatever was waiting for this view.
    requests_[activeView_].clear();
    if (!DrawView()) {
      // The draw failed, for instance because the lock was taken, so a timer call has to repeat
      // it.
      Queue(activeView_, currentPass_, 0);
      DrawStatusText();
    }
    return true;
  }
  if (viewId < -5)
    return true;
  if (viewId <= -3)
    InvalidateImages();
  if (viewId == kRefreshRequest) {
    for (twCamera* camera : cameras_)
      camera->SetFitRequest(true);
    for (int i = 0; i < kMaxViews; ++i)
      if (IsViewVisible(i))
        Queue(i, currentPass_, kRefreshRequest);
    return true;
  }
  const bool drawActive = viewId == -1 || viewId == -3;
  for (int i = 0; i < kMaxViews; ++i) {
    if (drawActive && i == activeView_) {
      if (!DrawView())
        Queue(i, currentPass_, 0);
    } else if (IsViewVisible(i)) {
      Queue(i, currentPass_, 0);
    }
  }
  return true;
}

void twDisplayMgrImpl::RequestRedraw(int viewId)
{
  if (viewId < 0) {
    for (int i = 0; i < kMaxViews; ++i)
      if (IsViewVisible(i))
        Queue(i, currentPass_, 0);
  } else if (IsViewVisible(viewId)) {
    // The request stores the pass that is current now; a later SetRedrawMode does not change it.
    Queue(viewId, currentPass_, 0);
  }
}

void twDisplayMgrImpl::ResetRedraw(int viewId)
{
  // Only -1 stands for all views here; other negative ids do nothing.
  if (viewId == -1) {
    for (int i = 0; i < kMaxViews; ++i) {
      requests_[i].clear();
      if (IsViewVisible(i))
        Queue(i, currentPass_, 0);
    }
  } else if (IsViewId(viewId)) {
    requests_[viewId].clear();
    // Queued without a visibility test: OnTimer leaves before taking a request while the view is
    // hidden, so it waits until the view is shown.
    Queue(viewId, currentPass_, 0);
  }
}

void twDisplayMgrImpl::InvalidateCameras(int viewId)
{
  if (viewId < 0) {
    for (twCamera* camera : cameras_)
      camera->SetFitRequest(true);
  } else if (twCamera* camera = GetCamera(viewId)) {
    camera->SetFitRequest(true);
  }
}

bool twDisplayMgrImpl::HasPendingRedraw(int viewId)
{
  if (!IsViewId(viewId))
    return false;
  const twShaderDataContext& view = views_[viewId];
  // Looks at redraws only: textures waiting for deletion do not count, and neither does
  // visibility.
  return view.deviceContext && view.renderContext && (!requests_[viewId].empty() || needsRedraw_[viewId]);
}

// Deletes the view's queued textures, then serves one request. The draws go to the active view, so
// the caller must have activated viewId, not merely made its context current.
void twDisplayMgrImpl::OnTimer(int viewId)
{
  if (viewId < 0 || !IsViewVisible(viewId))
    return;
  NoBlockLock lock(app_);
  if (!lock)
    return;
  std::vector<QueuedTexture> textures;
  {
    std::lock_guard<std::mutex> guard(texturesLock_);
    // Taking the whole list at once keeps the mutex short, so that workers can queue more names
    // while GL deletes these.
    textures.swap(texturesToDelete_[viewId]);
  }
  // The timer's caller made this view's context current.
  const uint32_t serial = views_[viewId].contextSerial;
  // A name queued under serial 3 is dropped if the view now has serial 4, where the same number
  // may belong to another texture. The IsTexture test matters because a deletion for all views
  // queues the name in contexts that may not have it.
  for (const QueuedTexture& texture : textures)
    if (texture.contextSerial == serial && serial != 0 && IsTexture(texture.name, 0))
      glDeleteTextures(1, &texture.name);

  // The draws below take the (recursive) lock once more.
  const twShaderDataContext& view = views_[viewId];
  if (!view.deviceContext || !view.renderContext)
    return;
  if (requests_[viewId].empty()) {
    if (needsRedraw_[viewId])
      DrawView();
    else
      DrawStatusText();
    return;
  }
  // Copied and removed before the draw, because a shader may add to or clear this queue while it
  // runs.
  const Request request = requests_[viewId].front();
  requests_[viewId].pop_front();
  if (request.second != kRefreshRequest) {
    DrawPass(request.first);
    return;
  }
  twTool* tool = CurrentTool();
  // The tool is suspended before the camera is marked as changed and stays so until the pass is
  // drawn.
  if (tool)
    tool->Suspend();
  // The tool comes back even when a shader of the pass throws.
  struct ResumeOnExit {
    twTool* tool;
    ~ResumeOnExit()
    {
      // An exception leaving a destructor would end the program.
      try {
        if (tool)
          tool->Resume();
      } catch (...) {
      }
    }
  } resume{tool};
  if (twCamera* camera = GetCamera(viewId))
    camera->SetChanged(true);
  DrawPass(request.first);
}

// Prints the active view; the first argument is ignored. The view's size and three application
// flags are replaced for the duration, and both exits after that point put them back through
// restore.
bool twDisplayMgrImpl::PrintDisplay(int, int printArg1, int printArg2, int width, int height)
{
  if (!IsViewId(activeView_))
    return false;
  NoBlockLock lock(app_);
  if (!lock)
    return false;
  twShaderDataContext& view = views_[activeView_];
  const twShaderDataContext saved = view;
  view.width = width;
  view.height = height;

  const bool savedGradientSwitch = app_->GetBooleanFlag(0x1011F);
  const int32_t savedBackgroundMode = app_->GetLongFlag(0x20073);
  const twVec3f savedBackground = app_->GetVec3fFlag(0x60000);
  // The old values must be read before this line, as restore has no other source for them. The
  // print gets a white background colour.
  app_->SetBooleanFlag(0x1011F, false, true);
  app_->SetLongFlag(0x20073, 0, true);
  app_->SetVec3fFlag(0x60000, twVec3f(1.0f, 1.0f, 1.0f), true);
  auto restore = [&] {
    app_->SetBooleanFlag(0x1011F, savedGradientSwitch, true);
    app_->SetLongFlag(0x20073, savedBackgroundMode, true);
    app_->SetVec3fFlag(0x60000, savedBackground, true);
    // The print's frame replaced the picture and perhaps the front-buffer
    // copy: those stay as the print left them, or an overlay would take
    // the printed picture for the one the view showed before.
    const twShaderDataContext printed = view;
    view = saved;
    view.shownFrameTexture = printed.shownFrameTexture;
    view.shownFrameWidth = printed.shownFrameWidth;
    view.shownFrameHeight = printed.shownFrameHeight;
    view.shownFrameKept = printed.shownFrameKept;
    view.frameSerial = printed.frameSerial;
  };

  // Stays true when no shader 1 is registered; the print pass is then drawn without a frame
  // set-up.
  bool setUp = true;
  if (twShader* frameSetup = GetShader(1)) {
    twShaderDataFrameSetup record;
    record.printing = true;
    record.printArg1 = printArg1;
    record.printArg2 = printArg2;
    record.printWidth = width;
    record.printHeight = height;
    try {
      frameSetup->Draw(&record, record.drawFlags);
    } catch (...) {
      std::printf("Frame Setup Draw() for printer setup failed\n");
      setUp = false;
    }
  }
  if (!setUp) {
    restore();
    return false;
  }
  // Drawn without Draw, so there is no light-mode filter, no tool notification and no status text,
  // and the view's redraw mark is left alone.
  const auto found = passes_.find(kPrintPass);
  const twPassList records = found == passes_.end() ? twPassList() : found->second;
  for (twShaderData* record : records) {
    if (!record || !record->enabled)
      continue;
    if (twShader* shader = GetShader(record->shaderId)) {
      try {
        shader->Draw(record, record->drawFlags);
      } catch (...) {
      }
    }
  }
  restore();
  return true;
}

// --- Textures ------------------------------------------------------------------------------

uint32_t twDisplayMgrImpl::CreateTexture(twImage* image, int, bool tiled)
{
  // Needs a current context and leaves the new texture bound. The name is returned even when no
  // image, or one that cannot be used, was given; the texture then has no pixels.
  GLuint name = 0;
  glGenTextures(1, &name);
  // Rectangle textures allow neither repeat wrapping nor mipmaps, so a tiled image needs the
  // ordinary 2D target.
  const GLenum target = tiled ? GL_TEXTURE_2D : GL_TEXTURE_RECTANGLE;
  glBindTexture(target, name);
  if (tiled) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // This setting belongs to the texture unit, not to the texture, and so outlasts the binding.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  if (!image)
    return name;
  const int channels = image->GetNumChannels();
  const int width = image->GetWidth(), height = image->GetHeight();
  const unsigned char* pixels = image->GetPixels();
  if ((channels != 3 && channels != 4) || width <= 0 || height <= 0 || !pixels)
    return name;
  const GLenum format = channels == 3 ? GL_RGB : GL_RGBA;
  // Rows of three bytes need not be 4-byte aligned.
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // An image 5 pixels wide with 3 channels has rows of 15 bytes; at an alignment of 4, GL would
  // step 16 bytes per row and shift each row by one more byte.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (tiled)
    gluBuild2DMipmaps(GL_TEXTURE_2D, channels, width, height, format, GL_UNSIGNED_BYTE, pixels);
  else
    glTexImage2D(GL_TEXTURE_RECTANGLE, 0, channels == 3 ? GL_RGB8 : GL_RGBA8, width, height, 0, format,
                 GL_UNSIGNED_BYTE, pixels);
  // The alignment is state of the context, so later uploads would otherwise inherit the value 1.
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  return name;
}

// Answers for the context that is current. A name that was generated but never bound is not yet a
// texture.
bool twDisplayMgrImpl::IsTexture(uint32_t textureName, int) { return glIsTexture(textureName) == GL_TRUE; }

// Makes no GL call, so a thread without a context can use it. A negative id queues the name for
// each view that has a context. The result is true even when nothing was queued.
bool twDisplayMgrImpl::DeleteTexture(int viewId, uint32_t textureName)
{
  std::lock_guard<std::mutex> guard(texturesLock_);
  if (viewId < 0) {
    for (int i = 0; i < kMaxViews; ++i)
      if (views_[i].contextSerial != 0)
        texturesToDelete_[i].push_back({textureName, views_[i].contextSerial});
  } else if (IsViewId(viewId) && views_[viewId].contextSerial != 0) {
    texturesToDelete_[viewId].push_back({textureName, views_[viewId].contextSerial});
  }
  return true;
}
