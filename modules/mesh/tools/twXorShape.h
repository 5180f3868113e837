#pragma once
// twXorShape: one XOR shape that a tool keeps on the screen between frames
// (a rubber band, a rubber line, a hover cross), drawn straight into the
// picture the active view shows so that a moving mouse redraws no scene.
//
// An XOR shape is taken away by drawing it once more at the same place.
// That is only right while the picture it was drawn on is still shown: a
// frame (a queued redraw, a resize, anyone's redraw) replaces the picture
// and the shape with it, and an erase or a move would then XOR the old
// shape back onto the new picture.  So the shape notes which picture it was
// drawn on (twFrontBuffer::ShownFrame) at every draw, and treats a shape
// whose picture has gone as not shown: a move shows it anew, an erase draws
// nothing.  One stamp per record: two records drawn together still each
// keep their own.
//
// The shape does not own its record: the record stays the tool's, which
// sets its figure and places; the shape sets only the record's state word
// and `drawn`.  It works with the records of the XOR overlay shader
// (twShaderDataBasicXOR) and of the XOR cross shader
// (twShaderDataCrossXOR), and draws through the shader the record names.

#include "twFrontBuffer.h"

#include <cstdint>

class twDisplayMgr;
class twShaderData;
class twShaderDataBasicXOR;
class twShaderDataCrossXOR;

class twXorShape {
public:
  explicit twXorShape(twShaderDataBasicXOR& record);
  explicit twXorShape(twShaderDataCrossXOR& record);
  // Bound to a record of its owner: a copy would draw the owner's record.
  twXorShape(const twXorShape&) = delete;
  twXorShape& operator=(const twXorShape&) = delete;

  // Shows the shape at its new place, leaving any shape drawn earlier
  // where it is.  The shape counts as shown afterwards also when the
  // shader found no picture to draw on: the picture noted with it then
  // tells the next erase that there is nothing to take away.  Nothing
  // happens, and nothing is noted, without the record's shader.
  void Draw(twDisplayMgr* display, int arg = 0);
  // Moves the shape from its old place to its new one while it is shown;
  // a shape not shown (never drawn, erased, or taken away by a frame) is
  // shown anew instead.
  void Move(twDisplayMgr* display, int arg = 0);
  // Takes the shape off the picture when it is still shown there; either
  // way it counts as not shown afterwards.
  void Erase(twDisplayMgr* display, int arg = 0);
  // Whether the shape drawn last is on the picture the view shows now.
  bool OnScreen(twDisplayMgr* display) const;
  // The shape counts as not shown, drawing nothing: for a picture the
  // owner has just replaced itself.
  void Forget();

private:
  void DrawIn(twDisplayMgr* display, int32_t state, int arg);

  twShaderData& record_;
  int32_t& state_;
  bool& drawn_;
  twFrontBuffer::Shown picture_;
};
