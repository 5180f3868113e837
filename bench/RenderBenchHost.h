#pragma once
// What the drawing benchmarks share: the real kernel started through its
// C interface on the program's own folder (build/bin, every real module),
// one offscreen view of 1280 x 1024 on llvmpipe, and frames timed as a
// viewer would see them.
//
// A benchmark keeps a pass of the product's frame records of its choosing
// (the frame set-up and the light, typically) as the frame pass: every
// timed frame first draws that pass untimed, so that the camera, the depth
// test and the head light are the product's own, then the timed part runs
// between two glFinish calls, and the frame ends as the frame swap ends it
// offscreen.  Figures are medians of several frames; nothing here asserts
// anything about time.  A picture that differs from its reference ends the
// run with a failure: a fast picture of the wrong thing is worthless.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class tw2DImageMgr;
class twApp;
class twDisplayMgr;
class twRenderCache;
class twShaderData;

class RenderBenchHost {
public:
  static constexpr int kWidth = 1280, kHeight = 1024;
  static constexpr int kView = 0;

  // Standard output goes nowhere while one lives: the kernel reports its
  // modules and every pixel format of the context it makes, which would
  // bury the figures.
  class Silence {
  public:
    Silence();
    ~Silence();
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

  private:
    int saved_ = -1;
  };

  RenderBenchHost();
  ~RenderBenchHost();
  RenderBenchHost(const RenderBenchHost&) = delete;
  RenderBenchHost& operator=(const RenderBenchHost&) = delete;

  twApp& app() { return *app_; }
  twDisplayMgr& display() { return *display_; }

  // A new pass of those records of `pass` that `keep` takes; the run fails
  // unless it takes `expected` of them (`what` names them then).
  int KeepRecords(int pass, const std::function<bool(twShaderData*)>& keep, size_t expected, const char* what);
  // The pass every timed frame draws first, and that TimeRedraw returns to.
  void SetFramePass(int pass);
  int FramePass() const { return framePass_; }

  // One frame of `pass` with a fit of the camera asked for: the fit is
  // made by the frame set-up, on what the scene holds now.  The frame's
  // milliseconds, glFinish-timed.  The view draws `pass` until a frame
  // pass is set.
  double FitCamera(int pass);

  // One whole frame of a pass of the product, as the host asks for it,
  // between two glFinish calls; `before` runs untimed, after the context
  // is made current.  Then the frame pass is drawn again by later frames.
  double TimeRedraw(int pass, const std::function<void()>& before = {});

  // The frame pass, untimed; `draw` between two glFinish calls; the end of
  // the frame.  The milliseconds of `draw`.
  double TimeFrame(const std::function<void()>& draw);
  std::vector<double> TimeFrames(int frames, const std::function<void()>& draw);

  // The frame passes: camera, depth test, the light.
  void BeginFrame();
  // The frame is done: what the frame swap does offscreen.
  void EndFrame();

  // The view's colour buffer, RGBA rows from the bottom.
  static std::vector<uint8_t> ReadFrame();

  tw2DImageMgr* Images();
  // The view's index picture of a pick channel, when current.
  bool PictureValid(int channel);
  void InvalidatePicture(int channel);

  // twKernel's drawing cache, where its shaders keep their arrays (the
  // library the kernel loaded, asked by its path without loading it again).
  twRenderCache* KernelCache();

private:
  twApp* app_ = nullptr;
  twDisplayMgr* display_ = nullptr;
  twRenderCache* kernelCache_ = nullptr;
  int framePass_ = 0;
};

// The clock of every timed part, and the milliseconds since a reading.
using Clock = std::chrono::steady_clock;
double MillisecondsSince(Clock::time_point start);

// Ends the run with the message, under the program's name.
[[noreturn]] void Fail(const std::string& what);

double Median(std::vector<double> values);

// Fails unless a frame equals its reference byte for byte.
void CheckIdentity(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& reference, const char* when);
// Pixels whose RGBA differs between two frames of the view.
size_t DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
// Pixels other than the corner's, which the scene leaves to the background.
size_t CoveredPixels(const std::vector<uint8_t>& frame);

// The rasteriser threads llvmpipe runs (named llvmpipe-N), what asked for
// them, and the cores.
std::string Threads();

// Whether the benchmark runs: yes unless a benchmark filter (the flag of
// the Google Benchmark binaries run beside it) names other benchmarks.
bool Selected(int argc, char** argv, const char* name);
