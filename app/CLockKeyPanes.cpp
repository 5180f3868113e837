#include "CLockKeyPanes.h"

#include "CCommandTable.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>

#include <map>
#include <string>

namespace {

// String ids of the panes' texts ("CAP", "NUM", "SCRL").
constexpr int kPaneStrings[3] = {59137, 59138, 59139};
// The X keyboard's names of the matching indicators.
constexpr const char* kIndicatorNames[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
constexpr int kPollMilliseconds = 500;

bool IndicatorOn(const char* name);

}  // namespace

CLockKeyPanes::CLockKeyPanes(QStatusBar* statusBar) : QObject(statusBar)
{
  for (int i = 0; i < 3; ++i) {
    panes_[i] = new QLabel(CCommandTable::String(kPaneStrings[i]), statusBar);
    panes_[i]->setObjectName(CCommandTable::String(kPaneStrings[i]));
    panes_[i]->setAlignment(Qt::AlignCenter);
    // Wide enough for the text in any state, so the bar does not jump.
    panes_[i]->setMinimumWidth(panes_[i]->fontMetrics().horizontalAdvance(panes_[i]->text()) + 12);
    panes_[i]->setEnabled(false);
    statusBar->addPermanentWidget(panes_[i]);
  }
  qApp->installEventFilter(this);
  connect(&timer_, &QTimer::timeout, this, &CLockKeyPanes::Refresh);
  timer_.start(kPollMilliseconds);
  Refresh();
}

CLockKeyPanes::~CLockKeyPanes()
{
  if (qApp)
    qApp->removeEventFilter(this);
}

bool CLockKeyPanes::IsLit(Lock lock) const { return panes_[lock]->isEnabled(); }

void CLockKeyPanes::Refresh()
{
  for (int i = 0; i < 3; ++i)
    panes_[i]->setEnabled(IndicatorOn(kIndicatorNames[i]));
}

bool CLockKeyPanes::eventFilter(QObject* watched, QEvent* event)
{
  // Only the widget's delivery, not the window's copy of the same key.
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWidgetType())
    Refresh();
  return QObject::eventFilter(watched, event);
}

// Xlib defines macros (KeyPress, None, Bool ...) that collide with Qt's names,
// so it comes after all the code that uses Qt's.
#include <X11/XKBlib.h>

namespace {

bool IndicatorOn(const char* name)
{
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display)
    return false;
  // Names are looked up once: every key press reads the indicators.
  static std::map<std::string, Atom> atoms;
  auto it = atoms.find(name);
  if (it == atoms.end())
    it = atoms.emplace(name, XInternAtom(display, name, True)).first;
  // An indicator the keymap does not define is off.
  Bool on = False;
  return it->second != 0 && XkbGetNamedIndicator(display, it->second, nullptr, &on, nullptr, nullptr) && on;
}

}  // namespace

// Sources compiled after this one in the same unit know these names as Qt's
// and ImageMagick's: Xlib's macros for them end with the code that needs
// them.
#undef Always
#undef Below
#undef Bool
#undef CenterGravity
#undef Complex
#undef CursorShape
#undef DefaultDepth
#undef DefaultScreen
#undef EastGravity
#undef EvenOddRule
#undef Expose
#undef False
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef ForgetGravity
#undef KeyPress
#undef KeyRelease
#undef None
#undef NorthEastGravity
#undef NorthGravity
#undef NorthWestGravity
#undef Opposite
#undef SouthEastGravity
#undef SouthGravity
#undef SouthWestGravity
#undef StaticGravity
#undef Status
#undef Success
#undef True
#undef Unsorted
#undef WestGravity
