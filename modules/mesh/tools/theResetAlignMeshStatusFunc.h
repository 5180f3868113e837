#pragma once
// Takes every mesh it meets out of the alignment roles: tag -1, so the
// shaders draw it neither as the fixed group (0) nor as the moving mesh (1).

#include "twMeshFunc.h"

class theResetAlignMeshStatusFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
