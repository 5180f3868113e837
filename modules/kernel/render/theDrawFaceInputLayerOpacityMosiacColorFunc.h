#pragma once
// Colours every face by the texture layers its corners belong to (the
// in-layer bytes of vertex attributes 413 + k): a face of one layer k in
// the k-th default object colour, bright when k is the current layer
// (long flag 0x27002) and at half strength otherwise; a face touching
// several layers yellow, bright when one of them is current; a face in no
// layer nearly black.

#include "twCachedFaceFunc.h"

#include <cstdint>
#include <map>

class twDataBaseMgr;

class theDrawFaceInputLayerOpacityMosiacColorFunc : public twCachedFaceFunc {
public:
  theDrawFaceInputLayerOpacityMosiacColorFunc();
  ~theDrawFaceInputLayerOpacityMosiacColorFunc() override;

  void Begin() override;
  void Apply(int face) override;
  // Skips the faces of a mesh without positions.
  bool ProcessAll(int value) override;
  void End() override;

protected:
  void AddKey(twRenderKey& key) override;

private:
  // UV layer attribute id (352 + k) -> the vertex set's in-layer bytes of
  // layer k; ascending ids are ascending layers.
  std::map<int, const uint8_t*> layers_;
  int currentLayer_ = 0;
  int layerCount_ = 0;
  const float* positions_ = nullptr;
  twDataBaseMgr* database_ = nullptr;
};
