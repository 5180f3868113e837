#pragma once
// The display manager: the views of the application (a window with an
// OpenGL context and one camera each), the shader registry, the render
// passes and the per-view redraw queues.  A pass is an ordered list of
// render records, each naming the shader that draws it.  Modules reach it
// through twApp::GetDisplayMgr; the operation order is shared by all of them.
//
// On this platform the host passes its X11 Display* where a device context
// is asked for and the X11 window id where a window is.  View id -1 means
// every view in the request operations; Redraw takes further negative codes.

#include <cstdint>
#include <list>

class twCamera;
class twImage;
class twShader;
class twShaderData;
class twShaderDataContext;

// A render pass; the list does not own its records.
using twPassList = std::list<twShaderData*>;

// The codes of twDisplayMgr::Redraw that stand for more than one view.
namespace twRedrawView {

inline constexpr int kAllNow = -1;     // the active view now, the others queued
inline constexpr int kAllQueued = -2;  // every view queued

}  // namespace twRedrawView

class twDisplayMgr {
public:
  // Builds the standard passes when no pass exists yet; the argument is not
  // used.
  virtual void BuildPipeline(int unused) = 0;
  // True once a view has been opened.
  virtual bool HasPendingWork() = 0;
  // Every camera back to its home view, saved camera states dropped, every
  // view redrawn.
  virtual void Clear() = 0;
  // Creates the view's rendering context (through shader 0) and makes it
  // current; false when no context could be made.
  virtual bool OpenDisplay(void* deviceContext, uintptr_t window, int viewId, int contextMode) = 0;
  virtual bool CloseDisplay(int viewId) = 0;
  virtual bool OnResize(int viewId, int cx, int cy) = 0;
  virtual void OnShow(int viewId, bool show) = 0;
  // 0 and up: draws the active view now (queued when it cannot); -1 the
  // active view now and the others queued; -2 all queued; -3 to -5 also
  // invalidate mesh textures (-5 also refits every camera).  False only
  // without a visible active view.
  virtual bool Redraw(int viewId) = 0;
  // Draws the active view into the print size; the first argument is not
  // used, the two print values go to the frame-setup shader.
  virtual bool PrintDisplay(int unused, int printArg1, int printArg2, int width, int height) = 0;
  // Queues the current pass for a visible view.
  virtual void RequestRedraw(int viewId) = 0;
  // Empties the view's queue, then queues the current pass.
  virtual void ResetRedraw(int viewId) = 0;
  // Asks the view's camera to fit the scene on its next frame.
  virtual void InvalidateCameras(int viewId) = 0;
  virtual bool HasPendingRedraw(int viewId) = 0;
  // Host timer: deletes scheduled textures and serves one queued request.
  virtual void OnTimer(int viewId) = 0;
  // A new OpenGL texture from an image (repeating and mipmapped when tiled);
  // the second argument is not used.
  virtual uint32_t CreateTexture(twImage* image, int unused, bool tiled) = 0;
  virtual bool IsTexture(uint32_t textureName, int unused) = 0;
  // Deletion waits for the view's next timer call, in that view's context.
  virtual bool DeleteTexture(int viewId, uint32_t textureName) = 0;
  virtual int GetActiveViewWidth() = 0;
  virtual int GetActiveViewHeight() = 0;
  // No range check and no context change.
  virtual void SetActiveView(int viewId) = 0;
  virtual int GetNumViews() = 0;
  virtual int GetNumVisibleViews() = 0;
  // -1 asks for the active view.
  virtual bool IsViewVisible(int viewId) = 0;
  // Every camera's state under an application state id.
  virtual int SaveState(int stateId) = 0;
  virtual void SetState(int stateId) = 0;
  virtual void DeleteState(int stateId) = 0;
  virtual bool HasShader(int shaderId) = 0;
  // Null when no module registered the id.
  virtual twShader* GetShader(int shaderId) = 0;
  // Empties the pass; its records are not deleted.
  virtual void ClearPass(int passId) = 0;
  virtual bool HasPass(int passId) = 0;
  // The first id from 0x10000012 up that no pass uses; not reserved.
  virtual int NewPassId() = 0;
  int GetFreePassListId() { return NewPassId(); }
  // The pass, created empty when it does not exist.
  virtual twPassList* GetPassList(int passId) = 0;
  // Replaces the pass by a copy of the list.
  virtual void SetPassList(int passId, const twPassList* list) = 0;
  // The pass drawn by default and attached to queued redraws; plug-ins save
  // and restore it around their own requests.
  virtual int GetRedrawMode() = 0;
  virtual void SetRedrawMode(int passId) = 0;
  // Makes the view's context current on the device context.
  virtual void ActivateContext(int viewId, void* deviceContext) = 0;
  virtual int GetActiveView() = 0;
  // The view records: window, device and rendering context, size.
  virtual twShaderDataContext* GetActiveViewInfo() = 0;
  virtual twShaderDataContext* GetViewInfo(int viewId) = 0;
  virtual twCamera* GetActiveCamera() = 0;
  virtual twCamera* GetCamera(int viewId) = 0;

  // Last in the shared order; it deletes no record, shader or camera.
  virtual ~twDisplayMgr() = default;
};
