/*
 * Keeps one counted reference to a task record: the constructor adds it, the destructor releases
 * it, and a move hands it over without changing the count.
 */
#include "twHeldTaskData.h"

#include "twTaskData.h"
#include "twTaskMgr.h"

#include <utility>

twHeldTaskData::twHeldTaskData(twTaskMgr* tasks, int taskId)
    : record_(tasks ? tasks->CreateTaskData(taskId) : nullptr)
{
  if (record_)
    record_->AddRef();
}

twHeldTaskData::~twHeldTaskData()
{
  if (record_)
    record_->Release();
}

twHeldTaskData::twHeldTaskData(twHeldTaskData&& other) noexcept : record_(std::exchange(other.record_, nullptr)) {}

twHeldTaskData& twHeldTaskData::operator=(twHeldTaskData&& other) noexcept
{
  // Without this test, self-assignment would release the record and then keep its pointer.
  if (this != &other) {
    if (record_)
      record_->Release();
    record_ = std::exchange(other.record_, nullptr);
  }
  return *this;
}
