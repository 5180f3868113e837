#pragma once
// What the frame tests share: the two ends of the frame's command routing
// (an application object that only writes down the commands it runs, and
// the real kernel with a count of the calls that show a command or a key
// arrived), and the steps that bring the real kernel and a frame up.

#include "CCommandTarget.h"
#include "CCorvaneView.h"
#include "CKernelCalls.h"
#include "CMainFrame.h"
#include "twApi.h"

#include <QApplication>
#include <QTest>

#include <set>
#include <vector>

// The real kernel on the build's plug-ins; once per process.
inline bool StartKernel() { return twApi_SetUnicodePluginPath(L"" TW_TEST_BIN_DIR "/") && twApi_Initialize(999); }

// Shows `window` as the active window; false when it never appeared.
inline bool ShowActive(QWidget& window)
{
  window.show();
  QApplication::setActiveWindow(&window);
  return QTest::qWaitForWindowExposed(&window);
}

// Opens the view's kernel display and waits until the keyboard is the
// view's; the command states are then read as the idle refresh reads them.
inline bool OpenViewForKeys(CMainFrame& frame)
{
  if (!frame.OpenKernelDisplay())
    return false;
  const bool focused = QTest::qWaitFor([&frame] { return frame.View()->hasFocus(); });
  frame.UpdateCommandStates();
  return focused;
}

class RecordingApplication : public CCommandTarget {
public:
  // The application's commands: New, About, Exit, Help, Export, Import.
  std::set<int> handled = {57600, 57664, 57665, 32835, 32836, 32839};
  std::set<int> disabled;
  std::vector<int> ran;

  bool HandlesCommand(int id) const override { return handled.count(id) != 0; }
  bool OnCommand(int id) override
  {
    if (!HandlesCommand(id))
      return false;
    ran.push_back(id);
    return true;
  }
  void OnUpdateCommand(int id, CCommandState& state) override { state.enabled = disabled.count(id) == 0; }
};

class CountingKernel : public CKernelCalls {
public:
  int fullRedraws = 0;
  int viewResets = 0;
  int keys = 0;
  int mouseButtons = 0;

  bool CameraFullRedraw() override
  {
    ++fullRedraws;
    return CKernelCalls::CameraFullRedraw();
  }
  bool ResetAllView() override
  {
    ++viewResets;
    return CKernelCalls::ResetAllView();
  }
  bool OnKey(int key, int repeat, int flags, int down) override
  {
    ++keys;
    return CKernelCalls::OnKey(key, repeat, flags, down);
  }
  bool OnMouseButton(int button, int action, float x, float y) override
  {
    ++mouseButtons;
    return CKernelCalls::OnMouseButton(button, action, x, y);
  }
};
