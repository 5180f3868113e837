// The command vocabulary as the user meets it: every accelerator sends its
// command, the ones nobody handles do nothing, and the prompts and tooltips
// read as the program spells them.

#include "CCommandTable.h"
#include "CCorvaneView.h"
#include "CMainFrame.h"
#include "FrameTestTargets.h"
#include "twApi.h"

#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <map>
#include <memory>

// Each test works on a real main frame built on a counting kernel and a recording application, so
// a command's effect can be read from whichever of the two received it. The frame is declared last
// and so is destroyed before the objects it was given.
class CommandTableTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void init();
  void cleanup();
  void AcceleratorsSendTheirCommands();
  void KeysWithoutAHandlerDoNothing();
  void PromptsAndTooltipsAsSpelled();
  void TheStatusBarShowsThePromptOfWhatThePointerIsOver();

private:
  CountingKernel kernel_;
  RecordingApplication application_;
  std::unique_ptr<CMainFrame> frame_;
};

void CommandTableTest::initTestCase()
{
  // Runs once, ahead of all tests; if it fails, Qt Test skips them.
  QVERIFY(StartKernel());
}

void CommandTableTest::init()
{
  frame_ = std::make_unique<CMainFrame>(kernel_, application_);
  // Shortcuts with window context fire only in the active window, so typed keys would go nowhere
  // without this.
  QVERIFY(ShowActive(*frame_));
}

void CommandTableTest::cleanup() { frame_.reset(); }

void CommandTableTest::AcceleratorsSendTheirCommands()
{
  // Seventeen key sequences for twelve commands: five commands, such as 57634 with Ctrl+C and
  // Ctrl+Insert, have two each.
  const std::vector<std::pair<QKeySequence, int>> expected = {
      {QKeySequence(Qt::Key_Escape), 32792},
      {QKeySequence(Qt::Key_Space), 32792},
      {QKeySequence(Qt::CTRL | Qt::Key_C), 57634},
      {QKeySequence(Qt::CTRL | Qt::Key_Insert), 57634},
      {QKeySequence(Qt::SHIFT | Qt::Key_Delete), 57635},
      {QKeySequence(Qt::CTRL | Qt::Key_X), 57635},
      {QKeySequence(Qt::CTRL | Qt::Key_V), 57637},
      {QKeySequence(Qt::SHIFT | Qt::Key_Insert), 57637},
      {QKeySequence(Qt::ALT | Qt::Key_Backspace), 57643},
      {QKeySequence(Qt::CTRL | Qt::Key_Z), 57643},
      {QKeySequence(Qt::CTRL | Qt::Key_N), 57600},
      {QKeySequence(Qt::CTRL | Qt::Key_O), 57601},
      {QKeySequence(Qt::CTRL | Qt::Key_P), 57607},
      {QKeySequence(Qt::CTRL | Qt::Key_S), 57603},
      {QKeySequence(Qt::Key_F6), 57680},
      {QKeySequence(Qt::SHIFT | Qt::Key_F6), 57681},
      {QKeySequence(Qt::Key_F12), 32796},
  };
  // The table, and the frame's actions, hold exactly these.
  const auto& table = CCommandTable::Accelerators();
  // Equal sizes together with the lookups below make the match exact: seventeen table rows must
  // cover seventeen different sequences, which leaves no room for an extra or a doubled one.
  QCOMPARE(table.size(), expected.size());
  std::map<QString, int> owner;
  for (const CCommandTable::Accelerator& accelerator : table)
    owner[accelerator.keys.toString()] = accelerator.command;
  for (const auto& [keys, command] : expected) {
    // A sequence missing from the table yields 0 from the map, which matches none of the expected
    // commands.
    QCOMPARE(owner[keys.toString()], command);
    QVERIFY2(frame_->Action(command)->shortcuts().contains(keys), qPrintable(keys.toString()));
    // With this context the key works wherever the focus is inside the frame, the view included.
    QCOMPARE(frame_->Action(command)->shortcutContext(), Qt::WindowShortcut);
  }

  // Keys typed into the view run the commands: the application's New, and
  // the view's redraw (Esc, Space) and view reset (F12) on the kernel.
  QVERIFY(OpenViewForKeys(*frame_));
  QTest::keyClick(frame_->View(), Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(application_.ran, std::vector<int>({57600}));
  QTest::keyClick(frame_->View(), Qt::Key_Escape);
  QCOMPARE(kernel_.fullRedraws, 1);
  QTest::keyClick(frame_->View(), Qt::Key_Space);
  QCOMPARE(kernel_.fullRedraws, 2);
  QTest::keyClick(frame_->View(), Qt::Key_F12);
  QCOMPARE(kernel_.viewResets, 1);
  // Still only New: Esc, Space and F12 were carried out on the kernel without passing through the
  // application.
  QCOMPARE(application_.ran.size(), size_t(1));
}

void CommandTableTest::KeysWithoutAHandlerDoNothing()
{
  QVERIFY(OpenViewForKeys(*frame_));

  struct Case {
    QKeySequence keys;
    int command;
  };
  // The accelerators that remain once Esc, Space, Ctrl+N and F12 are taken out: thirteen
  // sequences.
  const std::vector<Case> inert = {
      {QKeySequence(Qt::CTRL | Qt::Key_O), 57601}, {QKeySequence(Qt::CTRL | Qt::Key_S), 57603},
      {QKeySequence(Qt::CTRL | Qt::Key_P), 57607}, {QKeySequence(Qt::CTRL | Qt::Key_C), 57634},
      {QKeySequence(Qt::CTRL | Qt::Key_X), 57635}, {QKeySequence(Qt::CTRL | Qt::Key_V), 57637},
      {QKeySequence(Qt::CTRL | Qt::Key_Z), 57643}, {QKeySequence(Qt::Key_F6), 57680},
      {QKeySequence(Qt::SHIFT | Qt::Key_F6), 57681}, {QKeySequence(Qt::CTRL | Qt::Key_Insert), 57634},
      {QKeySequence(Qt::SHIFT | Qt::Key_Delete), 57635}, {QKeySequence(Qt::SHIFT | Qt::Key_Insert), 57637},
      {QKeySequence(Qt::ALT | Qt::Key_Backspace), 57643},
  };
  for (const Case& c : inert) {
    QAction* action = frame_->Action(c.command);
    QVERIFY2(!action->isEnabled(), qPrintable(c.keys.toString()));
    // Tries every route to the command: the action, which Qt ignores while it is disabled, then
    // the frame by id, which has to answer false, and last the key itself.
    action->trigger();
    QVERIFY(!frame_->RunCommand(c.command));
    QTest::keySequence(frame_->View(), c.keys);
  }
  QVERIFY(application_.ran.empty());
  QCOMPARE(kernel_.fullRedraws, 0);
  QCOMPARE(kernel_.viewResets, 0);
  // None of them is offered anywhere.
  for (const Case& c : inert)
    for (QObject* user : frame_->Action(c.command)->associatedObjects())
      QCOMPARE(user, static_cast<QObject*>(frame_.get()));
}

// A command's string holds the prompt and, after a line break, the tooltip. For 57664 the part
// before the break is the status prompt and "About" the tooltip; a string without a break, such as
// 57600's, leaves the tooltip empty.
void CommandTableTest::PromptsAndTooltipsAsSpelled()
{
  struct Case {
    int id;
    QString prompt;
    QString tip;
  };
  // Spellings are compared exactly, so "mozaic" and the blank after "Mesh Selection" belong to the
  // expected text. Command 32796 has a key but neither prompt nor tooltip.
  const std::vector<Case> cases = {
      {32771, "Select", "Select"},
      {32781, "Show or Hide the Palette Dialog", "Show or Hide the Palette Dialog"},
      {32789, "Back View", ""},
      {32791, "Back View", ""},
      {32796, "", ""},
      {32832, "Display model in mozaic color", ""},
      {32846, "Switch between smooth and flat mesh rendering.", ""},
      {32851, "Mesh Selection ", ""},
      {32854, "Default mesh selection tool", ""},
      {57600, "Clean up the work space", ""},
      {57664, "Display program information, version number and copyright", "About"},
      {57665, "Quit the application; prompts to save documents", "Exit"},
  };
  for (const Case& c : cases) {
    QCOMPARE(CCommandTable::StatusPrompt(c.id), c.prompt);
    QCOMPARE(CCommandTable::ToolTip(c.id), c.tip);
    QCOMPARE(frame_->Action(c.id)->statusTip(), c.prompt);
    // A button shows its tooltip line, or its prompt when it has none.
    QCOMPARE(frame_->Action(c.id)->toolTip(), c.tip.isEmpty() ? c.prompt : c.tip);
  }

  // String returns the raw text, line break included, as 57664 shows. Id 7 is expected to give an
  // empty string, while 57345 is a single blank and not empty.
  const std::vector<std::pair<int, QString>> strings = {
      {1, "Scan"},
      {2, "Ostrel ZNV scanner driver not found"},
      {3, "Ostrel Corvane"},
      {4, "Ostrel ZNV scanner initialization failed."},
      {5, "Inch"},
      {6, "mm"},
      {15, "Do you want to save the current model?"},
      {57344, "Ostrel Corvane"},
      {57345, " "},
      {59136, "EXT"},
      {59137, "CAP"},
      {59138, "NUM"},
      {59139, "SCRL"},
      {59140, "OVR"},
      {59141, "REC"},
      {32836, "Export model into a file"},
      {57664, "Display program information, version number and copyright\nAbout"},
      {7, ""},
  };
  for (const auto& [id, text] : strings)
    QCOMPARE(CCommandTable::String(id), text);
  // Ids are unique.
  std::set<int> ids;
  // insert answers false in second for an id already present, so a repeated id fails at once.
  for (const CCommandTable::Command& command : CCommandTable::Commands())
    QVERIFY(ids.insert(command.id).second);
}

void CommandTableTest::TheStatusBarShowsThePromptOfWhatThePointerIsOver()
{
  QStatusBar* bar = frame_->statusBar();
  // Trimmed, so that a message of blanks also counts as nothing shown.
  QVERIFY(bar->currentMessage().trimmed().isEmpty());

  // Over a toolbar button.
  QToolBar* viewBar = frame_->ViewToolBar();
  // Null if the action has no tool button on this bar, which the next check catches before the
  // pointer is moved.
  auto* button = qobject_cast<QToolButton*>(viewBar->widgetForAction(frame_->Action(32804)));
  QVERIFY(button);
  QTest::mouseMove(button, button->rect().center());
  // The message follows from events, so the comparison is repeated while events are processed,
  // until it holds or times out.
  QTRY_COMPARE(bar->currentMessage(), QString("Display model in wire frame"));

  // Over the entries of an open menu.
  struct Case {
    // Position of the menu in the menu bar, counted from 0.
    int popup;
    int id;
    QString prompt;
  };
  const std::vector<Case> cases = {
      {0, 57665, "Quit the application; prompts to save documents"},
      {0, 32839, "Import model from a file"},
      {2, 57664, "Display program information, version number and copyright"},
  };
  for (const Case& c : cases) {
    QMenu* menu = frame_->menuBar()->actions()[c.popup]->menu();
    menu->popup(frame_->mapToGlobal(QPoint(20, 20)));
    // Waits until the menu is on screen, so that the pointer move reaches a visible menu with its
    // entries laid out.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // The entry's rectangle is in the menu's own coordinates, which is what mouseMove expects for
    // that widget.
    QTest::mouseMove(menu, menu->actionGeometry(frame_->Action(c.id)).center());
    QTRY_COMPARE(bar->currentMessage(), c.prompt);
    // Closed before the next round so that no two popups are open together.
    menu->close();
  }
}

// Builds a main that creates the QApplication these widgets need and runs the test class.
QTEST_MAIN(CommandTableTest)
#include "CommandTableTest.moc"
