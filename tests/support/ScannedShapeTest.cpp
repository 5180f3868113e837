// The shared scan fixture gives what its users build on: a closed shape
// that fits the stand-in's scan area, frames that are open, in pieces and
// on the shape, a joined mesh that holds them all, and a summary of a mesh
// that counts what it claims to count.

#include "twScannedShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using Mesh = twScannedShape::Mesh;
using Summary = twScannedShape::Summary;

double Diagonal(const Mesh& mesh)
{
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    lo[i % 3] = std::min(lo[i % 3], mesh.positions[i]);
    hi[i % 3] = std::max(hi[i % 3], mesh.positions[i]);
  }
  return std::sqrt(double(hi[0] - lo[0]) * (hi[0] - lo[0]) + double(hi[1] - lo[1]) * (hi[1] - lo[1]) +
                   double(hi[2] - lo[2]) * (hi[2] - lo[2]));
}

TEST(ScannedShapeSummary, CountsEachKindOfFault)
{
  // A unit square's corners, a point above it and one off to the side.
  const std::vector<float> points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 0.5f, 1, 3, 3, 0, 2, 0, 0};
  struct Case {
    const char* name;
    std::vector<int32_t> faces;
    Summary expected;  // faces, zero area, repeated corner, doubled, overfull, boundary, pieces
  };
  const Case cases[] = {
      {"one face", {0, 1, 2}, {1, 0, 0, 0, 0, 3, 1}},
      {"two faces on an edge", {0, 1, 2, 0, 2, 3}, {2, 0, 0, 0, 0, 4, 1}},
      {"closed pyramid", {0, 2, 1, 0, 3, 2, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}, {6, 0, 0, 0, 0, 0, 1}},
      {"the same face twice, turned", {0, 1, 2, 2, 1, 0}, {2, 0, 0, 1, 0, 0, 1}},
      {"three faces on one edge", {0, 1, 2, 0, 1, 3, 0, 1, 4}, {3, 0, 0, 0, 1, 6, 1}},
      {"a repeated corner", {0, 1, 1, 0, 1, 2}, {2, 1, 1, 0, 0, 2, 1}},
      {"corners on a line", {0, 1, 6}, {1, 1, 0, 0, 0, 3, 1}},
      {"joined at corners only", {0, 1, 2, 2, 5, 6, 0, 3, 4}, {3, 0, 0, 0, 0, 9, 1}},
      {"two pieces", {0, 1, 3, 2, 5, 6}, {2, 0, 0, 0, 0, 6, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Summary s = twScannedShape::Summarize(Mesh{points, c.faces});
    EXPECT_EQ(s.faces, c.expected.faces);
    EXPECT_EQ(s.zeroAreaFaces, c.expected.zeroAreaFaces);
    EXPECT_EQ(s.repeatedCornerFaces, c.expected.repeatedCornerFaces);
    EXPECT_EQ(s.doubledFaces, c.expected.doubledFaces);
    EXPECT_EQ(s.overfullEdges, c.expected.overfullEdges);
    EXPECT_EQ(s.boundaryEdges, c.expected.boundaryEdges);
    EXPECT_EQ(s.pieces, c.expected.pieces);
  }
  // The tolerance is an area: a sliver of area 5e-4 is zero at 1e-3 only.
  const Mesh sliver{{0, 0, 0, 1, 0, 0, 0, 0.001f, 0}, {0, 1, 2}};
  EXPECT_EQ(twScannedShape::Summarize(sliver).zeroAreaFaces, 0u);
  EXPECT_EQ(twScannedShape::Summarize(sliver, 1e-3).zeroAreaFaces, 1u);
}

TEST(ScannedShape, TheShapeIsClosedDeterministicAndFitsTheScanArea)
{
  const Mesh shape = twScannedShape::MakeShape();
  const Summary s = twScannedShape::Summarize(shape);
  std::printf("[figures] shape: %zu faces, %zu parts\n", s.faces, s.pieces);
  EXPECT_EQ(s.boundaryEdges, 0u) << "every part is closed";
  EXPECT_EQ(s.overfullEdges, 0u);
  EXPECT_EQ(s.zeroAreaFaces, 0u);
  EXPECT_EQ(s.doubledFaces, 0u);
  EXPECT_EQ(s.pieces, 6u) << "stem, cap, lobe, handle, fin and rod";
  // On the table, inside the planar width (4600 steps of 2032 an inch
  // either side of the axis) and under the height limit (8 inches).
  double radius = 0, low = 1e9, high = -1e9;
  for (size_t v = 0; v < shape.VertexCount(); ++v) {
    radius = std::max(radius, std::hypot(double(shape.positions[v * 3]), double(shape.positions[v * 3 + 2])));
    low = std::min(low, double(shape.positions[v * 3 + 1]));
    high = std::max(high, double(shape.positions[v * 3 + 1]));
  }
  EXPECT_LT(radius, 4600.0 / 2032.0 - 0.3);
  EXPECT_EQ(low, 0.0);
  EXPECT_LT(high, 8.0);
  const Mesh again = twScannedShape::MakeShape();
  EXPECT_TRUE(again.positions == shape.positions && again.faces == shape.faces);
  // Each part encloses a positive volume: faces turned outward.
  double volume = 0;
  for (size_t f = 0; f < shape.FaceCount(); ++f) {
    const float* a = &shape.positions[size_t(shape.faces[f * 3]) * 3];
    const float* b = &shape.positions[size_t(shape.faces[f * 3 + 1]) * 3];
    const float* c = &shape.positions[size_t(shape.faces[f * 3 + 2]) * 3];
    volume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) +
               double(a[1]) * (double(b[2]) * c[0] - double(b[0]) * c[2]) +
               double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
              6.0;
  }
  EXPECT_GT(volume, 0.0);
}

// A binary STL of `faces` faces has its size, and holds the mesh's corners.
void ExpectStlOf(const fs::path& path, const Mesh& mesh)
{
  ASSERT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(fs::file_size(path), 84u + 50u * mesh.FaceCount()) << path;
  std::ifstream in(path, std::ios::binary);
  in.seekg(84 + 12);
  float corner[3];
  in.read(reinterpret_cast<char*>(corner), sizeof corner);
  if (mesh.FaceCount() > 0) {
    const float* first = &mesh.positions[size_t(mesh.faces[0]) * 3];
    EXPECT_TRUE(corner[0] == first[0] && corner[1] == first[1] && corner[2] == first[2]) << path;
  }
}

TEST(ScannedShape, FramesAreOpenPiecesOnTheShapeAndJoinWhole)
{
  const twScannedShape& scan = twScannedShape::Get();
  ASSERT_TRUE(scan.Ok()) << scan.Error();
  EXPECT_EQ(&scan, &twScannedShape::Get()) << "one scan per process";
  std::printf("[figures] scan of %zu frames took %.2f s (helper program, start-up included); preview top %.2f in\n",
              scan.Frames().size(), scan.ScanSeconds(), scan.PreviewTop());

  ASSERT_GE(scan.Frames().size(), 5u);
  EXPECT_TRUE(fs::exists(scan.VrdPath()));
  EXPECT_GT(fs::file_size(scan.VrdPath()), 1000u);
  ExpectStlOf(scan.ShapeStl(), scan.Shape());

  const double diagonal = Diagonal(scan.Shape());
  std::set<int> angles;
  size_t faces = 0, vertices = 0;
  double sum = 0, worst = 0;
  size_t measured = 0;
  for (const twScannedShape::Frame& frame : scan.Frames()) {
    SCOPED_TRACE(frame.degrees);
    angles.insert(frame.degrees);
    const Summary s = twScannedShape::Summarize(frame.mesh);
    double frameSum = 0;
    size_t frameCount = 0;
    // Every third vertex is plenty for the distance.
    for (size_t v = 0; v < frame.mesh.VertexCount(); v += 3) {
      const double d = scan.DistanceToShape(&frame.mesh.positions[v * 3]);
      frameSum += d * d;
      worst = std::max(worst, d);
      ++frameCount;
    }
    sum += frameSum;
    measured += frameCount;
    std::printf("[figures] frame %3d deg (%ls): %zu vertices, %zu faces, %zu pieces, %zu boundary edges, "
                "%zu zero-area, %zu overfull edges, rms distance %.4f in\n",
                frame.degrees, frame.name.c_str(), frame.mesh.VertexCount(), s.faces, s.pieces, s.boundaryEdges,
                s.zeroAreaFaces, s.overfullEdges, std::sqrt(frameSum / double(std::max<size_t>(frameCount, 1))));
    EXPECT_GT(s.faces, 1000u);
    EXPECT_GT(s.boundaryEdges, 0u) << "a frame is open, with rims";
    EXPECT_EQ(s.repeatedCornerFaces, 0u);
    EXPECT_EQ(s.doubledFaces, 0u);
    ExpectStlOf(frame.stl, frame.mesh);
    faces += frame.mesh.FaceCount();
    vertices += frame.mesh.VertexCount();
  }
  EXPECT_EQ(angles.size(), scan.Frames().size()) << "each frame at its own table angle";

  // On the shape: the noise is a fraction of a depth step; a point off by
  // more than a few hundredths of an inch is not on the shape.
  const double rms = std::sqrt(sum / double(std::max<size_t>(measured, 1)));
  std::printf("[figures] frames: rms distance %.4f in (%.2e of the diagonal %.2f in), worst %.4f in\n", rms,
              rms / diagonal, diagonal, worst);
  EXPECT_LT(rms / diagonal, 2e-3);
  EXPECT_LT(worst, 0.05);

  // Joined: every frame's vertices in order, its faces moved by the
  // vertices before it; nothing welded.
  const Mesh& joined = scan.Joined();
  ASSERT_EQ(joined.FaceCount(), faces);
  ASSERT_EQ(joined.VertexCount(), vertices);
  size_t faceAt = 0, vertexAt = 0;
  for (const twScannedShape::Frame& frame : scan.Frames()) {
    EXPECT_TRUE(std::equal(frame.mesh.positions.begin(), frame.mesh.positions.end(),
                           joined.positions.begin() + long(vertexAt * 3)));
    for (size_t k = 0; k < frame.mesh.faces.size(); ++k)
      ASSERT_EQ(joined.faces[faceAt * 3 + k], frame.mesh.faces[k] + int32_t(vertexAt)) << frame.degrees;
    faceAt += frame.mesh.FaceCount();
    vertexAt += frame.mesh.VertexCount();
  }
  const Summary all = twScannedShape::Summarize(joined);
  std::printf("[figures] joined: %zu vertices, %zu faces, %zu pieces, %zu boundary edges\n", joined.VertexCount(),
              all.faces, all.pieces, all.boundaryEdges);
  EXPECT_GT(all.pieces, 2 * scan.Frames().size()) << "many pieces";
  ExpectStlOf(scan.JoinedStl(), joined);
}

}  // namespace
