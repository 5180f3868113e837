/*
 * Checks the flag store directly, without starting a kernel. Values of each kind are kept under
 * integer ids: the tests read defaults back after a reset, then write and read again. They also
 * fix the edge behaviour callers rely on: ids that were never set read as zero, false or null, and
 * setters for booleans, integers and floats report whether the value changed. Strings and byte
 * tables hand out pointers into the store, so their lifetime and sharing are tested too.
 */
#include "twAppFlags.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class AppFlagsTest : public ::testing::Test {
protected:
  // Defaults come from this call, and each test gets a new flags object, so changes never carry
  // over to the next test.
  void SetUp() override { flags.ResetDefaults(); }
  twAppFlags flags;
};

TEST_F(AppFlagsTest, ScalarDefaults)
{
  // The rows sample both ends and the inside of ranges of ids that share a default, where an
  // off-by-one in a range would show.
  const struct {
    const char* name;
    int id;
    bool value;
  } bools[] = {
      {"first true", 0x10100, true},      {"inside true range", 0x10106, true},
      {"last true", 0x1B000, true},        {"abort request", 0x10001, false},
      {"model modified", 0x10A00, false},  {"modified notice", 0x10A03, true},
      {"inside false range", 0x10170, false}, {"end of false range", 0x1A00B, false},
      {"never listed", 0x10005, false},
  };
  for (const auto& row : bools) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(flags.GetBool(row.id), row.value);
  }

  const struct {
    // In the counting range the value grows with the id: 0x2006F - 0x2000B = 100, and 1245184 +
    // 100 = 1245284.
    const char* name;
    int id;
    int32_t value;
  } longs[] = {
      {"counting range start", 0x2000B, 1245184}, {"counting range end", 0x2006F, 1245284},
      {"negative", 0x20074, -1},                   {"alignment view", 0x20078, 3},
      {"scene unit millimetre", 0x26000, 3},       {"large value", 0x27004, 4194304},
      {"cursor", 0x22002, 0},                      {"last", 0x2F000, 0},
      {"gap in the table", 0x20085, 0},
  };
  for (const auto& row : longs) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(flags.GetLong(row.id), row.value);
  }

  const struct {
    const char* name;
    int id;
    float value;
  } floats[] = {
      {"two", 0x40001, 2.0f},       {"range of 180", 0x4000C, 180.0f}, {"fraction", 0x4A001, 26.31579f},
      {"tiny", 0x46000, 1e-08f},   {"negative", 0x4A00B, -28.0f},     {"half", 0x43100, 0.5f},
      {"not listed", 0x48000, 0.0f},
  };
  for (const auto& row : floats) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(flags.GetFloat(row.id), row.value);
  }
}

TEST_F(AppFlagsTest, VectorDefaultsLiveInSeparateStores)
{
  // One id can hold a three-part and a four-part value at once, and the getter chooses which is
  // read.
  EXPECT_EQ(flags.GetVec3f(0x71000), twVec3f(1, 1, 1));
  EXPECT_EQ(flags.GetVec4f(0x71000), twVec4f(1, 1, 1, 1));
  EXPECT_EQ(flags.GetVec3f(0x71002), twVec3f(1, 0, 0));
  EXPECT_EQ(flags.GetVec4f(0x71002), twVec4f(1, 0, 0, 1));
  EXPECT_EQ(flags.GetVec3f(0x60007), twVec3f(0, 0, -1));
  EXPECT_EQ(flags.GetVec3f(0x65006), twVec3f(-1e20f, -1e20f, -1e20f)) << "clip box minimum";
  EXPECT_EQ(flags.GetVec4f(0x70024), twVec4f(0, 0, 1, 0));
  EXPECT_EQ(flags.GetVec3f(0x12345), twVec3f()) << "unknown ids read as zero";
  EXPECT_EQ(flags.GetVec4f(0x72001), twVec4f());
}

TEST_F(AppFlagsTest, ChangeTestedSettersReportRealChangesOnly)
{
  EXPECT_FALSE(flags.SetBool(0x10A00, false)) << "already false";
  EXPECT_TRUE(flags.SetBool(0x10A00, true));
  EXPECT_FALSE(flags.SetBool(0x10A00, true));
  // An id that is not stored already reads as false, so storing false is no change.
  EXPECT_FALSE(flags.SetBool(0x1FFFF, false)) << "a new id set to false stores silently";
  EXPECT_TRUE(flags.SetLong(0x22002, 5));
  EXPECT_FALSE(flags.SetLong(0x22002, 5));
  EXPECT_FALSE(flags.SetFloat(0x40001, 2.0f));
  // NaN compares unequal even to itself, so each such call reports a change, including a repeated
  // one.
  EXPECT_TRUE(flags.SetFloat(0x40001, NAN));
  EXPECT_TRUE(flags.SetFloat(0x40001, NAN)) << "NaN never equals";
}

TEST_F(AppFlagsTest, StringsRemoveOnEmptyAndReuseEqualLengths)
{
  EXPECT_EQ(flags.GetString(0x50001), nullptr);
  flags.SetString(0x50001, L"scan");
  // This pointer leads into the store. It survives the next call only because "scan" and "mesh"
  // have the same length, and it must not be used once the string is removed.
  const wchar_t* first = flags.GetString(0x50001);
  ASSERT_NE(first, nullptr);
  flags.SetString(0x50001, L"mesh");
  EXPECT_STREQ(first, L"mesh") << "same length: the buffer is reused";
  flags.SetString(0x50001, L"");
  EXPECT_EQ(flags.GetString(0x50001), nullptr);

  flags.SetStringA(0x50002, "COM3");
  EXPECT_STREQ(flags.GetStringA(0x50002), "COM3");
  // Null removes a narrow string, just as an empty one removes a wide string above.
  flags.SetStringA(0x50002, nullptr);
  EXPECT_EQ(flags.GetStringA(0x50002), nullptr);
}

TEST_F(AppFlagsTest, ByteTablesStartAsIdentity)
{
  // Entry i starts as i, so 7 reads 7 and the last entry, 255, reads 255.
  EXPECT_EQ(flags.GetByteTableEntry(0x80000, 7), 7);
  flags.SetByteTableEntry(0x80000, 7, 200);
  EXPECT_EQ(flags.GetByteTableEntry(0x80000, 7), 200);
  EXPECT_EQ(flags.GetByteTable(0x80000)[7], 200) << "the table itself";
  EXPECT_EQ(flags.GetByteTable(0x80003)[255], 255);
  // Valid indices are 0 to 255. A write at 300 is dropped, and a read at -1 gives 0.
  flags.SetByteTableEntry(0x80000, 300, 1);
  EXPECT_EQ(flags.GetByteTableEntry(0x80000, -1), 0) << "indices outside the table are ignored";
}

TEST_F(AppFlagsTest, PointersAndUnsetIds)
{
  EXPECT_EQ(flags.GetPointer(0x30000), 0u);
  int target = 0;
  // The address is stored as a plain integer, so the store neither owns the target nor keeps it
  // alive.
  flags.SetPointer(0x30000, reinterpret_cast<uintptr_t>(&target));
  EXPECT_EQ(flags.GetPointer(0x30000), reinterpret_cast<uintptr_t>(&target));
  EXPECT_FALSE(flags.GetBool(0x1EEEE));
  EXPECT_EQ(flags.GetLong(0x2EEEE), 0);
  EXPECT_EQ(flags.GetFloat(0x4EEEE), 0.0f);
}

}  // namespace
