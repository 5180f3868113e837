#include "CSplashWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

bool splashEnabled = true;
CSplashWnd* splashUp = nullptr;

}  // namespace

void CSplashWnd::EnableSplashScreen(bool enable) { splashEnabled = enable; }
bool CSplashWnd::IsSplashScreenEnabled() { return splashEnabled; }
CSplashWnd* CSplashWnd::Current() { return splashUp; }

CSplashWnd* CSplashWnd::ShowSplashScreen(QWidget* parent)
{
  if (!splashEnabled || splashUp)
    return nullptr;
  QPixmap picture(":/res/Splash.png");
  if (picture.isNull())
    return nullptr;
  return new CSplashWnd(picture, parent);
}

CSplashWnd::CSplashWnd(const QPixmap& picture, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), picture_(picture)
{
  setObjectName("Splash");
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::ArrowCursor);
  setFixedSize(picture_.deviceIndependentSize().toSize());

  QRect area = parent && parent->isVisible() ? parent->frameGeometry() : QRect();
  if (area.isEmpty()) {
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    area = screen->availableGeometry();
  }
  move(area.center() - rect().center());

  splashUp = this;
  up_ = true;
  qApp->installEventFilter(this);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &CSplashWnd::HideSplashScreen);
  show();
  raise();
  // Started last: showing may run the event loop, and the time counts from
  // a splash that is up.
  timer_.start(kShowMilliseconds);
}

CSplashWnd::~CSplashWnd()
{
  if (qApp)
    qApp->removeEventFilter(this);
  if (splashUp == this)
    splashUp = nullptr;
}

void CSplashWnd::HideSplashScreen()
{
  if (!up_)
    return;
  up_ = false;
  timer_.stop();
  if (splashUp == this)
    splashUp = nullptr;
  hide();
  Settle();
}

void CSplashWnd::Settle()
{
  // The filter stays while the rest of the closing stroke is outstanding.
  if (up_ || swallowKey_ != 0 || swallowButtons_ != Qt::NoButton)
    return;
  qApp->removeEventFilter(this);
  deleteLater();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event)
{
  const QEvent::Type type = event->type();
  const bool shortcut = type == QEvent::ShortcutOverride;
  const bool keyPress = type == QEvent::KeyPress;
  const bool keyRelease = type == QEvent::KeyRelease;
  const bool mousePress = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                          type == QEvent::NonClientAreaMouseButtonPress ||
                          type == QEvent::NonClientAreaMouseButtonDblClick;
  const bool mouseRelease = type == QEvent::MouseButtonRelease || type == QEvent::NonClientAreaMouseButtonRelease;

  if (up_) {
    if (shortcut) {
      // Claimed, so that no shortcut fires; the press that follows closes
      // the splash.
      event->accept();
      return true;
    }
    if (keyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      swallowKey_ = key != 0 ? key : -1;
      HideSplashScreen();
      return true;
    }
    if (mousePress) {
      swallowButtons_ |= static_cast<QMouseEvent*>(event)->button();
      HideSplashScreen();
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }

  // Closed: the rest of the closing stroke is eaten too.  A key held down
  // repeats (a press, and its shortcut, each time) until it is released.
  bool eaten = false;
  if (shortcut || keyPress || keyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool closingKey = swallowKey_ != 0 && (swallowKey_ == -1 || key->key() == swallowKey_);
    if (closingKey && (key->isAutoRepeat() || keyRelease)) {
      eaten = true;
      if (shortcut)
        event->accept();
      if (keyRelease && !key->isAutoRepeat())
        swallowKey_ = 0;
    } else if (!keyRelease) {
      // A new stroke: the release went elsewhere, stop waiting for it.
      swallowKey_ = 0;
      swallowButtons_ = Qt::NoButton;
    }
  } else if (mouseRelease && (swallowButtons_ & static_cast<QMouseEvent*>(event)->button())) {
    swallowButtons_ &= ~static_cast<QMouseEvent*>(event)->button();
    eaten = true;
  } else if (mousePress) {
    swallowKey_ = 0;
    swallowButtons_ = Qt::NoButton;
  }
  Settle();
  return eaten || QWidget::eventFilter(watched, event);
}
