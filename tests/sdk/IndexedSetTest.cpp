/*
 * Drives an indexed set through adding, deleting, reusing, compacting, resizing, backing up and
 * copying elements, and checks that its parallel attribute arrays follow. Attribute 0 holds a flag
 * byte for each element: bit 0 used, bit 1 locked, bit 2 hidden, bit 3 selected. The selection is
 * recorded a second time in an element set, so selection tests read both records and require them
 * to agree. Deleted indices go to a free list that AddElement empties before it appends. Each test
 * builds its own sets, so the tests can run in any order.
 */
#include "twAttributeFactory.h"
#include "twAttributeImpl.h"
#include "twAttributeTypes.h"
#include "twIndexedSetImpl.h"
#include "twVec2.h"
#include "twVec3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

// Ids below this number have a slot in the table from the start; attributes added by type are
// numbered from here on.
constexpr unsigned kPointSetSlots = 596;
// Highest id the plain set's own factory can make. 27 has a slot too, but creating it is refused.
constexpr int kLastBaseId = 26;

// A plain indexed set with the table length of a point set; capacity and
// arrays are shown to the tests (the interface does not tell them).
class TestSet : public twIndexedSetImpl {
public:
  // The slot count decides the first id handed out by the AddAttribute calls: 596 by default, 42
  // for TestSet(42).
  explicit TestSet(unsigned slots = kPointSetSlots) : twIndexedSetImpl(nullptr, slots, 0, 0) {}
  using twIndexedSetImpl::Attribute;
  using twIndexedSetImpl::Capacity;

  // count elements, all live.
  void AddElements(int count)
  {
    // Goes through AddElement one by one, so capacity grows just as in normal use. On a set with
    // deleted elements the freed indices are taken up first.
    for (int k = 0; k < count; ++k)
      AddElement();
  }
  // Id 0 exists from construction and is accepted because a filled slot answers true. ASSERT
  // inside a helper leaves only the helper, so the calling test goes on after a failure here.
  void CreateBaseAttributes()
  {
    for (int id = 0; id <= kLastBaseId; ++id)
      ASSERT_TRUE(CreateAttribute(id)) << id;
  }
  uint32_t ElementSize(int id) { return Attribute(id)->GetElementSize(); }
  // i is not compared with the element count. Tests use this to look at slots behind the last
  // element, which is valid up to the array's length.
  unsigned char* ElementBytes(int id, int i) { return static_cast<unsigned char*>(Attribute(id)->GetElement(i)); }
  bool ElementIsZero(int id, int i)
  {
    // Comparing bytes works for every element type, but is stricter than comparing values: a float
    // of -0.0 would not count as zero.
    const unsigned char* p = ElementBytes(id, i);
    for (uint32_t b = 0; b < ElementSize(id); ++b)
      if (p[b] != 0)
        return false;
    return true;
  }
};

// Sets length and answers true only if the array really holds T. For another type, or a null
// pointer, dynamic_cast gives null and length stays as it was.
template <class T>
bool TryLength(twAttribute* a, uint32_t& length)
{
  if (auto* typed = dynamic_cast<twAttributeImpl<T>*>(a)) {
    length = typed->Count();
    return true;
  }
  return false;
}

// Number of elements an array holds, for the element types a plain set makes.
uint32_t ArrayLength(twAttribute* a)
{
  // The chain stops at the first type that matches. A type missing from the list leaves n at 0,
  // which then fails the length comparison in the test.
  uint32_t n = 0;
  (void)(TryLength<Flag8>(a, n) || TryLength<uint32_t>(a, n) || TryLength<uint16_t>(a, n) ||
         TryLength<int64_t>(a, n) || TryLength<float>(a, n) || TryLength<twVec2f>(a, n) ||
         TryLength<twVec3f>(a, n) || TryLength<twLong3>(a, n) || TryLength<char>(a, n) ||
         TryLength<unsigned char>(a, n) || TryLength<short>(a, n) || TryLength<unsigned short>(a, n) ||
         TryLength<int32_t>(a, n));
  return n;
}

std::vector<int> LiveElements(TestSet& set)
{
  // Both iteration calls step over deleted elements by moving i. Reaching the element count ends
  // the loop, which also covers a set that is empty or has nothing but deleted elements.
  std::vector<int> live;
  int i = 0;
  for (set.GetFirstElement(i); i < set.GetNumElements(); set.GetNextElement(i))
    live.push_back(i);
  return live;
}

std::vector<int> SelectedBits(TestSet& set)
{
  // Reads the flag side of the selection, while SelectionSet reads the element set. Both list
  // indices in ascending order, so the two vectors can be compared directly.
  std::vector<int> selected;
  for (int i = 0; i < set.GetNumElements(); ++i)
    if (set.IsElementSelected(i))
      selected.push_back(i);
  return selected;
}

// The current selection set, without making one when there is none.
std::vector<int> SelectionSet(TestSet& set)
{
  if (set.GetNumSelectedElements() == 0)
    return {};
  const twElementSet& s = *set.GetSelectedElements();
  return std::vector<int>(s.begin(), s.end());
}

// ------------------------------------------------------------ construction

TEST(IndexedSet, NewSetHoldsOnlyElementFlags)
{
  TestSet set;
  EXPECT_EQ(set.GetNumElements(), 0);
  EXPECT_EQ(set.GetNumLiveElements(), 0);
  // Room for 1024 elements is there before the first one is added, and the flag array has that
  // length from the start.
  EXPECT_EQ(set.Capacity(), 1024u);
  EXPECT_EQ(set.GetNumAttributeSlots(), 596);
  // The odd start value shows that the out parameter is written even when there is no first
  // element.
  int i = -5;
  EXPECT_EQ(set.GetFirstElement(i), 0);
  EXPECT_EQ(i, 0);
  for (int id = 0; id < 596; ++id)
    EXPECT_EQ(set.HasAttribute(id), id == 0) << id;
  EXPECT_EQ(ArrayLength(set.Attribute(0)), 1024u);
  // -1 and 596 lie just outside the two ends of the table, so they have to be answered without
  // indexing into it.
  EXPECT_FALSE(set.HasAttribute(-1));
  EXPECT_EQ(set.GetAttributeData(-1), nullptr);
  EXPECT_EQ(set.GetAttributeData(596), nullptr);
}

TEST(IndexedSet, BaseFactoryMakesIdsUpToTwentySix)
{
  TestSet set;
  // Three kinds of refusal: 27 has a slot but the base factory has no array for it, while 596 and
  // -1 have no slot at all.
  EXPECT_FALSE(set.CreateAttribute(27)) << "positions belong to point sets";
  EXPECT_FALSE(set.HasAttribute(27));
  EXPECT_FALSE(set.CreateAttribute(596));
  EXPECT_FALSE(set.CreateAttribute(-1));
  ASSERT_TRUE(set.CreateAttribute(21));
  set.AddElement();
  set.SetAttr21Value(0, twVec3f(1, 2, 3));
  EXPECT_TRUE(set.CreateAttribute(21)) << "a filled slot answers true";
  EXPECT_EQ(*set.GetAttr21Value(0), twVec3f(1, 2, 3)) << "and keeps its array";
  // The answer tells whether there was an array to delete, hence true once and false the second
  // time.
  EXPECT_TRUE(set.DeleteAttribute(21));
  EXPECT_FALSE(set.DeleteAttribute(21));
  EXPECT_FALSE(set.DeleteAttribute(-1));
}

// ------------------------------------------------------------ growth

TEST(IndexedSet, CapacityGrowsByDoublingThenByFixedSteps)
{
  struct Row {
    const char* name;
    int64_t preset;  // SetNumElements first; -1: a new set
    // Total number of elements for a new set. The last one is added separately below so that its
    // effect can be checked; rows with a preset do not read this.
    int adds;
    uint32_t capacity;
  };
  // Below 500000 the capacity doubles, from there on it grows by 500000. 499999 becomes 999998 and
  // 524288 becomes 1024288, where doubling would give 1048576. At exactly 500000 both rules give
  // 1000000, so the 524288 row is the one that tells them apart.
  const Row rows[] = {
      {"1025th element doubles", -1, 1025, 2048},
      {"499999 still doubles", 499999, 1, 999998},
      {"500000 grows by a step", 500000, 1, 1000000},
      {"524288 grows by a step", 524288, 1, 1024288},
      {"a set sized to nothing starts over", 0, 1, 1024},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestSet set;
    set.CreateBaseAttributes();
    const int added = set.AddAttributeVec3f();
    // SetNumElements makes the capacity equal to the count, so the set is full and the AddElement
    // below has to reallocate. That reaches large sizes without adding elements one by one.
    if (row.preset >= 0)
      set.SetNumElements(static_cast<uint32_t>(row.preset));
    else
      set.AddElements(row.adds - 1);
    const int before = set.GetNumElements();
    // The row sized to nothing has no element 0 to mark. The marker starts at id 2, because
    // writing it into id 0 would destroy the element's used bit.
    if (before > 0) {
      // A marker in element 0 must survive the reallocation.
      for (int id = 2; id <= kLastBaseId; ++id)
        std::memset(set.ElementBytes(id, 0), 0x5A, set.ElementSize(id));
    }

    const int last = set.AddElement();
    EXPECT_EQ(last, before);
    EXPECT_EQ(set.Capacity(), row.capacity);
    for (int id = 0; id <= kLastBaseId; ++id) {
      // Every array has to reach the new capacity, not just the flags. One left behind at the old
      // length would be accessed past its end at index last.
      EXPECT_EQ(ArrayLength(set.Attribute(id)), row.capacity) << "id " << id;
      if (id > 0) {
        EXPECT_TRUE(set.ElementIsZero(id, last)) << "id " << id;
      }
      if (before > 0 && id >= 2) {
        EXPECT_EQ(set.ElementBytes(id, 0)[0], 0x5A) << "id " << id;
      }
    }
    EXPECT_EQ(ArrayLength(set.Attribute(added)), row.capacity);
    EXPECT_TRUE(set.ElementIsZero(added, last));
    EXPECT_EQ(set.ElementBytes(0, last)[0], 0x01) << "only the used bit";
  }
}

TEST(IndexedSet, AppendedElementIsZeroInEveryAttribute)
{
  TestSet set;
  set.CreateBaseAttributes();
  const int vec = set.AddAttributeVec3f();
  // vec is 596, so the loop also passes the empty slots 27 to 595. Filling an absent attribute
  // does nothing, but reading one would go through a null pointer, which is why the loop below
  // asks HasAttribute first.
  for (int id = 0; id <= vec; ++id)
    set.FillAttribute(id, 0xAB);
  const int i = set.AddElement();
  EXPECT_EQ(i, 0);
  for (int id = 1; id <= vec; ++id)
    if (set.HasAttribute(id)) {
      EXPECT_TRUE(set.ElementIsZero(id, i)) << "id " << id;
    }
  // The fill put 0xAB into the flag byte as well. The result must be the bare used bit, so
  // AddElement has to overwrite the byte rather than add a bit to it.
  EXPECT_EQ(set.ElementBytes(0, i)[0], 0x01);
  EXPECT_EQ(set.ElementBytes(21, 1)[0], 0xAB) << "only the new element is zeroed";
}

TEST(IndexedSet, AttributesMadeOnALiveSetStartAtZero)
{
  TestSet set;
  for (int k = 0; k < 5; ++k)
    set.AddElement();
  // The arrays are made after the elements, so the five existing indices must already be covered
  // and hold zeros.
  ASSERT_TRUE(set.CreateAttribute(21));
  const int added = set.AddAttributeFloat();
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(set.ElementIsZero(21, i)) << i;
    EXPECT_TRUE(set.ElementIsZero(added, i)) << i;
  }
}

// ------------------------------------------------------------ free list

TEST(IndexedSet, ReusedIndicesComeBackLastFirstZeroedAndUnselected)
{
  TestSet set;
  ASSERT_TRUE(set.CreateAttribute(21));
  set.AddElements(10);
  for (int i = 0; i < 10; ++i)
    set.SetAttr21Value(i, twVec3f(float(i), 1, 2));
  set.SelectElementList({3, 5, 7}, false);
  // The two elements about to be deleted carry a lock and a user flag besides being selected, so
  // leftovers in attribute 0 and in attribute 1 would both be noticed on reuse.
  set.SetElementLocked(3, true);
  set.SetUserFlagBit(7, 2);
  // Freed in the order 3, 7 and handed out again as 7, 3. Once both are back in use the next index
  // is 10, the old element count.
  ASSERT_TRUE(set.DeleteElement(3));
  ASSERT_TRUE(set.DeleteElement(7));
  EXPECT_EQ(set.GetNumLiveElements(), 8);

  EXPECT_EQ(set.AddElement(), 7);
  EXPECT_EQ(set.AddElement(), 3);
  for (int i : {7, 3}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(set.IsElementUsed(i));
    EXPECT_EQ(*set.GetAttr21Value(i), twVec3f(0, 0, 0)) << "no stale data";
    EXPECT_FALSE(set.IsElementSelected(i));
    EXPECT_FALSE(set.IsElementLocked(i));
    EXPECT_FALSE(set.TestUserFlagBit(i, 2));
  }
  EXPECT_EQ(SelectionSet(set), std::vector<int>{5}) << "the set lists only the element still selected";
  EXPECT_EQ(SelectedBits(set), std::vector<int>{5});
  EXPECT_EQ(set.AddElement(), 10) << "free list used up: append";
}

TEST(IndexedSet, DeletingTwiceFailsAndListsTheIndexOnce)
{
  TestSet set;
  set.AddElements(6);
  set.SelectElement(4, false);
  EXPECT_TRUE(set.DeleteElement(4));
  EXPECT_FALSE(set.DeleteElement(4));
  EXPECT_FALSE(set.DeleteElement(6)) << "beyond count";
  EXPECT_FALSE(set.DeleteElement(-1));
  EXPECT_EQ(set.GetNumLiveElements(), 5);
  // Deleting clears only the used bit, so the selected bit is still there. The leftovers go when
  // AddElement hands the index out again.
  EXPECT_TRUE(set.TestElementFlagBit(4, 3)) << "a deleted element keeps its other bits";
  EXPECT_FALSE(set.IsElementUsed(4));
  // If the second delete had listed 4 again, both calls would answer 4 and two elements would
  // share one index.
  EXPECT_EQ(set.AddElement(), 4);
  EXPECT_EQ(set.AddElement(), 6);
}

TEST(IndexedSet, IterationVisitsLiveElementsOnly)
{
  struct Row {
    const char* name;
    int count;
    std::vector<int> deleted;
    std::vector<int> live;
  };
  // The rows place gaps at the front, at the back and side by side, the positions where a skipping
  // loop is most easily off by one.
  const Row rows[] = {
      {"empty set", 0, {}, {}},
      {"nothing deleted", 3, {}, {0, 1, 2}},
      {"first deleted", 4, {0}, {1, 2, 3}},
      {"last deleted", 4, {3}, {0, 1, 2}},
      {"runs deleted", 7, {1, 2, 5}, {0, 3, 4, 6}},
      {"all deleted", 3, {0, 1, 2}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestSet set;
    set.AddElements(row.count);
    for (int i : row.deleted)
      set.DeleteElement(i);
    EXPECT_EQ(LiveElements(set), row.live);
    EXPECT_EQ(set.GetNumLiveElements(), int(row.live.size()));
    EXPECT_EQ(set.HasNoDeletedElements(), row.deleted.empty());
    EXPECT_EQ(set.HasDeletedElements(0), !row.deleted.empty());
    // This also holds for the rows with three deleted elements, so the argument is not a threshold
    // for their number.
    EXPECT_FALSE(set.HasDeletedElements(1));
  }

  TestSet set;
  set.AddElements(2);
  int i = 2;
  EXPECT_EQ(set.GetNextElement(i), 2);
  EXPECT_EQ(i, 2) << "at the end the index stays";
}

// ------------------------------------------------------------ compaction

TEST(IndexedSet, CompactionMapsIndicesAndMovesDataWithFlags)
{
  TestSet set;
  ASSERT_TRUE(set.CreateAttribute(21));
  set.AddElements(3);
  for (int i = 0; i < 3; ++i)
    set.SetAttr21Value(i, twVec3f(float(i + 1), 0, 0));
  set.SetElementLocked(0, true);
  set.SetElementHidden(2, true);
  // Taken before the deletion, so the backup still contains the element that compaction removes.
  set.BackupAttribute(21);
  set.DeleteElement(1);

  set.CompactElements();
  EXPECT_EQ(set.GetNumElements(), 2);
  EXPECT_TRUE(set.HasNoDeletedElements());
  const int* map = set.GetIndexMap();
  ASSERT_NE(map, nullptr);
  // The map is indexed by the old index and has an entry for each of the three old elements. 0
  // stays, 1 was deleted and gives -1, and 2 moves down to 1.
  EXPECT_EQ(std::vector<int>(map, map + 3), (std::vector<int>{0, -1, 1}));
  // Element i was given i + 1, so the 3 at index 1 is the value that used to be at index 2.
  EXPECT_EQ(*set.GetAttr21Value(1), twVec3f(3, 0, 0));
  EXPECT_TRUE(set.IsElementHidden(1)) << "flags move with the element";
  EXPECT_TRUE(set.IsElementUsed(1));
  EXPECT_TRUE(set.IsElementLocked(0));
  // Entry 1 is the deleted element's 2, so a backup taken before compaction has to be read with
  // the old indices.
  EXPECT_EQ(set.GetAttributeBackupArrayVec3f(21)[1], twVec3f(2, 0, 0)) << "backups are not compacted";
  // Compaction also empties the free list, so the next element is appended at 2 and the removed
  // index 1 is not handed out a second time.
  EXPECT_EQ(set.AddElement(), 2);

  // The map stays available after compaction until it is freed here, so callers have to translate
  // their stored indices before this call.
  set.FreeIndexMap();
  EXPECT_EQ(set.GetIndexMap(), nullptr);
}

// ------------------------------------------------------------ sizing

TEST(IndexedSet, SetNumElementsMakesEveryElementUsed)
{
  TestSet set;
  ASSERT_TRUE(set.CreateAttribute(21));
  set.AddElements(8);
  set.DeleteElement(2);
  set.DeleteElement(6);
  set.SetUserFlagBitAll(1, true);
  set.SetElementHidden(3, true);

  // Index 2 lies inside the new range and 6 outside it. Both have to leave the free list, or
  // AddElement could hand out 2 while it is in use, or 6 beyond the five elements of room.
  set.SetNumElements(5);
  EXPECT_EQ(set.GetNumElements(), 5);
  EXPECT_EQ(set.GetNumLiveElements(), 5);
  EXPECT_TRUE(set.HasNoDeletedElements());
  EXPECT_EQ(set.Capacity(), 5u);
  EXPECT_EQ(ArrayLength(set.Attribute(0)), 5u);
  EXPECT_EQ(ArrayLength(set.Attribute(21)), 5u);
  for (int i = 0; i < 5; ++i) {
    // Element 3 was hidden and must be back to the bare used bit: the flags are reset, not just
    // completed.
    EXPECT_EQ(set.ElementBytes(0, i)[0], 0x01) << i;
    EXPECT_FALSE(set.TestUserFlagBit(i, 1)) << i;
  }
}

TEST(IndexedSet, ShrinkToFitOnlyWithoutDeletedElements)
{
  struct Row {
    const char* name;
    std::function<void(TestSet&)> setup;
    uint32_t capacity;
  };
  const Row rows[] = {
      {"deleted elements keep the capacity",
       [](TestSet& s) {
         s.AddElements(10);
         s.DeleteElement(2);
       },
       1024},
      {"live elements only", [](TestSet& s) { s.AddElements(10); }, 10},
      {"already full", [](TestSet& s) { s.SetNumElements(7); }, 7},
      {"empty set", [](TestSet&) {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestSet set;
    ASSERT_TRUE(set.CreateAttribute(18));
    row.setup(set);
    // With a deleted element the capacity is left alone; otherwise the arrays are cut to exactly
    // the element count. The next AddElement then has to grow them again, even from a capacity of
    // 0.
    set.ShrinkToFit();
    EXPECT_EQ(set.Capacity(), row.capacity);
    EXPECT_EQ(ArrayLength(set.Attribute(18)), row.capacity);
    // Whatever the capacity, the next element fits.
    const int i = set.AddElement();
    EXPECT_LT(uint32_t(i), ArrayLength(set.Attribute(0)));
    EXPECT_LT(uint32_t(i), ArrayLength(set.Attribute(18)));
  }
}

TEST(IndexedSet, ReserveAndScaledCapacityNeverShrinkTheArrays)
{
  TestSet set;
  ASSERT_TRUE(set.CreateAttribute(15));
  // 100 is less than the 1024 already there, so the request changes nothing.
  set.Reserve(100);
  EXPECT_EQ(set.Capacity(), 1024u);
  set.Reserve(3000);
  EXPECT_EQ(set.Capacity(), 3000u);
  EXPECT_EQ(ArrayLength(set.Attribute(15)), 3000u);

  // The recorded capacity falls to 100 * 1.5 = 150 while the arrays keep room for 3000. That
  // direction is harmless; a recorded capacity above the array length would let elements be placed
  // past the end.
  set.SetCapacityScaled(100, 1.5f);
  EXPECT_EQ(set.Capacity(), 150u);
  EXPECT_EQ(ArrayLength(set.Attribute(15)), 3000u);
  set.SetCapacityScaled(10000, 1.1f);
  EXPECT_EQ(set.Capacity(), 11000u) << "float product, truncated";
  EXPECT_EQ(ArrayLength(set.Attribute(15)), 11000u);
}

TEST(IndexedSet, ScaledCapacityStaysAboveTheElementCount)
{
  TestSet set;
  set.AddElements(1024);
  // 10 * 1.0 would put the capacity below the 1024 elements in use, so it is held at the count.
  // The set is then full, and the next AddElement has to grow the arrays before it uses index
  // 1024.
  set.SetCapacityScaled(10, 1.0f);
  EXPECT_EQ(set.Capacity(), 1024u);
  const int i = set.AddElement();
  EXPECT_EQ(i, 1024);
  EXPECT_LT(uint32_t(i), ArrayLength(set.Attribute(0)));
}

TEST(IndexedSet, RemoveAllElementsKeepsOtherAttributes)
{
  TestSet set;
  ASSERT_TRUE(set.CreateAttribute(16));
  set.AddElements(4);
  set.DeleteElement(1);
  set.SetAttr16Value(2, 7.5f);
  set.RemoveAllElements();
  EXPECT_EQ(set.GetNumElements(), 0);
  EXPECT_TRUE(set.HasNoDeletedElements());
  EXPECT_EQ(set.ElementBytes(0, 2)[0], 0);
  // Only the flags are wiped; other arrays keep their bytes although no element owns them. They do
  // not come back as data, since AddElement zeroes a slot when it hands it out.
  EXPECT_EQ(set.GetAttr16Value(2), 7.5f);
  // 0 rather than 1: the free list, which held the deleted index 1, is emptied along with the
  // elements.
  EXPECT_EQ(set.AddElement(), 0);
}

// ------------------------------------------------------------ backups

TEST(IndexedSet, RestoreBringsBackAttributeCountAndFreeList)
{
  struct Row {
    const char* name;
    std::function<int(TestSet&)> make;  // answers the id of a twVec3f attribute
  };
  // One id comes from the factory and the other is added by type, so backup and restore must not
  // depend on how the array was made.
  const Row rows[] = {
      {"generic attribute 21",
       [](TestSet& s) {
         s.CreateAttribute(21);
         return 21;
       }},
      {"attribute added by type", [](TestSet& s) { return s.AddAttributeVec3f(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestSet set;
    const int id = row.make(set);
    set.AddElements(4);
    for (int i = 0; i < 4; ++i)
      set.SetValueVec3f(id, i, twVec3f(float(i), 0, 1));
    set.DeleteElement(2);

    // Id -1 stands for the element count and the free list instead of an attribute. Both backups
    // are needed, since the steps below change the values as well as the elements.
    set.BackupAttribute(-1);
    set.BackupAttribute(id);
    for (int i = 0; i < 4; ++i)
      set.SetValueVec3f(id, i, twVec3f(9, 9, 9));
    // The first call uses up the free index 2 and the second appends 4, so the count is 5 and the
    // free list is empty before the restore.
    EXPECT_EQ(set.AddElement(), 2);
    EXPECT_EQ(set.AddElement(), 4);
    EXPECT_EQ(set.GetAttributeBackupArrayVec3f(id)[3], twVec3f(3, 0, 1)) << "the backup does not follow edits";

    set.RestoreAttribute(id);
    set.RestoreAttribute(-1);
    EXPECT_EQ(set.GetNumElements(), 4);
    EXPECT_EQ(set.GetNumLiveElements(), 3);
    // Element 2 is left out because it was deleted when the backup was taken and so has no value
    // to come back.
    for (int i : {0, 1, 3})
      EXPECT_EQ(*set.GetValueVec3f(id, i), twVec3f(float(i), 0, 1)) << i;
    EXPECT_EQ(set.AddElement(), 2) << "the free list is back";
    EXPECT_NE(set.GetAttributeBackupData(id), nullptr) << "restoring keeps the backup";

    set.DeleteAttributeBackup(id);
    EXPECT_EQ(set.GetAttributeBackupData(id), nullptr);
  }
}

// A backup holds the elements that existed when it was taken; an index
// handed out again since names a new element the backup never saw.
TEST(IndexedSet, BackupCoversOnlyTheElementsItWasTakenFrom)
{
  TestSet set;
  set.CreateAttribute(21);
  set.AddElements(4);
  set.DeleteElement(1);
  // Element 1 is deleted at this moment. Its index is below the count, yet the backup must not
  // claim to cover it.
  set.BackupAttribute(21);
  for (int i : {0, 2, 3})
    EXPECT_TRUE(set.IsCoveredByBackup(21, i)) << i;
  EXPECT_FALSE(set.IsCoveredByBackup(22, 0)) << "no backup of that attribute";
  EXPECT_FALSE(set.IsCoveredByBackup(21, -1));

  // Three ways to an element the backup never saw: 3 is freed and reused after it, 1 was already
  // free when it was taken, and 4 lies past its end.
  set.DeleteElement(3);
  EXPECT_EQ(set.AddElement(), 3);
  EXPECT_EQ(set.AddElement(), 1);
  EXPECT_EQ(set.AddElement(), 4);
  for (int i : {1, 3, 4})
    EXPECT_FALSE(set.IsCoveredByBackup(21, i)) << "added after the backup: " << i;
  EXPECT_TRUE(set.IsCoveredByBackup(21, 0));

  // A backup taken now covers them all.
  set.BackupAttribute(21);
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(set.IsCoveredByBackup(21, i)) << i;
  set.DeleteAttributeBackup(21);
  EXPECT_FALSE(set.IsCoveredByBackup(21, 0));
}

TEST(IndexedSet, BackupFollowsTheAttribute)
{
  TestSet set;
  set.AddElements(3);
  set.BackupAttribute(22);
  EXPECT_EQ(set.GetAttributeBackupData(22), nullptr) << "nothing to back up";
  ASSERT_TRUE(set.CreateAttribute(22));
  set.BackupAttribute(22);
  EXPECT_NE(set.GetAttributeBackupData(22), nullptr);
  // A backup that outlived its attribute could later be restored into a new array made under the
  // same id.
  set.DeleteAttribute(22);
  EXPECT_EQ(set.GetAttributeBackupData(22), nullptr) << "deleting the attribute drops its backup";
  EXPECT_EQ(set.GetAttributeBackupData(-1), nullptr);
}

TEST(IndexedSet, RestoreAfterTheSetShrankDropsTheBackup)
{
  TestSet set;
  ASSERT_TRUE(set.CreateAttribute(21));
  set.AddElements(10);
  set.SetAttr21Value(1, twVec3f(1, 1, 1));
  set.BackupAttribute(-1);
  set.BackupAttribute(21);
  // The arrays now have room for 5 elements while both backups were taken from 10.
  set.SetNumElements(5);
  set.SetAttr21Value(1, twVec3f(2, 2, 2));

  set.RestoreAttribute(21);
  EXPECT_EQ(set.GetAttributeBackupData(21), nullptr);
  // Element 1 would have fitted, but the backup is dropped as a whole instead of being copied in
  // part.
  EXPECT_EQ(*set.GetAttr21Value(1), twVec3f(2, 2, 2)) << "nothing restored";
  set.RestoreAttribute(-1);
  EXPECT_EQ(set.GetNumElements(), 5) << "a count of 10 does not fit 5 elements of room";
}

TEST(IndexedSet, RestoringTheCountNeedsABackup)
{
  TestSet set;
  set.AddElements(3);
  set.RestoreAttribute(-1);
  EXPECT_EQ(set.GetNumElements(), 3);
  set.BackupAttribute(-1);
  set.DeleteAttributeBackup(-1);
  // The count moves on to 4 after the backup of 3 is gone, so a restore that still used the old
  // backup would show up as 3.
  set.AddElement();
  set.RestoreAttribute(-1);
  EXPECT_EQ(set.GetNumElements(), 4);
}

TEST(IndexedSet, RestoreCopiesNoMoreThanTheBackupHolds)
{
  // The attribute was backed up at 2 elements, the count at 4.
  TestSet set;
  ASSERT_TRUE(set.CreateAttribute(13));
  set.AddElements(2);
  set.SetAttr13Value(0, 10);
  set.SetAttr13Value(1, 11);
  set.BackupAttribute(13);
  set.AddElements(2);
  set.SetAttr13Value(2, 12);
  set.SetAttr13Value(3, 13);
  // If a restore took its length from this later count of 4, it would read past the two elements
  // stored in the backup of attribute 13.
  set.BackupAttribute(-1);
  // Element 0 is the only one changed since the backups, so 10 has to return. Elements 2 and 3
  // were never in the array backup and have to keep 12 and 13.
  set.SetAttr13Value(0, 0);

  set.RestoreAttribute(13);
  EXPECT_EQ(set.GetAttr13Value(0), 10u);
  EXPECT_EQ(set.GetAttr13Value(1), 11u);
  EXPECT_EQ(set.GetAttr13Value(2), 12u);
  EXPECT_EQ(set.GetAttr13Value(3), 13u);
}

// ------------------------------------------------------------ copy and clear

TEST(IndexedSet, CopyFromTakesElementsAndFactoryAttributes)
{
  TestSet source;
  ASSERT_TRUE(source.CreateAttribute(21));
  ASSERT_TRUE(source.CreateAttribute(12));
  // 1500 elements take the source from 1024 to 2048 slots, so the target, still at 1024, has to
  // grow before anything can be copied into it.
  source.AddElements(1500);
  source.SetAttr21Value(1400, twVec3f(4, 5, 6));
  source.SetAttr12Value(3, 33);
  source.DeleteElement(1);
  const int by_type = source.AddAttributeFloat();
  source.SetValueFloat(by_type, 0, 2.5f);
  source.SetElementHidden(3, true);

  TestSet target;
  // Both sets give the first attribute added by type the same id, so the target owns an array
  // under that id beforehand. It still loses it, because the copy releases the target's attributes
  // and remakes only what the factory can make.
  ASSERT_EQ(target.AddAttributeFloat(), by_type);
  ASSERT_TRUE(target.CreateAttribute(22));
  target.AddElements(3);
  target.BackupAttribute(22);

  target.CopyFrom(&source);
  EXPECT_EQ(target.GetNumElements(), 1500);
  EXPECT_EQ(target.GetNumLiveElements(), 1499);
  EXPECT_EQ(target.Capacity(), source.Capacity());
  EXPECT_EQ(*target.GetAttr21Value(1400), twVec3f(4, 5, 6));
  EXPECT_EQ(target.GetAttr12Value(3), 33u);
  EXPECT_TRUE(target.IsElementHidden(3)) << "element flags are attribute 0";
  EXPECT_FALSE(target.HasAttribute(22)) << "attributes of the target are released";
  EXPECT_EQ(target.GetAttributeBackupData(22), nullptr);
  EXPECT_FALSE(target.HasAttribute(by_type)) << "the factory cannot make ids added by type";
  // 1 is the index deleted in the source. A target that copied only the count would append at
  // 1500.
  EXPECT_EQ(target.AddElement(), 1) << "the free list is copied";
}

TEST(IndexedSet, ClearKeepsCapacityAndRecreatesElementFlags)
{
  TestSet set;
  ASSERT_TRUE(set.CreateAttribute(21));
  set.AddElements(1500);
  set.BackupAttribute(21);
  // Changed from its default on purpose: Clear has to bring the flag back to true although
  // attribute 21 itself is gone.
  set.SetAttributeStateFlag(21, false);
  set.SelectElement(7, false);

  set.Clear();
  EXPECT_EQ(set.GetNumElements(), 0);
  EXPECT_EQ(set.Capacity(), 2048u);
  EXPECT_TRUE(set.HasAttribute(0));
  EXPECT_EQ(ArrayLength(set.Attribute(0)), 2048u);
  EXPECT_FALSE(set.HasAttribute(21));
  EXPECT_EQ(set.GetAttributeBackupData(21), nullptr);
  EXPECT_TRUE(set.GetAttributeStateFlag(21));
  EXPECT_EQ(set.GetNumSelectedElements(), 1) << "the complex-object part is left alone";
  // Eight additions reach index 7 again, which the selection set still lists from before Clear.
  // Handing the index out has to take it off that list, so the number selected falls from 1 to 0.
  set.AddElements(8);
  EXPECT_FALSE(set.IsElementSelected(7));
  EXPECT_EQ(set.GetNumSelectedElements(), 0) << "a new element 7 is not the old selected one";

  TestSet empty;
  // A capacity of 0 is the exception to keeping it: Clear goes back to the 1024 of a new set.
  empty.SetNumElements(0);
  empty.Clear();
  EXPECT_EQ(empty.Capacity(), 1024u);
}

// ------------------------------------------------------------ element copies

TEST(IndexedSet, DuplicateCopiesEverythingButTheSelection)
{
  TestSet set;
  ASSERT_TRUE(set.CreateAttribute(21));
  set.AddElements(3);
  set.SetAttr21Value(1, twVec3f(1, 2, 3));
  set.SetElementLocked(1, true);
  set.SetElementFlagBit(1, 5);
  set.SelectElement(1, false);

  // Flag bits 1 and 5 are copied along with the data, but bit 3 is not. The selected bit alone,
  // without an entry in the selection set, would make the two records disagree.
  const int copy = set.DuplicateElement(1);
  EXPECT_EQ(copy, 3);
  EXPECT_EQ(*set.GetAttr21Value(copy), twVec3f(1, 2, 3));
  EXPECT_TRUE(set.IsElementLocked(copy));
  EXPECT_TRUE(set.TestElementFlagBit(copy, 5));
  EXPECT_TRUE(set.IsElementUsed(copy));
  EXPECT_FALSE(set.IsElementSelected(copy)) << "the selection set does not list the copy";
  EXPECT_EQ(SelectionSet(set), SelectedBits(set));
}

TEST(IndexedSet, AddElementFromCopiesSharedAttributesOnly)
{
  // 42 slots here against 596 in the target, so the id the target adds by type, 596, lies beyond
  // this table and must not be looked up in it.
  TestSet source(42);
  ASSERT_TRUE(source.CreateAttribute(21));
  ASSERT_TRUE(source.CreateAttribute(22));
  source.AddElements(2);
  source.SetAttr21Value(1, twVec3f(7, 8, 9));
  source.SetAttr22Value(1, twVec3f(1, 1, 1));
  source.SetElementHidden(1, true);
  source.SelectElement(1, false);

  TestSet target;
  ASSERT_TRUE(target.CreateAttribute(21));
  ASSERT_TRUE(target.CreateAttribute(23));
  const int beyond_source = target.AddAttributeLong();
  target.AddElements(1);
  // The fill covers the whole array, including the slot the new element will get. Zeros found
  // there later prove that AddElementFrom cleared it.
  target.FillAttribute(23, 0xCC);
  target.FillAttribute(beyond_source, 0xCC);

  const int i = target.AddElementFrom(&source, 1);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(*target.GetAttr21Value(i), twVec3f(7, 8, 9));
  EXPECT_FALSE(target.HasAttribute(22));
  EXPECT_TRUE(target.ElementIsZero(23, i)) << "absent in the source: the new element stays zero";
  EXPECT_TRUE(target.ElementIsZero(beyond_source, i)) << "ids past the source's table count as absent";
  EXPECT_TRUE(target.IsElementHidden(i));
  EXPECT_TRUE(target.IsElementUsed(i));
  EXPECT_FALSE(target.IsElementSelected(i)) << "another set's selection is not ours";
}

// ------------------------------------------------------------ lock, hide, select

TEST(IndexedSet, LockHideAndSelectLiveInTheElementFlags)
{
  TestSet set;
  set.AddElements(4);
  set.SetElementLocked(1, true);
  set.SetElementHidden(2, true);
  EXPECT_TRUE(set.TestElementFlagBit(1, 1));
  EXPECT_TRUE(set.TestElementFlagBit(2, 2));
  EXPECT_TRUE(set.IsElementLocked(1));
  EXPECT_TRUE(set.IsElementHidden(2));
  set.SetElementLocked(1, false);
  EXPECT_FALSE(set.IsElementLocked(1));
  EXPECT_FALSE(set.IsElementLocked(4)) << "beyond count";
  EXPECT_FALSE(set.IsElementHidden(-1));
  EXPECT_FALSE(set.IsElementSelected(4));

  // true as the second argument skips hidden elements, so nothing happens to element 2 here. The
  // call with false further down does select it.
  set.SelectElement(2, true);
  EXPECT_FALSE(set.IsElementSelected(2));
  EXPECT_EQ(set.GetNumSelectedElements(), 0);
  EXPECT_EQ(set.RecentlySelected(), nullptr) << "a skipped element leaves no trace";

  set.SelectElementList({0, 2, 3}, true);
  EXPECT_EQ(SelectedBits(set), (std::vector<int>{0, 3}));
  EXPECT_EQ(SelectionSet(set), (std::vector<int>{0, 3}));
  set.SelectElement(2, false);
  EXPECT_TRUE(set.TestElementFlagBit(2, 3));
  EXPECT_EQ(SelectionSet(set), (std::vector<int>{0, 2, 3}));

  // Single, set and list deselection each remove one of the three selected elements, and both
  // records are compared along the way.
  set.DeselectElement(0);
  set.DeselectElementSet({3});
  EXPECT_EQ(SelectedBits(set), std::vector<int>{2});
  EXPECT_EQ(SelectionSet(set), std::vector<int>{2});
  set.DeselectElementList({2});
  EXPECT_EQ(SelectedBits(set), std::vector<int>{});
  EXPECT_EQ(set.GetNumSelectedElements(), 0);

  set.SelectElementSet({1, 3}, false);
  set.ClearElementSelection();
  EXPECT_EQ(SelectedBits(set), std::vector<int>{});
  EXPECT_EQ(set.GetNumSelectedElements(), 0);
}

// Every bulk operation against a plain model of what must end up selected,
// over several 64-bit words of the set, with hidden elements (every tenth)
// and one element deleted between save and restore.  After each step the
// selected bits, the selection set and the model must be the same.
TEST(IndexedSet, BulkSelectionKeepsTheSetAndTheSelectedBitsInStep)
{
  // 200 elements spread over four 64-bit words, the last of which is only partly filled with 192
  // to 199.
  constexpr int kCount = 200;
  TestSet set;
  set.AddElements(kCount);
  auto hidden = [](int i) { return i % 10 == 0; };
  for (int i = 0; i < kCount; i += 10)
    set.SetElementHidden(i, true);
  std::set<int> model;
  std::set<int> saved;
  std::vector<int> evens;
  for (int i = 0; i < kCount; i += 2)
    evens.push_back(i);

  // run applies one operation to the set and the same change to the model. The steps build on one
  // another, so their order matters: the restore needs the save, and the save needs 151 to be
  // selected.
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Step> steps = {
      {"select a list, hidden skipped",
       [&] {
         set.SelectElementList(evens, true);
         for (int i : evens)
           if (!hidden(i))
             model.insert(i);
       }},
      {"select a set across word edges, hidden taken",
       [&] {
         // 10 and 20 are hidden and still taken, because the second argument is false. 63, 64, 65
         // and 127, 128 sit on both sides of the word edges at 64 and 128.
         set.SelectElementSet(twElementSet{10, 20, 63, 64, 65, 127, 128}, false);
         model.insert({10, 20, 63, 64, 65, 127, 128});
       }},
      {"select a std::set with duplicates of the selection, hidden skipped",
       [&] {
         // 2 is selected already and must not be counted twice, and 30 is hidden and skipped, so
         // the model gets four of the five indices.
         set.SelectElementSet(std::set<int>{1, 2, 30, 31, 151}, true);
         model.insert({1, 2, 31, 151});
       }},
      {"deselect a set",
       [&] {
         // The range crosses the word edge at 64 and mixes selected members such as 62 and 65 with
         // unselected ones such as 61 and 67.
         twElementSet doomed;
         doomed.InsertRange(60, 70);
         set.DeselectElementSet(doomed);
         for (int i = 60; i < 70; ++i)
           model.erase(i);
       }},
      {"deselect a list with unselected members",
       [&] {
         // 0, 3 and 199 are not selected at this point and 2 is, so the number selected may drop
         // by only one.
         set.DeselectElementList({0, 2, 3, 199});
         for (int i : {0, 2, 3, 199})
           model.erase(i);
       }},
      {"save",
       [&] {
         set.SaveSelection();
         saved = model;
       }},
      {"invert",
       [&] {
         // Worked out from the model before the set changes. Hidden elements never enter the
         // result, so 10 and 20, selected until now, end up unselected.
         std::set<int> inverted;
         for (int i = 0; i < kCount; ++i)
           if (!hidden(i) && !model.count(i))
             inverted.insert(i);
         set.InvertElementSelection();
         model = inverted;
       }},
      {"clear",
       [&] {
         set.ClearElementSelection();
         model.clear();
       }},
      {"restore without the element deleted since the save",
       [&] {
         // Without 151 in the saved selection, its absence after the restore would prove nothing.
         // It is deleted after the save, so the restore itself has to notice that the element is
         // gone.
         ASSERT_TRUE(saved.count(151));
         set.DeleteElement(151);
         set.RestoreSelection();
         model = saved;
         model.erase(151);
       }},
      {"select every live element, and a negative index that is none",
       [&] {
         // -4 comes first in the list and has to be skipped rather than used as an index. 151 is
         // left out because it was deleted in the step before.
         std::vector<int> all{-4};
         for (int i = 0; i < kCount; ++i)
           if (i != 151)
             all.push_back(i);
         set.SelectElementList(all, true);
         for (int i : all)
           if (i >= 0 && !hidden(i))
             model.insert(i);
       }},
      {"clear, then select every shown element in one pass",
       [&] {
         set.ClearElementSelection();
         set.SelectEveryShownElement();
         model.clear();
         for (int i = 0; i < kCount; ++i)
           if (!hidden(i) && i != 151)
             model.insert(i);
       }},
      {"clear a selection that covers most of the set",
       [&] {
         // 179 elements are selected here: 200 less the 20 hidden ones and the deleted 151.
         set.ClearElementSelection();
         model.clear();
       }},
  };
  for (const Step& step : steps) {
    step.run();
    // A std::set is kept in ascending order, the same order the two helper functions give.
    const std::vector<int> expected(model.begin(), model.end());
    EXPECT_EQ(SelectedBits(set), expected) << step.what;
    EXPECT_EQ(SelectionSet(set), expected) << step.what;
    EXPECT_EQ(set.GetNumSelectedElements(), static_cast<int>(model.size())) << step.what;
  }
  EXPECT_EQ(set.RecentlySelected(), nullptr) << "a restore leaves no changes to handle";
}

TEST(IndexedSet, ClearingASelectionOfALargerSetStaysInTheArrays)
{
  TestSet set;
  set.AddElements(100);
  set.SelectElementList({2, 90}, false);
  // The flag array shrinks to 5 entries while the selection set may still list 90. Clearing flags
  // by walking that set must check each index against the count, or it would write beyond the
  // array.
  set.SetNumElements(5);
  set.SelectElement(2, false);
  set.ClearElementSelection();
  EXPECT_EQ(SelectedBits(set), std::vector<int>{});
  EXPECT_EQ(set.GetNumSelectedElements(), 0);
}

TEST(IndexedSet, InvertSelectsLiveVisibleElementsThatWereNotSelected)
{
  // Six elements; 4 is deleted, 2 hidden.
  struct Row {
    const char* name;
    std::function<void(TestSet&)> setup;
    std::vector<int> selected;
  };
  // The first three rows have nothing selected, reached in different ways: no selection ever made,
  // cleared, or its last member removed. All must invert to the same four elements. In the last
  // row the hidden 2 loses its selection without being replaced.
  const Row rows[] = {
      {"never selected", [](TestSet&) {}, {0, 1, 3, 5}},
      {"selection cleared", [](TestSet& s) {
         s.SelectElement(1, false);
         s.ClearElementSelection();
       }, {0, 1, 3, 5}},
      {"emptied by deselection", [](TestSet& s) {
         s.SelectElement(1, false);
         s.DeselectElement(1);
       }, {0, 1, 3, 5}},
      {"some selected", [](TestSet& s) { s.SelectElementList({0, 3}, false); }, {1, 5}},
      {"hidden selected ends unselected", [](TestSet& s) { s.SelectElementList({2, 5}, false); }, {0, 1, 3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestSet set;
    set.AddElements(6);
    set.DeleteElement(4);
    set.SetElementHidden(2, true);
    row.setup(set);
    set.InvertElementSelection();
    EXPECT_EQ(SelectedBits(set), row.selected);
    EXPECT_EQ(SelectionSet(set), row.selected);
  }
}

TEST(IndexedSet, RestoredSelectionAgreesWithTheFlags)
{
  TestSet set;
  set.AddElements(6);
  set.SelectElementList({1, 2, 4}, false);
  set.SaveSelection();
  set.ClearElementSelection();
  // Selected after the save, so it has to disappear again: a restore replaces the current
  // selection and does not merge with it.
  set.SelectElement(3, false);
  set.DeleteElement(2);
  set.SetElementHidden(4, true);

  set.RestoreSelection();
  EXPECT_EQ(SelectedBits(set), (std::vector<int>{1, 4})) << "deleted stays out, hidden comes back";
  EXPECT_EQ(SelectionSet(set), (std::vector<int>{1, 4}));
  EXPECT_EQ(set.RecentlySelected(), nullptr);
  EXPECT_EQ(set.RecentlyDeselected(), nullptr);

  // Saving while nothing is selected still counts as a saved selection, and restoring it has to
  // remove the 0 selected afterwards.
  set.ClearElementSelection();
  set.SaveSelection();
  set.SelectElement(0, false);
  set.RestoreSelection();
  EXPECT_EQ(SelectedBits(set), std::vector<int>{}) << "an empty saved selection restores nothing selected";
  EXPECT_EQ(set.GetNumSelectedElements(), 0);
}

// ------------------------------------------------------------ typed access

TEST(IndexedSet, GenericAttributesReachTheirOwnIds)
{
  TestSet set;
  set.CreateBaseAttributes();
  set.AddElements(2);
  // Each id gets a value derived from its own number, so a setter that writes into a neighbouring
  // array is found at once.
  set.SetAttr12Value(1, 12);
  set.SetAttr13Value(1, 13);
  set.SetAttr14Value(1, 14);
  set.SetAttr15Value(1, 15.5f);
  set.SetAttr16Value(1, 16.5f);
  set.SetAttr17Value(1, 17.5f);
  set.SetAttr18Value(1, twVec2f(18, 1));
  set.SetAttr19Value(1, twVec2f(19, 1));
  set.SetAttr20Value(1, twVec2f(20, 1));
  set.SetAttr21Value(1, twVec3f(21, 1, 2));
  set.SetAttr22Value(1, twVec3f(22, 1, 2));
  set.SetAttr23Value(1, twVec3f(23, 1, 2));
  twLong3 t;
  t[0] = 24;
  set.SetAttr24Value(1, t);
  t[0] = 25;
  set.SetAttr25Value(1, t);
  t[0] = 26;
  set.SetAttr26Value(1, t);

  // Values written by the named setters are read back through the accessors that take an id. A
  // named setter and getter that shared a wrong id would otherwise agree with each other.
  for (int id = 12; id <= 14; ++id)
    EXPECT_EQ(set.GetValueULong(id, 1), uint32_t(id));
  for (int id = 15; id <= 17; ++id)
    EXPECT_EQ(set.GetValueFloat(id, 1), id + 0.5f);
  for (int id = 18; id <= 20; ++id)
    EXPECT_EQ(*set.GetValueVec2f(id, 1), twVec2f(float(id), 1));
  for (int id = 21; id <= 23; ++id)
    EXPECT_EQ(*set.GetValueVec3f(id, 1), twVec3f(float(id), 1, 2));
  for (int id = 24; id <= 26; ++id)
    EXPECT_EQ((*set.GetValueLong3(id, 1))[0], id);

  EXPECT_EQ(set.GetAttr13Value(1), 13u);
  EXPECT_EQ(set.GetAttr16Value(1), 16.5f);
  EXPECT_EQ(set.GetAttr19Value2(1), set.GetAttr19Value(1));
  EXPECT_EQ(set.GetAttr19Value(1)->x, 19);
  EXPECT_EQ(set.GetAttr23Value2(1)->x, 23);
  EXPECT_EQ((*set.GetAttr25Value(1))[0], 25);
  EXPECT_EQ(set.GetAttributeArrayVec3f(22) + 1, set.GetAttr22Value(1)) << "arrays and element pointers agree";
  EXPECT_EQ(set.GetAttr14Value(0), 0u) << "other elements untouched";
}

TEST(IndexedSet, ValuesOfOtherElementTypes)
{
  TestSet set;
  set.AddElements(2);
  const int uchar_id = set.AddAttributeUChar();
  const int char_id = set.AddAttributeChar();
  const int short_id = set.AddAttributeShort();
  const int long_id = set.AddAttributeLong();
  ASSERT_TRUE(set.CreateAttribute(4));  // unsigned short
  ASSERT_TRUE(set.CreateAttribute(2));  // unsigned long

  // The values are chosen to break in a wrong type: 200 does not fit a signed char, 65000 does not
  // fit a signed short and -70000 does not fit 16 bits.
  set.SetValueUChar(uchar_id, 1, 200);
  set.SetValueChar(char_id, 1, -5);
  set.SetValueUShort(4, 1, 65000);
  set.SetValueShort(short_id, 1, -300);
  set.SetValueLong(long_id, 1, -70000);
  TData32 colour;
  colour.rgba = {1, 2, 3, 4};
  set.SetValueTData32(2, 1, colour);
  EXPECT_EQ(set.GetValueUChar(uchar_id, 1), 200);
  EXPECT_EQ(set.GetValueChar(char_id, 1), -5);
  EXPECT_EQ(set.GetValueUShort(4, 1), 65000);
  EXPECT_EQ(set.GetValueShort(short_id, 1), -300);
  EXPECT_EQ(set.GetValueLong(long_id, 1), -70000);
  // The bytes 1, 2, 3, 4 lie in memory in that order, so the expected number assumes a
  // little-endian machine.
  EXPECT_EQ(set.GetValueULong(2, 1), 0x04030201u) << "red is the low byte";
  EXPECT_EQ(set.GetValueTData32(2, 1)->rgba.b, 3);
  EXPECT_EQ(set.GetAttributeArrayShort(short_id)[1], -300);
}

TEST(IndexedSet, SixtyFourBitValuesNeedTheAttribute)
{
  TestSet set;
  set.AddElements(2);
  EXPECT_EQ(set.GetValueInt64(6, 1), 0);
  set.SetValueInt64(6, 1, 5);
  EXPECT_FALSE(set.HasAttribute(6)) << "the setter does not create it";
  EXPECT_EQ(set.GetValueInt64(600, 1), 0) << "outside the table";

  ASSERT_TRUE(set.CreateAttribute(6));
  // The value needs 37 bits, so passing through a 32-bit type anywhere would lose the leading
  // 0x12.
  set.SetValueInt64(6, 1, INT64_C(0x123456789A));
  EXPECT_EQ(set.GetValueInt64(6, 1), INT64_C(0x123456789A));
  EXPECT_EQ(set.GetAttributeArrayInt64(6)[1], INT64_C(0x123456789A));
}

TEST(IndexedSet, AttributesAddedByTypeTakeTheNextIds)
{
  TestSet set;
  set.AddElements(3);
  EXPECT_EQ(set.AddAttributeUShort(), 596);
  EXPECT_EQ(set.AddAttributeVec2f(), 597);
  EXPECT_EQ(set.GetNumAttributeSlots(), 598);
  EXPECT_TRUE(set.HasAttribute(597));
  // The factory cannot make 597, but a filled slot is answered with true before the factory
  // matters.
  EXPECT_TRUE(set.CreateAttribute(597)) << "filled";
  EXPECT_EQ(ArrayLength(set.Attribute(597)), 1024u);
  EXPECT_TRUE(set.GetAttributeStateFlag(597));
  set.SetValueVec2f(597, 2, twVec2f(3, 4));
  EXPECT_EQ(set.GetAttributeArrayVec2f(597)[2], twVec2f(3, 4));

  TestSet face_like(42);
  EXPECT_EQ(face_like.AddAttributeFloat(), 42);
}

TEST(IndexedSet, FillAndCopyWholeAttributes)
{
  TestSet set;
  ASSERT_TRUE(set.CreateAttribute(21));
  ASSERT_TRUE(set.CreateAttribute(22));
  set.FillAttribute(21, 0x3F);
  set.FillAttribute(25, 0x3F);  // absent: nothing
  // Bytes 0 and 11 are the first and last of a 12-byte element. Checking index 1023 in a set
  // without elements shows that the fill covers the whole array and not just the element count.
  const unsigned char* last = set.ElementBytes(21, 1023);
  EXPECT_EQ(last[0], 0x3F);
  EXPECT_EQ(last[11], 0x3F);

  // The answer is the destination's data, or null when either of the two attributes is absent; the
  // copy does not create one.
  void* copied = set.CopyAttribute(21, 22);
  EXPECT_EQ(copied, set.GetAttributeData(22));
  EXPECT_EQ(std::memcmp(set.GetAttributeData(21), set.GetAttributeData(22), 1024 * 12), 0);
  EXPECT_EQ(set.CopyAttribute(21, 23), nullptr);
  EXPECT_EQ(set.CopyAttribute(23, 21), nullptr);
}

TEST(IndexedSet, AttributeStateFlags)
{
  TestSet set(42);
  EXPECT_TRUE(set.GetAttributeStateFlag(5)) << "set when the slot is made";
  set.SetAttributeStateFlag(5, false);
  EXPECT_FALSE(set.GetAttributeStateFlag(5));
  // Just asking about an id past the 42 slots enlarges the table of state flags, and new entries
  // start as true.
  EXPECT_TRUE(set.GetAttributeStateFlag(1000)) << "the table grows to cover the id";
  // The table has to grow by one more entry for 1001, and 1000 must keep its value while that
  // happens.
  set.SetAttributeStateFlag(1001, false);
  EXPECT_FALSE(set.GetAttributeStateFlag(1001));
  EXPECT_TRUE(set.GetAttributeStateFlag(1000));
}

// ------------------------------------------------------------ flag bits

TEST(IndexedSet, UserFlagsAreMadeOnlyBySetters)
{
  TestSet set;
  // Leave non-zero bytes in the heap where attribute 1 may land.
  ASSERT_TRUE(set.CreateAttribute(1));
  set.FillAttribute(1, 0xFF);
  set.DeleteAttribute(1);
  set.AddElements(4);

  EXPECT_FALSE(set.TestUserFlagBit(1, 0));
  EXPECT_FALSE(set.TestUserFlagMask(1, 0xFF));
  EXPECT_FALSE(set.HasAttribute(1)) << "tests do not make attribute 1";

  set.SetUserFlagBit(1, 6);
  ASSERT_TRUE(set.HasAttribute(1));
  EXPECT_TRUE(set.TestUserFlagBit(1, 6));
  // Bit 6 is 0x40 and 0xBF is every other bit, so the two checks together show that exactly this
  // bit was set.
  EXPECT_TRUE(set.TestUserFlagMask(1, 0x40));
  EXPECT_FALSE(set.TestUserFlagMask(1, 0xBF));
  for (int i : {0, 2, 3})
    EXPECT_FALSE(set.TestUserFlagMask(i, 0xFF)) << "made zeroed: " << i;
  set.ClearUserFlagBit(1, 6);
  EXPECT_FALSE(set.TestUserFlagBit(1, 6));

  set.SetUserFlagBitAll(3, true);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(set.TestUserFlagBit(i, 3)) << i;
  EXPECT_FALSE(set.TestUserFlagBit(4, 3)) << "beyond count";
  EXPECT_EQ(set.ElementBytes(1, 4)[0], 0) << "-All stops at count";
  set.SetUserFlagBitAll(3, false);
  EXPECT_FALSE(set.TestUserFlagBit(2, 3));

  TestSet fresh;
  fresh.AddElements(2);
  fresh.SetUserFlagBitAll(0, false);
  EXPECT_TRUE(fresh.HasAttribute(1)) << "-All makes it too";
}

TEST(IndexedSet, ElementFlagBits)
{
  TestSet set;
  set.AddElements(3);
  EXPECT_TRUE(set.TestElementFlagBit(2, 0));
  EXPECT_FALSE(set.TestElementFlagBit(3, 0)) << "at count";
  set.SetElementFlagBit(1, 7);
  EXPECT_TRUE(set.TestElementFlagMask(1, 0x80));
  EXPECT_FALSE(set.TestElementFlagMask(1, 0x70));
  set.ClearElementFlagBit(1, 7);
  EXPECT_FALSE(set.TestElementFlagBit(1, 7));

  // Bit 4 is added to the used bit of every element, which makes each flag byte 0x10 + 0x01 =
  // 0x11.
  set.SetElementFlagBitAll(4, true);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(set.ElementBytes(0, i)[0], 0x11) << i;
  // Bit 0 is the used bit. Clearing it this way makes the elements look deleted without putting
  // them on the free list, so the live count, still 3, and IsElementUsed no longer agree.
  set.SetElementFlagBitAll(0, false);
  EXPECT_EQ(set.GetNumLiveElements(), 3) << "the free list is not the flags' business";
  EXPECT_FALSE(set.IsElementUsed(0));
}

// ------------------------------------------------------------ parameters

TEST(IndexedSet, AttributeParameterValues)
{
  TestSet set;
  ASSERT_TRUE(set.CreateAttribute(15));
  ASSERT_TRUE(set.CreateAttribute(21));
  // Each attribute has six parameters, selected by 0 to 5, so 6 and -1 are the first invalid
  // selectors on either side.
  EXPECT_EQ(set.GetAttributeParam(15, 6), nullptr);
  EXPECT_EQ(set.GetAttributeParam(15, -1), nullptr);
  EXPECT_EQ(set.GetAttributeParam(16, 0), nullptr) << "absent attribute";
  set.SetAttributeParamFloat(16, 0, 1.0f);  // absent: nothing
  EXPECT_FALSE(set.HasAttribute(16));

  set.SetAttributeParamFloat(15, 2, 1.5f);
  set.SetAttributeParamFloat(15, 6, 9.0f);  // no such selector: nothing
  EXPECT_EQ(set.GetAttributeParamFloat(15, 2), 1.5f);
  for (int k : {0, 1, 3, 4, 5})
    EXPECT_EQ(set.GetAttributeParamFloat(15, k), 0.0f) << k;
  EXPECT_EQ(*static_cast<float*>(set.GetAttributeParam(15, 2)), 1.5f);

  set.SetAttributeParamVec3f(21, 5, twVec3f(1, 2, 3));
  EXPECT_EQ(set.GetAttributeParamVec3f(21, 5), twVec3f(1, 2, 3));
  const twVec3f v(4, 5, 6);
  set.SetAttributeParam(21, 0, &v);
  EXPECT_EQ(set.GetAttributeParamVec3f(21, 0), v);
}

TEST(IndexedSet, ParameterBlocks)
{
  TestSet set;
  EXPECT_EQ(set.FindParamBlock(7), -1);
  EXPECT_EQ(set.GetBlockParam(7, 0), nullptr);

  const double v = 2.25;
  // The setter makes the block for key 7 if there is none and stores a copy of the value, as the
  // address check below shows.
  set.SetBlockParam(7, 1, &v);
  void* stored = set.GetBlockParam(7, 1);
  ASSERT_NE(stored, nullptr);
  EXPECT_NE(stored, static_cast<const void*>(&v));
  EXPECT_EQ(*static_cast<double*>(stored), 2.25);
  EXPECT_EQ(set.GetBlockParamInt64(7, 0), 0) << "value 0 unchanged";
  EXPECT_EQ(set.FindParamBlock(7), 0) << "made by a setter: key word 0";
  EXPECT_EQ(set.GetBlockParam(7, 6), nullptr);

  // The block made by the setter is found again and given its key word, rather than a second one
  // being made. Values stored earlier therefore stay where they were.
  twIndexedSet::ParamBlock* block = set.AddParamBlock(7);
  EXPECT_EQ(block->key, 7u);
  EXPECT_EQ(set.FindParamBlock(7), 7);
  EXPECT_EQ(set.GetBlockParam(7, 1), static_cast<void*>(block->value[1])) << "the same block";
  // 7 + 65536 is 65543, and its low 16 bits are 7 again, so keys that differ by a multiple of
  // 65536 reach the same block.
  EXPECT_EQ(set.FindParamBlock(7 + 65536), 7) << "keys are 16-bit";

  // Six types go into the six values of one block and are read back only after all are written, so
  // a setter that wrote into its neighbour would be noticed.
  set.SetBlockParamChar(9, 0, -3);
  set.SetBlockParamUShort(9, 1, 60000);
  set.SetBlockParamFloat(9, 2, 0.5f);
  set.SetBlockParamLong(9, 3, -123456);
  set.SetBlockParamInt64(9, 4, INT64_C(-1) << 40);
  set.SetBlockParamVec2f(9, 5, twVec2f(1, 2));
  EXPECT_EQ(set.GetBlockParamChar(9, 0), -3);
  EXPECT_EQ(set.GetBlockParamUShort(9, 1), 60000);
  EXPECT_EQ(set.GetBlockParamFloat(9, 2), 0.5f);
  EXPECT_EQ(set.GetBlockParamLong(9, 3), -123456);
  EXPECT_EQ(set.GetBlockParamInt64(9, 4), INT64_C(-1) << 40);
  EXPECT_EQ(set.GetBlockParamVec2f(9, 5), twVec2f(1, 2));

  // Three floats take 12 bytes. Only x and y fit, and z has to be dropped, because the four bytes
  // left over would land in value 3.
  set.SetBlockParamVec3f(10, 2, twVec3f(1, 2, 3));
  EXPECT_EQ(set.GetBlockParamVec3f(10, 2), twVec3f(1, 2, 0)) << "z does not fit an 8-byte value";
  EXPECT_EQ(set.GetBlockParamInt64(10, 3), 0) << "and does not spill into the next value";
}

}  // namespace
