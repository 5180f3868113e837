/*
 * Checks the object that adds keyed vectors and matrices, a bounding box, an element selection,
 * linked ids and a transform loader. Each test gets a new kernel and object from the fixture. The
 * selection tests follow two records beside the selection itself, the recently selected and the
 * recently deselected elements. Several getters return null for an empty or unsaved set, so the
 * tests check the pointer before using the set where that matters.
 */
#include "FakeKernel.h"
#include "twComplexObjectAdaptor.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using twTypeCode::kMeshes;

class ComplexObjectTest : public ::testing::Test {
protected:
  ComplexObjectTest() : object(&kernel.app, kMeshes, kMeshes) {}
  // Declared before the object, because members are built in this order and the object is given
  // the address of the kernel's application.
  FakeKernel kernel;
  twComplexObjectAdaptor object;
};

const twMat4f kIdentity;

TEST_F(ComplexObjectTest, KeyedValuesDefaultOnFirstRead)
{
  // The 9s here and the 7 below show that reading an unknown key overwrites the caller's value
  // with a default and does not leave it alone.
  twVec3f v{9, 9, 9};
  object.GetVector(v, 0);
  EXPECT_EQ(v, twVec3f(0, 0, 0));
  twMat4f m;
  m.m[0] = 7;
  object.GetMatrix(m.m, 5);
  EXPECT_EQ(m, kIdentity);

  const float scaled[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  object.SetMatrix(5, scaled);
  object.ResetMatrices();
  object.GetMatrix(m.m, 5);
  EXPECT_EQ(m, kIdentity) << "key 5 exists now, so the reset reaches it";
}

TEST_F(ComplexObjectTest, ResetVectorsCentresKeyZeroOnTheBox)
{
  object.SetVector(3, {1, 1, 1});
  object.SetBoundingBox(twBox3f({0, 0, 0}, {2, 4, 6}));
  // Key 0 was never set, yet it receives the box centre, (0 + 2) / 2 and so on. Key 3 goes back to
  // zero.
  object.ResetVectors();
  twVec3f v;
  object.GetVector(v, 0);
  EXPECT_EQ(v, twVec3f(1, 2, 3));
  object.GetVector(v, 3);
  EXPECT_EQ(v, twVec3f(0, 0, 0));
  object.ResetBoundingBox();
  object.ResetVectors();
  object.GetVector(v, 0);
  EXPECT_EQ(v, twVec3f(0, 0, 0)) << "empty box";
}

TEST_F(ComplexObjectTest, SelectionBookkeeping)
{
  object.SelectElement(1, false);
  object.SelectElement(2, false);
  // Moves 1 and 2 from the recently selected set to the recently deselected one, which leaves the
  // first empty.
  object.DeselectElementList({1, 2});
  EXPECT_EQ(object.GetNumSelectedElements(), 0);
  EXPECT_FALSE(object.IsElementSelected(1));
  ASSERT_NE(object.RecentlyDeselected(), nullptr);
  EXPECT_EQ(*object.RecentlyDeselected(), (std::set<int>{1, 2}));
  EXPECT_EQ(object.RecentlySelected(), nullptr) << "emptied sets are dropped";

  object.DeselectElement(9);
  EXPECT_TRUE(object.RecentlyDeselected()->count(9)) << "recorded although it was not selected";

  object.SelectElementSet({4, 5}, false);
  object.ClearElementSelection();
  // Clearing replaces the record: 1, 2 and 9 from the steps above are gone.
  EXPECT_EQ(*object.RecentlyDeselected(), (std::set<int>{4, 5})) << "the former selection";
  EXPECT_EQ(object.GetNumSelectedElements(), 0);
  object.ClearSelectionChanges();
  EXPECT_EQ(object.RecentlyDeselected(), nullptr);
}

TEST_F(ComplexObjectTest, SavedSelections)
{
  object.SelectElementList({3, 1}, false);
  object.SaveSelection();
  object.ClearElementSelection();
  object.RestoreSelection();
  EXPECT_EQ(*object.GetSelectedElements(), (std::set<int>{1, 3}));

  object.ClearElementSelection();
  // Replaces the saved {1, 3} with an empty set. That differs from having no saved selection, for
  // which SavedSelection returns null.
  object.SaveSelection();
  object.SelectElement(8, false);
  object.RestoreSelection();
  EXPECT_EQ(object.SavedSelection()->size(), 0u) << "saving no selection saves an empty set";
  EXPECT_EQ(object.GetNumSelectedElements(), 0) << "and restoring it selects nothing";
  object.ClearSavedSelection();
  EXPECT_EQ(object.SavedSelection(), nullptr);
}

TEST_F(ComplexObjectTest, LinkedIdsDisappearWhenEmpty)
{
  EXPECT_EQ(object.GetLinkedIds(), nullptr);
  object.AddLinkedId(0x12000004);
  object.AddLinkedId2(7);
  // The two id lists are independent, so emptying the first leaves 7 in the second.
  object.RemoveLinkedId(0x12000004);
  EXPECT_EQ(object.GetLinkedIds(), nullptr);
  ASSERT_NE(object.GetLinkedIds2(), nullptr);
  EXPECT_EQ(object.GetLinkedIds2()->count(7), 1u);
}

TEST_F(ComplexObjectTest, ClearResetsEverythingButLinks)
{
  // Clear releases the texture through the manager for this type code, so the fake has to be
  // registered for the deletion to be recorded.
  FakeObjectMgr& images = kernel.AddObjectMgr(0x1C000000, L"Image");
  object.GetAppearance()->SetTextureId(0, 12);
  object.SelectElement(2, false);
  object.SetBoundingBox(twBox3f({0, 0, 0}, {1, 1, 1}));
  object.AddLinkedId(4);
  object.Clear();
  EXPECT_EQ(object.GetNumSelectedElements(), 0);
  twBox3f box;
  object.GetBoundingBox(box, 0);
  EXPECT_TRUE(box.IsEmpty());
  // -1 means no texture. The former id 12 was passed to the image manager's DeleteObject exactly
  // once.
  EXPECT_EQ(object.GetAppearance()->GetTextureId(0), -1);
  ASSERT_EQ(images.deleteCalls.size(), 1u);
  EXPECT_EQ(images.deleteCalls[0].index, 12);
  EXPECT_NE(object.GetLinkedIds(), nullptr);
}

// Writes an XFM file: 28 bytes we do not read, then 16 floats row by row.
std::string WriteXfm(const std::string& folder, const char* name, int floats)
{
  const std::string path = folder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  const unsigned char header[28] = {};
  std::fwrite(header, 1, sizeof header, f);
  // The values count up from 1, so the float in row r and column c, both from 0, is 4r + c + 1.
  // Fewer than 16 floats give a file that ends inside the matrix.
  for (int i = 1; i <= floats; ++i) {
    const float v = static_cast<float>(i);
    std::fwrite(&v, sizeof v, 1, f);
  }
  std::fclose(f);
  return path;
}

TEST_F(ComplexObjectTest, TransformFileIsTransposed)
{
  char pattern[] = "/tmp/twXfmTestXXXXXX";
  // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
  // array.
  const std::string folder = mkdtemp(pattern);
  WriteXfm(folder, "scan.XFM", 16);
  WriteXfm(folder, "short.XFM", 10);

  // No scan.twf exists. The loader is given the name of the scan and finds the XFM file that has
  // the same base name.
  const std::wstring base = fs::path(folder + "/scan.twf").wstring();
  EXPECT_EQ(object.LoadTransformFile(2, base.c_str()), 1);
  twMat4f m;
  object.GetTransform(m.m, 2);
  EXPECT_EQ(m.m[0], 1);
  // 5 starts the file's second row, so consecutive elements in memory run down a column of the
  // file.
  EXPECT_EQ(m.m[1], 5);
  EXPECT_EQ(m.m[2], 9);
  EXPECT_EQ(m.m[3], 13);

  const std::wstring cut = fs::path(folder + "/short.vrd").wstring();
  EXPECT_EQ(object.LoadTransformFile(3, cut.c_str()), 0) << "a file cut short changes nothing";
  object.GetTransform(m.m, 3);
  // The failed load left no partial matrix behind, although ten floats could be read.
  EXPECT_EQ(m, kIdentity);
  const std::wstring missing = fs::path(folder + "/none.twf").wstring();
  EXPECT_EQ(object.LoadTransformFile(3, missing.c_str()), 0);
  fs::remove_all(folder);
}

}  // namespace
