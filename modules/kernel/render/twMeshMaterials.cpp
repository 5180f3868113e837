/*
 * Sends GL the shininess of the sides drawn, taken from the view if its light flag is on and from
 * the appearance otherwise, and for GL_FRONT also the specular and emission colours.
 */
#include "twMeshMaterials.h"

#include "twApp.h"
#include "twAppearance.h"
#include "twViewFlags.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBlack[4] = {0, 0, 0, 1};

}  // namespace

void twMeshMaterials::Apply(twApp* app, GLenum polygonFace, twAppearance* look)
{
  const bool fromFlag = app && app->GetBooleanFlag(twViewFlag::kLightShininess);
  const float flagValue = app ? app->GetFloatFlag(twViewFlag::kMeshShininess) : 0.0f;
  // GL refuses a shininess outside 0..128 and would keep the last mesh's.
  auto shininess = [&](int side) {
    const float s = fromFlag ? flagValue : (look ? look->GetShininess(side) : 0.0f);
    // NaN is tested first because clamp would return it unchanged, as comparisons with NaN are
    // false. A shininess of 200 becomes 128, and -5 becomes 0.
    return std::isnan(s) ? 0.0f : std::clamp(s, 0.0f, 128.0f);
  };
  switch (polygonFace) {
    case GL_FRONT:
      glMaterialfv(GL_FRONT, GL_SPECULAR, look ? look->GetSpecular(0) : kBlack);
      glMaterialfv(GL_FRONT, GL_EMISSION, look ? look->GetEmission(0) : kBlack);
      glMaterialf(GL_FRONT, GL_SHININESS, shininess(0));
      break;
    case GL_BACK:
      glMaterialf(GL_BACK, GL_SHININESS, shininess(1));
      break;
    case GL_FRONT_AND_BACK:
      // The view's value is the same for both sides, so one call serves.
      if (fromFlag) {
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess(0));
      }
      else {
        glMaterialf(GL_FRONT, GL_SHININESS, shininess(0));
        glMaterialf(GL_BACK, GL_SHININESS, shininess(1));
      }
      break;
    default:
      break;
  }
}
