// The attribute smoothers applied directly to the host's meshes, one walk
// at a time, and the tables by which the two smoothing tasks choose them.

#include "MeshTaskHost.h"
#include "MeshTaskShapes.h"
#include "theLaplacianLayerSpreadSmoothUVFunc.h"
#include "theLaplacianSmoothColorRGBFunc.h"
#include "theLaplacianSmoothFunc.h"
#include "theLaplacianSmoothLockZeroAllLayerFunc.h"
#include "theLaplacianSmoothLockZeroFunc.h"
#include "theLaplacianSmoothPointNormalFunc.h"
#include "theWeightLaplacianLayerSpreadSmoothUVFunc.h"
#include "theWeightLaplacianSmoothColorIntensityFunc.h"
#include "theWeightLaplacianSmoothColorRGBFunc.h"
#include "theWeightLaplacianSmoothFunc.h"
#include "theWeightLaplacianSmoothLockZeroFunc.h"
#include "theWeightLaplacianSmoothPointNormalFunc.h"
#include "twAppImpl.h"
#include "twAttributeIds.h"
#include "twAttributeSmootherFactory.h"
#include "twPointSet.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSmoothMeshAttribute.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using twVertexAttr::kColours;
using twVertexAttr::kWeights;
// First attribute ids of three families. Where a smoother takes a layer, the layer's number is
// added to the first id: layer 1 of the layer weights is attribute 414, and layer 2 of the second
// UV family is 476.
constexpr int kUV = 352;
constexpr int kUVB = 474;
constexpr int kLayerWeights = 413;

using Colour = std::array<uint8_t, 4>;

// Holds one host and the mesh under test. A mesh must be made before anything else here is used,
// because the walk, the locks and the accessors all go through mesh_ and vertices_. An attribute
// must also be created before its values are read or written, as the accessors only hand out its
// storage.
class AttributeSmoother : public ::testing::Test {
protected:
  // A flat (n x n)-quad grid; the vertex at (x, y) has index y (n + 1) + x.
  twTriMesh* Grid(int n)
  {
    // Vertices are looked up only if the mesh was made. On failure both pointers are null, and the
    // tests stop at their ASSERT_NE on the returned mesh.
    mesh_ = host_.AddMesh(1, MeshShapes::Grid(n));
    vertices_ = mesh_ ? mesh_->GetPointSetSlot(0) : nullptr;
    return mesh_;
  }

  // One pass over every unlocked vertex of the mesh.
  bool Walk(theSmoother& smoother, int passes = 1)
  {
    // The application is set before every walk, so a smoother built directly by a test, without a
    // task, can reach the host's settings. The test of the outer rings depends on this for its
    // flag.
    smoother.app = &host_.App();
    return mesh_->ForEachPoint(&smoother, 1, 0, twTypeCode::kMeshes, nullptr, passes);
  }

  // Every vertex but `vertex` locked, so that one vertex is smoothed
  // against neighbours that stay as they are.
  void OnlyMove(int vertex)
  {
    // Rewrites the lock of every vertex, not just the one named, so a later call with another
    // vertex locks the earlier one again.
    for (int i = 0; i < vertices_->GetNumElements(); ++i)
      vertices_->SetElementLocked(i, i != vertex);
  }

  void SetColour(int i, Colour c) { std::memcpy(ColourAt(i), c.data(), 4); }
  Colour GetColour(int i)
  {
    Colour c;
    std::memcpy(c.data(), ColourAt(i), 4);
    return c;
  }
  // A colour is four bytes, so vertex i starts at byte 4 * i. The pointer goes straight into the
  // attribute's storage, and a write through it is what the next walk reads.
  uint8_t* ColourAt(int i) { return static_cast<uint8_t*>(vertices_->GetAttributeData(kColours)) + 4 * i; }

  float* Floats(int id) { return vertices_->GetAttributeArrayFloat(id); }
  twVec2f* UVs(int id) { return vertices_->GetAttributeArrayVec2f(id); }
  uint8_t* Bytes(int id) { return vertices_->GetAttributeArrayUChar(id); }

  MeshTaskHost host_;
  twTriMesh* mesh_ = nullptr;
  twPointSet* vertices_ = nullptr;
};

// --- Normals ----------------------------------------------------------------

TEST_F(AttributeSmoother, NormalsWithFullStepTakeTheirRingMeanAsMovedSoFarAndStayUnnormalised)
{
  mesh_ = host_.AddMesh(1, MeshTaskShapes::Sphere(1.0f, 6, 8));
  ASSERT_NE(mesh_, nullptr);
  vertices_ = mesh_->GetPointSetSlot(0);
  ASSERT_TRUE(vertices_->HasNormals(0));

  // The expectation, vertex by vertex in walk order, from the mesh's own
  // rings.
  const int n = vertices_->GetNumElements();
  // One array serves as both source and result. When vertex v is computed, its neighbours with
  // lower indices already hold their new normals and those with higher indices still hold the old
  // ones, just as in a walk that writes in place. A separate result array would give other
  // numbers.
  std::vector<twVec3f> expected(n);
  for (int i = 0; i < n; ++i)
    expected[i] = vertices_->GetNormal(i, 0);
  for (int v = 0; v < n; ++v) {
    const std::vector<int> ring = mesh_->GetVertexNeighbours(v);
    twVec3f mean;
    for (const int q : ring)
      mean += expected[q];
    // With a step of 1 the vertex's own normal cancels out, as n + 1 (mean - n) is the mean.
    // Dividing by the ring's size does not bring the length back to one.
    expected[v] = mean / static_cast<float>(ring.size());
  }

  theLaplacianSmoothPointNormalFunc smoother(1.0f);
  ASSERT_TRUE(Walk(smoother));
  bool shortened = false;
  for (int v = 0; v < n; ++v) {
    const twVec3f got = vertices_->GetNormal(v, 0);
    EXPECT_NEAR(got.x, expected[v].x, 1e-6f) << v;
    EXPECT_NEAR(got.y, expected[v].y, 1e-6f) << v;
    EXPECT_NEAR(got.z, expected[v].z, 1e-6f) << v;
    // One shortened normal is enough, so the result is gathered over all vertices. The mean of
    // unit vectors that point in different directions is shorter than one, and the limit 0.999
    // keeps rounding from counting as shortening.
    shortened |= std::sqrt(got.x * got.x + got.y * got.y + got.z * got.z) < 0.999f;
  }
  EXPECT_TRUE(shortened) << "the mean of unit normals is stored as it is";
}

TEST_F(AttributeSmoother, WeightedNormalsScaleTheStepByTheWeightOrTakeTheFullStepWithout)
{
  ASSERT_NE(Grid(2), nullptr);
  // The middle vertex (1, 1) of the 3 x 3 vertices, at 1 * 3 + 1 = 4. The other tests on this grid
  // use the same one because it has a complete ring.
  const int centre = 4;
  OnlyMove(centre);
  for (int i = 0; i < 9; ++i) {
    const twVec3f up{0.0f, 0.0f, 1.0f};
    vertices_->SetNormal(i, &up);
  }
  const twVec3f tilted{1.0f, 0.0f, 0.0f};
  vertices_->SetNormal(centre, &tilted);
  ASSERT_TRUE(vertices_->CreateAttribute(kWeights));

  // With weight 0.5 the normal goes half the way, (1, 0, 0) + 0.5 ((0, 0, 1) - (1, 0, 0)) = (0.5,
  // 0, 0.5), and with weight 0 it stays. The last row still stores a weight of 0 at the vertex.
  // Reaching (0, 0, 1) therefore shows that attribute -1 means no weight is read at all.
  struct Case {
    int weightAttribute;
    float weight;
    twVec3f expected;
  } cases[] = {
      {kWeights, 0.5f, {0.5f, 0.0f, 0.5f}},
      {kWeights, 0.0f, {1.0f, 0.0f, 0.0f}},
      {-1, 0.0f, {0.0f, 0.0f, 1.0f}},  // no weights: the full step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weightAttribute);
    // Every case writes the centre again, as the walk before has replaced its normal. The ring is
    // locked and keeps its value through all cases.
    vertices_->SetNormal(centre, &tilted);
    Floats(kWeights)[centre] = c.weight;
    theWeightLaplacianSmoothPointNormalFunc smoother(c.weightAttribute, 1.0f);
    ASSERT_TRUE(Walk(smoother));
    const twVec3f got = vertices_->GetNormal(centre, 0);
    EXPECT_FLOAT_EQ(got.x, c.expected.x);
    EXPECT_FLOAT_EQ(got.y, c.expected.y);
    EXPECT_FLOAT_EQ(got.z, c.expected.z);
  }
}

// --- Float and UV fields ------------------------------------------------------

TEST_F(AttributeSmoother, WeightFieldSmoothedByItselfUsesTheWeightItHadBeforeTheStep)
{
  ASSERT_NE(Grid(2), nullptr);
  const int centre = 4;
  OnlyMove(centre);
  ASSERT_TRUE(vertices_->CreateAttribute(kWeights));
  for (int i = 0; i < 9; ++i)
    Floats(kWeights)[i] = 1.0f;
  Floats(kWeights)[centre] = 0.5f;

  // The same attribute is passed as the values to smooth and as the weights, so the weight has to
  // be read before the new value is written over it.
  theWeightLaplacianSmoothFunc<float, float> smoother(kWeights, kWeights, 1.0f);
  ASSERT_TRUE(Walk(smoother));
  // 0.5 + 0.5 (1 - 0.5)
  EXPECT_FLOAT_EQ(Floats(kWeights)[centre], 0.75f);
}

TEST_F(AttributeSmoother, UVLayerMovesByTheWeightedStepTowardItsRingMean)
{
  ASSERT_NE(Grid(2), nullptr);
  const int centre = 4;
  OnlyMove(centre);
  ASSERT_TRUE(vertices_->CreateAttribute(kWeights));
  ASSERT_TRUE(vertices_->CreateAttribute(kUV));
  for (int i = 0; i < 9; ++i)
    UVs(kUV)[i] = {0.8f, 0.4f};
  UVs(kUV)[centre] = {0.0f, 0.0f};

  // Weight 0.25 and step 1 carry the centre a quarter of the way from (0, 0) to the ring's (0.8,
  // 0.4), which gives (0.2, 0.1).
  Floats(kWeights)[centre] = 0.25f;
  theWeightLaplacianSmoothFunc<twVec2f, twVec2f> weighted(kUV, kWeights, 1.0f);
  ASSERT_TRUE(Walk(weighted));
  EXPECT_FLOAT_EQ(UVs(kUV)[centre].x, 0.2f);
  EXPECT_FLOAT_EQ(UVs(kUV)[centre].y, 0.1f);

  // This walk starts from the result of the last one. Half the way from (0.2, 0.1) to (0.8, 0.4)
  // is (0.5, 0.25), and the stored weight plays no part in it.
  theLaplacianSmoothFunc<twVec2f, twVec2f> plain(kUV, 0.5f);
  ASSERT_TRUE(Walk(plain));
  EXPECT_FLOAT_EQ(UVs(kUV)[centre].x, 0.5f);
  EXPECT_FLOAT_EQ(UVs(kUV)[centre].y, 0.25f);
}

TEST_F(AttributeSmoother, FieldsAverageOverTheRingSetWhichHoldsTheFarCornerOfAQuad)
{
  // Two faces (0, 1, 3) and (0, 3, 2): vertex 1 sees 0 and 3, and 2 as well
  // once the two faces form a quad.
  ASSERT_NE(Grid(1), nullptr);
  ASSERT_TRUE(vertices_->CreateAttribute(kWeights));
  // The order matters: the plain triangles must be tried first, since MakeQuad changes the mesh
  // for the rest of the test.
  for (const bool quad : {false, true}) {
    SCOPED_TRACE(quad);
    if (quad) {
      ASSERT_TRUE(mesh_->MakeQuad(0, 1));
    }
    OnlyMove(1);
    // Only vertex 2, the far corner, holds a value. Vertex 1 averages 0 and 3 to (0 + 0) / 2 = 0
    // without the quad, and 0, 3 and 2 to (0 + 0 + 3) / 3 = 1 with it. The array is copied in
    // again each round because the walk overwrites vertex 1.
    const float start[4] = {0.0f, 0.0f, 3.0f, 0.0f};
    std::memcpy(Floats(kWeights), start, sizeof start);
    theLaplacianSmoothFunc<float, float> smoother(kWeights, 1.0f);
    ASSERT_TRUE(Walk(smoother));
    EXPECT_FLOAT_EQ(Floats(kWeights)[1], quad ? 1.0f : 0.0f);
  }
}

// --- Colours ----------------------------------------------------------------

TEST_F(AttributeSmoother, ColourChannelsAreClampedAndTruncatedAndTheFourthByteKept)
{
  ASSERT_NE(Grid(2), nullptr);
  const int centre = 4;
  OnlyMove(centre);
  ASSERT_TRUE(vertices_->CreateAttribute(kColours));
  ASSERT_TRUE(vertices_->CreateAttribute(kWeights));
  // A weight of one makes the weighted step equal to the plain one, so both classes can be held to
  // the same expected colours.
  Floats(kWeights)[centre] = 1.0f;

  struct Case {
    float step;
    // In the first row the step of 2 gives 200 + 2 * 55 = 310, 50 - 2 * 50 = -50 and 0 + 2 * 255 =
    // 510, which must be clamped to 255, 0 and 255 before they are stored in a byte. The fourth
    // byte differs between centre and ring in each row, so averaging it or copying it from a
    // neighbour would show.
    Colour own, ring, expected;
  } cases[] = {
      // Overshooting steps clamp; 255 beside 255 stays.
      {2.0f, {200, 50, 0, 9}, {255, 0, 255, 1}, {255, 0, 255, 9}},
      {1.0f, {255, 3, 40, 200}, {255, 3, 40, 0}, {255, 3, 40, 200}},
      // 127.5 and 10.5 are truncated.
      {0.5f, {0, 255, 10, 77}, {255, 0, 11, 3}, {127, 127, 10, 77}},
  };
  for (const bool weighted : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "weighted " << weighted << ", step " << c.step);
      for (int i = 0; i < 9; ++i)
        SetColour(i, c.ring);
      // The centre is written after the loop above, which has given it the ring's colour along
      // with the others.
      SetColour(centre, c.own);
      std::unique_ptr<theSmoother> smoother;
      if (weighted)
        smoother = std::make_unique<theWeightLaplacianSmoothColorRGBFunc>(kWeights, c.step);
      else
        smoother = std::make_unique<theLaplacianSmoothColorRGBFunc>(c.step);
      ASSERT_TRUE(Walk(*smoother));
      EXPECT_EQ(GetColour(centre), c.expected);
    }
}

TEST_F(AttributeSmoother, ColourIntensityMovesTheBrightnessAndKeepsTheHue)
{
  ASSERT_NE(Grid(2), nullptr);
  const int centre = 4;
  OnlyMove(centre);
  ASSERT_TRUE(vertices_->CreateAttribute(kColours));
  for (int i = 0; i < 9; ++i)
    SetColour(i, {0, 0, 255, 1});  // blue, brightness 1
  SetColour(centre, {0, 0, 51, 42});  // blue, brightness 0.2

  // The brightness goes from 0.2 halfway to the ring's 1, to 0.2 + 0.5 * 0.8 = 0.6, and 0.6 * 255
  // = 153. No weight attribute is given, so the step is used whole, and the last argument asks for
  // the current colours instead of a backup.
  theWeightLaplacianSmoothColorIntensityFunc smoother(-1, 0.5f, false);
  ASSERT_TRUE(Walk(smoother));
  const Colour got = GetColour(centre);
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[1], 0);
  EXPECT_NEAR(got[2], 153, 1);  // brightness 0.6
  EXPECT_EQ(got[3], 42);
}

TEST_F(AttributeSmoother, ColourIntensityReadsTheBackupOrTheColoursAsAsked)
{
  ASSERT_NE(Grid(2), nullptr);
  const int centre = 4;
  OnlyMove(centre);
  ASSERT_TRUE(vertices_->CreateAttribute(kColours));
  for (const bool fromBackup : {true, false}) {
    SCOPED_TRACE(fromBackup);
    for (int i = 0; i < 9; ++i)
      SetColour(i, {255, 0, 0, 1});  // red, brightness 1
    SetColour(centre, {128, 0, 0, 7});
    // The backup must be taken between the two colourings. It then holds neighbours of 255 while
    // the live attribute holds 51, and with a step of 1 the centre ends at whichever of the two
    // was read.
    vertices_->BackupAttribute(kColours);
    // The neighbours darken after the backup was taken.
    for (int i = 0; i < 9; ++i)
      if (i != centre)
        SetColour(i, {51, 0, 0, 1});
    theWeightLaplacianSmoothColorIntensityFunc smoother(-1, 1.0f, fromBackup);
    ASSERT_TRUE(Walk(smoother));
    const Colour got = GetColour(centre);
    // A difference of one is allowed because the colour passes through a brightness and back to
    // bytes.
    EXPECT_NEAR(got[0], fromBackup ? 255 : 51, 1);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(got[2], 0);
    EXPECT_EQ(got[3], 7);
    // Removed so that the next round begins without a backup and takes its own.
    vertices_->DeleteAttributeBackup(kColours);
  }
}

TEST_F(AttributeSmoother, ColourIntensityLeavesGreyVerticesAndThoseWithoutHuedNeighboursAndGoesOn)
{
  ASSERT_NE(Grid(2), nullptr);
  ASSERT_TRUE(vertices_->CreateAttribute(kColours));
  // Row 0 dark green, the rest bright green; vertex 4 grey, vertex 0 sees
  // only grey neighbours.
  for (int i = 0; i < 9; ++i)
    SetColour(i, i < 3 ? Colour{0, 51, 0, 0} : Colour{0, 255, 0, 0});
  // A grey has three equal channels and so no hue. Such a vertex is neither changed nor counted as
  // a neighbour, which the two checks on vertices 4 and 0 show separately.
  SetColour(4, {128, 128, 128, 5});
  SetColour(1, {90, 90, 90, 0});
  SetColour(3, {60, 60, 60, 0});
  SetColour(8, {0, 51, 0, 0});
  // Kept from before the walk, because nothing is locked in this test and every vertex is visited.
  const Colour zero = GetColour(0);

  theWeightLaplacianSmoothColorIntensityFunc smoother(-1, 1.0f, false);
  // Vertices are walked in index order and written in place. Vertex 8 comes after the grey vertex
  // 4, so its change also shows that a skipped vertex does not end the pass.
  ASSERT_TRUE(Walk(smoother));
  EXPECT_EQ(GetColour(0), zero) << "no hued neighbour";
  EXPECT_EQ(GetColour(4), (Colour{128, 128, 128, 5})) << "grey";
  // Vertex 2 (ring 1, 5, 4: only 5 is hued) is brightened, and so is the
  // dark vertex 8 after the grey one.
  EXPECT_GT(GetColour(2)[1], 51);
  EXPECT_GT(GetColour(8)[1], 51);
}

// --- Layer weights ---------------------------------------------------------------

TEST_F(AttributeSmoother, LayerWeightsNeverLeaveZeroAndOneLayerVerticesKeepTheirsUnlessWeighted)
{
  ASSERT_NE(Grid(2), nullptr);
  const int centre = 4;
  // Only the centre moves, so the ring's bytes stay as the case sets them and the mean is exactly
  // the value of `ring`.
  OnlyMove(centre);
  ASSERT_TRUE(vertices_->CreateAttribute(kLayerWeights));
  ASSERT_TRUE(vertices_->CreateAttribute(kLayerWeights + 1));
  ASSERT_TRUE(vertices_->CreateAttribute(kWeights));
  Floats(kWeights)[centre] = 1.0f;

  // Layer 1 is the chosen one; layer 0 tells whether the centre is shared.
  struct Case {
    const char* name;
    uint8_t chosen, other, ring;
    // The step is 0.5 and the stored weight 1. The second row would move from 100 to 150, but the
    // plain class leaves a vertex that has no other layer, while the weighted class moves it. In
    // the last row 100 + 0.5 * 101 = 150.5 is stored as 150. In the first the mean would give 100,
    // yet a zero must stay zero.
    uint8_t plain, weighted;
  } cases[] = {
      {"zero stays zero", 0, 80, 200, 0, 0},
      {"one layer only", 100, 0, 200, 100, 150},
      {"shared", 100, 50, 200, 150, 150},
      {"truncated", 100, 50, 201, 150, 150},
  };
  for (const Case& c : cases)
    for (const bool weighted : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (weighted ? ", weighted" : ", plain"));
      for (int i = 0; i < 9; ++i)
        Bytes(kLayerWeights + 1)[i] = c.ring, Bytes(kLayerWeights)[i] = 0;
      Bytes(kLayerWeights + 1)[centre] = c.chosen;
      Bytes(kLayerWeights)[centre] = c.other;
      std::unique_ptr<theSmoother> smoother;
      if (weighted)
        smoother = std::make_unique<theWeightLaplacianSmoothLockZeroFunc<unsigned char, float>>(kLayerWeights, 1,
                                                                                              kWeights, 0.5f);
      else
        smoother = std::make_unique<theLaplacianSmoothLockZeroFunc<unsigned char, float>>(kLayerWeights, 1, 0.5f);
      ASSERT_TRUE(Walk(*smoother));
      EXPECT_EQ(Bytes(kLayerWeights + 1)[centre], weighted ? c.weighted : c.plain);
      // Only the chosen layer is written. The other layer is not scaled to make up for the change.
      EXPECT_EQ(Bytes(kLayerWeights)[centre], c.other);
    }
}

// One walk handles all the layers of a vertex together. The layers created are 0, 1, 2 and 7, with
// a gap between them, so a missing layer attribute must not stop the ones that exist from being
// smoothed or read.
TEST_F(AttributeSmoother, AllLayersSmoothEachSharedLayerByItsOwnMeanAndKeepZeros)
{
  ASSERT_NE(Grid(2), nullptr);
  const int centre = 4;
  OnlyMove(centre);
  for (const int k : {0, 1, 2, 7})
    ASSERT_TRUE(vertices_->CreateAttribute(kLayerWeights + k));
  // Each column is one layer, smoothed with a step of 0.5: 100 + 0.5 * 100 = 150, 50 - 0.5 * 50 =
  // 25, and a zero that stays although its ring is full at 255. The rings differ so that a mean
  // taken from the wrong layer would give a wrong number.
  const uint8_t ring[] = {200, 0, 255, 11};
  const uint8_t own[] = {100, 50, 0, 10};
  const uint8_t expected[] = {150, 25, 0, 10};  // 10.5 truncated
  const int layers[] = {0, 1, 2, 7};
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 9; ++i)
      Bytes(kLayerWeights + layers[j])[i] = ring[j];
    Bytes(kLayerWeights + layers[j])[centre] = own[j];
  }
  theLaplacianSmoothLockZeroAllLayerFunc<unsigned char, float> smoother(kLayerWeights, 0.5f);
  ASSERT_TRUE(Walk(smoother));
  for (int j = 0; j < 4; ++j)
    EXPECT_EQ(Bytes(kLayerWeights + layers[j])[centre], expected[j]) << "layer " << layers[j];

  // A vertex left in one layer keeps its weight.
  Bytes(kLayerWeights + 1)[centre] = 0;
  Bytes(kLayerWeights + 7)[centre] = 0;
  // Layer 2 was already zero, so layer 0 is the only one left at the centre. Had it been smoothed
  // again it would have gone from 150 to 175.
  ASSERT_TRUE(Walk(smoother));
  EXPECT_EQ(Bytes(kLayerWeights)[centre], 150);
}

// --- Layer spread ---------------------------------------------------------------

TEST_F(AttributeSmoother, PlainSpreadGivesAnOutsideVertexTheMeanOfItsLaidOutNeighbours)
{
  ASSERT_NE(Grid(2), nullptr);
  const int centre = 4;
  // Locking the ring matters here, since its vertices without coordinates could otherwise be
  // filled in before the centre is reached and would then join the mean.
  OnlyMove(centre);
  const int layer = 2;
  ASSERT_TRUE(vertices_->CreateAttribute(kUVB + layer));
  twVec2f* uv = UVs(kUVB + layer);
  for (int i = 0; i < 9; ++i)
    uv[i] = {-1.0f, 2.0f};
  uv[centre] = {-1.0f, -1.0f};
  // A negative x marks a vertex as not laid out. Only neighbours 1 and 5 count, with a mean of
  // (0.3, 0.2). The remaining ones have a y of 2, which would spoil the result if they were judged
  // by y or averaged in.
  uv[1] = {0.2f, 0.2f};
  uv[5] = {0.4f, 0.2f};

  theLaplacianLayerSpreadSmoothUVFunc smoother(kUVB, layer, 1.0f);
  ASSERT_TRUE(Walk(smoother));
  EXPECT_FLOAT_EQ(uv[centre].x, 0.3f);
  EXPECT_FLOAT_EQ(uv[centre].y, 0.2f);

  // Inside now, it takes the step toward that mean.
  uv[centre] = {0.5f, 0.6f};
  theLaplacianLayerSpreadSmoothUVFunc half(kUVB, layer, 0.5f);
  // From (0.5, 0.6), half the way to the mean (0.3, 0.2) is (0.4, 0.4).
  ASSERT_TRUE(Walk(half));
  EXPECT_FLOAT_EQ(uv[centre].x, 0.4f);
  EXPECT_FLOAT_EQ(uv[centre].y, 0.4f);
}

// New coordinates are written in place, so the direction of growth matters. Had the layout begun
// at vertex 0, vertices later in the walk would have found neighbours filled in during the same
// pass, and the layout would have spread much further than one ring.
TEST_F(AttributeSmoother, PlainSpreadGrowsTheLayoutOneRingPerPass)
{
  ASSERT_NE(Grid(4), nullptr);
  ASSERT_TRUE(vertices_->CreateAttribute(kUV));
  twVec2f* uv = UVs(kUV);
  for (int i = 0; i < 25; ++i)
    uv[i] = {-1.0f, -1.0f};
  // The last vertex in walk order: nothing laid out in a pass has been
  // walked before it, so the layout grows by exactly one ring.
  uv[24] = {0.7f, 0.6f};
  theLaplacianLayerSpreadSmoothUVFunc smoother(kUV, 0, 1.0f);
  // Reads the live coordinates at each call, so the same function serves after both passes. Like
  // the smoother, it takes a negative x to mean not laid out.
  const auto laidOut = [&] {
    std::vector<int> out;
    for (int i = 0; i < 25; ++i)
      if (uv[i].x >= 0.0f)
        out.push_back(i);
    return out;
  };
  ASSERT_TRUE(Walk(smoother));
  // Vertex 24 is the corner (4, 4), and its ring is 18, 19 and 23. All of them get its coordinates
  // unchanged, since there is no other value yet to average with.
  EXPECT_EQ(laidOut(), (std::vector<int>{18, 19, 23, 24}));
  EXPECT_FLOAT_EQ(uv[18].x, 0.7f);
  EXPECT_FLOAT_EQ(uv[18].y, 0.6f);
  ASSERT_TRUE(Walk(smoother));
  EXPECT_EQ(laidOut(), (std::vector<int>{12, 13, 14, 17, 18, 19, 22, 23, 24}));
}

// A plain mean would fail this test at the corners. Vertex 0 has neighbours 1, 5 and 6 with x
// values 0.25, 0.13 and 0.28, whose mean is 0.22, while the layout has 0.1 there. The weighted
// spread has to continue the slope of the layout beyond its neighbours.
TEST_F(AttributeSmoother, WeightedSpreadContinuesAnAffineLayoutExactly)
{
  ASSERT_NE(Grid(4), nullptr);
  ASSERT_TRUE(vertices_->CreateAttribute(kUV));
  ASSERT_TRUE(vertices_->CreateAttribute(kWeights));
  // Linear in the grid position and positive at every vertex, so none is taken for one that is not
  // laid out. Vertex 12 at (2, 2), for example, gets (0.46, 0.48).
  const auto layout = [](int i) {
    const float x = float(i % 5), y = float(i / 5);
    return twVec2f{0.1f + 0.15f * x + 0.03f * y, 0.2f + 0.02f * x + 0.12f * y};
  };
  twVec2f* uv = UVs(kUV);
  for (int i = 0; i < 25; ++i)
    uv[i] = layout(i), Floats(kWeights)[i] = 0.0f;  // laid-out vertices stay
  for (const int v : {12, 0, 24, 4}) {  // interior, the corners on both diagonals
    SCOPED_TRACE(v);
    // One vertex at a time is taken out of the layout. Its weight is zero too, so the walk must
    // place a missing vertex whatever its weight. The result stays in the mesh and serves as a
    // neighbour in the next round, within the tolerance checked below.
    uv[v] = {-1.0f, -1.0f};
    theWeightLaplacianLayerSpreadSmoothUVFunc smoother(kUV, 0, kWeights, 1.0f);
    ASSERT_TRUE(Walk(smoother));
    EXPECT_NEAR(uv[v].x, layout(v).x, 1e-6f);
    EXPECT_NEAR(uv[v].y, layout(v).y, 1e-6f);
  }
}

// The flag counts rings beyond the nearest one: 0 reads vertices one edge away, 1 those up to two
// edges and 2 those up to three. The cases bump one vertex just inside or just outside that reach
// and see whether the centre follows.
TEST_F(AttributeSmoother, WeightedSpreadGathersAsManyOuterRingsAsTheFlagAsks)
{
  ASSERT_NE(Grid(4), nullptr);
  ASSERT_TRUE(vertices_->CreateAttribute(kUV));
  ASSERT_TRUE(vertices_->CreateAttribute(kWeights));
  const int centre = 12;  // (2, 2); its rings are symmetric about it
  OnlyMove(centre);
  Floats(kWeights)[centre] = 1.0f;
  const auto layout = [](int i) {
    const float x = float(i % 5), y = float(i / 5);
    return twVec2f{0.1f + 0.15f * x + 0.03f * y, 0.2f + 0.02f * x + 0.12f * y};
  };
  // Vertex 0 lies two edges from the centre, vertex 3 three.
  struct Case {
    int rings, bumped;
    bool moves;
  } cases[] = {{0, 0, false}, {1, 0, true}, {1, 3, false}, {2, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rings << " rings, bump at " << c.bumped);
    twVec2f* uv = UVs(kUV);
    // Every case starts from the full layout again, which removes the previous bump and puts back
    // a centre that moved.
    for (int i = 0; i < 25; ++i)
      uv[i] = layout(i);
    uv[c.bumped] += twVec2f{0.1f, 0.1f};
    // Must be set before the walk, which passes the application to the smoother.
    host_.App().SetLongFlag(0x2008A, c.rings, false);
    theWeightLaplacianLayerSpreadSmoothUVFunc smoother(kUV, 0, kWeights, 1.0f);
    ASSERT_TRUE(Walk(smoother));
    // Without the bump the centre would stay where it is, because the rings are symmetric and the
    // layout is linear. Any shift therefore comes from the bumped vertex. The limits 1e-4 and 1e-6
    // lie far enough apart to keep a real pull from being mistaken for rounding.
    const twVec2f d = uv[centre] - layout(centre);
    if (c.moves) {
      EXPECT_GT(d.x, 1e-4f);
      EXPECT_GT(d.y, 1e-4f);
    } else {
      EXPECT_NEAR(d.x, 0.0f, 1e-6f);
      EXPECT_NEAR(d.y, 0.0f, 1e-6f);
    }
  }
  host_.App().SetLongFlag(0x2008A, 0, false);
}

// --- A vertex without faces ---------------------------------------------------------

TEST_F(AttributeSmoother, AVertexWithoutFacesStaysAndTheRestOfThePassIsSmoothed)
{
  // Vertex 0 of a 3 x 3 grid, its two faces deleted, belongs to no face.
  ASSERT_NE(Grid(2), nullptr);
  mesh_->DeleteFaces({0, 1}, nullptr, nullptr, true);
  ASSERT_TRUE(mesh_->GetVertexFaces(0).empty());
  const int n = vertices_->GetNumElements();
  ASSERT_EQ(n, 9);
  // The case needs a vertex that is still in use but has an empty ring, where a mean would divide
  // by zero. Its index must stay 0 and the count 9, since the comparisons below find the first and
  // last vertices by position.
  ASSERT_TRUE(vertices_->IsElementUsed(0));

  for (const int id : {kWeights, kColours, kUV, kLayerWeights, kLayerWeights + 1})
    ASSERT_TRUE(vertices_->CreateAttribute(id));
  // The values change with the index, so that a vertex and the mean of its neighbours differ and
  // smoothing leaves a trace. Both layer weights are positive at every vertex, from 10 to 170 and
  // from 200 down to 80, so the zero lock and the one-layer rule hold nothing back.
  for (int i = 0; i < n; ++i) {
    const twVec3f normal{0.1f * i, 1.0f, 0.0f};
    vertices_->SetNormal(i, &normal);
    Floats(kWeights)[i] = 0.5f + 0.05f * i;
    SetColour(i, {uint8_t(20 * i + 10), uint8_t(5 * i + 30), 40, 0});
    UVs(kUV)[i] = {0.05f * i + 0.1f, 0.5f - 0.04f * i};
    Bytes(kLayerWeights)[i] = uint8_t(10 + 20 * i);
    Bytes(kLayerWeights + 1)[i] = uint8_t(200 - 15 * i);
  }
  UVs(kUV)[n - 1] = {-1.0f, -1.0f};  // completed by the weighted spread

  struct Case {
    std::string name;
    // A function and not an object, so that each smoother is made only when its case runs. The
    // unique_ptr in the loop then owns it.
    std::function<theSmoother*()> make;
    int watched;  // attribute whose values are compared
  } cases[] = {
      {"normals", [] { return new theLaplacianSmoothPointNormalFunc(1.0f); }, twVertexAttr::kNormals},
      {"weighted normals", [] { return new theWeightLaplacianSmoothPointNormalFunc(kWeights, 1.0f); },
       twVertexAttr::kNormals},
      {"float", [] { return new theLaplacianSmoothFunc<float, float>(kWeights, 1.0f); }, kWeights},
      {"weighted float", [] { return new theWeightLaplacianSmoothFunc<float, float>(kWeights, kWeights, 1.0f); },
       kWeights},
      {"uv", [] { return new theLaplacianSmoothFunc<twVec2f, twVec2f>(kUV, 1.0f); }, kUV},
      {"weighted uv", [] { return new theWeightLaplacianSmoothFunc<twVec2f, twVec2f>(kUV, kWeights, 1.0f); }, kUV},
      {"colours", [] { return new theLaplacianSmoothColorRGBFunc(1.0f); }, kColours},
      {"weighted colours", [] { return new theWeightLaplacianSmoothColorRGBFunc(kWeights, 1.0f); }, kColours},
      {"intensity", [] { return new theWeightLaplacianSmoothColorIntensityFunc(kWeights, 1.0f, false); }, kColours},
      {"lock zero", [] { return new theLaplacianSmoothLockZeroFunc<unsigned char, float>(kLayerWeights, 0, 1.0f); },
       kLayerWeights},
      {"weighted lock zero",
       [] { return new theWeightLaplacianSmoothLockZeroFunc<unsigned char, float>(kLayerWeights, 0, -1, 1.0f); },
       kLayerWeights},
      {"all layers", [] { return new theLaplacianSmoothLockZeroAllLayerFunc<unsigned char, float>(kLayerWeights, 1.0f); },
       kLayerWeights},
      {"spread", [] { return new theLaplacianLayerSpreadSmoothUVFunc(kUV, 0, 1.0f); }, kUV},
      {"weighted spread", [] { return new theWeightLaplacianLayerSpreadSmoothUVFunc(kUV, 0, kWeights, 1.0f); }, kUV},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bytes per vertex of the watched attribute: three floats for a normal, two for a UV, one byte
    // for a layer weight, and four for a single float or a colour.
    const size_t size =
        c.watched == twVertexAttr::kNormals ? 12 : c.watched == kUV ? 8 : c.watched == kLayerWeights ? 1 : 4;
    const auto* data = static_cast<const uint8_t*>(vertices_->GetAttributeData(c.watched));
    ASSERT_NE(data, nullptr);
    // Copied afresh for every case, because the walks write into the same mesh and each case
    // starts from what the earlier ones left.
    const std::vector<uint8_t> before(data, data + size * n);
    std::unique_ptr<theSmoother> smoother(c.make());
    ASSERT_TRUE(Walk(*smoother));
    EXPECT_EQ(std::memcmp(data, before.data(), size), 0) << "the vertex without faces changed";
    // The vertex without faces comes first in the walk. A smoother that ended the pass there would
    // leave it unchanged and satisfy the check above, so the last vertex must be seen to change as
    // well.
    EXPECT_NE(std::memcmp(data + size * (n - 1), before.data() + size * (n - 1), size), 0)
        << "the last vertex was not smoothed";
  }
}

// --- The tables of the two tasks -------------------------------------------------------

template <class T>
std::function<bool(theSmoother*)> Is()
{
  // Also accepts a class derived from T, and is false for null. Where the exact class matters, a
  // test has to compare typeid instead.
  return [](theSmoother* s) { return dynamic_cast<T*>(s) != nullptr; };
}

// One expected result of a factory. `code` is a smoothed quantity in one test and an attribute
// kind in the other, and the two numberings differ: 12 is a layer weight as a quantity but a UV
// spread as a kind. `check` only looks at the smoother and does not take ownership.
struct FactoryRow {
  int code;
  bool weighted;
  std::function<bool(theSmoother*)> check;
};

// The two layers differ so that a factory that passes on the wrong one of its two layer arguments
// is caught. Layer A goes with the layer weights and the UVs from 352, layer B with the UVs from
// 474.
constexpr long kLayerA = 3;
constexpr long kLayerB = 5;

// What the factories must make for each attribute, checked by class and by
// the settings that class carries; both tasks' tables share them.
using Normal = theLaplacianSmoothPointNormalFunc;
using WNormal = theWeightLaplacianSmoothPointNormalFunc;
using Float = theLaplacianSmoothFunc<float, float>;
using WFloat = theWeightLaplacianSmoothFunc<float, float>;
using UV = theLaplacianSmoothFunc<twVec2f, twVec2f>;
using WUV = theWeightLaplacianSmoothFunc<twVec2f, twVec2f>;
using Intensity = theWeightLaplacianSmoothColorIntensityFunc;
using Zero = theLaplacianSmoothLockZeroFunc<unsigned char, float>;
using WZero = theWeightLaplacianSmoothLockZeroFunc<unsigned char, float>;
using AllLayersZero = theLaplacianSmoothLockZeroAllLayerFunc<unsigned char, float>;
using SpreadUV = theLaplacianLayerSpreadSmoothUVFunc;
using WSpreadUV = theWeightLaplacianLayerSpreadSmoothUVFunc;

// Builds the check for one setting, which the lambda keeps by value, so it stays valid inside the
// row after this call returns. A smoother of another class gives a null cast and fails without its
// fields being read.
std::function<bool(theSmoother*)> WeightedNormals(int weightAttribute)
{
  return [weightAttribute](theSmoother* s) {
    auto* f = dynamic_cast<WNormal*>(s);
    return f && f->weightAttribute == weightAttribute;
  };
}

bool Weights(theSmoother* s)
{
  auto* f = dynamic_cast<Float*>(s);
  return f && f->attribute == 31;
}

bool WeightedWeights(theSmoother* s)
{
  auto* f = dynamic_cast<WFloat*>(s);
  // Attribute 31 is expected in both places: the weights are smoothed by themselves.
  return f && f->attribute == 31 && f->weightAttribute == 31;
}

bool FirstUVs(theSmoother* s)
{
  auto* f = dynamic_cast<UV*>(s);
  return f && f->attribute == 352;
}

bool WeightedFirstUVs(theSmoother* s)
{
  auto* f = dynamic_cast<WUV*>(s);
  return f && f->attribute == 352 && f->weightAttribute == 31;
}

bool WeightedColours(theSmoother* s)
{
  auto* f = dynamic_cast<theWeightLaplacianSmoothColorRGBFunc*>(s);
  return f && f->weightAttribute == 31;
}

// Intensity has a single class for both switches, with weight attribute -1 for the unweighted
// case. So the class alone would not tell the rows apart, and the settings must be compared.
// `readBackup` separates the two tasks: false for quantities, true for kinds.
std::function<bool(theSmoother*)> Intensities(int weightAttribute, bool readBackup)
{
  return [weightAttribute, readBackup](theSmoother* s) {
    auto* f = dynamic_cast<Intensity*>(s);
    return f && f->weightAttribute == weightAttribute && f->readBackup == readBackup;
  };
}

bool LayerA(theSmoother* s)
{
  auto* f = dynamic_cast<Zero*>(s);
  // The first attribute and the layer are kept apart in the smoother, so both are compared.
  // Together they name attribute 413 + 3 = 416.
  return f && f->firstLayerAttribute == 413 && f->layer == kLayerA;
}

bool WeightedLayerA(theSmoother* s)
{
  auto* f = dynamic_cast<WZero*>(s);
  return f && f->firstLayerAttribute == 413 && f->layer == kLayerA && f->weightAttribute == 31;
}

// This smoother is checked for neither a layer nor a weight attribute, and the tables expect it
// whether or not the weight switch is set.
bool AllLayers(theSmoother* s)
{
  auto* f = dynamic_cast<AllLayersZero*>(s);
  return f && f->firstLayerAttribute == 413;
}

std::function<bool(theSmoother*)> SpreadUVs(int firstUVAttribute, long layer)
{
  return [firstUVAttribute, layer](theSmoother* s) {
    auto* f = dynamic_cast<SpreadUV*>(s);
    // Both parts are needed here too: 352 with layer A is attribute 355, and 474 with layer B is
    // 479.
    return f && f->firstUVAttribute == firstUVAttribute && f->layer == layer;
  };
}

std::function<bool(theSmoother*)> WeightedSpreadUVs(int firstUVAttribute, long layer)
{
  return [firstUVAttribute, layer](theSmoother* s) {
    auto* f = dynamic_cast<WSpreadUV*>(s);
    return f && f->firstUVAttribute == firstUVAttribute && f->layer == layer && f->weightAttribute == 31;
  };
}

TEST(AttributeSmootherFactory, SmoothedQuantitiesChooseTheirClassesAndLeaveTheNormalsAlone)
{
  const std::vector<FactoryRow> rows = {
      {1, false, Is<Normal>()},
      {1, true, WeightedNormals(31)},
      {2, false, Weights},
      {2, true, WeightedWeights},
      {3, false, Is<theLaplacianSmoothColorRGBFunc>()},
      {3, true, WeightedColours},
      {6, false, Intensities(-1, false)},
      {6, true, Intensities(31, false)},
      {8, false, FirstUVs},
      {8, true, WeightedFirstUVs},
      {12, false, LayerA},
      {12, true, WeightedLayerA},
      {13, false, AllLayers},
      {13, true, AllLayers},
      {14, false, SpreadUVs(352, kLayerA)},
      {14, true, WeightedSpreadUVs(352, kLayerA)},
      {16, false, SpreadUVs(474, kLayerB)},
      {16, true, WeightedSpreadUVs(474, kLayerB)},
  };
  for (const FactoryRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "quantity " << row.code << (row.weighted ? " weighted" : ""));
    twTaskDataSmoothMesh record;
    record.smoothedQuantity = row.code;
    record.weighted = row.weighted;
    // The smoother belongs to the caller, so it goes straight into a unique_ptr. The step of 0.7
    // is not looked at here; the last test checks that it arrives.
    std::unique_ptr<theSmoother> smoother(twAttributeSmootherFactory::CreateForQuantity(record, 0.7f, kLayerA, kLayerB));
    ASSERT_NE(smoother, nullptr);
    EXPECT_TRUE(row.check(smoother.get()));
    EXPECT_FALSE(smoother->refreshNormals);
  }

  // Quantity 20 smooths nothing and asks for the normals.
  for (const bool weighted : {false, true}) {
    twTaskDataSmoothMesh record;
    record.smoothedQuantity = 20;
    record.weighted = weighted;
    std::unique_ptr<theSmoother> smoother(twAttributeSmootherFactory::CreateForQuantity(record, 1.0f, 0, 0));
    ASSERT_NE(smoother, nullptr);
    // A dynamic_cast would accept any smoother, since they all derive from theSmoother. Comparing
    // typeid of the object demands the base class itself, which carries only the request for
    // normals.
    EXPECT_EQ(typeid(*smoother), typeid(theSmoother));
    EXPECT_TRUE(smoother->refreshNormals);
  }

  // The positions are the other factory's; the rest are nobody's.
  for (const int quantity : {0, -1, 4, 5, 7, 9, 10, 11, 15, 17, 19, 21, 1000})
    for (const bool weighted : {false, true}) {
      // These codes lie below, between and above the ones in the table. The factory answers them
      // with null, so a caller has to test the result before using it.
      twTaskDataSmoothMesh record;
      record.smoothedQuantity = quantity;
      record.weighted = weighted;
      std::unique_ptr<theSmoother> smoother(twAttributeSmootherFactory::CreateForQuantity(record, 1.0f, 0, 0));
      EXPECT_EQ(smoother, nullptr) << quantity;
    }
}

TEST(AttributeSmootherFactory, AttributeKindsChooseTheirClassesWithTheirOwnWeightSwitches)
{
  // `weighted` is the record's switch of the row's kind: colourWeighted for
  // kinds 3 and 6, weighted for the others.  Each row is also checked with
  // the other switch set, which must change nothing.
  const std::vector<FactoryRow> rows = {
      {0, false, WeightedNormals(-1)},
      {0, true, WeightedNormals(31)},
      {1, false, Weights},
      {1, true, WeightedWeights},
      {2, false, FirstUVs},
      {2, true, WeightedFirstUVs},
      {3, false, Is<theLaplacianSmoothColorRGBFunc>()},
      {3, true, WeightedColours},
      {6, false, Intensities(-1, true)},
      {6, true, Intensities(31, true)},
      {10, false, LayerA},
      {10, true, WeightedLayerA},
      {11, false, AllLayers},
      {11, true, AllLayers},
      {12, false, SpreadUVs(352, kLayerA)},
      {12, true, WeightedSpreadUVs(352, kLayerA)},
      {14, false, SpreadUVs(474, kLayerB)},
      {14, true, WeightedSpreadUVs(474, kLayerB)},
  };
  for (const FactoryRow& row : rows)
    for (const bool otherSwitch : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << row.code << (row.weighted ? " weighted" : "")
                                      << (otherSwitch ? ", other switch set" : ""));
      // Kinds 3 and 6 are the colour ones and are weighted by their own switch. The row's value
      // goes to the switch of its kind, and the loop's value to the other. For kind 3 weighted
      // with the other switch off, `weighted` is 0 and `colourWeighted` is 1, and the weighted
      // class must still come out.
      const bool colour = row.code == 3 || row.code == 6;
      twTaskDataSmoothMeshAttribute record;
      record.attributeKind = row.code;
      record.weighted = (colour ? otherSwitch : row.weighted) ? 1 : 0;
      record.colourWeighted = (colour ? row.weighted : otherSwitch) ? 1 : 0;
      std::unique_ptr<theSmoother> smoother(twAttributeSmootherFactory::CreateForKind(record, 0.7f, kLayerA, kLayerB));
      ASSERT_NE(smoother, nullptr);
      EXPECT_TRUE(row.check(smoother.get()));
      EXPECT_FALSE(smoother->refreshNormals);
    }

  // Code 0 is absent from this list, unlike the one for quantities, because as a kind it stands
  // for the normals.
  for (const int kind : {-1, 4, 5, 7, 8, 9, 13, 15, 16, 20, 1000}) {
    twTaskDataSmoothMeshAttribute record;
    record.attributeKind = kind;
    std::unique_ptr<theSmoother> smoother(twAttributeSmootherFactory::CreateForKind(record, 1.0f, 0, 0));
    EXPECT_EQ(smoother, nullptr) << kind;
  }
}

TEST(AttributeSmootherFactory, EverySmootherTakesTheGivenStep)
{
  twTaskDataSmoothMesh quantity;
  // The weight switch keeps its default, and the cast below needs the unweighted colour class, so
  // the test also depends on that default being off.
  quantity.smoothedQuantity = 3;
  std::unique_ptr<theSmoother> colours(twAttributeSmootherFactory::CreateForQuantity(quantity, 0.35f, 0, 0));
  ASSERT_NE(dynamic_cast<theLaplacianSmoothColorRGBFunc*>(colours.get()), nullptr);
  // The static_cast is valid because the dynamic_cast before it has already confirmed the class.
  EXPECT_FLOAT_EQ(static_cast<theLaplacianSmoothColorRGBFunc*>(colours.get())->step, 0.35f);

  twTaskDataSmoothMeshAttribute kind;
  // The same step is followed through the other factory, this time into a smoother that also
  // carries a layer.
  kind.attributeKind = 12;
  std::unique_ptr<theSmoother> spread(twAttributeSmootherFactory::CreateForKind(kind, 0.35f, 0, 0));
  ASSERT_NE(dynamic_cast<theLaplacianLayerSpreadSmoothUVFunc*>(spread.get()), nullptr);
  EXPECT_FLOAT_EQ(static_cast<theLaplacianLayerSpreadSmoothUVFunc*>(spread.get())->step, 0.35f);
}

}  // namespace
