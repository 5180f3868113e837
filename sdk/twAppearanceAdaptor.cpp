// The default material is a white, moderately shiny front and a dim, dull
// back, so that the back faces of an open scan stand apart from the front.

#include "twAppearanceAdaptor.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twObjectMgr.h"

#include <algorithm>
#include <atomic>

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
  std::fill(std::begin(user_keys_), std::end(user_keys_), kNoKey);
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
  // The ids are shared, not the images: both appearances become users of
  // them, and the last one reset or destroyed deletes them.
  for (int slot = 0; slot < kNumTextures; ++slot)
    SetTextureId(slot, from->texture_ids_[slot]);
}

void twAppearanceAdaptor::SetTextureId(int slot, int imageId)
{
  // The image that leaves the slot stays in the manager.
  Unregister(slot, false);
  texture_ids_[slot] = imageId;
  Register(slot);
}

twObjectMgr* twAppearanceAdaptor::Images() const
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  return database ? database->GetObjectMgr(kImageMgrTypeCode) : nullptr;
}

twImage* twAppearanceAdaptor::ImageOf(twObjectMgr* manager, int id)
{
  // Asked first: the manager prints a line for an id it does not know.
  auto* images = dynamic_cast<tw2DImageMgr*>(manager);
  return images && id >= 0 && images->HasImage(id) ? images->GetImage(id) : nullptr;
}

void twAppearanceAdaptor::Register(int slot)
{
  user_keys_[slot] = kNoKey;
  if (texture_ids_[slot] == -1)
    return;
  twImage* image = ImageOf(Images(), texture_ids_[slot]);
  if (!image)
    return;
  // Appearances of every module share the image's user set, so a key is
  // only taken when the set grows by it: then no other user holds it.
  static std::atomic<int> next{1};
  for (int tries = 0; tries < 64; ++tries) {
    const int key = kKeyBase + (next.fetch_add(1, std::memory_order_relaxed) & 0x3FFFFFFF);
    const int before = image->GetNumUsers();
    image->AddUser(key);
    if (image->GetNumUsers() > before) {
      user_keys_[slot] = key;
      return;
    }
  }
}

void twAppearanceAdaptor::Unregister(int slot, bool deleteUnused)
{
  const int id = texture_ids_[slot];
  const int key = user_keys_[slot];
  user_keys_[slot] = kNoKey;
  if (id == -1)
    return;
  twObjectMgr* manager = Images();
  if (!manager)
    return;
  twImage* image = ImageOf(manager, id);
  if (image && key != kNoKey)
    image->RemoveUser(key);
  // Another appearance (or anything else) that still uses the image keeps
  // it.  An image nobody registered for, or a manager that keeps no users,
  // leaves the image to the appearance that names it, as it always did.
  if (deleteUnused && (!image || image->GetNumUsers() == 0))
    manager->DeleteObject(id, false);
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
  for (int slot = 0; slot < kNumTextures; ++slot) {
    if (texture_ids_[slot] == -1)
      continue;
    Unregister(slot, true);
    texture_ids_[slot] = -1;
  }
}
