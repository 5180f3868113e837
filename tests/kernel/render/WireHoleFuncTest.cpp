// The line and point functors of the mesh shaders, drawn into an offscreen
// view of the real kernel (twBasic's context and camera) over real meshes:
// wire-frames with quads and back-face culling, kept and direct; selected
// edges; hole outlines with and without the visibility check and as a
// motion overlay; meshes as thinned-out points; the selection box.
//
// The view is 64 x 64 pixels and shows world x and y from 0 to 64 (z from
// -100 to 100) looking down -z, so a point at (x + 0.5, y + 0.5) lands on
// pixel (x, y).  The camera's GL matrices are loaded by the test, as the
// frame set-up would; the camera reads them back for the window transform.

#include "DisplayHost.h"
#include "MeshFixture.h"
#include "OffscreenFuncView.h"
#include "theDraw3DWireFrameEdgeFunc.h"
#include "theDrawHoleFaceCheckVisFunc.h"
#include "theDrawHoleFaceFunc.h"
#include "theDrawMotionHoleFaceFunc.h"
#include "theDrawObjectSelectionFunc.h"
#include "theDrawWireFrameFaceFunc.h"
#include "theMotionMeshPointRenderFunc.h"
#include "twAlignmentField.h"
#include "twAppearance.h"
#include "twCamera.h"
#include "twHole.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twShaderAdaptor.h"
#include "twTriSet.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Each test builds a small mesh through Scene, clears the frame with StartFrame, runs one functor
// and then checks chosen pixels, GL state or the functor's own counters. A functor is reached
// either through the mesh's ForEachFace, ForEachEdge and ForEachHole walks or through ApplyToMesh,
// which fills its fields by hand. The kernel host is shared by the whole suite, while the Scene is
// new for every test. The render cache is a single global object, so SetUp brings it back to a
// known mode with empty counters before a test counts builds and hits.
constexpr int kSize = 64;
// The same number goes into the mesh constructor, the keys of the point sets and the ForEach
// walks; the point manager itself is registered under 0x11000000.
constexpr int kMeshes = 0x12000000;
// Chooses where moving points get their colour: the tests below expect the vertex colours for 1,
// the appearance's diffuse colour for 2 and the default colour table for 38.
constexpr int kColourModeFlag = 0x20071;

using Pixel = OffscreenFuncView::Pixel;
// Black is also the clear colour of StartFrame, so a black pixel means that nothing was drawn
// there.
const Pixel kBlack = {0, 0, 0};
const Pixel kGreen = {0, 255, 0};
const Pixel kRed = {255, 0, 0};

// Components of 0 and 1 become exactly 0 and 255 in the picture, so these two can be compared with
// kGreen and kRed by equality; in-between colours go through Near.
const float kGreenColour[4] = {0, 1, 0, 1};
const float kRedColour[4] = {1, 0, 0, 1};

constexpr auto Near = &OffscreenFuncView::Near;
constexpr auto ToPixel = &OffscreenFuncView::Bytes;

using Picture = OffscreenFuncView::Picture;

// The view is DisplayHost's: only its pixels are read here.
Picture Read() { return OffscreenFuncView::Read(kSize); }

// GL starts with one matrix on this stack, so a depth of 1 after a draw proves that the functor
// popped every matrix it pushed, also when it gave up early.
int ModelViewDepth()
{
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  return depth;
}

// The kernel as the test's meshes see it: its flags, views, cameras and
// default colours are the real kernel's; the vertex sets live in a point-set
// manager of the test, which no module can hand the kernel's database.
class SceneDataBase : public FakeDataBaseMgr {
public:
  // Borrowed, not owned; null until Scene's constructor sets it, so no colour may be asked for
  // before that.
  twDataBaseMgr* kernel = nullptr;
  // Taking the colours from the kernel lets a test read its expected table colour from the host
  // and find the same one in the picture.
  const float* GetDefaultColor(int i) override { return kernel->GetDefaultColor(i); }
};

// Functors get this app instead of the host's. Because the flags are forwarded, a SetLongFlag on
// the host's app still reaches them.
class SceneApp : public FakeApp {
public:
  twApp* kernel = nullptr;
  // Hands out the kernel's display manager, so the camera a functor finds here is the one SetUp
  // has placed.
  twDisplayMgr* GetDisplayMgr() override { return kernel->GetDisplayMgr(); }
  bool GetBooleanFlag(int id) override { return kernel->GetBooleanFlag(id); }
  int32_t GetLongFlag(int id) override { return kernel->GetLongFlag(id); }
  float GetFloatFlag(int id) override { return kernel->GetFloatFlag(id); }
  twVec3f GetVec3fFlag(int id) override { return kernel->GetVec3fFlag(id); }
  twVec4f GetVec4fFlag(int id) override { return kernel->GetVec4fFlag(id); }
};

struct Scene {
  // Members are destroyed in reverse order, so the point manager goes first, while the app and the
  // database it was connected to still exist.
  SceneDataBase database;
  SceneApp app;
  twPointMgrImpl points;
  // Numbers a mesh and its vertex set alike. Counting starts at 1 and stays small, which leaves
  // room for hand-picked set numbers such as the 1000 of the UV test.
  int nextIndex = 1;

  // Connects both ways: the app finds the point manager through the database, and the point
  // manager knows the app. This must be done before Make creates the first set.
  explicit Scene(twApp& kernel)
  {
    app.kernel = &kernel;
    database.kernel = kernel.GetDataBaseMgr();
    app.dataBaseMgr = &database;
    database.UseObjectMgr(0x11000000, &points);
    points.SetApp(&app);
    points.SetTypeCode(0x11000000);
  }
  ~Scene() { points.Clear(); }

  // The caller owns the mesh, but its vertex set stays in `points` until the Scene goes. Pass
  // false for `topology` when the shape has points and no faces; hole and edge tests need it true.
  std::unique_ptr<twTriMeshImpl> Make(const MeshShape& shape, bool topology = true)
  {
    const int index = nextIndex++;
    auto mesh = std::make_unique<twTriMeshImpl>(&app, index, kMeshes);
    mesh->SetApp(&app);
    twPointSet* vertices = points.CreatePointSet({index, kMeshes, nullptr, nullptr});
    // The mesh names its vertices by number, the one the set was created under just above.
    mesh->SetPointSetSlot(0, index);
    shape.WriteTo(*vertices, *mesh->GetTriSet());
    if (topology)
      mesh->BuildTopology(1, 0, 100);
    mesh->ResetBoundingBox();
    return mesh;
  }
};

// What the mesh manager does before it hands a functor one mesh.
template <class Functor>
void ApplyToMesh(Functor& f, twTriMeshImpl& mesh, twApp* app)
{
  // Only Apply runs here. Begin and End, which a ForEach walk calls around it, are left out, so
  // this suits functors that do all their work in Apply.
  f.app = app;
  f.mesh = &mesh;
  f.vertexSet = mesh.VertexSet();
  f.faceSet = mesh.GetTriSet();
  f.Apply(mesh.GetIndex());
}

// A square of two faces, (a, b, d) and (d, c, a), each closing on the
// diagonal a-d as the faces of a quad do.
MeshShape Square(float x0, float y0, float x1, float y1)
{
  // The points run counter-clockwise from the lower left, so a, b, d, c are the indices 0, 1, 2,
  // 3. Both faces turn the same way and face +z, towards the viewer.
  return {{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}, {{0, 1, 2}, {2, 3, 0}}};
}

// n x n squares of that kind over [8.5, 55.5]^2.
MeshShape SquareGrid(int n)
{
  MeshShape grid;
  // Four squares a side give a step of 11.75 pixels, five give 9.4.
  const float step = 47.0f / float(n);
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x)
      grid.points.emplace_back(8.5f + step * float(x), 8.5f + step * float(y), 0.0f);
  // Points are numbered row by row, n + 1 to a row. For n = 4, the square at x = 1, y = 2 has a =
  // 11, b = 12, c = 16 and d = 17.
  const int row = n + 1;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int a = y * row + x, b = a + 1, c = a + row, d = c + 1;
      // The two faces of a square are always neighbours, an even number and the next odd one; the
      // tests that pair faces into quads count on this.
      grid.faces.push_back({a, b, d});
      grid.faces.push_back({d, c, a});
    }
  return grid;
}

class Overlays : public twShaderAdaptor {
public:
  // Draws nothing, so whatever shows up in the picture comes from the functor that was given this
  // shader.
  void Draw(twShaderData*, int) override {}
};

class WireHoleFuncTest : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    host_ = new DisplayHost();
    // The steps run in order and stop at the first that fails. The result is only stored here;
    // SetUp asserts it, so each test reports the failure instead of running without a view.
    opened_ = host_->started() && host_->Open(0, nullptr, 0) && host_->display()->OnResize(0, kSize, kSize);
  }
  static void TearDownTestSuite()
  {
    delete host_;
    host_ = nullptr;
  }

  void SetUp() override
  {
    ASSERT_TRUE(opened_);
    scene_ = std::make_unique<Scene>(host_->app());
    host_->display()->ActivateContext(0, nullptr);
    ASSERT_EQ(host_->display()->GetActiveView(), 0);
    twCamera* camera = host_->display()->GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    // The eye sits 10 above the centre, which makes the view direction -z. The visibility check
    // compares normals with this camera, not with the matrices StartFrame loads.
    camera->SetEye(32, 32, 10);
    camera->SetCenter(32, 32, 0);
    camera->SetUp(0, 1, 0);
    host_->app().SetLongFlag(kColourModeFlag, 2, false);
    // The cache outlives a test, and so would its mode, its verification setting and its counts.
    // Without this reset the exact build and hit counts expected below would depend on the order
    // of the tests.
    twRenderCache& cache = twRenderCache::Instance();
    cache.SetVerification(false);
    cache.SetMode(twRenderCache::Mode::Cached);
    cache.Clear();
    cache.ResetCounters();
    StartFrame();
  }
  void TearDown() override
  {
    // The kept drawings go while the view and its GL context are still open. The meshes were
    // locals of the test body and are gone already, so the scene can follow.
    twRenderCache::Instance().Clear();
    scene_.reset();
  }

  // A cleared frame; `modelView` (column-major) in place of the identity.
  static void StartFrame(const float* modelView = nullptr)
  {
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One world unit is one pixel, which is why the shapes use coordinates ending in .5: a line at
    // 8.5 runs through the centres of pixel row or column 8.
    glOrtho(0, kSize, 0, kSize, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    if (modelView)
      glLoadMatrixf(modelView);
    else
      glLoadIdentity();
    glDisable(GL_LIGHTING);
    // With the depth test off, later drawing covers earlier drawing at the same depth, as the dots
    // do over an outline.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_COLOR_MATERIAL);
    // glClear leaves the depth buffer alone while the depth mask is off, so the mask has to be set
    // before the clear below.
    glDepthMask(GL_TRUE);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    // White is a colour no test expects, so a functor that forgets to set its own colour is
    // noticed.
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Clears, draws and reads back in one go. `source` picks the coordinates: 0 the positions, 5 and
  // 6 the UV sets A and B.
  static Picture Wire(twTriMeshImpl& mesh, const float* colour, bool cull, int source = 0, bool transform = true,
                      const float* modelView = nullptr)
  {
    StartFrame(modelView);
    // The functor is new for every draw, so anything that survives from one draw to the next lives
    // in the render cache.
    theDrawWireFrameFaceFunc wire(source, colour, cull, transform);
    mesh.ForEachFace(&wire, 0, 0, kMeshes, nullptr, 1);
    return Read();
  }

  // The app is set by hand before the walk; Begin, Apply and End are then driven by ForEachHole.
  template <class Functor>
  void Holes(Functor& f, twTriMeshImpl& mesh)
  {
    f.app = &scene_->app;
    mesh.ForEachHole(&f, 0, kMeshes, nullptr, 1);
  }

  // The only hole of a mesh.
  static twHole* OnlyHole(twTriMeshImpl& mesh, int* id = nullptr)
  {
    twTriSet* faces = mesh.GetTriSet();
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns void.
    // Callers that need the hole check the returned pointer themselves.
    EXPECT_EQ(faces->GetNumHoles(), 1);
    int hole = -1;
    faces->GetFirstHoleId(&hole);
    if (id)
      *id = hole;
    return faces->GetHole(hole);
  }

  static twCamera* Camera() { return host_->display()->GetActiveCamera(); }
  static twRenderCache& Cache() { return twRenderCache::Instance(); }

  // What a test sets in the host, such as the colour mode flag, is still set when the next test
  // starts, so SetUp has to set it again.
  static DisplayHost* host_;
  static bool opened_;
  std::unique_ptr<Scene> scene_;
};

DisplayHost* WireHoleFuncTest::host_ = nullptr;
bool WireHoleFuncTest::opened_ = false;

// --- Wire-frame ---------------------------------------------------------------------------------

TEST_F(WireHoleFuncTest, AQuadIsOutlinedWithoutItsDiagonal)
{
  const struct {
    const char* name;
    bool paired;
    twRenderCache::Mode mode;
  } rows[] = {
      {"pair, direct", true, twRenderCache::Mode::Direct},
      {"pair, kept", true, twRenderCache::Mode::Cached},
      {"two triangles, direct", false, twRenderCache::Mode::Direct},
      {"two triangles, kept", false, twRenderCache::Mode::Cached},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new mesh for each row, so that pairing the faces in one row does not reach the rows that
    // want two plain triangles.
    auto mesh = scene_->Make(Square(8.5f, 8.5f, 55.5f, 55.5f));
    if (row.paired)
      mesh->GetTriSet()->SetQuadPartners(1, 0);
    Cache().SetMode(row.mode);
    // Twice: a kept drawing is drawn the second time.
    for (int pass = 0; pass < 2; ++pass) {
      const Picture p = Wire(*mesh, kGreenColour, false);
      for (const auto& side : {std::array{32, 8}, std::array{55, 32}, std::array{32, 55}, std::array{8, 32}})
        EXPECT_EQ(p.At(side[0], side[1]), kGreen) << "side at " << side[0] << ", " << side[1];
      // The centre of this pixel, (32.5, 32.5), lies exactly on the line from (8.5, 8.5) to (55.5,
      // 55.5), so the diagonal cannot miss it by rounding.
      EXPECT_EQ(p.At(32, 32), row.paired ? kBlack : kGreen) << "the diagonal";
    }
    if (row.mode == twRenderCache::Mode::Cached) {
      // The first pass records and the second finds the recording, hence one of each.
      EXPECT_EQ(Cache().GetCounters().builds, 1u);
      EXPECT_EQ(Cache().GetCounters().hits, 1u);
    }
    Cache().Clear();
    Cache().ResetCounters();
  }
}

// Draws the same mesh from the front, turned round and without culling. If the recording held the
// result of the culling, the second or third picture would be wrong or the build count would rise.
TEST_F(WireHoleFuncTest, CullingFollowsTheCameraWhileTheRecordingIsKept)
{
  // T1 faces the viewer (+z), T2 turns away from it.
  MeshShape shape;
  // The first three points run counter-clockwise as seen from +z, the last three clockwise.
  shape.points = {{8.5f, 8.5f, 0}, {28.5f, 8.5f, 0}, {8.5f, 28.5f, 0},
                  {36.5f, 36.5f, 0}, {36.5f, 56.5f, 0}, {56.5f, 36.5f, 0}};
  shape.faces = {{0, 1, 2}, {3, 4, 5}};
  // Turned half round the y axis about x = 32: x becomes 64 - x, z -z.
  const float turned[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 64, 0, 0, 1};

  for (const auto mode : {twRenderCache::Mode::Direct, twRenderCache::Mode::Cached}) {
    SCOPED_TRACE(mode == twRenderCache::Mode::Direct ? "direct" : "kept");
    auto mesh = scene_->Make(shape);
    Cache().SetMode(mode);
    Cache().ResetCounters();

    Picture p = Wire(*mesh, kGreenColour, true);
    EXPECT_EQ(p.At(18, 8), kGreen) << "T1 faces the viewer";
    EXPECT_EQ(p.At(46, 36), kBlack) << "T2 is culled";

    // The turn mirrors x and keeps y. T1's lower side moves from x 8.5..28.5 to 35.5..55.5, so
    // pixel 46 lies on it, and T2's from 36.5..56.5 to 7.5..27.5, where pixel 18 lies.
    p = Wire(*mesh, kGreenColour, true, 0, true, turned);
    EXPECT_EQ(p.At(46, 8), kBlack) << "T1 now turns away";
    EXPECT_EQ(p.At(18, 36), kGreen) << "T2 now faces the viewer";

    // Without culling both show, from the same recording.
    p = Wire(*mesh, kGreenColour, false);
    EXPECT_EQ(p.At(18, 8), kGreen);
    EXPECT_EQ(p.At(46, 36), kGreen);

    if (mode == twRenderCache::Mode::Cached) {
      // Three draws were made since the counters were reset: the first built the recording and the
      // other two reused it.
      EXPECT_EQ(Cache().GetCounters().builds, 1u) << "one recording for every camera";
      EXPECT_EQ(Cache().GetCounters().hits, 2u);
    }
    Cache().Clear();
  }
}

TEST_F(WireHoleFuncTest, KeptAndDirectWireFramesReadBackIdentical)
{
  MeshShape shape = SquareGrid(5);
  // Some faces turned over, for the culling to leave out.
  for (size_t f = 0; f < shape.faces.size(); f += 3)
    std::swap(shape.faces[f][1], shape.faces[f][2]);
  auto mesh = scene_->Make(shape);
  twTriSet* faces = mesh->GetTriSet();
  // Pairs faces 0-1, 4-5, 8-9, 12-13 and 16-17 and leaves the other squares as two triangles.
  // Faces 0, 9 and 12 were turned over above, so some quads also have halves that face opposite
  // ways.
  for (int f = 0; f + 1 < 20; f += 4)
    faces->SetQuadPartners(f + 1, f);
  const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -2, 0, 1};
  mesh->SetTransform(0, shift);
  // A turn about the x axis (cosine 0.8, sine 0.6) followed by a lift of 8. With the mesh's shift,
  // y from 6.5 to 53.5 lands on 13.2 to 50.8, so the grid stays inside the view.
  const float tilted[16] = {1, 0, 0, 0, 0, 0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 8, 0, 1};

  for (const bool cull : {false, true})
    for (const float* modelView : {static_cast<const float*>(nullptr), tilted}) {
      SCOPED_TRACE(std::string(cull ? "culled" : "all faces") + (modelView ? ", tilted" : ""));
      Cache().SetMode(twRenderCache::Mode::Direct);
      const Picture direct = Wire(*mesh, kGreenColour, cull, 0, true, modelView);
      // Two empty pictures would be equal as well; this makes sure that the comparisons below have
      // something to compare.
      EXPECT_GT(direct.Lit(), 200);
      Cache().SetMode(twRenderCache::Mode::Cached);
      const Picture recorded = Wire(*mesh, kGreenColour, cull, 0, true, modelView);
      const Picture kept = Wire(*mesh, kGreenColour, cull, 0, true, modelView);
      // The whole pictures are compared, so a single differing pixel fails, not just one at a
      // sampled place.
      EXPECT_TRUE(recorded == direct);
      EXPECT_TRUE(kept == direct);
    }

  // The colour is the draw's, not the recording's.
  const uint64_t builds = Cache().GetCounters().builds;
  const Picture red = Wire(*mesh, kRedColour, false);
  EXPECT_EQ(Cache().GetCounters().builds, builds);
  // The left side stands at 8.5 + 3 = 11.5, which is pixel column 11.
  EXPECT_EQ(red.At(11, 30), kRed) << "the left side, moved by the transform";

  // A kept drawing compared with a fresh recording at every draw.
  Cache().SetVerification(true);
  Wire(*mesh, kGreenColour, true);
  Wire(*mesh, kGreenColour, true);
  EXPECT_GE(Cache().GetCounters().hits, 1u);
  EXPECT_EQ(Cache().GetCounters().mismatches, 0u);
}

TEST_F(WireHoleFuncTest, UVLayoutsOutlineTheirCornerCoordinates)
{
  // The positions fill the upper right and the UV points the lower left, so the place of a lit
  // pixel tells which coordinates were drawn.
  auto mesh = scene_->Make(Square(40.5f, 40.5f, 60.5f, 60.5f));
  const int uvIndex = 1000;
  twPointSet* uvSet = scene_->points.CreatePointSet({uvIndex, kMeshes, nullptr, nullptr});
  uvSet->SetNumElements(4);
  uvSet->CreateAttribute(352);
  // The test keeps this pointer and moves a UV point through it further down.
  twVec2f* uv = uvSet->GetAttributeArrayVec2f(352);
  uv[0] = {4.5f, 4.5f}, uv[1] = {30.5f, 4.5f}, uv[2] = {30.5f, 30.5f}, uv[3] = {4.5f, 30.5f};
  mesh->SetExtraPointSetA(uvIndex);
  twTriSet* faces = mesh->GetTriSet();
  // Attribute 40 holds three numbers per face, the UV point of each corner.
  faces->CreateAttribute(40);
  // The second face names a UV point the set does not have.
  const int corners[6] = {0, 1, 2, 2, 3, 400};
  std::copy(corners, corners + 6, faces->GetAttributeArrayLong(40));

  for (const auto mode : {twRenderCache::Mode::Direct, twRenderCache::Mode::Cached}) {
    SCOPED_TRACE(mode == twRenderCache::Mode::Direct ? "direct" : "kept");
    Cache().SetMode(mode);
    for (int pass = 0; pass < 2; ++pass) {
      const Picture p = Wire(*mesh, kGreenColour, true, 5);
      EXPECT_EQ(p.At(17, 4), kGreen) << "first face, bottom";
      EXPECT_EQ(p.At(17, 17), kGreen) << "first face, diagonal";
      // The top side joins UV points 2 and 3, which both exist. It stays dark all the same,
      // because one bad corner drops the whole face and not just the sides that touch it.
      EXPECT_EQ(p.At(17, 30), kBlack) << "the second face is left out";
      EXPECT_EQ(p.At(4, 17), kBlack);
      EXPECT_EQ(p.At(50, 40), kBlack) << "no 3-D outline";
    }
    // Set B is missing: nothing at all.
    EXPECT_EQ(Wire(*mesh, kGreenColour, false, 6).Lit(), 0);
  }

  // A moved UV point is a new drawing, though the mesh did not change.
  const uint64_t builds = Cache().GetCounters().builds;
  uv[0] = {4.5f, 12.5f};
  // The write above went straight into the array, so the set has to be told about it; a cached
  // drawing would otherwise have no sign that its UV points are out of date.
  uvSet->MarkChanged();
  const Picture moved = Wire(*mesh, kGreenColour, true, 5);
  EXPECT_EQ(Cache().GetCounters().builds, builds + 1);
  // The bottom side now runs from (4.5, 12.5) to (30.5, 4.5) and passes x = 17.5 at y = 8.5, well
  // above this pixel.
  EXPECT_EQ(moved.At(17, 4), kBlack);
}

TEST_F(WireHoleFuncTest, AWireFrameLeavesMatricesAndDrawsNothingWithoutItsPositions)
{
  auto mesh = scene_->Make(Square(8.5f, 8.5f, 55.5f, 55.5f));
  for (const int source : {1, 7}) {
    SCOPED_TRACE(source);
    const Picture p = Wire(*mesh, kGreenColour, false, source);
    EXPECT_EQ(p.Lit(), 0) << "no second positions, or no such source";
    EXPECT_EQ(ModelViewDepth(), 1);
  }
}

// --- Edges --------------------------------------------------------------------------------------

TEST_F(WireHoleFuncTest, SelectedEdgesAreDrawnForPositionsOnly)
{
  auto mesh = scene_->Make(Square(8.5f, 8.5f, 55.5f, 55.5f));
  // Vertices 0 and 2 are the ends of the diagonal, the one edge the two faces share.
  mesh->AddSelectedEdge(0, 2);
  for (const int source : {0, 5, 6}) {
    SCOPED_TRACE(source);
    StartFrame();
    theDraw3DWireFrameEdgeFunc edges(source, kRedColour);
    mesh->ForEachEdge(&edges, 10, 0, kMeshes, nullptr, 1);
    const Picture p = Read();
    EXPECT_EQ(p.At(32, 32), source == 0 ? kRed : kBlack) << "the diagonal";
    EXPECT_EQ(p.At(32, 8), kBlack) << "an edge not selected";
    EXPECT_EQ(ModelViewDepth(), 1);
  }
}

// --- Holes --------------------------------------------------------------------------------------

TEST_F(WireHoleFuncTest, HoleOutlinesAndDotsTakeTheHoleColours)
{
  // The outer boundary of a square is its one hole.
  const Pixel hole = {0, 77, 0}, selectedHole = {153, 0, 0};
  const Pixel dot = {255, 255, 0}, selectedDot = {255, 0, 255};
  const struct {
    const char* name;
    bool selected, marks;
    Pixel line, corner;
  } rows[] = {
      {"outline", false, false, hole, hole},
      {"selected outline", true, false, selectedHole, selectedHole},
      {"outline and dots", false, true, hole, dot},
      {"selected, with dots", true, true, selectedHole, selectedDot},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto mesh = scene_->Make(Square(8.5f, 8.5f, 55.5f, 55.5f));
    int id = 0;
    ASSERT_NE(OnlyHole(*mesh, &id), nullptr);
    if (row.selected)
      mesh->GetTriSet()->SelectHole(id);
    StartFrame();
    // An uneven colour that no row expects in the picture, so the check after the draw can tell a
    // restored colour from one the functor left behind.
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    theDrawHoleFaceFunc f(row.marks, 0);
    Holes(f, *mesh);
    const Picture p = Read();
    EXPECT_TRUE(Near(p.At(32, 8), row.line)) << p.At(32, 8)[0] << "," << p.At(32, 8)[1];
    EXPECT_TRUE(Near(p.At(55, 32), row.line));
    EXPECT_TRUE(Near(p.At(8, 8), row.corner));
    // Outside the corner, where only a dot of the hole vertex size (4)
    // reaches.
    EXPECT_EQ(p.At(7, 7) != kBlack, row.marks);
    // The diagonal is an inner edge and no part of the hole, so the middle stays empty.
    EXPECT_EQ(p.At(32, 32), kBlack);
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f) << "the current colour is given back";
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_EQ(ModelViewDepth(), 1);
  }
}

TEST_F(WireHoleFuncTest, CheckedHolesDrawSegmentsBetweenVisibleVerticesOnly)
{
  // Four squares a side: sixteen boundary vertices, 11.75 pixels apart.
  auto mesh = scene_->Make(SquareGrid(4));
  const twHole* hole = OnlyHole(*mesh);
  ASSERT_NE(hole, nullptr);
  const int n = static_cast<int>(hole->vertices.size());
  ASSERT_EQ(n, 16);
  // A vertex counts as visible when its normal points against the view direction; the two normals
  // here are the clear cases of either side.
  const twVec3d d = Camera()->GetViewDirection();
  const twVec3f facing(float(-d.x), float(-d.y), float(-d.z)), away(float(d.x), float(d.y), float(d.z));
  twPointSet* vertices = mesh->VertexSet();
  // The attribute is created first because SetNormal below writes into it.
  vertices->CreateAttribute(58);
  const float* positions = static_cast<const float*>(vertices->GetAttributeData(27));
  // Cuts a position down to its pixel: the second vertex of a row, at 8.5 + 11.75 = 20.25, lies on
  // pixel 20.
  auto pixelOf = [&](int i) {
    const float* p = positions + 3 * hole->vertices[i];
    return std::array{int(p[0]), int(p[1])};
  };
  // The middle of a side is nearly 6 pixels from both ends, out of reach of their dots, so only a
  // line can colour it.
  auto middleOf = [&](int i, int j) {
    const float* a = positions + 3 * hole->vertices[i];
    const float* b = positions + 3 * hole->vertices[j];
    return std::array{int((a[0] + b[0]) / 2), int((a[1] + b[1]) / 2)};
  };

  // Every other vertex gives dots but no segments, and five in a row give five dots and four
  // segments. With only the first and last vertex visible, the one segment left is 15-0, which
  // closes the loop.
  const struct {
    const char* name;
    bool (*visible)(int i, int n);
  } rows[] = {
      {"all facing", [](int, int) { return true; }},
      {"none facing", [](int, int) { return false; }},
      {"every other facing", [](int i, int) { return i % 2 == 0; }},
      {"a run of five", [](int i, int) { return i <= 4; }},
      {"the ends of the loop", [](int i, int n) { return i == 0 || i == n - 1; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Every vertex of the hole gets a normal in every row, so nothing remains from the row before.
    for (int i = 0; i < n; ++i)
      vertices->SetNormal(hole->vertices[i], row.visible(i, n) ? &facing : &away);
    StartFrame();
    theDrawHoleFaceCheckVisFunc f(true, 0);
    Holes(f, *mesh);
    const Picture p = Read();
    for (int i = 0; i < n; ++i) {
      const int j = (i + 1) % n;
      const auto at = pixelOf(i);
      EXPECT_EQ(p.At(at[0], at[1]) == Pixel({255, 255, 0}), row.visible(i, n)) << "dot on vertex " << i;
      const auto middle = middleOf(i, j);
      const bool segment = row.visible(i, n) && row.visible(j, n);
      EXPECT_EQ(static_cast<bool>(Near(p.At(middle[0], middle[1]), {0, 77, 0})), segment) << "segment " << i << "-" << j;
    }
  }
}

TEST_F(WireHoleFuncTest, ALongHoleGetsAVisibilityBufferOfTwiceItsLength)
{
  // Records the buffer as the walk leaves it, before End lets it go.
  class Probe : public theDrawHoleFaceCheckVisFunc {
  public:
    Probe() : theDrawHoleFaceCheckVisFunc(false, 0) {}
    size_t atBegin = 0, atEnd = 0;
    void Begin() override
    {
      // The base class goes first, since it is its Begin that makes the buffer measured here.
      theDrawHoleFaceCheckVisFunc::Begin();
      atBegin = GetVisibilityCapacity();
    }
    void End() override
    {
      // Read before the base class runs, because its End frees the buffer and the capacity would
      // be 0.
      atEnd = GetVisibilityCapacity();
      theDrawHoleFaceCheckVisFunc::End();
    }
  };
  const struct {
    int rim;
    size_t capacity;
  } rows[] = {{10000, 10000}, {12000, 24000}};
  // A rim of 10000 just fits the buffer made at Begin, so it keeps its size; 12000 does not, and
  // the buffer becomes 2 * 12000 = 24000.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rim);
    // A disk of one fan: its rim is the hole, facing the camera.
    MeshShape fan;
    // The centre is vertex 0 and the rim is 1 to `rim`. The last face wraps round to vertex 1, so
    // the disk closes and its rim is the only hole.
    fan.points.emplace_back(32.5f, 32.5f, 0.0f);
    for (int i = 0; i < row.rim; ++i) {
      const double a = 2.0 * 3.14159265358979323846 * i / row.rim;
      fan.points.emplace_back(float(32.5 + 24.0 * std::cos(a)), float(32.5 + 24.0 * std::sin(a)), 0.0f);
    }
    for (int i = 0; i < row.rim; ++i)
      fan.faces.push_back({0, 1 + i, 1 + (i + 1) % row.rim});
    auto mesh = scene_->Make(fan);
    ASSERT_EQ(OnlyHole(*mesh)->vertices.size(), size_t(row.rim));
    const twVec3d d = Camera()->GetViewDirection();
    const twVec3f facing(float(-d.x), float(-d.y), float(-d.z));
    twPointSet* vertices = mesh->VertexSet();
    vertices->CreateAttribute(58);
    for (int v = 0; v <= row.rim; ++v)
      vertices->SetNormal(v, &facing);

    StartFrame();
    Probe f;
    Holes(f, *mesh);
    EXPECT_EQ(f.atBegin, 10000u);
    EXPECT_EQ(f.atEnd, row.capacity);
    EXPECT_EQ(f.GetVisibilityCapacity(), 0u) << "freed at End";
    const Picture p = Read();
    // The rim point at angle 0 is (32.5 + 24, 32.5), the centre of this pixel.
    EXPECT_NE(p.At(56, 32), kBlack) << "the rim is drawn";
    EXPECT_GT(p.Lit(), 100);
  }
}

TEST_F(WireHoleFuncTest, MotionHolesDrawAsAnOverlayOfTheShader)
{
  Overlays shader;
  auto mesh = scene_->Make(Square(8.5f, 8.5f, 55.5f, 55.5f));
  int id = 0;
  OnlyHole(*mesh, &id);
  // Selected, so that the outline should come in the selected hole's colour.
  mesh->GetTriSet()->SelectHole(id);
  StartFrame();
  // Lit and without depth test before: the overlay unlights the outline
  // and tests depth, and gives both back.
  glEnable(GL_LIGHTING);
  theDrawMotionHoleFaceFunc f(0, &shader);
  Holes(f, *mesh);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  glDisable(GL_LIGHTING);
  const Picture p = Read();
  EXPECT_TRUE(Near(p.At(32, 8), {153, 0, 0}));
  EXPECT_TRUE(Near(p.At(8, 8), {153, 0, 0})) << "no dots while moving";
  EXPECT_EQ(p.At(7, 7), kBlack);
  EXPECT_EQ(ModelViewDepth(), 1);
}

// --- Points while moving ------------------------------------------------------------------------

TEST_F(WireHoleFuncTest, MotionPointsComeInRunsOfUsedVertices)
{
  // Fifteen vertices in a row, 4 pixels apart, orange.
  MeshShape row15;
  for (int i = 0; i < 15; ++i)
    row15.points.emplace_back(2.5f + 4.0f * float(i), 32.5f, 0.0f);
  // The run counts only used vertices. With 1 and 7 deleted, draw 2 and skip 3 takes 0 and 2,
  // passes 3, 4 and 5, takes 6 and 8, passes 9, 10 and 11, and takes 12 and 13.
  const struct {
    const char* name;
    int skip, draw;
    std::set<int> deleted, drawn;
  } rows[] = {
      {"every vertex", 0, 1, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {"draw 2, skip 3", 3, 2, {}, {0, 1, 5, 6, 10, 11}},
      {"every used vertex", 0, 1, {1, 7}, {0, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14}},
      {"draw 2, skip 3, of the used", 3, 2, {1, 7}, {0, 2, 6, 8, 12, 13}},
      {"one in a hundred", 99, 1, {}, {0}},
  };
  host_->app().SetLongFlag(kColourModeFlag, 1, false);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto mesh = scene_->Make(row15, false);
    twPointSet* vertices = mesh->VertexSet();
    // Attribute 33 is a colour of four bytes for each vertex, used here because the colour mode is
    // 1.
    vertices->CreateAttribute(33);
    auto* colours = static_cast<uint8_t*>(vertices->GetAttributeData(33));
    for (int i = 0; i < 15; ++i) {
      const uint8_t orange[4] = {255, 128, 0, 255};
      std::copy(orange, orange + 4, colours + 4 * i);
    }
    for (const int v : row.deleted)
      vertices->DeleteElement(v);

    StartFrame();
    theMotionMeshPointRenderFunc f(0, GL_FRONT, row.skip, row.draw, false, true);
    ApplyToMesh(f, *mesh, &scene_->app);
    const Picture p = Read();
    std::set<int> drawn;
    for (int i = 0; i < 15; ++i)
      if (p.At(2 + 4 * i, 32) == Pixel({255, 128, 0}))
        drawn.insert(i);
    EXPECT_EQ(drawn, row.drawn);
    // With a point size of 1 each vertex lights one pixel, so an equal count rules out stray
    // pixels between the sampled places.
    EXPECT_EQ(p.Lit(), int(row.drawn.size())) << "nothing but the points";
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(ModelViewDepth(), 1);
  }
}

TEST_F(WireHoleFuncTest, MotionPointsTakeTheColourOfTheColourMode)
{
  MeshShape one;
  one.points = {{20.5f, 20.5f, 0.0f}};
  auto mesh = scene_->Make(one, false);
  twAppearance* look = mesh->GetAppearance();
  const float front[4] = {0.2f, 0.4f, 0.6f, 1.0f}, back[4] = {0.8f, 0.6f, 0.2f, 1.0f};
  look->SetDiffuse(0, front);
  look->SetDiffuse(1, back);
  const float* tableColour = host_->app().GetDataBaseMgr()->GetDefaultColor(mesh->GetIndex());
  // With alignment colours on, the tag decides (0 stationary, 1 moving) whatever the colour mode
  // says; with them off, a tag of 0 changes nothing.
  const struct {
    const char* name;
    int colourMode;
    GLenum side;
    bool alignment;
    int tag;
    Pixel expected;
  } rows[] = {
      {"appearance, front", 2, GL_FRONT, false, -1, ToPixel(front)},
      {"appearance, back", 2, GL_BACK, false, -1, ToPixel(back)},
      {"object table colour", 38, GL_FRONT, false, -1, ToPixel(tableColour)},
      {"stationary alignment colour", 2, GL_FRONT, true, 0, {128, 0, 128}},
      {"moving alignment colour", 38, GL_FRONT, true, 1, {0, 128, 0}},
      {"tag without alignment colours", 2, GL_FRONT, false, 0, ToPixel(front)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    host_->app().SetLongFlag(kColourModeFlag, row.colourMode, false);
    dynamic_cast<twAlignmentField*>(mesh.get())->SetTag(row.tag);
    StartFrame();
    theMotionMeshPointRenderFunc f(0, row.side, 0, 1, row.alignment, false);
    ApplyToMesh(f, *mesh, &scene_->app);
    EXPECT_TRUE(Near(Read().At(20, 20), row.expected));
  }
}

TEST_F(WireHoleFuncTest, MotionPointsTakeAShininessGLAccepts)
{
  MeshShape one;
  one.points = {{20.5f, 20.5f, 0.0f}};
  auto mesh = scene_->Make(one, false);
  const struct {
    const char* name;
    float shininess, expected;
  } rows[] = {{"in range", 60.0f, 60.0f}, {"above", 500.0f, 128.0f}, {"below", -3.0f, 0.0f}, {"NaN", NAN, 0.0f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    mesh->GetAppearance()->SetShininess(0, row.shininess);
    // GL rejects a shininess outside 0 to 128 and keeps the old value. Starting from 7, which no
    // row expects, a rejected call is seen as a 7 when read back.
    glMaterialf(GL_FRONT, GL_SHININESS, 7.0f);
    theMotionMeshPointRenderFunc f(0, GL_FRONT, 0, 1, false, false);
    ApplyToMesh(f, *mesh, &scene_->app);
    float shininess = -1.0f;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, row.expected);
  }
}

TEST_F(WireHoleFuncTest, MotionPointsWithoutPositionsDrawNothing)
{
  MeshShape one;
  one.points = {{20.5f, 20.5f, 0.0f}};
  auto mesh = scene_->Make(one, false);
  for (const int source : {1, 5, 6}) {
    SCOPED_TRACE(source);
    StartFrame();
    theMotionMeshPointRenderFunc f(source, GL_FRONT_AND_BACK, 0, 1, false, true);
    ApplyToMesh(f, *mesh, &scene_->app);
    EXPECT_EQ(Read().Lit(), 0);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    // Starts at 1, so the check passes only if GL really answers that two-sided lighting is off.
    GLint twoSided = 1;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    EXPECT_EQ(twoSided, 0);
    EXPECT_EQ(ModelViewDepth(), 1);
  }
}

// --- Selection box ------------------------------------------------------------------------------

TEST_F(WireHoleFuncTest, TheSelectionBoxMarksAFifthOfEachEdgeAtEveryCorner)
{
  Overlays shader;
  const struct {
    const char* name;
    float shift;
  } rows[] = {{"in place", 0.0f}, {"moved by its transform", 4.0f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto mesh = scene_->Make(Square(8.5f, 8.5f, 55.5f, 55.5f));
    const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, row.shift, 0, 0, 1};
    mesh->SetTransform(0, shift);
    StartFrame();
    glEnable(GL_LIGHTING);
    theDrawObjectSelectionFunc f(0, &shader);
    ApplyToMesh(f, *mesh, &scene_->app);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "the overlay gives the lighting back";
    glDisable(GL_LIGHTING);
    EXPECT_EQ(ModelViewDepth(), 1);
    const Picture p = Read();
    // The box has to follow the mesh's transform, so the pixels move with it; the right side ends
    // up at column 59, still inside the view.
    const int dx = int(row.shift);
    // The edges are 47 long: a mark reaches 9.4 from its corner.
    for (const auto& lit : {std::array{9, 8}, std::array{16, 8}, std::array{8, 16}, std::array{48, 8},
                            std::array{55, 48}, std::array{48, 55}, std::array{8, 48}})
      EXPECT_EQ(p.At(lit[0] + dx, lit[1]), kRed) << lit[0] << ", " << lit[1];
    for (const auto& dark : {std::array{20, 8}, std::array{32, 8}, std::array{8, 32}, std::array{55, 32},
                             std::array{32, 55}, std::array{32, 32}})
      EXPECT_EQ(p.At(dark[0] + dx, dark[1]), kBlack) << dark[0] << ", " << dark[1];
  }
}

}  // namespace
