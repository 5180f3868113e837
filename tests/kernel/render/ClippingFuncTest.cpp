// The clipping functors, the oval, layer-mosaic and attach-line functors,
// and the default mesh shader's parting and front-buffer hole passes with
// the small walks it hands out, drawn offscreen over real meshes of the
// kernel's mesh manager (on the mesh tests' stand-in kernel).  The view is
// orthographic, head-on from +z and unlit unless a test lights it: a pixel
// shows the colour a face was sent in.  Pictures are compared pixel for
// pixel, kept drawings of the module's cache against direct ones.

#include "ConstrainedPointEx.h"
#include "MeshFixture.h"
#include "OffscreenFuncView.h"
#include "theDebugAttachFunc.h"
#include "theDrawClipingNXPlaneFaceFunc.h"
#include "theDrawClipingNYPlaneFaceFunc.h"
#include "theDrawClipingNZPlaneFaceFunc.h"
#include "theDrawClipingPXPlaneFaceFunc.h"
#include "theDrawClipingPYPlaneFaceFunc.h"
#include "theDrawClipingPZPlaneFaceFunc.h"
#include "theDrawClipingPlaneFaceFunc.h"
#include "theDrawColorPlaneFaceInsideOvalFunc.h"
#include "theDrawFaceInputLayerOpacityMosiacColorFunc.h"
#include "theResetRecentSelectionFunc.h"
#include "theTagFaceTempBitsFunc.h"
#include "tools/FakeToolKernel.h"
#include "twPlane3f.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twShaderDataContext.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgrImpl.h"
#include "twTriMeshDefaultShader.h"
#include "twTriSet.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kMeshes = 0x12000000;
constexpr int kColourMode = 0x20071;
constexpr int kGeometrySource = 0x20081;
constexpr int kCurrentLayer = 0x27002;
// 80 pixels over the 4 units from -2 to 2.  The view is shifted by a
// fraction of a pixel, so that no pixel centre lies on an axis, a grid line
// or a diagonal through the origin: a seam there decides no pixel by
// rounding.
constexpr int kSize = 80;
constexpr double kPixel = 4.0 / kSize;
constexpr double kShiftX = kPixel / 4, kShiftY = kPixel / 8;

using Pixel = OffscreenFuncView::Pixel;
constexpr Pixel kBackground = {0, 0, 0};

// Default colour i of the stand-in database: distinct per entry, so a
// picture tells which entry a face took.
Pixel DefaultColour(int i) { return {8 * i, 200, 100}; }

class ClipApp : public tool_fakes::FakeToolApp {
public:
  std::map<int, twVec4f> vec4Flags;
  const twVec3f* colourTable = nullptr;

  twVec4f GetVec4fFlag(int id) override { return vec4Flags.count(id) ? vec4Flags[id] : twVec4f(); }
  const twVec3f* GetColorLUT(int id) override { return id == 0x80008 ? colourTable : nullptr; }
};

// The analytic plane 0x130000, when a test has made it.
class ClipPlane : public twNeutralAnalyticPlane {
public:
  twPlane3d frame;
  twPlane3f& GetPlane3f(twPlane3f& out) override { return out = frame.ToPlane3f(); }
};

class ClipAnalytics : public tool_fakes::FakeAnalyticMgr {
public:
  bool hasPlane = false;
  ClipPlane clipPlane;
  bool IsPlane(int id) override { return hasPlane && id == 0x130000; }
  twAnalyticPlane* GetPlane(int id) override
  {
    planeLookups.push_back(id);
    return &clipPlane;
  }
};

class ClipDataBase : public FakeDataBaseMgr {
public:
  ClipDataBase()
  {
    for (int i = 0; i < 27; ++i) {
      const Pixel c = DefaultColour(i);
      for (int k = 0; k < 3; ++k)
        colours_[i][k] = c[k] / 255.0f;
      colours_[i][3] = 1.0f;
    }
  }
  twSurfaceMgr* surfaces = nullptr;
  twSurfaceMgr* GetSurfaceMgr() override { return surfaces; }
  twAnalyticSurfaceMgr* GetAnalyticSurfaceMgr() override { return &analytics; }
  ClipAnalytics analytics;
  const float* GetDefaultColor(int i) override { return colours_[((i % 27) + 27) % 27]; }

private:
  float colours_[27][4];
};

// One offscreen view whose record names the test's context, so that the
// drawing cache and the front buffer find a view to work in.
class ViewDisplay : public tool_fakes::FakeDisplayMgr {
public:
  twShaderDataContext view;
  twShaderDataContext* GetActiveViewInfo() override { return &view; }
  twShaderDataContext* GetViewInfo(int id) override { return id == 0 ? &view : nullptr; }
};

using Picture = OffscreenFuncView::Picture;

// The pixel a world point of the view plane falls on.
std::array<int, 2> PixelOf(double x, double y)
{
  return {static_cast<int>(std::floor((x + 2 - kShiftX) / kPixel)),
          static_cast<int>(std::floor((y + 2 - kShiftY) / kPixel))};
}

// World x of the centre of pixel column i, world y of row j.
double ColumnCentre(int i) { return -2 + kShiftX + (i + 0.5) * kPixel; }
double RowCentre(int j) { return -2 + kShiftY + (j + 0.5) * kPixel; }

// A grid of n x n squares of the given size from a corner, in z = 0 (or,
// with xz, in y = 0 with its second coordinate along z), counter-clockwise
// seen from +z (from -y for xz).
MeshShape Grid(float x0, float y0, float size, int n, bool xz = false)
{
  MeshShape grid = MeshShapes::Grid(n);
  for (twVec3f& p : grid.points) {
    const float a = x0 + p.x * size, b = y0 + p.y * size;
    p = xz ? twVec3f(a, 0, b) : twVec3f(a, b, 0);
  }
  return grid;
}

MeshShape Triangle(const twVec3f& a, const twVec3f& b, const twVec3f& c) { return {{a, b, c}, {{0, 1, 2}}}; }

class ClippingFuncTest : public ::testing::Test {
protected:
  ClippingFuncTest()
  {
    if (!offscreen_.IsReady())
      return;
    offscreen_.Describe(display.view);
    app.dataBaseMgr = &database;
    app.displayMgr = &display;
    app.longFlags[kColourMode] = 38;  // faces in their mesh's default colour
    database.surfaces = &meshes;
    database.UseObjectMgr(0x11000000, &points);
    database.UseObjectMgr(kMeshes, &meshes);
    points.SetApp(&app);
    points.SetTypeCode(0x11000000);
    meshes.SetApp(&app);
    meshes.SetTypeCode(kMeshes);
    cache().SetVerification(false);
    cache().SetMode(twRenderCache::Mode::Direct);
    cache().Clear();
    cache().ResetCounters();

    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2 + kShiftX, 2 + kShiftX, -2 + kShiftY, 2 + kShiftY, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glClearColor(0, 0, 0, 1);
  }

  ~ClippingFuncTest() override
  {
    cache().Clear();
    cache().SetMode(twRenderCache::Mode::Cached);
    meshes.Clear();
    points.Clear();
  }

  void SetUp() override { ASSERT_TRUE(offscreen_.IsReady()) << "no offscreen context"; }

  static twRenderCache& cache() { return twRenderCache::Instance(); }

  // A mesh of the shape in the manager, with upward vertex normals.
  twTriMeshImpl* Add(const MeshShape& shape, bool topology = true)
  {
    auto* mesh = dynamic_cast<twTriMeshImpl*>(meshes.CreateMesh(nextIndex_++, kMeshes, nullptr, nullptr));
    shape.WriteTo(*mesh->VertexSet(), *mesh->GetTriSet());
    if (topology)
      mesh->BuildTopology(1, 0, 100);
    twPointSet* vertices = mesh->VertexSet();
    vertices->CreateAttribute(58);
    const twVec3f up(0, 0, 1);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      vertices->SetNormal(v, &up);
    return mesh;
  }

  void Remove(twTriMesh* mesh) { meshes.DeleteObject(mesh->GetIndex(), false); }

  // The colour the faces of a mesh are drawn in (colour mode 38).
  static Pixel FaceColour(twTriMesh* mesh) { return DefaultColour(mesh->GetIndex() % 27); }

  Picture Read()
  {
    glReadBuffer(GL_BACK);
    return offscreen_.Read();
  }

  // One face walk of the functor over every mesh (face mode 0, as the
  // clipping pass walks), on a cleared picture.
  Picture DrawFaces(twFaceFunc& functor, int mode = 0)
  {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    meshes.SetTraversalFilter(true, true, false);
    meshes.ApplyFaceFunc(&functor, mode, 0, kMeshes, nullptr, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return Read();
  }

  // First: made before the view record names it, and deleted after the
  // managers have let go of what they drew.
  OffscreenFuncView offscreen_{kSize};
  ClipApp app;
  ClipDataBase database;
  ViewDisplay display;
  twPointMgrImpl points;
  // After the point-set manager: destroyed first, while the vertex sets
  // its meshes let go of are still held.
  twSurfaceMgrImpl meshes;
  int nextIndex_ = 1;
};

// --- Clipping -------------------------------------------------------------------------------------

using ClipMaker = std::function<std::unique_ptr<twFaceFunc>(float threshold, bool mirror)>;

template <class Functor>
ClipMaker Axis()
{
  return [](float threshold, bool mirror) {
    return std::make_unique<Functor>(0, threshold, GL_FRONT, mirror);
  };
}

TEST_F(ClippingFuncTest, EachClassKeepsItsSideOfThePlane)
{
  // The x and y classes cut a grid in z = 0 seen from +z; the z classes a
  // grid in y = 0, turned to face the camera (world z becomes screen -y).
  twPlane3f oblique(twVec3f(0.25f, 0, 0), twVec3f(1, 1, 0).Normalized());
  struct Row {
    const char* name;
    ClipMaker make;
    bool xz;
    twVec3f kept, dropped;
  };
  const Row rows[] = {
      {"positive x keeps below", Axis<theDrawClipingPXPlaneFaceFunc>(), false, {0, 0.6f, 0}, {0.6f, 0, 0}},
      {"negative x keeps above", Axis<theDrawClipingNXPlaneFaceFunc>(), false, {0.6f, 0, 0}, {0, 0.6f, 0}},
      {"positive y keeps below", Axis<theDrawClipingPYPlaneFaceFunc>(), false, {0.6f, 0, 0}, {0, 0.6f, 0}},
      {"negative y keeps above", Axis<theDrawClipingNYPlaneFaceFunc>(), false, {0, 0.6f, 0}, {0.6f, 0, 0}},
      {"positive z keeps below", Axis<theDrawClipingPZPlaneFaceFunc>(), true, {0.6f, 0, 0}, {0, 0, 0.6f}},
      {"negative z keeps above", Axis<theDrawClipingNZPlaneFaceFunc>(), true, {0, 0, 0.6f}, {0.6f, 0, 0}},
      {"any plane keeps its negative side",
       [&](float, bool mirror) {
         return std::make_unique<theDrawClipingPlaneFaceFunc>(0, &oblique, GL_FRONT, mirror);
       },
       false, {-0.6f, 0, 0}, {0.6f, 0.6f, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twTriMesh* mesh = Add(Grid(-1.5f, -1.5f, 0.6f, 5, row.xz));
    glLoadIdentity();
    if (row.xz)
      glRotatef(90, 1, 0, 0);
    auto clip = row.make(0.25f, false);
    const Picture picture = DrawFaces(*clip);
    auto at = [&](const twVec3f& p) {
      const auto [x, y] = row.xz ? PixelOf(p.x, -p.z) : PixelOf(p.x, p.y);
      return picture.At(x, y);
    };
    EXPECT_EQ(at(row.kept), FaceColour(mesh));
    EXPECT_EQ(at(row.dropped), kBackground);
    Remove(mesh);
  }
  glLoadIdentity();
}

TEST_F(ClippingFuncTest, ACutFaceReachesThePlaneAndMeetsItsMirrorImage)
{
  // Back faces culled: a cut part or mirror image sent with the wrong
  // winding would vanish.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  twTriMesh* mesh = Add(Triangle({-1.5f, -1, 0}, {1.5f, -1, 0}, {-1.5f, 1.2f, 0}));
  const Pixel colour = FaceColour(mesh);
  const int row = PixelOf(0, -0.5).at(1);
  const int planeColumn = PixelOf(0, 0).at(0);  // the column the plane x = 0 runs through
  struct Case {
    const char* name;
    ClipMaker make;
    // Columns of the row that the kept part covers wholly.
    int keptFrom, keptTo;
  };
  // The row crosses the triangle from x = -1.5 to its long edge.
  const double edge = 1.5 - 3.0 * 0.5 / 2.2;
  const int leftEdge = PixelOf(-1.5, 0).at(0), rightEdge = PixelOf(edge, 0).at(0);
  const int left = leftEdge + 1, right = rightEdge - 1;
  const Case cases[] = {
      {"two corners kept: a quadrilateral", Axis<theDrawClipingPXPlaneFaceFunc>(), left, planeColumn - 1},
      {"one corner kept: a triangle", Axis<theDrawClipingNXPlaneFaceFunc>(), planeColumn + 1, right},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto clipped = c.make(0.0f, false);
    const Picture kept = DrawFaces(*clipped);
    for (int x = 0; x < kSize; ++x) {
      // Columns that an edge crosses belong to the rasteriser.
      if (x == planeColumn || x == leftEdge || x == rightEdge)
        continue;
      const bool inside = x >= c.keptFrom && x <= c.keptTo;
      EXPECT_EQ(kept.At(x, row), inside ? colour : kBackground) << "column " << x;
    }
    // The pixel of the plane's column belongs to the side its centre is
    // on: the kept part reaches the plane exactly.
    const bool centreKept = (ColumnCentre(planeColumn) < 0) == (c.keptTo < planeColumn);
    EXPECT_EQ(kept.At(planeColumn, row), centreKept ? colour : kBackground);

    // Mirrored at x = 0, the kept part and its image meet along the cut:
    // one run without a gap, symmetric about the plane.
    auto mirrored = c.make(0.0f, true);
    const Picture whole = DrawFaces(*mirrored);
    int first = -1, last = -1;
    for (int x = 0; x < kSize; ++x)
      if (whole.At(x, row) != kBackground) {
        EXPECT_EQ(whole.At(x, row), colour);
        first = first < 0 ? x : first;
        last = x;
      }
    ASSERT_GE(first, 0);
    for (int x = first; x <= last; ++x)
      EXPECT_EQ(whole.At(x, row), colour) << "gap at column " << x;
    EXPECT_NEAR(ColumnCentre(first) + ColumnCentre(last), 0.0, 2 * kPixel);
  }
  glDisable(GL_CULL_FACE);
}

// Pixels that one picture covers and the other does not.
int CoverageDifferences(const Picture& a, const Picture& b)
{
  int n = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      n += (a.At(x, y) != kBackground) != (b.At(x, y) != kBackground);
  return n;
}

// The square grid without the faces that `gone` names by their corners.
MeshShape Part(const std::function<bool(const twVec3f&)>& gone)
{
  MeshShape part = Grid(-1.5f, -1.5f, 0.6f, 5);
  std::erase_if(part.faces, [&](const std::array<int, 3>& f) {
    return gone(part.points[f[0]]) || gone(part.points[f[1]]) || gone(part.points[f[2]]);
  });
  return part;
}

TEST_F(ClippingFuncTest, AMirroredHalfLooksLikeTheWholeMesh)
{
  // A square grid, symmetric about x = 0 and about the line x = -y, of
  // which only a half is left, a row of squares straddling the plane (they
  // are cut).  Back faces are culled, so the mirror images must face the
  // camera as the originals do.  Each mesh has its own colour: the
  // pictures are compared by coverage.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  twTriMesh* whole = Add(Grid(-1.5f, -1.5f, 0.6f, 5));
  auto everything = Axis<theDrawClipingPXPlaneFaceFunc>()(10.0f, false);
  const Picture reference = DrawFaces(*everything);
  ASSERT_EQ(reference.Lit(), 60 * 60);
  Remove(whole);

  twTriMesh* left = Add(Part([](const twVec3f& p) { return p.x > 0.5f; }));
  auto mirrored = Axis<theDrawClipingPXPlaneFaceFunc>()(0.0f, true);
  EXPECT_EQ(CoverageDifferences(DrawFaces(*mirrored), reference), 0);
  // Without the mirror only the half up to the plane shows.
  auto plain = Axis<theDrawClipingPXPlaneFaceFunc>()(0.0f, false);
  EXPECT_EQ(DrawFaces(*plain).Lit(), 30 * 60);
  Remove(left);

  // The same at an oblique plane: the half below x + y = 0 mirrors to the
  // whole square.
  Add(Part([](const twVec3f& p) { return p.x + p.y > 0.7f; }));
  const twPlane3f diagonal(twVec3f(0, 0, 0), twVec3f(1, 1, 0).Normalized());
  theDrawClipingPlaneFaceFunc oblique(0, &diagonal, GL_FRONT, true);
  EXPECT_EQ(CoverageDifferences(DrawFaces(oblique), reference), 0);
  // Without the mirror: the pixels of the square whose centres lie below
  // the plane.
  theDrawClipingPlaneFaceFunc obliqueHalf(0, &diagonal, GL_FRONT, false);
  int above = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      above += reference.At(x, y) != kBackground && ColumnCentre(x) + RowCentre(y) > 0;
  EXPECT_EQ(CoverageDifferences(DrawFaces(obliqueHalf), reference), above);
  glDisable(GL_CULL_FACE);
}

TEST_F(ClippingFuncTest, ACornerOnThePlaneIsNotKept)
{
  // One corner exactly on x = 0, the others beyond it: nothing is kept.
  Add(Triangle({0, -1, 0}, {1.5f, -1, 0}, {1.5f, 1, 0}));
  auto clip = Axis<theDrawClipingPXPlaneFaceFunc>()(0.0f, true);
  EXPECT_EQ(DrawFaces(*clip).Lit(), 0);
}

TEST_F(ClippingFuncTest, UVLayoutsAndMissingPositionsDrawNothing)
{
  // Sources 5 and 6 have no 3-D positions to test against the plane;
  // source 1 needs the second positions, which this mesh lacks.
  Add(Grid(-1.5f, -1.5f, 0.6f, 5));
  const twPlane3f plane(twVec3f(0, 0, 0), twVec3f(1, 0, 0));
  GLint depthBefore = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
  for (const int source : {1, 5, 6}) {
    SCOPED_TRACE(source);
    app.longFlags[kGeometrySource] = source;
    theDrawClipingPXPlaneFaceFunc axis(source, 0.0f, GL_FRONT, true);
    EXPECT_EQ(DrawFaces(axis).Lit(), 0);
    theDrawClipingPlaneFaceFunc general(source, &plane, GL_FRONT, true);
    EXPECT_EQ(DrawFaces(general).Lit(), 0);
    theDrawColorPlaneFaceInsideOvalFunc oval(source, GL_FRONT, &plane);
    EXPECT_EQ(DrawFaces(oval).Lit(), 0);
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, depthBefore);
  }
  // A general functor without a plane draws nothing either.
  theDrawClipingPlaneFaceFunc none(0, nullptr, GL_FRONT, false);
  EXPECT_EQ(DrawFaces(none).Lit(), 0);
}

TEST_F(ClippingFuncTest, KeptFacesOfALayerNumberOutsideTheMaskAreDimmed)
{
  // Colour mode 43: a face in the current layer (its bit in the face's
  // 64-bit layer mask) in its layer's colour, the others dimmed to 0.3.  A
  // current layer that names no bit of the mask (below 0, from 64 on)
  // makes every face an other layer's.
  constexpr int kLayerMode = 43, kCurrentLayerB = 0x27003, kDimOthers = 0x1011C;
  app.longFlags[kColourMode] = kLayerMode;
  app.boolFlags[kDimOthers] = true;
  struct Row {
    int bit;      // the face's one layer
    int current;  // long flag 0x27003
    bool dimmed;
  };
  const Row rows[] = {{0, 0, false}, {0, 64, true}, {63, -1, true}, {63, 63, false}, {5, 69, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "bit " << row.bit << ", current layer " << row.current);
    app.longFlags[kCurrentLayerB] = row.current;
    twTriMesh* mesh = Add(Triangle({-1.5f, -1.5f, 0}, {1.5f, -1.5f, 0}, {0, 1.5f, 0}));
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(8);
    faces->GetAttributeArrayInt64(8)[0] = int64_t(uint64_t(1) << row.bit);
    faces->MarkChanged();
    auto clip = Axis<theDrawClipingPXPlaneFaceFunc>()(10.0f, false);
    const Picture picture = DrawFaces(*clip);
    const auto [x, y] = PixelOf(0, -0.5);
    const Pixel full = DefaultColour(row.bit % 27);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(picture.At(x, y)[c], row.dimmed ? full[c] * 0.3 : full[c], 1) << "channel " << c;
    Remove(mesh);
  }
}

// --- Oval -----------------------------------------------------------------------------------------

TEST_F(ClippingFuncTest, TheOvalTintsTheFacesThatTouchIt)
{
  // The ellipse u in [-1, 1], v in [-0.6, 0.6] around the origin of z = 0.
  twPlane3f plane(twVec3f(0, 0, 0), twVec3f(0, 0, 1));
  plane.uAxis = {1, 0, 0};
  plane.vAxis = {0, 1, 0};
  plane.umin = -1, plane.umax = 1, plane.vmin = -0.6f, plane.vmax = 0.6f;
  const Pixel red = {255, 0, 0}, blue = {0, 0, 255};
  struct Row {
    const char* name;
    MeshShape shape;
    twVec3f probe;
    Pixel colour;
  };
  const Row rows[] = {
      // Far from the ellipse, but one corner is in it.
      {"one corner inside", Triangle({0, 0, 0}, {1.9f, 0.2f, 0}, {1.9f, 1.9f, 0}), {1.6f, 0.8f, 0}, red},
      {"all corners outside", Triangle({1.2f, -1.9f, 0}, {1.9f, -1.9f, 0}, {1.9f, 1.9f, 0}), {1.7f, 0, 0}, blue},
      // Covering the ellipse without a corner in it: still outside.
      {"around it", Triangle({-1.9f, -1.9f, 0}, {1.9f, -1.9f, 0}, {0, 1.9f, 0}), {0, 0, 0}, blue},
      // Inside the extents' rectangle, outside the ellipse.
      {"in the corner of the rectangle", Triangle({0.9f, 0.5f, 0}, {1.9f, 0.5f, 0}, {1.9f, 1.9f, 0}), {1.6f, 1.0f, 0},
       blue},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twTriMesh* mesh = Add(row.shape);
    theDrawColorPlaneFaceInsideOvalFunc oval(0, GL_FRONT, &plane);
    const Picture picture = DrawFaces(oval, 5);
    const auto [x, y] = PixelOf(row.probe.x, row.probe.y);
    EXPECT_EQ(picture.At(x, y), row.colour);
    Remove(mesh);
  }

  // With vertex colours each corner keeps its colour, its red (inside) or
  // blue (outside) raised to full.
  app.longFlags[kColourMode] = 1;
  twTriMesh* grid = Add(Grid(-1.8f, -1.8f, 0.4f, 9));
  twPointSet* vertices = grid->GetPointSetSlot(0);
  vertices->CreateAttribute(33);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const uint8_t green[4] = {0, 100, 0, 255};
    std::copy(green, green + 4, vertices->GetAttributeArrayUChar(33) + 4 * v);
  }
  vertices->MarkChanged();
  theDrawColorPlaneFaceInsideOvalFunc oval(0, GL_FRONT, &plane);
  const Picture picture = DrawFaces(oval, 5);
  const auto [cx, cy] = PixelOf(0.1, 0.1);
  EXPECT_EQ(picture.At(cx, cy), (Pixel{255, 100, 0}));
  const auto [ox, oy] = PixelOf(1.7, 1.7);
  EXPECT_EQ(picture.At(ox, oy), (Pixel{0, 100, 255}));
}

// --- Layer mosaic ---------------------------------------------------------------------------------

TEST_F(ClippingFuncTest, TheMosaicColoursFacesByTheirLayers)
{
  struct Row {
    const char* name;
    std::vector<int> layers;  // layer of corner 0, 1, ... (one corner each)
    int current;
    Pixel colour;
  };
  const Pixel entry1 = DefaultColour(1);
  const Row rows[] = {
      {"two layers, one current", {2, 5}, 5, {240, 240, 0}},
      {"two layers, none current", {2, 5}, 0, {120, 120, 0}},
      {"one layer, current: its colour", {28}, 28, entry1},
      {"one layer, not current: at half strength", {28}, 3, {entry1[0] / 2, entry1[1] / 2, entry1[2] / 2}},
      {"the same layer at two corners is one layer", {7, 7}, 7, DefaultColour(7)},
      {"no layer", {}, 0, {5, 5, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    app.longFlags[kCurrentLayer] = row.current;
    twTriMesh* mesh = Add(Triangle({-1.5f, -1.5f, 0}, {1.5f, -1.5f, 0}, {0, 1.5f, 0}));
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    // An empty layer of another number: present, but not on this face.
    vertices->CreateAttribute(413 + 40);
    for (size_t k = 0; k < row.layers.size(); ++k) {
      vertices->CreateAttribute(413 + row.layers[k]);
      vertices->GetAttributeArrayUChar(413 + row.layers[k])[k] = 1;
    }
    vertices->MarkChanged();
    theDrawFaceInputLayerOpacityMosiacColorFunc mosaic;
    const Picture picture = DrawFaces(mosaic, 5);
    const auto [x, y] = PixelOf(0, -0.5);
    const Pixel seen = picture.At(x, y);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(seen[c], row.colour[c], 1) << "channel " << c;
    Remove(mesh);
  }
}

// --- Attach lines ---------------------------------------------------------------------------------

TEST_F(ClippingFuncTest, AttachLinesTakeTheTableEntryOfTheirValue)
{
  // The table is grey but for entries 0 (red), 2047 (green) and 4095
  // (blue): a line shows which of them its value chose.
  std::vector<twVec3f> table(4096, twVec3f(0.5f, 0.5f, 0.5f));
  table[0] = {1, 0, 0};
  table[2047] = {0, 1, 0};
  table[4095] = {0, 0, 1};
  app.colourTable = table.data();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* name;
    float value;
    int channel;  // the channel of the entry it must choose
  };
  const Row rows[] = {
      {"below the range", -25.0f, 0}, {"the top of the range", 20.0f, 2}, {"the middle", 0.0f, 1},
      {"far above", 1e30f, 2},        {"far below", -1e30f, 0},          {"infinity", inf, 2},
      {"minus infinity", -inf, 0},    {"not a number", nan, 0},
  };
  constexpr int kRows = static_cast<int>(std::size(rows));
  // Vertex i at the foot of a vertical line in column 8 i + 4; its
  // attached point at the top.
  MeshShape shape;
  for (int i = 0; i < kRows; ++i) {
    const float x = static_cast<float>(ColumnCentre(8 * i + 4));
    shape.points.emplace_back(x, -1.5f, 0.0f);
  }
  shape.faces = {{0, 1, 2}};
  twTriMesh* mesh = Add(shape, false);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(47);
  vertices->CreateAttribute(50);
  for (int i = 0; i < kRows; ++i) {
    auto* attached = static_cast<ConstrainedPointEx*>(vertices->GetAttributeElement(47, i));
    const twVec3f foot = *vertices->GetPoint(i);
    attached->position[0] = foot.x;
    attached->position[1] = 1.5f;
    attached->position[2] = 0.0f;
    vertices->GetAttributeArrayFloat(50)[i] = rows[i].value;
  }
  vertices->MarkChanged();

  auto draw = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    theDebugAttachFunc lines(50);
    meshes.SetTraversalFilter(true, true, false);
    meshes.ApplyPointFunc(&lines, 0, 0, kMeshes, nullptr, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return Read();
  };
  const Picture picture = draw();
  const int top = PixelOf(0, 1.4).at(1);
  for (int i = 0; i < kRows; ++i) {
    SCOPED_TRACE(rows[i].name);
    const Pixel seen = picture.At(8 * i + 4, top);
    for (int c = 0; c < 3; ++c) {
      if (c == rows[i].channel)
        EXPECT_GT(seen[c], 200);
      else
        EXPECT_LT(seen[c], 40);
    }
  }
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));

  // Without attachments there are no lines.
  vertices->DeleteAttribute(47);
  vertices->MarkChanged();
  EXPECT_EQ(draw().Lit(), 0);
}

// --- Kept drawings --------------------------------------------------------------------------------

// A functor and the settings of one drawing.
struct Drawing {
  const char* name;
  std::function<std::unique_ptr<twFaceFunc>()> make;
  int mode;
};

TEST_F(ClippingFuncTest, KeptDrawingsMatchDirectOnes)
{
  app.longFlags[kCurrentLayer] = 1;
  twTriMesh* mesh = Add(Grid(-1.5f, -1.3f, 0.6f, 5));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(413 + 1);
  vertices->CreateAttribute(413 + 2);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    vertices->GetAttributeArrayUChar(414)[v] = v % 3 == 0;
    vertices->GetAttributeArrayUChar(415)[v] = v % 4 == 0;
  }
  vertices->MarkChanged();
  const twPlane3f oblique(twVec3f(0.1f, 0, 0), twVec3f(1, 0.5f, 0).Normalized());
  twPlane3f oval(twVec3f(0, 0, 0), twVec3f(0, 0, 1));
  oval.uAxis = {1, 0, 0}, oval.vAxis = {0, 1, 0};
  oval.umin = -1, oval.umax = 1, oval.vmin = -0.5f, oval.vmax = 0.5f;
  const Drawing drawings[] = {
      {"axis clipping, mirrored", [] { return Axis<theDrawClipingPXPlaneFaceFunc>()(0.1f, true); }, 0},
      {"axis clipping", [] { return Axis<theDrawClipingNYPlaneFaceFunc>()(-0.2f, false); }, 0},
      {"any plane, mirrored",
       [&] { return std::make_unique<theDrawClipingPlaneFaceFunc>(0, &oblique, GL_FRONT, true); }, 0},
      {"oval", [&] { return std::make_unique<theDrawColorPlaneFaceInsideOvalFunc>(0, GL_FRONT, &oval); }, 5},
      {"layer mosaic", [] { return std::make_unique<theDrawFaceInputLayerOpacityMosiacColorFunc>(); }, 5},
  };
  for (const Drawing& d : drawings) {
    SCOPED_TRACE(d.name);
    cache().SetMode(twRenderCache::Mode::Direct);
    auto direct = d.make();
    const Picture reference = DrawFaces(*direct, d.mode);
    ASSERT_GT(reference.Lit(), 0);

    cache().SetMode(twRenderCache::Mode::Cached);
    cache().ResetCounters();
    auto recording = d.make();
    EXPECT_EQ(DrawFaces(*recording, d.mode), reference);
    auto kept = d.make();
    EXPECT_EQ(DrawFaces(*kept, d.mode), reference);
    const twRenderCache::Counters counters = cache().GetCounters();
    EXPECT_EQ(counters.builds, 1u);
    EXPECT_EQ(counters.hits, 1u);
    cache().Clear();
  }
}

TEST_F(ClippingFuncTest, AChangedSettingIsNotServedFromAKeptDrawing)
{
  twTriMesh* mesh = Add(Grid(-1.5f, -1.5f, 0.6f, 5));
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(413 + 1);
  vertices->CreateAttribute(413 + 2);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    vertices->GetAttributeArrayUChar(414)[v] = v % 2;
    vertices->GetAttributeArrayUChar(415)[v] = 1;
  }
  vertices->MarkChanged();
  app.longFlags[kCurrentLayer] = 1;
  twPlane3f oval(twVec3f(0, 0, 0), twVec3f(0, 0, 1));
  oval.uAxis = {1, 0, 0}, oval.vAxis = {0, 1, 0};
  twPlane3f moving(twVec3f(0, 0, 0), twVec3f(1, 0, 0));

  // Each row draws `before`, makes its change, then draws `after`: kept,
  // and again directly.  Neither mesh nor vertex set changes in between,
  // so only the functor's key tells the two drawings apart.
  using Make = std::function<std::unique_ptr<twFaceFunc>()>;
  struct Change {
    const char* name;
    Make before, after;
    std::function<void()> change;
    int mode;
  };
  const Make planeClip = [&] { return std::make_unique<theDrawClipingPlaneFaceFunc>(0, &moving, GL_FRONT, false); };
  const Make ovalTint = [&] { return std::make_unique<theDrawColorPlaneFaceInsideOvalFunc>(0, GL_FRONT, &oval); };
  const Make mosaic = [] { return std::make_unique<theDrawFaceInputLayerOpacityMosiacColorFunc>(); };
  const Change changes[] = {
      {"the threshold", [] { return Axis<theDrawClipingPXPlaneFaceFunc>()(0.2f, false); },
       [] { return Axis<theDrawClipingPXPlaneFaceFunc>()(-0.9f, false); }, [] {}, 0},
      {"the mirror", [] { return Axis<theDrawClipingPXPlaneFaceFunc>()(0.2f, false); },
       [] { return Axis<theDrawClipingPXPlaneFaceFunc>()(0.2f, true); }, [] {}, 0},
      {"the axis", [] { return Axis<theDrawClipingPXPlaneFaceFunc>()(0.2f, false); },
       [] { return Axis<theDrawClipingNXPlaneFaceFunc>()(0.2f, false); }, [] {}, 0},
      {"the plane moved", planeClip, planeClip, [&] { moving.origin = {-0.7f, 0, 0}; }, 0},
      {"the oval's extents", ovalTint, ovalTint,
       [&] { oval.umax = 0.3f, oval.umin = -0.3f, oval.vmax = 0.3f, oval.vmin = -0.3f; }, 5},
      {"the current layer", mosaic, mosaic, [&] { app.longFlags[kCurrentLayer] = 3; }, 5},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    cache().SetMode(twRenderCache::Mode::Cached);
    cache().Clear();
    auto before = c.before();
    const Picture first = DrawFaces(*before, c.mode);
    c.change();
    auto after = c.after();
    const Picture cached = DrawFaces(*after, c.mode);

    cache().SetMode(twRenderCache::Mode::Direct);
    auto direct = c.after();
    const Picture reference = DrawFaces(*direct, c.mode);
    EXPECT_NE(reference, first) << "the change shows in the picture";
    EXPECT_EQ(cached, reference);
  }
}

// --- The shader's small walks ---------------------------------------------------------------------

// The faces a walk visits.
class FaceLog : public twFaceFunc {
public:
  std::vector<int> faces;
  void Apply(int face) override { faces.push_back(face); }
};

TEST_F(ClippingFuncTest, DrawnFacesAreTaggedAndRecentSelectionsForgotten)
{
  twTriMesh* mesh = Add(Grid(-1, -1, 1, 2));
  twTriSet* faces = mesh->GetTriSet();
  faces->SetElementHidden(3, true);
  theTagFaceTempBitsFunc tag(2);
  meshes.SetTraversalFilter(true, true, false);
  meshes.ApplyFaceFunc(&tag, 5, 0, kMeshes, nullptr, 1);
  for (int f = 0; f < faces->GetNumElements(); ++f)
    EXPECT_EQ(faces->TestUserFlagBit(f, 2), f != 3) << "face " << f;

  faces->SelectElement(1, false);
  faces->SelectElement(4, false);
  FaceLog recent;
  meshes.ApplyFaceFunc(&recent, 33, 0, kMeshes, nullptr, 1);
  EXPECT_EQ(recent.faces, (std::vector<int>{1, 4}));
  theResetRecentSelectionFunc reset;
  meshes.ApplyMeshFunc(&reset, 0, kMeshes, nullptr, 1);
  FaceLog after;
  meshes.ApplyFaceFunc(&after, 33, 0, kMeshes, nullptr, 1);
  EXPECT_TRUE(after.faces.empty());
  EXPECT_TRUE(faces->IsElementSelected(4)) << "the selection itself stays";
}

TEST_F(ClippingFuncTest, ThePartingPassColoursByTheAnalyticPlane)
{
  // A lit grid facing +z (light 0 shines along -z): every face shows its
  // parting colour at full strength.
  Add(Grid(-1.5f, -1.5f, 0.6f, 5));
  glEnable(GL_LIGHT0);
  glDisable(GL_COLOR_MATERIAL);
  twTriMeshDefaultShader shader;
  shader.SetApp(&app);
  const twShaderDataTriMeshVisible record;
  ClipAnalytics& analytics = database.analytics;
  const auto [x, y] = PixelOf(0.1, 0.1);

  // Without the plane nothing is drawn, and no plane is made.
  glClear(GL_COLOR_BUFFER_BIT);
  shader.PartingPass(record);
  EXPECT_EQ(Read().Lit(), 0);
  EXPECT_TRUE(analytics.planeLookups.empty());

  analytics.hasPlane = true;
  struct Row {
    const char* name;
    twVec3d normal;
    Pixel colour;
  };
  const Row rows[] = {
      {"faces along the normal", {0, 0, 1}, {255, 0, 0}},
      {"faces against it", {0, 0, -1}, {0, 0, 255}},
      {"nearly perpendicular, leaning along it", {1, 0, 0.05}, {255, 255, 0}},
      {"nearly perpendicular, leaning against it", {1, 0, -0.05}, {0, 255, 255}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    analytics.clipPlane.frame = twPlane3d(twVec3d(0, 0, 0), row.normal);
    glClear(GL_COLOR_BUFFER_BIT);
    shader.PartingPass(record);
    EXPECT_EQ(Read().At(x, y), row.colour);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL)) << "as the pass found it";
  }
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
}

// --- The shader's hole pass -----------------------------------------------------------------------

TEST_F(ClippingFuncTest, TheFrontBufferHolePassDrawsOntoTheShownPicture)
{
  // The open box's hole is the square of its missing top, at z = 1 from
  // (-0.5, -0.5) to (0.5, 0.5).
  MeshShape box = MeshShapes::OpenBox();
  for (twVec3f& p : box.points)
    p = p - twVec3f(0.5f, 0.5f, 0);
  Add(box);
  app.vec4Flags[0x71004] = twVec4f(0, 1, 0, 1);
  app.floatFlags[0x4400A] = 1.0f;
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDrawBuffer(GL_BACK);
  glDisable(GL_COLOR_MATERIAL);

  twTriMeshDefaultShader shader;
  shader.SetApp(&app);
  const twShaderDataTriMeshVisible record;
  shader.FrontBufferHolePass(record, false, false);

  GLint buffer = 0;
  glGetIntegerv(GL_DRAW_BUFFER, &buffer);
  EXPECT_EQ(buffer, GL_BACK);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  const Picture picture = Read();
  // Along the hole's lower edge, and nothing inside the square.
  const auto [x, y] = PixelOf(0, -0.5);
  Pixel edge = kBackground;
  for (int dy = -1; dy <= 1; ++dy)
    if (picture.At(x, y + dy) != kBackground)
      edge = picture.At(x, y + dy);
  EXPECT_EQ(edge, (Pixel{0, 255, 0}));
  const auto [cx, cy] = PixelOf(0, 0);
  EXPECT_EQ(picture.At(cx, cy), kBackground);

  // Without a view to draw on, nothing is drawn and nothing changes.
  glClear(GL_COLOR_BUFFER_BIT);
  app.displayMgr = nullptr;
  shader.FrontBufferHolePass(record, false, false);
  EXPECT_EQ(Read().Lit(), 0);
  glGetIntegerv(GL_DRAW_BUFFER, &buffer);
  EXPECT_EQ(buffer, GL_BACK);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace
