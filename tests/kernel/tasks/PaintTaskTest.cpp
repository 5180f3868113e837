// The paint task through the real task manager on the plain kernel host:
// what each paint mode writes into each target, the stroke rules of the
// brushes, hole rims and the user's locks, and the clone brush reading the
// pick picture through the triangle-info task.

#include "TaskHost.h"
#include "TaskTestHelpers.h"
#include "twAppImpl.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPaintMeshAttribute.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twVec4.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kPaintTask = 0x2011;
using twTypeCode::kMeshes;

// These numbers key settings held by the application: the paint task gets its mode, strength,
// colour and active layers from there, while the operation, the target and the per-step options
// travel in the task's record. A test therefore has to set up both before it runs a step.
constexpr int kPaintModeFlag = 0x24000;
constexpr int kByteLayerFlag = 0x27002;
constexpr int kLayerBitFlag = 0x27003;
constexpr int kColourFlag = 0x72000;
constexpr int kFaceValueFlag = 0x20088;
constexpr int kCloneRadiusFlag = 0x44003;

// Attribute numbers. The first five belong to a mesh's point set, kFaceColours and kFaceValues to
// its triangle set. The two sets number their attributes separately: AddMesh creates 27 on both,
// and on the faces it holds corner indices.
constexpr int kColours = 33;
constexpr int kNormals = 58;
constexpr int kWeights = 31;
constexpr int kStrokeMaximum = 17;
constexpr int kLayerMasks = 8;
constexpr int kFaceColours = 32;
constexpr int kFaceValues = 4;

// Compares red, green and blue only. The fourth byte is left out, so a test that cares about it
// has to read it from the attribute itself.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::string ToString(const Rgb& c)
{
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Channels within `tolerance` of each other: the colour modes that go
// through hue, saturation and value truncate after float arithmetic.
::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance)
{
  // The bound is inclusive and applies to each channel by itself, so a tolerance of 0 demands an
  // exact match.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ToString(got) << " is not " << ToString(want);
}

// A mesh built through the mesh interfaces, topology built.
twTriMesh* AddMesh(TaskHost& host, int index, const std::vector<twVec3f>& points,
                   const std::vector<std::array<int, 3>>& faces)
{
  twTriMesh* mesh = host.Meshes()->CreateMesh(index, kMeshes, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // The attribute is created before the first point is added, as is its counterpart on the
  // triangle set. Topology and bounding box are worked out last, once all points and faces are in;
  // the hole test depends on the holes found there.
  vertices->CreateAttribute(27);
  for (const twVec3f& p : points)
    vertices->SetPointXYZ(vertices->AddElement(), p.x, p.y, p.z);
  twTriSet* set = mesh->GetTriSet();
  set->CreateAttribute(27);  // the faces' corner vertices
  for (const auto& f : faces)
    set->SetFaceVertices(set->AddElement(), f.data());
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  return mesh;
}

// The bits of the index are the coordinates: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 (binary
// 101) is (1, 0, 1). All even corners thus lie on the x = 0 side, which the hole test uses to tell
// the rim with i % 2.
std::vector<twVec3f> CubeCorners()
{
  std::vector<twVec3f> corners;
  for (int i = 0; i < 8; ++i)
    corners.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
  return corners;
}

// The unit cube without its x = 0 side: one hole whose rim is the
// vertices 0, 2, 4 and 6.
twTriMesh* AddOpenCube(TaskHost& host, int index)
{
  // Two triangles for each of the five remaining sides. No face has all its corners among 0, 2, 4
  // and 6, so the x = 0 side stays open.
  return AddMesh(host, index, CubeCorners(),
                 {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7}, {1, 3, 5},
                  {3, 7, 5}});
}

// An n x n grid of unit squares in z = 0 from the origin, vertex (i, j) at
// index j * (n + 1) + i.
twTriMesh* AddUnitGrid(TaskHost& host, int index, int n)
{
  std::vector<twVec3f> points;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      points.push_back({float(i), float(j), 0.0f});
  std::vector<std::array<int, 3>> faces;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // Here a is the square's corner nearest the origin, a + 1 its neighbour in x, a + n + 1 its
      // neighbour in y and a + n + 2 the opposite corner. With n = 8 the square at i = 1, j = 0
      // has the corners 1, 2, 11 and 10. Both triangles share the diagonal from a to a + n + 2.
      const int a = j * (n + 1) + i;
      faces.push_back({a, a + 1, a + n + 2});
      faces.push_back({a, a + n + 2, a + n + 1});
    }
  return AddMesh(host, index, points, faces);
}

twPointSet* Vertices(twTriMesh* mesh) { return mesh->GetPointSetSlot(0); }

// The fourth byte gets the marker 77, so that a test can see whether painting touched it.
// CreateAttribute runs on every call, also when the colours exist already; the helpers rely on
// this leaving the other vertices' values alone.
void SetColour(twPointSet* vertices, int v, Rgb c)
{
  vertices->CreateAttribute(kColours);
  TData32 value;
  value.rgba = {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 77};
  vertices->SetValueTData32(kColours, v, value);
}

void SetAllColours(twPointSet* vertices, Rgb c)
{
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    SetColour(vertices, v, c);
}

Rgb ColourOf(twPointSet* vertices, int v)
{
  const TData32 c = *vertices->GetValueTData32(kColours, v);
  return {c.rgba.r, c.rgba.g, c.rgba.b};
}

// Also creates the attribute. For kStrokeMaximum that matters: its presence brings the
// once-per-weight rule into a step, and 0 stands for a vertex that this stroke has not painted
// yet.
void SetAllFloats(twPointSet* vertices, int attribute, float value)
{
  vertices->CreateAttribute(attribute);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    vertices->SetValueFloat(attribute, v, value);
}

// The calls add up: selecting one face with this argument keeps those selected before it.
void SelectAllFaces(twTriMesh* mesh)
{
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f)
    faces->SelectElement(f, false);
}

// Shared ground for the tests: application settings go through Mode, Strength and Colour, and one
// record is reused for every step of a test. Paint fills in only the operation and the target, so
// fields such as weighted, passes or layerValue keep their value from one step to the next until
// the test changes them.
class PaintTaskTest : public ::testing::Test {
protected:
  // The picture size matters to the clone tests, which take x = 64 as a place just outside it.
  PaintTaskTest() : host_(64, 64) {}

  void SetUp() override
  {
    ASSERT_TRUE(host_.Started());
    // The cast checks that the task manager makes the paint task's own record type under this
    // number. If it fails, the test body does not run, but TearDown still does, hence its test for
    // null.
    record_ = dynamic_cast<twTaskDataPaintMeshAttribute*>(host_.NewRecord(kPaintTask));
    ASSERT_NE(record_, nullptr);
    Strength(1.0f);
    Colour({0, 0, 200});
  }
  void TearDown() override
  {
    // NewRecord leaves the caller with a reference, which is given back here.
    if (record_)
      record_->Release();
  }

  twAppImpl& App() { return host_.App(); }
  void Mode(int mode) { App().SetLongFlag(kPaintModeFlag, mode, false); }
  // Writes the scale every time, so a scale set by an earlier call cannot linger: Strength(0.5f)
  // also puts the scale back to 1.
  void Strength(float strength, float scale = 1.0f)
  {
    App().SetFloatFlag(kWeightScaleFlag, scale, false);
    App().SetFloatFlag(kStrengthFlag, strength, false);
  }
  // The setting holds channels from 0 to 1, the tests think in bytes. The exact comparisons count
  // on 200 / 255 coming back as 200.
  void Colour(Rgb c) { App().SetVec4fFlag(kColourFlag, {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f}, false); }
  // The result tells whether the task accepted the request, not whether anything was painted: a
  // step that reaches no vertex still returns true.
  bool Paint(int op, int target)
  {
    record_->opCode = op;
    record_->paintTarget = target;
    return host_.Run(kPaintTask, record_);
  }

  TaskHost host_;
  twTaskDataPaintMeshAttribute* record_ = nullptr;
};

// --- Every paint mode on every target ---------------------------------------------------------

// What vertex 0 and face 0 of a painted cube hold.
struct Sample {
  twVec3f normal;
  Rgb colour;
  int layer;
  uint64_t mask;
  bool hasFaceColour;
  Rgb faceColour;
  int faceAlpha;
  bool hasFaceValue;
  int faceValue;
};

// The vertex attributes are read without asking whether they exist, so the caller must have
// created normals, colours, the byte layer and the layer masks. The face attributes are asked for
// first, because painting is what creates them.
Sample Take(twTriMesh* mesh, int layerAttribute)
{
  twPointSet* v = Vertices(mesh);
  twTriSet* f = mesh->GetTriSet();
  Sample s{};
  s.normal = *v->GetValueVec3f(kNormals, 0);
  s.colour = ColourOf(v, 0);
  s.layer = v->GetValueUChar(layerAttribute, 0);
  s.mask = static_cast<uint64_t>(v->GetValueInt64(kLayerMasks, 0));
  s.hasFaceColour = f->HasAttribute(kFaceColours);
  if (s.hasFaceColour) {
    const TData32 c = *f->GetValueTData32(kFaceColours, 0);
    s.faceColour = {c.rgba.r, c.rgba.g, c.rgba.b};
    s.faceAlpha = c.rgba.a;
  }
  s.hasFaceValue = f->HasAttribute(kFaceValues);
  if (s.hasFaceValue)
    s.faceValue = f->GetValueUShort(kFaceValues, 0);
  return s;
}

// Runs all 72 combinations of six modes, six targets and plain or weighted, each on a fresh cube.
// The table names the combinations that paint; for every other one the sample must come back as it
// was before the step.
TEST_F(PaintTaskTest, EachModeWritesItsTargetAndNothingElse)
{
  constexpr int kLayer = 5;
  constexpr int kLayerAttribute = 413 + kLayer;
  constexpr int kBit = 40;
  App().SetLongFlag(kByteLayerFlag, kLayer, false);
  App().SetLongFlag(kLayerBitFlag, kBit, false);
  App().SetLongFlag(kFaceValueFlag, 0x1234, false);
  Strength(0.5f);
  // The length 2 makes the strength visible: plain painting gives 2 * 0.5 = 1 in z, weighted
  // painting 2 * 0.25 = 0.5.
  record_->normal = {0.0f, 0.0f, 2.0f};
  // The byte layer moves from 10 towards 90: plain 10 + 0.5 * 80 = 50, weighted 10 + 0.25 * 80 =
  // 30.
  record_->layerValue = 90;

  // Every vertex starts with normal (1, 0, 0), colour (200, 100, 100) (the
  // backup the first step takes), layer value 10, an empty layer mask and
  // brush weight 0.5; the faces have neither colours nor values.  With
  // strength 0.5 a weighted brush mixes with 0.25.
  Sample before{};
  before.normal = {1.0f, 0.0f, 0.0f};
  before.colour = {200, 100, 100};
  before.layer = 10;

  enum class Field { Normal, Colour, Layer, Mask, FaceColour, FaceValue };
  // One combination that paints, with the single field it may change. The arrays are indexed by
  // the weighted flag, so entry 0 is the plain result and entry 1 the weighted one.
  struct Cell {
    int mode, target;
    Field field;
    // plain, then weighted
    twVec3f normal[2];
    Rgb colour[2];
    int layer[2];
    int tolerance;
  };
  // How the colour rows come about from (200, 100, 100): mode 1 mixes with (0, 0, 200), so a
  // quarter of the way is (150, 75, 125). Mode 2 scales the brightness by 1.5 or 1.25; 300 is cut
  // to 255 and the other channels follow in proportion, giving 127. Mode 3 scales it by 0.5 or
  // 0.75. Modes 4 and 5 keep the largest channel and move the saturation from 0.5 to 0.75 or 0.25,
  // weighted to 0.625 or 0.375.
  std::vector<Cell> painted = {
      {0, 0, Field::Normal, {{0, 0, 1}, {0, 0, 0.5f}}, {}, {}, 0},
      {0, 2, Field::Colour, {}, {{0, 0, 200}, {0, 0, 200}}, {}, 0},
      {1, 2, Field::Colour, {}, {{100, 50, 150}, {150, 75, 125}}, {}, 0},
      {2, 2, Field::Colour, {}, {{255, 127, 127}, {250, 125, 125}}, {}, 1},
      {3, 2, Field::Colour, {}, {{100, 50, 50}, {150, 75, 75}}, {}, 1},
      {4, 2, Field::Colour, {}, {{200, 50, 50}, {200, 75, 75}}, {}, 1},
      {5, 2, Field::Colour, {}, {{200, 150, 150}, {200, 125, 125}}, {}, 1},
      {0, 8, Field::Layer, {}, {}, {50, 30}, 0},
      {1, 8, Field::Layer, {}, {}, {50, 30}, 0},
      {0, 9, Field::Mask, {}, {}, {}, 0},
  };
  // Targets 3 and 4 are expected to paint in every mode, since the face painters do not look at
  // it.
  for (int mode = 0; mode <= 5; ++mode) {
    painted.push_back({mode, 3, Field::FaceColour, {}, {}, {}, 0});
    painted.push_back({mode, 4, Field::FaceValue, {}, {}, {}, 0});
  }

  for (int mode = 0; mode <= 5; ++mode)
    for (const int target : {0, 2, 3, 4, 8, 9})
      for (const bool weighted : {false, true}) {
        SCOPED_TRACE("mode " + std::to_string(mode) + " target " + std::to_string(target) +
                     (weighted ? " weighted" : " plain"));
        // A fresh cube for each combination, because face colours and values made by an earlier
        // one would otherwise count as painted here.
        host_.Clear();
        twTriMesh* cube = host_.AddCube(1);
        twPointSet* v = Vertices(cube);
        v->CreateAttribute(kNormals);
        v->CreateAttribute(kLayerAttribute);
        v->CreateAttribute(kLayerMasks);
        for (int i = 0; i < v->GetNumElements(); ++i) {
          v->SetValueVec3f(kNormals, i, before.normal);
          v->SetValueUChar(kLayerAttribute, i, 10);
        }
        SetAllColours(v, before.colour);
        SetAllFloats(v, kWeights, 0.5f);
        // The maximum has to start below the weight of 0.5, or the weighted colour modes would
        // take the vertices as painted already.
        SetAllFloats(v, kStrokeMaximum, 0.0f);
        SelectAllFaces(cube);

        Mode(mode);
        record_->weighted = weighted;
        // Operation 3 walks the selected faces and their vertices, so one operation serves vertex
        // and face targets alike.
        ASSERT_TRUE(Paint(3, target));

        Sample want = before;
        int tolerance = 0;
        // At most one row fits a combination. Without a fit, want stays equal to before and the
        // tolerance stays 0, which makes the comparison exact.
        for (const Cell& c : painted) {
          if (c.mode != mode || c.target != target)
            continue;
          switch (c.field) {
            case Field::Normal: want.normal = c.normal[weighted]; break;
            case Field::Colour: want.colour = c.colour[weighted]; break;
            case Field::Layer: want.layer = c.layer[weighted]; break;
            case Field::Mask: want.mask = uint64_t{1} << kBit; break;
            case Field::FaceColour:
              want.hasFaceColour = true;
              // Faces take the paint colour unmixed and with full alpha, although the strength is
              // 0.5 and the brush may be weighted.
              want.faceColour = {0, 0, 200};
              want.faceAlpha = 0xFF;
              break;
            case Field::FaceValue:
              want.hasFaceValue = true;
              want.faceValue = 0x1234;
              break;
          }
          tolerance = c.tolerance;
        }
        const Sample got = Take(cube, kLayerAttribute);
        EXPECT_EQ(got.normal, want.normal);
        EXPECT_TRUE(Near(got.colour, want.colour, tolerance));
        EXPECT_EQ(got.layer, want.layer);
        EXPECT_EQ(got.mask, want.mask);
        EXPECT_EQ(got.hasFaceColour, want.hasFaceColour);
        // When only one side has the attribute, the check above has failed already, and comparing
        // the zeros of the other side would add nothing.
        if (got.hasFaceColour && want.hasFaceColour) {
          EXPECT_EQ(got.faceColour, want.faceColour);
          EXPECT_EQ(got.faceAlpha, want.faceAlpha);
        }
        EXPECT_EQ(got.hasFaceValue, want.hasFaceValue);
        if (got.hasFaceValue && want.hasFaceValue) {
          EXPECT_EQ(got.faceValue, want.faceValue);
        }
      }
}

// --- Colours ------------------------------------------------------------------------------------

TEST_F(PaintTaskTest, SetPaintsThePaintColourWhateverTheWeightsAndStrength)
{
  twTriMesh* cube = host_.AddCube(1);
  twPointSet* v = Vertices(cube);
  SetAllColours(v, {1, 2, 3});
  // A weight of 0 does not exceed a stroke maximum of 0, so this would also stop a mode that
  // follows the once-per-weight rule. Mode 0 has to paint regardless.
  SetAllFloats(v, kWeights, 0.0f);
  SetAllFloats(v, kStrokeMaximum, 0.0f);
  Strength(0.0f, 0.0f);
  Mode(0);
  record_->weighted = true;
  ASSERT_TRUE(Paint(0, 2));
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(ColourOf(v, i), (Rgb{0, 0, 200})) << i;
  EXPECT_EQ(v->GetValueTData32(kColours, 0)->rgba.a, 77) << "the fourth byte stays";
}

TEST_F(PaintTaskTest, BlendMixesFromTheBackupWhateverTheCurrentColour)
{
  struct Case {
    const char* name;
    float strength, scale;
    Rgb want;
  };
  // The factor is kept between 0 and 1. In the second case 2 * 1.5 = 3 would take red to 200 - 3 *
  // 200 = -400 without that limit; in the third a negative factor would push away from the paint
  // colour.
  const Case cases[] = {
      {"half way", 0.5f, 1.0f, {100, 0, 100}},
      // A factor beyond 1 would overshoot and wrap the bytes.
      {"strength above one is the paint colour", 2.0f, 1.5f, {0, 0, 200}},
      {"negative strength leaves the backup", -1.0f, 1.0f, {200, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Clear();
    twPointSet* v = Vertices(host_.AddCube(1));
    SetAllColours(v, {200, 0, 0});
    // The backup must be taken before the colours are overwritten. As one exists now, the step has
    // to use it and not take a new one from the current colours; vertex 3 differs from the rest to
    // show that no current colour gets into the result.
    v->BackupAttribute(kColours);
    SetAllColours(v, {13, 250, 77});
    SetColour(v, 3, {0, 0, 0});
    Mode(1);
    Strength(c.strength, c.scale);
    ASSERT_TRUE(Paint(0, 2));
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(ColourOf(v, i), c.want) << i << " " << ToString(ColourOf(v, i));
  }
}

TEST_F(PaintTaskTest, TheFirstStepKeepsTheColoursItStartsFromForTheWholeStroke)
{
  twPointSet* v = Vertices(host_.AddCube(1));
  SetAllColours(v, {200, 0, 0});
  // No backup is taken here, so the first step has to make it. If the second step mixed from the
  // current colour instead, it would give (50, 0, 150).
  Mode(1);
  Strength(0.5f);
  ASSERT_TRUE(Paint(0, 2));
  EXPECT_EQ(ColourOf(v, 0), (Rgb{100, 0, 100}));
  ASSERT_TRUE(Paint(0, 2));
  EXPECT_EQ(ColourOf(v, 0), (Rgb{100, 0, 100})) << "the second step starts from the same backup";
}

TEST_F(PaintTaskTest, TheStrokeMaximumPaintsAVertexOncePerWeight)
{
  twPointSet* v = Vertices(host_.AddCube(1));
  SetAllColours(v, {200, 0, 0});
  SetAllFloats(v, kWeights, 0.5f);
  SetAllFloats(v, kStrokeMaximum, 0.0f);
  Mode(1);
  Strength(1.0f);
  record_->weighted = true;
  ASSERT_TRUE(Paint(0, 2));
  EXPECT_EQ(ColourOf(v, 0), (Rgb{100, 0, 100}));

  // The same weights again: every vertex has been painted with them.
  Colour({0, 200, 0});
  uint64_t serial = v->GetChangeSerial();
  ASSERT_TRUE(Paint(0, 2));
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(ColourOf(v, i), (Rgb{100, 0, 100})) << i;
  EXPECT_EQ(v->GetChangeSerial(), serial) << "nothing painted, no drawing to rebuild";

  // A heavier weight paints that vertex again, from the backup.
  v->SetValueFloat(kWeights, 5, 1.0f);
  serial = v->GetChangeSerial();
  ASSERT_TRUE(Paint(0, 2));
  EXPECT_NE(v->GetChangeSerial(), serial) << "raw writes are marked for the drawing caches";
  EXPECT_EQ(ColourOf(v, 5), (Rgb{0, 200, 0}));
  EXPECT_EQ(ColourOf(v, 4), (Rgb{100, 0, 100}));
  EXPECT_FLOAT_EQ(v->GetValueFloat(kStrokeMaximum, 5), 1.0f);
}

// These modes work out a result from the backup, then write it only if it moves the current colour
// in the mode's direction. Brightening (100, 100, 50) by 1.5 gives (150, 150, 75): a vertex at
// (20, 20, 10) takes it, one at (200, 200, 100) is brighter already and is left alone.
TEST_F(PaintTaskTest, LightAndSaturationModesOnlyMoveTheirWay)
{
  struct Case {
    const char* name;
    int mode;
    Rgb backup, current, want;
  };
  // Strength 0.5 throughout.
  const Case cases[] = {
      {"brighten a vertex as dark as its backup", 2, {100, 100, 50}, {100, 100, 50}, {150, 150, 75}},
      {"brighten never darkens a brighter vertex", 2, {100, 100, 50}, {200, 200, 100}, {200, 200, 100}},
      {"brighten from a darker vertex", 2, {100, 100, 50}, {20, 20, 10}, {150, 150, 75}},
      {"brighten keeps the backup's hue", 2, {100, 100, 50}, {10, 10, 60}, {150, 150, 75}},
      {"darken", 3, {200, 100, 100}, {200, 100, 100}, {100, 50, 50}},
      {"darken never brightens a darker vertex", 3, {200, 100, 100}, {60, 30, 30}, {60, 30, 30}},
      {"saturate", 4, {200, 100, 100}, {200, 100, 100}, {200, 50, 50}},
      {"saturate leaves a more saturated vertex", 4, {200, 100, 100}, {200, 0, 0}, {200, 0, 0}},
      {"desaturate", 5, {200, 100, 100}, {200, 100, 100}, {200, 150, 150}},
      {"desaturate leaves a greyer vertex", 5, {200, 100, 100}, {90, 90, 90}, {90, 90, 90}},
      {"a grey stays grey", 4, {120, 120, 120}, {120, 120, 120}, {120, 120, 120}},
      {"brighten clamps at full value", 2, {250, 125, 125}, {250, 125, 125}, {255, 127, 127}},
  };
  Strength(0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Clear();
    twPointSet* v = Vertices(host_.AddCube(1));
    SetAllColours(v, c.backup);
    v->BackupAttribute(kColours);
    SetAllColours(v, c.current);
    Mode(c.mode);
    ASSERT_TRUE(Paint(0, 2));
    EXPECT_TRUE(Near(ColourOf(v, 0), c.want, 1));
    // The tolerance of 1 would let a colour pass that was converted and written back with a
    // rounding loss. Where nothing may change, the bytes have to be identical.
    if (c.current == c.want) {
      EXPECT_EQ(ColourOf(v, 0), c.current) << "left exactly as it was";
    }
  }
}

// --- Layers, masks and faces --------------------------------------------------------------------

TEST_F(PaintTaskTest, LayerMaskSetsAndClearsTheActiveBitOnly)
{
  twPointSet* v = Vertices(host_.AddCube(1));
  Mode(0);
  App().SetLongFlag(kLayerBitFlag, 40, false);
  record_->layerValue = 1;
  ASSERT_TRUE(Paint(0, 9));
  ASSERT_TRUE(v->HasAttribute(kLayerMasks)) << "painting a layer makes the masks";
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(static_cast<uint64_t>(v->GetValueInt64(kLayerMasks, i)), uint64_t{1} << 40) << i;

  // Neighbours at both ends of the word, bits 63 and 0, show that clearing bit 40 leaves the
  // others as they are, the sign bit included.
  v->SetValueInt64(kLayerMasks, 2, static_cast<int64_t>((uint64_t{1} << 40) | (uint64_t{1} << 63) | 1u));
  record_->layerValue = 0;
  ASSERT_TRUE(Paint(0, 9));
  EXPECT_EQ(static_cast<uint64_t>(v->GetValueInt64(kLayerMasks, 2)), (uint64_t{1} << 63) | 1u);
  EXPECT_EQ(v->GetValueInt64(kLayerMasks, 0), 0);

  // Bits that name no layer paint nothing (a shift by them is undefined).
  record_->layerValue = 1;
  // If the shift count were cut to its low six bits, 64 would set bit 0, -1 bit 63 and 1000 bit
  // 40, and the mask would no longer be 0. The request itself is still accepted.
  for (const int bit : {64, -1, 1000}) {
    App().SetLongFlag(kLayerBitFlag, bit, false);
    ASSERT_TRUE(Paint(0, 9));
    EXPECT_EQ(v->GetValueInt64(kLayerMasks, 0), 0) << bit;
  }
}

// Unlike the layer masks, a byte layer has to exist before it can be painted. The layer number is
// added to 413 to find its attribute, so the range has to be checked as well: 413 + 61 = 474
// exists here but holds texture coordinates, which a byte write would corrupt.
TEST_F(PaintTaskTest, AByteLayerThatIsAbsentOrOutOfRangeIsNotPainted)
{
  twPointSet* v = Vertices(host_.AddCube(1));
  Mode(0);
  record_->layerValue = 200;
  App().SetLongFlag(kByteLayerFlag, 7, false);
  ASSERT_TRUE(Paint(0, 8));
  EXPECT_FALSE(v->HasAttribute(413 + 7)) << "an absent layer is not created";

  // Layer 61 would be the second UV set's first array (attribute 474).
  v->CreateAttribute(474);
  const twVec2f uv{0.25f, 0.75f};
  v->SetValueVec2f(474, 0, uv);
  App().SetLongFlag(kByteLayerFlag, 61, false);
  ASSERT_TRUE(Paint(0, 8));
  EXPECT_EQ(*v->GetValueVec2f(474, 0), uv);
}

TEST_F(PaintTaskTest, FacePaintersPaintTheSelectedUnlockedFacesAndMakeTheirLayer)
{
  twTriMesh* cube = host_.AddCube(1);
  twTriSet* faces = cube->GetTriSet();
  faces->SelectElement(0, false);
  faces->SelectElement(1, false);
  faces->SelectElement(2, false);
  // Face 2 is selected and locked, so it shows that the lock wins over the selection.
  faces->SetElementLocked(2, true);
  Mode(3);  // the face painters do not depend on the paint mode
  App().SetLongFlag(kFaceValueFlag, 0xBEEF, false);

  ASSERT_TRUE(Paint(3, 3));
  ASSERT_TRUE(Paint(3, 4));
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const bool painted = f < 2;
    const TData32 c = *faces->GetValueTData32(kFaceColours, f);
    // The word holds alpha in its top byte, then blue, green and red: (0, 0, 200) with full alpha
    // is 0xFFC80000. Faces that were not painted show what a newly made layer starts with, white
    // for colours and 0 for values.
    EXPECT_EQ(c.word, painted ? 0xFFC80000u : 0xFFFFFFFFu) << f;
    EXPECT_EQ(faces->GetValueUShort(kFaceValues, f), painted ? 0xBEEF : 0) << f;
  }
  EXPECT_FALSE(Vertices(cube)->HasAttribute(kColours)) << "face targets paint no vertex";

  // Other operations walk no faces.
  Colour({1, 2, 3});
  // Operation 0 visits vertices, so a face target has nothing to do. The step succeeds and the old
  // colour stays in spite of the new paint colour.
  ASSERT_TRUE(Paint(0, 3));
  EXPECT_EQ(faces->GetValueTData32(kFaceColours, 0)->word, 0xFFC80000u);

  const uint64_t serial = faces->GetChangeSerial();
  ASSERT_TRUE(Paint(3, 3));
  EXPECT_EQ(faces->GetValueTData32(kFaceColours, 0)->word, 0xFF030201u);
  EXPECT_NE(faces->GetChangeSerial(), serial) << "raw writes are marked for the drawing caches";
}

// The vector replaces the old normal and is neither mixed with it nor brought to unit length. The
// strength is not limited to 1 as in blending: 2 * (1, 0, -1) is stored as (2, 0, -2), and a
// weight of 0.25 makes it (0.5, 0, -0.5).
TEST_F(PaintTaskTest, NormalsTakeStrengthTimesTheRecordsVector)
{
  twPointSet* v = Vertices(host_.AddCube(1));
  v->CreateAttribute(kNormals);
  SetAllFloats(v, kWeights, 0.25f);
  v->SetValueFloat(kWeights, 6, 1.0f);
  Mode(0);
  Strength(2.0f);
  record_->normal = {1.0f, 0.0f, -1.0f};
  ASSERT_TRUE(Paint(0, 0));
  EXPECT_EQ(*v->GetValueVec3f(kNormals, 0), (twVec3f{2.0f, 0.0f, -2.0f}));
  record_->weighted = true;
  ASSERT_TRUE(Paint(0, 0));
  EXPECT_EQ(*v->GetValueVec3f(kNormals, 0), (twVec3f{0.5f, 0.0f, -0.5f}));
  EXPECT_EQ(*v->GetValueVec3f(kNormals, 6), (twVec3f{2.0f, 0.0f, -2.0f}));
}

// --- Which vertices a step reaches -------------------------------------------------------------

TEST_F(PaintTaskTest, OperationsChooseTheirVertices)
{
  struct Case {
    const char* name;
    int op;
    int meshIndex;
    // The exact set of vertices to be painted. Every vertex outside it must keep its colour, so a
    // walk that reaches too far fails as well as one that stops short.
    std::set<std::pair<int, int>> want;  // (mesh, vertex)
  };
  // Mesh 1 is selected and has vertex 2 selected and faces 0 and 1
  // ({0, 2, 1}, {1, 2, 3}) selected; mesh 2 is neither.  Vertex 3 of each
  // mesh is locked.
  const Case cases[] = {
      {"0: every unlocked vertex", 0, 0, {{1, 0}, {1, 1}, {1, 2}, {1, 4}, {1, 5}, {1, 6}, {1, 7},
                                           {2, 0}, {2, 1}, {2, 2}, {2, 4}, {2, 5}, {2, 6}, {2, 7}}},
      {"1: the selected meshes", 1, 0, {{1, 0}, {1, 1}, {1, 2}, {1, 4}, {1, 5}, {1, 6}, {1, 7}}},
      {"2: the selected vertices", 2, 0, {{1, 2}}},
      {"3: the vertices of the selected faces", 3, 0, {{1, 0}, {1, 1}, {1, 2}}},
      {"4: the mesh at the index", 4, 2, {{2, 0}, {2, 1}, {2, 2}, {2, 4}, {2, 5}, {2, 6}, {2, 7}}},
      {"4: an index without a mesh walks nothing", 4, 9, {}},
  };
  Mode(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.Clear();
    twTriMesh* meshes[] = {host_.AddCube(1), host_.AddCube(2, kMeshes, 1.0f, 3.0f)};
    host_.Meshes()->SelectObject(1, false);
    Vertices(meshes[0])->SelectElement(2, false);
    meshes[0]->GetTriSet()->SelectElement(0, false);
    meshes[0]->GetTriSet()->SelectElement(1, false);
    for (twTriMesh* m : meshes) {
      SetAllColours(Vertices(m), {9, 9, 9});
      Vertices(m)->SetElementLocked(3, true);
    }
    record_->meshIndex = c.meshIndex;
    ASSERT_TRUE(Paint(c.op, 2));
    // Mesh numbers in the table start at 1, the array at 0. Comparing two truth values checks
    // painted and unpainted vertices in one go.
    for (int m = 1; m <= 2; ++m)
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ColourOf(Vertices(meshes[m - 1]), i) == (Rgb{0, 0, 200}), c.want.count({m, i}) != 0)
            << "mesh " << m << " vertex " << i;
  }
}

TEST_F(PaintTaskTest, TheRecordsPassesGoToTheWalks)
{
  twTriMesh* cube = host_.AddCube(1);
  SetAllColours(Vertices(cube), {9, 9, 9});
  SelectAllFaces(cube);
  Mode(0);
  // With no passes the request still succeeds, but nothing is walked and not even the face colour
  // attribute is made.
  record_->passes = 0;
  EXPECT_TRUE(Paint(0, 2));
  EXPECT_TRUE(Paint(3, 3));
  EXPECT_EQ(ColourOf(Vertices(cube), 0), (Rgb{9, 9, 9}));
  EXPECT_FALSE(cube->GetTriSet()->HasAttribute(kFaceColours)) << "no pass, no Begin";
  record_->passes = 2;
  EXPECT_TRUE(Paint(0, 2));
  EXPECT_EQ(ColourOf(Vertices(cube), 0), (Rgb{0, 0, 200}));
}

// For a step that protects holes the task locks the rim vertices itself and unlocks them
// afterwards. Vertex 2 is the critical one, being on the rim and locked by the user: if the task
// unlocked the whole rim, it would lose the user's lock.
TEST_F(PaintTaskTest, HoleRimsKeepTheirValuesAndOnlyTheTasksOwnLocksAreTakenOff)
{
  for (const bool leaveHolesUnlocked : {false, true}) {
    SCOPED_TRACE(leaveHolesUnlocked ? "holes left unlocked" : "rims locked for the step");
    host_.Clear();
    twTriMesh* box = AddOpenCube(host_, 1);
    ASSERT_EQ(box->GetTriSet()->GetNumHoles(), 1);
    twPointSet* v = Vertices(box);
    SetAllColours(v, {9, 9, 9});
    v->SetElementLocked(2, true);  // the user's lock on a rim vertex
    v->SetElementLocked(3, true);  // and on another vertex
    Mode(0);
    record_->leaveHolesUnlocked = leaveHolesUnlocked;
    ASSERT_TRUE(Paint(0, 2));
    for (int i = 0; i < 8; ++i) {
      const bool userLocked = i == 2 || i == 3;
      const bool rim = i % 2 == 0;
      // With the rim protected, vertices 1, 5 and 7 are painted; with holes left unlocked, 0, 4
      // and 6 join them. Vertices 2 and 3 stay out both times.
      const bool painted = !userLocked && (leaveHolesUnlocked || !rim);
      EXPECT_EQ(ColourOf(v, i) == (Rgb{0, 0, 200}), painted) << i;
      EXPECT_EQ(v->IsElementLocked(i), userLocked) << i;
    }
  }
}

TEST_F(PaintTaskTest, RefusedRequestsChangeNothing)
{
  // The open cube has a rim, so locks set before the operation is refused and then left behind
  // would show up below.
  twTriMesh* box = AddOpenCube(host_, 1);
  twPointSet* v = Vertices(box);
  SetAllColours(v, {9, 9, 9});
  Mode(0);
  for (const int op : {5, -1, 100}) {
    EXPECT_FALSE(Paint(op, 2)) << op;
    for (int i = 0; i < 8; ++i) {
      EXPECT_FALSE(v->IsElementLocked(i)) << op << " " << i;
      EXPECT_EQ(ColourOf(v, i), (Rgb{9, 9, 9})) << op << " " << i;
    }
  }
  // A record of another task.
  twTaskDataTriangleInfo other;
  // The record lives on the stack. Holding a reference of its own keeps a matching AddRef and
  // Release during the run from being the last ones.
  other.AddRef();
  EXPECT_FALSE(host_.Tasks()->RunTask(kPaintTask, &other));
  EXPECT_EQ(ColourOf(v, 1), (Rgb{9, 9, 9}));
}

TEST_F(PaintTaskTest, RecordsStartFromTheConstructorAndCopyEveryField)
{
  twTaskMgr* tasks = host_.Tasks();
  auto* defaults = dynamic_cast<twTaskDataPaintMeshAttribute*>(tasks->GetDefaultTaskData(kPaintTask));
  ASSERT_NE(defaults, nullptr);
  // Alters the shared default record to show that a new record does not take its values from
  // there; the value 2 is put back further down.
  defaults->paintTarget = 9;
  twTaskData* fresh = host_.NewRecord(kPaintTask);
  auto* made = dynamic_cast<twTaskDataPaintMeshAttribute*>(fresh);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->paintTarget, 2) << "a new record does not start from the default record";
  EXPECT_EQ(made->targetKind, -1);
  EXPECT_EQ(made->passes, 1);
  EXPECT_EQ(made->unusedFloat, 1.0f);
  defaults->paintTarget = 2;

  // These values differ from those a new record was just seen to have, so a field the copy leaves
  // out cannot pass by chance.
  record_->opCode = 3;
  record_->paintTarget = 4;
  record_->leaveHolesUnlocked = true;
  record_->weighted = true;
  record_->passes = 2;
  record_->meshIndex = 7;
  record_->layerValue = 5;
  record_->sourceX = 1.5f;
  record_->centreY = 9.0f;
  record_->normal = {1, 2, 3};
  record_->targetKind = kMeshes;
  tasks->CopyTaskData(kPaintTask, record_, made);
  EXPECT_EQ(made->opCode, 3);
  EXPECT_EQ(made->paintTarget, 4);
  EXPECT_TRUE(made->leaveHolesUnlocked);
  EXPECT_TRUE(made->weighted);
  EXPECT_EQ(made->passes, 2);
  EXPECT_EQ(made->meshIndex, 7);
  EXPECT_EQ(made->layerValue, 5);
  EXPECT_EQ(made->sourceX, 1.5f);
  EXPECT_EQ(made->centreY, 9.0f);
  EXPECT_EQ(made->normal, (twVec3f{1, 2, 3}));
  EXPECT_EQ(made->targetKind, kMeshes);
  EXPECT_EQ(made->refCount, 1) << "the copy keeps its own reference count";
  fresh->Release();
}

// --- The clone brush ---------------------------------------------------------------------------

// An 8 x 8 grid drawn 4 pixels to the unit from the picture's corner, its
// backup colours a linear ramp over the screen (red 5 per pixel column,
// green 5 per row), so that the backup colour interpolated anywhere on it
// is the ramp's value there.
class CloneTest : public PaintTaskTest {
protected:
  static constexpr int kN = 8;
  static constexpr double kPixels = 4.0;

  void SetUp() override
  {
    // The order matters from here on: the view and the grid come first, the ramp is written and
    // backed up, the visible colours turn black, and the picks are drawn last, with the mesh and
    // view they have to show. Painted vertices then stand out from the black, and their colour
    // tells which place of the ramp was read.
    PaintTaskTest::SetUp();
    // The clone brush finds what lies under it through this second task, so without it these tests
    // are skipped rather than failed.
    if (!host_.Tasks()->GetDefaultTaskData(0x2000))
      GTEST_SKIP() << "no triangle-info task registered";
    host_.View() = {kPixels, 0.0, 0.0};
    grid_ = AddUnitGrid(host_, 1, kN);
    vertices_ = Vertices(grid_);
    for (int i = 0; i < vertices_->GetNumElements(); ++i) {
      const twVec3f p = *vertices_->GetPoint(i);
      SetColour(vertices_, i, Ramp(p.x * kPixels, p.y * kPixels));
    }
    vertices_->BackupAttribute(kColours);
    SetAllColours(vertices_, {0, 0, 0});
    host_.DrawMeshPicks(1);
    Mode(10);
    Strength(0.5f);
    App().SetFloatFlag(kCloneRadiusFlag, 7.0f, false);
  }

  // The grid spans 8 * 4 = 32 pixels, so the ramp reaches at most 5 * 32 = 160 and fits a byte.
  static Rgb Ramp(double x, double y) { return {int(5 * x), int(5 * y), 40}; }
  static double ScreenDistance(const twVec3f& p, double x, double y)
  {
    const double dx = p.x * kPixels - x, dy = p.y * kPixels - y;
    return std::sqrt(dx * dx + dy * dy);
  }
  // A vertex reads the backup at its own screen position plus source minus target. The centre
  // places the brush circle and does not enter that offset.
  void Anchors(float sourceX, float sourceY, float targetX, float targetY, float centreX, float centreY)
  {
    record_->sourceX = sourceX;
    record_->sourceY = sourceY;
    record_->targetX = targetX;
    record_->targetY = targetY;
    record_->centreX = centreX;
    record_->centreY = centreY;
  }

  twTriMesh* grid_ = nullptr;
  twPointSet* vertices_ = nullptr;
};

TEST_F(CloneTest, EqualAnchorsPaintEachVertexWithTheBackupUnderItself)
{
  Anchors(5.0f, 5.0f, 5.0f, 5.0f, 16.5f, 16.5f);
  ASSERT_TRUE(Paint(0, 2));
  int painted = 0;
  for (int i = 0; i < vertices_->GetNumElements(); ++i) {
    const twVec3f p = *vertices_->GetPoint(i);
    // Vertices stand 4 pixels apart, so those at 12, 16 and 20 in each direction are in reach. The
    // farthest, (12, 12), is about 6.4 pixels from the centre, while the next column at 24 is at
    // least 7.5 away.
    if (ScreenDistance(p, 16.5, 16.5) < 7.0) {
      ++painted;
      const Rgb backup = Ramp(p.x * kPixels, p.y * kPixels);
      // Half the backup over black.
      EXPECT_TRUE(Near(ColourOf(vertices_, i), {backup.r / 2, backup.g / 2, backup.b / 2}, 1)) << i;
    } else {
      EXPECT_EQ(ColourOf(vertices_, i), (Rgb{0, 0, 0})) << i;
    }
  }
  EXPECT_EQ(painted, 9) << "the 3 x 3 vertices around the centre";

  // With a stroke maximum, a second step of the same strength finds every
  // vertex painted already.
  SetAllFloats(vertices_, kStrokeMaximum, 0.0f);
  ASSERT_TRUE(Paint(0, 2));
  // Index 4 * 9 + 4 = 40 is the vertex at pixel (16, 16), the one nearest the centre. Its colour
  // is taken after a step made with the maximum in place, so the next step has to find it done.
  const Rgb once = ColourOf(vertices_, 4 * (kN + 1) + 4);
  ASSERT_TRUE(Paint(0, 2));
  EXPECT_EQ(ColourOf(vertices_, 4 * (kN + 1) + 4), once);
}

TEST_F(CloneTest, TheCloneModePaintsColoursWhateverTheTargetAndOperation)
{
  Anchors(5.0f, 5.0f, 5.0f, 5.0f, 16.5f, 16.5f);
  ASSERT_TRUE(Paint(0, 2));
  std::vector<Rgb> reference;
  for (int i = 0; i < vertices_->GetNumElements(); ++i)
    reference.push_back(ColourOf(vertices_, i));
  for (const int target : {0, 2, 3, 4, 8, 9})
    for (const bool weighted : {false, true})
      for (const int op : {3, 5}) {
        SCOPED_TRACE(testing::Message() << "target " << target << (weighted ? " weighted" : "") << " op " << op);
        // Cloning mixes into the colour a vertex holds, so each round has to start from black to
        // be comparable with the reference.
        SetAllColours(vertices_, {0, 0, 0});
        record_->weighted = weighted;
        ASSERT_TRUE(Paint(op, target));
        for (int i = 0; i < vertices_->GetNumElements(); ++i)
          ASSERT_EQ(ColourOf(vertices_, i), reference[i]) << i;
      }
}

TEST_F(CloneTest, ASourcePartlyOffThePictureCopiesItsInsidePart)
{
  // Target and brush at column 24, source at column 2: the brush's left
  // column of vertices (x = 20) reads column -2, outside the picture.
  Anchors(2.0f, 16.0f, 24.0f, 16.0f, 24.5f, 16.5f);
  ASSERT_TRUE(Paint(0, 2));
  int painted = 0;
  for (int i = 0; i < vertices_->GetNumElements(); ++i) {
    const twVec3f p = *vertices_->GetPoint(i);
    const double x = p.x * kPixels, y = p.y * kPixels;
    const bool inBrush = ScreenDistance(p, 24.5, 16.5) < 7.0;
    // The offset is 2 - 24 = -22 columns. The vertices at x = 24 read column 2, where red is 10
    // and half of it 5; those at x = 20 would read column -2 and have to stay black. Rows are
    // unchanged, as source and target share y.
    if (inBrush && x - 22.0 >= 0.0) {
      ++painted;
      const Rgb found = Ramp(x - 22.0, y);
      EXPECT_TRUE(Near(ColourOf(vertices_, i), {found.r / 2, found.g / 2, found.b / 2}, 1)) << i;
    } else {
      EXPECT_EQ(ColourOf(vertices_, i), (Rgb{0, 0, 0})) << i << (inBrush ? " reads outside" : "");
    }
  }
  EXPECT_GT(painted, 0);
}

TEST_F(CloneTest, NothingUnderTheCentreOrNoPicturePaintsNothing)
{
  // The centre over empty background, then outside the picture.
  for (const float x : {50.0f, -3.0f, 64.0f}) {
    Anchors(0.0f, 0.0f, 0.0f, 0.0f, x, 10.0f);
    EXPECT_TRUE(Paint(0, 2)) << x;
  }
  for (int i = 0; i < vertices_->GetNumElements(); ++i)
    ASSERT_EQ(ColourOf(vertices_, i), (Rgb{0, 0, 0})) << i;

  host_.DropPictures();
  Anchors(0.0f, 0.0f, 0.0f, 0.0f, 16.5f, 16.5f);
  EXPECT_FALSE(Paint(0, 2));
  EXPECT_EQ(ColourOf(vertices_, 4 * (kN + 1) + 4), (Rgb{0, 0, 0}));
}

TEST_F(CloneTest, APickOfAMeshThatIsGoneIsEmpty)
{
  // From here on grid_ and vertices_ point at a deleted mesh, so the test must not check any
  // colours through them.
  ASSERT_TRUE(host_.Meshes()->DeleteObject(1, true));
  Anchors(0.0f, 0.0f, 0.0f, 0.0f, 16.5f, 16.5f);
  // Whether or not the deletion made the picture stale, nothing is painted
  // and nothing of the gone mesh is read.
  EXPECT_EQ(Paint(0, 2), !host_.Picture(1).empty());
}

}  // namespace
