#pragma once
// Clears the face selection of every mesh walked and forgets the selection
// changes, so that nothing is left for the selection task to report.

#include "twMeshFunc.h"

class theFastClearFaceSelectionFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;
};
