#pragma once
// The main window: menu bar, the "Standard" and "View" toolbars, the status
// bar with its lock-key panes, the 3D view as its client and the "Scan" dock
// on the right, whose layout is kept in the settings between runs.

#include <QMainWindow>
#include <QTimer>

#include <map>

class CCommandTarget;
class CCorvaneView;
class CKernelCalls;
class CLockKeyPanes;
class QAction;
class QDockWidget;
class QToolBar;

class CMainFrame : public QMainWindow {
  Q_OBJECT
public:
  // `application` is the last target of the command routing (the view is
  // the first).
  CMainFrame(CKernelCalls& kernel, CCommandTarget& application, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CCorvaneView* View() const { return view_; }
  // The frame of the scan page inside the "Scan" dock; the scan page is
  // built into it.
  QWidget* ScanPageFrame() const { return scanPageFrame_; }
  QDockWidget* ScanDock() const { return scanDock_; }
  QToolBar* StandardToolBar() const { return standardBar_; }
  QToolBar* ViewToolBar() const { return viewBar_; }
  CLockKeyPanes* LockKeyPanes() const { return lockKeys_; }
  // The action of a command id of the command table; null when none.
  QAction* Action(int id) const;

  // Routes a command as a menu, toolbar button or accelerator does.
  bool RunCommand(int id);
  // Refreshes every action's enabled and checked state from the command
  // targets' state handlers (done on idle, and before a menu opens).
  void UpdateCommandStates();
  // Lights the CAP, NUM and SCRL panes from the keyboard now.
  void RefreshLockKeys();

  // Opens the view's kernel display; false when it did not open.
  bool OpenKernelDisplay();

  // The close box: saves "CommandBars" and "NormalLayout".  File Exit ends
  // without it.
  void SaveLayout();

  // The built-in size of the window when no layout was saved.
  static constexpr int kDefaultWidth = 1024;
  static constexpr int kDefaultHeight = 720;
  // The built-in width of the "Scan" dock.
  static constexpr int kScanDockWidth = 330;

  // The bars cannot be customised: no menu to hide a bar or the dock.
  QMenu* createPopupMenu() override { return nullptr; }

signals:
  // The actions' states were just read again: whatever else follows the
  // current tool (the scan page's buttons) is read at the same moment.
  void CommandStatesUpdated();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void CreateActions();
  void CreateMenus();
  QToolBar* CreateToolBar(const char* name, const char* picture, const std::vector<int>& entries);
  void ApplyBuiltInLayout();
  void RestoreLayout();
  // Whether `bars` restores whole, with the scan dock and both bars shown.
  static bool LayoutRestores(const QByteArray& bars);
  bool GeometryFits() const;
  CCommandTarget* TargetOf(int id) const;

  CKernelCalls& kernel_;
  CCommandTarget& application_;
  CCorvaneView* view_ = nullptr;
  QDockWidget* scanDock_ = nullptr;
  QWidget* scanPageFrame_ = nullptr;
  QToolBar* standardBar_ = nullptr;
  QToolBar* viewBar_ = nullptr;
  CLockKeyPanes* lockKeys_ = nullptr;
  std::map<int, QAction*> actions_;
  QTimer idleTimer_;
};
