// Drawing and picking a scanned point cloud of ten million points on
// llvmpipe, offscreen at 1280 x 1024, through twKernel's point shaders,
// against what the hardware path of a viewer would do with the same
// arrays, in one context and one run.
//
//   twPointRenderBench                      ten million points
//   TW_BENCH_POINTS=200000 twPointRenderBench
//   twPointRenderBench --points=200000     a quick run on fewer points
//
// (scripts/bench.sh hands its arguments to every benchmark, so through it
// only the variable works.)
//
// The cloud is a noisy scan of a 100 mm sphere with a normal (attribute 58)
// and an RGBA colour (attribute 33) per point, drawn in colour mode 2, so
// every point is lit and takes its own colour.  The kernel is started
// through its C interface on the program's own folder (build/bin, every
// real module), the camera fitted to the cloud; every frame runs the frame
// set-up and the light of twBasic, then clears and draws, and the clear
// and the drawing are timed between two glFinish calls; figures are
// medians of several frames.
//
//  - baseline: one buffer of positions, normals and colours and one
//    glDrawArrays(GL_POINTS), lit with colour material at the shader's
//    point size: nothing but the cloud's own arrays;
//  - the default point shader (0x20000), as the point pass calls it;
//  - the index picture (0x20001) made again in every frame: the point
//    numbers drawn, the picture captured, the points seen in it marked;
//  - the motion shader (0x20003) at the share of long flag 0x2007E;
//  - and, timed whole, the product's frame of the point pass 0x10000003
//    with its index picture valid.
//
// Each shader takes turns with the baseline, so that both meet the same
// load of the machine.  The shaders keep their drawings in twKernel's own
// cache: its counters say whether the default shader recorded its points
// (the first frame builds the drawing, later ones draw it again) or drew
// them in immediate mode, and what the kept drawing weighs per point.
//
// Before anything is timed the default shader's frame through the cache
// must equal its frame with the cache off, byte for byte, and so must the
// index picture and the motion frame: a fast picture of the wrong points
// is worthless, so a difference ends the run with a failure.  Nothing
// here asserts anything about time.

#include "RenderBenchHost.h"
#include "tw2DImageMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twImage.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twShader.h"
#include "twShaderDataDefaultLight.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataPointCloud.h"
#include "twVec3.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = RenderBenchHost::kWidth, kHeight = RenderBenchHost::kHeight;
constexpr int kView = RenderBenchHost::kView;
constexpr long kDefaultPoints = 10'000'000;
constexpr uint32_t kSeed = 20240;
constexpr uint32_t kClouds = 0x11000000;
constexpr int kPositions = 27, kColours = 33, kNormals = 58;
constexpr int kDefaultShader = 0x20000, kIndexShader = 0x20001, kMotionShader = 0x20003;
// Meshes and point clouds, both pickable: the frame set-up and the light
// of this pass are every frame's; the whole pass is timed once as well.
constexpr int kPointWorkPass = 0x10000003;
constexpr int kPointPickChannel = 0;
constexpr int kColourMode = 2;  // every point in its own colour
constexpr int kMotionShare = 25;
constexpr int kRounds = 11;      // a baseline frame and a shader frame each
constexpr int kFullFrames = 5;
constexpr double kDefaultGoal = 1.3, kPictureGoal = 1.5;

// The point count: the argument, else the variable, else ten million.
long PointCount(int argc, char** argv)
{
  const std::string flag = "--points=";
  const char* text = std::getenv("TW_BENCH_POINTS");
  for (int k = 1; k < argc; ++k)
    if (std::string(argv[k]).rfind(flag, 0) == 0)
      text = argv[k] + flag.size();
  if (!text)
    return kDefaultPoints;
  char* end = nullptr;
  const long points = std::strtol(text, &end, 10);
  // Pick numbers of more than 31 bits do not exist; an element count is an int.
  if (!end || *end || points < 1 || points > 0x7FFFFFFF)
    Fail(std::string("not a point count: ") + text);
  return points;
}

// --- The cloud ---------------------------------------------------------------------------------------

// A scanned sphere: a spiral of evenly spread directions, each point off
// the surface by up to 0.2 mm, its normal the sphere's, its colour from
// the direction with a little noise, as a scanner's camera would give.
// The arrays are written as a reader writes them, then the change mark.
twPointSet& MakeCloud(RenderBenchHost& host, long count)
{
  twPointMgr* points = host.app().GetDataBaseMgr()->GetPointMgr();
  twPointSet* cloud = points ? points->CreatePointSet({points->GetNewObjectIndex(), kClouds, L"Scan", nullptr})
                             : nullptr;
  if (!cloud)
    Fail("the point manager made no point set");
  cloud->SetNumElements(uint32_t(count));
  if (!cloud->CreateAttribute(kPositions) || !cloud->CreateAttribute(kNormals) || !cloud->CreateAttribute(kColours))
    Fail("the point set took no positions, normals or colours for " + std::to_string(count) + " points");
  twVec3f* positions = cloud->GetAttributeArrayVec3f(kPositions);
  twVec3f* normals = cloud->GetAttributeArrayVec3f(kNormals);
  auto* colours = static_cast<uint8_t*>(cloud->GetAttributeData(kColours));
  uint32_t state = kSeed;
  auto next = [&state] {  // xorshift32: the same cloud on every run
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  auto unit = [&] { return float(next() >> 8) / float(1u << 24); };
  const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
  for (long i = 0; i < count; ++i) {
    const double z = 1.0 - 2.0 * (double(i) + 0.5) / double(count);
    const double r = std::sqrt(1.0 - z * z), phi = golden * double(i);
    const twVec3f n(float(r * std::cos(phi)), float(r * std::sin(phi)), float(z));
    const float radius = 100.0f + 0.4f * (unit() - 0.5f);
    positions[i] = n * radius;
    normals[i] = n;
    const float noise = 24.0f * (unit() - 0.5f);
    for (int c = 0; c < 3; ++c) {
      const float value = 128.0f + 100.0f * (c == 0 ? n.x : c == 1 ? n.y : n.z) + noise;
      colours[4 * i + c] = uint8_t(std::clamp(value, 0.0f, 255.0f));
    }
    colours[4 * i + 3] = 255;
  }
  cloud->MarkChanged();
  cloud->ResetBoundingBox();
  cloud->SetFlag0(true, true);
  if (!cloud->HasNormals(0) || cloud->GetNumElements() != int(count))
    Fail("the point set kept " + std::to_string(cloud->GetNumElements()) + " of " + std::to_string(count) +
         " points, normals " + (cloud->HasNormals(0) ? "yes" : "no"));
  return *cloud;
}

// --- Baseline: one buffer, one glDrawArrays ---------------------------------------------------------

class Baseline {
public:
  explicit Baseline(twPointSet& cloud)
  {
    count_ = GLsizei(cloud.GetNumElements());
    const size_t n = size_t(count_);
    normalOffset_ = n * sizeof(twVec3f);
    colourOffset_ = 2 * n * sizeof(twVec3f);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(colourOffset_ + 4 * n), nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(normalOffset_), cloud.GetAttributeData(kPositions));
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(normalOffset_), GLsizeiptr(normalOffset_),
                    cloud.GetAttributeData(kNormals));
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(colourOffset_), GLsizeiptr(4 * n), cloud.GetAttributeData(kColours));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  ~Baseline() { glDeleteBuffers(1, &buffer_); }
  Baseline(const Baseline&) = delete;
  Baseline& operator=(const Baseline&) = delete;

  // Lit, with colour material, at the point size of the shaders.
  void Draw(float pointSize) const
  {
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glPointSize(pointSize);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(normalOffset_));
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, reinterpret_cast<const void*>(colourOffset_));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDrawArrays(GL_POINTS, 0, count_);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }

private:
  GLuint buffer_ = 0;
  GLsizei count_ = 0;
  size_t normalOffset_ = 0, colourOffset_ = 0;
};

// --- Frames ------------------------------------------------------------------------------------------

void Clear()
{
  glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

twShader& ShaderOf(RenderBenchHost& host, int id)
{
  twShader* shader = host.display().HasShader(id) ? host.display().GetShader(id) : nullptr;
  if (!shader) {
    char text[64];
    std::snprintf(text, sizeof text, "the kernel registered no shader 0x%x", id);
    Fail(text);
  }
  return *shader;
}

// The index picture's pixels, as the image manager keeps them.
std::vector<uint8_t> IndexPicture(RenderBenchHost& host)
{
  twImage* picture = host.Images() ? host.Images()->GetMeshImage(kView, kPointPickChannel) : nullptr;
  if (!picture || !picture->GetPixels() || picture->GetNumChannels() != 4)
    Fail("the point picking shader left no index picture");
  if (picture->GetWidth() != kWidth || picture->GetHeight() != kHeight)
    Fail("the index picture is " + std::to_string(picture->GetWidth()) + " x " +
         std::to_string(picture->GetHeight()));
  return {picture->GetPixels(), picture->GetPixels() + size_t(kWidth) * kHeight * 4};
}

// The pixels of the picture that hold a point of the cloud, and how many
// points they show, the rest being the empty -1.
size_t PickedPixels(const std::vector<uint8_t>& picture, long points, size_t* seen)
{
  std::vector<bool> shown(size_t(points), false);
  size_t picked = 0;
  for (size_t p = 0; p < picture.size() / 4; ++p) {
    uint32_t number;
    std::memcpy(&number, &picture[4 * p], 4);
    if (number < uint32_t(points)) {
      ++picked;
      shown[number] = true;
    }
  }
  *seen = size_t(std::count(shown.begin(), shown.end(), true));
  return picked;
}

// The largest difference of one channel between two frames.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
  int largest = 0;
  for (size_t k = 0; k < std::min(a.size(), b.size()); ++k)
    largest = std::max(largest, std::abs(int(a[k]) - int(b[k])));
  return largest;
}

// What a drawing added to the cache.
size_t Grown(size_t before, size_t after) { return after > before ? after - before : 0; }

// A row of shader frames with the baseline frames they took turns with,
// and what the kernel's cache recorded during them.
struct Row {
  explicit Row(const char* name) : what(name) {}

  const char* what;
  std::vector<double> shaderMs, baselineMs;
  uint64_t recorded = 0, hits = 0;
  double first = 0;  // the first frame, before the rounds
};

}  // namespace

int main(int argc, char** argv)
{
  if (!Selected(argc, argv, "PointRender"))
    return 0;
  const long points = PointCount(argc, argv);
  RenderBenchHost host;
  twApp& app = host.app();
  twApi_SetLongFlag(twViewFlag::kMeshColourMode, kColourMode);
  twPointSet& cloud = MakeCloud(host, points);
  // Every frame draws the point pass's frame set-up and light first; the
  // camera is fitted to the cloud by the first of them.
  const int setupPass = host.KeepRecords(
      kPointWorkPass,
      [](twShaderData* record) {
        return dynamic_cast<twShaderDataFrameSetup*>(record) || dynamic_cast<twShaderDataDefaultLight*>(record);
      },
      2, "the frame set-up and the light");
  host.SetFramePass(setupPass);
  host.FitCamera(setupPass);

  twShader& defaultShader = ShaderOf(host, kDefaultShader);
  twShader& indexShader = ShaderOf(host, kIndexShader);
  twShader& motionShader = ShaderOf(host, kMotionShader);
  twShaderDataPointCloud record;
  const float pointSize = app.GetFloatFlag(twViewFlag::kPointSize);
  twApi_ActivateContext(kView, nullptr);
  const Baseline baseline(cloud);
  const auto drawBaseline = [&] {
    Clear();
    baseline.Draw(pointSize);
  };
  const auto drawDefault = [&] {
    Clear();
    defaultShader.Draw(&record, 0);
  };
  const auto drawPicture = [&] {
    Clear();
    indexShader.Draw(nullptr, 0);
  };
  const auto drawMotion = [&] {
    Clear();
    motionShader.Draw(nullptr, 0);
  };
  twRenderCache& kernel = *host.KernelCache();
  kernel.SetMode(twRenderCache::Mode::Cached);
  kernel.ResetCounters();

  // The first frame builds what the shader keeps; the second draws it
  // again; both must equal the frame drawn with the cache off.
  Row defaults("default shader 0x20000, colour mode 2, lit");
  defaults.first = host.TimeFrame(drawDefault);
  const uint64_t firstRecorded = kernel.GetCounters().builds;
  const std::vector<uint8_t> recorded = RenderBenchHost::ReadFrame();
  const double second = host.TimeFrame(drawDefault);
  const std::vector<uint8_t> kept = RenderBenchHost::ReadFrame();
  kernel.SetMode(twRenderCache::Mode::Direct);
  const double direct = host.TimeFrame(drawDefault);
  const std::vector<uint8_t> reference = RenderBenchHost::ReadFrame();
  kernel.SetMode(twRenderCache::Mode::Cached);
  CheckIdentity(recorded, reference, "as recorded");
  CheckIdentity(kept, reference, "as kept");
  const size_t covered = CoveredPixels(reference);
  // A tenth of the view, or of the points on a small cloud whose points
  // leave gaps: less means the camera missed the cloud.
  const size_t enough = std::min(size_t(kWidth) * kHeight / 10, size_t(points) / 10);
  if (covered < enough)
    Fail("the fitted cloud covers only " + std::to_string(covered) + " pixels");
  // The baseline draws the same points in the same state: its frame may
  // differ only where GL rounds a colour otherwise.
  host.TimeFrame(drawBaseline);
  const std::vector<uint8_t> baselineFrame = RenderBenchHost::ReadFrame();
  const size_t baselineDiffers = DifferingPixels(baselineFrame, reference);
  const int baselineLargest = LargestDifference(baselineFrame, reference);

  auto rounds = [&](Row& row, const std::function<void()>& draw, const std::function<void()>& before) {
    const twRenderCache::Counters start = kernel.GetCounters();
    for (int k = 0; k < kRounds; ++k) {
      row.baselineMs.push_back(host.TimeFrame(drawBaseline));
      if (before)
        before();
      row.shaderMs.push_back(host.TimeFrame(draw));
    }
    row.recorded = kernel.GetCounters().builds - start.builds;
    row.hits = kernel.GetCounters().hits - start.hits;
  };
  host.TimeFrames(2, drawBaseline);
  rounds(defaults, drawDefault, {});
  // What the default shader keeps of the cloud, alone in the cache yet.
  const size_t defaultEntries = kernel.EntryCount(), defaultBytes = kernel.Bytes();

  // The index picture: the first one records the point numbers, later ones
  // draw them again; a picture through the cache must equal one drawn with
  // the cache off.
  const auto invalidate = [&] { host.InvalidatePicture(kPointPickChannel); };
  Row picture("index picture 0x20001: draw, capture, marks");
  kernel.SetMode(twRenderCache::Mode::Direct);
  invalidate();
  host.TimeFrame(drawPicture);
  const std::vector<uint8_t> directPicture = IndexPicture(host);
  kernel.SetMode(twRenderCache::Mode::Cached);
  invalidate();
  const size_t beforePicture = kernel.Bytes();
  picture.first = host.TimeFrame(drawPicture);
  const size_t pictureBytes = Grown(beforePicture, kernel.Bytes());
  if (!host.PictureValid(kPointPickChannel))
    Fail("the point picking shader left its picture invalid");
  const std::vector<uint8_t> cachedPicture = IndexPicture(host);
  if (DifferingPixels(cachedPicture, directPicture) != 0)
    Fail("the index picture through the cache differs from the direct one in " +
         std::to_string(DifferingPixels(cachedPicture, directPicture)) + " pixels");
  size_t seen = 0;
  const size_t picked = PickedPixels(cachedPicture, points, &seen);
  if (picked < enough)
    Fail("the index picture shows the cloud on only " + std::to_string(picked) + " pixels");
  rounds(picture, drawPicture, invalidate);

  const int share = app.GetLongFlag(twViewFlag::kMotionPointShare);
  twApi_SetLongFlag(twViewFlag::kMotionPointShare, kMotionShare);
  Row motion("motion shader 0x20003 at 25 % (long flag 0x2007E)");
  const size_t beforeMotion = kernel.Bytes();
  motion.first = host.TimeFrame(drawMotion);
  const size_t motionBytes = Grown(beforeMotion, kernel.Bytes());
  const std::vector<uint8_t> motionRecorded = RenderBenchHost::ReadFrame();
  kernel.SetMode(twRenderCache::Mode::Direct);
  host.TimeFrame(drawMotion);
  const std::vector<uint8_t> motionReference = RenderBenchHost::ReadFrame();
  kernel.SetMode(twRenderCache::Mode::Cached);
  CheckIdentity(motionRecorded, motionReference, "of the motion shader");
  rounds(motion, drawMotion, {});
  twApi_SetLongFlag(twViewFlag::kMotionPointShare, share);

  // The product's whole frame of the point pass, its picture valid: the
  // picking record returns at once, the point record draws.
  host.TimeRedraw(kPointWorkPass);
  std::vector<double> fullMs;
  for (int k = 0; k < kFullFrames; ++k)
    fullMs.push_back(host.TimeRedraw(kPointWorkPass, [&] {
      if (!host.PictureValid(kPointPickChannel))
        Fail("the full frame met no valid index picture");
    }));

  std::vector<double> allBaseline;
  for (const Row* row : {&defaults, &picture, &motion})
    allBaseline.insert(allBaseline.end(), row->baselineMs.begin(), row->baselineMs.end());
  const double base = Median(allBaseline);
  const bool immediate = firstRecorded == 0 && defaults.recorded == 0 && defaults.hits == 0;

  std::printf("\nPoint-cloud drawing, %ld points with normals and colours, colour mode %d, %d x %d offscreen, "
              "fitted camera\n",
              points, kColourMode, kWidth, kHeight);
  std::printf("  renderer: %s; %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  std::printf("  threads: %s\n", Threads().c_str());
  std::printf("  default shader through the cache = with the cache off, byte for byte: yes (%zu pixels covered); "
              "the baseline's frame differs from it in %zu pixels, by at most %d in a channel\n",
              covered, baselineDiffers, baselineLargest);
  std::printf("  index picture through the cache = with the cache off: yes; the cloud on %zu pixels, %zu points "
              "seen\n",
              picked, seen);
  if (immediate)
    std::printf("  the default shader recorded nothing into twKernel's cache: its points went in immediate mode\n");
  else
    std::printf("  the default shader keeps its points in twKernel's cache: recorded in its first frame, drawn "
                "again after\n");
  std::printf("  %-52s %10s %10s %10s %10s %12s\n", "ms per frame (glFinish-timed, clear and draw)", "median", "min",
              "baseline", "/baseline", "recorded");
  std::printf("  %-52s %10.2f %10.2f\n", "baseline: one buffer, one glDrawArrays(GL_POINTS)", base,
              *std::min_element(allBaseline.begin(), allBaseline.end()));
  for (const Row* row : {&defaults, &picture, &motion}) {
    const double median = Median(row->shaderMs), rowBase = Median(row->baselineMs);
    std::printf("  %-52s %10.2f %10.2f %10.2f %10.2f %5llu of %3llu\n", row->what, median,
                *std::min_element(row->shaderMs.begin(), row->shaderMs.end()), rowBase, median / rowBase,
                static_cast<unsigned long long>(row->recorded),
                static_cast<unsigned long long>(row->recorded + row->hits));
  }
  std::printf("  (baseline: the median of the baseline frames that took turns with the row's; recorded: drawings "
              "twKernel's cache recorded again of those it was asked for)\n");
  const double defaultRatio = Median(defaults.shaderMs) / Median(defaults.baselineMs);
  const double pictureRatio = Median(picture.shaderMs) / Median(picture.baselineMs);
  std::printf("  default shader / baseline %.2fx (goal <= %.1fx); index picture / baseline %.2fx (goal <= %.1fx)\n",
              defaultRatio, kDefaultGoal, pictureRatio, kPictureGoal);
  std::printf("  %-52s %10s %10s\n", "first frames, ms", "first", "then");
  std::printf("  %-52s %10.2f %10.2f   (%llu recorded)\n", "default shader: the cache-building frame", defaults.first,
              second, static_cast<unsigned long long>(firstRecorded));
  std::printf("  %-52s %10.2f\n", "default shader with the cache off", direct);
  std::printf("  %-52s %10.2f %10.2f\n", "index picture: the first through the cache", picture.first,
              Median(picture.shaderMs));
  std::printf("  %-52s %10.2f %10.2f\n", "motion shader at 25 %: the first", motion.first, Median(motion.shaderMs));
  std::printf("  %-52s %10.2f %10.2f   (whole frame, passes and swap)\n",
              "full frame of pass 0x10000003, picture valid", Median(fullMs),
              *std::min_element(fullMs.begin(), fullMs.end()));
  const auto perPoint = [&](size_t bytes) { return double(bytes) / double(points); };
  std::printf("  kept by twKernel's cache: the default shader's drawing %zu bytes (%zu entr%s), %.2f bytes per "
              "point; the index picture's drawing %.2f, the motion drawing's %.2f bytes per point of the cloud\n",
              defaultBytes, defaultEntries, defaultEntries == 1 ? "y" : "ies", perPoint(defaultBytes),
              perPoint(pictureBytes), perPoint(motionBytes));
  return 0;
}
