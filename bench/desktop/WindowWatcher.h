#pragma once
// Watches the screen of one X server for the window of one program and
// reads its picture.  The program's window is the largest viewable
// top-level window whose _NET_WM_PID belongs to the program (or, for a
// window without that property, whose name holds the program's title).
// Pictures are compared by a hash of their pixels together with the window
// and its size: a splash and a main window never count as one picture.
// The pixels are read from the screen where the window shows (what a user
// sees there), through shared memory when the server offers it: a picture
// of several megabytes through the socket takes many times longer on a
// busy machine, and the time of a grab is the resolution of the figures.

#include <X11/Xlib.h>
#if TW_HAVE_XSHM
#include <X11/extensions/XShm.h>
#endif

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class WindowWatcher {
public:
  struct Picture {
    Window window = 0;
    int width = 0, height = 0;
    uint64_t hash = 0;

    bool operator==(const Picture&) const = default;
  };

  // Opens its own connection to `display_name`; Ok() tells whether it did.
  explicit WindowWatcher(const std::string& display_name);
  WindowWatcher(const WindowWatcher&) = delete;
  WindowWatcher& operator=(const WindowWatcher&) = delete;
  ~WindowWatcher();

  bool Ok() const { return display_ != nullptr; }
  Display* Connection() const { return display_; }

  // The program's window now, or 0.  `owns` says whether a process id
  // belongs to the program; `title` is matched in windows without one.
  Window FindWindow(const std::function<bool(pid_t)>& owns, const std::string& title);

  // Reads the on-screen part of `window`.  False when the window went away
  // or cannot be read (not viewable).  When `pixels` is given it receives
  // the picture as rows of 0xRRGGBB.
  bool Grab(Window window, Picture& picture, std::vector<uint32_t>* pixels = nullptr);

  // Writes 0xRRGGBB rows as a binary PPM, for looking at a settled picture.
  static bool WritePpm(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

private:
  // Looks at the viewable children of `under` for the largest window of the
  // program; a child without id and name (a manager's frame) is looked into.
  void Consider(Window under, const std::function<bool(pid_t)>& owns, const std::string& title, int depth,
                Window& best, long& best_area);

  XImage* Read(Window root, int x, int y, int width, int height);

  Display* display_ = nullptr;
  Atom net_wm_pid_ = 0;
  bool has_shared_ = false;
#if TW_HAVE_XSHM
  XShmSegmentInfo shared_{};
#endif
};
