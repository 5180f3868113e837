#include "twTaskTreeUpdate.h"

#include "twTaskData.h"

namespace {

// Hosts edit this record in place; it lives as long as the kernel.
twTaskData g_defaults;

}  // namespace

twTaskData* twTaskTreeUpdate::CreateTaskData() { return new twTaskData; }

twTaskData* twTaskTreeUpdate::GetDefaultTaskData() { return &g_defaults; }

void twTaskTreeUpdate::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  if (source && destination)
    *destination = *source;
}

// The edits themselves (select, lock, rename, delete, show, ...) come with
// the object-tree operations; until then a tree update succeeds and changes
// nothing.
bool twTaskTreeUpdate::Execute(twTaskData*) { return true; }
