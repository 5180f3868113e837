#pragma once
// The start-up picture.  It stays up 750 ms, or until the first key or mouse
// press anywhere in the program, which closes it and goes no further: the
// press only meant "go away", so neither the view nor a shortcut sees it.

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class CSplashWnd : public QWidget {
  Q_OBJECT
public:
  static constexpr int kShowMilliseconds = 750;

  // The process-wide switch (off with --no-splash); on by default.
  static void EnableSplashScreen(bool enable);
  static bool IsSplashScreenEnabled();
  // Shows the splash centred over `parent` (or the screen) when allowed and
  // none is up; null when nothing was shown.
  static CSplashWnd* ShowSplashScreen(QWidget* parent = nullptr);
  // The splash that is up, or null.
  static CSplashWnd* Current();

  ~CSplashWnd() override;

  // Closes the splash now, as its timer does.
  void HideSplashScreen();
  // The single shot that closes it after kShowMilliseconds; stopped, the
  // splash stays up until a press.
  QTimer& ShowTimer() { return timer_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  CSplashWnd(const QPixmap& picture, QWidget* parent);
  // Lets go of the input and goes once it is closed and its stroke is over.
  void Settle();

  QPixmap picture_;
  QTimer timer_;
  // The release that belongs to the press that closed the splash: eaten
  // too, so no window sees half a click or half a key stroke.
  int swallowKey_ = 0;
  Qt::MouseButtons swallowButtons_;
  bool up_ = false;
};
