/*
 * Brackets drawing that inverts pixels of the shown picture: BeginXOR redirects drawing, saves GL
 * state and switches to white XOR, and EndXOR undoes this. The saved values live in the object and
 * hold one set, so the two calls must alternate and cannot nest.
 */
#include "twXORShaderBase.h"

#include "twFrontBuffer.h"

#include <GL/gl.h>

bool twXORShaderBase::BeginXOR(bool noDepth)
{
  // First: it makes the view's context current, whose state is saved next.
  if (!twFrontBuffer::Begin(GetDisplayMgr(), &saved_draw_buffer_))
    return false;
  saved_color_material_ = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
  glGetFloatv(GL_CURRENT_COLOR, saved_color_);
  // BeginXOR changes neither width nor point size; they are saved so that the shape drawn in
  // between may.
  glGetFloatv(GL_LINE_WIDTH, &saved_line_width_);
  glGetFloatv(GL_POINT_SIZE, &saved_point_size_);
  GLboolean mask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  saved_depth_mask_ = mask == GL_TRUE;
  saved_depth_test_ = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  saved_lighting_ = glIsEnabled(GL_LIGHTING) == GL_TRUE;

  glEnable(GL_COLOR_MATERIAL);
  glColor3f(1.0f, 1.0f, 1.0f);
  if (noDepth)
    glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDepthMask(GL_FALSE);
  glEnable(GL_COLOR_LOGIC_OP);
  glLogicOp(GL_XOR);
  return true;
}

void twXORShaderBase::EndXOR()
{
  // Goes off before glColor4fv below, so that restoring the colour does not write into the current
  // material.
  if (!saved_color_material_)
    glDisable(GL_COLOR_MATERIAL);
  twFrontBuffer::End(GetDisplayMgr(), static_cast<unsigned>(saved_draw_buffer_));
  glDisable(GL_COLOR_LOGIC_OP);
  if (saved_depth_test_)
    glEnable(GL_DEPTH_TEST);
  if (saved_lighting_)
    glEnable(GL_LIGHTING);
  glDepthMask(saved_depth_mask_ ? GL_TRUE : GL_FALSE);
  glColor4fv(saved_color_);
  glLineWidth(saved_line_width_);
  glPointSize(saved_point_size_);
  glFinish();
}
