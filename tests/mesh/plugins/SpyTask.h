#pragma once
// A task that only notes its runs in the probe: registered by the test
// module under ids no real module offers, with the record class the mesh
// tools expect for that id, so the tools' request paths can be watched.

#include "MeshToolProbe.h"
#include "twTaskAdaptor.h"
#include "twTaskData.h"

#include <thread>

template <class Record>
class SpyTask : public twTaskAdaptor {
public:
  explicit SpyTask(MeshToolProbe* probe) : probe_(probe) {}

  // A copy of the default record, as the module's tasks make theirs (the
  // copy starts with no reference).
  twTaskData* CreateTaskData() override { return new Record(default_); }
  twTaskData* GetDefaultTaskData() override { return &default_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override
  {
    const auto* from = dynamic_cast<const Record*>(source);
    auto* to = dynamic_cast<Record*>(destination);
    if (!from || !to)
      return;
    *to = *from;
    to->opCode = from->opCode;
  }
  bool Execute(twTaskData* data) override
  {
    MeshToolProbe::Run run{task_id_, std::this_thread::get_id(), data, -1, 0, -1, 0, 0, -1, -1, -1};
    if (data) {
      run.opCode = data->opCode;
      run.targetKind = data->targetKind;
      run.runMode = data->runMode;
      if constexpr (requires(Record r) { r.scope; }) {
        if (const auto* record = dynamic_cast<const Record*>(data))
          run.option = static_cast<int>(record->scope);
      }
      if constexpr (requires(Record r) { r.objectIndex; }) {
        if (const auto* record = dynamic_cast<const Record*>(data))
          run.option = static_cast<int>(record->objectIndex);
      }
      if constexpr (requires(Record r) { r.option; }) {
        if (const auto* record = dynamic_cast<const Record*>(data))
          run.option = static_cast<int>(record->option);
      }
      if constexpr (requires(Record r) { r.selectionMode; }) {
        if (const auto* record = dynamic_cast<const Record*>(data))
          run.option = static_cast<int>(record->selectionMode);
      }
      if constexpr (requires(Record r) { r.faceSelector; }) {
        if (const auto* record = dynamic_cast<const Record*>(data))
          run.channel = static_cast<int>(record->faceSelector);
      }
      if constexpr (requires(Record r) { r.value; }) {
        if (const auto* record = dynamic_cast<const Record*>(data))
          run.value = static_cast<int>(record->value);
      }
      if constexpr (requires(Record r) { r.switchWord; }) {
        if (const auto* record = dynamic_cast<const Record*>(data))
          run.switchWord = static_cast<int>(record->switchWord);
      }
    }
    const bool result = probe_->Execute(run);
    if (data)
      data->status = MeshToolProbe::kRunMark + probe_->RunNumber();
    return result;
  }

private:
  MeshToolProbe* probe_;
  Record default_;
};
