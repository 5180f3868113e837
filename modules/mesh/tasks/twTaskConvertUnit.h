#pragma once
// The unit task (4): sets the scene's unit or the selected meshes' units,
// rescales the selected meshes into another unit, or changes the scene's
// unit with every object in it kept at its size (operation 3).

#include "twTaskAdaptor.h"

class twTaskConvertUnit : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 4;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  void ConvertScene(int unit);
};
