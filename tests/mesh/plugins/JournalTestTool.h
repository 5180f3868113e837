#pragma once
// A sub-tool of the test module's mini-tool manager: it notes in the
// module's probe every operation a manager forwards or calls on it
// ("Enter 1", "Exit 0", "OnCommand 14 0", "OnKey 65 0", "OnMouseButton 0 0",
// "OnTaskRequest 7f0fe", ...), and answers GetToolGroup and GetBackupMode
// with values of its own so that a test sees whose answer came back.

#include "MeshToolProbe.h"
#include "twToolAdaptor.h"

class JournalTestTool : public twToolAdaptor {
public:
  // The test module's mini-tool manager and its three sub-tools, which are
  // registered under ids of their own as well.
  static constexpr int kManagerId = 0x7F400;
  static constexpr int kFirstSubToolId = 0x7F401;
  static constexpr int kSubTools = 3;

  JournalTestTool(int toolId, int backupMode, MeshToolProbe* probe);

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  int GetToolGroup() override { return 0x7F000 + ownId_; }
  int OnMouseButton(int button, int action, twVec2f pos) override;
  int OnCommand(int command, int action) override;
  void OnKey(int key, int action) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool redraw) override;

private:
  void Note(const char* format, int a, int b = 0);

  // The id the test module gives the tool; registration may give another.
  int ownId_;
  MeshToolProbe* probe_;
};
