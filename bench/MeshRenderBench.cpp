// Drawing a scanned mesh of a million faces on llvmpipe, offscreen at
// 1280 x 1024, three ways in one context and one run:
//
//  - baseline: what the hardware path of a viewer would do, one buffer of
//    positions and normals and one glDrawElements, nothing else;
//  - cached: theDrawFilledFaceFunc as the shaded pass builds it (default
//    flags), walked over the mesh by the mesh manager, with its drawing kept
//    by this binary's twRenderCache and drawn again from vertex arrays;
//  - direct: the same functor through the immediate-mode sink, one GL call
//    per vertex and attribute.
//
// The mesh is MeshBench's noisy holed sphere (1M faces), made a real kernel
// mesh: the kernel is started through its C interface on the program's own
// folder (build/bin, every real module), one offscreen view is opened and
// the camera fitted to the mesh.  Every frame runs the frame passes of
// twBasic (camera, depth test, the head light), then clears and draws; the
// clear and the drawing are timed, between two glFinish calls, and the
// median of several frames is reported.  llvmpipe rasterises on its own
// threads but fetches, lights and bins the vertices on the drawing thread
// alone.
//
// Then the product's own frames through the kernel, against the same
// baseline in the same run: the full default frame (pass 0x10000004: frame
// set-up, the picking shader finding its picture valid and returning at
// once, light, colour clear, grid, axis, the default mesh shader, markers,
// swap), the index picture alone (frame set-up and the picking shader with
// the picture made invalid before every frame), the full frame with an
// invalid picture, and the motion pass (0x10000002, the motion shader's
// record among the rest).  These frames are timed whole, passes and swap
// included.  Their shaders keep their arrays in twKernel's own drawing
// cache, not this binary's; its counters say what was recorded again.  The
// first full frames after a change follow: the mesh made, the cache
// cleared, a camera turn through the camera task, a selection, and the
// sphere imported as STL through twApi_ImportFile in place of the made
// mesh.  The view's walks draw only the faces its index picture saw, the
// baseline every face: the number seen is printed with the figures.
//
// Before anything is timed the cached frame must equal the direct one byte
// for byte, and again after each change whose first frame is timed (a face
// selection, a vertex moved, a colour-mode change): a fast picture of the
// wrong mesh is worthless, so a difference ends the run with a failure.
// Nothing here asserts anything about time.

#include "KernelMesh.h"
#include "MeshBaseline.h"
#include "NoisySphere.h"
#include "RenderBenchHost.h"
#include "tw2DImageMgr.h"
#include "theDrawFilledFaceFunc.h"
#include "twApi.h"
#include "twApp.h"
#include "twAttributeTypes.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twImportExportData.h"
#include "twImage.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twShaderDataDefaultLight.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataTriMeshIndex.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCameraOp.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec3.h"
#include "twTypeCodes.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = RenderBenchHost::kWidth, kHeight = RenderBenchHost::kHeight;
constexpr int kRings = 500, kSegments = 1000;  // MeshBench's 1M sphere
constexpr uint32_t kSeed = 20240;
constexpr int kView = RenderBenchHost::kView;
using twTypeCode::kMeshes;
constexpr int kPositions = 27;  // vertex positions, face vertex triples
constexpr int kWalkEveryMesh = 5;
constexpr int kColourModeFlag = 0x20071;
constexpr int kGeometrySourceFlag = 0x20081;
constexpr int kSmoothFlag = 0x10107;
constexpr int kFrontFaceFlag = 0x1010F, kBackFaceFlag = 0x10110;
constexpr int kFastFrames = 21;    // baseline and cached
constexpr int kDirectFrames = 7;   // immediate mode is slower
constexpr int kNextFrames = 5;     // after a change, past its first frame
constexpr int kSelectedFaces = 10000;
// The product's passes: the ordinary work on meshes, and while the camera
// moves.
constexpr int kDefaultPass = 0x10000004, kMotionPass = 0x10000002;
constexpr int kMeshPickChannel = 1;
constexpr double kFullFrameGoal = 1.3, kIndexPictureGoal = 1.5;

// --- The kernel, one offscreen view, the frame passes ----------------------------------------------

class Host : public RenderBenchHost {
public:
  Host()
  {
    meshes_ = app().GetDataBaseMgr()->GetSurfaceMgr();
    if (!meshes_)
      Fail("the kernel has no mesh manager");
  }

  twSurfaceMgr& meshes() { return *meshes_; }

  // One frame of the product's own passes, which fits the camera when a
  // fit is asked for; then the frames of the benchmark draw a pass of the
  // frame set-up and the light alone, so that nothing else is drawn.
  // The first of those frames is timed: the first full frame after the
  // mesh is made, with nothing kept yet.
  void FitAndKeepFramePasses()
  {
    // The idle tool's pass, which the host's frames draw; the default pass
    // of mesh work is timed by its number.
    toolPass_ = display().GetRedrawMode();
    firstFullMs_ = FitCamera(kDefaultPass);
    const auto isSetup = [](twShaderData* record) { return dynamic_cast<twShaderDataFrameSetup*>(record) != nullptr; };
    const int setupPass = KeepRecords(
        kDefaultPass,
        [&](twShaderData* record) { return isSetup(record) || dynamic_cast<twShaderDataDefaultLight*>(record); }, 2,
        "the frame set-up and the light");
    pickPass_ = KeepRecords(
        kDefaultPass,
        [&](twShaderData* record) { return isSetup(record) || dynamic_cast<twShaderDataTriMeshIndex*>(record); }, 2,
        "the frame set-up and mesh picking");
    SetFramePass(setupPass);
  }

  int PickPass() const { return pickPass_; }
  int ToolPass() const { return toolPass_; }
  double FirstFullFrame() const { return firstFullMs_; }

  // The picking shader's picture of the meshes in the view, when current.
  bool PictureValid() { return RenderBenchHost::PictureValid(kMeshPickChannel); }
  void InvalidatePicture() { RenderBenchHost::InvalidatePicture(kMeshPickChannel); }

  // A cleared picture and the GL state that the mesh shader gives its
  // shaded pass.
  void ClearAndSetState()
  {
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLenum face = PolygonFace();
    glEnable(GL_LIGHTING);
    glShadeModel(app().GetBooleanFlag(kSmoothFlag) ? GL_SMOOTH : GL_FLAT);
    glPolygonMode(face, GL_FILL);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(face, GL_AMBIENT_AND_DIFFUSE);
  }

  GLenum PolygonFace()
  {
    const bool front = app().GetBooleanFlag(kFrontFaceFlag), back = app().GetBooleanFlag(kBackFaceFlag);
    return front && back ? GL_FRONT_AND_BACK : back && !front ? GL_BACK : GL_FRONT;
  }

private:
  twSurfaceMgr* meshes_ = nullptr;
  int pickPass_ = 0, toolPass_ = 0;
  double firstFullMs_ = 0;
};

// --- The shaded pass's functor ----------------------------------------------------------------------

// As the shaded pass draws the surface in the colour modes that take the
// filled-face functor: geometry source, polygon face and smooth from their
// flags, selection colouring and the object transform on, over the face
// walk mode of every mesh, hidden meshes left out.
void DrawShaded(Host& host)
{
  twApp& app = host.app();
  const int source = app.GetLongFlag(kGeometrySourceFlag);
  const GLenum face = host.PolygonFace();
  if (source == 0 || source == 1)
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(face, GL_AMBIENT_AND_DIFFUSE);
  host.meshes().SetTraversalFilter(true, true, false);
  theDrawFilledFaceFunc draw(source, face, app.GetBooleanFlag(kSmoothFlag), true);
  host.meshes().ApplyFaceFunc(&draw, kWalkEveryMesh, 0, kMeshes, nullptr, 1);
}

// --- Frames ------------------------------------------------------------------------------------------

// The milliseconds of one frame after its passes: the clear and the
// drawing, finished.
double TimeFrame(Host& host, const std::function<void()>& draw)
{
  return host.TimeFrame([&] {
    host.ClearAndSetState();
    draw();
  });
}

std::vector<double> TimeFrames(Host& host, int frames, const std::function<void()>& draw)
{
  std::vector<double> ms;
  for (int k = 0; k < frames; ++k)
    ms.push_back(TimeFrame(host, draw));
  return ms;
}

std::vector<uint8_t> ReadFrame() { return RenderBenchHost::ReadFrame(); }

void SetMode(twRenderCache::Mode mode) { twRenderCache::Instance().SetMode(mode); }

// A frame drawn directly, as the reference picture.
std::vector<uint8_t> DirectFrame(Host& host)
{
  SetMode(twRenderCache::Mode::Direct);
  TimeFrame(host, [&] { DrawShaded(host); });
  std::vector<uint8_t> frame = ReadFrame();
  SetMode(twRenderCache::Mode::Cached);
  return frame;
}

struct ChangeRow {
  std::string what;
  double first = 0, then = 0;  // the first frame; the median of those after it
};

// A first full frame after a change, with what twKernel's cache recorded
// again for it and whether the index picture outlived the change.
struct KernelChangeRow {
  std::string what;
  double first = 0, then = 0;
  uint64_t builds = 0;
  bool pictureKept = false;
};

// The pixels of the view's index picture that hold a face of the mesh
// (numbers below `faces` plus the channel's first), the rest being the
// empty -1: a fast picture of nothing is worthless too.
size_t PickedPixels(Host& host, size_t faces, size_t* distinct = nullptr)
{
  twImage* picture = host.Images() ? host.Images()->GetMeshImage(kView, kMeshPickChannel) : nullptr;
  if (!picture || !picture->GetPixels() || picture->GetNumChannels() != 4)
    return 0;
  if (picture->GetWidth() != kWidth || picture->GetHeight() != kHeight)
    Fail("the index picture is " + std::to_string(picture->GetWidth()) + " x " +
         std::to_string(picture->GetHeight()));
  const unsigned char* pixels = picture->GetPixels();
  size_t picked = 0;
  std::vector<bool> seen(faces + 2, false);
  for (size_t p = 0; p < size_t(kWidth) * kHeight; ++p) {
    uint32_t number;
    std::memcpy(&number, pixels + 4 * p, 4);
    if (number <= faces + 1) {
      ++picked;
      seen[number] = true;
    }
  }
  if (distinct)
    *distinct = size_t(std::count(seen.begin(), seen.end(), true));
  return picked;
}

// The camera task's turn about the world's vertical axis, as a host asks
// for it.
void TurnCamera(float degrees)
{
  auto* record = dynamic_cast<twTaskDataCameraOp*>(twApi_GetDefaultTaskData(0));
  if (!record)
    Fail("the camera task has no record");
  record->opCode = twCameraOp::kRotate;
  record->rotationAxis = 2;
  record->angleDegrees = degrees;
  if (twApi_OnTaskRequest(0, record, 1) != 1)
    Fail("the camera task did not turn the camera");
}

// The soup as a binary STL file, facet normals from the corners.
void WriteStl(const NoisySphere& soup, const std::filesystem::path& path)
{
  std::ofstream out(path, std::ios::binary);
  const std::string header(80, ' ');
  out.write(header.data(), 80);
  const auto count = uint32_t(soup.faces.size());
  out.write(reinterpret_cast<const char*>(&count), 4);
  std::vector<char> facet(50, 0);
  for (const std::array<int, 3>& f : soup.faces) {
    const twVec3f &a = soup.points[f[0]], &b = soup.points[f[1]], &c = soup.points[f[2]];
    const twVec3f n = (b - a).Cross(c - a).Normalized();
    std::memcpy(&facet[0], &n, 12);
    std::memcpy(&facet[12], &a, 12);
    std::memcpy(&facet[24], &b, 12);
    std::memcpy(&facet[36], &c, 12);
    out.write(facet.data(), 50);
  }
  if (!out)
    Fail("could not write " + path.string());
}

// twApi_ImportFile on the worker thread, as the desktop program imports;
// the milliseconds until the busy lock is released.
double Import(const std::filesystem::path& path)
{
  twImportExportData* request = twApi_GetImportData();
  if (!request)
    Fail("the kernel has no import record");
  const std::u16string text = path.u16string();
  if (text.size() >= size_t(twImportExportData::kPathUnits))
    Fail("the import path is too long");
  std::copy(text.begin(), text.end(), request->path);
  request->path[text.size()] = 0;
  request->fileType = 0;
  const RenderBenchHost::Silence quiet;
  const Clock::time_point start = Clock::now();
  if (twApi_ImportFile(request, 1) != 1)
    Fail("the kernel did not import " + path.string());
  while (twApi_IsTaskComplete() != 1)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return MillisecondsSince(start);
}

}  // namespace

int main(int argc, char** argv)
{
  if (!Selected(argc, argv, "MeshRender"))
    return 0;
  const NoisySphere soup = NoisySphere::Make(kRings, kSegments, kSeed);
  Host host;
  twTriMesh& mesh = MakeKernelMesh(host.meshes(), soup);
  const size_t faces = soup.faces.size();
  host.FitAndKeepFramePasses();
  const MeshBaseline baseline(mesh);
  const auto drawBaseline = [&] { baseline.Draw(); };
  const auto drawShaded = [&] { DrawShaded(host); };
  twRenderCache& cache = twRenderCache::Instance();
  cache.Clear();
  cache.ResetCounters();

  // First the picture: the recorded frame and a kept one against the
  // direct frame.
  const std::vector<uint8_t> direct = DirectFrame(host);
  const size_t covered = CoveredPixels(direct);
  if (covered < size_t(kWidth) * kHeight / 10)
    Fail("the fitted mesh covers only " + std::to_string(covered) + " pixels");
  SetMode(twRenderCache::Mode::Cached);
  const double firstCached = TimeFrame(host, drawShaded);
  CheckIdentity(ReadFrame(), direct, "as recorded");
  TimeFrame(host, drawShaded);
  CheckIdentity(ReadFrame(), direct, "as kept");
  const twRenderCache::Counters counters = cache.GetCounters();
  if (counters.builds != 1 || counters.hits < 1)
    Fail("the drawing was not kept (" + std::to_string(counters.builds) + " recordings, " +
         std::to_string(counters.hits) + " hits)");

  // Steady frames, the three ways.  Baseline and cached frames take turns,
  // so that both meet the same load of the machine.
  TimeFrames(host, 2, drawBaseline);
  std::vector<double> baselineMs, cachedMs;
  for (int k = 0; k < kFastFrames; ++k) {
    baselineMs.push_back(TimeFrame(host, drawBaseline));
    cachedMs.push_back(TimeFrame(host, drawShaded));
  }
  const size_t entries = cache.EntryCount();
  const size_t bytes = cache.Bytes();
  SetMode(twRenderCache::Mode::Direct);
  const std::vector<double> directMs = TimeFrames(host, kDirectFrames, drawShaded);
  SetMode(twRenderCache::Mode::Cached);

  // The first cached frame after each change, and those after it.  The
  // change must make one new recording, and its first frame must equal a
  // fresh direct frame.
  std::vector<ChangeRow> changes;
  auto change = [&](const std::string& what, const std::function<void()>& apply) {
    TimeFrame(host, drawShaded);
    const uint64_t builds = cache.GetCounters().builds;
    apply();
    ChangeRow row{what};
    row.first = TimeFrame(host, drawShaded);
    const std::vector<uint8_t> cached = ReadFrame();
    row.then = Median(TimeFrames(host, kNextFrames, drawShaded));
    if (cache.GetCounters().builds != builds + 1)
      Fail("after " + what + " the drawing was recorded " + std::to_string(cache.GetCounters().builds - builds) +
           " times, not once");
    CheckIdentity(cached, DirectFrame(host), ("after " + what).c_str());
    changes.push_back(row);
  };
  twTriSet& faceSet = *mesh.GetTriSet();
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  change("a selection of " + std::to_string(kSelectedFaces) + " faces", [&] {
    for (int f = int(faces) / 4; f < int(faces) / 4 + kSelectedFaces; ++f)
      faceSet.SelectElement(f, true);
  });
  // The vertex nearest the eye, pulled out into a spike the view shows.
  change("a vertex moved", [&] {
    const double* eye = host.display().GetActiveCamera()->GetEye();
    const twVec3f* positions = vertices.GetAttributeArrayVec3f(kPositions);
    int nearest = 0;
    double best = 1e300;
    for (int v = 0; v < vertices.GetNumElements(); ++v) {
      const double dx = positions[v].x - eye[0], dy = positions[v].y - eye[1], dz = positions[v].z - eye[2];
      if (dx * dx + dy * dy + dz * dz < best) {
        best = dx * dx + dy * dy + dz * dz;
        nearest = v;
      }
    }
    const twVec3f p = positions[nearest] * 1.05f;
    vertices.SetPointXYZ(nearest, p.x, p.y, p.z);
  });
  const int colourMode = host.app().GetLongFlag(kColourModeFlag);
  change("colour mode " + std::to_string(colourMode) + " -> 38", [&] { twApi_SetLongFlag(kColourModeFlag, 38); });
  twApi_SetLongFlag(kColourModeFlag, colourMode);

  const double base = Median(baselineMs), cached = Median(cachedMs), immediate = Median(directMs);
  std::printf("\nMesh drawing, %zu faces, %zu vertices, %d x %d offscreen, fitted camera\n", faces,
              soup.points.size(), kWidth, kHeight);
  std::printf("  renderer: %s; %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  std::printf("  threads: %s\n", Threads().c_str());
  std::printf("  cached frame = direct frame, byte for byte: yes (%zu pixels covered)\n", covered);
  std::printf("  %-52s %10s %10s %10s\n", "ms per frame (glFinish-timed)", "median", "min", "/baseline");
  auto row = [&](const char* what, const std::vector<double>& ms) {
    std::printf("  %-52s %10.2f %10.2f %10.2f\n", what, Median(ms), *std::min_element(ms.begin(), ms.end()),
                Median(ms) / base);
  };
  row("baseline: one buffer, one glDrawElements", baselineMs);
  row("cached: theDrawFilledFaceFunc, kept drawing", cachedMs);
  row("direct: theDrawFilledFaceFunc, immediate mode", directMs);
  std::printf("  cached / baseline %.2fx (goal <= 1.3x), direct / baseline %.2fx, direct / cached %.2fx\n",
              cached / base, immediate / base, immediate / cached);
  std::printf("  %-52s %10s %10s\n", "cached frames after a change, ms", "first", "then");
  std::printf("  %-52s %10.2f %10.2f\n", "nothing: the first frame of all", firstCached, Median(cachedMs));
  for (const ChangeRow& c : changes)
    std::printf("  %-52s %10.2f %10.2f\n", c.what.c_str(), c.first, c.then);
  std::printf("  kept by the cache: %zu entr%s, %zu bytes, %.1f bytes per face\n", entries,
              entries == 1 ? "y" : "ies", bytes, double(bytes) / double(faces));
  std::fflush(stdout);

  // --- The product's frames through the kernel ---------------------------------------------------
  twRenderCache& kernel = *host.KernelCache();
  const auto invalidate = [&] { host.InvalidatePicture(); };
  const auto mustBeValid = [&] {
    if (!host.PictureValid())
      Fail("the full frame met no valid index picture");
  };
  // The mesh changed since the first frame: its arrays are recorded again
  // and the picture made before anything is timed.
  host.TimeRedraw(kDefaultPass);
  host.TimeRedraw(kMotionPass);
  host.TimeRedraw(kDefaultPass);
  mustBeValid();
  size_t seenFaces = 0;
  const size_t picked = PickedPixels(host, faces, &seenFaces);
  if (picked < size_t(kWidth) * kHeight / 10)
    Fail("the index picture shows the mesh on only " + std::to_string(picked) + " pixels");
  kernel.ResetCounters();
  std::vector<double> baseline2Ms, fullMs, toolMs, indexMs, invalidFullMs, motionMs;
  // What twKernel's cache recorded again in each kind of frame.
  std::map<const std::vector<double>*, uint64_t> recorded;
  const auto timeRedraw = [&](std::vector<double>& ms, int pass, const std::function<void()>& before) {
    const uint64_t builds = kernel.GetCounters().builds;
    ms.push_back(host.TimeRedraw(pass, before));
    recorded[&ms] += kernel.GetCounters().builds - builds;
  };
  for (int k = 0; k < kFastFrames; ++k) {
    baseline2Ms.push_back(TimeFrame(host, drawBaseline));
    timeRedraw(fullMs, kDefaultPass, mustBeValid);
    timeRedraw(toolMs, host.ToolPass(), mustBeValid);
    timeRedraw(indexMs, host.PickPass(), invalidate);
    timeRedraw(invalidFullMs, kDefaultPass, invalidate);
    timeRedraw(motionMs, kMotionPass, {});
  }
  const twRenderCache::Counters steady = kernel.GetCounters();
  // Index pictures one after another, as while the camera turns in steps:
  // the picking shader's arrays are used in every frame of the kernel's
  // cache and stay kept.
  std::vector<double> indexKeptMs;
  for (int k = 0; k < kFastFrames; ++k) {
    baseline2Ms.push_back(TimeFrame(host, drawBaseline));
    timeRedraw(indexKeptMs, host.PickPass(), invalidate);
  }
  const size_t kernelEntries = kernel.EntryCount(), kernelBytes = kernel.Bytes();

  std::vector<KernelChangeRow> kernelChanges;
  // `prepare`: the frame before the change (a full frame unless given).
  auto kernelChange = [&](const std::string& what, const std::function<void()>& apply,
                          const std::function<void()>& prepare = {}) {
    if (prepare)
      prepare();
    else
      host.TimeRedraw(kDefaultPass);
    const uint64_t builds = kernel.GetCounters().builds;
    twApi_ActivateContext(kView, nullptr);
    apply();
    KernelChangeRow row{what};
    row.pictureKept = host.PictureValid();
    row.first = host.TimeRedraw(kDefaultPass);
    row.builds = kernel.GetCounters().builds - builds;
    std::vector<double> then;
    for (int k = 0; k < kNextFrames; ++k)
      then.push_back(host.TimeRedraw(kDefaultPass, mustBeValid));
    row.then = Median(then);
    kernelChanges.push_back(row);
  };
  // The slowest first frame: nothing kept and no picture.
  kernelChange("nothing kept, no picture (twKernel's cache cleared)", [&] {
    kernel.Clear();
    host.InvalidatePicture();
  });
  // After frames with a valid picture the picking shader's arrays have
  // aged out of the cache; right after an index picture they are kept, and
  // the turn alone shows.
  kernelChange("a camera turn of 10 degrees (task 0)", [&] { TurnCamera(10.0f); });
  kernelChange("the same turn right after an index picture", [&] { TurnCamera(10.0f); },
               [&] { host.TimeRedraw(host.PickPass(), invalidate); });
  kernelChange("a selection of " + std::to_string(kSelectedFaces) + " more faces", [&] {
    for (int f = int(faces) / 2; f < int(faces) / 2 + kSelectedFaces; ++f)
      faceSet.SelectElement(f, true);
  });
  // The motion pass's first frame after a turn.
  TurnCamera(10.0f);
  const double motionAfterTurn = host.TimeRedraw(kMotionPass);

  // The same sphere imported from an STL file in place of the made mesh:
  // the first full frame after a real import, on the same camera.
  const std::filesystem::path stl = std::filesystem::temp_directory_path() /
                                    ("twMeshRenderBench-" + std::to_string(getpid()) + ".stl");
  WriteStl(soup, stl);
  twApi_ActivateContext(kView, nullptr);
  host.meshes().DeleteObject(mesh.GetIndex(), false);
  double importMs = 0;
  kernelChange("an import of the sphere as STL (twApi_ImportFile)", [&] { importMs = Import(stl); });
  std::filesystem::remove(stl);
  // Not a failure of the benchmark: what the product leaves a host.
  const size_t importedPicked = PickedPixels(host, faces);
  int importedFaces = 0, importedVertices = 0;
  for (int index = 0; index <= host.meshes().GetNumObjects() + 1; ++index)
    if (twTriMesh* imported = host.meshes().GetMesh(index)) {
      importedFaces += imported->GetTriSet()->GetNumLiveElements();
      importedVertices += imported->GetPointSetSlot(0)->GetNumElements();
    }

  const double base2 = Median(baseline2Ms);
  std::printf("\nThe product's frames through the kernel (twKernel's shaders and cache), same view and run\n");
  std::printf("  index picture: valid after a full frame, the mesh on %zu pixels, %zu faces seen: the view's walks "
              "draw those alone, the baseline all %zu\n",
              picked, seenFaces, faces);
  std::printf("  %-52s %10s %10s %10s\n", "ms per frame (glFinish-timed, whole frame)", "median", "min",
              "/baseline");
  auto row2 = [&](const char* what, const std::vector<double>& ms) {
    std::printf("  %-52s %10.2f %10.2f %10.2f", what, Median(ms), *std::min_element(ms.begin(), ms.end()),
                Median(ms) / base2);
    if (recorded.count(&ms))
      std::printf("   %llu recorded again", static_cast<unsigned long long>(recorded[&ms]));
    std::printf("\n");
  };
  row2("baseline: one buffer, one glDrawElements", baseline2Ms);
  row2("full default frame 0x10000004, picture valid", fullMs);
  char toolRow[64];
  std::snprintf(toolRow, sizeof toolRow, "the idle tool's pass 0x%x, picture valid", host.ToolPass());
  row2(toolRow, toolMs);
  row2("index picture alone, after valid-picture frames", indexMs);
  row2("index picture alone, one after another", indexKeptMs);
  row2("full default frame, picture invalid", invalidFullMs);
  row2("motion pass 0x10000002 (shader 0x30005)", motionMs);
  std::printf("  full frame / baseline %.2fx (goal <= %.1fx); index picture / baseline %.2fx after valid-picture "
              "frames, %.2fx one after another (goal <= %.1fx)\n",
              Median(fullMs) / base2, kFullFrameGoal, Median(indexMs) / base2, Median(indexKeptMs) / base2,
              kIndexPictureGoal);
  std::printf("  twKernel's cache over the %d rounds of a baseline and five kernel frames: %llu recordings, %llu "
              "hits; then %zu entr%s, %zu bytes\n",
              kFastFrames, static_cast<unsigned long long>(steady.builds),
              static_cast<unsigned long long>(steady.hits), kernelEntries, kernelEntries == 1 ? "y" : "ies",
              kernelBytes);
  std::printf("  %-52s %10s %10s %8s %8s\n", "full frames after a change, ms", "first", "then", "records",
              "picture");
  std::printf("  %-52s %10.2f %10s %8s %8s\n", "the mesh made: the first frame of all, camera fit",
              host.FirstFullFrame(), "", "", "none");
  for (const KernelChangeRow& c : kernelChanges)
    std::printf("  %-52s %10.2f %10.2f %8llu %8s\n", c.what.c_str(), c.first, c.then,
                static_cast<unsigned long long>(c.builds), c.pictureKept ? "kept" : "remade");
  std::printf("  %-52s %10.2f %10.2f\n", "motion pass: first frame after a turn; then", motionAfterTurn,
              Median(motionMs));
  std::printf("  the import itself (worker thread, until the busy lock is free): %.0f ms; imported %d faces, %d "
              "vertices; on %zu pixels of the index picture\n",
              importMs, importedFaces, importedVertices, importedPicked);
  if (importedPicked < picked / 2)
    std::printf("  WARNING: the index picture made before the import (of the empty scene) stayed valid: the "
                "imported sphere cannot be picked until the camera or the view changes\n");
  return 0;
}
