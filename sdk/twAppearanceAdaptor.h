#pragma once
// The material as plain values, embedded by value in every complex object.
// It is a user of the images its texture slots name (the image's user set,
// one key per slot): Reset and the destructor delete an image only when no
// other user is left, so that after Assign the two appearances share the
// images and the last one to let go deletes them.  Copies are made with
// Assign only, because an implicit copy would not register as a user.

#include "twAppearance.h"

class twApp;
class twImage;
class twObjectMgr;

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
  // The image that leaves the slot is not deleted.
  void SetTextureId(int slot, int imageId) override;

private:
  using SideColors = float[2][4];

  static void SetColor(SideColors& colors, int side, const float rgba[4]);
  void SetDefaultMaterial();
  // Lets go of every named image, deleting those no other user holds
  // (when the image manager is reachable), and empties the slots.
  void ReleaseTextures();
  twObjectMgr* Images() const;
  // The image when the manager is the image manager and holds it.
  static twImage* ImageOf(twObjectMgr* manager, int id);
  // Takes a user key of its own on the slot's image.
  void Register(int slot);
  // Gives the slot's key back; with deleteUnused the image goes when no
  // user is left.
  void Unregister(int slot, bool deleteUnused);

  static constexpr int kNoKey = 0;
  // Keys of appearances lie apart from object ids (type codes below
  // 0x40000000) and are never negative.
  static constexpr int kKeyBase = 0x40000000;

  twApp* app_;
  float ambient_[2][4];
  float diffuse_[2][4];
  float specular_[2][4];
  float emission_[2][4];
  float shininess_[2];
  int texture_ids_[kNumTextures];
  int user_keys_[kNumTextures];
};
