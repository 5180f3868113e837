#include "CKernelWait.h"

#include "CStatusNotice.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

namespace {

std::function<void(const std::function<bool()>&)> theUntil;
std::function<void(int)> thePause;

// While the window thread waits on the kernel, the user's input is dropped
// (a click must not start a second command inside the first) but painting,
// timers and the kernel's messages go on.  Nested waits share one blocker.
class InputBlocker : public QObject {
public:
  InputBlocker()
  {
    if (depth_ == 0)
      told_ = false;
    if (depth_++ == 0 && qApp) {
      qApp->installEventFilter(this);
      QApplication::setOverrideCursor(Qt::WaitCursor);
      installed_ = true;
    }
  }
  ~InputBlocker() override
  {
    if (--depth_ == 0 && installed_) {
      QApplication::restoreOverrideCursor();
      qApp->removeEventFilter(this);
    }
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::KeyPress:
        // What the user pressed is not carried out: they are told, once a
        // wait, rather than left wondering why nothing happened.
        if (!told_ && !(event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->isAutoRepeat())) {
          told_ = true;
          CStatusNotice::Show(nullptr, QStringLiteral("The kernel is busy: what you clicked or typed was not "
                                                      "carried out. Try again when the wait cursor is gone."));
        }
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::Drop:
      case QEvent::Close: return true;
      default: return false;
    }
  }

private:
  static inline int depth_ = 0;
  static inline bool told_ = false;
  bool installed_ = false;
};

}  // namespace

void CKernelWait::Until(const std::function<bool()>& done)
{
  if (theUntil) {
    theUntil(done);
    return;
  }
  if (done())
    return;
  InputBlocker blocked;
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done())
      loop.quit();
  });
  poll.start(100);
  loop.exec();
}

void CKernelWait::For(int ms)
{
  if (thePause) {
    thePause(ms);
    return;
  }
  InputBlocker blocked;
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void CKernelWait::Replace(std::function<void(const std::function<bool()>&)> until, std::function<void(int)> pause)
{
  theUntil = std::move(until);
  thePause = std::move(pause);
}
