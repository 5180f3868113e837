/*
 * Tests how a mesh writes its textures as separate image files beside the model and how it finds
 * them again from a stored name. The fixture registers a fake image manager with the kernel's
 * database under the image type code, and the mesh reaches its images through that entry. The fake
 * touches no disk: it records the requested paths, and a load simply adds a new image annotated
 * with its path. Tests therefore check both what the mesh returns and what the manager was asked
 * to do.
 */
#include "FakeKernel.h"
#include "twBasicObjectAdaptor.h"
#include "twComplexObjectAdaptor.h"
#include "twObjectMgrAdaptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An image manager that records the side files it is asked to write and
// "loads" any path it is given as a new image annotated with that path.
class FakeImageMgr : public twObjectMgrAdaptor {
public:
  ~FakeImageMgr() override
  {
    // Add creates the images with new and keeps just the raw pointers in objects_, so they are
    // freed here.
    for (auto& [index, image] : objects_)
      delete image;
  }
  const wchar_t* GetTypeName() override { return L"Image"; }
  void Clear() override {}
  bool Load(const wchar_t* path, twChunkReader*, int, int* id, uint32_t, bool, int, int) override
  {
    // Recorded before the refusal check, so a refused attempt still shows up in loads.
    loads.push_back(path);
    if (refuse_loads)
      return false;
    *id = Add(L"", path);
    return true;
  }
  bool Save(const wchar_t* path, twChunkWriter*, int type, int file_type, int* id, int*, int*, int, int, bool) override
  {
    saves.push_back({path, *id, type, file_type});
    return true;
  }
  bool DeleteObject(int, bool) override { return false; }

  int Add(const wchar_t* name, const wchar_t* annotation)
  {
    // Taken before the insertion, so it is the next free index; the image carries the same index
    // as its key in objects_.
    const int index = GetNewObjectIndex();
    auto* image = new twBasicObjectAdaptor(app_, 0x1C000000, 0x1C000000);
    image->SetIndex(index);
    image->SetName(name);
    image->SetAnnotation(annotation);
    objects_[index] = image;
    return index;
  }

  struct SaveCall {
    std::wstring path;
    int id, type, file_type;
  };
  std::vector<SaveCall> saves;
  std::vector<std::wstring> loads;
  bool refuse_loads = false;
};

class TextureSideFileTest : public ::testing::Test {
protected:
  TextureSideFileTest() : mesh(&kernel.app, 0x12000000, 0x12000000)
  {
    // Must run before the first Add, which hands app_ to each image it creates.
    images.SetApp(&kernel.app);
    images.SetTypeCode(0x1C000000);
    kernel.database.UseObjectMgr(0x1C000000, &images);
  }
  // Declared first because the mesh is constructed from its app, and so that it is destroyed after
  // both the mesh and the manager.
  FakeKernel kernel;
  FakeImageMgr images;
  twComplexObjectAdaptor mesh;
};

TEST_F(TextureSideFileTest, SavesSlotsZeroSevenThreeNextToTheModel)
{
  const int colour = images.Add(L"skin", L"");
  const int normal = images.Add(L"", L"");
  const int escaping = images.Add(L"../../etc/evil", L"");
  // Assigned in the order 3, 7, 0, while the results below come as 0, 7, 3: the order belongs to
  // the save and not to the assignments.
  mesh.GetAppearance()->SetTextureId(3, escaping);
  mesh.GetAppearance()->SetTextureId(7, normal);
  mesh.GetAppearance()->SetTextureId(0, colour);
  mesh.GetAppearance()->SetTextureId(5, colour);  // slot 5 is stored nowhere

  const auto files = mesh.SaveTextureSideFiles(L"/scans/run.2/part.twf");
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].slot, 0);
  EXPECT_EQ(files[0].name, L"skin.tif");
  EXPECT_EQ(files[1].slot, 7);
  // An image without a name gets one built from its slot and id. Slots 7 and 3 share the
  // normal_map_ prefix, so the id is what keeps their files apart.
  EXPECT_EQ(files[1].name, L"normal_map_" + std::to_wstring(normal) + L".tif");
  EXPECT_EQ(files[2].slot, 3);
  EXPECT_EQ(files[2].name, L"normal_map_" + std::to_wstring(escaping) + L".tif")
      << "a name that would leave the folder is not used";
  ASSERT_EQ(images.saves.size(), 3u);
  // The folder ends at the last separator, so the dot in run.2 is part of the folder and not the
  // start of an extension.
  EXPECT_EQ(images.saves[0].path, L"/scans/run.2/skin.tif");
  EXPECT_EQ(images.saves[0].id, colour);
  EXPECT_EQ(images.saves[0].type, 0x1C000000);
  EXPECT_EQ(images.saves[0].file_type, 0xF000);
}

TEST_F(TextureSideFileTest, UnknownImagesAreNotSaved)
{
  // No image has index 42, so the slot is skipped and the list stays empty.
  mesh.GetAppearance()->SetTextureId(0, 42);
  EXPECT_TRUE(mesh.SaveTextureSideFiles(L"/scans/part.twf").empty());
  const int unnamed = images.Add(L"", L"");
  mesh.GetAppearance()->SetTextureId(0, unnamed);
  const auto files = mesh.SaveTextureSideFiles(L"part.twf");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(images.saves.back().path, L"color_map_" + std::to_wstring(unnamed) + L".tif") << "no folder";
}

TEST_F(TextureSideFileTest, ReferencesResolveInsideTheModelFolder)
{
  const int loaded = images.Add(L"skin", L"/scans/skin.tif");
  // The stored name is cut down to skin.tif, with backslashes counting as separators, and joined
  // to the folder. The result /scans/skin.tif equals the annotation of the loaded image, so
  // nothing is loaded again.
  EXPECT_EQ(mesh.LoadTextureReference(L"/scans", L"C:\\old\\place\\skin.tif"), loaded)
      << "found by path among the loaded images, folder of the stored name ignored";
  EXPECT_TRUE(images.loads.empty());
  EXPECT_EQ(mesh.GetAppearance()->GetTextureId(0), loaded);

  const int fresh = mesh.LoadTextureReference(L"/scans", L"normal_map_4.tif", false);
  EXPECT_GE(fresh, 0);
  ASSERT_EQ(images.loads.size(), 1u);
  EXPECT_EQ(images.loads[0], L"/scans/normal_map_4.tif");
  EXPECT_EQ(mesh.GetAppearance()->GetTextureId(0), loaded) << "not assigned when asked not to";

  const int plain = mesh.LoadTextureReference(L"", L"skin2.tif");
  // The fake stores a loaded image at the next free index, so the newest image sits one below the
  // index that would be handed out now.
  EXPECT_EQ(plain, images.GetNewObjectIndex() - 1);
  EXPECT_EQ(images.loads.back(), L"skin2.tif") << "no folder: the name as stored";

  const struct {
    // After the last separator these leave "..", which is a folder, or nothing at all, so there is
    // no file name to join to the model folder.
    const char* name;
    const wchar_t* stored;
  } refused[] = {{"parent folder", L".."}, {"empty", L""}, {"trailing separator", L"maps/"}};
  for (const auto& row : refused) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(mesh.LoadTextureReference(L"/scans", row.stored), -1);
  }
  // Nothing loaded matches missing.tif, so the manager is asked, and its refusal comes back as -1.
  images.refuse_loads = true;
  EXPECT_EQ(mesh.LoadTextureReference(L"/scans", L"missing.tif"), -1);
}

}  // namespace
