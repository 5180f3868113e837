#pragma once
// The two ends of the frame's command routing as the frame tests see them:
// an application object that only writes down the commands it runs, and the
// real kernel with a count of the calls that show a command or a key
// arrived.

#include "CCommandTarget.h"
#include "CKernelCalls.h"

#include <set>
#include <vector>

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
