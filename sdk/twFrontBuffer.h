#pragma once
// Drawing that shows at once, between frames and without redrawing the
// scene: XOR rubber bands, the progress bar, live feedback of the tools.
// Every such overlay goes through here, so that it lands on the picture the
// view shows whatever surface the view has.
//
// An offscreen view (a pbuffer) has one colour buffer that GL_FRONT and
// GL_BACK both name: the overlay is drawn into GL_FRONT.  A window cannot do
// that: the front buffer that llvmpipe gives an EGL window surface on X11 is
// not the swapped frame but a buffer of its own, left from the last front
// drawing (black at first), and flushing it replaces the whole window with
// it.  So on a window the frame swap keeps a copy of every frame it shows
// (FinishFrame), and a front drawing draws that copy into the back buffer,
// adds the overlay on top, keeps the result as the new copy and swaps.  XOR
// shapes therefore work on a window exactly as on a front buffer: drawn
// twice, they leave the shown pixels as they were.
//
// The drawing goes to the active view, whose context Begin makes current:
// the thread that draws calls it, never in the middle of a frame (on a
// window, End swaps).
//
// A frame replaces the whole picture, and with it every XOR shape on it.
// A tool that leaves a shape on the screen between its draws therefore
// notes ShownFrame() right after each draw of the shape; when ShownFrame()
// answers something else at its next draw, a frame came in between (a
// queued redraw, a resize, a redraw asked for by anyone) and the shape is
// gone: the tool shows it anew (state 1) instead of moving (2) or erasing
// (0) it, which would XOR the old shape back onto the new picture.

#include <cstdint>

class twDisplayMgr;
class twShaderDataContext;

class twFrontBuffer {
public:
  // The picture a view shows: the view and the number of frames it has
  // finished.
  struct Shown {
    int view = -1;
    uint32_t frame = 0;
    bool operator==(const Shown&) const = default;
  };

  // Makes the active view's context current and the draws that follow go
  // onto the picture the view shows.  Answers false, having changed
  // nothing, when there is nothing to draw on: no active view, a view
  // without area or context, a context that cannot be made current, or a
  // window that shows no kept frame of its present size (before its first
  // frame, after a resize), where the overlay would be drawn over an
  // undefined back buffer and swapped to the screen.  The caller then draws
  // nothing and leaves its record as it was.  `drawBuffer`, when given,
  // receives the draw buffer found, for End.
  static bool Begin(twDisplayMgr* display, int* drawBuffer = nullptr);
  // After a Begin that answered true: shows the draws, then sets the draw
  // buffer to `drawBuffer` (GL_BACK, or what Begin found).
  static void End(twDisplayMgr* display, unsigned drawBuffer);
  // The end of every frame of the active view, by the frame swap: on a
  // window with `swap`, the finished back buffer becomes the copy that
  // front drawing starts from and is swapped to the screen.  Counts the
  // frame wherever the picture changed (offscreen always; a window only
  // when swapped).
  static void FinishFrame(twDisplayMgr* display, bool swap);
  // A view whose context is gone or new: the copy's texture went with the
  // old one.
  static void Forget(twShaderDataContext* view);
  // What the active view shows now; see the rule above.
  static Shown ShownFrame(twDisplayMgr* display);
  // The picture the active view shows, as RGBA bytes of the view's width x
  // height, bottom row first, into `rgba`: an offscreen view's one colour
  // buffer, or on a window the kept copy of its last shown frame (the
  // window's own front buffer is not that picture, see above).  Makes the
  // view's context current.  False, nothing written, where nothing is
  // shown that could be read: no active view with area and context, or a
  // window without a kept frame of its present size.  The caller's read
  // and pack state are left as they were.
  static bool ReadShownPicture(twDisplayMgr* display, unsigned char* rgba);
};
