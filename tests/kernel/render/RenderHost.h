#pragma once
// The kernel with the real twBasic and twKernel modules and the render test
// module (RenderProbePlugin), with views that draw one frame of a pass of
// their own: the real frame set-up, light, clear and swap records with a
// probe record between them, which walks the meshes with one drawing
// functor.  The scene is lit by the head light alone, white, without
// ambient or specular, and looked at head-on by an orthographic camera
// from +z: a face in the z = 0 plane facing +z shows its colour.
//
// The drawing cache a test talks to is the probe module's own (the
// functors are compiled into that module); the kernel's answers the same
// export in twKernel.

#include "DisplayHost.h"
#include "Picture.h"
#include "RenderProbeRecord.h"
#include "twVec3.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class twPointSet;
class twRenderCache;
class twSurfaceMgr;
class twTriMesh;

// The settings the kernel module exports for tests as
// GetPickShaderSettings (its own layout): the picking picture drawn into
// the back buffer instead of the shared framebuffer object, and a shift of
// the numbers it draws.
struct PickSettings {
  bool backBuffer = false;
  uint32_t numberOffset = 0;
};

class RenderHost {
public:
  static constexpr int kWidth = 200, kHeight = 160;
  // The world extent the camera shows from the middle to the top edge.
  static constexpr double kHalfHeight = 2.0;

  // `extraPlugins`: further built modules for the Plugins folder (the
  // image module, for the pick pictures).  Without the probe module, its
  // stand-in image manager does not replace the real one (the last module
  // to offer a manager keeps it), and probe records draw nothing.
  explicit RenderHost(const std::vector<std::string>& extraPlugins = {}, bool probe = true);
  ~RenderHost();
  RenderHost(const RenderHost&) = delete;
  RenderHost& operator=(const RenderHost&) = delete;

  bool started() const { return host_.started(); }
  twAppImpl& app() { return host_.app(); }
  twDisplayMgrImpl* display() { return host_.display(); }
  twSurfaceMgr* meshes();
  // The probe module's drawing cache and the kernel module's.
  twRenderCache* cache() { return probeCache_; }
  twRenderCache* kernelCache() { return kernelCache_; }
  // The kernel module's handle, for its other test exports.
  void* kernelModule() { return kernelModule_; }
  // The kernel module's picking settings (nullptr when it exports none).
  // A host starts with them and leaves them as the module starts: the
  // module may outlive the host in the process.
  PickSettings* pickSettings();
  // What the probe shader could not do at its last draw ("" when nothing).
  std::string ProbeError();
  // Reads the kernel's messages up to now and drops them.
  void DrainMessages();
  // The values long flag `id` was set to, by the change messages read up
  // to now (the others are dropped).
  std::vector<int> LongFlagChanges(int id);

  // Opens an offscreen view of the host's size with the head-on camera.
  bool OpenView(int view);
  // The same on an X11 window of the host's size (`device`: the X
  // connection, as a host passes it).
  bool OpenWindowView(int view, void* device, uintptr_t window);
  bool CloseView(int view);
  // The head-on orthographic camera of a view, looking at `centre`.
  void Aim(int view, const twVec3d& centre = {0, 0, 0});

  // One frame of the view with the record between the frame's records;
  // the picture it left.  Any record of a registered shader will do: the
  // kernel's own mesh shaders draw theirs inside the same frame.
  Picture Frame(int view, const twShaderData& record);
  // The same with several records, in order, between the frame's clear
  // and its swap; with inFrame false the records alone, drawn onto the
  // picture the view shows (the front-buffer passes).
  Picture Records(int view, const std::vector<twShaderData*>& records, bool inFrame = true);
  // What the current context shows now, of the host's size (after a
  // shader was called directly, outside the display manager).
  static Picture Shown();
  // The frame's own record of a basic shader (1 set-up, 8 swap, 9 clear,
  // 10 light), which a test may set fields of; null for any other id.
  twShaderData* FrameRecord(int shaderId);
  // The pixel the world point falls on in the view's last frame.
  std::array<int, 2> PixelOf(int view, const twVec3d& p);
  // Keeps the picture for a person (Picture::Keep) under the running
  // test's name, numbered in the order kept.
  void Keep(const Picture& picture);

  // A mesh of n x n unit squares (two faces each, counter-clockwise seen
  // from +z) in the z = 0 plane from `corner`, scaled by `size`; with
  // vertex normals (0, 0, 1) when asked.  Faces 2k and 2k + 1 make square
  // k, row by row from the corner.
  twTriMesh* AddGrid(int index, const twVec3f& corner, float size, int n, bool normals = true);
  // A mesh of the given triangles over the given positions; a constrained
  // mesh with type code 0x1A000000 (free vertices, no constraints).
  twTriMesh* AddMesh(int index, const std::vector<twVec3f>& positions, const std::vector<std::array<int, 3>>& faces,
                     bool normals = true, int typeCode = 0x12000000);
  // Gives every vertex of the mesh the colour (vertex attribute 33).
  static void PaintVertices(twTriMesh* mesh, const std::array<uint8_t, 4>& rgba);

  // A point cloud (type code 0x11000000) of the given positions and no
  // other attribute.
  twPointSet* AddCloud(int index, const std::vector<twVec3f>& positions);
  // The point at depth z that falls on the middle of pixel (x, y) of a view
  // aimed at the origin.
  static twVec3f PixelCentre(int x, int y, float z = 0.0f);

private:
  DisplayHost host_;
  void* probeModule_ = nullptr;
  void* kernelModule_ = nullptr;
  twRenderCache* probeCache_ = nullptr;
  twRenderCache* kernelCache_ = nullptr;
  const char* (*probeError_)() = nullptr;
  int passId_ = 0;
  twShaderData* setup_ = nullptr;
  twShaderData* light_ = nullptr;
  twShaderData* clear_ = nullptr;
  twShaderData* swap_ = nullptr;
  std::array<std::array<double, 16>, 10> modelView_{}, projection_{};
  std::array<void*, 10> devices_{};
  int kept_ = 0;
};
