#pragma once
// A real X11 window for the tests that show a view on one (under Xvfb:
// ctest starts them through xvfb-run), and what the X server shows of it.
// Xlib stays out of this header: its macros (None, Bool, Status) clash
// with the test framework's names, so a test that needs Xlib itself
// includes it last.

#include "Picture.h"

#include <cstdint>

struct _XDisplay;

class X11Window {
public:
  // The program's one X connection (nullptr without an X server), as a
  // desktop program keeps one for its life: the kernel initialises its GL
  // display for a connection once and keeps it, so it is never closed
  // under it.
  static _XDisplay* Connection();

  // Maps a window of the size at (x, y) on the screen, its background
  // 0xRRGGBB, on the program's connection, and waits until the server has
  // mapped it: drawing before that would be lost.  Nothing without an X
  // server.
  X11Window(int width, int height, int x = 0, int y = 0, unsigned long background = 0);
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  bool mapped() const { return id_ != 0; }
  // The connection and the window, as a host passes them to the kernel.
  _XDisplay* display() const { return x_; }
  uintptr_t id() const { return id_; }
  void* device() const { return x_; }

  // Resizes it as a user would, and waits until the server has done it.
  void Resize(int width, int height);
  // The lower left width x height of what the server shows of it, rows
  // from the bottom as GL counts them; an empty picture when the server
  // gives none.
  Picture Shown(int width, int height) const;

private:
  _XDisplay* x_ = nullptr;
  uintptr_t id_ = 0;
};
