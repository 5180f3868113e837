/*
 * Finds a main window and puts a timed message in its status bar, either alone or around a wait
 * for a condition.
 */
#include "CStatusNotice.h"

#include "CKernelWait.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>


QMainWindow* CStatusNotice::MainWindowOf(QWidget* near)
{
  if (near)
    if (auto* window = qobject_cast<QMainWindow*>(near->window()))
      return window;
  // A floating dock or a dialog: the program has one main window.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<QMainWindow*>(top))
      return window;
  return nullptr;
}

void CStatusNotice::Show(QWidget* near, const QString& text)
{
  if (QMainWindow* window = MainWindowOf(near))
    window->statusBar()->showMessage(text, kShownMs);
}

void CStatusNotice::WaitWithNotice(QWidget* near, const QString& text, const std::function<bool()>& done)
{
  if (done())
    return;
  Show(near, text);
  CKernelWait::Until(done);
  // An empty message clears the notice as soon as the wait ends, instead of leaving it for the
  // rest of its ten seconds.
  Show(near, QString());
}
