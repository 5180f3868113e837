#pragma once
// The two-sided material of a geometric object: for the front and the back
// an ambient, diffuse, specular and emission colour (RGBA, as fixed-function
// lighting takes them) and a shininess, plus eight texture slots naming
// images of the image manager (slot 0 the colour map; 3 and 7 further maps).
// The renderer reads it when it draws the object and the model file stores
// it as the material record; the operation order is shared by all modules.
// twAppearanceAdaptor implements it and is inherited virtually.
//
// Side: 0 front, 1 back; setters take 2 or more for both sides.

class twAppearance {
public:
  // Copies colours, shininess and texture ids of both sides.  The images
  // are not duplicated: both appearances name the same ones afterwards.
  virtual void Assign(const twAppearance& source) = 0;
  // Restores the default material and deletes the images named by the
  // texture slots from the image manager for good; the slots become -1.
  virtual void Reset() = 0;

  virtual const float* GetAmbient(int side) = 0;
  virtual void SetAmbient(int side, const float rgba[4]) = 0;
  virtual const float* GetDiffuse(int side) = 0;
  virtual void SetDiffuse(int side, const float rgba[4]) = 0;
  virtual const float* GetSpecular(int side) = 0;
  virtual void SetSpecular(int side, const float rgba[4]) = 0;
  virtual const float* GetEmission(int side) = 0;
  virtual void SetEmission(int side, const float rgba[4]) = 0;
  virtual float GetShininess(int side) = 0;
  virtual void SetShininess(int side, float shininess) = 0;

  // Reserved slots: the setters store nothing, the getters answer 0.
  virtual void SetHook1(int unused) = 0;
  virtual void SetHook2(int unused) = 0;
  virtual void SetHook3(int unused) = 0;
  virtual void SetHook4(int unused) = 0;
  virtual void SetHook5(int unused) = 0;
  virtual int GetHook1() = 0;
  virtual int GetHook2() = 0;
  virtual int GetHook3() = 0;
  virtual int GetHook4() = 0;
  virtual int GetHook5() = 0;

  // Image id of slot 0-7; -1 when none.
  virtual int GetTextureId(int slot) = 0;
  // The image named before is left alone.
  virtual void SetTextureId(int slot, int imageId) = 0;

  // Implementations delete their texture images, as Reset does.
  virtual ~twAppearance() = default;
};
