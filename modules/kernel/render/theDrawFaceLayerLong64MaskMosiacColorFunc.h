#pragma once
// Colours every face by the lowest layer set in its 64-bit layer mask (a
// face attribute): layer i takes mosaic colour i mod 27, the database
// manager's table of default object colours.  A face with an empty mask
// keeps the current colour; without the attribute the faces are white.

#include "twCachedFaceFunc.h"

#include <cstdint>

class twDataBaseMgr;

class theDrawFaceLayerLong64MaskMosiacColorFunc : public twCachedFaceFunc {
public:
  explicit theDrawFaceLayerLong64MaskMosiacColorFunc(int faceAttributeId = 8);

  void Begin() override;
  void Apply(int face) override;
  void End() override;

protected:
  void AddKey(twRenderKey& key) override;

private:
  int faceAttributeId_;
  const uint64_t* masks_ = nullptr;
  twDataBaseMgr* database_ = nullptr;
};
