#pragma once
// Short forms for the rows of a family test: a field as the command must
// leave it, an option (the default record keeps fields, nothing runs), a
// run (one request), and a header seeded with values no command writes, so
// that a header field a command sets always shows.

#include "CommandRow.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace familyrows {

constexpr int kNoRedraw = 0;
constexpr int kRedraw = 1;
// The operation code of a run that keeps the record's.
constexpr int kKeep = -1;

inline void SeedHeader(twTaskData& r)
{
  r.taskId = 0x3A3A;
  r.status = 3;
  r.targetKind = 0x5A000000;
  r.flags = 0xA5;
  r.runMode = 7;
  r.opCode = 99;
}

template <class Record>
using Fields = typename CommandRow<Record>::Fields;

template <class Record, class Owner, class T>
Fields<Record> Field(T Owner::*member, T value)
{
  return [=](RecordImage<Record>& e) { e.Set(member, value); };
}

template <class Record>
Fields<Record> All(std::initializer_list<Fields<Record>> fields)
{
  return [list = std::vector<Fields<Record>>(fields)](RecordImage<Record>& e) {
    for (const auto& set : list)
      set(e);
  };
}

template <class Record>
CommandRow<Record> Option(const char* name, std::function<bool()> call, int task, Fields<Record> kept)
{
  return {name, std::move(call), task, false, {}, std::move(kept), {}};
}

// Inside a TEST body write familyrows::Run: the fixture's own Run hides it.
template <class Record>
CommandRow<Record> Run(const char* name, std::function<bool()> call, int task, bool newRecord, int op, int flag,
                       Fields<Record> fields = {})
{
  return {name, std::move(call), task, newRecord, {{op, flag, std::move(fields)}}, {}, {}};
}

}  // namespace familyrows
