#include "twToolColorLight.h"

#include "twApp.h"
#include "twViewFlags.h"

namespace {

constexpr int kVertexColours = 1;

}  // namespace

twToolColorLight::twToolColorLight() : twToolLight(kColourVariant) {}

// The colour mode goes first, so that the frame the light tool asks for
// already shows the vertex colours.
bool twToolColorLight::Enter(bool sameGroup)
{
  app_->SetLongFlag(twViewFlag::kMeshColourMode, kVertexColours, true);
  return twToolLight::Enter(sameGroup);
}
