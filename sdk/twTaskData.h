#pragma once
// Base of every task parameter record.  Records are created inside the
// module of their task and shared by reference count: a requester AddRefs a
// fresh record, fills it, requests the task and Releases it.  Default
// records live as long as their module and are edited in place.

#include <cstdint>

class twTaskData {
public:
  twTaskData() = default;
  // A copy starts unshared: it takes the header, not the reference count.
  twTaskData(const twTaskData& other) { CopyHeader(other); }
  twTaskData& operator=(const twTaskData& other)
  {
    if (this != &other)
      CopyHeader(other);
    return *this;
  }

  virtual ~twTaskData() = default;
  virtual int AddRef() { return ++refCount; }
  // Deletes the record when the last reference goes.
  virtual int Release()
  {
    const int left = --refCount;
    if (left == 0)
      delete this;
    return left;
  }

  int32_t refCount = 0;
  int32_t taskId = -1;
  int32_t status = 0;
  int32_t targetKind = 0x12000000;  // object-manager type code the task works on
  uint8_t flags = 0;
  int32_t runMode = 2;  // 1: background run on a copy; 0 and 2: in the caller's thread
  // Chosen by the requester; the task's Execute switches on it.  The header
  // copy leaves it to the task's CopyTaskData, like every field after it.
  int32_t opCode = 0;

private:
  void CopyHeader(const twTaskData& o)
  {
    taskId = o.taskId;
    status = o.status;
    targetKind = o.targetKind;
    flags = o.flags;
    runMode = o.runMode;
  }
};
