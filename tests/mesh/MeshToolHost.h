#pragma once
// The mesh tools as the desktop program drives them: the real kernel with
// twBasic, twImageMgr, twMesh, twAnalyticSurfaceMgr and the STL module on a
// scratch plug-in root (ApiHost), plus the test module twMeshToolTest (the
// base registered in every mode, spy tasks; see plugins/MeshTestTool.h and
// plugins/MeshToolProbe.h), one offscreen 640 x 480 view (more on
// request) with the flat background and no floor grid.  One host per test
// (ctest runs each test in a process of its own).
//
// Usage:
//
//   MeshToolHost host;                       // ASSERT_TRUE(host.Ready())
//   const int a = host.Import("left", MeshFixtures::Sphere({-1.5f, 0, 0}, 1));
//   const int b = host.Import("right", MeshFixtures::Sphere({1.5f, 0, 0}, 1));
//   ASSERT_TRUE(host.SetTool(0x3000));        // or MeshTestTool::kFirstToolId + mode
//   ASSERT_TRUE(host.Frame());                // frames the scene, draws it (pick layer too)
//   const MeshOracle oracle = host.Oracle();  // after the frame the gesture acts on
//   const twVec2d c = oracle.Window({-1.5, 0, 0});
//   host.Gesture(MeshToolHost::kLeft, {{c.x - 40, c.y - 40}, {c.x + 40, c.y + 40}}, MeshToolHost::kShift);
//   EXPECT_TRUE(MeshOracle::Matches(oracle.Meshes(MeshOracle::Shape::Rectangle(...)), oracle.SelectedMeshes()));
//   const std::vector<twMsg> msgs = host.Drain();
//   host.KeyStrokeRun(0x2E);                  // Delete: the tool starts a background run; waits
//                                             // for the worker, delivers OnTaskDone, then the key's up
//
// Coordinates: every pointer call takes window pixels with y downwards, as
// twApi_On* do (the kernel flips y: tools and the selection task see
// height - y).  MeshOracle::Window gives the window pixel of a scene point;
// MeshOracle::Screen the kernel's (y up).
// Modifiers: the pointer calls take a mask (kShift | kCtrl) that is held
// (twApi_OnKey with virtual keys 0x10 / 0x11) around that one event;
// Held keeps keys down across several calls.
// Pixels: Pixels() reads the view back (RGB, rows bottom-up, 640 * 480 * 3
// bytes) with glReadPixels from the view's context, where overlays are
// drawn too (an offscreen view has one buffer).
// Messages: Drain() empties the kernel's queue; Of() filters by class/code.
// Background runs: Pump() spins on twApi_IsTaskComplete (no sleeping) and
// then gives the timer a few ticks so the tool manager delivers the end.
// Test module: Probe() (journal of tool calls and spy runs), Tool(id) (the
// MeshTestTool object, to read the base's state or call its filter
// directly: twApi_OnTaskRequest waits while busy).  A busy kernel: run the
// probe's blocker task (MeshToolProbe::kBlockerTask) with
// twTaskMgr::RunTaskInBackground; it holds the worker until
// Probe()->Release(kBlockerTask), then Pump() and Hold it again (see
// SelectionBaseFilterTest.cpp).
// Oracle: Faces / Vertices(mesh, shape, visibleOnly) give the elements a
// gesture must take (visibleOnly: the kernel's default, bool flag 0x10D02
// on) and those it must leave; Meshes(shape) the objects; compare with
// MeshOracle::Matches against SelectedFaces / SelectedVertices /
// SelectedMeshes.  Hit(pixel) is the ray hit (point, mesh, face).

#include "ApiHost.h"
#include "MeshFixtures.h"
#include "MeshOracle.h"
#include "twMsg.h"
#include "twVec2.h"

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CurveDrawSpy;
class CurveInfoStandIn;
class DraggerTestTool;
class GridSurfaceMgr;
class MeshTestTool;
class MeshToolProbe;
class SnapCurveMgr;
class twApp;

class MeshToolHost {
public:
  static constexpr int kWidth = 640, kHeight = 480;
  static constexpr int kAppType = 999;
  // Buttons and actions of twApi_OnMouseButton.
  static constexpr int kLeft = 0, kMiddle = 1, kRight = 2;
  static constexpr int kPress = 0, kRelease = 1, kDoubleClick = 2;
  // Modifier masks of the pointer calls.
  static constexpr int kNone = 0, kShift = 1, kCtrl = 2;
  // Windows virtual keys.
  static constexpr int kShiftKey = 0x10, kCtrlKey = 0x11, kEscapeKey = 0x1B, kDeleteKey = 0x2E;
  static constexpr int kUpKey = 0x26, kDownKey = 0x28;
  // The mesh module's tools the tests set, and the camera's view types
  // (SetViewType).
  static constexpr int kSelectionTool = 0x3000, kMeasurementTool = 0x8002;
  static constexpr int kFrontView = 4, kTopView = 2;
  // The brushes' circle radius, a float flag.
  static constexpr int kCircleRadiusFlag = 0x44003;

  // `withTestModule` false leaves the test module out of the root;
  // `extraModules` adds built modules ({path, place in the root}).
  explicit MeshToolHost(bool withTestModule = true,
                        const std::vector<std::pair<std::string, std::string>>& extraModules = {});
  ~MeshToolHost();
  MeshToolHost(const MeshToolHost&) = delete;
  MeshToolHost& operator=(const MeshToolHost&) = delete;

  // The kernel started and the view open.
  bool Ready() const { return ready_; }
  twApp* App() const;
  const std::filesystem::path& Scratch() const { return scratch_; }

  // Writes the soup to <name>.stl in the scratch folder and imports it on
  // the worker; the new mesh's index, -1 on failure.
  int Import(const std::string& name, const MeshFixtures::Soup& soup);
  // Frames view 0 on the scene and draws it; Redraw only draws.
  bool Frame();
  bool Redraw();
  // The camera's view type (4 front, 2 top, ...), then a framed frame.
  bool SetViewType(int viewType);
  // Opens offscreen views 1 to count - 1 of the same size beside view 0
  // (the host closes them); view 0 stays the active view.
  bool OpenViews(int count);
  bool OpenSecondView() { return OpenViews(2); }
  // Makes the view the active one, so that the pointer calls, Oracle() and
  // Pixels() act on it, and draws it.
  bool DrawView(int view);
  // A constrained mesh (kind 0x1A000000) made by twMesh's own morphing
  // task (operation 9) from the source mesh, its vertices tied to the
  // reference mesh; its index, -1 on failure.  The test module's spy owns
  // the task id in the kernel, so the task is run from twMesh's map.
  int BuildConstrainedMesh(int source, int reference);
  // True when the tool is current afterwards (the current tool again is
  // not entered again).
  bool SetTool(int toolId);

  // Pointer events in window pixels, y downwards.
  void Press(int button, float x, float y, int modifiers = kNone);
  void Release(int button, float x, float y, int modifiers = kNone);
  void DoubleClick(int button, float x, float y, int modifiers = kNone);
  void Drag(float x, float y, int modifiers = kNone);
  void Move(float x, float y, int modifiers = kNone);
  void Wheel(int delta, int modifiers = kNone);
  void Leave();
  // Press at the first point, drag through the others, release at the last.
  void Gesture(int button, const std::vector<twVec2f>& path, int modifiers = kNone);
  void Click(int button, float x, float y, int modifiers = kNone);
  // twApi_OnKey: down or up.
  void Key(int virtualKey, bool down);
  // Down and up, with the modifiers held around it.
  void KeyStroke(int virtualKey, int modifiers = kNone);
  // The same for a key whose press starts a background run: a busy kernel
  // drops every key, a modifier's release too (which would leave it held
  // for the keys after), so the releases wait until Pump has seen the run
  // end and delivered its report.  Pump's answer.
  bool KeyStrokeRun(int virtualKey, int modifiers = kNone);

  // Modifier keys held for the life of the object.
  class Held {
  public:
    explicit Held(int modifiers);
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

  private:
    int modifiers_;
  };

  std::vector<twMsg> Drain();
  static std::vector<twMsg> Of(const std::vector<twMsg>& messages, int msgClass, int code);

  // The view's pixels (RGB, bottom row first) and the number of pixels in
  // which two pictures differ.
  std::vector<unsigned char> Pixels();
  static int Differences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
  // The pixels in which two pictures differ and their bounding box, in
  // window pixels with y downwards.
  struct ChangedPixels {
    int count = 0;
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
  };
  static ChangedPixels Changed(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
  // The shader id of every record of a render list, and whether it is on.
  static std::vector<std::pair<int, bool>> ListContents(int list);

  // Waits (spinning, no sleep) until no background run holds the kernel,
  // then ticks the timer `ticks` times to deliver its end.
  bool Pump(int ticks = 3);

  // A symbol of the module loaded from that place in the root
  // ("Plugins/twKernel.so"); null when it is not loaded.
  void* ModuleSymbol(const char* place, const char* name);

  // A symbol the test module exports; null without the test module.
  void* TestModuleSymbol(const char* name);
  MeshToolProbe* Probe();
  // The test module's stand-ins for what no module of the program offers:
  // the composite-surface and curve managers and the curve-information
  // task.
  GridSurfaceMgr* Grids();
  SnapCurveMgr* Curves();
  CurveInfoStandIn* CurveInfo();
  // The stand-in of the curve shader 0x40001: which of its records each
  // view drew.
  CurveDrawSpy* CurveDraws();
  // The test module's constrained-mesh dragger (DraggerTestTool::kToolId).
  DraggerTestTool* Dragger();
  MeshTestTool* Tool(int toolId);
  // A fresh test tool of that mode, registered nowhere; the caller owns it.
  MeshTestTool* NewTool(int mode);

  MeshOracle Oracle() const;

private:

  std::unique_ptr<ApiHost> api_;
  std::filesystem::path scratch_;
  bool ready_ = false;
  bool withTestModule_ = true;
  int views_ = 1;
};
