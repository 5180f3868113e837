// The tasks' pick reader over synthetic pick pictures numbered by the real
// mesh and point-set managers: layers from the target kind, reads kept
// inside the picture, the pick mask, numbers with no owner, objects gone
// since the picture was drawn.

#include "MeshFixture.h"
#include "tools/FakeToolKernel.h"
#include "twImage.h"
#include "twPickIndex.h"
#include "twPickReader.h"
#include "twPointSet.h"
#include "twSurfaceMgrImpl.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

using twTypeCode::kPointSets;
using twTypeCode::kMeshes;
using twTypeCode::kConstrainedMeshes;

using Pick = twPickReader::Pick;

// An image manager holding one synthetic picture per layer of the active
// view; a layer not shown has no valid picture.
class PickImages : public tool_fakes::FakeImageMgr {
public:
  // Seven slots, indexed by layer number 0 to 6. The range checks in HasViewImage and GetViewImage
  // repeat that seven, so the three must change together.
  std::vector<tool_fakes::FakePickImage> layers = std::vector<tool_fakes::FakePickImage>(7);
  std::vector<bool> valid = std::vector<bool>(7, false);
  // Filled by HasViewImage alone, in call order, so a test can see which view and layer were asked
  // for first.
  std::vector<std::pair<int, int>> asked;  // view, layer

  // Puts a picture in a layer's slot and marks it valid, replacing what was there. The layer must
  // be 0 to 6, since it indexes the vectors directly. The default mask of -1 has every bit set and
  // so leaves pixel values unchanged.
  void Show(int layer, int width, int height, std::vector<int32_t> values, int mask = -1)
  {
    auto& image = layers[static_cast<size_t>(layer)];
    image.width = width;
    image.height = height;
    image.values = std::move(values);
    image.mask = mask;
    valid[static_cast<size_t>(layer)] = true;
  }
  bool HasViewImage(int view, int layer) override
  {
    asked.emplace_back(view, layer);
    return layer >= 0 && layer < 7 && valid[static_cast<size_t>(layer)];
  }
  // Ignores the valid flag: a picture marked invalid can still be fetched here, and only
  // HasViewImage tells that it is out of date.
  twImage* GetViewImage(int, int layer) override
  {
    return layer >= 0 && layer < 7 ? &layers[static_cast<size_t>(layer)] : nullptr;
  }
};

class PickDataBase : public FakeDataBaseMgr {
public:
  // Null until the fixture points it at its pictures; a test sets it back to null to stand for a
  // missing image module.
  tw2DImageMgr* images = nullptr;
  tw2DImageMgr* Get2DImageMgr() override { return images; }
};

class PickReaderTest : public ::testing::Test {
protected:
  // Two databases are wired up. The kernel's own serves the managers through the application,
  // while the separate one, which also hands out images, is what the tests give to the reader.
  // Both lead to the same mesh manager, so numbers built there are the ones the reader looks up.
  PickReaderTest()
  {
    app.dataBaseMgr = &kernel.database;
    app.displayMgr = &display;
    app.taskMgr = &tasks;
    kernel.points.SetApp(&app);
    kernel.database.UseObjectMgr(kMeshes, &meshes);
    meshes.SetApp(&app);
    meshes.SetTypeCode(kMeshes);
    database.images = &images;
    database.UseObjectMgr(kMeshes, &meshes);
    database.UseObjectMgr(kPointSets, &kernel.points);
  }

  twTriMeshImpl* AddMesh(int index, const MeshShape& shape, int kind = kMeshes)
  {
    auto* mesh = dynamic_cast<twTriMeshImpl*>(meshes.CreateMesh(index, kind, nullptr, nullptr));
    EXPECT_NE(mesh, nullptr);
    shape.WriteTo(*mesh->VertexSet(), *mesh->GetTriSet());
    // A shape without faces skips the topology step, which lets a test add a mesh that takes up no
    // pick numbers.
    if (!shape.faces.empty())
      mesh->BuildTopology(1, 0, 100);
    return mesh;
  }

  twPointSet* AddCloud(int index, int count)
  {
    twPointSet* set = kernel.points.CreatePointSet({index, kPointSets, nullptr, nullptr});
    set->CreateAttribute(27);
    for (int i = 0; i < count; ++i)
      set->SetPointXYZ(set->AddElement(), float(i), 0.0f, 0.0f);
    return set;
  }

  // Folds the reader's success flag and its filled-in pick into one optional, so a hit and a miss
  // can be compared in a single expectation.
  static std::optional<std::pair<int, int>> At(const twPickReader& reader, float x, float y)
  {
    Pick pick;
    if (!reader.ReadAt(x, y, pick))
      return std::nullopt;
    return std::make_pair(pick.objectIndex, pick.element);
  }

  // Before the kernel: its point-set manager announces the clouds it still
  // holds to this application when it goes.
  tool_fakes::FakeToolApp app;
  MeshKernel kernel;
  tool_fakes::FakePickDisplay display;
  tool_fakes::FakeTaskMgr tasks;
  PickImages images;
  PickDataBase database;
  // Last: cleared first, while the point-set manager still holds the
  // vertex sets its meshes let go of.
  twSurfaceMgrImpl meshes;
};

using Hit = std::optional<std::pair<int, int>>;

// Numbers run on from object to object. Object 3 takes 0 to 3, object 5 takes none, so 4 is the
// first number of object 8 and gives element 0. The lookup must pass over the empty object even
// though it starts at the same number.
TEST(PickIndexFindNumber, NumbersLeadToTheirObjectAndElement)
{
  twPickIndex index;
  index.Begin();
  index.Add(3, 4);  // 0..3
  index.Add(5, 0);  // no numbers
  index.Add(8, 2);  // 4..5
  ASSERT_EQ(index.Finish(false, 0), 6);
  const struct {
    int number;
    bool found;
    int object;
    int element;
  } rows[] = {
      {0, true, 3, 0}, {3, true, 3, 3}, {4, true, 8, 0}, {5, true, 8, 1},
      {6, false, 0, 0},  // the total is past the last number
      {-1, false, 0, 0}, {std::numeric_limits<int>::max(), false, 0, 0},
  };
  for (const auto& row : rows) {
    // Start values that no row expects, so a lookup that writes its outputs on a miss shows up.
    int object = -7;
    int element = -7;
    EXPECT_EQ(index.FindNumber(row.number, object, element), row.found) << row.number;
    if (row.found) {
      EXPECT_EQ(object, row.object) << row.number;
      EXPECT_EQ(element, row.element) << row.number;
    } else {
      EXPECT_EQ(object, -7) << "left as it was";
    }
  }
  // An index that was never begun or finished must answer a lookup with a miss, even for number 0.
  twPickIndex empty;
  int object = 0;
  int element = 0;
  EXPECT_FALSE(empty.FindNumber(0, object, element));
}

// Three kinds share layer 3, and the last three rows, zero among them, all come out as layer 1.
TEST(PickReaderLayer, TheTargetKindChoosesTheLayer)
{
  const std::pair<uint32_t, int> rows[] = {
      {0x12000000u, 1}, {0x1A000000u, 2}, {0x14000000u, 3}, {0x18000000u, 3},
      {0x19000000u, 3}, {0x11000000u, 1}, {0u, 1},          {0xFF000000u, 1},
  };
  for (const auto& [kind, layer] : rows)
    EXPECT_EQ(twPickReader::LayerOf(kind), layer) << std::hex << kind;
}

TEST_F(PickReaderTest, MeshPixelsGiveTheMeshAndFaceTheManagerNumbered)
{
  AddMesh(1, MeshShapes::Cube());      // numbers 0..11
  AddMesh(2, MeshShape{});             // no numbers
  AddMesh(4, MeshShapes::Triangle());  // number 12
  ASSERT_EQ(meshes.BuildPickIndex(1, 0, 0), 13);
  // Row 0 then row 1; the top byte is not the pick number's.
  images.Show(1, 3, 2, {0, 11, 12, int32_t(0x7F000005), -1, 13}, 0x00FFFFFF);

  const twPickReader reader = twPickReader::ForMeshes(&database, kMeshes);
  ASSERT_TRUE(reader.HasImage());
  EXPECT_EQ(reader.GetLayer(), 1);
  const struct {
    float x, y;
    Hit hit;
  } rows[] = {
      {0, 0, std::make_pair(1, 0)},     {1.9f, 0.9f, std::make_pair(1, 11)}, {2, 0, std::make_pair(4, 0)},
      {0, 1, std::make_pair(1, 5)},     {1, 1, std::nullopt},  // nothing drawn
      {2.5f, 1, std::nullopt},          // 13 is past the channel's total
      {3, 0, std::nullopt},             {0, 2, std::nullopt},  {-0.5f, 0, std::nullopt},
      {0, -0.1f, std::nullopt},         {1e9f, 0, std::nullopt},
      {std::numeric_limits<float>::quiet_NaN(), 0, std::nullopt},
  };
  // Pixels are stored row by row: (0, 1) in a picture 3 wide is value 3, 0x7F000005, which the
  // mask cuts to 5, a face of mesh 1. Fractions drop, so (1.9, 0.9) reads pixel (1, 0). A
  // coordinate of -0.5 must still miss, although plain truncation would turn it into 0.
  for (const auto& row : rows)
    EXPECT_EQ(At(reader, row.x, row.y), row.hit) << row.x << ", " << row.y;
  EXPECT_EQ(images.asked.front(), std::make_pair(-1, 1)) << "the active view's layer";
}

// The same stored value hits or misses depending on the mask. 0x01000003 under 0x00FFFFFF becomes
// 3, a face of the cube, and 7 under 0x3 also becomes 3. 0xFFFFFFFE keeps 0x00FFFFFE, still far
// beyond the cube's twelve numbers.
TEST_F(PickReaderTest, ThePickMaskAppliesBeforeTheLookup)
{
  AddMesh(1, MeshShapes::Cube());
  meshes.BuildPickIndex(1, 0, 0);
  const struct {
    int32_t value;
    int mask;
    Hit hit;
  } rows[] = {
      {int32_t(0x01000003), 0x00FFFFFF, std::make_pair(1, 3)},
      {int32_t(0x01000003), -1, std::nullopt},  // unmasked, far past the total
      {int32_t(0x80000002), 0x00FFFFFF, std::make_pair(1, 2)},
      {int32_t(0x80000002), -1, std::nullopt},  // negative as a number
      {int32_t(0xFFFFFFFE), 0x00FFFFFF, std::nullopt},
      {7, 0x3, std::make_pair(1, 3)},
  };
  for (const auto& row : rows) {
    images.Show(1, 1, 1, {row.value}, row.mask);
    EXPECT_EQ(At(twPickReader::ForMeshes(&database, kMeshes), 0, 0), row.hit)
        << std::hex << row.value << " & " << row.mask;
  }
}

TEST_F(PickReaderTest, APictureSmallerThanTheViewIsReadOverItsOwnSize)
{
  AddMesh(1, MeshShapes::Cube());
  meshes.BuildPickIndex(1, 0, 0);
  display.width = 8;
  display.height = 8;
  // A 2 x 2 picture whose storage runs on: what lies past it is not read.
  std::vector<int32_t> storage(64, 7);
  // The filler 7 is a real face number of the cube, so a read past the picture would return a hit
  // instead of passing unnoticed. Pixel (1, 1) is value 3 at a width of 2; stepping by the view's
  // width of 8 would land on value 9, a filler.
  storage[0] = 1;
  storage[1] = -1;
  storage[2] = -1;
  storage[3] = 2;
  images.Show(1, 2, 2, storage);
  const twPickReader reader = twPickReader::ForMeshes(&database, kMeshes);
  EXPECT_EQ(reader.GetWidth(), 2);
  EXPECT_EQ(reader.GetHeight(), 2);
  EXPECT_EQ(At(reader, 1, 1), std::make_pair(1, 2));
  for (auto [x, y] : {std::pair{2, 0}, {0, 2}, {7, 7}, {2, 1}}) {
    // Refilled on each pass, so every miss is checked against fresh values.
    Pick pick{5, 6};
    EXPECT_FALSE(reader.Read(x, y, pick)) << x << ", " << y;
    EXPECT_EQ(pick.objectIndex, 5) << "an empty read leaves the pick";
  }
}

TEST_F(PickReaderTest, EachTargetKindReadsItsOwnLayerAndNumbering)
{
  AddMesh(1, MeshShapes::Cube());
  // Made by the same manager as the cube but with another kind, so the two numberings have to stay
  // apart.
  AddMesh(3, MeshShapes::Triangle(), kConstrainedMeshes);
  meshes.BuildPickIndex(1, 0, 0);  // the cube: 0..11
  meshes.BuildPickIndex(2, 1, 0);  // the constrained triangle: 0
  // Both layers hold the value 0, and each numbering starts at 0, so only the target kind decides
  // whether mesh 1 or mesh 3 is hit.
  images.Show(1, 1, 1, {0});
  images.Show(2, 1, 1, {0});
  EXPECT_EQ(At(twPickReader::ForMeshes(&database, kMeshes), 0, 0), std::make_pair(1, 0));
  EXPECT_EQ(At(twPickReader::ForMeshes(&database, kConstrainedMeshes), 0, 0), std::make_pair(3, 0));
  // Layer 3 was never drawn: no picture, nothing picked.
  const twPickReader composite = twPickReader::ForMeshes(&database, 0x19000000);
  EXPECT_FALSE(composite.HasImage());
  EXPECT_EQ(At(composite, 0, 0), std::nullopt);
}

TEST_F(PickReaderTest, APictureThatIsNotValidReadsAsEmpty)
{
  AddMesh(1, MeshShapes::Cube());
  meshes.BuildPickIndex(1, 0, 0);
  images.Show(1, 1, 1, {0});
  images.valid[1] = false;  // the camera turned since it was drawn
  EXPECT_EQ(At(twPickReader::ForMeshes(&database, kMeshes), 0, 0), std::nullopt);

  // Made valid again so that the next miss can come only from the absent image manager.
  images.valid[1] = true;
  database.images = nullptr;  // no image module
  EXPECT_EQ(At(twPickReader::ForMeshes(&database, kMeshes), 0, 0), std::nullopt);
  EXPECT_EQ(At(twPickReader::ForMeshes(nullptr, kMeshes), 0, 0), std::nullopt);
}

TEST_F(PickReaderTest, AnObjectGoneSinceThePictureWasDrawnIsNotPicked)
{
  AddMesh(1, MeshShapes::Cube());
  AddMesh(2, MeshShapes::Triangle());
  meshes.BuildPickIndex(1, 0, 0);  // 0..11 the cube, 12 the triangle
  images.Show(1, 2, 1, {4, 12});
  ASSERT_TRUE(meshes.DeleteObject(1, true));
  // The numbering is not rebuilt after the deletion. Number 4 still belongs to the deleted cube
  // and must miss, while 12 still leads to mesh 2, face 0, because the numbers do not close up.
  const twPickReader reader = twPickReader::ForMeshes(&database, kMeshes);
  EXPECT_EQ(At(reader, 0, 0), std::nullopt) << "in the trash";
  EXPECT_EQ(At(reader, 1, 0), std::make_pair(2, 0));
}

TEST_F(PickReaderTest, PointPixelsGiveTheSetAndPointThePointManagerNumbered)
{
  AddCloud(1, 10);                                 // 0..9
  AddCloud(2, 3)->SetVisible(false, false);        // not numbered
  AddCloud(4, 5);                                  // 10..14
  AddMesh(6, MeshShapes::Triangle());              // its vertex set is no cloud
  // Ten points and five make 15; the hidden set adds nothing. Number 10 is therefore the first
  // point of set 4, and 14 is its element 4.
  ASSERT_EQ(kernel.points.BuildPickIndex(3, 0), 15);
  images.Show(3, 4, 1, {9, 10, 14, 15}, 0x00FFFFFF);
  const twPickReader reader = twPickReader::ForPoints(&database, 3);
  EXPECT_EQ(At(reader, 0, 0), std::make_pair(1, 9));
  EXPECT_EQ(At(reader, 1, 0), std::make_pair(4, 0));
  EXPECT_EQ(At(reader, 2, 0), std::make_pair(4, 4));
  EXPECT_EQ(At(reader, 3, 0), std::nullopt) << "no map entry";

  // The reader was made before this deletion and is used again after it, so whether the object
  // still exists has to be settled at each read, not when the reader is built.
  ASSERT_TRUE(kernel.points.DeleteObject(4, true));
  EXPECT_EQ(At(reader, 1, 0), std::nullopt) << "the set went";
  EXPECT_EQ(At(reader, 0, 0), std::make_pair(1, 9));
}

}  // namespace
