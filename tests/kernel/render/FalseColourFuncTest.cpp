// The false-colour, colour-plane, two-plane, parting and overlay functors
// on real meshes, drawn into an offscreen context and judged by their
// pixels.  The projection is GL's identity: x and y from -1 to 1 fill the
// 64 x 64 picture, z from -1 to 1 is seen, lighting is off, so a face shows
// the colour it was given.
//
// The application around the meshes is a stand-in with the real pieces the
// functors read: the colour lookup tables from the build's Texture folder,
// the database manager's default colours (the mosaic table), and a view
// with a context, so that the drawing cache keeps what it records.

#include "FakeKernel.h"
#include "FakeToolKernel.h"
#include "MeshFixture.h"
#include "OffscreenFuncView.h"
#include "OneViewDisplay.h"
#include "twColorLUTs.h"
#include "twDataBaseMgrImpl.h"
#include "twPointMgrImpl.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twShaderDataContext.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"

#include "theDrawColorNXPlaneFaceFunc.h"
#include "theDrawColorNXTwoPlaneFaceFunc.h"
#include "theDrawColorNZPlaneFaceFunc.h"
#include "theDrawColorPXPlaneFaceFunc.h"
#include "theDrawColorPXTwoPlaneFaceFunc.h"
#include "theDrawColorPYPlaneFaceFunc.h"
#include "theDrawColorPZPlaneFaceFunc.h"
#include "theDrawColorPlaneFaceFunc.h"
#include "theDrawColorTwoPlaneFaceFunc.h"
#include "theDrawFaceBBoxHeightFalseColorFunc.h"
#include "theDrawFaceFloatFalseColorFunc.h"
#include "theDrawFaceFloatFalseColorRangeFunc.h"
#include "theDrawFaceLayerLong64MaskMosiacColorFunc.h"
#include "theDrawFaceLayerUCharFalseColorFunc.h"
#include "theDrawFaceNormalColorFunc.h"
#include "theDrawFaceNormalFunc.h"
#include "theDrawFacePartingColorFunc.h"
#include "theDrawPointOnPlaneFunc.h"
#include "thePointLockRenderFunc.h"
#include "thePointNormalRenderFunc.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// One pixel is 2/64 = 0.03125 wide in drawing coordinates. The probe pixels in the tests are
// written for this size, so changing it means reworking them.
constexpr int kSize = 64;
using Pixel = OffscreenFuncView::Pixel;

// The window pixel a coordinate of -1..1 falls in, and the coordinate of a
// pixel's centre.
int PixelOf(float ndc) { return static_cast<int>((ndc + 1.0f) * 0.5f * kSize); }
// The half pixel keeps rounding away from the borders: CentreOf(32) is 32.5 * 2 / 64 - 1 =
// 0.015625, and PixelOf takes that back to 32.5, cut to 32. A coordinate of exactly 1 would give
// pixel 64, one past the picture.
float CentreOf(int pixel) { return (pixel + 0.5f) * 2.0f / kSize - 1.0f; }

// Bytes takes a pointer to three consecutive floats, which is why a table entry is handed over by
// the address of its x.
constexpr auto Bytes = &OffscreenFuncView::Bytes;
// Used instead of equality where a colour passes through a float table or a product that may round
// either way.
constexpr auto Near = &OffscreenFuncView::Near;

using Picture = OffscreenFuncView::Picture;

// Hands the functors the lookup tables and the display through the application interface. Both
// pointers are borrowed from the fixture, which sets them in its constructor.
class RenderApp : public FakeApp {
public:
  twColorLUTs* luts = nullptr;
  twDisplayMgr* display = nullptr;
  const twVec3f* GetColorLUT(int id) override { return luts ? luts->Get(id) : nullptr; }
  twDisplayMgr* GetDisplayMgr() override { return display; }
};

// The stand-in database hands out the real default colours.
class RenderDataBase : public FakeDataBaseMgr {
public:
  // Must be set before the first colour is asked for, since GetDefaultColor follows it without a
  // check.
  twDataBaseMgr* real = nullptr;
  const float* GetDefaultColor(int i) override { return real->GetDefaultColor(i); }
};

// One view whose context is the test's: the cache keeps drawings for it.
class FalseColourFuncTest : public ::testing::Test {
protected:
  // The real database manager gets the address of app_, so app_ has to stay declared before it.
  // The links between the parts are made in the body, when the members exist.
  FalseColourFuncTest() : luts_(std::filesystem::path(TW_TEST_BIN_DIR).wstring()), realDatabase_(&app_, L"")
  {
    app_.luts = &luts_;
    app_.display = &display_;
    app_.dataBaseMgr = &database_;
    database_.real = &realDatabase_;
    // The point manager is registered under the same type code it is given below. Meshes use the
    // other code, 0x12000000, and refer to their vertices by index.
    database_.UseObjectMgr(0x11000000, &points_);
    points_.SetApp(&app_);
    points_.SetTypeCode(0x11000000);
  }
  // Runs after a derived fixture's members and a test's local meshes are gone, so the point sets
  // outlive the meshes that refer to them.
  ~FalseColourFuncTest() override { points_.Clear(); }

  void SetUp() override
  {
    // The context comes first, because the cache and the drawing need a current one. If it cannot
    // be made, the assertion keeps the test body from running.
    offscreen_.emplace(kSize);
    ASSERT_TRUE(offscreen_->IsReady()) << "no offscreen context";
    offscreen_->Describe(display_.view);
    // The cache is one instance for the whole process, so drawings and counts from an earlier test
    // are dropped here. Direct mode then makes the pixel tests judge the functors themselves; the
    // tests of kept drawings switch to Cached on their own.
    cache().Clear();
    cache().ResetCounters();
    cache().SetMode(twRenderCache::Mode::Direct);
  }
  // The cache is emptied while the context that its drawings belong to still exists, and the
  // context goes last. Mode and verification are set back because the next test in the process
  // shares the same cache.
  void TearDown() override
  {
    cache().Clear();
    cache().SetMode(twRenderCache::Mode::Cached);
    cache().SetVerification(false);
    offscreen_.reset();
  }

  static twRenderCache& cache() { return twRenderCache::Instance(); }

  // Builds a mesh whose vertices live in points_ and whose faces live in the mesh itself. The
  // caller owns the mesh, while the point set stays with the manager until the fixture is
  // destroyed.
  std::unique_ptr<twTriMeshImpl> Make(const MeshShape& shape)
  {
    // One number serves as the mesh's index and as the index of its point set, so two meshes in a
    // test do not share vertices.
    const int index = nextIndex_++;
    auto mesh = std::make_unique<twTriMeshImpl>(&app_, index, 0x12000000);
    mesh->SetApp(&app_);
    twPointSet* vertices = points_.CreatePointSet({index, 0x12000000, nullptr, nullptr});
    // The slot holds an index and not a pointer. GetPointSetSlot(0) later leads back to the set
    // created above.
    mesh->SetPointSetSlot(0, index);
    shape.WriteTo(*vertices, *mesh->GetTriSet());
    // Comes after the shape is written, as the topology is derived from the faces.
    mesh->BuildTopology(1, 0, 100);
    return mesh;
  }

  // The square [-1, 1]^2 at height z, two faces facing +z.
  std::unique_ptr<twTriMeshImpl> Square(float z = 0.0f)
  {
    // The corners lie on the borders of the picture, so the square covers it whole and a probe
    // anywhere hits a face. The diagonal runs from lower left to upper right: pixel (40, 20) is in
    // face 0 and (20, 40) in face 1.
    return Make({{{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}}, {{0, 1, 2}, {0, 2, 3}}});
  }

  // A square standing in the plane x = a, its normals along +x.
  std::unique_ptr<twTriMeshImpl> StandingSquare(float a, float y0, float y1)
  {
    // The viewer looks along z and sees this square edge on, so what shows beside x = a comes from
    // an overlay. With y0 < y1 the order 0, 2, 1 gives the cross product (y1 - y0, 0, 0), which
    // points along +x.
    return Make({{{a, y0, -0.5f}, {a, y0, 0.5f}, {a, y1, 0.5f}, {a, y1, -0.5f}}, {{0, 2, 1}, {0, 3, 2}}});
  }

  // A frame: cleared to the background, one walk, read back.
  Picture Frame(const std::function<void()>& walk)
  {
    // Sets the GL state that the pixel checks rely on before the walk, so a picture does not
    // depend on what an earlier frame left behind.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    // Without the depth test a later primitive covers an earlier one whatever its z.
    glDisable(GL_DEPTH_TEST);
    // The current colour starts as the background's. A test that needs to see geometry drawn in
    // the current colour sets another one inside its walk.
    glColor3f(0.0f, 0.0f, 0.0f);
    walk();
    glFinish();
    // The picture counts as a frame of the view, so two calls in a row are two different frames to
    // whoever reads the serial.
    ++display_.view.frameSerial;
    return offscreen_->Read();
  }
  Picture Faces(twTriMesh& mesh, twFaceFunc& f)
  {
    // Goes through the mesh's own walk, which is the way the functors are used. The functor is the
    // caller's and lives on after the frame.
    return Frame([&] { mesh.ForEachFace(&f, 0, 0, 0x12000000, nullptr, 1); });
  }
  // The same for functors that are applied to vertices.
  Picture Points(twTriMesh& mesh, twPointFunc& f)
  {
    return Frame([&] { mesh.ForEachPoint(&f, 0, 0, 0x12000000, nullptr, 1); });
  }
  // As the mesh manager's walk hands a mesh to a mesh functor, in white
  // as the points pass draws.
  Picture WholeMesh(twTriMeshImpl& mesh, twMeshFunc& f)
  {
    return Frame([&] {
      glColor3f(1.0f, 1.0f, 1.0f);
      // Apply is called directly here, without a walk to fill in the functor, so its four fields
      // are set by hand before the call.
      f.app = &app_;
      f.mesh = &mesh;
      f.vertexSet = mesh.GetPointSetSlot(0);
      f.faceSet = mesh.GetTriSet();
      f.Apply(mesh.GetIndex());
    });
  }

  // Gives the vertices one common value, so that a face has a single colour and the place of the
  // probe does not matter. Rows of a table call it again on the same mesh, and the new value
  // replaces the old one.
  static void SetVertexFloats(twTriMesh& mesh, int id, float value)
  {
    twPointSet* v = mesh.GetPointSetSlot(0);
    v->CreateAttribute(id);
    for (int i = 0; i < v->GetNumElements(); ++i)
      v->SetValueFloat(id, i, value);
    // Announces the new values once, after the last write.
    v->MarkChanged();
  }

  // The cleared background; at a probe it means that nothing visible was drawn there.
  const Pixel kBlack{0, 0, 0};
  const Pixel kWhite{255, 255, 255};
  // Also the colour that selected faces take when a functor is given no highlight of its own.
  const Pixel kRed{255, 0, 0};
  const Pixel kBlue{0, 0, 255};

  // Declared ahead of the managers that keep its address, and so destroyed after them.
  RenderApp app_;
  RenderDataBase database_;
  twColorLUTs luts_;
  twDataBaseMgrImpl realDatabase_;
  twPointMgrImpl points_;
  OneViewDisplay display_;
  // Optional so that the context can be made in SetUp, where a failure can be asserted, and
  // dropped in TearDown before the other members go.
  std::optional<OffscreenFuncView> offscreen_;
  // Counts up within one test; a new fixture object starts again at 1.
  int nextIndex_ = 1;
};

// --- Float ramp and float range ---------------------------------------------------------------

TEST_F(FalseColourFuncTest, TheRampRunsFromBlueThroughWhiteToRed)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Above zero, green and blue fall as 1 - value; below zero, red and green fall as 1 + value. So
  // 0.5 gives 127.5, cut to 127, in the two falling channels. Values past either end stay at the
  // end colour, and a value that is not a number counts as zero.
  const struct {
    const char* name;
    float value;
    Pixel colour;
  } rows[] = {
      {"zero", 0.0f, {255, 255, 255}},      {"half", 0.5f, {255, 127, 127}},
      {"minus half", -0.5f, {127, 127, 255}}, {"one", 1.0f, {255, 0, 0}},
      {"beyond one", 7.0f, {255, 0, 0}},      {"minus one", -1.0f, {0, 0, 255}},
      {"below minus one", -3.0f, {0, 0, 255}}, {"not a number", nan, {255, 255, 255}},
      {"infinity", std::numeric_limits<float>::infinity(), {255, 0, 0}},
  };
  auto mesh = Square();
  for (const auto& row : rows) {
    SetVertexFloats(*mesh, 31, row.value);
    // A new functor for each row, so that nothing read for the previous value is carried over.
    theDrawFaceFloatFalseColorFunc ramp(31);
    EXPECT_EQ(Faces(*mesh, ramp).At(20, 40), row.colour) << row.name;
  }
}

// Attribute 75 is never created on this mesh, so there is nothing to colour by. The two probes
// cover one face each.
TEST_F(FalseColourFuncTest, TheRampSkipsAMeshWithoutTheValues)
{
  auto mesh = Square();
  theDrawFaceFloatFalseColorFunc ramp(75);
  const Picture picture = Faces(*mesh, ramp);
  EXPECT_EQ(picture.At(20, 40), kBlack);
  EXPECT_EQ(picture.At(40, 20), kBlack);
}

// The entry is (value - mean + 3 * deviation) / (6 * deviation) * 4095, cut to a whole number and
// held to 0..4095. For the mean itself that is 0.5 * 4095 = 2047.5, entry 2047.
TEST_F(FalseColourFuncTest, TheRangeSpreadsSixDeviationsOverTheTable)
{
  // The expected colours come from the table the functor reads through the application, so the
  // test checks the choice of entry and not the table's contents.
  const twVec3f* table = luts_.Get(0x80008);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    float mean, deviation, value;
    // In the rows without spread the mean of 10 plays no part: 0.25 * 4095 = 1023.75 gives entry
    // 1023. A deviation that is not a number is treated like a deviation of zero.
    int entry;
  } rows[] = {
      {"three deviations below", 0, 1, -3, 0},
      {"the mean", 0, 1, 0, 2047},
      {"three deviations above", 0, 1, 3, 4095},
      {"far below", 0, 1, -1e30f, 0},
      {"far above", 0, 1, 1e30f, 4095},
      {"not a number", 0, 1, nan, 0},
      // No spread: the value itself times 4095, clamped.
      {"no spread, 0.5", 10, 0, 0.5f, 2047},
      {"no spread, 20", 10, 0, 20, 4095},
      {"no spread, below zero", 10, 0, -3, 0},
      {"spread not a number", 10, nan, 0.25f, 1023},
  };
  auto mesh = Square();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (const auto& row : rows) {
    SetVertexFloats(*mesh, 52, row.value);
    // Parameter 4 is the mean and parameter 5 the deviation. They are set by hand because the
    // vertices share one value, whose true deviation would be zero in every row.
    vertices->SetAttributeParamFloat(52, 4, row.mean);
    vertices->SetAttributeParamFloat(52, 5, row.deviation);
    theDrawFaceFloatFalseColorRangeFunc range(52);
    EXPECT_TRUE(Near(Faces(*mesh, range).At(20, 40), Bytes(&table[row.entry].x))) << row.name;
  }
}

// Unlike the ramp, which leaves such a mesh out, the range functor still draws the faces, in
// white.
TEST_F(FalseColourFuncTest, TheRangeDrawsWhiteWithoutTheValues)
{
  auto mesh = Square();
  theDrawFaceFloatFalseColorRangeFunc range(53);
  EXPECT_EQ(Faces(*mesh, range).At(20, 40), kWhite);
}

// --- Normal colour and bounding-box height ------------------------------------------------------

TEST_F(FalseColourFuncTest, NormalsBecomeColoursAndSelectedFacesTheHighlight)
{
  // The normal (0, 0, 1) maps to (n + 1) / 2 per channel: 127.5, 127.5 and 255. The half may round
  // either way, hence Near for these colours and equality for the highlight.
  auto mesh = Square();
  mesh->GetTriSet()->SelectElement(1, false);
  theDrawFaceNormalColorFunc normals(true);
  Picture picture = Faces(*mesh, normals);
  // Face 0 is the lower right half, face 1 the upper left.
  EXPECT_TRUE(Near(picture.At(50, 10), {128, 128, 255}));
  EXPECT_EQ(picture.At(10, 50), kRed);

  // A colour passed as second argument takes the place of the red highlight.
  const uint8_t green[4] = {0, 255, 0, 255};
  theDrawFaceNormalColorFunc greenHighlight(true, green);
  EXPECT_EQ(Faces(*mesh, greenHighlight).At(10, 50), Pixel({0, 255, 0}));
  // With the highlight off, the selected face 1 is coloured by its normal like the other one.
  theDrawFaceNormalColorFunc plain(false);
  EXPECT_TRUE(Near(Faces(*mesh, plain).At(10, 50), {128, 128, 255}));
}

TEST_F(FalseColourFuncTest, HeightRunsFromTheFirstEntryAtTheBottomOfTheBoxToTheLastAtItsTop)
{
  const twVec3f* table = luts_.Get(0x80008);
  // Two separate squares side by side: the left one low, the right one
  // high along z.
  auto mesh = Make({{{-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0},
                     {0.1f, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f}, {0.1f, 1, 0.5f}},
                    {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}}});
  // Face 2 is the lower right half of the right square. The diagonal passes x = 0.9 at y = 0.78,
  // so (0.9, -0.5) is in face 2, while (0.6, 0.5) lies above the diagonal in face 3.
  mesh->GetTriSet()->SelectElement(2, false);
  // Axis 2 is z, and the box reaches from 0 to 0.5. The left square is at share 0 of that height
  // and the right one at share 1, which gives entries 0 and 4095. With false the selection has no
  // effect.
  theDrawFaceBBoxHeightFalseColorFunc height(2, false);
  Picture picture = Faces(*mesh, height);
  EXPECT_TRUE(Near(picture.AtPoint(-0.5f, 0), Bytes(&table[0].x)));
  EXPECT_TRUE(Near(picture.AtPoint(0.6f, 0.5f), Bytes(&table[4095].x)));
  EXPECT_TRUE(Near(picture.AtPoint(0.9f, -0.5f), Bytes(&table[4095].x)));

  theDrawFaceBBoxHeightFalseColorFunc highlighted(2, true);
  picture = Faces(*mesh, highlighted);
  EXPECT_EQ(picture.AtPoint(0.9f, -0.5f), kRed);  // face 2
  EXPECT_TRUE(Near(picture.AtPoint(0.6f, 0.5f), Bytes(&table[4095].x)));
}

// The box has no extent along z, so the share of the height would be 0 / 0. The rule for this case
// is entry 0, and it does not depend on where the square lies; z = 0.25 shows that.
TEST_F(FalseColourFuncTest, AFlatBoxTakesTheFirstEntry)
{
  const twVec3f* table = luts_.Get(0x80008);
  auto mesh = Square(0.25f);
  theDrawFaceBBoxHeightFalseColorFunc height(2, false);
  const Picture picture = Faces(*mesh, height);
  EXPECT_TRUE(Near(picture.At(20, 40), Bytes(&table[0].x)));
  EXPECT_TRUE(Near(picture.At(40, 20), Bytes(&table[0].x)));
}

// --- Layer bytes and layer masks ----------------------------------------------------------------

TEST_F(FalseColourFuncTest, EachLayerShowsItsOwnBytesInGrey)
{
  auto mesh = Square();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // A layer's bytes are in attribute 413 + layer, here 415 and 418. The two greys differ, so
  // reading the wrong layer would show.
  for (const auto& [layer, grey] : {std::pair{2, 40}, std::pair{5, 200}}) {
    ASSERT_TRUE(vertices->CreateAttribute(413 + layer));
    for (int i = 0; i < 4; ++i)
      vertices->SetValueUChar(413 + layer, i, static_cast<uint8_t>(grey));
  }
  // Layer 3 would be attribute 416, which this mesh does not have. Layers -1 and 61 are outside
  // the range the functor accepts. In these cases the faces are drawn white.
  const struct {
    const char* name;
    int layer;
    Pixel colour;
  } rows[] = {
      {"layer 2", 2, {40, 40, 40}},
      {"layer 5", 5, {200, 200, 200}},
      {"a layer without bytes", 3, {255, 255, 255}},
      {"no layer", -1, {255, 255, 255}},
      {"past the last layer", 61, {255, 255, 255}},
  };
  for (const auto& row : rows) {
    theDrawFaceLayerUCharFalseColorFunc bytes(413, row.layer);
    EXPECT_EQ(Faces(*mesh, bytes).At(20, 40), row.colour) << row.name;
  }
}

// The lowest set bit of the mask picks the colour, and the colours repeat after 27 layers: 28 - 27
// = 1, 40 - 27 = 13, 63 - 54 = 9. With layers 3 and 40 both set, 3 wins.
TEST_F(FalseColourFuncTest, AFaceTakesTheMosaicColourOfItsLowestLayer)
{
  const struct {
    const char* name;
    uint64_t mask;
    int entry;  // -1: the colour current before the walk
  } rows[] = {
      {"layer 0", 1, 0},
      {"layer 28", uint64_t(1) << 28, 1},
      {"layers 3 and 40", (uint64_t(1) << 3) | (uint64_t(1) << 40), 3},
      {"layer 40", uint64_t(1) << 40, 13},
      {"layer 63", uint64_t(1) << 63, 9},
      {"no layer", 0, -1},
  };
  auto mesh = Square();
  twTriSet* faces = mesh->GetTriSet();
  ASSERT_TRUE(faces->CreateAttribute(8));
  for (const auto& row : rows) {
    for (int f = 0; f < 2; ++f)
      faces->SetValueInt64(8, f, static_cast<int64_t>(row.mask));
    // The masks were rewritten in place, so the face set is told before the next walk.
    faces->MarkChanged();
    theDrawFaceLayerLong64MaskMosiacColorFunc mosaic(8);
    // Written out instead of calling Faces, because a face with an empty mask keeps the current
    // colour. Blue makes such a face visible, where the black set by Frame would look like the
    // background.
    const Picture picture = Frame([&] {
      glColor3f(0.0f, 0.0f, 1.0f);
      mesh->ForEachFace(&mosaic, 0, 0, 0x12000000, nullptr, 1);
    });
    const Pixel want = row.entry < 0 ? kBlue : Bytes(realDatabase_.GetDefaultColor(row.entry));
    EXPECT_TRUE(Near(picture.At(20, 40), want)) << row.name;
  }
}

// A missing mask attribute is a different case from a mask of zero: here the functor sets white
// itself, there it leaves the current colour alone.
TEST_F(FalseColourFuncTest, FacesWithoutLayerMasksAreWhite)
{
  auto mesh = Square();
  theDrawFaceLayerLong64MaskMosiacColorFunc mosaic(8);
  EXPECT_EQ(Faces(*mesh, mosaic).At(20, 40), kWhite);
}

// --- Colour plane and two planes -------------------------------------------------------------------

const float kColourA[3] = {0.0f, 0.0f, 0.4f};
// The two colours differ from each other and from black, so a pixel tells side A, side B and a gap
// apart. Being at namespace scope, they can be used in lambdas that capture nothing.
const float kColourB[3] = {0.4f, 0.0f, 0.0f};

// The distance to the plane is exactly zero, since 0.25 has an exact float value. Zero counts as
// the side of colour B, and turning the plane round, as the -z functor does, does not change that.
TEST_F(FalseColourFuncTest, AFaceLyingInThePlaneTakesColourB)
{
  auto mesh = Square(0.25f);
  theDrawColorPZPlaneFaceFunc positive(kColourA, kColourB, 0.25f);
  theDrawColorNZPlaneFaceFunc negative(kColourA, kColourB, 0.25f);
  theDrawColorPlaneFaceFunc general(twPlane3f({0, 0, 0.25f}, {0, 0, 1}), kColourA, kColourB);
  for (twFaceFunc* f : std::initializer_list<twFaceFunc*>{&positive, &negative, &general}) {
    const Picture picture = Faces(*mesh, *f);
    EXPECT_TRUE(Near(picture.At(20, 40), Bytes(kColourB)));
    EXPECT_TRUE(Near(picture.At(40, 20), Bytes(kColourB)));
  }
}

TEST_F(FalseColourFuncTest, ACrossingFaceSplitsAlongThePlaneWithoutAGap)
{
  // One corner alone on one side of x = 0, or two corners on it.
  const MeshShape oneLeft{{{-0.9f, 0, 0}, {0.9f, -0.9f, 0}, {0.9f, 0.9f, 0}}, {{0, 1, 2}}};
  // The mirrored case: the piece left of the plane is a quadrilateral here and a triangle in the
  // shape above, so both ways of cutting a face are covered.
  const MeshShape twoLeft{{{-0.9f, -0.9f, 0}, {0.9f, 0, 0}, {-0.9f, 0.9f, 0}}, {{0, 1, 2}}};
  const Pixel a = Bytes(kColourA), b = Bytes(kColourB);
  // A plane is given by a point on it and its normal. Colour B belongs to the side the normal
  // points to, and so the -x rows expect the two colours the other way round.
  const twPlane3f xPlane({0, 0, 0}, {1, 0, 0});
  const struct {
    const char* name;
    const MeshShape* shape;
    // A factory, as the rows use different functor classes.
    std::function<std::unique_ptr<twFaceFunc>()> make;
    Pixel left, right;
  } rows[] = {
      {"+x, one corner", &oneLeft, [] { return std::make_unique<theDrawColorPXPlaneFaceFunc>(kColourA, kColourB, 0.0f); }, a, b},
      {"+x, two corners", &twoLeft, [] { return std::make_unique<theDrawColorPXPlaneFaceFunc>(kColourA, kColourB, 0.0f); }, a, b},
      {"-x, one corner", &oneLeft, [] { return std::make_unique<theDrawColorNXPlaneFaceFunc>(kColourA, kColourB, 0.0f); }, b, a},
      {"-x, two corners", &twoLeft, [] { return std::make_unique<theDrawColorNXPlaneFaceFunc>(kColourA, kColourB, 0.0f); }, b, a},
      {"plane, one corner", &oneLeft, [&] { return std::make_unique<theDrawColorPlaneFaceFunc>(xPlane, kColourA, kColourB); }, a, b},
      {"plane, two corners", &twoLeft, [&] { return std::make_unique<theDrawColorPlaneFaceFunc>(xPlane, kColourA, kColourB); }, a, b},
  };
  for (const auto& row : rows) {
    auto mesh = Make(*row.shape);
    auto f = row.make();
    const Picture picture = Faces(*mesh, *f);
    EXPECT_TRUE(Near(picture.AtPoint(-0.5f, 0.0f), row.left)) << row.name;
    EXPECT_TRUE(Near(picture.AtPoint(0.5f, 0.0f), row.right)) << row.name;
    // Every row of the triangle is one run of the two colours, left colour
    // first: nothing of the background shows between its ends.
    for (int y = 8; y < kSize - 8; ++y) {
      // The first and last drawn pixel of this row of the picture. The loop leaves out eight rows
      // at the bottom and top, where the triangle narrows to its tips or is absent.
      int first = -1, last = -1;
      for (int x = 0; x < kSize; ++x)
        if (picture.At(x, y) != kBlack) {
          first = first < 0 ? x : first;
          last = x;
        }
      if (first < 0)
        continue;
      // Becomes true at the first pixel of the right colour; a left pixel after that fails the
      // row. Rows that touch one side of the plane only pass as well, as they hold a single
      // colour.
      bool right = false;
      for (int x = first; x <= last; ++x) {
        const Pixel p = picture.At(x, y);
        const bool isLeft = Near(p, row.left), isRight = Near(p, row.right);
        // A background pixel between the ends is near neither colour, so a gap along the cut is
        // caught here.
        ASSERT_TRUE(isLeft || isRight) << row.name << " at (" << x << ", " << y << ")";
        ASSERT_FALSE(right && isLeft) << row.name << " at (" << x << ", " << y << ")";
        right = right || (isRight && !isLeft);
      }
    }
  }
}

TEST_F(FalseColourFuncTest, TwoPlanesLeaveAGapWhereAFaceCrossesOne)
{
  // Eight columns of squares a quarter wide; the planes at -0.6 and 0.6
  // cross the second and the seventh column.
  MeshShape grid = MeshShapes::Grid(8);
  // Grid coordinates 0 to 8 become -1 to 1. The second column then spans -0.75 to -0.5 and the
  // seventh 0.5 to 0.75, and the planes run through the inside of these columns, not along an
  // edge.
  for (twVec3f& p : grid.points)
    p = {p.x * 0.25f - 1.0f, p.y * 0.25f - 1.0f, 0.0f};
  auto mesh = Make(grid);
  const Pixel a = Bytes(kColourA), b = Bytes(kColourB);
  // The -x functor takes its planes in the opposite order, 0.6 before -0.6. The three rows
  // describe the same two planes and must give the same picture at the probes.
  const struct {
    const char* name;
    std::function<std::unique_ptr<twFaceFunc>()> make;
  } rows[] = {
      {"+x", [] { return std::make_unique<theDrawColorPXTwoPlaneFaceFunc>(kColourA, kColourB, -0.6f, 0.6f); }},
      {"-x", [] { return std::make_unique<theDrawColorNXTwoPlaneFaceFunc>(kColourA, kColourB, 0.6f, -0.6f); }},
      {"planes", [] {
         return std::make_unique<theDrawColorTwoPlaneFaceFunc>(twPlane3f({-0.6f, 0, 0}, {1, 0, 0}),
                                                               twPlane3f({0.6f, 0, 0}, {1, 0, 0}), kColourA, kColourB);
       }},
  };
  for (const auto& row : rows) {
    auto f = row.make();
    const Picture picture = Faces(*mesh, *f);
    // Colour A lies outside the pair of planes and colour B between them. A face crossed by a
    // plane is left out here, where the functors with one plane would split it.
    EXPECT_TRUE(Near(picture.AtPoint(-0.9f, 0.1f), a)) << row.name;
    EXPECT_EQ(picture.AtPoint(-0.6f, 0.1f), kBlack) << row.name;
    EXPECT_TRUE(Near(picture.AtPoint(0.1f, 0.1f), b)) << row.name;
    EXPECT_EQ(picture.AtPoint(0.6f, 0.1f), kBlack) << row.name;
    EXPECT_TRUE(Near(picture.AtPoint(0.9f, 0.1f), a)) << row.name;
  }
}

// --- Parting -----------------------------------------------------------------------------------------

TEST_F(FalseColourFuncTest, PartingColoursFacesByTheirLeanAgainstTheDirection)
{
  // The faces' normal is (0, 0, 1), so the z of the direction is the cosine that decides. A cosine
  // of 0.05 is within the default tolerance and 0.141 is outside it. Inside the tolerance yellow
  // marks the positive side, and cyan the negative side together with exactly zero.
  auto mesh = Square();
  const struct {
    const char* name;
    float direction[3];
    Pixel colour;
  } rows[] = {
      {"facing along", {0, 0, 1}, {255, 0, 0}},
      {"facing against", {0, 0, -1}, {0, 0, 255}},
      {"perpendicular", {1, 0, 0}, {0, 255, 255}},
      {"nearly perpendicular, along", {0.9987f, 0, 0.05f}, {255, 255, 0}},
      {"nearly perpendicular, against", {0.9987f, 0, -0.05f}, {0, 255, 255}},
      {"just past the tolerance", {0.99f, 0, 0.141f}, {255, 0, 0}},
  };
  for (const auto& row : rows) {
    theDrawFacePartingColorFunc parting(row.direction);
    EXPECT_EQ(Faces(*mesh, parting).At(20, 40), row.colour) << row.name;
  }
}

// --- Overlays ------------------------------------------------------------------------------------------

TEST_F(FalseColourFuncTest, LockDotsShowOnVerticesFacingTheViewer)
{
  // Vertices on pixel centres; vertex 2 is locked.
  const float l = CentreOf(16), r = CentreOf(48);
  // Pixels 16 and 48 are at -0.484375 and 0.515625. With the vertices on centres, a dot covers the
  // probed pixel without depending on how GL rounds at a pixel's edge.
  auto mesh = Make({{{l, l, 0}, {r, l, 0}, {r, r, 0}, {l, r, 0}}, {{0, 1, 2}, {0, 2, 3}}});
  mesh->GetPointSetSlot(0)->SetElementLocked(2, true);
  // The direction is the one the viewer looks in. The normals point along +z, so vertices face the
  // viewer when the direction is -z.
  const double towards[3] = {0, 0, -1}, away[3] = {0, 0, 1};

  thePointLockRenderFunc dots(0, towards);
  Picture picture = Points(*mesh, dots);
  // Yellow marks a vertex that is free and red the locked one. The middle of the square stays
  // black, since the functor draws dots and no faces.
  EXPECT_EQ(picture.At(16, 16), Pixel({255, 255, 0}));
  EXPECT_EQ(picture.At(48, 48), kRed);
  EXPECT_EQ(picture.At(32, 32), kBlack);
  // The point size is GL state that outlives the walk, so GL's default of 1 must be in force again
  // for whatever is drawn next.
  float size = 0;
  glGetFloatv(GL_POINT_SIZE, &size);
  EXPECT_EQ(size, 1.0f);

  // With the direction reversed the same vertices face away, and neither the free nor the locked
  // ones show.
  thePointLockRenderFunc hidden(0, away);
  picture = Points(*mesh, hidden);
  EXPECT_EQ(picture.At(16, 16), kBlack);
  EXPECT_EQ(picture.At(48, 48), kBlack);
}

TEST_F(FalseColourFuncTest, OverlaysFollowTheGeometrySource)
{
  // The alternate positions (vertex attribute 28) lie half a picture to
  // the left of the vertex positions.
  const auto withAlternatePositions = [](twTriMesh& mesh) {
    // The attribute is filled from the vertex positions themselves, which stay as they are. A
    // shift of -1 is 32 pixels.
    twPointSet* vertices = mesh.GetPointSetSlot(0);
    ASSERT_TRUE(vertices->CreateAttribute(28));
    for (int i = 0; i < vertices->GetNumElements(); ++i) {
      const twVec3f p = *vertices->GetPoint(i);
      vertices->SetValueVec3f(28, i, {p.x - 1.0f, p.y, p.z});
    }
  };
  // Placed in the right half so that the shifted copy is still inside the picture: pixel 36 moves
  // to 4, and 60 to 28.
  const float l = CentreOf(36), r = CentreOf(60);
  auto flat = Make({{{l, l, 0}, {r, l, 0}, {r, r, 0}, {l, r, 0}}, {{0, 1, 2}, {0, 2, 3}}});
  withAlternatePositions(*flat);
  // Face normals along +x show as lines from the face centres.
  const float a = CentreOf(40);
  auto standing = StandingSquare(a, CentreOf(16), CentreOf(48));
  withAlternatePositions(*standing);
  // The tolerance sets the length of the normal lines; 0.25 is 8 pixels.
  standing->SetTolerance(0.25f);

  const double towards[3] = {0, 0, -1};
  // Source 0 reads the vertex positions and source 1 attribute 28. For 5 and 6 the overlays draw
  // nothing, and the shift in those rows is not used.
  const struct {
    int source;
    bool drawn;
    float shift;  // of the source's positions
  } rows[] = {{0, true, 0.0f}, {1, true, -1.0f}, {5, false, 0}, {6, false, 0}};
  // The reference for sources that draw nothing: the whole picture is compared with it, not a
  // single probe.
  const Picture empty = Frame([] {});
  for (const auto& row : rows) {
    thePointLockRenderFunc dots(row.source, towards);
    const Picture picture = Points(*flat, dots);
    if (row.drawn)
      EXPECT_EQ(picture.At(PixelOf(l + row.shift), 36), Pixel({255, 255, 0})) << "source " << row.source;
    else
      EXPECT_EQ(picture, empty) << "source " << row.source;

    theDrawFaceNormalFunc normals(row.source);
    const Picture lines = Frame([&] {
      glColor3f(1, 1, 1);
      standing->ForEachFace(&normals, 0, 0, 0x12000000, nullptr, 1);
    });
    // Counts the pixels of the lines. The bounds alone would hold for an empty picture too, so the
    // count afterwards shows whether there were lines.
    int lit = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        if (lines.At(x, y) == kBlack)
          continue;
        ++lit;
        // For source 0 the lines must stay within pixels 39 to 49, for source 1 within 7 to 17,
        // one pixel of rounding included. The ranges do not overlap, so lines from the wrong
        // positions fail.
        EXPECT_GE(x, PixelOf(a + row.shift) - 1) << "source " << row.source;
        EXPECT_LE(x, PixelOf(a + row.shift + 0.25f) + 1) << "source " << row.source;
      }
    EXPECT_EQ(lit > 0, row.drawn) << "source " << row.source;
  }
}

TEST_F(FalseColourFuncTest, VertexNormalsAreLinesOfTheTolerancesLength)
{
  // Two of the four vertices project onto the same pixel, since the square is seen edge on. Its
  // normals run to the right across the picture from x = 0.
  auto mesh = StandingSquare(0.0f, CentreOf(16), CentreOf(48));
  mesh->SetTolerance(0.5f);
  thePointNormalRenderFunc normals(0, 1.0f);
  // White is set inside the walk because Frame leaves black as the current colour, and the lines
  // are expected in white.
  const Picture picture = Frame([&] {
    glColor3f(1, 1, 1);
    mesh->ForEachPoint(&normals, 0, 0, 0x12000000, nullptr, 1);
  });
  // The lines reach from 0 to 0.5, so 0.25 is on them, 0.6 is past their end, and -0.25 is on the
  // side the normals point away from.
  EXPECT_EQ(picture.At(PixelOf(0.25f), 16), kWhite);
  EXPECT_EQ(picture.At(PixelOf(0.25f), 48), kWhite);
  EXPECT_EQ(picture.At(PixelOf(0.6f), 16), kBlack);
  EXPECT_EQ(picture.At(PixelOf(-0.25f), 16), kBlack);
}

TEST_F(FalseColourFuncTest, PointsStrictlyNearerThanTheToleranceAreDrawnOnThePlane)
{
  // The plane x = c; the tolerance is the distance of the second vertex.
  const float c = CentreOf(32);
  auto mesh = Make({{{0.2f, CentreOf(16), 0}, {0.5f, CentreOf(32), 0}, {-0.8f, CentreOf(48), 0}}, {{0, 1, 2}}});
  const twPlane3f plane({c, 0, 0}, {1, 0, 0});
  const float tolerance = 0.5f - c;

  // With true, a vertex within the tolerance is drawn at its foot on the plane. The first vertex
  // is 0.184 away and moves from x = 0.2 to pixel 32; the third is 0.816 away and is left out.
  theDrawPointOnPlaneFunc projected(plane, tolerance, true);
  Picture picture = WholeMesh(*mesh, projected);
  // Counts colour bytes and not pixels, so one white pixel gives 3.
  int lit = 0;
  for (uint8_t byte : picture.rgb)
    lit += byte != 0;
  EXPECT_EQ(picture.At(32, 16), kWhite);
  EXPECT_EQ(lit, 3);  // that one pixel: the vertex at the tolerance is left out

  // With false the same vertex is chosen but drawn where it is, at pixel 38.
  theDrawPointOnPlaneFunc unmoved(plane, tolerance, false);
  picture = WholeMesh(*mesh, unmoved);
  EXPECT_EQ(picture.At(PixelOf(0.2f), 16), kWhite);
  EXPECT_EQ(picture.At(32, 16), kBlack);
}

// --- Kept drawings -----------------------------------------------------------------------------------------

// A mesh with every value the face functors read: heights, values, layer
// bytes and masks varying over it, and two selected faces.
class FalseColourKeptDrawingTest : public FalseColourFuncTest {
protected:
  void SetUp() override
  {
    FalseColourFuncTest::SetUp();
    // Grid coordinates 0 to 6 become -1 to 1, shrunk by 0.95 to leave a border. The height 0.3 * x
    // * y bends the sheet, so normals and heights vary from face to face.
    MeshShape grid = MeshShapes::Grid(6);
    for (twVec3f& p : grid.points) {
      const float x = p.x / 3.0f - 1.0f, y = p.y / 3.0f - 1.0f;
      p = {x * 0.95f, y * 0.95f, 0.3f * x * y};
    }
    mesh_ = Make(grid);
    twPointSet* v = mesh_->GetPointSetSlot(0);
    // 31 feeds the ramp, 52 the range and 415 is layer 2 of the byte layers that start at 413.
    for (int id : {31, 52, 415})
      v->CreateAttribute(id);
    for (int i = 0; i < v->GetNumElements(); ++i) {
      const twVec3f p = *v->GetPoint(i);
      // Reaches 1.3 * 0.95 = 1.235, so both ends of the ramp are clamped somewhere on the mesh.
      v->SetValueFloat(31, i, 1.3f * p.x);
      v->SetValueFloat(52, i, p.y);
      // The product wraps at 256: vertex 37 gives 259, stored as 3.
      v->SetValueUChar(415, i, static_cast<uint8_t>(i * 7));
    }
    // Mean 0.1 and deviation 0.3 spread the table over -0.8 to 1.0, so the lowest vertices, at
    // -0.95, fall below it.
    v->SetAttributeParamFloat(52, 4, 0.1f);
    v->SetAttributeParamFloat(52, 5, 0.3f);
    twTriSet* faces = mesh_->GetTriSet();
    faces->CreateAttribute(8);
    // Every fifth face has no layer. The remainder keeps the shift below 64, so face 66 takes bit
    // 2.
    for (int f = 0; f < faces->GetNumElements(); ++f)
      faces->SetValueInt64(8, f, f % 5 == 0 ? 0 : int64_t(1) << (f % 64));
    faces->SelectElement(3, false);
    faces->SelectElement(20, false);
    v->MarkChanged();
    faces->MarkChanged();
  }

  struct Row {
    const char* name;
    // Makes a new functor for each drawing, so the cache must recognise a kept drawing by what the
    // functor stands for and not by its address.
    std::function<std::unique_ptr<twFaceFunc>()> make;
  };
  // The order matters: a test compares the pictures of neighbouring rows and expects them to
  // differ. Put a new row beside one that it differs from visibly.
  static std::vector<Row> Functors()
  {
    // Static, because the factories run after this function has returned and use these arrays
    // without capturing them. The planes below are locals and are captured by value instead.
    static const float direction[3] = {0.0f, 0.6f, 0.8f};
    static const float other[3] = {0.6f, 0.0f, -0.8f};
    static const uint8_t green[4] = {0, 255, 0, 255};
    const twPlane3f tilted({0.1f, 0, 0}, twVec3f(1, 1, 0).Normalized());
    const twPlane3f second({-0.3f, 0, 0}, twVec3f(1, 0.2f, 0).Normalized());
    // Rows for layer 3 and for the masks of attribute 9 have no data on this mesh. They put the
    // white fallback through the cache as well.
    return {
        {"ramp", [] { return std::make_unique<theDrawFaceFloatFalseColorFunc>(31); }},
        {"ramp of another attribute", [] { return std::make_unique<theDrawFaceFloatFalseColorFunc>(52); }},
        {"range", [] { return std::make_unique<theDrawFaceFloatFalseColorRangeFunc>(52); }},
        {"range of another attribute", [] { return std::make_unique<theDrawFaceFloatFalseColorRangeFunc>(31); }},
        {"normal colour", [] { return std::make_unique<theDrawFaceNormalColorFunc>(true); }},
        {"normal colour, green highlight", [] { return std::make_unique<theDrawFaceNormalColorFunc>(true, green); }},
        {"normal colour, no highlight", [] { return std::make_unique<theDrawFaceNormalColorFunc>(false); }},
        {"height along z", [] { return std::make_unique<theDrawFaceBBoxHeightFalseColorFunc>(2, true); }},
        {"height along x", [] { return std::make_unique<theDrawFaceBBoxHeightFalseColorFunc>(0, true); }},
        {"height, no highlight", [] { return std::make_unique<theDrawFaceBBoxHeightFalseColorFunc>(0, false); }},
        {"layer 2", [] { return std::make_unique<theDrawFaceLayerUCharFalseColorFunc>(413, 2); }},
        {"layer 3", [] { return std::make_unique<theDrawFaceLayerUCharFalseColorFunc>(413, 3); }},
        {"mosaic", [] { return std::make_unique<theDrawFaceLayerLong64MaskMosiacColorFunc>(8); }},
        {"mosaic of no masks", [] { return std::make_unique<theDrawFaceLayerLong64MaskMosiacColorFunc>(9); }},
        {"+x plane", [] { return std::make_unique<theDrawColorPXPlaneFaceFunc>(kColourA, kColourB, 0.1f); }},
        {"+x plane, colours swapped", [] { return std::make_unique<theDrawColorPXPlaneFaceFunc>(kColourB, kColourA, 0.1f); }},
        {"+x plane elsewhere", [] { return std::make_unique<theDrawColorPXPlaneFaceFunc>(kColourA, kColourB, -0.4f); }},
        {"-x plane", [] { return std::make_unique<theDrawColorNXPlaneFaceFunc>(kColourA, kColourB, -0.4f); }},
        {"+y plane", [] { return std::make_unique<theDrawColorPYPlaneFaceFunc>(kColourA, kColourB, 0.1f); }},
        {"tilted plane", [=] { return std::make_unique<theDrawColorPlaneFaceFunc>(tilted, kColourA, kColourB); }},
        {"other plane", [=] { return std::make_unique<theDrawColorPlaneFaceFunc>(second, kColourA, kColourB); }},
        {"two planes", [] { return std::make_unique<theDrawColorPXTwoPlaneFaceFunc>(kColourA, kColourB, -0.4f, 0.4f); }},
        {"two planes further", [] { return std::make_unique<theDrawColorPXTwoPlaneFaceFunc>(kColourA, kColourB, -0.4f, 0.7f); }},
        {"two general planes", [=] { return std::make_unique<theDrawColorTwoPlaneFaceFunc>(second, tilted, kColourA, kColourB); }},
        {"parting", [] { return std::make_unique<theDrawFacePartingColorFunc>(direction); }},
        {"parting, other direction", [] { return std::make_unique<theDrawFacePartingColorFunc>(other); }},
        {"parting, wide tolerance", [] { return std::make_unique<theDrawFacePartingColorFunc>(direction, 0.9f); }},
    };
  }

  // The functor lives for one drawing only, so a drawing the cache keeps must not depend on it
  // afterwards.
  Picture Draw(const Row& row)
  {
    auto f = row.make();
    return Faces(*mesh_, *f);
  }

  std::unique_ptr<twTriMeshImpl> mesh_;
};

TEST_F(FalseColourKeptDrawingTest, KeptAndRecordedDrawingsMatchTheDirectOnes)
{
  // The reference pictures, taken while SetUp's Direct mode is still in force.
  std::vector<Picture> direct;
  for (const Row& row : Functors())
    direct.push_back(Draw(row));

  cache().SetMode(twRenderCache::Mode::Cached);
  cache().SetVerification(true);
  // Starts the count after the reference drawings, so the numbers below cover the cached part
  // alone.
  cache().ResetCounters();
  const std::vector<Row> rows = Functors();
  for (size_t i = 0; i < rows.size(); ++i) {
    // The first drawing of a row has to be recorded, and the second is answered from the cache.
    // Both must equal the direct picture exactly.
    EXPECT_EQ(Draw(rows[i]), direct[i]) << rows[i].name << ", recorded";
    EXPECT_EQ(Draw(rows[i]), direct[i]) << rows[i].name << ", kept";
  }
  const twRenderCache::Counters counters = cache().GetCounters();
  // One build per row also shows that no two rows share a drawing: a shared one would give fewer
  // builds and more hits.
  EXPECT_EQ(counters.builds, rows.size());
  EXPECT_EQ(counters.hits, rows.size());
  EXPECT_EQ(counters.mismatches, 0u);
}

TEST_F(FalseColourKeptDrawingTest, EveryParameterNamesItsOwnDrawing)
{
  std::vector<Picture> direct;
  for (const Row& row : Functors())
    direct.push_back(Draw(row));
  const std::vector<Row> rows = Functors();
  // Each row differs from its neighbour in one parameter, and in pixels.
  for (size_t i = 0; i + 1 < rows.size(); ++i)
    EXPECT_NE(direct[i], direct[i + 1]) << rows[i].name << " / " << rows[i + 1].name;

  // Drawn one after the other while the cache keeps them, each row still
  // shows its own picture, also when its drawing is taken from the cache.
  cache().SetMode(twRenderCache::Mode::Cached);
  // The first round records the rows in turn and the second draws them from the cache. If the key
  // left out a parameter, a row would show the picture of another row.
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(Draw(rows[i]), direct[i]) << rows[i].name << ", round " << round;
}

// The drawing is recorded with mean 0.1 and then asked for again with mean -0.5, by a functor with
// the same attribute number. The old drawing must not be used.
TEST_F(FalseColourKeptDrawingTest, AChangedValueIsDrawnAfresh)
{
  cache().SetMode(twRenderCache::Mode::Cached);
  theDrawFaceFloatFalseColorRangeFunc before(52);
  const Picture first = Faces(*mesh_, before);
  twPointSet* v = mesh_->GetPointSetSlot(0);
  // The statistics alone move: the picture follows.
  v->SetAttributeParamFloat(52, 4, -0.5f);
  // No MarkChanged comes before this, so setting the parameter must be enough to make the kept
  // drawing outdated.
  theDrawFaceFloatFalseColorRangeFunc after(52);
  const Picture second = Faces(*mesh_, after);
  EXPECT_NE(first, second);
  // Drawing the same state without the cache shows that the second picture is the right one, not
  // merely a different one.
  cache().SetMode(twRenderCache::Mode::Direct);
  theDrawFaceFloatFalseColorRangeFunc direct(52);
  EXPECT_EQ(Faces(*mesh_, direct), second);
}

}  // namespace
