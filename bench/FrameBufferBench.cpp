// The image manager's software frame buffer against the GPU path it can
// stand in for, in one run.
//
// (a) Rasterizing a scanned mesh of a million faces at 1280 x 1024: the
// noisy holed sphere of the mesh benchmarks, a real kernel mesh (the
// kernel started through its C interface on the program's own folder,
// build/bin, every real module; one offscreen view on llvmpipe, camera
// fitted).  The reference is the product's index picture of the mesh:
// the frame set-up and the mesh picking shader, the picture made invalid
// before every frame, so that each frame draws the faces' numbers and
// reads them back.  Against it, twImageMgr's RasterizeMesh into records
// this program attaches, in depth mode and in colour mode (vertex colours
// added for it), back faces culled as GL culls them; the pixel positions
// (vertex attribute 21) are projected from the frame's own matrices
// before the clock starts, as a caller fills them.  Both pictures must
// cover the same pixels but along silhouettes, where the two rules for a
// pixel centre on an edge differ: the differing pixels are counted and a
// count above 1% of the covered pixels ends the run with a failure.
// Figures are medians; nothing here asserts anything about time.

#include "KernelMesh.h"
#include "NoisySphere.h"
#include "RenderBenchHost.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twImage.h"
#include "twPointSet.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataTriMeshIndex.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMeshes = 0x12000000;
constexpr int kDefaultPass = 0x10000004;
constexpr int kMeshPickChannel = 1;
constexpr int kFrames = 9;
constexpr int kDepthMode = 4, kColourMode = 1;
constexpr double kDepthGoal = 1.0;
constexpr float kEmpty = -3.4028235e38f;

struct Record {
  float depth, value, red, green, blue;
};
static_assert(sizeof(Record) == 20);

// Window coordinates of every vertex under the frame's matrices, as
// attribute 21: GL samples pixel (i, j) at (i + 0.5, j + 0.5), the
// rasterizer at (i, j); GL keeps the smaller depth, the rasterizer the
// greater.
void ProjectVertices(twPointSet& vertices)
{
  GLdouble model[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  vertices.CreateAttribute(21);
  const twVec3f* p = vertices.GetAttributeArrayVec3f(27);
  twVec3f* pixel = vertices.GetAttributeArrayVec3f(21);
  const int count = vertices.GetNumElements();
  for (int i = 0; i < count; ++i) {
    GLdouble x, y, z;
    gluProject(p[i].x, p[i].y, p[i].z, model, projection, viewport, &x, &y, &z);
    pixel[i] = twVec3f(float(x - 0.5), float(y - 0.5), float(-z));
  }
}

// Vertex colours from the positions, for the colour mode.
void PaintVertices(twPointSet& vertices)
{
  vertices.CreateAttribute(33);
  const twVec3f* p = vertices.GetAttributeArrayVec3f(27);
  auto* colour = static_cast<TData32*>(vertices.GetAttributeData(33));
  const int count = vertices.GetNumElements();
  for (int i = 0; i < count; ++i) {
    colour[i].rgba.r = uint8_t(int(p[i].x) & 0xFF);
    colour[i].rgba.g = uint8_t(int(p[i].y) & 0xFF);
    colour[i].rgba.b = uint8_t(int(p[i].z) & 0xFF);
    colour[i].rgba.a = 255;
  }
}

// Pixels the index picture covers (a face number) and pixels where it and
// the records disagree.
struct Comparison {
  size_t pictureCovered = 0, recordsCovered = 0, differing = 0;
};

Comparison Compare(twImage& picture, const std::vector<Record>& records, size_t faces)
{
  Comparison c;
  const unsigned char* pixels = picture.GetPixels();
  for (size_t i = 0; i < records.size(); ++i) {
    uint32_t number;
    std::memcpy(&number, pixels + 4 * i, 4);
    const bool inPicture = number <= faces + 1;
    const bool inRecords = records[i].depth != kEmpty;
    c.pictureCovered += inPicture;
    c.recordsCovered += inRecords;
    c.differing += inPicture != inRecords;
  }
  return c;
}

}  // namespace

int main(int argc, char** argv)
{
  if (!Selected(argc, argv, "FrameBuffer"))
    return 0;
  RenderBenchHost host;
  twSurfaceMgr* meshes = host.app().GetDataBaseMgr()->GetSurfaceMgr();
  tw2DImageMgr* images = host.Images();
  if (!meshes || !images)
    Fail("the kernel has no mesh or image manager");
  const NoisySphere soup = NoisySphere::OfFaces(1000000, 7);
  twTriMesh& mesh = MakeKernelMesh(*meshes, soup);
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  const size_t faces = soup.faces.size();

  host.FitCamera(kDefaultPass);
  const auto isSetup = [](twShaderData* record) { return dynamic_cast<twShaderDataFrameSetup*>(record) != nullptr; };
  const int pickPass = host.KeepRecords(
      kDefaultPass,
      [&](twShaderData* record) { return isSetup(record) || dynamic_cast<twShaderDataTriMeshIndex*>(record); }, 2,
      "the frame set-up and mesh picking");

  // The index picture with its read-back, made anew every frame.
  std::vector<double> indexMs;
  for (int k = 0; k < kFrames; ++k) {
    host.InvalidatePicture(kMeshPickChannel);
    indexMs.push_back(host.TimeRedraw(pickPass));
  }
  if (!host.PictureValid(kMeshPickChannel))
    Fail("the picking pass left no valid index picture");
  twImage* picture = images->GetMeshImage(RenderBenchHost::kView, kMeshPickChannel);
  if (!picture || picture->GetWidth() != RenderBenchHost::kWidth || picture->GetHeight() != RenderBenchHost::kHeight)
    Fail("the index picture is not the view's size");

  // The last frame's matrices are still the live ones: the pixel positions
  // of that very frame.
  host.display().ActivateContext(RenderBenchHost::kView, nullptr);
  ProjectVertices(vertices);
  PaintVertices(vertices);

  std::vector<Record> records(size_t(RenderBenchHost::kWidth) * RenderBenchHost::kHeight);
  images->AttachFrameBuffer(RenderBenchHost::kWidth, RenderBenchHost::kHeight, records.data());
  auto timeMode = [&](int mode) {
    std::vector<double> ms;
    for (int k = 0; k < kFrames; ++k) {
      const Clock::time_point start = Clock::now();
      if (images->RasterizeMesh(mesh.GetIndex(), mode, true) != 0)
        Fail("RasterizeMesh refused the mesh");
      ms.push_back(MillisecondsSince(start));
    }
    return ms;
  };
  const std::vector<double> depthMs = timeMode(kDepthMode);
  const Comparison depth = Compare(*picture, records, faces);
  const std::vector<double> colourMs = timeMode(kColourMode);
  const Comparison colour = Compare(*picture, records, faces);
  images->DeleteFrameBuffer();
  for (const Comparison* c : {&depth, &colour})
    if (c->pictureCovered < records.size() / 10 || c->differing * 100 > c->pictureCovered)
      Fail("the records cover " + std::to_string(c->recordsCovered) + " pixels, the index picture " +
           std::to_string(c->pictureCovered) + ", " + std::to_string(c->differing) + " differ");

  const double index = Median(indexMs);
  std::printf("\nSoftware frame buffer: %zu faces, %d vertices, %d x %d, fitted camera, back faces culled\n", faces,
              vertices.GetNumLiveElements(), RenderBenchHost::kWidth, RenderBenchHost::kHeight);
  std::printf("  renderer: %s; %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  std::printf("  threads: llvmpipe %s; RasterizeMesh 1 (the caller's)\n", Threads().c_str());
  std::printf("  %-56s %10s %10s %10s\n", "ms (median of 9)", "median", "min", "/index");
  auto row = [&](const char* what, const std::vector<double>& ms) {
    std::printf("  %-56s %10.2f %10.2f %10.2f\n", what, Median(ms), *std::min_element(ms.begin(), ms.end()),
                Median(ms) / index);
  };
  row("index picture with read-back (llvmpipe, pick pass)", indexMs);
  row("RasterizeMesh, depth mode", depthMs);
  row("RasterizeMesh, colour mode", colourMs);
  std::printf("  covered pixels: index picture %zu; depth records %zu (%zu differ, %.3f%%); colour records %zu (%zu "
              "differ)\n",
              depth.pictureCovered, depth.recordsCovered, depth.differing,
              100.0 * double(depth.differing) / double(depth.pictureCovered), colour.recordsCovered, colour.differing);
  std::printf("  depth / index picture %.2fx (goal <= %.1fx), colour / index picture %.2fx\n", Median(depthMs) / index,
              kDepthGoal, Median(colourMs) / index);
  return 0;
}
