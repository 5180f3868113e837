#pragma once
// Every face of the bad-face list points all three corners at UV point 0
// until the repair finds it better ones.

#include "twMeshFunc.h"

struct twBadFaceList;

class theZapBadFaceUVIndexFunc : public twMeshFunc {
public:
  explicit theZapBadFaceUVIndexFunc(const twBadFaceList* list) : list_(list) {}

  void Apply(int meshIndex) override;

private:
  const twBadFaceList* list_;
};
