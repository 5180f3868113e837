#pragma once
// A line in the main window's status bar for something the user did that
// the program did not carry out: a click on a button that is not available
// now, or a click while the kernel was busy.  Nothing the user clicks is
// dropped without a word.

#include <QString>

#include <functional>

class QMainWindow;
class QWidget;

class CStatusNotice {
public:
  // How long the line stands before the status bar clears it.
  static constexpr int kShownMs = 10000;

  // Shows `text` in the status bar of the main window that `near` belongs
  // to, else of the program's main window; nothing without one.
  static void Show(QWidget* near, const QString& text);
  // Waits (CKernelWait::Until) for `done` with `text` in the status bar
  // meanwhile; at once, and without a word, when it already holds.
  static void WaitWithNotice(QWidget* near, const QString& text, const std::function<bool()>& done);
  // The main window the notice would go to; null when none.
  static QMainWindow* MainWindowOf(QWidget* near);
};
