// The software frame buffer on its own: triangles scan-converted against a
// depth test, points plotted, back-face hits wiped, sizes refused.  Every
// expected record is worked out from the pixel-centre rule (a row is
// sampled at its integer y, a column at its integer x), not read from the
// rasterizer.

#include "FB_Buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Vertex = FB_Buffer::Vertex;

Vertex V(float x, float y, float depth, float value = 1.0f, float r = 0, float g = 0, float b = 0)
{
  return Vertex{x, y, {depth, value, r, g, b}};
}

std::unique_ptr<FB_Buffer> Cleared(int width, int height)
{
  auto buffer = FB_Buffer::Create(width, height);
  buffer->Fill({FB_Buffer::kEmptyDepth, 0, 0, 0, 0});
  return buffer;
}

// The buffer as rows of '#' (covered) and '.', top row last as stored.
std::string Coverage(const FB_Buffer& buffer)
{
  std::string text;
  for (int y = 0; y < buffer.GetHeight(); ++y) {
    for (int x = 0; x < buffer.GetWidth(); ++x)
      text += buffer.GetRecords()[y * buffer.GetWidth() + x].depth > FB_Buffer::kEmptyDepth ? '#' : '.';
    text += '\n';
  }
  return text;
}

int Covered(const FB_Buffer& buffer)
{
  int n = 0;
  for (int i = 0; i < buffer.GetWidth() * buffer.GetHeight(); ++i)
    n += buffer.GetRecords()[i].depth > FB_Buffer::kEmptyDepth;
  return n;
}

// Pixel centres (x, y) inside or on the triangle, in doubles.
bool InsideOrOn(double px, double py, const Vertex& a, const Vertex& b, const Vertex& c)
{
  auto edge = [](double x0, double y0, double x1, double y1, double x, double y) {
    return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
  };
  const double e0 = edge(a.x, a.y, b.x, b.y, px, py), e1 = edge(b.x, b.y, c.x, c.y, px, py),
               e2 = edge(c.x, c.y, a.x, a.y, px, py);
  return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
}

TEST(FrameBufferTest, SizesOutsideOneTo32767AndMissingRecordsMakeNoBuffer)
{
  struct Row {
    const char* name;
    int width, height;
    bool made;
  };
  const Row rows[] = {{"one pixel", 1, 1, true},      {"widest", 32767, 1, true},     {"zero width", 0, 4, false},
                      {"negative", 4, -1, false},     {"too wide", 32768, 1, false},  {"too tall", 1, 40000, false}};
  for (const Row& row : rows) {
    EXPECT_EQ(FB_Buffer::Create(row.width, row.height) != nullptr, row.made) << row.name;
    std::vector<FB_Buffer::Record> memory(4);
    EXPECT_EQ(FB_Buffer::Attach(row.width, row.height, memory.data()) != nullptr, row.made) << row.name;
  }
  EXPECT_EQ(FB_Buffer::Attach(2, 2, nullptr), nullptr) << "attaching no memory";
  auto made = FB_Buffer::Create(3, 2);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(made->GetRecords()[i].depth, 0.0f) << "records start zero-filled";
}

TEST(FrameBufferTest, CoveredPixelsAreThePixelCentresInsideTheTriangle)
{
  struct Row {
    const char* name;
    Vertex a, b, c;
  };
  const Row rows[] = {
      {"general", V(1.2f, 0.7f, 1), V(9.6f, 3.1f, 1), V(4.3f, 8.8f, 1)},
      {"flat top", V(1.5f, 2.0f, 1), V(8.5f, 2.0f, 1), V(5.0f, 9.0f, 1)},
      {"flat bottom", V(5.0f, 0.5f, 1), V(1.5f, 7.0f, 1), V(8.5f, 7.0f, 1)},
      {"clockwise", V(4.3f, 8.8f, 1), V(9.6f, 3.1f, 1), V(1.2f, 0.7f, 1)},
      {"thin sliver", V(0.1f, 0.2f, 1), V(9.7f, 1.1f, 1), V(9.4f, 1.9f, 1)},
  };
  for (const Row& row : rows) {
    auto buffer = Cleared(11, 10);
    buffer->DrawTriangle(row.a, row.b, row.c);
    int expected = 0, missing = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 11; ++x) {
        const bool covered = buffer->GetRecords()[y * 11 + x].depth > FB_Buffer::kEmptyDepth;
        if (covered) {
          EXPECT_TRUE(InsideOrOn(x, y, row.a, row.b, row.c)) << row.name << " covers (" << x << ", " << y << ")";
        }
        // A centre strictly inside must be covered; one on an edge may
        // fall either way by rounding.
        const bool inside = InsideOrOn(x + 0.01, y, row.a, row.b, row.c) && InsideOrOn(x - 0.01, y, row.a, row.b, row.c) &&
                            InsideOrOn(x, y + 0.01, row.a, row.b, row.c) && InsideOrOn(x, y - 0.01, row.a, row.b, row.c);
        expected += inside;
        missing += inside && !covered;
      }
    EXPECT_EQ(missing, 0) << row.name << "\n" << Coverage(*buffer);
    EXPECT_GT(expected, 0) << row.name;
  }
}

TEST(FrameBufferTest, DegenerateTrianglesDrawNothing)
{
  struct Row {
    const char* name;
    Vertex a, b, c;
  };
  const Row rows[] = {
      {"three vertices on one row", V(1, 3, 1), V(5, 3, 1), V(8, 3, 1)},
      {"all in one pixel row span", V(1, 2.2f, 1), V(5, 2.6f, 1), V(8, 2.9f, 1)},
      {"a line through rows", V(1, 1, 1), V(3, 3, 1), V(5, 5, 1)},
      {"one point", V(4, 4, 1), V(4, 4, 1), V(4, 4, 1)},
  };
  for (const Row& row : rows) {
    auto buffer = Cleared(10, 10);
    buffer->DrawTriangle(row.a, row.b, row.c);
    EXPECT_EQ(Covered(*buffer), 0) << row.name << "\n" << Coverage(*buffer);
  }
}

TEST(FrameBufferTest, TheGreaterDepthWinsWhateverTheOrderOfDrawing)
{
  const Vertex near[3] = {V(0, 0, 5, 1), V(9, 0, 5, 1), V(0, 9, 5, 1)};
  const Vertex far[3] = {V(0, 0, 2, 2), V(9, 0, 2, 2), V(9, 9, 2, 2)};
  auto first = Cleared(10, 10), second = Cleared(10, 10);
  first->DrawTriangle(near[0], near[1], near[2]);
  first->DrawTriangle(far[0], far[1], far[2]);
  second->DrawTriangle(far[0], far[1], far[2]);
  second->DrawTriangle(near[0], near[1], near[2]);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(first->GetRecords()[i].depth, second->GetRecords()[i].depth) << i;
    EXPECT_EQ(first->GetRecords()[i].value, second->GetRecords()[i].value) << i;
  }
  // (2, 1) lies under both: the nearer (depth 5, value 1) shows.
  EXPECT_EQ(first->GetRecords()[1 * 10 + 2].depth, 5.0f);
  EXPECT_EQ(first->GetRecords()[1 * 10 + 2].value, 1.0f);
}

TEST(FrameBufferTest, AttributesAreInterpolatedLinearly)
{
  // depth = x + 2y, value = y, red = 10x, green = 255 - 10x, blue = 3y:
  // a plane in every attribute, so every covered record holds it exactly
  // (up to float rounding).
  auto plane = [](float x, float y) { return V(x, y, x + 2 * y, y, 10 * x, 255 - 10 * x, 3 * y); };
  auto buffer = Cleared(20, 16);
  buffer->DrawTriangleRGB(plane(0.3f, 0.2f), plane(19.2f, 4.4f), plane(6.1f, 15.3f));
  int checked = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) {
      const FB_Buffer::Record& r = buffer->GetRecords()[y * 20 + x];
      if (r.depth == FB_Buffer::kEmptyDepth)
        continue;
      ++checked;
      EXPECT_NEAR(r.depth, x + 2 * y, 1e-3) << x << ", " << y;
      EXPECT_NEAR(r.value, y, 1e-3);
      EXPECT_NEAR(r.red, 10 * x, 1e-2);
      EXPECT_NEAR(r.green, 255 - 10 * x, 1e-2);
      EXPECT_NEAR(r.blue, 3 * y, 1e-2);
    }
  EXPECT_GT(checked, 80);
}

TEST(FrameBufferTest, RowsAndColumnsOutsideTheBufferAreStepped)
{
  // The triangle reaches far outside on every side: only the buffer's
  // records are written, and every one of them lies inside it.
  std::vector<FB_Buffer::Record> memory(12 * 8 + 2, FB_Buffer::Record{FB_Buffer::kEmptyDepth, 0, 0, 0, 0});
  auto buffer = FB_Buffer::Attach(12, 8, memory.data() + 1);
  buffer->DrawTriangle(V(-50, -40, 1), V(90, -30, 1), V(6, 70, 1));
  EXPECT_EQ(memory.front().depth, FB_Buffer::kEmptyDepth) << "nothing before the records";
  EXPECT_EQ(memory.back().depth, FB_Buffer::kEmptyDepth) << "nothing after the records";
  EXPECT_EQ(Covered(*buffer), 12 * 8);
}

TEST(FrameBufferTest, PlotKeepsTheNearerPointAndDropsIndicesOutsideTheRecords)
{
  std::vector<FB_Buffer::Record> memory(4 * 3 + 2, FB_Buffer::Record{FB_Buffer::kEmptyDepth, 0, 0, 0, 0});
  auto buffer = FB_Buffer::Attach(4, 3, memory.data() + 1);
  buffer->Plot(1.2f, 1.7f, 3.0f, 0.5f);
  buffer->Plot(1.4f, 1.6f, 2.0f, 0.5f);  // same record, farther
  buffer->Plot(1.0f, 1.5f, 7.0f, 0.5f);  // truncate(4 x 1.5 + 1) = 7
  EXPECT_EQ(buffer->GetRecords()[int(4 * 1.7f + 1.2f)].depth, 3.0f);
  EXPECT_EQ(buffer->GetRecords()[7].depth, 7.0f);
  // Within the half-pixel margin a point can index before the first or
  // after the last record: it is dropped.
  buffer->Plot(-0.4f, -0.4f, 9.0f, 0.5f);
  buffer->Plot(3.4f, 2.4f, 9.0f, 0.5f);
  EXPECT_EQ(memory.front().depth, FB_Buffer::kEmptyDepth);
  EXPECT_EQ(memory.back().depth, FB_Buffer::kEmptyDepth);
}

TEST(FrameBufferTest, ClearingBackFaceHitsKeepsColoursAndFrontHits)
{
  auto buffer = Cleared(3, 1);
  buffer->GetRecords()[0] = {4.0f, -1.0f, 10, 20, 30};
  buffer->GetRecords()[1] = {4.0f, 0.0f, 11, 21, 31};
  buffer->GetRecords()[2] = {4.0f, 0.5f, 12, 22, 32};
  buffer->ClearBackFaceHits();
  EXPECT_EQ(buffer->GetRecords()[0].depth, FB_Buffer::kEmptyDepth);
  EXPECT_EQ(buffer->GetRecords()[0].value, 0.0f);
  EXPECT_EQ(buffer->GetRecords()[0].red, 10.0f) << "colour words are kept";
  EXPECT_EQ(buffer->GetRecords()[1].depth, 4.0f);
  EXPECT_EQ(buffer->GetRecords()[2].depth, 4.0f);
}

}  // namespace
