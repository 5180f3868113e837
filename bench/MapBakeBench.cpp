// Map baking in one run: the image module's map generators and the
// constrained-point passes on the real kernel, against llvmpipe and
// against the plain queries the passes stand on.  Every figure is printed;
// nothing here asserts anything about time.  TW_BENCH_MAP=N bakes N x N
// maps (2048 when unset); TW_BENCH_ONLY=maps, passes or io runs that part
// alone (profiling one part); TW_BENCH_DUMP=folder writes each plain-mesh
// map's pixels there (<name>-<size>.rgba), for comparing two builds.
//
// The scenes are made on the kernel tasks' host (the real twKernel and
// twImageMgr, no GL): a height-field grid of about a million faces over
// the unit square with one vertex UV layer (u = x, v = y), vertex colours
// (red = x, green = y, blue = height) and normals, and a grid of 20,000
// faces over the same square as a control mesh, its vertices tied to the
// fine grid by GetClosestSurfacePoint, as the baking tests build theirs.
//
// (a) Plain-mesh maps of the fine grid through
// tw2DImageMgrImpl::CreateMeshMap: colour (mode 0, vertex colours, holes
// filled), normal (15) and UV outline (49), without wrap copies, against
// llvmpipe drawing the same triangles in UV space (glOrtho over the unit
// square) into a framebuffer object of the map's size and reading it
// back: vertex buffers filled, triangles drawn, pixels read, all timed;
// the flat arrays are gathered from the mesh untimed.  For the colour and
// normal maps GL draws Gouraud-shaded triangles with the corner bytes the
// generators take; for the outline it fills the triangles black and draws
// their edges white as lines.  Pixels are compared where llvmpipe drew:
// our maps have their holes filled (there should be none inside the grid)
// and GL leaves them empty, so the pixels only one side covers are counted
// apart.  Goal: ours at most 1.5x llvmpipe.
//
// (b) The control-mesh bake's passes at the map size, called as the
// baking task calls them: the base pass (every covered pixel projected
// onto the fine grid), the normal and colour fillers, and one level's
// displacement (the control mesh as its own level: its level pass, then
// the displacement filler).  Against the base pass, one
// GetClosestSurfacePoint per covered pixel from the control surface's
// point under the pixel centre.  Goal: base pass at most 2x that.
// Then the record I/O: every pixel's record written in the order a bake
// meets its pixels (8 x 8 tiles in shuffled order), through our writer,
// through the candidate ways of preparing its mapping, as one sequential
// write of the same bytes, and as a seek and a write per pixel.  Goal:
// ours at most 2x the sequential write.

#include "BenchRun.h"
#include "ConstrainedPoint.h"
#include "TaskHost.h"
#include "tw2DImageMgr.h"
#include "tw2DImageMgrImpl.h"
#include "twAppImpl.h"
#include "twAttributeTypes.h"
#include "twConstrainedPointFile.h"
#include "twDataBaseMgr.h"
#include "twFileSystem.h"
#include "twGLContext.h"
#include "twImage.h"
#include "twMapBakePasses.h"
#include "twPointSet.h"
#include "twRasterContext.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace mapBakeBench {

constexpr const char* kBench = "MapBakeBench";
constexpr int kMeshes = 0x12000000;
constexpr int kControlMeshes = 0x1A000000;
constexpr int kBase = 1, kControl = 2;
// 2 x 708^2 = 1,002,528 faces; 2 x 100^2 = 20,000.
constexpr int kFineQuads = 708, kControlQuads = 100;
constexpr int kUVLayer = 474, kColours = 33;
constexpr int kColourMode = 0, kNormalMode = 15, kOutlineMode = 49;
constexpr int kMapRepeats = 3;
constexpr int kTile = 8;
constexpr int kRepeats = 5;
// A writer slower than this runs once.
constexpr double kRepeatBelowMs = 2000.0;

float Bumps(float x, float y) { return 0.05f * std::sin(6.0f * x) * std::cos(5.0f * y); }

uint32_t ColourOf(const twVec3f& p)
{
  const auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return byte(p.x) | byte(p.y) << 8 | byte(p.z * 10.0f + 0.5f) << 16 | 0xFF000000u;
}

// The generators' byte of a normal component.
float NormalByte(float n) { return std::clamp(std::trunc((n + 1.0f) * 127.5f), 0.0f, 255.0f); }

// n x n quads over the unit square at z = Bumps, two faces a quad, as the
// baking tests build their grids: topology and normals built, visible.
twTriMesh* Grid(twSurfaceMgr& meshes, int index, int n, int kind)
{
  twTriMesh* mesh = meshes.CreateMesh(index, kind, nullptr, nullptr);
  if (!mesh)
    return nullptr;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float x = float(i) / float(n), y = float(j) / float(n);
      vertices->SetPointXYZ(vertices->AddElement(), x, y, Bumps(x, y));
    }
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(27);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i;
      const int first[3] = {a, a + 1, a + n + 2};
      const int second[3] = {a, a + n + 2, a + n + 1};
      faces->SetFaceVertices(faces->AddElement(), first);
      faces->SetFaceVertices(faces->AddElement(), second);
    }
  mesh->BuildTopology(1, 0, 100);
  mesh->UpdateNormals(false, false, false);
  mesh->ResetBoundingBox();
  mesh->SetFlag0(true, false);
  mesh->SetVisible(true, false);
  vertices->CreateAttribute(kUVLayer);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    vertices->SetValueVec2f(kUVLayer, v, twVec2f(p.x, p.y));
  }
  return mesh;
}

// --- (a) llvmpipe ---------------------------------------------------------------------------------

// What GL draws of the fine grid: UVs, corner bytes of the colour and the
// normal maps, triangles.
struct FlatGrid {
  std::vector<float> uv;
  std::vector<uint8_t> colour;
  std::vector<uint8_t> normal;
  std::vector<uint32_t> triangles;
};

FlatGrid Flatten(twTriMesh& mesh)
{
  FlatGrid flat;
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  const int n = vertices.GetNumElements();
  flat.uv.reserve(size_t(n) * 2);
  flat.colour.reserve(size_t(n) * 4);
  flat.normal.reserve(size_t(n) * 4);
  for (int v = 0; v < n; ++v) {
    const twVec2f uv = *vertices.GetValueVec2f(kUVLayer, v);
    flat.uv.push_back(uv.x);
    flat.uv.push_back(uv.y);
    const TData32* c = vertices.GetValueTData32(kColours, v);
    flat.colour.insert(flat.colour.end(), {c->rgba.r, c->rgba.g, c->rgba.b, 255});
    const twVec3f normal = vertices.GetNormal(v, 0);
    flat.normal.insert(flat.normal.end(), {uint8_t(NormalByte(normal.x)), uint8_t(NormalByte(normal.y)),
                                           uint8_t(NormalByte(normal.z)), 255});
  }
  twTriSet& faces = *mesh.GetTriSet();
  flat.triangles.reserve(size_t(faces.GetNumElements()) * 3);
  for (int f = 0; f < faces.GetNumElements(); ++f) {
    const int* corners = faces.GetFaceVertices(f);
    flat.triangles.insert(flat.triangles.end(), {uint32_t(corners[0]), uint32_t(corners[1]), uint32_t(corners[2])});
  }
  return flat;
}

// An offscreen context on llvmpipe and a framebuffer object of the map's
// size.
class GLMapTarget {
public:
  explicit GLMapTarget(int size) : size_(size)
  {
    const int format = twGLChooseFormat(nullptr, 0, 24);
    context_ = format > 0 ? twGLCreateContext(nullptr, 0, format, 64, 64) : nullptr;
    if (!context_ || !twGLMakeCurrent(context_))
      bench_run::Fail(kBench, "no offscreen GL context");
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      bench_run::Fail(kBench, "the framebuffer object of " + std::to_string(size) + " pixels is incomplete");
    glGenBuffers(3, buffers_);
  }
  ~GLMapTarget()
  {
    glDeleteBuffers(3, buffers_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteFramebuffers(1, &framebuffer_);
    twGLDeleteContext(context_);
  }

  // Milliseconds of filling the buffers, drawing and reading back;
  // `pixels` gets the RGBA rows from v = 0.  Outline: faces black, their
  // edges white; otherwise Gouraud-shaded corner bytes.
  struct Split {
    double upload = 0.0, draw = 0.0, read = 0.0;
    double Total() const { return upload + draw + read; }
  };
  Split Draw(const FlatGrid& grid, const std::vector<uint8_t>* corners, std::vector<uint8_t>& pixels)
  {
    Split split;
    glFinish();
    auto start = bench_run::Clock::now();
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(grid.uv.size() * 4), grid.uv.data(), GL_STREAM_DRAW);
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (corners) {
      glBindBuffer(GL_ARRAY_BUFFER, buffers_[1]);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners->size()), corners->data(), GL_STREAM_DRAW);
      glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
      glEnableClientState(GL_COLOR_ARRAY);
    } else {
      glDisableClientState(GL_COLOR_ARRAY);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(grid.triangles.size() * 4), grid.triangles.data(),
                 GL_STREAM_DRAW);
    glFinish();
    split.upload = bench_run::MillisSince(start);

    start = bench_run::Clock::now();
    glViewport(0, 0, size_, size_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLsizei count = GLsizei(grid.triangles.size());
    if (corners) {
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    } else {
      glColor4ub(0, 0, 0, 255);
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
      glColor4ub(255, 255, 255, 255);
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    glFinish();
    split.draw = bench_run::MillisSince(start);

    start = bench_run::Clock::now();
    pixels.resize(size_t(size_) * size_t(size_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size_, size_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    split.read = bench_run::MillisSince(start);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR)
      bench_run::Fail(kBench, "GL reported an error while drawing the map");
    return split;
  }

private:
  int size_;
  twGLContext* context_ = nullptr;
  GLuint framebuffer_ = 0, colour_ = 0;
  GLuint buffers_[3] = {0, 0, 0};
};

// Pixels compared where GL drew (alpha not 0): differing at all, and by
// more than one step in a channel; and the pixels only one side covers.
struct Difference {
  size_t drawnByGL = 0, differing = 0, beyondOne = 0, onlyOurs = 0, onlyGL = 0;
};

Difference Compare(const uint8_t* ours, const std::vector<uint8_t>& gl, size_t pixels)
{
  Difference d;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* a = ours + 4 * i;
    const uint8_t* b = gl.data() + 4 * i;
    const bool oursCovered = a[3] != 0, glCovered = b[3] != 0;
    d.onlyOurs += oursCovered && !glCovered;
    d.onlyGL += glCovered && !oursCovered;
    if (!glCovered)
      continue;
    ++d.drawnByGL;
    int most = 0;
    for (int c = 0; c < 4; ++c)
      most = std::max(most, std::abs(int(a[c]) - int(b[c])));
    d.differing += most > 0;
    d.beyondOne += most > 1;
  }
  return d;
}

void MapsAgainstLlvmpipe(TaskHost& host, twTriMesh& fine, int size)
{
  auto* images = dynamic_cast<tw2DImageMgrImpl*>(host.Database()->Get2DImageMgr());
  if (!images)
    bench_run::Fail(kBench, "the image manager is not the module's");
  const FlatGrid flat = Flatten(fine);
  GLMapTarget target(size);
  std::printf("\n%s (a) plain-mesh maps of the %d-face grid at %d x %d, against llvmpipe (%s)\n", kBench,
              fine.GetTriSet()->GetNumElements(), size, size, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  std::printf("  %-8s %10s %10s %7s   %-26s %12s %12s %10s %10s\n", "map", "ours ms", "GL ms", "ratio",
              "GL split upload/draw/read", "GL drawn px", "differing", "by > 1", "only ours/GL");
  const std::string folder = twTempFolder();
  struct Map {
    const char* name;
    int mode;
    const std::vector<uint8_t>* corners;
  };
  const Map maps[] = {{"colour", kColourMode, &flat.colour},
                      {"normal", kNormalMode, &flat.normal},
                      {"outline", kOutlineMode, nullptr}};
  for (const Map& map : maps) {
    double ours = HUGE_VAL;
    std::vector<uint8_t> mine;
    for (int run = 0; run < kMapRepeats; ++run) {
      const auto start = bench_run::Clock::now();
      const int id = images->CreateMeshMap(kBase, map.mode, size, size, folder, "twMapBakeBench", false, false, 0.0f);
      const double ms = bench_run::MillisSince(start);
      twImage* image = id == -1 ? nullptr : images->GetImage(id);
      if (!image)
        bench_run::Fail(kBench, std::string("no ") + map.name + " map was made");
      ours = std::min(ours, ms);
      if (run == 0) {
        mine.resize(size_t(size) * size_t(size) * 4);
        std::memcpy(mine.data(), image->GetPixels(), mine.size());
      }
      // The colour map is bound to the mesh; the next bake lets it go.
      if (map.mode != kColourMode)
        images->DeleteObject(id, false);
    }
    if (const char* dump = std::getenv("TW_BENCH_DUMP"); dump && *dump) {
      std::ofstream out(std::string(dump) + "/" + map.name + "-" + std::to_string(size) + ".rgba", std::ios::binary);
      out.write(reinterpret_cast<const char*>(mine.data()), std::streamsize(mine.size()));
    }
    GLMapTarget::Split best;
    std::vector<uint8_t> gl;
    for (int run = 0; run < kMapRepeats; ++run) {
      const GLMapTarget::Split split = target.Draw(flat, map.corners, gl);
      if (run == 0 || split.Total() < best.Total())
        best = split;
    }
    const Difference d = Compare(mine.data(), gl, size_t(size) * size_t(size));
    char split[64];
    std::snprintf(split, sizeof split, "%.0f / %.0f / %.0f", best.upload, best.draw, best.read);
    std::printf("  %-8s %10.1f %10.1f %7.2f   %-26s %12zu %12zu %10zu %5zu/%zu   (goal <= 1.50)\n", map.name, ours,
                best.Total(), ours / best.Total(), split, d.drawnByGL, d.differing, d.beyondOne, d.onlyOurs, d.onlyGL);
  }
}

// --- (b) the constrained passes ------------------------------------------------------------------

// The control grid's surface point under UV (u, v): its vertices lie on
// a grid of n quads with UVs u = x, v = y, faces split as Grid splits them.
twVec3f ControlPoint(twPointSet& vertices, int n, double u, double v)
{
  const double gu = std::clamp(u * n, 0.0, double(n) - 1e-9), gv = std::clamp(v * n, 0.0, double(n) - 1e-9);
  const int i = int(gu), j = int(gv);
  const float fu = float(gu - i), fv = float(gv - j);
  const int a = j * (n + 1) + i;
  const twVec3f pa = *vertices.GetPoint(a), pb = *vertices.GetPoint(a + 1);
  const twVec3f pc = *vertices.GetPoint(a + n + 2), pd = *vertices.GetPoint(a + n + 1);
  if (fu >= fv)
    return pa + (pb - pa) * fu + (pc - pb) * fv;
  return pa + (pc - pd) * fu + (pd - pa) * fv;
}

void ConstrainedPasses(TaskHost& host, twTriMesh& fine, twTriMesh& control, int size)
{
  twMapBakePasses passes(&host.App());
  tw2DImageMgr* images = host.Database()->Get2DImageMgr();
  const std::string folder = twTempFolder();
  const std::string stem = folder + "/twMapBakeBench" + std::to_string(getpid());
  std::printf("\n%s (b) constrained passes at %d x %d: control grid of %d faces on the %d-face grid\n", kBench, size,
              size, control.GetTriSet()->GetNumElements(), fine.GetTriSet()->GetNumElements());

  twConstrainedPointFile base;
  if (!base.Create(stem + "_base.cp", size, size))
    bench_run::Fail(kBench, "cannot create the base file");
  twRasterContext context(&host.App());
  const int baseImage = images->CreateImage(4, size, size);
  images->GetImage(baseImage)->Fill(0);
  auto start = bench_run::Clock::now();
  passes.WriteBasePoints(context, base, baseImage);
  const double basePass = bench_run::MillisSince(start);

  std::vector<size_t> covered;
  ConstrainedPoint point;
  for (size_t i = 0; i < size_t(size) * size_t(size); ++i)
    if (base.Read(i, &point))
      covered.push_back(i);

  // The baseline: the closest surface point of each covered pixel's
  // control point.
  twPointSet& controlVertices = *control.GetPointSetSlot(0);
  std::vector<twVec3f> points;
  points.reserve(covered.size());
  for (size_t i : covered)
    points.push_back(ControlPoint(controlVertices, kControlQuads, (double(i % size_t(size)) + 0.5) / size,
                                  (double(i / size_t(size)) + 0.5) / size));
  size_t found = 0;
  start = bench_run::Clock::now();
  for (const twVec3f& p : points)
    found += fine.GetClosestSurfacePoint(&p, 1e9f, false).kind != ConstrainedPoint::kNone;
  const double closest = bench_run::MillisSince(start);

  const int normalMap = images->CreateImage(4, size, size);
  start = bench_run::Clock::now();
  const bool normals = passes.FillNormalMapFromPoints(base, normalMap);
  const double normalFill = bench_run::MillisSince(start);

  const int colourMap = images->CreateImage(4, size, size);
  start = bench_run::Clock::now();
  const bool colours = passes.FillColorMapFromPoints(base, colourMap);
  const double colourFill = bench_run::MillisSince(start);

  twConstrainedPointFile level;
  if (!level.Create(stem + "_0.cp", size, size))
    bench_run::Fail(kBench, "cannot create the level file");
  images->GetImage(baseImage)->Fill(0);
  start = bench_run::Clock::now();
  passes.RasterizeVertexUVPoints(context, kControl, baseImage, level, kUVLayer, false);
  const double levelPass = bench_run::MillisSince(start);
  const int displacement = images->CreateImage(4, size, size);
  images->GetImage(displacement)->SetFloatMode(true);
  float minimum = 0.0f, maximum = 0.0f;
  start = bench_run::Clock::now();
  const bool displaced = passes.FillDisplacementFromPoints(base, level, displacement, &minimum, &maximum);
  const double displacementFill = bench_run::MillisSince(start);
  if (!normals || !colours || !displaced)
    bench_run::Fail(kBench, "a filler refused the base file");

  const double perPixel = covered.empty() ? 0.0 : 1e6 * basePass / double(covered.size());
  std::printf("  covered pixels %zu of %d (%.1f %%); displacement %.4f .. %.4f\n", covered.size(), size * size,
              100.0 * double(covered.size()) / (double(size) * size), minimum, maximum);
  std::printf("  %-46s %10s %12s\n", "phase", "ms", "ns / pixel");
  const auto row = [&](const char* what, double ms) {
    std::printf("  %-46s %10.1f %12.0f\n", what, ms, covered.empty() ? 0.0 : 1e6 * ms / double(covered.size()));
  };
  row("base pass (rasterize + project)", basePass);
  row("normal filler", normalFill);
  row("colour filler", colourFill);
  row("level pass (rasterize, no projection)", levelPass);
  row("displacement filler", displacementFill);
  row("level displacement (level pass + filler)", levelPass + displacementFill);
  std::printf("  %-46s %10.1f %12.0f   (%zu found)\n", "baseline: GetClosestSurfacePoint per pixel", closest,
              covered.empty() ? 0.0 : 1e6 * closest / double(covered.size()), found);
  std::printf("  base pass / baseline: %.2f   (goal <= 2.00); %.0f ns a covered pixel\n", basePass / closest, perPixel);
  std::printf("  walks per covered pixel: not counted (FindSurfacePointOnLine is the kernel mesh's own and the\n"
              "  candidate list is the rasterizer's; neither can be counted without changing product code)\n");
  for (int id : {baseImage, normalMap, colourMap, displacement})
    images->DeleteObject(id, false);
  base.Remove();
  level.Remove();
}

// --- (b) record I/O -------------------------------------------------------------------------------

// The record of pixel i as the level pass writes it.
ConstrainedPoint RecordOf(size_t i, int width)
{
  ConstrainedPoint p;
  p.kind = ConstrainedPoint::kFace;
  p.meshId = 1;
  p.element = static_cast<int32_t>(i / 2);
  p.face = {float(i % size_t(width)) / float(width), 0.5f};
  return p;
}

void PutRecord(unsigned char* at, const ConstrainedPoint& p)
{
  std::memset(at, 0, twConstrainedPointFile::kRecordBytes);
  at[0] = p.kind;
  std::memcpy(at + 4, &p.meshId, 4);
  std::memcpy(at + 8, &p.element, 4);
  std::memcpy(at + 12, &p.face.u, 4);
  std::memcpy(at + 16, &p.face.v, 4);
}

std::vector<unsigned char> FileBytes(int width, int height)
{
  const size_t n = size_t(width) * size_t(height);
  std::vector<unsigned char> bytes(twConstrainedPointFile::kHeaderBytes + twConstrainedPointFile::kRecordBytes * n, 0);
  std::memcpy(bytes.data(), &width, 4);
  std::memcpy(bytes.data() + 4, &height, 4);
  for (size_t i = 0; i < n; ++i)
    PutRecord(bytes.data() + twConstrainedPointFile::kHeaderBytes + twConstrainedPointFile::kRecordBytes * i,
              RecordOf(i, width));
  return bytes;
}

// Pixel indices tile by tile, the tiles shuffled.
std::vector<size_t> ScatteredOrder(int width, int height)
{
  std::vector<int> tiles(size_t((width + kTile - 1) / kTile) * size_t((height + kTile - 1) / kTile));
  std::iota(tiles.begin(), tiles.end(), 0);
  std::mt19937 random(65);
  std::shuffle(tiles.begin(), tiles.end(), random);
  const int across = (width + kTile - 1) / kTile;
  std::vector<size_t> order;
  order.reserve(size_t(width) * size_t(height));
  for (int tile : tiles) {
    const int x0 = (tile % across) * kTile, y0 = (tile / across) * kTile;
    for (int y = y0; y < std::min(y0 + kTile, height); ++y)
      for (int x = x0; x < std::min(x0 + kTile, width); ++x)
        order.push_back(size_t(y) * size_t(width) + size_t(x));
  }
  return order;
}

std::vector<unsigned char> ReadBack(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The ways of preparing a writable mapping of a new record file that the
// writer could take, written out here with plain system calls: how the
// file gets its empty records, and how the mapping is prepared before the
// scattered stores.
enum class Prepare { kWrite, kWritePopulate, kWriteFaultIn, kFallocateMapped, kFallocateFaultIn };

const char* NameOf(Prepare way)
{
  switch (way) {
  case Prepare::kWrite: return "write(), plain map";
  case Prepare::kWritePopulate: return "write(), MAP_POPULATE";
  case Prepare::kWriteFaultIn: return "write(), MADV_POPULATE_WRITE";
  case Prepare::kFallocateMapped: return "fallocate, empties via the map";
  case Prepare::kFallocateFaultIn: return "fallocate, POPULATE_WRITE, map";
  }
  return "";
}

double WriteVariant(Prepare way, const std::string& path, int width, int height, const std::vector<size_t>& order)
{
  const size_t records = size_t(width) * size_t(height);
  const size_t bytes = twConstrainedPointFile::kHeaderBytes + twConstrainedPointFile::kRecordBytes * records;
  const auto start = bench_run::Clock::now();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0)
    bench_run::Fail(kBench, "cannot create " + path);
  unsigned char header[twConstrainedPointFile::kHeaderBytes] = {};
  std::memcpy(header, &width, 4);
  std::memcpy(header + 4, &height, 4);
  const bool written = way == Prepare::kWrite || way == Prepare::kWritePopulate || way == Prepare::kWriteFaultIn;
  if (written) {
    std::vector<unsigned char> chunk(size_t(52429) * twConstrainedPointFile::kRecordBytes, 0);
    for (size_t i = 0; i < chunk.size(); i += twConstrainedPointFile::kRecordBytes)
      chunk[i] = 0xFF;
    if (::write(fd, header, sizeof header) != ssize_t(sizeof header))
      bench_run::Fail(kBench, "short write");
    for (size_t done = 0; done < records;) {
      const size_t n = std::min(records - done, size_t(52429));
      const size_t size = n * twConstrainedPointFile::kRecordBytes;
      if (::write(fd, chunk.data(), size) != ssize_t(size))
        bench_run::Fail(kBench, "short write");
      done += n;
    }
  } else if (::posix_fallocate(fd, 0, off_t(bytes)) != 0) {
    bench_run::Fail(kBench, "fallocate failed");
  }
  const int flags = MAP_SHARED | (way == Prepare::kWritePopulate ? MAP_POPULATE : 0);
  void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, fd, 0);
  if (mapped == MAP_FAILED)
    bench_run::Fail(kBench, "cannot map " + path);
  auto* data = static_cast<unsigned char*>(mapped);
  if (way == Prepare::kWriteFaultIn || way == Prepare::kFallocateFaultIn)
    ::madvise(mapped, bytes, MADV_POPULATE_WRITE);
  if (!written) {
    std::memcpy(data, header, sizeof header);
    unsigned char* at = data + twConstrainedPointFile::kHeaderBytes;
    for (size_t i = 0; i < records; ++i, at += twConstrainedPointFile::kRecordBytes) {
      std::memset(at, 0, twConstrainedPointFile::kRecordBytes);
      at[0] = 0xFF;
    }
  }
  for (size_t i : order)
    PutRecord(data + twConstrainedPointFile::kHeaderBytes + twConstrainedPointFile::kRecordBytes * i,
              RecordOf(i, width));
  ::munmap(mapped, bytes);
  ::close(fd);
  return bench_run::MillisSince(start);
}

void RecordIO(int size)
{
  const int width = size, height = size;
  const std::string folder = twTempFolder();
  const std::string path = folder + "/twMapBakeBench" + std::to_string(getpid()) + ".cp";
  const std::vector<unsigned char> expected = FileBytes(width, height);
  const std::vector<size_t> order = ScatteredOrder(width, height);
  std::printf("\n%s (b) record I/O: %d x %d map, %zu records, %.1f MB file\n", kBench, width, height, order.size(),
              expected.size() / 1e6);

  auto check = [&]() {
    if (ReadBack(path) != expected)
      bench_run::Fail(kBench, "the file written differs from the expected bytes");
  };
  auto drop = [&]() { ::unlink(path.c_str()); };

  // Split figures of the best run: creating the file, storing the records
  // (the first store into each page of the map included), closing.
  double bestCreate = 0.0, bestRecords = 0.0, bestClose = 0.0, bestTotal = HUGE_VAL;
  const bench_run::Timing ours = bench_run::Repeat(
      kRepeats, kRepeatBelowMs,
      [&]() {
        const auto start = bench_run::Clock::now();
        twConstrainedPointFile file;
        if (!file.Create(path, width, height))
          bench_run::Fail(kBench, "cannot create " + path);
        const double create = bench_run::MillisSince(start);
        for (size_t i : order)
          file.Write(i, RecordOf(i, width));
        const double records = bench_run::MillisSince(start) - create;
        file.Close();
        const double total = bench_run::MillisSince(start);
        if (total < bestTotal) {
          bestTotal = total;
          bestCreate = create;
          bestRecords = records;
          bestClose = total - create - records;
        }
        return total;
      },
      check, drop);

  const bench_run::Timing sequential = bench_run::Repeat(
      kRepeats, kRepeatBelowMs,
      [&]() {
        const auto start = bench_run::Clock::now();
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(expected.data(), 1, expected.size(), file) != expected.size())
          bench_run::Fail(kBench, "cannot write " + path);
        std::fclose(file);
        return bench_run::MillisSince(start);
      },
      check, drop);

  const bench_run::Timing perPixel = bench_run::Repeat(
      kRepeats, kRepeatBelowMs,
      [&]() {
        const auto start = bench_run::Clock::now();
        FILE* file = std::fopen(path.c_str(), "wb+");
        if (!file)
          bench_run::Fail(kBench, "cannot create " + path);
        unsigned char header[twConstrainedPointFile::kHeaderBytes] = {};
        std::memcpy(header, &width, 4);
        std::memcpy(header + 4, &height, 4);
        std::fwrite(header, 1, sizeof header, file);
        unsigned char empty[twConstrainedPointFile::kRecordBytes] = {0xFF};
        for (size_t i = 0; i < order.size(); ++i)
          std::fwrite(empty, 1, sizeof empty, file);
        unsigned char record[twConstrainedPointFile::kRecordBytes];
        for (size_t i : order) {
          PutRecord(record, RecordOf(i, width));
          std::fseek(file, long(twConstrainedPointFile::kHeaderBytes + twConstrainedPointFile::kRecordBytes * i),
                     SEEK_SET);
          std::fwrite(record, 1, sizeof record, file);
        }
        std::fclose(file);
        return bench_run::MillisSince(start);
      },
      check, drop);

  std::printf("  %-34s %10s %8s\n", "writer", "ms", "ratio");
  std::printf("  %-34s %10.1f %8.2f\n", "sequential write of the bytes", sequential.ms, 1.0);
  std::printf("  %-34s %10.1f %8.2f   (goal <= 2.00)\n", "ours (created whole, mapped)", ours.ms,
              ours.ms / sequential.ms);
  for (Prepare way : {Prepare::kWrite, Prepare::kWritePopulate, Prepare::kWriteFaultIn, Prepare::kFallocateMapped,
                      Prepare::kFallocateFaultIn}) {
    const bench_run::Timing variant = bench_run::Repeat(
        kRepeats, kRepeatBelowMs, [&]() { return WriteVariant(way, path, width, height, order); }, check, drop);
    std::printf("    %-32s %10.1f %8.2f\n", NameOf(way), variant.ms, variant.ms / sequential.ms);
  }
  std::printf("  %-34s %10.1f %8.2f\n", "per pixel fseek + fwrite", perPixel.ms, perPixel.ms / sequential.ms);
  std::printf("  ours split: create %.1f ms, records %.1f ms, close %.1f ms\n", bestCreate, bestRecords, bestClose);
}

}  // namespace mapBakeBench

using namespace mapBakeBench;

int main()
{
  const int size = bench_run::EnvInt("TW_BENCH_MAP", 2048);
  const char* only = std::getenv("TW_BENCH_ONLY");
  const auto runs = [only](const char* part) { return !only || !*only || std::strcmp(only, part) == 0; };
  std::printf("%s: %d x %d maps\n", kBench, size, size);
  std::fflush(stdout);
  {
    TaskHost host;
    if (!host.Started())
      bench_run::Fail(kBench, "the kernel host did not start");
    auto start = bench_run::Clock::now();
    twTriMesh* fine = Grid(*host.Meshes(), kBase, kFineQuads, kMeshes);
    if (!fine)
      bench_run::Fail(kBench, "no fine grid");
    twPointSet& vertices = *fine->GetPointSetSlot(0);
    vertices.CreateAttribute(kColours);
    for (int v = 0; v < vertices.GetNumElements(); ++v) {
      TData32 c;
      c.word = ColourOf(*vertices.GetPoint(v));
      vertices.SetColour(v, &c);
    }
    twTriMesh* control = Grid(*host.Meshes(), kControl, kControlQuads, kControlMeshes);
    if (!control)
      bench_run::Fail(kBench, "no control grid");
    twPointSet& tied = *control->GetPointSetSlot(0);
    tied.CreateAttribute(32);
    for (int v = 0; v < tied.GetNumElements(); ++v) {
      const twVec3f p = *tied.GetPoint(v);
      ConstrainedPoint point = fine->GetClosestSurfacePoint(&p, 1e9f, false);
      point.meshId = kBase;
      tied.SetAttr32Value(v, &point);
    }
    if (control->GetConstraintMeshId(32) != kBase)
      bench_run::Fail(kBench, "the control grid is not tied to the fine grid");
    host.Meshes()->SelectObject(kControl, false);
    std::printf("  scenes made in %.0f ms\n", bench_run::MillisSince(start));

    if (runs("maps"))
      MapsAgainstLlvmpipe(host, *fine, size);
    std::fflush(stdout);
    if (runs("passes"))
      ConstrainedPasses(host, *fine, *control, size);
    std::fflush(stdout);
  }
  if (runs("io"))
    RecordIO(size);
  return 0;
}
