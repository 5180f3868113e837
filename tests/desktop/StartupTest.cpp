// The program itself, build/bin/Corvane, started as a process on the test's
// virtual X server with private settings: it maps its window, the kernel
// draws its background into the view, a window close ends it with code 0
// after it stored its layout, and the next start puts that layout back.
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <sys/select.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
// Only a bound on a program that never shows up; no check depends on it.
constexpr auto kPatience = std::chrono::seconds(90);

std::string WindowName(Display* display, Window window)
{
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  if (name.empty()) {
    char* text = nullptr;
    if (XFetchName(display, window, &text) && text) {
      name = text;
      XFree(text);
    }
  }
  return name;
}

// The viewable top-level window with the title, by a walk of the tree.
Window FindTitled(Display* display, Window parent, const std::string& title)
{
  Window root = 0, up = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count))
    return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    const std::string name = WindowName(display, children[i]);
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
        name == title)
      found = children[i];
    else if (name.empty())
      // A window manager's frame around the program's window; the
      // program's own children are not top-level windows.
      found = FindTitled(display, children[i], title);
  }
  if (children)
    XFree(children);
  return found;
}

// The test waits on what the X server tells: windows created, mapped,
// resized, retitled and destroyed, and, through the damage extension, the
// pixels drawn into them.  Every window is watched from its creation on, so
// each change a wait looks for wakes it; nothing is polled.
class ServerWatch {
public:
  explicit ServerWatch(Display* display) : display_(display)
  {
    int damageError = 0;
    hasDamage_ = XDamageQueryExtension(display_, &damageEvent_, &damageError);
    // A window may go before the watch reaches it.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Watch(DefaultRootWindow(display_));
    XSync(display_, False);
  }
  bool HasDamage() const { return hasDamage_; }

  // Returns once `done` answers true, asking it again after every event.
  // The patience is only a bound on a program that never shows up.
  bool WaitFor(const std::function<bool()>& done)
  {
    const auto end = Clock::now() + kPatience;
    while (!done()) {
      if (XPending(display_) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count();
        if (left <= 0)
          return false;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display_), &fds);
        timeval bound{left / 1000000, left % 1000000};
        select(ConnectionNumber(display_) + 1, &fds, nullptr, nullptr, &bound);
        continue;
      }
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == CreateNotify)
          Watch(event.xcreatewindow.window);
        else if (event.type == DestroyNotify)
          // The id may come back for a window of the next program.
          watched_.erase(event.xdestroywindow.window);
        else if (hasDamage_ && event.type == damageEvent_ + XDamageNotify)
          // Armed again: the next drawing is told too.
          XDamageSubtract(display_, reinterpret_cast<XDamageNotifyEvent*>(&event)->damage, None, None);
      }
    }
    return true;
  }

private:
  void Watch(Window window)
  {
    if (!watched_.insert(window).second)
      return;
    XSelectInput(display_, window, SubstructureNotifyMask | StructureNotifyMask | PropertyChangeMask);
    if (hasDamage_ && window != DefaultRootWindow(display_))
      XDamageCreate(display_, window, XDamageReportNonEmpty);
    // Children made before the watch came.
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, window, &root, &up, &children, &count)) {
      for (unsigned int i = 0; i < count; ++i)
        Watch(children[i]);
      if (children)
        XFree(children);
    }
  }

  Display* display_;
  bool hasDamage_ = false;
  int damageEvent_ = 0;
  std::set<Window> watched_;
};

// The largest child window: the 3D view, the one native child of the frame.
Window ViewWindow(Display* display, Window frame, XWindowAttributes& view)
{
  Window root = 0, up = 0, *children = nullptr;
  unsigned int count = 0;
  Window best = 0;
  long bestArea = 0;
  if (XQueryTree(display, frame, &root, &up, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
          long(attributes.width) * attributes.height > bestArea) {
        best = children[i];
        bestArea = long(attributes.width) * attributes.height;
        view = attributes;
      }
    }
    if (children)
      XFree(children);
  }
  return best;
}

struct Rgb {
  int r, g, b;
};

Rgb Pixel(XImage* image, int x, int y)
{
  const unsigned long p = XGetPixel(image, x, y);
  return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3; }

// The kernel's default background: a vertical gradient between these two.
const Rgb kGradientA = {23, 118, 200};
const Rgb kGradientB = {0, 54, 88};

// The scan page's home view looks across the floor grid, whose lines cross
// the top and bottom rows: some pixel of each row between the lines shows
// the gradient's end colour.
bool ShowsTheBackground(Display* display, Window view, const XWindowAttributes& size)
{
  XImage* image = XGetImage(display, view, 0, 0, size.width, size.height, AllPlanes, ZPixmap);
  if (!image)
    return false;
  const auto rowShows = [&](int y, Rgb colour) {
    for (int x = 0; x < size.width; ++x)
      if (Near(Pixel(image, x, y), colour))
        return true;
    return false;
  };
  const int top = 1, bottom = size.height - 2;
  const bool shown = (rowShows(top, kGradientA) && rowShows(bottom, kGradientB)) ||
                     (rowShows(top, kGradientB) && rowShows(bottom, kGradientA));
  XDestroyImage(image);
  return shown;
}

void Close(Display* display, Window window)
{
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT
private slots:
  void StartsDrawsClosesAndComesBackAsLeft();
  void RefusesADisplayItCannotDrawOn();
};

void StartupTest::StartsDrawsClosesAndComesBackAsLeft()
{
  Display* display = XOpenDisplay(nullptr);
  QVERIFY(display);
  QVERIFY(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
  const QString settingsFile = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tarnwick/Corvane.conf";
  QVERIFY(!QFile::exists(settingsFile));
  ServerWatch server(display);
  QVERIFY(server.HasDamage());

  QProcess first;
  first.setProcessChannelMode(QProcess::MergedChannels);
  first.start(TW_TEST_BIN_DIR "/Corvane", {"--no-splash"});
  QVERIFY(first.waitForStarted());
  Window frame = 0;
  QVERIFY(server.WaitFor([&] { return (frame = FindTitled(display, DefaultRootWindow(display), "Corvane")) != 0; }));

  XWindowAttributes view = {};
  Window viewWindow = 0;
  QVERIFY(server.WaitFor([&] {
    viewWindow = ViewWindow(display, frame, view);
    return viewWindow && ShowsTheBackground(display, viewWindow, view);
  }));

  // A size of the user's, to find again at the next start.
  XResizeWindow(display, frame, 1111, 777);
  XFlush(display);
  QVERIFY(server.WaitFor([&] {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, frame, &attributes) && attributes.width == 1111 && attributes.height == 777;
  }));

  Close(display, frame);
  QVERIFY(first.waitForFinished(int(std::chrono::milliseconds(kPatience).count())));
  const QByteArray output = first.readAll();
  QCOMPARE(first.exitStatus(), QProcess::NormalExit);
  QVERIFY2(first.exitCode() == 0, output.constData());
  QVERIFY2(output.contains("twi kernel 4060401 started"), output.constData());

  QVERIFY(QFile::exists(settingsFile));
  {
    QSettings settings("Tarnwick", "Corvane");
    QVERIFY(!settings.value("CommandBars").toByteArray().isEmpty());
    QVERIFY(!settings.value("NormalLayout").toByteArray().isEmpty());
  }

  QProcess second;
  second.setProcessChannelMode(QProcess::MergedChannels);
  second.start(TW_TEST_BIN_DIR "/Corvane", {"--no-splash"});
  QVERIFY(second.waitForStarted());
  QVERIFY(server.WaitFor([&] { return (frame = FindTitled(display, DefaultRootWindow(display), "Corvane")) != 0; }));
  // The size comes back (the window may map before it is set).
  XWindowAttributes restored = {};
  const bool sized = server.WaitFor([&] {
    return XGetWindowAttributes(display, frame, &restored) && restored.width == 1111 && restored.height == 777;
  });
  QVERIFY2(sized, qPrintable(QString("%1 x %2").arg(restored.width).arg(restored.height)));
  QVERIFY(server.WaitFor([&] {
    viewWindow = ViewWindow(display, frame, view);
    return viewWindow && ShowsTheBackground(display, viewWindow, view);
  }));
  Close(display, frame);
  QVERIFY(second.waitForFinished(int(std::chrono::milliseconds(kPatience).count())));
  QCOMPARE(second.exitCode(), 0);
  XCloseDisplay(display);
}

void StartupTest::RefusesADisplayItCannotDrawOn()
{
  // No display at all: the reason on standard error.
  QProcess bare;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  bare.setProcessEnvironment(environment);
  bare.start(TW_TEST_BIN_DIR "/Corvane", {"--no-splash"});
  QVERIFY(bare.waitForFinished(int(std::chrono::milliseconds(kPatience).count())));
  QCOMPARE(bare.exitCode(), 1);
  QVERIFY(bare.readAllStandardError().contains("DISPLAY is not set"));

  // A 16-bit screen of a second virtual server: the reason in a message
  // box, which the user closes, then the end with code 1.
  QProcess shallow;
  shallow.setProcessChannelMode(QProcess::MergedChannels);
  shallow.start("xvfb-run", {"-a", "-s", "-screen 0 640x480x16", "sh", "-c",
                             "echo \"display=$DISPLAY auth=$XAUTHORITY\"; exec \"$0\" --no-splash",
                             TW_TEST_BIN_DIR "/Corvane"});
  QVERIFY(shallow.waitForStarted());
  QByteArray output, line;
  const auto end = Clock::now() + kPatience;
  while (!line.startsWith("display=") && Clock::now() < end) {
    if (!shallow.canReadLine() && !shallow.waitForReadyRead(1000))
      continue;
    const QByteArray read = shallow.readLine();
    output += read;
    line = read.trimmed();
  }
  QVERIFY2(line.startsWith("display="), output.constData());
  const QByteArray name = line.mid(8, line.indexOf(' ') - 8);
  qputenv("XAUTHORITY", line.mid(line.indexOf("auth=") + 5));
  Display* display = XOpenDisplay(name.constData());
  QVERIFY2(display, name.constData());
  QCOMPARE(DefaultDepth(display, DefaultScreen(display)), 16);
  ServerWatch server(display);
  Window box = 0;
  QVERIFY(server.WaitFor([&] {
    return (box = FindTitled(display, DefaultRootWindow(display), "Ostrel Corvane")) != 0;
  }));
  Close(display, box);
  XCloseDisplay(display);
  QVERIFY(shallow.waitForFinished(int(std::chrono::milliseconds(kPatience).count())));
  output += shallow.readAll();
  QCOMPARE(shallow.exitCode(), 1);
  QVERIFY2(output.contains("16-bit colour"), output.constData());
}

QTEST_GUILESS_MAIN(StartupTest)
#include "StartupTest.moc"
