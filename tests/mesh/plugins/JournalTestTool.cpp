/*
 * Turns the calls a tool receives into short text notes in the shared probe, filed under the id
 * given at construction, and accepts whatever it is asked to handle.
 */
#include "JournalTestTool.h"

#include <cstdio>

JournalTestTool::JournalTestTool(int toolId, int backupMode, MeshToolProbe* probe)
    : twToolAdaptor(0x12000000), ownId_(toolId), probe_(probe)
{
  backup_mode_ = backupMode;
}

// Formats with a single placeholder simply ignore b. Text beyond 63 characters is cut off.
void JournalTestTool::Note(const char* format, int a, int b)
{
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  probe_->Note(ownId_, text);
}

bool JournalTestTool::Enter(bool sameGroup)
{
  Note("Enter %d", sameGroup ? 1 : 0);
  return true;
}

void JournalTestTool::Exit(bool sameGroup) { Note("Exit %d", sameGroup ? 1 : 0); }

int JournalTestTool::OnMouseButton(int button, int action, twVec2f)
{
  Note("OnMouseButton %d %d", button, action);
  return 1;
}

int JournalTestTool::OnCommand(int command, int action)
{
  Note("OnCommand %d %d", command, action);
  return 1;
}

void JournalTestTool::OnKey(int key, int action) { Note("OnKey %d %d", key, action); }

bool JournalTestTool::OnTaskRequest(int taskId, twTaskData*, bool)
{
  Note("OnTaskRequest %x", taskId);
  return true;
}
