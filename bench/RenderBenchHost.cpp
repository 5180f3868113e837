/*
 * Starts the kernel with one offscreen view, measures drawing in it and checks the pixels that
 * come back. The usual path is to build a reduced pass with KeepRecords, make it current with
 * SetFramePass, then hand drawing code to TimeFrame or TimeFrames. The display manager's redraw
 * mode is the state these methods share: BeginFrame draws whatever mode was set last, and
 * TimeRedraw puts framePass_ back when it is done. Failed checks end the process through Fail
 * instead of returning an error.
 */
#include "RenderBenchHost.h"

#include "tw2DImageMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twFrontBuffer.h"
#include "twRenderCache.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

double MillisecondsSince(Clock::time_point start)
{
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Fail(const std::string& what)
{
  // Flushing first keeps figures already printed ahead of the message when both streams go to the
  // same place.
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
  std::exit(1);
}

// Takes its argument by value, so the sort leaves the caller's order alone. An even count gives
// the upper of the two middle values: 1, 2, 3, 4 yields 3.
double Median(std::vector<double> values)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// --- The kernel, one offscreen view, the frame passes ----------------------------------------------

RenderBenchHost::Silence::Silence()
{
  // Text buffered before this point must leave now, or it would be flushed later into /dev/null
  // and lost.
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    // Descriptor 1 now refers to /dev/null by itself, so the extra descriptor can go.
    close(null);
  }
}

RenderBenchHost::Silence::~Silence()
{
  // What was buffered during the silence has to be flushed while descriptor 1 still points at
  // /dev/null; after the dup2 it would appear on the real output.
  std::fflush(stdout);
  if (saved_ >= 0) {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
}

RenderBenchHost::RenderBenchHost()
{
  // Lasts until the constructor returns. Fail still gets through in the meantime, because it
  // writes to stderr.
  const Silence quiet;
  twApi_SetUnicodePluginPath(std::filesystem::path(TW_BENCH_BIN_DIR).wstring().c_str());
  if (twApi_Initialize(999) != 1)
    Fail("the kernel did not start on " + std::string(TW_BENCH_BIN_DIR));
  if (twApi_OpenDisplay(kView, nullptr, 0, -2) != 1 || twApi_OnResize(kView, kWidth, kHeight) != 1)
    Fail("no offscreen view of 1280 x 1024");
  app_ = twApi_GetApp(999);
  display_ = app_ ? app_->GetDisplayMgr() : nullptr;
  if (!display_ || !app_->GetDataBaseMgr())
    Fail("the kernel has no display or data base manager");
}

RenderBenchHost::~RenderBenchHost() { twApi_CloseDisplay(kView); }

int RenderBenchHost::KeepRecords(int pass, const std::function<bool(twShaderData*)>& keep, size_t expected,
                                 const char* what)
{
  // A pass without a list counts as zero records, so it fails below unless zero were expected.
  twPassList kept;
  if (const twPassList* records = display_->GetPassList(pass))
    for (twShaderData* record : *records)
      if (keep(record))
        kept.push_back(record);
  if (kept.size() != expected)
    Fail("pass " + std::to_string(pass) + " has " + std::to_string(kept.size()) + " of the " +
         std::to_string(expected) + " records of " + what);
  const int id = display_->NewPassId();
  display_->SetPassList(id, &kept);
  return id;
}

double RenderBenchHost::FitCamera(int pass)
{
  twApi_FrameView(kView);
  twApi_ActivateContext(kView, nullptr);
  display_->SetRedrawMode(pass);
  // Finishes earlier GL work before the clock starts, so that it is not charged to this frame.
  glFinish();
  const Clock::time_point start = Clock::now();
  twApi_OnRedraw(kView);
  glFinish();
  return MillisecondsSince(start);
}

void RenderBenchHost::SetFramePass(int pass)
{
  framePass_ = pass;
  display_->SetRedrawMode(pass);
}

double RenderBenchHost::TimeRedraw(int pass, const std::function<void()>& before)
{
  display_->SetRedrawMode(pass);
  twApi_ActivateContext(kView, nullptr);
  // Runs ahead of the glFinish, so GL work it issues is completed outside the measured time.
  if (before)
    before();
  glFinish();
  const Clock::time_point start = Clock::now();
  if (twApi_OnRedraw(kView) != 1)
    Fail("the kernel drew no frame of pass " + std::to_string(pass));
  glFinish();
  const double ms = MillisecondsSince(start);
  // BeginFrame sets no mode of its own, so without this later frames would start by drawing the
  // pass just measured.
  display_->SetRedrawMode(framePass_);
  return ms;
}

double RenderBenchHost::TimeFrame(const std::function<void()>& draw)
{
  // The set-up drawing is issued here and completed by the glFinish that follows, which leaves
  // only the work of draw between the two clock readings.
  BeginFrame();
  glFinish();
  const Clock::time_point start = Clock::now();
  draw();
  glFinish();
  const double ms = MillisecondsSince(start);
  EndFrame();
  return ms;
}

std::vector<double> RenderBenchHost::TimeFrames(int frames, const std::function<void()>& draw)
{
  std::vector<double> ms;
  for (int k = 0; k < frames; ++k)
    ms.push_back(TimeFrame(draw));
  return ms;
}

void RenderBenchHost::BeginFrame()
{
  twApi_ActivateContext(kView, nullptr);
  twApi_OnRedraw(kView);
}

void RenderBenchHost::EndFrame() { twFrontBuffer::FinishFrame(display_, true); }

std::vector<uint8_t> RenderBenchHost::ReadFrame()
{
  std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

tw2DImageMgr* RenderBenchHost::Images()
{
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  return database ? database->Get2DImageMgr() : nullptr;
}

bool RenderBenchHost::PictureValid(int channel)
{
  tw2DImageMgr* images = Images();
  return images && images->HasMeshImage(kView, channel);
}

void RenderBenchHost::InvalidatePicture(int channel)
{
  if (tw2DImageMgr* images = Images())
    images->InvalidateMeshTextures(channel);
}

twRenderCache* RenderBenchHost::KernelCache()
{
  if (!kernelCache_) {
    const std::string path = std::string(TW_BENCH_BIN_DIR) + "/Plugins/twKernel.so";
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so a second copy
    // with its own separate cache can't come in here.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto get = library ? reinterpret_cast<twRenderCache* (*)()>(dlsym(library, "GetRenderCache")) : nullptr;
    kernelCache_ = get ? get() : nullptr;
    if (!kernelCache_)
      Fail("twKernel exports no GetRenderCache (" + path + ")");
  }
  return kernelCache_;
}

// --- Pictures and figures ------------------------------------------------------------------------

size_t DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
  // Only the length common to both frames is compared; surplus pixels in the longer one are not
  // counted.
  size_t differing = 0;
  for (size_t p = 0; p < std::min(a.size(), b.size()) / 4; ++p)
    differing += std::memcmp(&a[4 * p], &b[4 * p], 4) != 0;
  return differing;
}

void CheckIdentity(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& reference, const char* when)
{
  size_t differing = 0, first = 0;
  // The reference must be at least as long as the frame. The increment runs only on a mismatch, so
  // first keeps the earliest one. Index 2565 is reported as (5, 2), since 2565 = 2 * 1280 + 5,
  // with y counted from the bottom row.
  for (size_t p = 0; p < frame.size() / 4; ++p)
    if (std::memcmp(&frame[4 * p], &reference[4 * p], 4) != 0 && differing++ == 0)
      first = p;
  if (differing)
    Fail(std::string("the cached frame ") + when + " differs from the direct one in " + std::to_string(differing) +
         " pixels, the first at (" + std::to_string(first % RenderBenchHost::kWidth) + ", " +
         std::to_string(first / RenderBenchHost::kWidth) + ")");
}

size_t CoveredPixels(const std::vector<uint8_t>& frame)
{
  size_t covered = 0;
  // Pixel 0 is the background sample itself, so counting starts at 1; an empty frame gives 0.
  for (size_t p = 1; p < frame.size() / 4; ++p)
    covered += std::memcmp(&frame[4 * p], frame.data(), 4) != 0;
  return covered;
}

std::string Threads()
{
  int rasterisers = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    rasterisers += name.rfind("llvmpipe-", 0) == 0;
  }
  const char* lp = std::getenv("LP_NUM_THREADS");
  return std::to_string(rasterisers) + " llvmpipe threads (LP_NUM_THREADS " + (lp ? lp : "unset") + "), " +
         std::to_string(std::thread::hardware_concurrency()) + " cores";
}

bool Selected(int argc, char** argv, const char* name)
{
  const std::string flag = "--benchmark_filter=";
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    // The first filter flag decides and later ones are ignored. The search accepts a match
    // anywhere in the name, so the filter Mesh selects SmoothMesh; a malformed pattern throws
    // std::regex_error.
    if (arg.rfind(flag, 0) == 0)
      return std::regex_search(name, std::regex(arg.substr(flag.size())));
  }
  return true;
}
