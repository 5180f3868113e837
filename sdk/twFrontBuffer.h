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
// (KeepFrame), and a front drawing draws that copy into the back buffer,
// adds the overlay on top, keeps the result as the new copy and swaps.  XOR
// shapes therefore work on a window exactly as on a front buffer: drawn
// twice, they leave the shown pixels as they were.
//
// The copy lives in the active view's record (twShaderDataContext).  The
// calls are made with the view's context current, from the thread that
// draws, never in the middle of a frame: on a window, End swaps.

class twDisplayMgr;
class twShaderDataContext;

class twFrontBuffer {
public:
  // Makes the draws that follow go onto the active view's shown picture.
  static void Begin(twDisplayMgr* display);
  // Shows them, then sets the draw buffer to `drawBuffer` (GL_BACK, or what
  // the caller found before Begin).
  static void End(twDisplayMgr* display, unsigned drawBuffer);
  // Called by the frame swap right before a window's buffers are swapped:
  // the finished back buffer becomes the copy that front drawing starts
  // from.  Offscreen views need no copy.
  static void KeepFrame(twDisplayMgr* display);
  // A view whose context is new: the copy's texture went with the old one.
  static void Forget(twShaderDataContext* view);
};
