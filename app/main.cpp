// Corvane, the desktop program.
#include "CCorvaneApp.h"
#include "CKernelCalls.h"
#include "CUserDialogs.h"

#include <QApplication>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The kernel draws through an X11 window with 8-bit colour channels; a
// screen that cannot give it one is refused before anything else starts.
// Empty when the display is usable, else the reason; `opened` tells whether
// an X display could be reached at all (a message box can then be shown).
QString CheckDisplay(bool& opened)
{
  opened = false;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name)
    return "Corvane needs an X display, and DISPLAY is not set.";
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return QString("The X display \"%1\" could not be opened.").arg(name);
  opened = true;
  const int depth = DefaultDepth(display, DefaultScreen(display));
  XCloseDisplay(display);
  if (depth < 24)
    return QString("The screen of display \"%1\" has %2-bit colour; Corvane needs 24-bit colour.").arg(name).arg(depth);
  return {};
}

}  // namespace

int main(int argc, char** argv)
{
  bool opened = false;
  const QString unusable = CheckDisplay(opened);
  if (!unusable.isEmpty()) {
    std::fprintf(stderr, "Corvane: %s\n", unusable.toLocal8Bit().constData());
    if (opened) {
      qputenv("QT_QPA_PLATFORM", "xcb");
      QApplication qt(argc, argv);
      CUserDialogs::Current().Report(nullptr, unusable);
    }
    return 1;
  }

  // The 3D view hands the kernel an X11 display and window.
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication qt(argc, argv);
  QApplication::setOrganizationName("Tarnwick");
  QApplication::setApplicationName("Corvane");
  // Qt has taken its own options out of the arguments by now.
  bool showSplash = true;
  QStringList files;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--no-splash")
      showSplash = false;
    else
      files << arguments[i];
  }
  CCorvaneApp app(CKernelCalls::Real());
  if (!app.InitInstance(showSplash, files))
    return 1;
  const int code = qt.exec();
  app.Shutdown();
  return app.ExitCode().value_or(code);
}
