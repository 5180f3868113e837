#pragma once
// The caps-lock, num-lock and scroll-lock panes of the status bar.  Each pane
// is lit while the X keyboard's indicator of the same name is on.  The state
// is read again after every key event of the application and on a slow timer
// (a lock may change while another program has the keyboard).

#include <QObject>
#include <QTimer>

#include <array>

class QLabel;
class QStatusBar;

class CLockKeyPanes : public QObject {
  Q_OBJECT
public:
  enum Lock { Caps = 0, Num = 1, Scroll = 2 };

  // Adds the three panes to the right of `statusBar`.
  explicit CLockKeyPanes(QStatusBar* statusBar);
  ~CLockKeyPanes() override;

  QLabel* Pane(Lock lock) const { return panes_[lock]; }
  bool IsLit(Lock lock) const;
  // Reads the keyboard's lock indicators now and lights the panes to match.
  void Refresh();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::array<QLabel*, 3> panes_{};
  QTimer timer_;
};
