#pragma once
// Base of the XOR feedback shaders (ids 12, 13 and 14): shapes inverted onto
// the shown picture, so that drawing one again at the same place takes it
// away without a redraw of the scene.  BeginXOR saves what it changes in
// the shader's own block and EndXOR puts it back; the drawing in between
// goes to the view's shown picture through twFrontBuffer, in white with
// GL_XOR (every channel inverted).

#include "twShaderAdaptor.h"

class twXORShaderBase : public twShaderAdaptor {
protected:
  // noDepth: the shape shows in front of the scene, not only where it
  // passes the depth test.
  void BeginXOR(bool noDepth);
  void EndXOR();

private:
  bool saved_depth_mask_ = true;
  bool saved_depth_test_ = false;
  bool saved_lighting_ = false;
  bool saved_color_material_ = false;
  float saved_color_[4] = {1, 1, 1, 1};
  float saved_line_width_ = 1.0f;
  float saved_point_size_ = 1.0f;
  int saved_draw_buffer_ = 0;
};
