// Every row of the command table becomes one exported function: the frame's
// Run with the row's task, record, operation code, request and fields, in
// the frame's guard.  The header's declarations make the compiler check
// each row's signature against what hosts see.

#include "twTaskApi.h"
#include "twTaskDataCameraOp.h"
#include "twTaskFrame.h"

namespace {

using twTaskFrame::CallersFlag;
using twTaskFrame::kNoOp;
using twTaskFrame::kNoRedraw;
using twTaskFrame::kNoRequest;
using twTaskFrame::kRedraw;
using twTaskFrame::WhenIdle;
constexpr auto kNew = twTaskFrame::Source::kNew;
constexpr auto kDefault = twTaskFrame::Source::kDefault;

}  // namespace

#define TW_FIELDS(...) __VA_ARGS__
#define TW_RUN(task, Record, source, op, request, fields)                                       \
  twTaskFrame::Guard(false, [&] {                                                               \
    return twTaskFrame::Run<Record>(task, source, op, request, [&](Record& r) {                 \
      (void)r;                                                                                  \
      TW_FIELDS fields;                                                                         \
    });                                                                                         \
  })

#define TW_COMMAND(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(void) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_F(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(float value) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_FFF(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(float x, float y, float z) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_I(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(int value) { return TW_RUN(task, Record, source, op, request, fields); }
#define TW_COMMAND_B(name, task, Record, source, op, request, fields) \
  TW_TASKAPI bool name(bool on) { return TW_RUN(task, Record, source, op, request, fields); }

#define TW_ALIAS(second, name, parameters) TW_TASKAPI bool second parameters __attribute__((alias(#name)));

#include "twTaskCommands.def"
