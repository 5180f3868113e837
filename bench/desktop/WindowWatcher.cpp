/*
 * Finds a program's window on an X server and turns what the screen shows of it into a hash and,
 * on request, into pixels. The constructor opens the connection and, where it can, a shared memory
 * segment; display_ must be set before FindWindow() or Grab() is called. FindWindow() searches the
 * window tree through Consider(), while Grab() clips the window to the screen, gets an image from
 * Read() and hashes it row by row. A window that vanishes meanwhile makes these calls fail without
 * ending the process.
 */
#include "WindowWatcher.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#if TW_HAVE_XSHM
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Windows vanish between a query and the next request whenever a program
// closes a splash or a dialog: such errors are expected and only mean "no
// picture this time", never the end of the run.  Counted for the one
// request whose failure does matter, attaching the shared memory.
unsigned long theErrorCount = 0;
int IgnoreError(Display*, XErrorEvent*)
{
  ++theErrorCount;
  return 0;
}

// 64-bit words mixed by multiply and shift: fast enough to hash a whole
// screen every few milliseconds, and a change of any colour bit shows.
uint64_t HashRow(uint64_t hash, const unsigned char* row, size_t bytes, uint64_t mask)
{
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, row + i, 8);
    hash = (hash ^ (word & mask)) * 0x9E3779B97F4A7C15ull;
    // Multiplying carries a change only towards the higher bits; the shift brings it back down to
    // the lower ones.
    hash ^= hash >> 29;
  }
  for (; i < bytes; ++i)
    hash = (hash ^ row[i]) * 0x100000001B3ull;
  return hash;
}

}  // namespace

WindowWatcher::WindowWatcher(const std::string& display_name)
{
  display_ = XOpenDisplay(display_name.c_str());
  if (!display_)
    return;
  // Xlib keeps one handler for the whole process, so this one also receives the errors of other
  // connections.
  XSetErrorHandler(IgnoreError);
  net_wm_pid_ = XInternAtom(display_, "_NET_WM_PID", False);

#if TW_HAVE_XSHM
  // One segment as large as the screen serves every grab.
  if (!XShmQueryExtension(display_))
    return;
  Screen* screen = DefaultScreenOfDisplay(display_);
  // Grab() clips to the screen, so no read needs more than this: 1920 x 1080 pixels of 4 bytes
  // take 8294400 bytes.
  const size_t bytes = static_cast<size_t>(WidthOfScreen(screen)) * HeightOfScreen(screen) * 4;
  shared_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shared_.shmid < 0)
    return;
  shared_.shmaddr = static_cast<char*>(shmat(shared_.shmid, nullptr, 0));
  shared_.readOnly = False;
  const unsigned long errors_before = theErrorCount;
  if (shared_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &shared_)) {
    // XShmAttach returns before the server has answered. The sync brings in a refusal, if there is
    // one, so that the error count can be compared.
    XSync(display_, False);
    has_shared_ = theErrorCount == errors_before;
  }
  // Marked for removal now: it goes when both sides have let go, even if this process dies.
  shmctl(shared_.shmid, IPC_RMID, nullptr);
  // The destructor unmaps only when has_shared_ is set, so a failed attach is undone here.
  if (!has_shared_ && shared_.shmaddr != reinterpret_cast<char*>(-1))
    shmdt(shared_.shmaddr);
#endif
}

WindowWatcher::~WindowWatcher()
{
  if (!display_)
    return;
#if TW_HAVE_XSHM
  if (has_shared_) {
    XShmDetach(display_, &shared_);
    // The server lets go of the segment before this side unmaps it.
    XSync(display_, False);
    shmdt(shared_.shmaddr);
  }
#endif
  XCloseDisplay(display_);
}

XImage* WindowWatcher::Read(Window root, int x, int y, int width, int height)
{
  if (!has_shared_)
    return XGetImage(display_, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                     ZPixmap);
#if TW_HAVE_XSHM
  Screen* screen = DefaultScreenOfDisplay(display_);
  // The image's data is the shared segment itself, so the next Read() overwrites the picture, and
  // destroying the image leaves the segment in place. The caller owns the image and must be done
  // with it before reading again.
  XImage* image = XShmCreateImage(display_, DefaultVisualOfScreen(screen), static_cast<unsigned>(DefaultDepthOfScreen(screen)),
                                  ZPixmap, shared_.shmaddr, &shared_, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
  if (!image)
    return nullptr;
  if (!XShmGetImage(display_, root, image, x, y, AllPlanes)) {
    XDestroyImage(image);
    return nullptr;
  }
  return image;
#else
  return nullptr;
#endif
}

Window WindowWatcher::FindWindow(const std::function<bool(pid_t)>& owns, const std::string& title)
{
  Window best = 0;
  long best_area = 0;
  Consider(DefaultRootWindow(display_), owns, title, 0, best, best_area);
  return best;
}

void WindowWatcher::Consider(Window under, const std::function<bool(pid_t)>& owns, const std::string& title, int depth,
                             Window& best, long& best_area)
{
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  // Fails when the window has gone since it was listed; what was found so far stays in best.
  if (!XQueryTree(display_, under, &root, &parent, &children, &count))
    return;
  std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
  for (unsigned int i = 0; i < count; ++i) {
    const Window child = children[i];
    XWindowAttributes attributes;
    // Windows that are unmapped, or lie inside an unmapped one, and input-only windows have no
    // picture to read.
    if (!XGetWindowAttributes(display_, child, &attributes) || attributes.map_state != IsViewable ||
        attributes.c_class != InputOutput)
      continue;

    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool has_pid = false, mine = false;
    if (XGetWindowProperty(display_, child, net_wm_pid_, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
      if (format == 32 && items == 1) {
        has_pid = true;
        // Xlib hands out 32-bit property items as longs, 8 bytes each on 64-bit Linux, hence the
        // cast to unsigned long and not to a 32-bit type.
        mine = owns(static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)));
      }
      XFree(data);
    }
    // The title is a fallback only: a window that carries another program's id is not taken, even
    // if its name matches.
    if (!has_pid) {
      char* name = nullptr;
      if (XFetchName(display_, child, &name) && name) {
        // strstr finds an empty string in every name, so an empty title has to be ruled out first.
        mine = !title.empty() && std::strstr(name, title.c_str()) != nullptr;
        XFree(name);
      } else if (depth == 0) {
        // A window manager's frame: the program's window is inside it.
        Consider(child, owns, title, depth + 1, best, best_area);
        // The frame itself is no candidate; its children have already been weighed into best. The
        // depth test keeps the search to this one extra level.
        continue;
      }
    }
    const long area = static_cast<long>(attributes.width) * attributes.height;
    // A 400 x 300 splash (120000) gives way to a 1280 x 800 main window (1024000). Of two equal
    // areas the first one listed stays.
    if (mine && area > best_area) {
      best = child;
      best_area = area;
    }
  }
}

bool WindowWatcher::Grab(Window window, Picture& picture, std::vector<uint32_t>* pixels)
{
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
    return false;
  // Only the part on the screen can be read; a window reaching past the
  // edge would fail whole.
  int x = 0, y = 0;
  Window unused = 0;
  if (!XTranslateCoordinates(display_, window, attributes.root, 0, 0, &x, &y, &unused))
    return false;
  const int screen_width = WidthOfScreen(attributes.screen), screen_height = HeightOfScreen(attributes.screen);
  // These are window coordinates: for a window 800 wide at x = -30 on a 1920 screen, left is 30
  // and right is min(800, 1950) = 800, so 770 columns are read from screen column 0.
  const int left = std::max(0, -x), top = std::max(0, -y);
  const int right = std::min(attributes.width, screen_width - x);
  const int bottom = std::min(attributes.height, screen_height - y);
  // The window lies wholly outside the screen.
  if (right <= left || bottom <= top)
    return false;
  const int width = right - left, height = bottom - top;

  XImage* image = Read(attributes.root, x + left, y + top, width, height);
  if (!image)
    return false;
  const auto destroy = [](XImage* done) { XDestroyImage(done); };
  std::unique_ptr<XImage, decltype(destroy)> owned(image, destroy);

  // The padding byte of a 32-bit pixel is whatever the server left there.
  const uint64_t colour = image->red_mask | image->green_mask | image->blue_mask;
  // A 64-bit word holds two such pixels, so the mask is doubled: 0x00FFFFFF becomes
  // 0x00FFFFFF00FFFFFF.
  const uint64_t mask = image->bits_per_pixel == 32 ? (colour | colour << 32) : ~0ull;
  // Lines may be padded at the end, so the hash covers row_bytes while the step from row to row is
  // bytes_per_line.
  const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(image->bits_per_pixel) / 8;
  uint64_t hash = 0xCBF29CE484222325ull;
  for (int row = 0; row < height; ++row)
    hash = HashRow(hash, reinterpret_cast<const unsigned char*>(image->data) + static_cast<size_t>(row) * image->bytes_per_line,
                   row_bytes, mask);
  // Set only once the read has worked; after a false return the caller's picture is unchanged.
  picture = {window, width, height, hash};

  if (pixels) {
    pixels->resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) {
        const unsigned long value = XGetPixel(image, column, row);
        // Shifts the value by the number of zero bits below the mask and keeps 8 bits, which
        // counts on channels eight bits wide: mask 0xFF00 gives shift 8, and 0x123456 yields 0x34.
        const auto channel = [value](unsigned long channel_mask) {
          int shift = 0;
          while (channel_mask && !(channel_mask & 1)) {
            channel_mask >>= 1;
            ++shift;
          }
          return static_cast<uint32_t>((value >> shift) & 0xFF);
        };
        (*pixels)[static_cast<size_t>(row) * width + column] =
            channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
      }
  }
  return true;
}

bool WindowWatcher::WritePpm(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file)
    return false;
  std::fprintf(file.get(), "P6\n%d %d\n255\n", width, height);
  // PPM wants three bytes a pixel in the order red, green, blue, so 0x123456 goes out as 12 34 56.
  // `pixels` must hold at least width * height values, row after row, as Grab() fills them.
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t value = pixels[static_cast<size_t>(y) * width + x];
      row[x * 3] = static_cast<unsigned char>(value >> 16);
      row[x * 3 + 1] = static_cast<unsigned char>(value >> 8);
      row[x * 3 + 2] = static_cast<unsigned char>(value);
    }
    if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size())
      return false;
  }
  return true;
}
