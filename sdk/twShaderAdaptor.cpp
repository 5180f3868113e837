#include "twShaderAdaptor.h"

#include "twApp.h"

#include <GL/gl.h>

#include <initializer_list>

twDisplayMgr* twShaderAdaptor::GetDisplayMgr() { return app_ ? app_->GetDisplayMgr() : nullptr; }

void twShaderAdaptor::BeginOverlay(bool depth_test)
{
  saved_lighting_ = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  saved_depth_test_ = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  saved_color_material_ = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
  glGetFloatv(GL_LINE_WIDTH, &saved_line_width_);
  GLboolean mask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  saved_depth_mask_ = mask;

  glEnable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glDepthMask(GL_FALSE);
  if (depth_test)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
}

void twShaderAdaptor::EndOverlay()
{
  if (saved_lighting_)
    glEnable(GL_LIGHTING);
  // Restore the depth test both ways: an overlay drawn without it must not
  // leave the scene's depth test switched off.
  if (saved_depth_test_)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  if (!saved_color_material_)
    glDisable(GL_COLOR_MATERIAL);
  glLineWidth(saved_line_width_);
  glDepthMask(saved_depth_mask_ ? GL_TRUE : GL_FALSE);
  glFinish();
}

void twShaderAdaptor::DrawWireBox(const twBox3d& box)
{
  const float x0 = static_cast<float>(box.min.x), y0 = static_cast<float>(box.min.y),
              z0 = static_cast<float>(box.min.z);
  const float x1 = static_cast<float>(box.max.x), y1 = static_cast<float>(box.max.y),
              z1 = static_cast<float>(box.max.z);
  glBegin(GL_LINES);
  for (const float z : {z0, z1}) {
    glVertex3f(x0, y0, z), glVertex3f(x1, y0, z);
    glVertex3f(x1, y0, z), glVertex3f(x1, y1, z);
    glVertex3f(x1, y1, z), glVertex3f(x0, y1, z);
    glVertex3f(x0, y1, z), glVertex3f(x0, y0, z);
  }
  glVertex3f(x0, y0, z0), glVertex3f(x0, y0, z1);
  glVertex3f(x1, y0, z0), glVertex3f(x1, y0, z1);
  glVertex3f(x1, y1, z0), glVertex3f(x1, y1, z1);
  glVertex3f(x0, y1, z0), glVertex3f(x0, y1, z1);
  glEnd();
}
