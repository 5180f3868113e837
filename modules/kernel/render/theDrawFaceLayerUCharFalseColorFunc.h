#pragma once
// Colours every corner grey by the byte its vertex holds in one texture
// layer (vertex attribute base + layer); without that attribute the faces
// are white.  Layers are numbered 0 to 60: any other number names no layer
// and draws white, rather than reading a neighbouring attribute family.

#include "twCachedFaceFunc.h"

#include <cstdint>

class theDrawFaceLayerUCharFalseColorFunc : public twCachedFaceFunc {
public:
  static constexpr int kLayers = 61;

  // falseColorValue: the render record's false-colour value, which the
  // shader hands on; the grey does not depend on it.
  theDrawFaceLayerUCharFalseColorFunc(int baseAttributeId, int layer, float falseColorValue = 0.66f);

  void Begin() override;
  void Apply(int face) override;
  void End() override;

protected:
  void AddKey(twRenderKey& key) override;

private:
  int baseAttributeId_;
  int layer_;
  float falseColorValue_;
  const uint8_t* bytes_ = nullptr;
};
