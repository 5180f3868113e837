// The image manager's frame buffer as a caller meets it: records of the
// caller's own attached (so that they can be read, with one sentinel
// record on each side), meshes and point sets of the real kernel whose
// vertex attribute 21 holds their pixel positions.

#include "ImageKernelHost.h"
#include "FB_Buffer.h"
#include "twAppearance.h"
#include "twPointMgr.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace meshRasterizerTest {

// The depth of a record that holds nothing. The tests compare it exactly, because clearing stores
// this very value.
constexpr float kEmpty = FB_Buffer::kEmptyDepth;

class MeshRasterizerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure here keeps the test body from running, so the tests can use images_ without
    // checking it.
    ASSERT_TRUE(k_.Started()) << k_.host().startOutput();
    images_ = k_.Images();
  }
  // W x H records of the caller, attached, with a sentinel on each side.
  void Attach(int width, int height)
  {
    width_ = width;
    height_ = height;
    // The two extra records are the sentinels. Depth 1234 differs from kEmpty and the other fields
    // are 7, so a test can tell a cleared record from one that was never touched.
    memory_.assign(size_t(width) * height + 2, FB_Buffer::Record{1234.0f, 7, 7, 7, 7});
    // The manager gets the address of the second element, so its record 0 is memory_[1]. The
    // vector keeps ownership, and another Attach may move the memory, which is why assigning and
    // attaching belong together.
    images_->AttachFrameBuffer(width, height, memory_.data() + 1);
  }
  // Rows follow one another without padding, and the 1 skips the front sentinel. Coordinates are
  // not checked: At(-1, 0) would read that sentinel.
  const FB_Buffer::Record& At(int x, int y) const { return memory_[1 + size_t(y) * width_ + x]; }
  bool SentinelsIntact() const { return memory_.front().depth == 1234.0f && memory_.back().depth == 1234.0f; }
  // Counts every record whose depth is not kEmpty. Records still at 1234 from Attach count too, so
  // the number means something only after a call that cleared the buffer.
  int Covered() const
  {
    int n = 0;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        n += At(x, y).depth != kEmpty;
    return n;
  }
  // Two triangles over the square (1, 1) - (7, 7) of the buffer,
  // counter-clockwise as stored; depth 1 + x / 10.  Rows run from the
  // lowest vertex's ceiling up to but not including the highest one's,
  // columns include both ends: the square covers x 1..7, y 1..6.
  twTriMesh* Square()
  {
    // The first face lies below the diagonal from (1, 1) to (7, 7), the second above it, so (6, 2)
    // belongs to the first alone. The whole square covers 7 columns times 6 rows, 42 records.
    return k_.Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}},
                   {{1, 1, 1.1f}, {7, 1, 1.7f}, {7, 7, 1.7f}, {1, 7, 1.1f}});
  }

  ImageKernelHost k_;
  tw2DImageMgr* images_ = nullptr;
  std::vector<FB_Buffer::Record> memory_;
  int width_ = 0, height_ = 0;
};

TEST_F(MeshRasterizerTest, UnknownMeshesAndMissingBuffersAnswerMinusOneAndChangeNothing)
{
  twTriMesh* mesh = Square();
  EXPECT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 4, true), -1) << "no buffer yet";
  EXPECT_EQ(images_->RasterizePointSet(mesh->GetIndex()), -1);
  Attach(9, 9);
  EXPECT_EQ(images_->RasterizeMesh(999, 4, true), -1);
  EXPECT_EQ(images_->RasterizePointSet(999), -1);
  twTriMesh* bare = k_.Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}});
  EXPECT_EQ(images_->RasterizeMesh(bare->GetIndex(), 4, true), -1) << "no pixel positions (attribute 21)";
  // The loop includes the sentinels. Finding 1234 rather than kEmpty shows that a refused call
  // does not even clear, unlike an accepted call that finds nothing to draw.
  for (const FB_Buffer::Record& r : memory_)
    ASSERT_EQ(r.depth, 1234.0f) << "the buffer is untouched";
  images_->DeleteFrameBuffer();
  EXPECT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 4, true), -1) << "deleted";
}

TEST_F(MeshRasterizerTest, DepthModeFillsTheSquareWithInterpolatedDepthAndValue)
{
  twTriMesh* mesh = Square();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // Attribute 75 is the per-vertex scalar that ends up in the record's value. Each vertex gets its
  // own index, so the expected result follows from the corner numbers.
  vertices->CreateAttribute(75);
  float* value = vertices->GetAttributeArrayFloat(75);
  for (int i = 0; i < 4; ++i)
    value[i] = float(i);
  Attach(9, 9);
  ASSERT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 4, true), 0);
  EXPECT_TRUE(SentinelsIntact());
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool inside = x >= 1 && x <= 7 && y >= 1 && y <= 6;
      EXPECT_EQ(At(x, y).depth != kEmpty, inside) << x << ", " << y;
      if (inside) {
        EXPECT_NEAR(At(x, y).depth, 1.0f + x / 10.0f, 1e-5) << x << ", " << y;
      }
    }
  // Triangle (0, 1, 2) below the diagonal: value = (x - 1) / 6 + (y - 1) / 6.
  EXPECT_NEAR(At(6, 2).value, 5 / 6.0 + 1 / 6.0, 1e-5);
  // Attach left red at 7, so a zero outside the square can only come from the clearing.
  EXPECT_EQ(At(0, 0).red, 0.0f) << "cleared before drawing";
}

TEST_F(MeshRasterizerTest, ModeZeroChoosesColoursAndColourModeInterpolatesThem)
{
  twTriMesh* mesh = Square();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(33);
  auto* colours = static_cast<uint32_t*>(vertices->GetAttributeData(33));
  // Red sits in the lowest byte, green in the next, and the top byte is set to 0xFF throughout.
  colours[0] = 0xFF000000u | 0;           // black at (1, 1)
  colours[1] = 0xFF000000u | 240;         // red 240 at (7, 1)
  colours[2] = 0xFF000000u | 240 | 120 << 8;
  colours[3] = 0xFF000000u | 120 << 8;    // green 120 at (1, 7)
  Attach(9, 9);
  ASSERT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 0, true), 0);
  // (4, 4) is the middle of the diagonal between vertices 0 and 2, so both faces give the same
  // answer there: red (0 + 240) / 2 = 120, green (0 + 120) / 2 = 60.
  EXPECT_NEAR(At(4, 4).red, 120.0f, 1e-3);
  EXPECT_NEAR(At(4, 4).green, 60.0f, 1e-3);
  EXPECT_NEAR(At(7, 1).red, 240.0f, 1e-3);
  EXPECT_EQ(At(4, 4).blue, 0.0f);

  // Without colours the colour mode draws nothing; depth mode still does.
  twTriMesh* plain = Square();
  ASSERT_EQ(images_->RasterizeMesh(plain->GetIndex(), 1, true), 0);
  EXPECT_EQ(Covered(), 0);
  ASSERT_EQ(images_->RasterizeMesh(plain->GetIndex(), 0, true), 0);
  EXPECT_EQ(Covered(), 42) << "mode 0 falls back to depth";
  // The call before left 42 records covered, so a count of 0 proves that the clearing took place.
  ASSERT_EQ(images_->RasterizeMesh(plain->GetIndex(), 5, true), 0);
  EXPECT_EQ(Covered(), 0) << "an unknown mode clears and draws nothing";
}

TEST_F(MeshRasterizerTest, VertexUvModeSamplesTheMeshTexture)
{
  twTriMesh* mesh = Square();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // Attribute 352 holds the texture coordinates of each vertex. Here u runs from 0 at x = 1 to 1
  // at x = 7.
  vertices->CreateAttribute(352);
  twVec2f* uv = vertices->GetAttributeArrayVec2f(352);
  uv[0] = {0, 0};
  uv[1] = {1, 0};
  uv[2] = {1, 1};
  uv[3] = {0, 1};
  // A 2 x 1 texture: left red, right blue.
  const int texture = k_.ColourImage(2, 1, {0xFF0000FFu, 0xFFFF0000u});
  Attach(9, 9);
  ASSERT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 2, true), 0);
  EXPECT_EQ(Covered(), 0) << "no texture in slot 0: nothing drawn";
  mesh->GetAppearance()->SetTextureId(0, texture);
  // This mesh has texture coordinates and a texture but no attribute 33, so mode 0 settles on the
  // texture instead of falling back to depth.
  ASSERT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 0, true), 0);
  EXPECT_EQ(Covered(), 42);
  EXPECT_EQ(At(1, 4).red, 255.0f);
  EXPECT_EQ(At(1, 4).blue, 0.0f);
  EXPECT_EQ(At(7, 4).red, 0.0f);
  EXPECT_EQ(At(7, 4).blue, 255.0f);
  // At x = 4, u is (4 - 1) / 6 = 0.5, midway between the red and the blue texel. The tolerance of
  // 1 leaves room for rounding of 127.5.
  EXPECT_NEAR(At(4, 4).red, 127.0f, 1.0f) << "bilinear halfway";
  mesh->GetAppearance()->SetTextureId(0, 999);
  ASSERT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 2, true), 0);
  EXPECT_EQ(Covered(), 0) << "a texture id that names no image draws nothing";
}

TEST_F(MeshRasterizerTest, FacesReachingOutsideTheBufferOrNamingNoVertexAreSkipped)
{
  Attach(9, 9);
  twTriMesh* edge = k_.Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}, {{1, 1, 1}, {8.5f, 1, 1}, {8.5f, 7, 1}});
  ASSERT_EQ(images_->RasterizeMesh(edge->GetIndex(), 4, true), 0);
  EXPECT_GT(Covered(), 0) << "x = width - 0.5 is inside";
  twTriMesh* beyond =
      k_.Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}, {{1, 1, 1}, {8.6f, 1, 1}, {8.6f, 7, 1}});
  // The face is not clipped at the border: one corner beyond the limit drops all of it, including
  // the part that would fit. The 0 covered records also show that the previous triangle was
  // cleared.
  ASSERT_EQ(images_->RasterizeMesh(beyond->GetIndex(), 4, true), 0);
  EXPECT_EQ(Covered(), 0) << "x = width - 0.4 skips the face whole";

  twTriMesh* broken = Square();
  // Attribute 27 of the triangle set holds three vertex indices per face, so element 1 is the
  // second corner of face 0. It is overwritten after the mesh is built, which leaves the
  // rasterizer to catch the bad index.
  auto* triples = static_cast<int32_t*>(broken->GetTriSet()->GetAttributeData(27));
  triples[1] = 99;  // the first face names a vertex that does not exist
  ASSERT_EQ(images_->RasterizeMesh(broken->GetIndex(), 4, true), 0);
  EXPECT_GT(Covered(), 0) << "the other face is drawn";
  EXPECT_EQ(At(6, 2).depth, kEmpty) << "the broken face is not";
  EXPECT_TRUE(SentinelsIntact());
}

TEST_F(MeshRasterizerTest, ANearerBackFaceHidesWhatLiesBehindIt)
{
  // A front-facing square at depth 1 and, in front of it (depth 5), a
  // clockwise triangle over its lower part.
  twTriMesh* mesh = k_.Mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}},
                            {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}},
                            {{1, 1, 1}, {7, 1, 1}, {7, 7, 1}, {1, 7, 1}, {1, 1, 5}, {7, 1, 5}, {7, 4, 5}});
  Attach(9, 9);
  ASSERT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 4, true), 0);
  // A greater depth is nearer. The triangle's upper edge is at y = 1 + (6 - 1) / 2 = 3.5 for x =
  // 6, so (6, 2) lies under it. The back face wins the depth comparison and leaves the record
  // empty, where plain culling would show the square.
  EXPECT_EQ(At(6, 2).depth, kEmpty) << "under the back face: emptied, not the square behind";
  EXPECT_EQ(At(2, 6).depth, 1.0f) << "the square elsewhere";
  // The last argument selects which winding counts as facing the viewer. Turning it round swaps
  // the roles of the square and the triangle.
  ASSERT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 4, false), 0);
  EXPECT_EQ(At(6, 2).depth, 5.0f) << "with the other sign the triangle faces the viewer";
  EXPECT_EQ(At(2, 6).depth, kEmpty) << "and the square faces away";
}

TEST_F(MeshRasterizerTest, PointSetsAddToTheBufferKeepingTheNearerPoint)
{
  twPointMgr* points = k_.host().app().GetDataBaseMgr()->GetPointMgr();
  ASSERT_NE(points, nullptr);
  const int index = points->GetNewObjectIndex();
  twPointSet* set = points->CreatePointSet({index, 0x11000000, nullptr, nullptr});
  ASSERT_NE(set, nullptr);
  set->SetNumElements(4);
  set->CreateAttribute(27);
  set->CreateAttribute(21);
  twVec3f* pixel = set->GetAttributeArrayVec3f(21);
  pixel[0] = {2.2f, 3.1f, 4.0f};
  pixel[1] = {2.3f, 3.05f, 2.0f};  // same record, farther
  pixel[2] = {-0.4f, -0.4f, 9.0f};  // inside the margin, before record 0
  pixel[3] = {9.0f, 1.0f, 9.0f};  // outside
  Attach(5, 5);
  // Point sets are drawn on top of what the buffer holds, without clearing, so the test empties it
  // by hand. This overwrites the sentinels as well, so the front one is compared with kEmpty
  // below.
  for (FB_Buffer::Record& r : memory_)
    r = {kEmpty, 0, 0, 0, 0};
  ASSERT_EQ(images_->RasterizePointSet(index), 0);
  // Both points are now farther than the 4.0 kept from the first run, so the second run must leave
  // the record alone.
  pixel[0].z = 1.0f;
  pixel[1].z = 3.0f;
  ASSERT_EQ(images_->RasterizePointSet(index), 0);
  // The record index is cut to an integer only after the sum: 5 * 3.1 + 2.2 = 17.7 gives 17, which
  // is x = 2, y = 3. The second point gives 5 * 3.05 + 2.3 = 17.55 and meets the same record.
  EXPECT_EQ(At(int(5 * 3.1f + 2.2f) % 5, int(5 * 3.1f + 2.2f) / 5).depth, 4.0f) << "the nearer of both runs";
  EXPECT_EQ(At(int(5 * 3.1f + 2.2f) % 5, int(5 * 3.1f + 2.2f) / 5).value, 0.5f);
  EXPECT_EQ(Covered(), 1);
  EXPECT_EQ(memory_.front().depth, kEmpty) << "the point before record 0 is dropped";
}

TEST_F(MeshRasterizerTest, OwnedBuffersAreSizedOneTo32767)
{
  twTriMesh* mesh = Square();
  images_->CreateFrameBuffer(0, 10);
  EXPECT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 4, true), -1) << "no buffer of width 0";
  // The manager owns this memory and the fixture has no pointer to it, so only the return value
  // can be tested here.
  images_->CreateFrameBuffer(9, 9);
  EXPECT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 4, true), 0);
  images_->CreateFrameBuffer(40000, 2);
  EXPECT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 4, true), -1) << "the old buffer went, no new one came";
}

}  // namespace meshRasterizerTest

namespace meshRasterizerTest {

// A closed UV sphere of radius 1, counter-clockwise seen from outside.
void Sphere(int rings, int segments, std::vector<twVec3f>& points, std::vector<std::array<int, 3>>& faces)
{
  // Faces use absolute indices, so points must be empty on entry. The north pole is 0, then come
  // rings - 1 circles of segments points each, then the south pole. For 24 rings and 48 segments
  // that makes 1 + 23 * 48 + 1 = 1106 points.
  points.push_back({0, 0, 1});
  for (int r = 1; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const double polar = M_PI * r / rings, around = 2 * M_PI * s / segments;
      points.push_back({float(std::sin(polar) * std::cos(around)), float(std::sin(polar) * std::sin(around)),
                        float(std::cos(polar))});
    }
  points.push_back({0, 0, -1});
  const int south = int(points.size()) - 1;
  // Index of point s on circle r, for r from 1 to rings - 1. The remainder closes the circle: with
  // 48 segments, at(1, 48) is at(1, 0), which is 1.
  auto at = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
  for (int s = 0; s < segments; ++s) {
    faces.push_back({0, at(1, s), at(1, s + 1)});
    // The two circle points come in the opposite order to the north cap, because the south pole is
    // seen from below. This keeps the winding counter-clockwise from outside.
    faces.push_back({south, at(rings - 1, s + 1), at(rings - 1, s)});
  }
  for (int r = 1; r < rings - 1; ++r)
    for (int s = 0; s < segments; ++s) {
      faces.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
      faces.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
    }
}

// The same camera for GL and for the records: GL draws the faces with the
// depth test and back faces culled; the records get the window positions
// GL computed.  Both must cover the same pixels but where a pixel centre
// lies on or next to the silhouette, which GL's fill rule and the
// rasterizer's closed spans decide differently.
TEST_F(MeshRasterizerTest, CoveredPixelsMatchGlButOnSilhouettes)
{
  constexpr int kW = 160, kH = 120;
  ASSERT_TRUE(k_.host().Open(0, nullptr, 0, -2)) << k_.host().openOutput();
  ASSERT_TRUE(k_.host().display()->OnResize(0, kW, kH));
  // The GL calls below need a current context, so this has to come before them.
  k_.host().display()->ActivateContext(0, nullptr);
  std::vector<twVec3f> points;
  std::vector<std::array<int, 3>> faces;
  Sphere(24, 48, points, faces);

  glViewport(0, 0, kW, kH);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(40.0, double(kW) / kH, 1.0, 20.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0.3, -0.2, 4.0, 0.1, 0.05, 0, 0, 1, 0);
  glRotated(35, 1, 0.4, 0.2);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_DITHER);
  // The scissor test would also restrict glClear, so it is switched off before the clearing.
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  // The background is black and the sphere white, so a red byte other than 0 marks a pixel that GL
  // covered.
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor4ub(255, 255, 255, 255);
  glBegin(GL_TRIANGLES);
  for (const auto& f : faces)
    for (const int v : f)
      glVertex3f(points[v].x, points[v].y, points[v].z);
  glEnd();
  glFinish();
  std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

  GLdouble model[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  std::vector<twVec3f> pixels;
  for (const twVec3f& p : points) {
    GLdouble x, y, z;
    gluProject(p.x, p.y, p.z, model, projection, viewport, &x, &y, &z);
    // GL has pixel centres at half-integers while the records sit at whole numbers, so window x
    // 80.5 becomes 80. GL's window depth grows with distance but a greater record depth is nearer,
    // hence the minus. No flip in y is needed, since glReadPixels also delivers the bottom row
    // first.
    pixels.push_back({float(x - 0.5), float(y - 0.5), float(-z)});
  }
  twTriMesh* mesh = k_.Mesh(points, faces, pixels);
  Attach(kW, kH);
  // GL drops back faces while the rasterizer lets them hide what is behind them. On a closed
  // sphere seen from outside they lie behind the front faces, so both ways show the same picture.
  ASSERT_EQ(images_->RasterizeMesh(mesh->GetIndex(), 4, true), 0);

  auto gl = [&](int x, int y) { return rgba[(size_t(y) * kW + x) * 4] != 0; };
  int glCovered = 0, differing = 0, offSilhouette = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      glCovered += gl(x, y);
      if (gl(x, y) == (At(x, y).depth != kEmpty))
        continue;
      ++differing;
      bool silhouette = false;
      // A differing pixel is excused if one of its neighbours has the other GL coverage, meaning
      // that GL's outline passes next to it. Neighbours outside the window are left out.
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < kW && ny < kH && gl(nx, ny) != gl(x, y))
            silhouette = true;
        }
      offSilhouette += !silhouette;
    }
  RecordProperty("differing_pixels", differing);
  RecordProperty("covered_pixels", glCovered);
  // Two empty pictures would agree perfectly, so this demands more than 160 * 120 / 10 = 1920
  // covered pixels before the comparison means anything.
  EXPECT_GT(glCovered, kW * kH / 10) << "the sphere fills a good part of the view";
  EXPECT_EQ(offSilhouette, 0) << differing << " pixels differ";
  // Silhouette differences are tolerated only below a twentieth of the covered pixels.
  EXPECT_LT(differing, glCovered / 20);
  std::printf("covered by GL %d, differing on the silhouette %d\n", glCovered, differing);
}

}  // namespace meshRasterizerTest
