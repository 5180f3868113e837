#pragma once
// The material as plain values, embedded by value in every complex object.
// It owns the images its texture slots name: Reset and the destructor
// delete them through the image manager.  Copies are made with Assign only,
// because an implicit copy would leave two owners of the same images.

#include "twAppearance.h"

class twApp;

class twAppearanceAdaptor : public virtual twAppearance {
public:
  static constexpr int kNumTextures = 8;
  static constexpr int kImageMgrTypeCode = 0x1C000000;

  // The application is how the image manager is reached; without it the
  // images are left alone.
  explicit twAppearanceAdaptor(twApp* app = nullptr);
  ~twAppearanceAdaptor() override;

  twAppearanceAdaptor(const twAppearanceAdaptor&) = delete;
  twAppearanceAdaptor& operator=(const twAppearanceAdaptor&) = delete;

  // For owners that learn the application after construction.
  void SetApp(twApp* app) { app_ = app; }
  twApp* GetApp() const { return app_; }

  // A source that is not a twAppearanceAdaptor is ignored.
  void Assign(const twAppearance& source) override;
  void Reset() override;

  const float* GetAmbient(int side) override { return ambient_[side]; }
  void SetAmbient(int side, const float rgba[4]) override { SetColor(ambient_, side, rgba); }
  const float* GetDiffuse(int side) override { return diffuse_[side]; }
  void SetDiffuse(int side, const float rgba[4]) override { SetColor(diffuse_, side, rgba); }
  const float* GetSpecular(int side) override { return specular_[side]; }
  void SetSpecular(int side, const float rgba[4]) override { SetColor(specular_, side, rgba); }
  const float* GetEmission(int side) override { return emission_[side]; }
  void SetEmission(int side, const float rgba[4]) override { SetColor(emission_, side, rgba); }
  float GetShininess(int side) override { return shininess_[side]; }
  void SetShininess(int side, float shininess) override;

  void SetHook1(int) override {}
  void SetHook2(int) override {}
  void SetHook3(int) override {}
  void SetHook4(int) override {}
  void SetHook5(int) override {}
  int GetHook1() override { return 0; }
  int GetHook2() override { return 0; }
  int GetHook3() override { return 0; }
  int GetHook4() override { return 0; }
  int GetHook5() override { return 0; }

  int GetTextureId(int slot) override { return texture_ids_[slot]; }
  void SetTextureId(int slot, int imageId) override { texture_ids_[slot] = imageId; }

private:
  using SideColors = float[2][4];

  static void SetColor(SideColors& colors, int side, const float rgba[4]);
  void SetDefaultMaterial();
  // Deletes every named image (when the image manager is reachable) and
  // empties the slots.
  void ReleaseTextures();

  twApp* app_;
  float ambient_[2][4];
  float diffuse_[2][4];
  float specular_[2][4];
  float emission_[2][4];
  float shininess_[2];
  int texture_ids_[kNumTextures];
};
