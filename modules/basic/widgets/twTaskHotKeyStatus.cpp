#include "twTaskHotKeyStatus.h"

#include "twTaskDataHotKeyStatus.h"

namespace {

twTaskDataHotKeyStatus g_hotKeyStatusDefaults;

}  // namespace

twTaskData* twTaskHotKeyStatus::CreateTaskData()
{
  auto* record = new twTaskDataHotKeyStatus;
  CopyTaskData(&g_hotKeyStatusDefaults, record);
  return record;
}

twTaskData* twTaskHotKeyStatus::GetDefaultTaskData() { return &g_hotKeyStatusDefaults; }

void twTaskHotKeyStatus::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataHotKeyStatus*>(source);
  auto* to = dynamic_cast<twTaskDataHotKeyStatus*>(destination);
  if (!from || !to || from == to)
    return;
  // The assignment copies the header without the reference count and the
  // operation code, then every field.
  *to = *from;
  to->opCode = from->opCode;
}

bool twTaskHotKeyStatus::Execute(twTaskData*) { return true; }
