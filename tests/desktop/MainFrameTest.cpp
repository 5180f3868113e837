// The main window on the real kernel: its menus, toolbars, status bar and
// "Scan" dock, the routing of its commands, and its layout kept between
// runs only by a close through the close box.

#include "CCommandTable.h"
#include "CCorvaneView.h"
#include "CLockKeyPanes.h"
#include "CMainFrame.h"
#include "FrameTestTargets.h"
#include "twApi.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <memory>

namespace {

struct Entry {
  int id;  // 0: separator
  QString text;
};

std::vector<Entry> EntriesOf(const QList<QAction*>& actions, bool textOnly = false)
{
  std::vector<Entry> entries;
  for (QAction* action : actions)
    entries.push_back({action->isSeparator() ? 0 : action->objectName().toInt(),
                       textOnly || action->isSeparator() ? action->text() : action->toolTip()});
  return entries;
}

Display* XDisplay() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display(); }

void LockModifiers(unsigned mask, bool on)
{
  XkbLockModifiers(XDisplay(), XkbUseCoreKbd, mask, on ? mask : 0);
  XSync(XDisplay(), False);
}

}  // namespace

class MainFrameTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void cleanup();
  void MenusHoldTheirEntries();
  void ToolbarsHoldTheirButtonsInOrder();
  void StatusBarLightsTheLockKeys();
  void ScanDockStaysOnTheRight();
  void CommandsGoToTheViewThenTheApplication();
  void TheLayoutSurvivesOnlyACloseByTheCloseBox();
  void ALayoutThatDoesNotRestoreLeavesTheBuiltInOne();

private:
  std::unique_ptr<CMainFrame> ShownFrame()
  {
    auto frame = std::make_unique<CMainFrame>(CKernelCalls::Real(), application_);
    return ShowActive(*frame) ? std::move(frame) : nullptr;
  }
  void VerifyBuiltInLayout(CMainFrame& frame)
  {
    QCOMPARE(frame.dockWidgetArea(frame.ScanDock()), Qt::RightDockWidgetArea);
    QVERIFY(frame.ScanDock()->isVisible());
    QVERIFY(!frame.ScanDock()->isFloating());
    QVERIFY2(qAbs(frame.ScanDock()->width() - CMainFrame::kScanDockWidth) <= 2, qPrintable(QString::number(frame.ScanDock()->width())));
    QVERIFY(frame.StandardToolBar()->isVisible());
    QVERIFY(frame.ViewToolBar()->isVisible());
    QCOMPARE(frame.size(), QSize(CMainFrame::kDefaultWidth, CMainFrame::kDefaultHeight));
  }

  RecordingApplication application_;
};

void MainFrameTest::initTestCase()
{
  QVERIFY(StartKernel());
}

void MainFrameTest::cleanup() { application_ = RecordingApplication(); }

void MainFrameTest::MenusHoldTheirEntries()
{
  auto frame = ShownFrame();
  QVERIFY(frame);
  QCOMPARE(frame->windowTitle(), QString("Corvane"));

  struct Popup {
    QString title;
    std::vector<Entry> entries;
  };
  const std::vector<Popup> expected = {
      {"&File", {{57600, "&New\tCtrl+N"}, {32839, "Import ..."}, {32836, "Export ..."}, {57665, "E&xit"}, {0, ""}}},
      {"&View",
       {{32771, "&Select"},
        {32772, "Zoom &Window"},
        {32773, "&Pan"},
        {32774, "&Orbit"},
        {32775, "Zoom &All"},
        {32783, "&Dynamic Zoom"}}},
      {"&Help", {{57664, "&About Corvane..."}, {32835, "Help ..."}}},
  };
  const QList<QAction*> popups = frame->menuBar()->actions();
  QCOMPARE(popups.size(), qsizetype(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    QCOMPARE(popups[i]->text(), expected[i].title);
    QVERIFY(popups[i]->menu());
    const std::vector<Entry> entries = EntriesOf(popups[i]->menu()->actions(), true);
    QCOMPARE(entries.size(), expected[i].entries.size());
    for (size_t j = 0; j < entries.size(); ++j) {
      QCOMPARE(entries[j].id, expected[i].entries[j].id);
      QCOMPARE(entries[j].text, expected[i].entries[j].text);
    }
  }
  // The menu entry and the key are one action.
  QCOMPARE(frame->Action(57600)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
}

void MainFrameTest::ToolbarsHoldTheirButtonsInOrder()
{
  auto frame = ShownFrame();
  QVERIFY(frame);
  struct Bar {
    QToolBar* bar;
    QString name;
    std::vector<Entry> buttons;  // with their tooltips
  };
  const std::vector<Bar> expected = {
      {frame->StandardToolBar(),
       "Standard",
       {{57600, "Clean up the work space"},
        {0, ""},
        {57664, "About"},
        {32835, "Pop up the help window"},
        {32839, "Import model from a file"},
        {32836, "Export model into a file"}}},
      {frame->ViewToolBar(),
       "View",
       {{32784, "Top View"},
        {32785, "Bottom View"},
        {32786, "Left View"},
        {32787, "Right View"},
        {32788, "Front View"},
        {32791, "Back View"},
        {0, ""},
        {32790, "Perspective View"},
        {32845, "Orthographic View"},
        {32801, "Reset model to screen center"},
        {32846, "Switch between smooth and flat mesh rendering."},
        {32804, "Display model in wire frame"},
        {32832, "Display model in mozaic color"},
        {32852, "Select mesh perform decimation etc."},
        {32848, "Use brush to select polygons"},
        {32802, "Select and fill hole"},
        {32849, "Click on the model to display the plane"},
        {32855, "Ostrel scanner tool"},
        {32853, "Take a screen image shot"}}},
  };
  QList<QToolBar*> bars = frame->findChildren<QToolBar*>();
  QCOMPARE(bars.size(), 2);
  for (const Bar& bar : expected) {
    QCOMPARE(bar.bar->objectName(), bar.name);
    QCOMPARE(frame->toolBarArea(bar.bar), Qt::TopToolBarArea);
    QCOMPARE(bar.bar->iconSize(), QSize(16, 15));
    const std::vector<Entry> buttons = EntriesOf(bar.bar->actions());
    QCOMPARE(buttons.size(), bar.buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
      QCOMPARE(buttons[i].id, bar.buttons[i].id);
      QCOMPARE(buttons[i].text, bar.buttons[i].text);
      if (buttons[i].id == 0)
        continue;
      // Every button has a picture of its own.
      QAction* action = frame->Action(buttons[i].id);
      QVERIFY(!action->icon().isNull());
      const QImage picture = action->icon().pixmap(QSize(16, 15)).toImage();
      QVERIFY2(picture.size() == QSize(16, 15), qPrintable(QString::number(buttons[i].id)));
      const QColor corner = picture.pixelColor(0, 0);
      bool drawn = false;
      for (int y = 0; y < picture.height() && !drawn; ++y)
        for (int x = 0; x < picture.width() && !drawn; ++x)
          drawn = picture.pixelColor(x, y) != corner;
      QVERIFY2(drawn, qPrintable(QString::number(buttons[i].id)));
    }
  }
  // No two buttons look alike.
  std::set<QByteArray> seen;
  for (const Bar& bar : expected)
    for (QAction* action : bar.bar->actions()) {
      if (action->isSeparator())
        continue;
      const QImage picture = action->icon().pixmap(QSize(16, 15)).toImage().convertToFormat(QImage::Format_RGB32);
      QVERIFY(seen.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()))
                  .second);
    }
}

void MainFrameTest::StatusBarLightsTheLockKeys()
{
  auto frame = ShownFrame();
  QVERIFY(frame);
  CLockKeyPanes* locks = frame->LockKeyPanes();
  const std::vector<std::pair<CLockKeyPanes::Lock, QString>> panes = {
      {CLockKeyPanes::Caps, "CAP"}, {CLockKeyPanes::Num, "NUM"}, {CLockKeyPanes::Scroll, "SCRL"}};
  // Left to right after the message pane, in this order.
  int lastX = -1;
  for (const auto& [lock, text] : panes) {
    QLabel* pane = locks->Pane(lock);
    QCOMPARE(pane->text(), text);
    QVERIFY(pane->isVisible());
    QCOMPARE(pane->parentWidget(), frame->statusBar());
    QVERIFY(pane->x() > lastX);
    lastX = pane->x();
  }

  // The panes follow the keyboard's locks.
  struct Case {
    const char* name;
    CLockKeyPanes::Lock lock;
    unsigned mask;
  };
  const std::vector<Case> cases = {
      {"caps", CLockKeyPanes::Caps, LockMask},
      {"num", CLockKeyPanes::Num, XkbKeysymToModifiers(XDisplay(), XK_Num_Lock)},
      {"scroll", CLockKeyPanes::Scroll, XkbKeysymToModifiers(XDisplay(), XK_Scroll_Lock)},
  };
  frame->RefreshLockKeys();
  for (const Case& c : cases)
    QVERIFY2(!locks->IsLit(c.lock), c.name);
  for (const Case& c : cases) {
    if (c.mask == 0) {
      qInfo("%s lock has no modifier in this keymap; only its dark state is checked", c.name);
      continue;
    }
    LockModifiers(c.mask, true);
    frame->RefreshLockKeys();
    QVERIFY2(locks->IsLit(c.lock), c.name);
    for (const Case& other : cases)
      if (other.lock != c.lock)
        QVERIFY2(!locks->IsLit(other.lock), other.name);
    LockModifiers(c.mask, false);
    frame->RefreshLockKeys();
    QVERIFY2(!locks->IsLit(c.lock), c.name);
  }

  // A key pressed in the window reads the locks again, with no timer.
  LockModifiers(LockMask, true);
  QTest::keyClick(frame->View(), Qt::Key_Shift);
  QVERIFY(locks->IsLit(CLockKeyPanes::Caps));
  LockModifiers(LockMask, false);
}

void MainFrameTest::ScanDockStaysOnTheRight()
{
  auto frame = ShownFrame();
  QVERIFY(frame);
  VerifyBuiltInLayout(*frame);
  if (QTest::currentTestFailed())
    return;
  QDockWidget* dock = frame->ScanDock();
  QCOMPARE(dock->windowTitle(), QString("Scan"));
  QVERIFY(!(dock->features() & QDockWidget::DockWidgetClosable));
  QVERIFY(dock->features() & QDockWidget::DockWidgetMovable);
  // To the right of the view, over its full height.
  QVERIFY(dock->geometry().left() >= frame->View()->geometry().right());
  QVERIFY(dock->geometry().top() <= frame->View()->geometry().top());
  // The page frame is there, empty, for the scan page to fill.
  QCOMPARE(dock->widget(), frame->ScanPageFrame());
  QVERIFY(frame->ScanPageFrame()->children().isEmpty());
  // Nothing offers to hide it.
  QCOMPARE(frame->createPopupMenu(), nullptr);
  // The close box ends the program, not the dock.
  QVERIFY(frame->close());
  QVERIFY(!frame->isVisible());
}

void MainFrameTest::CommandsGoToTheViewThenTheApplication()
{
  auto frame = ShownFrame();
  QVERIFY(frame);
  frame->UpdateCommandStates();

  // Every command of the table is an action of the frame; those nobody
  // handles are disabled and do nothing.
  for (const CCommandTable::Command& command : CCommandTable::Commands()) {
    QAction* action = frame->Action(command.id);
    QVERIFY(action);
    const bool handled =
        frame->View()->HandlesCommand(command.id) || application_.HandlesCommand(command.id);
    if (!handled) {
      QVERIFY2(!action->isEnabled(), qPrintable(QString::number(command.id)));
      QVERIFY(!frame->RunCommand(command.id));
    }
  }
  QVERIFY(application_.ran.empty());

  // The application's commands reach it from the menu, the toolbar and
  // directly.
  frame->Action(32839)->trigger();
  QVERIFY(frame->RunCommand(57664));
  QCOMPARE(application_.ran, std::vector<int>({32839, 57664}));

  // A command its handler disables is shown disabled and does not run,
  // even when sent before the state was refreshed.
  application_.disabled = {32836};
  QVERIFY(!frame->RunCommand(32836));
  frame->UpdateCommandStates();
  QVERIFY(!frame->Action(32836)->isEnabled());
  frame->Action(32836)->trigger();
  QCOMPARE(application_.ran.size(), size_t(2));
  application_.disabled.clear();
  frame->UpdateCommandStates();
  QVERIFY(frame->Action(32836)->isEnabled());

  // The view comes first: a command it handles never reaches the
  // application, even one the application would take.
  application_.handled.insert(32784);
  QVERIFY(frame->View()->HandlesCommand(32784));
  frame->RunCommand(32784);
  QCOMPARE(application_.ran.size(), size_t(2));

  // Opening the kernel display leaves the keyboard with the view.
  QVERIFY(frame->OpenKernelDisplay());
  QVERIFY(frame->View()->IsDisplayOpen());
  QTRY_VERIFY(frame->View()->hasFocus());
}

void MainFrameTest::TheLayoutSurvivesOnlyACloseByTheCloseBox()
{
  QSettings settings("Tarnwick", "Corvane");
  QVERIFY(!settings.contains("CommandBars"));
  QVERIFY(!settings.contains("NormalLayout"));

  const QRect moved(60, 40, 900, 640);
  {
    auto frame = ShownFrame();
    QVERIFY(frame);
    frame->addDockWidget(Qt::LeftDockWidgetArea, frame->ScanDock());
    frame->addToolBar(Qt::BottomToolBarArea, frame->ViewToolBar());
    frame->setGeometry(moved);
    QTRY_COMPARE(frame->geometry(), moved);
    QVERIFY(frame->close());
  }
  settings.sync();
  QVERIFY(!settings.value("CommandBars").toByteArray().isEmpty());
  QVERIFY(!settings.value("NormalLayout").toByteArray().isEmpty());
  {
    auto frame = ShownFrame();
    QVERIFY(frame);
    QCOMPARE(frame->dockWidgetArea(frame->ScanDock()), Qt::LeftDockWidgetArea);
    QCOMPARE(frame->toolBarArea(frame->ViewToolBar()), Qt::BottomToolBarArea);
    QCOMPARE(frame->toolBarArea(frame->StandardToolBar()), Qt::TopToolBarArea);
    QCOMPARE(frame->geometry(), moved);
    // Changed again, and the window is destroyed without a close (as File
    // Exit leaves): nothing is stored.
    frame->addDockWidget(Qt::RightDockWidgetArea, frame->ScanDock());
    frame->setGeometry(QRect(10, 10, 700, 500));
  }
  {
    auto frame = ShownFrame();
    QVERIFY(frame);
    QCOMPARE(frame->dockWidgetArea(frame->ScanDock()), Qt::LeftDockWidgetArea);
    QCOMPARE(frame->geometry(), moved);
    // Floated out of the window this time.
    frame->ScanDock()->setFloating(true);
    QVERIFY(QTest::qWaitForWindowExposed(frame->ScanDock()));
    QVERIFY(frame->close());
  }
  {
    auto frame = ShownFrame();
    QVERIFY(frame);
    QVERIFY(frame->ScanDock()->isFloating());
    QVERIFY(QTest::qWaitForWindowExposed(frame->ScanDock()));
    QCOMPARE(frame->geometry(), moved);
    // Floated where no screen shows it (as one left on a screen that is
    // gone at the next start).
    frame->ScanDock()->move(3000, 2000);
    QTRY_COMPARE(frame->ScanDock()->pos(), QPoint(3000, 2000));
    QVERIFY(frame->close());
  }
  {
    // Still floating, but brought back where it can be reached.
    auto frame = ShownFrame();
    QVERIFY(frame);
    QVERIFY(frame->ScanDock()->isFloating());
    QVERIFY(QTest::qWaitForWindowExposed(frame->ScanDock()));
    QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(frame->ScanDock()->frameGeometry()));
    QCOMPARE(frame->geometry(), moved);
  }
}

void MainFrameTest::ALayoutThatDoesNotRestoreLeavesTheBuiltInOne()
{
  // A valid state from a window whose scan dock was hidden, and a valid one
  // cut short.
  QByteArray hiddenDock, cutShort, geometryCutShort;
  {
    CMainFrame frame(CKernelCalls::Real(), application_);
    frame.addDockWidget(Qt::LeftDockWidgetArea, frame.ScanDock());
    cutShort = frame.saveState(1).left(12);
    geometryCutShort = frame.saveGeometry().left(8);
    frame.ScanDock()->hide();
    hiddenDock = frame.saveState(1);
  }
  struct Case {
    const char* name;
    QByteArray bars;
    QByteArray geometry;
  };
  const std::vector<Case> cases = {
      {"garbage", "not a layout at all", "nor a geometry"},
      {"cut short", cutShort, geometryCutShort},
      {"scan dock hidden", hiddenDock, {}},
  };
  for (const Case& c : cases) {
    QSettings settings("Tarnwick", "Corvane");
    settings.setValue("CommandBars", c.bars);
    settings.setValue("NormalLayout", c.geometry);
    settings.sync();
    auto frame = ShownFrame();
    QVERIFY2(frame, c.name);
    VerifyBuiltInLayout(*frame);
    if (QTest::currentTestFailed()) {
      qWarning("case: %s", c.name);
      return;
    }
  }
}

QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
