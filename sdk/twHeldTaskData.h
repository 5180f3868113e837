#pragma once
// A record made by the task manager for one nested request, with the
// reference its maker holds, released when the holder goes.  Empty when
// no module offers the task (the step that needs it is then skipped).

class twTaskData;
class twTaskMgr;

class twHeldTaskData {
public:
  twHeldTaskData() = default;
  twHeldTaskData(twTaskMgr* tasks, int taskId);
  ~twHeldTaskData();
  twHeldTaskData(const twHeldTaskData&) = delete;
  twHeldTaskData& operator=(const twHeldTaskData&) = delete;
  twHeldTaskData(twHeldTaskData&& other) noexcept;
  twHeldTaskData& operator=(twHeldTaskData&& other) noexcept;

  twTaskData* get() const { return record_; }
  // The record as its task's own class; null for an empty holder or a
  // record of another class.
  template <class Record>
  Record* As() const
  {
    return dynamic_cast<Record*>(record_);
  }
  explicit operator bool() const { return record_ != nullptr; }

private:
  twTaskData* record_ = nullptr;
};
