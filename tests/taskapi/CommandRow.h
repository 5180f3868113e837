#pragma once
// One command as its family's table describes it, and the checks that every
// command of the library must pass on the stand-in kernel:
//  - with its task registered: the record it must use (new or default),
//    each request in turn (task, record, flag, and the whole record as it
//    stands then, compared with the record before the command plus the
//    fields the table names), the result true; a new record released once
//    and freed, a default record never reference-counted, the other kind
//    of record not touched;
//  - with no task registered: false, nothing requested;
//  - with records of another class: false, nothing requested, nothing
//    changed, the new one freed.
// The family tests write their rows from the command descriptions, apart
// from the library's own table.

#include "CountedRecord.h"
#include "RecordImage.h"
#include "twStubKernel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

template <class Record>
struct CommandRow {
  using Fields = std::function<void(RecordImage<Record>&)>;
  // One request: the operation code (-1: the record's stays), the flag, and
  // the fields as they stand at that request.
  struct Step {
    int op;
    int flag;
    Fields fields;
  };

  const char* name;
  std::function<bool()> call;
  int task;
  bool newRecord;
  std::vector<Step> requests;
  // Without requests (an option): the fields the default record keeps.
  Fields option;
  // Further checks, told whether the command found its record.
  std::function<void(bool found)> after;
};

template <class Record>
void CheckCommandRow(const CommandRow<Record>& row, const std::function<void(Record&)>& seed)
{
  SCOPED_TRACE(row.name);
  twStubKernel& stub = twStubKernel::Get();

  {
    SCOPED_TRACE("task registered");
    stub.Reset();
    RecordLedger madeLedger, defaultLedger;
    CountedRecord<Record> defaults(defaultLedger);
    seed(defaults);
    const RecordImage<Record> defaultsBefore(defaults);
    Record* made = nullptr;
    RecordImage<Record> madeBefore;
    stub.newRecords[row.task] = [&]() -> twTaskData* {
      auto* record = new CountedRecord<Record>(madeLedger);
      seed(*record);
      made = record;
      madeBefore = RecordImage<Record>(*record);
      return record;
    };
    stub.defaultRecords[row.task] = &defaults;
    size_t requests = 0;
    stub.onRequest = [&](int task, twTaskData* record, int flag) {
      const size_t step = requests++;
      ASSERT_LT(step, row.requests.size()) << "one request too many";
      EXPECT_EQ(task, row.task) << "request " << step;
      EXPECT_EQ(flag, row.requests[step].flag) << "request " << step;
      Record* expectedRecord = row.newRecord ? made : static_cast<Record*>(&defaults);
      ASSERT_EQ(record, static_cast<twTaskData*>(expectedRecord)) << "request " << step;
      // The fields as they must stand now: the record as it came, and
      // every request's fields up to this one.
      RecordImage<Record> expected = row.newRecord ? madeBefore : defaultsBefore;
      if (row.newRecord)
        expected.Set(&twTaskData::refCount, int32_t{1});
      for (size_t k = 0; k <= step; ++k) {
        if (row.requests[k].op >= 0)
          expected.Set(&twTaskData::opCode, int32_t{row.requests[k].op});
        if (row.requests[k].fields)
          row.requests[k].fields(expected);
      }
      EXPECT_TRUE(SameBytes(RecordImage<Record>(*expectedRecord).bytes(), expected.bytes())) << "request " << step;
    };

    EXPECT_TRUE(row.call());
    EXPECT_EQ(requests, row.requests.size());
    EXPECT_EQ(stub.CallsOf("CreateTaskData").size(), row.newRecord ? 1u : 0u);
    if (row.newRecord) {
      EXPECT_EQ(madeLedger.addRefs, 1);
      EXPECT_EQ(madeLedger.releases, 1);
      EXPECT_EQ(madeLedger.deletes, 1) << "the new record is freed";
      EXPECT_TRUE(SameBytes(RecordImage<Record>(defaults).bytes(), defaultsBefore.bytes()))
          << "the default record is not touched";
    } else {
      RecordImage<Record> expected = defaultsBefore;
      for (const auto& step : row.requests) {
        if (step.op >= 0)
          expected.Set(&twTaskData::opCode, int32_t{step.op});
        if (step.fields)
          step.fields(expected);
      }
      if (row.option)
        row.option(expected);
      EXPECT_TRUE(SameBytes(RecordImage<Record>(defaults).bytes(), expected.bytes()))
          << "what the default record keeps";
    }
    EXPECT_EQ(defaultLedger.addRefs, 0) << "a default record is never held";
    EXPECT_EQ(defaultLedger.releases, 0);
    EXPECT_EQ(defaultLedger.deletes, 0);
    if (row.after)
      row.after(true);
  }

  {
    SCOPED_TRACE("task missing");
    stub.Reset();
    EXPECT_FALSE(row.call());
    EXPECT_TRUE(stub.CallsOf("OnTaskRequest").empty());
    if (row.after)
      row.after(false);
  }

  {
    SCOPED_TRACE("records of another class");
    stub.Reset();
    RecordLedger madeLedger, defaultLedger;
    int made = 0;
    CountedRecord<twTaskDataForeign> foreignDefaults(defaultLedger);
    const RecordImage<twTaskDataForeign> foreignBefore(foreignDefaults);
    stub.newRecords[row.task] = [&]() -> twTaskData* {
      ++made;
      return new CountedRecord<twTaskDataForeign>(madeLedger);
    };
    stub.defaultRecords[row.task] = &foreignDefaults;
    EXPECT_FALSE(row.call());
    EXPECT_TRUE(stub.CallsOf("OnTaskRequest").empty());
    EXPECT_EQ(made, row.newRecord ? 1 : 0);
    EXPECT_TRUE(SameBytes(RecordImage<twTaskDataForeign>(foreignDefaults).bytes(), foreignBefore.bytes()));
    EXPECT_EQ(defaultLedger.addRefs + defaultLedger.releases + defaultLedger.deletes, 0);
    EXPECT_EQ(madeLedger.releases, made) << "released once";
    EXPECT_EQ(madeLedger.deletes, made) << "and freed";
    if (row.after)
      row.after(false);
  }
  stub.Reset();
}
