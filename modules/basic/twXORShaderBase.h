#pragma once
// Base of the XOR feedback shaders (ids 12, 13 and 14): shapes inverted onto
// the shown picture, so that drawing one again at the same place takes it
// away without a redraw of the scene.  BeginXOR saves what it changes in
// the shader's own block and EndXOR puts it back; the drawing in between
// goes to the view's shown picture through twFrontBuffer, in white with
// GL_XOR (every channel inverted).
//
// The state word of the moving shapes: 0 takes the shape away (drawn at its
// old place once more), 1 shows it at its new place, 2 moves it (both).

#include "twShaderAdaptor.h"

class twXORShaderBase : public twShaderAdaptor {
protected:
  // noDepth: the shape shows in front of the scene, not only where it
  // passes the depth test.  False when the view shows no picture to draw
  // on (twFrontBuffer::Begin): the shader then draws nothing, calls no
  // EndXOR and leaves its record as it was, state and old place included.
  bool BeginXOR(bool noDepth);
  void EndXOR();

  static bool DrawsOld(int state) { return state != 1; }
  static bool DrawsNew(int state) { return state != 0; }
  // What a shape's state becomes once it is drawn at its new place.
  static constexpr int kMoved = 2;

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
