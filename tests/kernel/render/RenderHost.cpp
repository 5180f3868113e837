/*
 * Starts a kernel with its modules, gives it a fixed light and background, and draws test records
 * in a pass of its own, reading the pixels back as a Picture. The constructor borrows the set-up,
 * light, clear and swap records from the kernel's empty-scene pass; Records puts them around the
 * test's records and has the display manager redraw the view. A view must be opened before it is
 * drawn, and drawn before PixelOf can answer, since that uses the matrices saved by the last
 * frame. The mesh and cloud builders fill the kernel's own database, and PixelCentre relies on the
 * scale that Aim gives the camera.
 */
#include "RenderHost.h"

#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twMsg.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec4.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kEmptyScenePass = 0x10000001;
constexpr int kHeadLightFlag = 0x10200;
constexpr int kLightAmbientFlag = 0x70000, kLightDiffuseFlag = 0x70008, kLightSpecularFlag = 0x70010;
constexpr int kBackgroundModeFlag = 0x20073, kFlatColourFlag = 0x60000;
constexpr int kFlagMessages = 1, kLongFlagChanged = 3;

std::vector<std::string> WithProbe(std::vector<std::string> plugins, bool probe)
{
  // First in the list, so that a real image module among the extra plugins comes later and its
  // manager is the one kept.
  if (probe)
    plugins.insert(plugins.begin(), TW_RENDER_PROBE_PLUGIN);
  return plugins;
}

}  // namespace

// When the kernel does not start, the body returns at once and the module handles, caches, records
// and pass id stay null or 0, which the destructor and Records test for.
RenderHost::RenderHost(const std::vector<std::string>& extraPlugins, bool probe)
    : host_(DisplayHost::kProduct, 999, WithProbe(extraPlugins, probe))
{
  if (!host_.started())
    return;
  // The colour lookup tables, which the kernel reads beside its modules.
  std::filesystem::copy(TW_TEXTURE_DIR, host_.root() + "/Texture", std::filesystem::copy_options::recursive);
  const std::string plugins = host_.root() + "/Plugins/";
  const std::string probeName = std::filesystem::path(TW_RENDER_PROBE_PLUGIN).filename().string();
  // The kernel loaded both modules from these paths: the same handles.
  probeModule_ = dlopen((plugins + probeName).c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD yields a handle only for a module already in the process, but still takes a
  // reference, which the destructor gives back with dlclose.
  kernelModule_ = dlopen((plugins + "twKernel.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  using CacheFn = twRenderCache* (*)();
  if (probeModule_) {
    if (auto get = reinterpret_cast<CacheFn>(dlsym(probeModule_, "GetRenderCache")))
      probeCache_ = get();
    probeError_ = reinterpret_cast<const char* (*)()>(dlsym(probeModule_, "RenderProbeError"));
  }
  if (kernelModule_)
    if (auto get = reinterpret_cast<CacheFn>(dlsym(kernelModule_, "GetRenderCache")))
      kernelCache_ = get();
  // Settings live in the module, so values left by an earlier host would carry over. The lookup
  // needs kernelModule_, hence its place after dlopen.
  if (PickSettings* settings = pickSettings())
    *settings = {};

  twAppImpl& app = host_.app();
  // Diffuse 1 with ambient and specular 0 makes a head-on face show its plain colour: a component
  // of 0.8 reads back as 0.8 * 255 = 204. The black background keeps empty pixels at 0.
  app.SetBooleanFlag(kHeadLightFlag, true, false);
  app.SetVec4fFlag(kLightAmbientFlag, twVec4f(0, 0, 0, 1), false);
  app.SetVec4fFlag(kLightDiffuseFlag, twVec4f(1, 1, 1, 1), false);
  app.SetVec4fFlag(kLightSpecularFlag, twVec4f(0, 0, 0, 1), false);
  app.SetLongFlag(kBackgroundModeFlag, 0, false);
  app.SetVec3fFlag(kFlatColourFlag, twVec3f(0, 0, 0), false);

  // The frame's own records, from the pass of the empty scene.
  twDisplayMgrImpl* display = host_.display();
  // The pointers are borrowed, not copied, so a field set through FrameRecord changes the kernel's
  // own record. If one of the four is not found, Records returns an empty picture.
  if (twPassList* empty = display ? display->GetPassList(kEmptyScenePass) : nullptr)
    for (twShaderData* record : *empty) {
      if (!record)
        continue;
      switch (record->shaderId) {
        case 1: setup_ = record; break;
        case 10: light_ = record; break;
        case 9: clear_ = record; break;
        case 8: swap_ = record; break;
        default: break;
      }
    }
  if (display)
    passId_ = display->NewPassId();
}

// host_ is a member, so it is destroyed after this body and the display manager is still there to
// drop the pass.
RenderHost::~RenderHost()
{
  // The probe record of the pass belongs to the test: the pass goes first.
  if (display() && passId_)
    display()->SetPassList(passId_, nullptr);
  if (PickSettings* settings = pickSettings())
    *settings = {};
  if (probeModule_)
    dlclose(probeModule_);
  if (kernelModule_)
    dlclose(kernelModule_);
}

twSurfaceMgr* RenderHost::meshes() { return app().GetDataBaseMgr()->GetSurfaceMgr(); }

std::string RenderHost::ProbeError() { return probeError_ ? probeError_() : "no probe module"; }

// The view number also indexes the matrix and device arrays, so it must lie in 0 to 9. The size
// given here has to match the one Records reads back.
bool RenderHost::OpenView(int view)
{
  if (!host_.Open(view, nullptr, 0, -2))
    return false;
  display()->OnResize(view, kWidth, kHeight);
  display()->OnShow(view, true);
  Aim(view);
  return true;
}

bool RenderHost::OpenWindowView(int view, void* device, uintptr_t window)
{
  if (!host_.Open(view, device, window))
    return false;
  // Records passes the device to ActivateContext at every frame.
  devices_[view] = device;
  display()->OnResize(view, kWidth, kHeight);
  display()->OnShow(view, true);
  Aim(view);
  return true;
}

// Clearing the device keeps an offscreen view later opened under this number from being activated
// with the old window's connection.
bool RenderHost::CloseView(int view)
{
  devices_[view] = nullptr;
  return display()->CloseDisplay(view);
}

void RenderHost::Aim(int view, const twVec3d& centre)
{
  twCamera* camera = display()->GetCamera(view);
  if (!camera)
    return;
  camera->SetViewType(1);
  camera->SetEye(centre.x, centre.y, centre.z + 10.0);
  camera->SetCenter(centre.x, centre.y, centre.z);
  // The width is 2 * 2.0 * 200 / 160 = 5 world units; the height is then 4, twice kHalfHeight, and
  // a pixel is 0.025 units both ways.
  camera->SetUp(0, 1, 0);
  // An orthographic camera's field of view is the width it shows.
  camera->SetFieldOfView(static_cast<float>(2.0 * kHalfHeight * kWidth / kHeight));
  camera->SetFitRequest(false);
  camera->SetBoundingBox(twBox3d());
}

Picture RenderHost::Frame(int view, const twShaderData& record)
{
  return Records(view, {const_cast<twShaderData*>(&record)});
}

// Returns an empty picture when a frame record is missing or the redraw fails; a failed redraw
// also leaves the matrices of the previous frame in place for PixelOf.
Picture RenderHost::Records(int view, const std::vector<twShaderData*>& records, bool inFrame)
{
  twDisplayMgrImpl* d = display();
  if (!d || !setup_ || !light_ || !clear_ || !swap_)
    return {};
  twPassList pass(records.begin(), records.end());
  if (inFrame) {
    pass.insert(pass.begin(), {setup_, light_, clear_});
    pass.push_back(swap_);
  }
  d->SetPassList(passId_, &pass);
  d->SetRedrawMode(passId_);
  d->ActivateContext(view, devices_[view]);
  if (!d->Redraw(view))
    return {};
  // What the set-up loaded, for PixelOf; the functors restore what they
  // change.
  glGetDoublev(GL_MODELVIEW_MATRIX, modelView_[view].data());
  glGetDoublev(GL_PROJECTION_MATRIX, projection_[view].data());
  return Picture::Read(kWidth, kHeight);
}

twShaderData* RenderHost::FrameRecord(int shaderId)
{
  switch (shaderId) {
    case 1: return setup_;
    case 8: return swap_;
    case 9: return clear_;
    case 10: return light_;
    default: return nullptr;
  }
}

void RenderHost::DrainMessages()
{
  twMsg msg;
  while (app().GetMsg(&msg)) {
  }
}

// Reading empties the queue, so asking for two ids in a row loses the changes of the second.
std::vector<int> RenderHost::LongFlagChanges(int id)
{
  std::vector<int> values;
  twMsg msg;
  while (app().GetMsg(&msg))
    if (msg.msgClass == kFlagMessages && msg.code == kLongFlagChanged && msg.GetInt(0) == id)
      values.push_back(msg.GetInt(1));
  return values;
}

Picture RenderHost::Shown() { return Picture::ReadShown(kWidth, kHeight); }

// Works only while a test runs, since the name comes from the current test. The first picture kept
// in test B of suite A is named A_B_0.
void RenderHost::Keep(const Picture& picture)
{
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  picture.Keep(std::string(test->test_suite_name()) + "_" + test->name() + "_" + std::to_string(kept_++));
}

PickSettings* RenderHost::pickSettings()
{
  using Get = PickSettings* (*)();
  auto get = kernelModule_ ? reinterpret_cast<Get>(dlsym(kernelModule_, "GetPickShaderSettings")) : nullptr;
  return get ? get() : nullptr;
}

// Matrices are column-major, as OpenGL returns them, and rows count from the bottom. With the
// default camera the origin lands on (100, 80). Flooring, unlike a bare cast, puts -0.4 in pixel
// -1, outside the picture, and not in pixel 0.
std::array<int, 2> RenderHost::PixelOf(int view, const twVec3d& p)
{
  const auto& m = modelView_[view];
  const auto& q = projection_[view];
  double eye[4], clip[4];
  const double in[4] = {p.x, p.y, p.z, 1.0};
  for (int r = 0; r < 4; ++r)
    eye[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
  for (int r = 0; r < 4; ++r)
    clip[r] = q[r] * eye[0] + q[4 + r] * eye[1] + q[8 + r] * eye[2] + q[12 + r] * eye[3];
  const double x = (clip[0] / clip[3] + 1.0) * 0.5 * kWidth, y = (clip[1] / clip[3] + 1.0) * 0.5 * kHeight;
  return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

// Needs n of at least 1. `size` is the side of the whole grid: size 2 with n = 2 gives squares of
// side 1.
twTriMesh* RenderHost::AddGrid(int index, const twVec3f& corner, float size, int n, bool normals)
{
  std::vector<twVec3f> positions;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      positions.push_back({corner.x + size * float(i) / float(n), corner.y + size * float(j) / float(n), corner.z});
  std::vector<std::array<int, 3>> faces;
  const int row = n + 1;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // For n = 2, square 2 (j = 1, i = 0) has a = 3, b = 4, c = 6, d = 7, giving face 4 as {3, 4,
      // 7} and face 5 as {3, 7, 6}.
      const int a = j * row + i, b = a + 1, c = a + row, d = c + 1;
      faces.push_back({a, b, d});
      faces.push_back({a, d, c});
    }
  return AddMesh(index, positions, faces, normals);
}

// Faces refer to positions by their place in the list, which relies on a new mesh numbering its
// vertices from 0. Topology and bounding box come last because they depend on the finished
// vertices and faces.
twTriMesh* RenderHost::AddMesh(int index, const std::vector<twVec3f>& positions,
                               const std::vector<std::array<int, 3>>& faces, bool normals, int typeCode)
{
  twTriMesh* mesh = meshes()->CreateMesh(index, typeCode, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  if (normals)
    vertices->CreateAttribute(58);
  const twVec3f up(0, 0, 1);
  for (const twVec3f& p : positions) {
    const int v = vertices->AddElement();
    vertices->SetPointXYZ(v, p.x, p.y, p.z);
    if (normals)
      vertices->SetNormal(v, &up);
  }
  twTriSet* set = mesh->GetTriSet();
  set->CreateAttribute(27);
  for (const auto& f : faces)
    set->SetFaceVertices(set->AddElement(), f.data());
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  return mesh;
}

// Four bytes per vertex, so vertex 3 starts at byte 12. The bytes are written through a raw
// pointer, which the drawing cache cannot notice: without MarkChanged it could go on showing the
// old colours.
void RenderHost::PaintVertices(twTriMesh* mesh, const std::array<uint8_t, 4>& rgba)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (!vertices->HasAttribute(33))
    vertices->CreateAttribute(33);
  auto* colours = static_cast<uint8_t*>(vertices->GetAttributeData(33));
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    std::memcpy(colours + 4 * v, rgba.data(), 4);
  vertices->MarkChanged();
}

twPointSet* RenderHost::AddCloud(int index, const std::vector<twVec3f>& positions)
{
  twPointSet* set = app().GetDataBaseMgr()->GetPointMgr()->CreatePointSet({index, 0x11000000, nullptr, nullptr});
  set->CreateAttribute(27);
  set->SetNumElements(static_cast<uint32_t>(positions.size()));
  for (size_t i = 0; i < positions.size(); ++i)
    set->SetPointXYZ(static_cast<int>(i), positions[i].x, positions[i].y, positions[i].z);
  set->MarkChanged();
  return set;
}

// Inverse of PixelOf for a camera aimed at the origin. The added 0.5 keeps the point half a pixel
// from each edge, so rounding cannot move it to a neighbour. Pixel (22, 40) gives x = (22.5 - 100)
// * 0.025 = -1.9375 and y = (40.5 - 80) * 0.025 = -0.9875. Depth does not shift the pixel, as the
// camera is orthographic and looks along z.
twVec3f RenderHost::PixelCentre(int x, int y, float z)
{
  const double perPixel = 2.0 * kHalfHeight / kHeight;
  return {static_cast<float>((x + 0.5 - kWidth / 2.0) * perPixel),
          static_cast<float>((y + 0.5 - kHeight / 2.0) * perPixel), z};
}
