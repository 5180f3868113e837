// A stand-in for the camera module and the drawing shaders, for tests of
// the display path: five stub cameras (one more than there are views), a
// frame set-up under 1 that speaks only when printing, a status text under
// 3, a flat clear shader under 9, a fixed triangle under the default mesh
// id, a swap under 8 and a shader that throws.  The shaders note what they
// did in a journal the tests read through DisplayJournal.

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twGLContext.h"
#include "twPluginMaps.h"
#include "twShaderAdaptor.h"
#include "twShaderDataClearColor.h"
#include "twShaderDataContext.h"
#include "twShaderDataFrameSetup.h"
#include "twVersion.h"

#include <GL/gl.h>

#include <stdexcept>
#include <string>

namespace {

std::string& Journal()
{
  static std::string journal;
  return journal;
}

void Note(const std::string& entry) { Journal() += entry + " "; }

class StubCamera : public twCamera {
public:
  void SetApp(twApp* app) override { app_ = app; }
  void ResetView() override { ++resets_; }
  void SetViewType(int viewType) override { viewType_ = baseViewType_ = viewType; }
  void SetCurrentViewType(int viewType) override { viewType_ = viewType; }
  int GetViewType() override { return viewType_; }
  int GetBaseViewType() override { return baseViewType_; }
  void SetState(const twCameraState& state) override
  {
    state_ = state;
    SetViewType(state.viewType);
  }
  twCameraState GetState() override
  {
    twCameraState state = state_;
    state.viewType = viewType_;
    return state;
  }
  twBox2d ClipRectToViewport(twVec2d, twVec2d) override { return {}; }
  twBox2d GetViewportRect() override { return {}; }
  void SetChanged(bool changed) override { changed_ = changed; }
  bool IsChanged() override { return changed_; }
  void OnResize(int width, int height) override
  {
    Note("resize:" + std::to_string(width) + "x" + std::to_string(height));
    viewportReset_ = true;
    changed_ = false;
  }
  twLine3d Unproject(float, float) override { return {}; }
  twVec3d GetViewDirection() override { return {0, 0, -1}; }
  void GetViewAxes(twVec3d&, twVec3d&, twVec3d&) override {}
  twPlane3d GetViewPlane(const twVec3d&, const twVec3d&) override { return {}; }
  twMat4d GetModelViewMatrix() override { return {}; }
  twMat4d GetWindowTransform() override { return {}; }
  twMat4d GetWindowMatrices(twMat4d*, twMat4d*, twMat4d*) override { return {}; }
  double GetPixelsPerUnit(const twVec3d&) override { return 1.0; }
  void SetFitRequest(bool on) override { fit_ = on; }
  bool IsFitRequested() override { return fit_; }
  void SetBoundingBox(const twBox3d& box) override { box_ = box; }
  bool HasBoundingBox() override { return !box_.IsEmpty(); }
  twBox3d GetBoundingBox() override { return box_; }
  void SetFieldOfView(float degrees) override { state_.fieldOfView = degrees; }
  void SetNear(float distance) override { state_.nearClip = distance; }
  void SetFar(float distance) override { state_.farClip = distance; }
  void SetEye(double x, double y, double z) override { state_.eye = {x, y, z}; }
  void SetCenter(double x, double y, double z) override { state_.center = {x, y, z}; }
  void SetUp(double x, double y, double z) override { state_.up = {x, y, z}; }
  float GetFieldOfView() override { return state_.fieldOfView; }
  float GetNear() override { return state_.nearClip; }
  float GetFar() override { return state_.farClip; }
  const double* GetEye() override { return &state_.eye.x; }
  const double* GetCenter() override { return &state_.center.x; }
  const double* GetUp() override { return &state_.up.x; }
  void SetBoxFlag(bool on) override { boxFlag_ = on; }
  bool GetBoxFlag() override { return boxFlag_; }
  std::vector<twCameraState> GetBoxViews(int) override { return {}; }
  std::vector<twCameraState> GetOrbitZ(int, float, int) override { return {}; }
  std::vector<twCameraState> GetOrbitX(int, float, int) override { return {}; }
  std::vector<twCameraState> GetOrbitY(int, float, int) override { return {}; }
  std::vector<twCameraState> GetViewSphere(int, float, float) override { return {}; }
  void SetViewportReset(bool on) override { viewportReset_ = on; }
  bool IsViewportReset() override { return viewportReset_; }

  twApp* app_ = nullptr;
  int resets_ = 0;

private:
  int viewType_ = 0, baseViewType_ = 0;
  bool changed_ = false, fit_ = true, boxFlag_ = false, viewportReset_ = true;
  twBox3d box_;
  twCameraState state_;
};

// Flat background from the application's flags (long 0x20073 = 0, vec3f
// 0x60000) or the record's colour; colour clears only, as the standard
// passes ask after their picking step.
class ClearShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int) override
  {
    auto* record = dynamic_cast<twShaderDataClearColor*>(data);
    if (!record)
      return;
    float rgb[3] = {record->color[0], record->color[1], record->color[2]};
    if (record->useBackgroundFlags && app_->GetLongFlag(0x20073) == 0) {
      const twVec3f background = app_->GetVec3fFlag(0x60000);
      rgb[0] = background.x, rgb[1] = background.y, rgb[2] = background.z;
    }
    Note("9:" + std::to_string(static_cast<int>(rgb[0] * 255 + 0.5f)) + "," +
         std::to_string(static_cast<int>(rgb[1] * 255 + 0.5f)) + "," +
         std::to_string(static_cast<int>(rgb[2] * 255 + 0.5f)));
    glClearColor(rgb[0], rgb[1], rgb[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

// A green triangle over the middle of the view, in its own projection.
class TriangleShader : public twShaderAdaptor {
public:
  void Draw(twShaderData*, int) override
  {
    Note("mesh");
    const int width = GetDisplayMgr()->GetActiveViewWidth(), height = GetDisplayMgr()->GetActiveViewHeight();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glColor3ub(0, 255, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.0f, 0.5f);
    glEnd();
  }
};

class SwapShader : public twShaderAdaptor {
public:
  void Draw(twShaderData*, int) override
  {
    Note("swap");
    twShaderDataContext* view = GetDisplayMgr()->GetActiveViewInfo();
    if (view && view->renderContext)
      twGLSwapBuffers(static_cast<twGLContext*>(view->renderContext));
  }
};

bool g_frameSetupThrows = false;

// Notes a print set-up with its values and the view size it meets.
class FrameSetupShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int) override
  {
    auto* record = dynamic_cast<twShaderDataFrameSetup*>(data);
    if (!record || !record->printing)
      return;
    Note("print:" + std::to_string(record->printWidth) + "x" + std::to_string(record->printHeight) + "," +
         std::to_string(record->printArg1) + "," + std::to_string(record->printArg2) + ",view " +
         std::to_string(GetDisplayMgr()->GetActiveViewWidth()) + "x" +
         std::to_string(GetDisplayMgr()->GetActiveViewHeight()));
    if (g_frameSetupThrows)
      throw std::runtime_error("no printer");
  }
};

class StatusShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int) override { Note(data ? "status?" : "status"); }
};

class ThrowingShader : public twShaderAdaptor {
public:
  void Draw(twShaderData*, int) override
  {
    Note("throw");
    throw std::runtime_error("shader failed");
  }
};

}  // namespace

// The cameras are the module's own, made once and never deleted by the
// kernel: objects of static storage, not heap objects held by a static list
// (the list is destroyed at exit, before the leak check looks).
TW_EXPORT twCameraList* GetCamera()
{
  static StubCamera stubs[5];
  static twCameraList cameras{&stubs[0], &stubs[1], &stubs[2], &stubs[3], &stubs[4]};
  return &cameras;
}

TW_EXPORT twShaderMap* GetShaderMap()
{
  static twShaderMap shaders;
  shaders[1] = new FrameSetupShader;
  shaders[3] = new StatusShader;
  shaders[8] = new SwapShader;
  shaders[9] = new ClearShader;
  shaders[0x30001] = new TriangleShader;
  shaders[0x30005] = new ThrowingShader;
  return &shaders;
}

// The journal so far; a true argument empties it after reading.
TW_EXPORT const char* DisplayJournal(bool clear)
{
  static std::string copy;
  copy = Journal();
  if (clear)
    Journal().clear();
  return copy.c_str();
}

TW_EXPORT void SetFrameSetupThrows(bool throws) { g_frameSetupThrows = throws; }

// How often a camera was reset, or -1 for an index past the list.
TW_EXPORT int StubCameraResets(int index)
{
  twCameraList* cameras = GetCamera();
  if (index < 0 || index >= static_cast<int>(cameras->size()))
    return -1;
  return static_cast<StubCamera*>((*cameras)[index])->resets_;
}
