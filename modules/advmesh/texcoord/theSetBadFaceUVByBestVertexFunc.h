#pragma once
// The last resort for a face of the bad-face list: the first of its corners
// with coordinates in the layer gives one point, and the face's candidate
// becomes that point three times.  The face shows one texel of the right
// neighbourhood instead of a stretch of the wrong one.

#include "twFaceFunc.h"

struct twBadFaceList;
class twUVLayerArray;

class theSetBadFaceUVByBestVertexFunc : public twFaceFunc {
public:
  theSetBadFaceUVByBestVertexFunc(const twUVLayerArray* array, twBadFaceList* list) : array_(array), list_(list) {}

  bool ProcessAll(int value) override;
  void Apply(int face) override;

private:
  const twUVLayerArray* array_;
  twBadFaceList* list_;
};
