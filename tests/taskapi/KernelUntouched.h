#pragma once
// What a stray request or edit of a command would change in the real
// kernel: the camera task's default record, the eye of view 0, the message
// queue, the abort flag, whether the kernel is idle, and the flags a family
// names.  Taken when made; ExpectUnchanged checks that nothing moved since.

#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twTaskDataCameraOp.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class KernelUntouched {
public:
  // `longs` and `floats`: the ids of the flags a family's commands would
  // set, by kind.
  explicit KernelUntouched(std::vector<int> longs = {}, std::vector<int> floats = {})
      : longs_(std::move(longs)), floats_(std::move(floats)), state_(Take())
  {
  }

  void ExpectUnchanged() const
  {
    const State now = Take();
    EXPECT_TRUE(now.cameraRecord == state_.cameraRecord) << "the camera task's default record changed";
    EXPECT_EQ(now.eye, state_.eye);
    EXPECT_EQ(now.messages, state_.messages);
    EXPECT_EQ(now.abort, state_.abort);
    EXPECT_EQ(now.complete, state_.complete);
    EXPECT_EQ(now.longs, state_.longs);
    EXPECT_EQ(now.floats, state_.floats);
  }

private:
  static constexpr int kAbortFlag = 0x10001;

  struct State {
    std::vector<unsigned char> cameraRecord;
    std::array<double, 3> eye{};
    int messages = 0;
    int abort = 0;
    int complete = 0;
    std::map<int, int> longs;
    std::map<int, float> floats;
  };

  State Take() const
  {
    State state;
    if (const auto* camera = dynamic_cast<const twTaskDataCameraOp*>(twApi_GetDefaultTaskData(0))) {
      state.cameraRecord.resize(sizeof(twTaskDataCameraOp));
      std::memcpy(state.cameraRecord.data(), static_cast<const void*>(camera), state.cameraRecord.size());
    } else {
      ADD_FAILURE() << "the kernel has no camera task";
    }
    twApp* app = twApi_GetApp(999);
    if (twCamera* view = app && app->GetDisplayMgr() ? app->GetDisplayMgr()->GetCamera(0) : nullptr) {
      const double* eye = view->GetEye();
      state.eye = {eye[0], eye[1], eye[2]};
    }
    state.messages = twApi_GetNumMsg();
    state.abort = twApi_GetBooleanFlag(kAbortFlag);
    state.complete = twApi_IsTaskComplete();
    for (const int id : longs_)
      state.longs[id] = twApi_GetLongFlag(id);
    for (const int id : floats_)
      state.floats[id] = twApi_GetFloatFlag(id);
    return state;
  }

  std::vector<int> longs_;
  std::vector<int> floats_;
  State state_;
};

// A command whose task no module registers.  `call` answers true where
// the command did something: a command with a value for a missing task
// compares with it, as [] { return doGetX() != -1; }.
struct RefusedCommand {
  static constexpr int kAnyTask = -1;

  RefusedCommand(const char* name, std::function<bool()> call) : name(name), call(std::move(call)) {}
  RefusedCommand(const char* name, int task, std::function<bool()> call) : name(name), task(task), call(std::move(call))
  {
  }

  const char* name;
  int task = kAnyTask;  // checked unregistered before and after; kAnyTask for none
  std::function<bool()> call;
};

// The commands, each checked against `task`.
inline std::vector<RefusedCommand> OnTask(int task, std::vector<RefusedCommand> commands)
{
  for (RefusedCommand& command : commands)
    command.task = task;
  return commands;
}

// Every command refuses, its task stays unregistered, and nothing in the
// kernel moved.
inline void ExpectRefusedAndNothingMoved(const std::vector<RefusedCommand>& commands, std::vector<int> longFlags = {},
                                         std::vector<int> floatFlags = {})
{
  const KernelUntouched before(std::move(longFlags), std::move(floatFlags));
  for (const RefusedCommand& command : commands) {
    SCOPED_TRACE(::testing::Message() << command.name << " on task 0x" << std::hex << command.task);
    if (command.task != RefusedCommand::kAnyTask) {
      EXPECT_EQ(twApi_GetDefaultTaskData(command.task), nullptr) << "the task is registered after all: test the command";
    }
    EXPECT_FALSE(command.call());
    if (command.task != RefusedCommand::kAnyTask) {
      EXPECT_EQ(twApi_GetDefaultTaskData(command.task), nullptr);
    }
  }
  before.ExpectUnchanged();
}
