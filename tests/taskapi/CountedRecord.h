#pragma once
// A record of an sdk class that keeps count of what is done to it: AddRef,
// Release and its deletion land in a ledger outside the record, so the
// counts can still be read once the record is gone.  It is of the record
// class it wraps (a dynamic_cast to `Record` finds it), as the kernel's own
// records are.

#include "twTaskData.h"

#include <cstdint>

struct RecordLedger {
  int addRefs = 0;
  int releases = 0;
  int deletes = 0;
};

template <class Record>
class CountedRecord : public Record {
public:
  explicit CountedRecord(RecordLedger& ledger) : ledger_(ledger) {}
  ~CountedRecord() override { ++ledger_.deletes; }
  int AddRef() override
  {
    ++ledger_.addRefs;
    return Record::AddRef();
  }
  int Release() override
  {
    ++ledger_.releases;
    return Record::Release();
  }

private:
  RecordLedger& ledger_;
};

// A record that no command asks for: its class stands for "another task's
// record" wherever a command meets it.
class twTaskDataForeign : public twTaskData {
public:
  int32_t words[8] = {11, 12, 13, 14, 15, 16, 17, 18};
  double value = 19.5;
};
