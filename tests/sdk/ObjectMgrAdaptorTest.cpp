/*
 * Exercises the object manager base class through a small concrete manager that keeps live objects
 * in a map by index and kept deletions in a second map, the trash. Tests add objects, change
 * selection, names or visibility through the manager or the object, and read the result back.
 * Messages collect in the fake kernel's application, so a test that counts them clears the list
 * after its setup and right before the step it measures.
 */
#include "FakeKernel.h"
#include "twComplexObjectAdaptor.h"
#include "twObjectMgrAdaptor.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using twTypeCode::kPointSets;

// A manager that creates complex objects and owns them as the real ones
// do; deletion can keep them in the trash, which purging destroys.
class TestMgr : public twObjectMgrAdaptor {
public:
  // DeleteObject moves a pointer from objects_ to trash_ or frees it, so each object sits in one
  // map at most and the two steps here free nothing twice.
  ~TestMgr() override
  {
    for (auto& [index, object] : objects_)
      delete object;
    PurgeDeletedObjects();
  }
  const wchar_t* GetTypeName() override { return L"Point"; }
  void Clear() override { ResetContainers(); }
  bool Load(const wchar_t*, twChunkReader*, int, int*, uint32_t, bool, int, int) override { return false; }
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return false; }
  bool DeleteObject(int index, bool keep) override
  {
    twBasicObject* object = Find(index);
    if (!object)
      return false;
    // Comes before the erase and the delete: the call gets only an index, and the object's own
    // selected and locked flags are expected to be reset as well.
    RemoveFromSelectionLists(index);
    objects_.erase(index);
    if (keep)
      trash_[index] = object;
    else
      delete object;
    return true;
  }

  // The index must be unused, because the map entry is overwritten without freeing an earlier
  // object. The manager's destructor or DeleteObject frees the result, so tests hold it as a plain
  // borrowed pointer.
  twComplexObjectAdaptor* Add(int index, const twBox3f& box = {})
  {
    auto* object = new twComplexObjectAdaptor(app_, kPointSets, kPointSets);
    object->SetIndex(index);
    object->SetBoundingBox(box);
    objects_[index] = object;
    return object;
  }
};

class ObjectMgrAdaptorTest : public ::testing::Test {
protected:
  // The application has to be set before the first Add, which hands app_ to each new object.
  ObjectMgrAdaptorTest()
  {
    manager.SetApp(&kernel.app);
    manager.SetTypeCode(static_cast<int>(kPointSets));
  }
  // Declared before the manager so that it is destroyed after it; the manager and its objects hold
  // a pointer to kernel.app.
  FakeKernel kernel;
  TestMgr manager;
};

TEST_F(ObjectMgrAdaptorTest, LastSelectedIsActive)
{
  for (int i : {3, 5, 7})
    manager.Add(i);
  // The order differs from both index and insertion order, so an active index of 5 can only mean
  // the last one selected, not the highest or the last added.
  for (int i : {3, 7, 5})
    manager.SelectObject(i, true);
  EXPECT_EQ(manager.GetActiveObjectIndex(), 5);
  kernel.app.messages.clear();
  manager.SelectObject(5, true);
  EXPECT_TRUE(kernel.app.messages.empty()) << "selecting again posts nothing";
  EXPECT_EQ(manager.GetSelectionList()->size(), 3u);
  manager.UnselectObject(5, true);
  // Activity falls back to the object selected just before 5, which is 7, not to the first one
  // selected.
  EXPECT_EQ(manager.GetActiveObjectIndex(), 7);
  manager.ClearSelection();
  EXPECT_EQ(manager.GetActiveObjectIndex(), -1);
  EXPECT_FALSE(manager.IsObjectSelected(3));
  // 5 left the selection first; clearing then moved the rest in the order they had been selected,
  // 3 before 7.
  EXPECT_EQ(manager.UnselectedList(), (std::list<int>{5, 3, 7}));
}

TEST_F(ObjectMgrAdaptorTest, SelectionPostsNameAndDescription)
{
  twComplexObjectAdaptor* object = manager.Add(2);
  object->SetName(L"point_2");
  object->SetDescription(L"left");
  kernel.app.messages.clear();
  manager.SelectObject(2, false);
  ASSERT_EQ(kernel.app.messages.size(), 1u);
  const twMsg& m = kernel.app.messages.front();
  EXPECT_EQ(m.code, 12);
  EXPECT_STREQ(static_cast<const wchar_t*>(m.GetPointer(0)), L"point_2");
  EXPECT_STREQ(static_cast<const wchar_t*>(m.GetPointer(1)), L"left");
}

TEST_F(ObjectMgrAdaptorTest, NewIndicesStayAboveTheTrash)
{
  for (int i : {1, 2, 9})
    manager.Add(i);
  // One above the highest index in use: the gap from 3 to 8 is not filled.
  EXPECT_EQ(manager.GetNewObjectIndex(), 10);
  manager.DeleteObject(9, true);
  EXPECT_EQ(manager.GetNewObjectIndex(), 10) << "9 waits in the trash for undo";
  manager.PurgeDeletedObjects();
  EXPECT_EQ(manager.GetNewObjectIndex(), 3);
}

TEST_F(ObjectMgrAdaptorTest, WalkingIndices)
{
  int i = 0;
  EXPECT_FALSE(manager.GetFirstObjectIndex(&i));
  EXPECT_EQ(i, -1);
  for (int k : {4, 2, 8})
    manager.Add(k);
  std::vector<int> seen;
  // The variable is input and output at once: each call looks up the current index and replaces it
  // with the next higher one.
  for (bool ok = manager.GetFirstObjectIndex(&i); ok; ok = manager.GetNextObjectIndex(&i))
    seen.push_back(i);
  EXPECT_EQ(seen, (std::vector<int>{2, 4, 8}));
  // 4 and 8 lie on either side, yet the walk does not move on to 8: the current index itself has
  // to exist.
  i = 5;
  EXPECT_FALSE(manager.GetNextObjectIndex(&i)) << "5 is no index of the manager";
}

TEST_F(ObjectMgrAdaptorTest, SelectionStates)
{
  manager.Add(1);
  twComplexObjectAdaptor* two = manager.Add(2);
  manager.SelectObject(2, true);
  two->SetVisible(false, false);
  manager.SaveSelectionState(4);
  manager.ClearSelection();
  two->SetVisible(true, false);
  manager.RestoreSelectionState(4);
  // The state holds selection and visibility, so both come back although each was changed after
  // saving.
  EXPECT_TRUE(manager.IsObjectSelected(2));
  EXPECT_FALSE(two->IsVisible());
  EXPECT_FALSE(manager.IsObjectSelected(1));

  manager.ClearSelection();
  manager.RestoreSelectionState(99);
  EXPECT_FALSE(manager.IsObjectSelected(2)) << "a state never saved changes nothing";
  manager.DeleteSelectionState(4);
  EXPECT_EQ(manager.GetNumSavedStateObjects(), 2) << "outer entries stay";
}

TEST_F(ObjectMgrAdaptorTest, BoundingBoxByMode)
{
  manager.Add(1, twBox3f({0, 0, 0}, {1, 1, 1}));
  twComplexObjectAdaptor* hidden = manager.Add(2, twBox3f({5, 5, 5}, {6, 6, 6}));
  hidden->SetVisible(false, false);
  hidden->SetFlag1(true, false);

  // Mode 0 takes visible objects, 1 selected ones and 2 those with Flag1. Counting the hidden
  // object here would give a maximum of (6, 6, 6).
  const twBox3f visible = manager.GetBoundingBox(0, 0);
  EXPECT_EQ(visible.max, twVec3f(1, 1, 1));
  const twBox3f flagged = manager.GetBoundingBox(2, 0);
  EXPECT_EQ(flagged.min, twVec3f(5, 5, 5)) << "Flag1 objects count, visible or not";
  EXPECT_TRUE(manager.GetBoundingBox(1, 0).IsEmpty()) << "empty selection";
  EXPECT_TRUE(manager.GetBoundingBox(7, 0).IsEmpty());
}

TEST_F(ObjectMgrAdaptorTest, RenamingReportsOnlyOwnObjects)
{
  twComplexObjectAdaptor* own = manager.Add(3);
  kernel.app.messages.clear();
  manager.SetObjectName(3, L"front");
  ASSERT_EQ(kernel.app.messages.size(), 1u);
  const twMsg& m = kernel.app.messages.front();
  EXPECT_EQ(m.code, 40962);
  EXPECT_STREQ(static_cast<const wchar_t*>(m.GetPointer(0)), L"Point");
  // One integer carries both parts: the manager's type code and the object index 3, joined by a
  // bitwise OR.
  EXPECT_EQ(static_cast<uint32_t>(m.GetInt(1)), kPointSets | 3);
  EXPECT_EQ(m.GetInt(2), 1003);
  EXPECT_STREQ(static_cast<const wchar_t*>(m.GetPointer(3)), L"front");
  EXPECT_STREQ(own->GetName(), L"front");

  own->SetKind(0x12000000);
  kernel.app.messages.clear();
  manager.SetObjectName(3, L"part");
  EXPECT_TRUE(kernel.app.messages.empty()) << "an object of another kind renames silently";
}

TEST_F(ObjectMgrAdaptorTest, DeletingDropsTheObjectFromTheSelection)
{
  twComplexObjectAdaptor* object = manager.Add(6);
  manager.SelectObject(6, true);
  object->SetLocked(true, false);
  kernel.app.messages.clear();
  // Keeping the object in the trash leaves the pointer valid for the flag checks below; with false
  // it would already be freed.
  EXPECT_TRUE(manager.DeleteObject(6, true));
  EXPECT_EQ(manager.GetActiveObjectIndex(), -1);
  EXPECT_FALSE(object->IsSelected());
  EXPECT_FALSE(object->IsLocked());
  EXPECT_TRUE(kernel.app.messages.empty()) << "quietly";
  EXPECT_TRUE(manager.SelectedList().empty());
}

}  // namespace
