#pragma once
// A fixture for the commands whose cases a row cannot state (text copied
// into arrays, one element of an array, answers read back, sequences): the
// seeded default record of one task on the stand-in kernel, counted, with
// its bytes for comparing; and the check that such commands answer false,
// ask nothing and change nothing without their record or with a record of
// another class in its place.
//
//   class QuickLoopTest : public DefaultRecordTest<Quick> {
//   protected:
//     QuickLoopTest() : DefaultRecordTest(kQuickTask, SeedQuick) {}
//   };

#include "CountedRecord.h"
#include "RecordImage.h"
#include "twStubKernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

template <class Record>
class DefaultRecordTest : public ::testing::Test {
protected:
  DefaultRecordTest(int task, void (*seed)(Record&)) : task_(task), seed_(seed) {}

  void SetUp() override
  {
    stub().Reset();
    seed_(defaults_);
    stub().defaultRecords[task_] = &defaults_;
  }
  void TearDown() override { stub().Reset(); }
  static twStubKernel& stub() { return twStubKernel::Get(); }

  // The default record seeded again, as each case of a table wants it.
  void Reseed() { seed_(defaults_); }

  std::vector<uint8_t> Bytes() const { return RecordImage<Record>(defaults_).bytes(); }

  // The record's bytes with `size` bytes of `data` at `place`, a place
  // inside the default record.
  std::vector<uint8_t> With(const void* place, const void* data, size_t size) const
  {
    std::vector<uint8_t> bytes = Bytes();
    const auto offset = static_cast<const unsigned char*>(place) - reinterpret_cast<const unsigned char*>(&defaults_);
    std::memcpy(bytes.data() + offset, data, size);
    return bytes;
  }

  // `commands` states that each command answers false; it runs once with no
  // record for the task and once with a record of another class, which
  // must stay as it was and never be held.
  void CheckRefusedWithoutItsRecord(const std::function<void()>& commands)
  {
    {
      SCOPED_TRACE("task missing");
      stub().defaultRecords.clear();
      commands();
      EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
    }
    {
      SCOPED_TRACE("record of another class");
      RecordLedger foreignLedger;
      CountedRecord<twTaskDataForeign> foreign(foreignLedger);
      const RecordImage<twTaskDataForeign> foreignBefore(foreign);
      stub().defaultRecords[task_] = &foreign;
      commands();
      EXPECT_TRUE(SameBytes(RecordImage<twTaskDataForeign>(foreign).bytes(), foreignBefore.bytes()));
      EXPECT_EQ(foreignLedger.addRefs + foreignLedger.releases + foreignLedger.deletes, 0);
      EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
      stub().defaultRecords.clear();
    }
  }

  RecordLedger ledger_;
  CountedRecord<Record> defaults_{ledger_};

private:
  const int task_;
  void (*seed_)(Record&);
};
