// The default material is a white, moderately shiny front and a dim, dull
// back, so that the back faces of an open scan stand apart from the front.

#include "twAppearanceAdaptor.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twObjectMgr.h"

#include <algorithm>

namespace {

void CopyRGBA(float (&to)[4], const float* from)
{
  std::copy(from, from + 4, to);
}

}  // namespace

twAppearanceAdaptor::twAppearanceAdaptor(twApp* app) : app_(app)
{
  SetDefaultMaterial();
  std::fill(std::begin(texture_ids_), std::end(texture_ids_), -1);
}

twAppearanceAdaptor::~twAppearanceAdaptor()
{
  ReleaseTextures();
}

void twAppearanceAdaptor::Assign(const twAppearance& source)
{
  if (&source == this)
    return;
  const auto* from = dynamic_cast<const twAppearanceAdaptor*>(&source);
  if (from == nullptr)
    return;
  for (int side = 0; side < 2; ++side) {
    CopyRGBA(ambient_[side], from->ambient_[side]);
    CopyRGBA(diffuse_[side], from->diffuse_[side]);
    CopyRGBA(specular_[side], from->specular_[side]);
    CopyRGBA(emission_[side], from->emission_[side]);
  }
  std::copy(std::begin(from->shininess_), std::end(from->shininess_), shininess_);
  // The ids are shared, not the images: whichever appearance is reset or
  // destroyed first deletes them, and the other keeps ids that no longer
  // name an image.
  std::copy(std::begin(from->texture_ids_), std::end(from->texture_ids_), texture_ids_);
}

void twAppearanceAdaptor::Reset()
{
  SetDefaultMaterial();
  ReleaseTextures();
}

void twAppearanceAdaptor::SetShininess(int side, float shininess)
{
  if (side >= 2)
    shininess_[0] = shininess_[1] = shininess;
  else
    shininess_[side] = shininess;
}

void twAppearanceAdaptor::SetColor(SideColors& colors, int side, const float rgba[4])
{
  if (side >= 2) {
    CopyRGBA(colors[0], rgba);
    CopyRGBA(colors[1], rgba);
  } else {
    CopyRGBA(colors[side], rgba);
  }
}

void twAppearanceAdaptor::SetDefaultMaterial()
{
  static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr float kDimGrey[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  CopyRGBA(ambient_[0], kWhite);
  CopyRGBA(ambient_[1], kDimGrey);
  CopyRGBA(diffuse_[0], kWhite);
  CopyRGBA(diffuse_[1], kDimGrey);
  CopyRGBA(specular_[0], kWhite);
  CopyRGBA(specular_[1], kBlack);
  CopyRGBA(emission_[0], kBlack);
  CopyRGBA(emission_[1], kBlack);
  shininess_[0] = 10.0f;
  shininess_[1] = 0.0f;
}

void twAppearanceAdaptor::ReleaseTextures()
{
  // The manager is looked up only when there is an image to delete, so an
  // appearance without textures never touches the application.
  twObjectMgr* images = nullptr;
  bool looked_up = false;
  for (int& id : texture_ids_) {
    if (id == -1)
      continue;
    if (!looked_up) {
      looked_up = true;
      if (twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr)
        images = database->GetObjectMgr(kImageMgrTypeCode);
    }
    if (images != nullptr)
      images->DeleteObject(id, false);
    id = -1;
  }
}
