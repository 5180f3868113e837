/*
 * Opens a window on a shared Xlib connection, blocks on the event queue until the server confirms
 * the mapping or a new size, and copies the server's pixels into a bottom-up RGB picture.
 */
#include "X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

_XDisplay* X11Window::Connection()
{
  static Display* x = XOpenDisplay(nullptr);
  return x;
}

X11Window::X11Window(int width, int height, int x, int y, unsigned long background) : x_(Connection())
{
  if (!x_)
    return;
  const Window window = XCreateSimpleWindow(x_, DefaultRootWindow(x_), x, y, width, height, 0, 0, background);
  // Selected before the mapping request: without this mask the server would send no MapNotify, and
  // the loop below would wait forever.
  XSelectInput(x_, window, StructureNotifyMask);
  XMapRaised(x_, window);
  for (XEvent event;;) {
    XNextEvent(x_, &event);
    if (event.type == MapNotify && event.xmap.window == window)
      break;
  }
  XSync(x_, False);
  id_ = window;
}

X11Window::~X11Window()
{
  if (id_)
    XDestroyWindow(x_, id_);
}

void X11Window::Resize(int width, int height)
{
  XResizeWindow(x_, id_, width, height);
  for (XEvent event;;) {
    XNextEvent(x_, &event);
    if (event.type == ConfigureNotify && event.xconfigure.window == id_ && event.xconfigure.width == width &&
        event.xconfigure.height == height)
      break;
  }
}

Picture X11Window::Shown(int width, int height) const
{
  XSync(x_, False);
  XImage* image = XGetImage(x_, id_, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image)
    return {};
  Picture picture{width, height, std::vector<uint8_t>(size_t(width) * height * 3, 0)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // X rows run from the top, so at height 120 output row 0 reads X row 119. The pixel is taken
      // as 0xRRGGBB, and each cast keeps only the low byte.
      const unsigned long p = XGetPixel(image, x, height - 1 - y);
      uint8_t* rgb = &picture.rgb[(size_t(y) * width + x) * 3];
      rgb[0] = uint8_t(p >> 16);
      rgb[1] = uint8_t(p >> 8);
      rgb[2] = uint8_t(p);
    }
  XDestroyImage(image);
  return picture;
}
