/*
 * Binds one generated texture per view, for built-in textures and image ids alike, and makes it on
 * first use. Without an app, display manager, view or render context, Bind returns false before
 * any GL call.
 */
#include "RenderProbeImageMgr.h"

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twShaderDataContext.h"

#include <GL/gl.h>

#include <vector>

bool RenderProbeImageMgr::Bind(int viewId)
{
  twDisplayMgr* display = app_ ? app_->GetDisplayMgr() : nullptr;
  twShaderDataContext* view = display ? display->GetViewInfo(viewId) : nullptr;
  if (!view || !view->renderContext)
    return false;
  // Texture names belong to the context that made them.
  Texture& texture = textures_[viewId];
  // A new map entry has name 0, which glIsTexture rejects, so the texture is made even if the
  // serials happen to agree.
  if (texture.contextSerial != view->contextSerial || !glIsTexture(texture.name)) {
    std::vector<uint8_t> texels(size_t(kTexels) * kTexels * 3);
    for (int t = 0; t < kTexels; ++t)
      for (int s = 0; s < kTexels; ++s) {
        uint8_t* texel = &texels[(size_t(t) * kTexels + s) * 3];
        // s = 0 gives 2 and s = 63 gives 254; integer division by 4 gives s back.
        texel[0] = uint8_t(4 * s + 2);
        texel[1] = uint8_t(4 * t + 2);
        texel[2] = 0;
      }
    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kTexels, kTexels, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    texture.contextSerial = view->contextSerial;
  }
  glBindTexture(GL_TEXTURE_2D, texture.name);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  return true;
}
