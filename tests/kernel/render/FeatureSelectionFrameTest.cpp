// The face feature selection of the real twMeshSelection module as a user
// sees it: real frames of the real kernel's default mesh shader, offscreen,
// kept by the kernel's drawing cache with verification on.  A body with a
// small floater piece faces the camera; selecting the floaters (mode 46)
// gives the floater, and only the floater, the selection look, and
// clearing the selection (mode 1) gives the picture back, in the default
// material colours and in vertex colours.  Every kept frame must be the
// bytes of a direct one: a drawing kept from before the task ran would
// show the old selection.
//
// Set TW_RENDER_TEST_PICTURES to a folder to look at the frames.

#include "MeshTopologyChecker.h"
#include "RenderHost.h"
#include "twApp.h"
#include "twRenderCache.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twViewFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kTask = 0x2003;
constexpr int kClear = 1, kFloaters = 46;
constexpr Pixel kBlack = {0, 0, 0};

// The body: n x n squares over [-2.0, 0.4] x [-1.2, 1.2]; the floater, in
// the same mesh: two squares (four faces) over [1.0, 1.8] x [0.2, 0.6],
// under 1 % of the mesh's faces.  A second mesh of the same four faces
// over [1.0, 1.8] x [-1.0, -0.6] is all of its own mesh: no floater.
constexpr int kBodySquares = 20;
constexpr int kBodyFaces = 2 * kBodySquares * kBodySquares;
struct Rect {
  float x0, y0, x1, y1;
};
constexpr Rect kBody = {-2.0f, -1.2f, 0.4f, 1.2f};
constexpr Rect kFloater = {1.0f, 0.2f, 1.8f, 0.6f};
constexpr Rect kLoner = {1.0f, -1.0f, 1.8f, -0.6f};

// Squares of a rectangle, `columns` x `rows`, appended to the lists.
void AddSquares(std::vector<twVec3f>& positions, std::vector<std::array<int, 3>>& faces, const Rect& r, int columns,
                int rows)
{
  const int base = static_cast<int>(positions.size()), row = columns + 1;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i)
      positions.push_back(
          {r.x0 + (r.x1 - r.x0) * float(i) / float(columns), r.y0 + (r.y1 - r.y0) * float(j) / float(rows), 0.0f});
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const int a = base + j * row + i, b = a + 1, c = a + row, d = c + 1;
      faces.push_back({a, b, d});
      faces.push_back({a, d, c});
    }
}

// A colour mode of the mesh shaders that shows the face selection, and
// how a selected face looks in it against the same face unselected.
struct Style {
  const char* name;
  int colourMode;
  bool vertexColours;
  bool (*selectionLook)(const Pixel& was, const Pixel& now);
};
// Named by its name in test lists, not by its bytes.
void PrintTo(const Style& style, std::ostream* out) { *out << style.name; }
// Material colours: the selection colour, red.
bool SelectionColour(const Pixel&, const Pixel& now) { return now[0] > 200 && now[1] < 60 && now[2] < 60; }
// Vertex colours: the colour tinted, its red channel full.
bool RedTint(const Pixel& was, const Pixel& now) { return was[0] < 200 && now[0] == 255; }

class FeatureSelectionFrameTest : public ::testing::TestWithParam<Style> {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.started());
    ASSERT_TRUE(host.OpenView(0));
    cache = host.kernelCache();
    ASSERT_NE(cache, nullptr);
    cache->SetMode(twRenderCache::Mode::Cached);
    cache->Clear();
    cache->SetVerification(true);
    cache->ResetCounters();

    std::vector<twVec3f> positions;
    std::vector<std::array<int, 3>> faces;
    AddSquares(positions, faces, kBody, kBodySquares, kBodySquares);
    AddSquares(positions, faces, kFloater, 2, 1);
    body = Add(0, positions, faces);
    positions.clear();
    faces.clear();
    AddSquares(positions, faces, kLoner, 2, 1);
    loner = Add(1, positions, faces);
    ASSERT_TRUE(body && loner);
    host.app().SetLongFlag(twViewFlag::kMeshColourMode, GetParam().colourMode, false);
    if (GetParam().vertexColours)
      for (twTriMesh* mesh : {body, loner})
        RenderHost::PaintVertices(mesh, {40, 160, 220, 255});
  }

  void TearDown() override
  {
    if (cache) {
      cache->SetVerification(false);
      cache->SetMode(twRenderCache::Mode::Cached);
    }
  }

  // A mesh as a scan leaves it: visible, selectable, in the walks of the
  // feature selection.
  twTriMesh* Add(int index, const std::vector<twVec3f>& positions, const std::vector<std::array<int, 3>>& faces)
  {
    twTriMesh* mesh = host.AddMesh(index, positions, faces);
    mesh->SetFlag0(true, false);
    mesh->SetVisible(true, false);
    return mesh;
  }

  bool Select(int mode)
  {
    twTaskMgr* tasks = host.app().GetTaskMgr();
    auto* record = dynamic_cast<twTaskDataMeshFaceFeatureSelect*>(tasks->CreateTaskData(kTask));
    if (!record)
      return false;
    record->AddRef();
    record->opCode = 0;
    record->selectionMode = mode;
    const bool done = tasks->RunTask(kTask, record);
    record->Release();
    return done;
  }

  static std::set<int> Selected(twTriMesh* mesh)
  {
    std::set<int> out;
    twTriSet* faces = mesh->GetTriSet();
    for (int f = 0; f < faces->GetNumElements(); ++f)
      if (faces->IsElementUsed(f) && faces->IsElementSelected(f))
        out.insert(f);
    return out;
  }

  Picture Kept()
  {
    cache->SetMode(twRenderCache::Mode::Cached);
    return host.Frame(0, record);
  }
  Picture Direct()
  {
    cache->SetMode(twRenderCache::Mode::Direct);
    Picture picture = host.Frame(0, record);
    cache->SetMode(twRenderCache::Mode::Cached);
    return picture;
  }

  // The frame of the scene as it stands, kept twice (recorded, then found
  // again) and direct: all three the same bytes, the kept drawing never
  // different from a fresh recording of it.
  Picture Settled(const char* state)
  {
    SCOPED_TRACE(state);
    const auto before = cache->GetCounters();
    const Picture recorded = Kept();
    const Picture kept = Kept();
    const Picture direct = Direct();
    const auto after = cache->GetCounters();
    EXPECT_GT(after.builds, before.builds) << "the first frame recorded the scene as it stands";
    EXPECT_GT(after.hits, before.hits) << "the second frame drew what the first kept";
    EXPECT_EQ(after.mismatches, 0u);
    EXPECT_EQ(recorded.Differences(direct), 0);
    EXPECT_EQ(kept.Differences(direct), 0);
    kept.Keep(std::string("FeatureSelectionFrame_") + GetParam().name + "_" + state);
    return kept;
  }

  // The pixel rectangle a world rectangle covers in the last frame, grown
  // by `margin` pixels (shrunk when negative).
  struct PixelBox {
    int x0, y0, x1, y1;
    bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  };
  PixelBox Box(const Rect& r, int margin)
  {
    const auto lo = host.PixelOf(0, {r.x0, r.y0, 0}), hi = host.PixelOf(0, {r.x1, r.y1, 0});
    return {lo[0] - margin, lo[1] - margin, hi[0] + margin, hi[1] + margin};
  }

  // Pixels of the box that differ between the pictures, and of the rest.
  static std::array<int, 2> Changes(const Picture& a, const Picture& b, const PixelBox& box)
  {
    std::array<int, 2> counts{};
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if (a.At(x, y) != b.At(x, y))
          ++counts[box.Holds(x, y) ? 0 : 1];
    return counts;
  }

  RenderHost host{{TW_MESH_SELECTION_PLUGIN}, false};
  twRenderCache* cache = nullptr;
  twShaderDataTriMeshVisible record;
  twTriMesh* body = nullptr;
  twTriMesh* loner = nullptr;
};

TEST_P(FeatureSelectionFrameTest, FloatersTakeTheSelectionLookAndClearingGivesThePictureBack)
{
  const Picture plain = Settled("0-nothing-selected");
  const PixelBox floater = Box(kFloater, 1), floaterInside = Box(kFloater, -2);
  const PixelBox bodyInside = Box(kBody, -2), lonerInside = Box(kLoner, -2);
  // All three pieces are drawn, none in the selection look.
  for (const PixelBox& box : {floaterInside, bodyInside, lonerInside}) {
    const Pixel p = plain.At((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
    EXPECT_NE(p, kBlack);
    EXPECT_FALSE(GetParam().selectionLook(p, p)) << p[0] << " " << p[1] << " " << p[2];
  }

  ASSERT_TRUE(Select(kFloaters));
  EXPECT_EQ(Selected(body), (std::set<int>{kBodyFaces, kBodyFaces + 1, kBodyFaces + 2, kBodyFaces + 3}));
  EXPECT_TRUE(Selected(loner).empty()) << "a piece that is all of its mesh is no floater";
  EXPECT_TRUE(CheckTopology(*body));
  EXPECT_TRUE(CheckTopology(*loner));

  const Picture floaters = Settled("1-floaters-selected");
  // Every pixel inside the floater changed to the selection look; nothing
  // outside it changed.
  int inside = 0, selectionLook = 0;
  for (int y = floaterInside.y0; y <= floaterInside.y1; ++y)
    for (int x = floaterInside.x0; x <= floaterInside.x1; ++x) {
      const Pixel was = plain.At(x, y), now = floaters.At(x, y);
      ++inside;
      selectionLook += now != was && GetParam().selectionLook(was, now);
    }
  EXPECT_GT(inside, 50);
  EXPECT_EQ(selectionLook, inside);
  const auto changes = Changes(floaters, plain, floater);
  EXPECT_GE(changes[0], inside);
  EXPECT_EQ(changes[1], 0) << "the body and the other mesh look as before";

  ASSERT_TRUE(Select(kClear));
  EXPECT_TRUE(Selected(body).empty());
  EXPECT_TRUE(Selected(loner).empty());
  EXPECT_TRUE(CheckTopology(*body));

  const Picture cleared = Settled("2-selection-cleared");
  EXPECT_EQ(cleared.Differences(plain), 0) << "the floater looks as it did";
  EXPECT_GT(cleared.Differences(floaters), 0);
}

INSTANTIATE_TEST_SUITE_P(Styles, FeatureSelectionFrameTest,
                         ::testing::Values(Style{"MaterialColours", 2, false, SelectionColour},
                                           Style{"VertexColours", 1, true, RedTint}),
                         [](const ::testing::TestParamInfo<Style>& info) { return std::string(info.param.name); });

}  // namespace
