#pragma once
// A task parameter record as a command holds it.  A new record is held by
// reference from the moment the kernel hands it out, before its class is
// tested, so that it is released exactly once on every path: a record of
// another class, a sequence that stops half way, an exception.  A default
// record belongs to its task for the life of the module: it is borrowed,
// never reference-counted.  Either way a record whose class is not `Record`
// counts as missing.

#include "twApi.h"
#include "twTaskData.h"

#include <utility>

template <class Record>
class twTaskRecord {
public:
  twTaskRecord() = default;
  twTaskRecord(twTaskRecord&& other) noexcept
      : record_(std::exchange(other.record_, nullptr)), held_(std::exchange(other.held_, nullptr))
  {
  }
  twTaskRecord& operator=(twTaskRecord&& other) noexcept
  {
    if (this != &other) {
      Drop();
      record_ = std::exchange(other.record_, nullptr);
      held_ = std::exchange(other.held_, nullptr);
    }
    return *this;
  }
  twTaskRecord(const twTaskRecord&) = delete;
  twTaskRecord& operator=(const twTaskRecord&) = delete;
  ~twTaskRecord() { Drop(); }

  // A fresh record of the task (twApi_CreateTaskData).
  static twTaskRecord New(int taskId)
  {
    twTaskRecord held;
    twTaskData* made = twApi_CreateTaskData(taskId);
    if (!made)
      return held;
    made->AddRef();
    held.held_ = made;
    held.record_ = dynamic_cast<Record*>(made);
    if (!held.record_)
      held.Drop();
    return held;
  }

  // The task's default record (twApi_GetDefaultTaskData).
  static twTaskRecord Default(int taskId)
  {
    twTaskRecord borrowed;
    borrowed.record_ = dynamic_cast<Record*>(twApi_GetDefaultTaskData(taskId));
    return borrowed;
  }

  explicit operator bool() const { return record_ != nullptr; }
  Record* get() const { return record_; }
  Record* operator->() const { return record_; }
  Record& operator*() const { return *record_; }

private:
  void Drop()
  {
    if (held_)
      std::exchange(held_, nullptr)->Release();
    record_ = nullptr;
  }

  Record* record_ = nullptr;
  // Set only for a new record: the reference this holder owns.
  twTaskData* held_ = nullptr;
};
