/*
 * Checks the material and texture slots of an appearance and the image deletions they cause. The
 * fixture registers an image manager that records each delete request, so tests compare lists of
 * image ids instead of real images. Colours and shininess are kept per side, 0 for front and 1 for
 * back, while eight slots hold texture ids with -1 for empty. Reset and destruction pass the ids
 * in the slots to the manager reached through the application's database, so an appearance needs
 * its application by then, not at construction.
 */
#include "FakeKernel.h"
#include "twAppearanceAdaptor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The fixture registers the manager under this id and one test removes it again; the adaptor has
// to look images up under the same id.
constexpr int kImageMgr = 0x1C000000;

using Rgba = std::array<float, 4>;
using Deleted = std::vector<FakeObjectMgr::DeleteCall>;

// Copies four floats by value, so results compare element by element and do not change with the
// appearance. The pointer must address at least four floats.
Rgba ToRgba(const float* p)
{
  return {p[0], p[1], p[2], p[3]};
}

// One colour property reached through the interface.
struct ColorProperty {
  const char* name;
  // Pointers to interface members still dispatch virtually, so a call through them reaches the
  // adaptor's override.
  const float* (twAppearance::*get)(int);
  void (twAppearance::*set)(int, const float*);
};

// The order matters: the default-material check pairs entry i with element i of its expected
// colours, and a later test takes entry 0 as ambient.
const ColorProperty kColors[] = {
    {"ambient", &twAppearance::GetAmbient, &twAppearance::SetAmbient},
    {"diffuse", &twAppearance::GetDiffuse, &twAppearance::SetDiffuse},
    {"specular", &twAppearance::GetSpecular, &twAppearance::SetSpecular},
    {"emission", &twAppearance::GetEmission, &twAppearance::SetEmission},
};

Rgba Get(twAppearance& a, const ColorProperty& p, int side)
{
  return ToRgba((a.*p.get)(side));
}

void ExpectDefaultMaterial(twAppearance& a)
{
  // The sides differ by default: the back is grey for ambient and diffuse and black for specular,
  // whereas the front is white for all three. Emission is black on both.
  const Rgba white{1, 1, 1, 1}, grey{0.3f, 0.3f, 0.3f, 1}, black{0, 0, 0, 1};
  const Rgba front[] = {white, white, white, black};
  const Rgba back[] = {grey, grey, black, black};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Get(a, kColors[i], 0), front[i]) << kColors[i].name << " front";
    EXPECT_EQ(Get(a, kColors[i], 1), back[i]) << kColors[i].name << " back";
  }
  EXPECT_EQ(a.GetShininess(0), 10.0f);
  EXPECT_EQ(a.GetShininess(1), 0.0f);
}

void Repaint(twAppearance& a)
{
  // Half-transparent red differs from white, grey and black, and shininess 64 from both 10 and 0,
  // so a value that Reset missed would show on either side.
  const float red[4] = {1, 0, 0, 0.5f};
  for (const ColorProperty& p : kColors)
    (a.*p.set)(2, red);
  a.SetShininess(2, 64);
}

// An appearance of another implementation.
class ForeignAppearance : public twAppearance {
public:
  void Assign(const twAppearance&) override {}
  void Reset() override {}
  const float* GetAmbient(int) override { return color_; }
  void SetAmbient(int, const float*) override {}
  const float* GetDiffuse(int) override { return color_; }
  void SetDiffuse(int, const float*) override {}
  const float* GetSpecular(int) override { return color_; }
  void SetSpecular(int, const float*) override {}
  const float* GetEmission(int) override { return color_; }
  void SetEmission(int, const float*) override {}
  // 99, like texture id 77 and the odd colour below, matches no value the tests expect, so
  // anything copied from this class would be noticed.
  float GetShininess(int) override { return 99; }
  void SetShininess(int, float) override {}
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
  int GetTextureId(int) override { return 77; }
  void SetTextureId(int, int) override {}

private:
  float color_[4] = {0.1f, 0.2f, 0.3f, 0.4f};
};

class Appearance : public testing::Test {
protected:
  FakeKernel kernel;
  // Members are initialised in declaration order, so the kernel has to stay declared above this
  // reference, which is obtained from it.
  FakeObjectMgr& images = kernel.AddObjectMgr(kImageMgr, L"Image");
};

TEST_F(Appearance, StartsWithTheDefaultMaterialAndNoTextures)
{
  twAppearanceAdaptor a(&kernel.app);
  ExpectDefaultMaterial(a);
  for (int slot = 0; slot < 8; ++slot)
    EXPECT_EQ(a.GetTextureId(slot), -1) << "slot " << slot;

  // The material must not depend on having an application.
  twAppearanceAdaptor without_app;
  ExpectDefaultMaterial(without_app);
}

TEST_F(Appearance, SettersTakeOneSideOrBoth)
{
  struct SideCase {
    int side;
    bool front;
    bool back;
  };
  // Side 2 sets both sides, and so does 5, a number that names no side.
  const SideCase sides[] = {{0, true, false}, {1, false, true}, {2, true, true}, {5, true, true}};
  const float c[4] = {0.1f, 0.2f, 0.4f, 0.8f};
  for (const ColorProperty& p : kColors)
    for (const SideCase& s : sides) {
      SCOPED_TRACE(std::string(p.name) + " side " + std::to_string(s.side));
      twAppearanceAdaptor a(&kernel.app);
      // An untouched appearance supplies the expected value for the side that the setter must
      // leave alone.
      twAppearanceAdaptor defaults;
      (a.*p.set)(s.side, c);
      EXPECT_EQ(Get(a, p, 0), s.front ? ToRgba(c) : Get(defaults, p, 0));
      EXPECT_EQ(Get(a, p, 1), s.back ? ToRgba(c) : Get(defaults, p, 1));
    }

  for (const SideCase& s : sides) {
    SCOPED_TRACE("shininess side " + std::to_string(s.side));
    twAppearanceAdaptor a(&kernel.app);
    a.SetShininess(s.side, 7);
    EXPECT_EQ(a.GetShininess(0), s.front ? 7.0f : 10.0f);
    EXPECT_EQ(a.GetShininess(1), s.back ? 7.0f : 0.0f);
  }
}

TEST_F(Appearance, ResetRestoresTheMaterialAndDeletesTheImages)
{
  twAppearanceAdaptor a(&kernel.app);
  Repaint(a);
  a.SetTextureId(0, 12);
  // The first and last slots are used, so a loop that stops short would miss image 30. The
  // expected list also fixes the order, lowest slot first.
  a.SetTextureId(7, 30);
  a.Reset();
  ExpectDefaultMaterial(a);
  EXPECT_EQ(images.deleteCalls, (Deleted{{12, false}, {30, false}})) << "deleted for good, not trashed";
  for (int slot = 0; slot < 8; ++slot)
    EXPECT_EQ(a.GetTextureId(slot), -1) << "slot " << slot;

  // The earlier Reset emptied the slots, so after the record is cleared a second one must request
  // nothing.
  images.deleteCalls.clear();
  Repaint(a);
  a.Reset();
  ExpectDefaultMaterial(a);
  EXPECT_TRUE(images.deleteCalls.empty()) << "no textures, nothing to delete";
}

TEST_F(Appearance, ReplacingATextureIdLeavesTheOldImage)
{
  twAppearanceAdaptor a(&kernel.app);
  a.SetTextureId(0, 3);
  // Overwriting a slot only changes the number in it; image 3 is no longer known to the appearance
  // and cannot be deleted by Reset.
  a.SetTextureId(0, 4);
  EXPECT_EQ(a.GetTextureId(0), 4);
  EXPECT_TRUE(images.deleteCalls.empty());
  a.Reset();
  EXPECT_EQ(images.deleteCalls, (Deleted{{4, false}})) << "image 3 stays in the image manager";
}

TEST_F(Appearance, DestructionDeletesTheImages)
{
  {
    // The inner scope runs the destructor before the check, while the kernel is still alive.
    twAppearanceAdaptor a(&kernel.app);
    a.SetTextureId(3, 21);
  }
  EXPECT_EQ(images.deleteCalls, (Deleted{{21, false}}));
}

TEST_F(Appearance, WithoutAnImageManagerTheSlotsAreStillEmptied)
{
  // The chain to the image manager is broken at three points in turn: no application, no manager
  // under the id, no database. Each time Reset must still empty the slot.
  twAppearanceAdaptor no_app;
  no_app.SetTextureId(0, 12);
  no_app.Reset();
  EXPECT_EQ(no_app.GetTextureId(0), -1);

  kernel.database.RemoveObjectMgr(kImageMgr);
  twAppearanceAdaptor no_manager(&kernel.app);
  no_manager.SetTextureId(0, 12);
  no_manager.Reset();
  EXPECT_EQ(no_manager.GetTextureId(0), -1);

  // This is not restored, which is fine because each test gets its own fixture and kernel.
  kernel.app.dataBaseMgr = nullptr;
  twAppearanceAdaptor no_database(&kernel.app);
  no_database.SetTextureId(0, 12);
  no_database.Reset();
  EXPECT_EQ(no_database.GetTextureId(0), -1);
}

TEST_F(Appearance, LateApplicationIsUsedForDeleting)
{
  twAppearanceAdaptor a;
  // The application arrives after construction, so it must be picked up when images are deleted,
  // not only in the constructor.
  a.SetApp(&kernel.app);
  a.SetTextureId(0, 12);
  a.Reset();
  EXPECT_EQ(images.deleteCalls, (Deleted{{12, false}}));
}

TEST_F(Appearance, AssignCopiesTheMaterialAndSharesTheTextureIds)
{
  twAppearanceAdaptor source(&kernel.app);
  const float c[4] = {0.25f, 0.5f, 0.75f, 1};
  const float d[4] = {0.5f, 0.25f, 0, 1};
  // Only one side of each colour is set, so the copy has to carry defaults as well as changed
  // values, and a mix-up of sides shows.
  source.SetAmbient(0, c);
  source.SetDiffuse(1, c);
  source.SetSpecular(1, d);
  source.SetEmission(0, d);
  source.SetShininess(0, 3);
  source.SetShininess(1, 4);
  for (int slot = 0; slot < 8; ++slot)
    source.SetTextureId(slot, 100 + slot);

  twAppearanceAdaptor copy(&kernel.app);
  copy.Assign(source);
  for (const ColorProperty& p : kColors)
    for (int side : {0, 1})
      EXPECT_EQ(Get(copy, p, side), Get(source, p, side)) << p.name << " side " << side;
  EXPECT_EQ(copy.GetShininess(0), 3.0f);
  EXPECT_EQ(copy.GetShininess(1), 4.0f);
  for (int slot = 0; slot < 8; ++slot)
    EXPECT_EQ(copy.GetTextureId(slot), 100 + slot) << "slot " << slot;
  EXPECT_TRUE(images.deleteCalls.empty()) << "nothing is duplicated or deleted by the copy";

  // A manager that keeps no user sets (a plain object manager here) leaves
  // the images to whichever appearance lets go first; the image manager's
  // user sets keep a shared image until the last one does (the image
  // module's tests show that).
  source.Reset();
  // The source requests deletion of images 100 to 107, one per slot. The copy has its own list of
  // ids, so it still answers 100.
  EXPECT_EQ(images.deleteCalls.size(), 8u);
  EXPECT_EQ(copy.GetTextureId(0), 100);
}

TEST_F(Appearance, AssignFromItselfOrAForeignAppearanceChangesNothing)
{
  twAppearanceAdaptor a(&kernel.app);
  a.SetTextureId(0, 12);
  a.SetShininess(0, 2);
  // An Assign that emptied the target before reading the source would lose id 12 here and request
  // its deletion.
  a.Assign(a);
  EXPECT_EQ(a.GetTextureId(0), 12);
  EXPECT_EQ(a.GetShininess(0), 2.0f);

  ForeignAppearance foreign;
  // A cast of the reference to the adaptor type would throw std::bad_cast for this class, so the
  // mismatch has to be detected without an exception.
  EXPECT_NO_THROW(a.Assign(foreign));
  EXPECT_EQ(a.GetTextureId(0), 12);
  EXPECT_EQ(a.GetShininess(0), 2.0f);
  EXPECT_EQ(Get(a, kColors[0], 0), (Rgba{1, 1, 1, 1}));
  EXPECT_TRUE(images.deleteCalls.empty());
}

}  // namespace
