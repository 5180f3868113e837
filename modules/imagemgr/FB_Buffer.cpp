/*
 * Draws depth-tested triangles and points into a flat array of pixel records. The three triangle
 * calls differ only in how many attributes Scan interpolates and in the sink that stores them.
 * Scan sorts the vertices, derives the edge slopes and the column gradient, and hands each row's
 * clipped columns to Span, which tests depth and lets the sink write. The records are either
 * allocated here and freed with the buffer, or borrowed from the caller.
 */
#include "FB_Buffer.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twMeshRasterizer.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

namespace twFrameBufferDetail {

// The smallest height in rows, and the smallest slope difference in columns per row, that Scan
// will divide by.
constexpr float kThin = 0.0001f;

// What a covered record takes when the triangle is nearer; `a` holds the
// attributes at that column.
struct DepthSink {
  static void Put(FB_Buffer::Record& r, const float* a)
  {
    r.depth = a[0];
    r.value = a[1];
  }
};

struct ColourSink {
  static void Put(FB_Buffer::Record& r, const float* a)
  {
    r.depth = a[0];
    r.value = a[1];
    r.red = a[2];
    r.green = a[3];
    r.blue = a[4];
  }
};

struct TextureSink {
  twImage& texture;
  void Put(FB_Buffer::Record& r, const float* a) const
  {
    r.depth = a[0];
    r.value = a[1];
    uint32_t colour = 0;
    texture.SampleRGBAUV(&colour, a[2], a[3], 0, false);
    // Red sits in the low byte: 0xFF8040 gives red 64, green 128 and blue 255.
    r.red = float(colour & 0xFF);
    r.green = float((colour >> 8) & 0xFF);
    r.blue = float((colour >> 16) & 0xFF);
  }
};

// Advances the caller's `a` in place, also past records that fail the test, so each column is
// tested with its own attributes. Equal depth keeps what is there: the first triangle drawn wins a
// tie.
template <int N, class Sink>
void Span(FB_Buffer::Record* row, int first, int last, float* a, const float* gradient, const Sink& sink)
{
  for (int x = first; x <= last; ++x) {
    FB_Buffer::Record& r = row[x];
    if (a[0] > r.depth)
      sink.Put(r, a);
    for (int k = 0; k < N; ++k)
      a[k] += gradient[k];
  }
}

}  // namespace twFrameBufferDetail

std::unique_ptr<FB_Buffer> FB_Buffer::Create(int width, int height)
{
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
    return nullptr;
  // Zeroed records have depth 0, not kEmptyDepth, so nothing at depth 0 or below shows until Fill
  // has set an empty record.
  auto* records = static_cast<FB_Buffer::Record*>(std::calloc(size_t(width) * size_t(height), sizeof(FB_Buffer::Record)));
  if (!records)
    return nullptr;
  return std::unique_ptr<FB_Buffer>(new FB_Buffer(width, height, records, true));
}

std::unique_ptr<FB_Buffer> FB_Buffer::Attach(int width, int height, void* records)
{
  // The memory must hold width x height records of 20 bytes and stay valid for as long as the
  // buffer draws into it.
  if (!records || width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
    return nullptr;
  return std::unique_ptr<FB_Buffer>(new FB_Buffer(width, height, static_cast<FB_Buffer::Record*>(records), false));
}

FB_Buffer::~FB_Buffer()
{
  if (owned_)
    std::free(records_);
}

void FB_Buffer::Fill(const FB_Buffer::Record& record)
{
  std::fill_n(records_, size_t(width_) * size_t(height_), record);
}

void FB_Buffer::ClearBackFaceHits()
{
  const size_t count = size_t(width_) * size_t(height_);
  for (size_t i = 0; i < count; ++i)
    if (records_[i].value < 0.0f) {
      // Run this after drawing: a back face has to keep its depth until then to hide the front
      // faces behind it.
      records_[i].depth = kEmptyDepth;
      records_[i].value = 0.0f;
    }
}

void FB_Buffer::Plot(float x, float y, float depth, float value)
{
  // Computed in double so that a point at the last column of a wide buffer
  // does not round onto the next row's first record.
  const double index = std::trunc(double(width_) * double(y) + double(x));
  // Written as a negated range test so that NaN is dropped too. An index of -0.5 truncates to -0
  // and lands in record 0.
  if (!(index >= 0.0 && index < double(width_) * double(height_)))
    return;
  FB_Buffer::Record& r = records_[size_t(index)];
  if (depth > r.depth) {
    r.depth = depth;
    r.value = value;
  }
}

template <int N, class Sink>
void FB_Buffer::Scan(const Vertex& v0, const Vertex& v1, const Vertex& v2, Sink& sink)
{
  using namespace twFrameBufferDetail;
  const Vertex* p[3] = {&v0, &v1, &v2};
  // Vertices are ordered by the first pixel row at or below them, not by y itself, so P0 may lie
  // slightly lower than P1 when both round up to the same row.
  auto above = [](const Vertex* a, const Vertex* b) { return std::ceil(a->y) > std::ceil(b->y); };
  if (above(p[0], p[1]))
    std::swap(p[0], p[1]);
  if (above(p[1], p[2]))
    std::swap(p[1], p[2]);
  if (above(p[0], p[1]))
    std::swap(p[0], p[1]);
  const Vertex& P0 = *p[0];
  const Vertex& P1 = *p[1];
  const Vertex& P2 = *p[2];
  // Rows run from ceil(P0.y) up to but not including ceil(P2.y). A triangle from y 0.2 to 2.0
  // covers row 1 only; row 2 is left to the triangle below.
  const int top = int(std::ceil(P0.y));
  const int middle = int(std::ceil(P1.y));
  const int bottom = int(std::ceil(P2.y));
  const float dy02 = P2.y - P0.y;
  if (top == bottom || std::fabs(dy02) < kThin)
    return;
  const bool flatTop = top == middle;
  const bool flatBottom = middle == bottom;
  // The short edge that bounds the first rows drawn: P1 to P2 when no row lies between P0 and P1,
  // else P0 to P1.
  const Vertex& s0 = flatTop ? P1 : P0;
  const Vertex& s1 = flatTop ? P2 : P1;
  const float dyShort = s1.y - s0.y;
  if (std::fabs(dyShort) < kThin)
    return;
  // The lower short edge gets its own slope at the end, which divides by this height.
  if (!flatTop && !flatBottom && std::fabs(P2.y - P1.y) < kThin)
    return;

  const float dx02 = (P2.x - P0.x) / dy02;
  const float slope1 = (s1.x - s0.x) / dyShort;
  if (std::fabs(slope1 - dx02) < kThin)
    return;
  float da02[N];
  float gradient[N];
  for (int k = 0; k < N; ++k) {
    da02[k] = (P2.a[k] - P0.a[k]) / dy02;
    // Change per column is the difference of the two edges' changes per row over the difference of
    // their slopes. With x as attribute on (0,0), (10,0), (0,10) it is (-1 - 0) / (-1 - 0) = 1.
    gradient[k] = ((s1.a[k] - s0.a[k]) / dyShort - da02[k]) / (slope1 - dx02);
  }
  // Edges that part at P0 have the smaller slope on the left; edges that meet at P2 have it on the
  // right, hence the flip for a flat top.
  const bool longLeft = flatTop != (dx02 <= slope1);
  const int width = width_;
  const int height = height_;

  // Rows [from, to) against the short edge through `e` with slope `slope`;
  // false once the rows have left the buffer at the bottom.
  auto rows = [&](int from, int to, const Vertex& e, float slope) {
    for (int row = std::max(from, 0); row < to; ++row) {
      if (row >= height)
        return false;
      const float t = float(row) - P0.y;
      const float xl = P0.x + t * dx02;
      const float xs = e.x + (float(row) - e.y) * slope;
      const float left = longLeft ? xl : xs;
      const float right = longLeft ? xs : xl;
      const int first = std::max(int(std::ceil(left)), 0);
      const int last = std::min(int(std::floor(right)), width - 1);
      if (first > last)
        continue;
      float a[N];
      // Evaluated at the clipped first column, so cutting at column 0 does not shift the
      // attributes. The offset from the long edge is negative when that edge is on the right.
      for (int k = 0; k < N; ++k)
        a[k] = P0.a[k] + t * da02[k] + (float(first) - xl) * gradient[k];
      Span<N>(records_ + size_t(row) * size_t(width), first, last, a, gradient, sink);
    }
    return true;
  };

  if (flatTop) {
    rows(top, bottom, P1, slope1);
    return;
  }
  // The lower part is skipped once the upper one has run off the bottom of the buffer.
  if (!rows(top, middle, P0, slope1) || flatBottom)
    return;
  rows(middle, bottom, P1, (P2.x - P1.x) / (P2.y - P1.y));
}

void FB_Buffer::DrawTriangle(const Vertex& p0, const Vertex& p1, const Vertex& p2)
{
  twFrameBufferDetail::DepthSink sink;
  Scan<2>(p0, p1, p2, sink);
}

void FB_Buffer::DrawTriangleRGB(const Vertex& p0, const Vertex& p1, const Vertex& p2)
{
  twFrameBufferDetail::ColourSink sink;
  Scan<5>(p0, p1, p2, sink);
}

void FB_Buffer::DrawTriangleUV(const Vertex& p0, const Vertex& p1, const Vertex& p2, twImage& texture)
{
  twFrameBufferDetail::TextureSink sink{texture};
  Scan<4>(p0, p1, p2, sink);
}

int FB_Buffer::RasterizeMesh(twApp* app, int meshIndex, int mode, bool cullSign)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  twTriMesh* mesh = meshes ? meshes->GetMesh(meshIndex) : nullptr;
  // A missing link anywhere in the chain above ends up here as a null mesh.
  if (!mesh)
    return -1;
  return twMeshRasterizer::RasterizeMesh(*this, *mesh, database->Get2DImageMgr(), mode, cullSign);
}

int FB_Buffer::RasterizePointSet(twApp* app, int pointSetIndex)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twPointMgr* points = database ? database->GetPointMgr() : nullptr;
  twPointSet* set = points ? points->GetPointSet(pointSetIndex) : nullptr;
  if (!set)
    return -1;
  return twMeshRasterizer::RasterizePointSet(*this, *set);
}
