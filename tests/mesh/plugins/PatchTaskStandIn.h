#pragma once
// A stand-in for one of the patch and grid tasks 0x6000-0x6009, which no
// module of the program registers: it notes each run in the journal (task,
// operation, the editor's command and stitch words where the record has
// them, and whether it ran on the kernel's thread or the worker) and waits
// while the journal holds its id.

#include "PatchJournal.h"
#include "twTaskAdaptor.h"
#include "twTaskData.h"
#include "twTaskDataGridEditor.h"
#include "twTaskDataPatchEditor.h"

#include <cstdio>
#include <string>
#include <thread>

template <class Record>
class PatchTaskStandIn : public twTaskAdaptor {
public:
  PatchTaskStandIn(PatchJournal* journal, int taskId, std::thread::id kernelThread)
      : journal_(journal), id_(taskId), kernelThread_(kernelThread)
  {
  }

  twTaskData* CreateTaskData() override { return new Record(default_); }
  twTaskData* GetDefaultTaskData() override { return &default_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override
  {
    const auto* from = dynamic_cast<const Record*>(source);
    auto* to = dynamic_cast<Record*>(destination);
    if (!from || !to)
      return;
    // The record's own assignment leaves the header's operation alone.
    *to = *from;
    to->opCode = from->opCode;
  }
  bool Execute(twTaskData* data) override
  {
    char line[160];
    int command = -1, stitch = -1;
    if (const auto* editor = dynamic_cast<const twTaskDataPatchEditor*>(data)) {
      command = editor->patchCommand;
      stitch = editor->stitch;
    } else if (const auto* grid = dynamic_cast<const twTaskDataGridEditor*>(data)) {
      command = grid->gridCommand;
    }
    std::snprintf(line, sizeof line, "Run 0x%x op %d command %d stitch %d %s", id_, data ? data->opCode : -1, command,
                  stitch, std::this_thread::get_id() == kernelThread_ ? "here" : "worker");
    journal_->Note(line);
    journal_->WaitWhileHeld(id_);
    return true;
  }

private:
  PatchJournal* journal_;
  int id_;
  std::thread::id kernelThread_;
  Record default_;
};
