// The application object on the real window with a recording kernel: the
// start-up order and its failures, the ways out (File Exit and the close
// box, also during a scan), the file commands' enabling by the scan state,
// Help, and files given on the command line or dropped.
#include "AppKernelRecorder.h"
#include "CCorvaneApp.h"
#include "CKernelWait.h"
#include "CMainFrame.h"
#include "CSplashWnd.h"
#include "ScanPageState.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Command ids as the application takes them. In an unmodified, idle program all six are enabled;
// kExit, kHelp and kAbout stay so in every scan state.
constexpr int kNew = 57600, kImport = 32839, kExport = 32836, kExit = 57665, kHelp = 32835, kAbout = 57664;
// Written out here instead of read from the command table, so a change of the wording shows up as
// a failure.
const char* const kSaveQuestion = "Do you want to save the current model?";

// An empty name yields the scratch folder itself with a trailing slash, which the Help test uses
// as a program folder that lacks the page.
QString Scratch(const QString& name) { return QString(qgetenv("CORVANE_TEST_SCRATCH")) + "/" + name; }

// The waits of the scan stop, written into the kernel's record instead of
// polling: "wait" and each poll, "pause <ms>".
void RecordWaits(AppKernelRecorder& kernel)
{
  // Both functions hold the kernel by reference, so nothing may wait through them once that kernel
  // is gone. A block that needs recorded waits installs its own pair after making its kernel.
  CKernelWait::Replace(
      [&kernel](const std::function<bool()>& done) {
        kernel.Record("wait");
        // Spins without sleeping until the condition holds. With busyPolls at 2 the recorder
        // answers false, false, true, which leaves three IsTaskComplete entries after "wait".
        while (!done()) {
        }
      },
      [&kernel](int ms) { kernel.Record(QString("pause %1").arg(ms)); });
}

// Gives back null when start-up fails, so callers check the result before using it. The kernel is
// declared before the application in each test and therefore outlives it.
std::unique_ptr<CCorvaneApp> Started(AppKernelRecorder& kernel, const QStringList& files = {})
{
  auto app = std::make_unique<CCorvaneApp>(kernel);
  app->SetProgramFolder(TW_TEST_BIN_DIR);
  if (!app->InitInstance(false, files))
    return nullptr;
  return app;
}

// Either key alone counts as a stored layout. The settings outlast a single application object, so
// a test that expects a definite answer for one case clears them beforehand.
bool LayoutSaved()
{
  QSettings settings("Tarnwick", "Corvane");
  return settings.contains("CommandBars") || settings.contains("NormalLayout");
}

}  // namespace

// Takes the place of the desktop's browser. QDesktopServices calls the slot by its name, "Open",
// so the class needs Q_OBJECT and the slot must keep its name and its single QUrl argument.
class HelpViewer : public QObject {
  Q_OBJECT
public:
  QList<QUrl> opened;
public slots:
  void Open(const QUrl& url) { opened << url; }
};

// Qt Test runs the private slots in the order declared, except cleanup, which it calls after each
// test function, also after one that failed.
class AppTest : public QObject {
  Q_OBJECT
private slots:
  void cleanup();
  void StartUpRunsInOrder();
  void StartUpFailuresAreTold();
  void FileExitEndsInOrderOrStays();
  void ClosingDuringAScanStopsItFirst();
  void TheCloseBoxAsksAsFileExit();
  void FileCommandsFollowTheScanState();
  void HelpOpensThePageBesideTheProgram();
  void CommandLineAndDroppedFilesAreImported();
  void KernelWaitsBlockInputAndShowTheWaitCursor();
};

void AppTest::cleanup()
{
  // The wait functions and the scan state are global. Left as they were, a recorded wait or a
  // running scan would carry over into the next test; the last test in particular needs the real
  // wait.
  CKernelWait::Replace({}, {});
  theScanState = eScanIdle;
}

void AppTest::StartUpRunsInOrder()
{
  ScriptedDialogs dialogs;
  AppKernelRecorder kernel;
  auto app = Started(kernel);
  QVERIFY(app);
  const QStringList calls = kernel.Calls();
  QVERIFY(calls.size() >= 4);
  // The first three calls are compared by position, so an extra recorded call among them fails the
  // test as well as a wrong one.
  QCOMPARE(calls[0], QString("SetUnicodePluginPath " TW_TEST_BIN_DIR "/"));
  QCOMPARE(calls[1], QString("Initialize 999"));
  QCOMPARE(calls[2], QString("SetLongFlag 163843 11"));
  // The position must be greater than 2, which rejects a display opened too early and also one
  // never opened, since indexOf answers -1 for that.
  QVERIFY2(calls.indexOf("OpenDisplay 0 -3") > 2, qPrintable(calls.join(", ")));
  CMainFrame* frame = app->MainFrame();
  QVERIFY(frame);
  QVERIFY(frame->isVisible());
  QCOMPARE(frame->windowTitle(), QString("Corvane"));
  QVERIFY(dialogs.reports.isEmpty());
}

// Each case breaks one step of the start-up and expects a refusal, no window left behind and
// exactly one report that names the reason.
void AppTest::StartUpFailuresAreTold()
{
  struct Case {
    const char* name;
    bool initializes, opensDisplay;
    const char* reason;
  };
  const Case cases[] = {
      {"kernel does not start", false, true, "kernel did not start"},
      {"no display for the view", true, false, "could not open its display"},
  };
  // The reason is not put under the splash, which stays on top and takes
  // the first click.
  struct Dialogs : ScriptedDialogs {
    // One entry for each report, taken at the moment it is made; checking for the splash after
    // InitInstance returns would be too late.
    QList<bool> splashUp;
    void Report(QWidget* parent, const QString& text) override
    {
      splashUp << (CSplashWnd::Current() != nullptr);
      ScriptedDialogs::Report(parent, text);
    }
  };
  for (const Case& c : cases) {
    Dialogs dialogs;
    AppKernelRecorder kernel;
    kernel.initializes = c.initializes;
    kernel.opensDisplay = c.opensDisplay;
    // Built directly and not through Started, which passes false as the first argument and drops
    // the application when start-up fails.
    CCorvaneApp app(kernel);
    app.SetProgramFolder(TW_TEST_BIN_DIR);
    QVERIFY2(!app.InitInstance(true, {}), c.name);
    QVERIFY2(!app.MainFrame(), c.name);
    QVERIFY2(dialogs.reports.size() == 1 && dialogs.reports[0].contains(c.reason), c.name);
    // Compares the whole list: exactly one report, made with no splash present.
    QVERIFY2(dialogs.splashUp == QList<bool>{false}, c.name);
    // A kernel that does not initialize must never be asked for a display, while in the second
    // case the request itself is what fails.
    QVERIFY2(kernel.Calls().contains("OpenDisplay 0 -3") == c.initializes, c.name);
  }
}

// An exit goes through only if the model is unmodified or the user declines to save. A save that
// is cancelled or fails has to leave window and model as they were.
void AppTest::FileExitEndsInOrderOrStays()
{
  struct Case {
    const char* name;
    bool modified;
    std::deque<CUserDialogs::Answer> answers;
    std::deque<ScriptedDialogs::FileChoice> files;
    bool asks, exportTried, exits;
  };
  // The last row chooses the name "model" without an extension and the value 2; the export must
  // then ask the kernel for "model.stl". The recorder's ExportFile answers false, so this save
  // fails.
  const Case cases[] = {
      {"unmodified", false, {}, {}, false, false, true},
      {"modified, No", true, {CUserDialogs::No}, {}, true, false, true},
      {"modified, Yes, export cancelled", true, {CUserDialogs::Yes}, {{false, "", 1}}, true, false, false},
      {"modified, Yes, export fails", true, {CUserDialogs::Yes}, {{true, Scratch("model"), 2}}, true, true, false},
  };
  for (const Case& c : cases) {
    ScriptedDialogs dialogs;
    AppKernelRecorder kernel;
    auto app = Started(kernel);
    QVERIFY2(app, c.name);
    kernel.modified = c.modified;
    dialogs.answers = c.answers;
    dialogs.files = c.files;
    // Drops the start-up calls, so that what is checked below comes from the command alone.
    kernel.Forget();

    // True here means the command was handled, not that the program ends: the cases that stay
    // expect it too.
    QVERIFY2(app->OnCommand(kExit), c.name);
    const QStringList calls = kernel.Calls();
    QVERIFY2(dialogs.questions == (c.asks ? QStringList{kSaveQuestion} : QStringList{}), c.name);
    QVERIFY2(calls.contains("ExportFile " + Scratch("model.stl")) == c.exportTried, c.name);
    if (c.exits) {
      QVERIFY2(app->ExitCode() == 0, c.name);
      // Cleared, then the display closed; the window goes without its close
      // handling, so no layout is stored.
      const qsizetype cleared = calls.indexOf("ClearAll");
      QVERIFY2(cleared >= 0 && calls.indexOf("CloseDisplay 0") > cleared, qPrintable(calls.join(", ")));
      // The recorder notes a message poll that arrives after CloseDisplay, so this fails if the
      // pump was still running when the display closed.
      QVERIFY2(!kernel.PolledAfterClose(), c.name);
      QVERIFY2(!app->MainFrame()->isVisible(), c.name);
      // Up to here the window is hidden but still exists; Shutdown is what removes it.
      app->Shutdown();
      QVERIFY2(!app->MainFrame(), c.name);
      QVERIFY2(!LayoutSaved(), c.name);
    } else {
      QVERIFY2(!app->ExitCode(), c.name);
      QVERIFY2(!calls.contains("ClearAll") && !calls.contains("CloseDisplay 0"), qPrintable(calls.join(", ")));
      QVERIFY2(app->MainFrame()->isVisible(), c.name);
      // The recorder's ClearAll resets this flag, so a flag still set is a second sign that the
      // model was kept.
      QVERIFY2(kernel.modified, c.name);
      // A failed export is told once, whereas a cancelled file choice was the user's own decision
      // and brings no report.
      QVERIFY2(dialogs.reports.size() == (c.exportTried ? 1 : 0), c.name);
    }
  }
}

void AppTest::ClosingDuringAScanStopsItFirst()
{
  // The full stop sequence for busyPolls at 2: two polls answer false and the third true, and only
  // then is the scan stopped, followed by the pause.
  const QStringList stop = {"SetTool 12306", "wait",           "IsTaskComplete", "IsTaskComplete",
                            "IsTaskComplete", "ZnvPlanarStopScan", "pause 1000"};
  // Walks the states by number, so it relies on eScanIdle being the lowest and eScanScanning the
  // highest of those to be tested.
  for (int state = eScanIdle; state <= eScanScanning; ++state) {
    const bool running = state == eScanScanning || state == eScanPreviewing;
    // The close box.
    {
      ScriptedDialogs dialogs;
      AppKernelRecorder kernel;
      RecordWaits(kernel);
      auto app = Started(kernel);
      QVERIFY(app);
      // Set after start-up, since the state should only matter to the closing.
      theScanState = ScanPageState(state);
      kernel.busyPolls = 2;
      kernel.Forget();
      // The expected sequence is compared with the head of the record, so nothing may reach the
      // kernel before the stop begins.
      QVERIFY(app->MainFrame()->close());
      const QStringList calls = kernel.Calls();
      if (running)
        QVERIFY2(calls.mid(0, stop.size()) == stop, qPrintable(calls.join(", ")));
      else
        QVERIFY2(!calls.contains("SetTool 12306"), qPrintable(calls.join(", ")));
    }
    // File Exit: the same stop before anything else.
    {
      ScriptedDialogs dialogs;
      AppKernelRecorder kernel;
      RecordWaits(kernel);
      auto app = Started(kernel);
      QVERIFY(app);
      theScanState = ScanPageState(state);
      kernel.busyPolls = 2;
      kernel.Forget();
      app->OnCommand(kExit);
      const QStringList calls = kernel.Calls();
      if (running)
        QVERIFY2(calls.mid(0, stop.size()) == stop, qPrintable(calls.join(", ")));
      else
        QVERIFY2(!calls.contains("SetTool 12306"), qPrintable(calls.join(", ")));
      // The model is unmodified, so File Exit ends with code 0 in every scan state; a running scan
      // delays it but does not prevent it.
      QVERIFY(app->ExitCode() == 0);
      app->Shutdown();
    }
    theScanState = eScanIdle;
  }
}

void AppTest::TheCloseBoxAsksAsFileExit()
{
  // Shorter than in the previous test: busyPolls stays 0 here, so the first poll already answers
  // true.
  const QStringList stop = {"SetTool 12306", "wait", "IsTaskComplete", "ZnvPlanarStopScan", "pause 1000"};
  struct Case {
    const char* name;
    ScanPageState scan;
    bool modified;
    std::deque<CUserDialogs::Answer> answers;
    std::deque<ScriptedDialogs::FileChoice> files;
    bool asks, exportTried, closes;
  };
  const Case cases[] = {
      {"unmodified", eScanIdle, false, {}, {}, false, false, true},
      {"modified, No", eScanIdle, true, {CUserDialogs::No}, {}, true, false, true},
      {"modified, Yes, export cancelled", eScanIdle, true, {CUserDialogs::Yes}, {{false, "", 1}}, true, false, false},
      {"modified, Yes, export fails", eScanIdle, true, {CUserDialogs::Yes}, {{true, Scratch("model"), 2}}, true, true,
       false},
      {"scanning, modified, No", eScanScanning, true, {CUserDialogs::No}, {}, true, false, true},
  };
  for (const Case& c : cases) {
    // Without this, a layout stored by an earlier case would make LayoutSaved true for a window
    // that refused to close.
    QSettings("Tarnwick", "Corvane").clear();
    ScriptedDialogs dialogs;
    AppKernelRecorder kernel;
    RecordWaits(kernel);
    auto app = Started(kernel);
    QVERIFY2(app, c.name);
    theScanState = c.scan;
    kernel.modified = c.modified;
    dialogs.answers = c.answers;
    dialogs.files = c.files;
    kernel.Forget();

    // QWidget::close answers false when the close event is ignored, which is how a cancelled or
    // failed save keeps the window open.
    QVERIFY2(app->MainFrame()->close() == c.closes, c.name);
    const QStringList calls = kernel.Calls();
    QVERIFY2(dialogs.questions == (c.asks ? QStringList{kSaveQuestion} : QStringList{}), c.name);
    QVERIFY2(calls.contains("ExportFile " + Scratch("model.stl")) == c.exportTried, c.name);
    // The scan is stopped before the question, as File Exit stops it.
    if (c.scan == eScanScanning)
      QVERIFY2(calls.mid(0, stop.size()) == stop, qPrintable(calls.join(", ")));
    QVERIFY2(app->MainFrame()->isVisible() == !c.closes, c.name);
    // A window kept open stores no layout and keeps the model.
    QVERIFY2(LayoutSaved() == c.closes, c.name);
    // Here the close box differs from File Exit: it never clears the model, so the modified flag
    // keeps its value even in the cases that close.
    QVERIFY2(!calls.contains("ClearAll"), qPrintable(calls.join(", ")));
    QVERIFY2(kernel.modified == c.modified, c.name);
    app->Shutdown();
    theScanState = eScanIdle;
  }
}

void AppTest::FileCommandsFollowTheScanState()
{
  ScriptedDialogs dialogs;
  AppKernelRecorder kernel;
  auto app = Started(kernel);
  QVERIFY(app);
  CMainFrame* frame = app->MainFrame();
  for (int state = eScanIdle; state <= eScanScanning; ++state) {
    theScanState = ScanPageState(state);
    // Only these two states allow New, Import and Export. While scanning, for example, those three
    // are off and Exit, Help and About remain on.
    const bool idle = state == eScanIdle || state == eScanReady;
    // The actions do not see the global state change by themselves; this carries it over to them
    // before they are checked.
    frame->UpdateCommandStates();
    for (int id : {kNew, kImport, kExport, kExit, kHelp, kAbout}) {
      QVERIFY(app->HandlesCommand(id));
      CCommandState command;
      // Asks the application directly, then the frame's action, so a failure shows whether the
      // rule or its transfer to the window is at fault.
      app->OnUpdateCommand(id, command);
      const bool enabled = idle || id == kExit || id == kHelp || id == kAbout;
      const QString where = QString("state %1, command %2").arg(state).arg(id);
      QVERIFY2(command.enabled == enabled, qPrintable(where));
      QAction* action = frame->Action(id);
      QVERIFY2(action && action->isEnabled() == enabled, qPrintable(where));
    }
  }
}

void AppTest::HelpOpensThePageBesideTheProgram()
{
  ScriptedDialogs dialogs;
  AppKernelRecorder kernel;
  HelpViewer viewer;
  QDesktopServices::setUrlHandler("file", &viewer, "Open");
  // InitInstance is not called: Help needs only the program folder.
  CCorvaneApp app(kernel);
  app.SetProgramFolder(TW_TEST_BIN_DIR);
  QVERIFY(app.OnCommand(kHelp));
  QCOMPARE(viewer.opened, QList<QUrl>{QUrl::fromLocalFile(TW_TEST_BIN_DIR "/Ostrel_Corvane.html")});
  QVERIFY(QFile::exists(TW_TEST_BIN_DIR "/Ostrel_Corvane.html"));
  QVERIFY(dialogs.reports.isEmpty());

  // A program folder without the page: told, nothing opened.
  app.SetProgramFolder(Scratch(""));
  // Still true, because a missing page is a handled command that ends in a report.
  QVERIFY(app.OnCommand(kHelp));
  QCOMPARE(viewer.opened.size(), 1);
  QCOMPARE(dialogs.reports.size(), 1);
  QVERIFY(dialogs.reports[0].contains("Ostrel_Corvane.html"));
  // The viewer lives on the stack, so the handler is taken out before it goes.
  QDesktopServices::unsetUrlHandler("file");
}

void AppTest::CommandLineAndDroppedFilesAreImported()
{
  ScriptedDialogs dialogs;
  AppKernelRecorder kernel;
  for (const char* name : {"given.stl", "dropped.twf"}) {
    // Opening for writing creates the file. It can stay empty, as the recording kernel notes the
    // path and never reads the contents.
    QFile file(Scratch(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  auto app = Started(kernel, {Scratch("given.stl")});
  QVERIFY(app);
  QVERIFY2(kernel.Calls().contains("ImportFile " + Scratch("given.stl") + " 1"), qPrintable(kernel.Calls().join(", ")));
  QCOMPARE(kernel.importRecord.asMesh, uint8_t(1));

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Scratch("dropped.twf"))});
  CMainFrame* frame = app->MainFrame();
  const QPoint centre = frame->rect().center();
  QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // As in a real drag, the window must first accept the entering data. sendEvent delivers at once,
  // so the result can be checked on the next line.
  QCoreApplication::sendEvent(frame, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame, &drop);
  QVERIFY2(kernel.Calls().contains("ImportFile " + Scratch("dropped.twf") + " 1"),
           qPrintable(kernel.Calls().join(", ")));
  QVERIFY(dialogs.reports.isEmpty());
}

void AppTest::KernelWaitsBlockInputAndShowTheWaitCursor()
{
  QLineEdit edit;
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  // Done already: no loop, no cursor.
  CKernelWait::Until([] { return true; });
  QVERIFY(!QApplication::overrideCursor());

  // What the user does while the window thread waits on the kernel.
  bool done = false;
  // Neither "" nor "a", so the test also fails if the timer function never ran. The arrow shape
  // below serves the same purpose for the cursor.
  QString typedDuring = "?";
  Qt::CursorShape cursorDuring = Qt::ArrowCursor;
  // A zero timer fires only when an event loop runs, and the next one is inside Until. The key and
  // the double click therefore arrive in the middle of the wait.
  QTimer::singleShot(0, &edit, [&] {
    QTest::keyClick(&edit, Qt::Key_A);
    QTest::mouseDClick(&edit, Qt::LeftButton);
    typedDuring = edit.text();
    if (QCursor* cursor = QApplication::overrideCursor())
      cursorDuring = cursor->shape();
    // Ends the wait; without it Until would not return.
    done = true;
  });
  CKernelWait::Until([&] { return done; });
  QCOMPARE(typedDuring, QString());
  QCOMPARE(cursorDuring, Qt::WaitCursor);
  // Afterwards input goes through again and the cursor is the window's.
  QVERIFY(!QApplication::overrideCursor());
  QTest::keyClick(&edit, Qt::Key_B);
  // Just "b" shows that the key typed during the wait was discarded, not held back and delivered
  // later.
  QCOMPARE(edit.text(), QString("b"));
}

// Supplies main with a QApplication. The moc output is included after it because the Q_OBJECT
// classes are declared in this source file.
QTEST_MAIN(AppTest)
#include "AppTest.moc"
