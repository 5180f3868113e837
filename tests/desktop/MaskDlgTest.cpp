// The scan page on a recording scanner record: its states, driven by its
// buttons and by messages filed as the pump files them, with the control
// groups and the busy mark each step leaves; the port list; the drain.
#include "CKernelMessagePump.h"
#include "CKernelWait.h"
#include "CMaskDlg.h"
#include "ScanPageState.h"
#include "ScannerRecordDouble.h"
#include "ScriptedDialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include <memory>
#include <mutex>

// Drives the page through its own handlers and compares what it leaves in shared globals, its
// controls, the record's list of calls and the boxes shown. A test builds a Page, forces
// theScanState where it needs a certain start, queues messages with File and then calls
// OnKernelMessageTimer to drain them. The state and the message queues are globals that outlive a
// page, so init resets them before each test and each data row. Within a test, record.calls is
// cleared just before the step of interest, so that the calls of the setup don't satisfy or spoil
// the checks.
Q_DECLARE_METATYPE(ScanPageState)

namespace {

// The message carries a raw pointer to the firmware text, so the characters must outlive this
// call. They sit in a shared string that the filed message also holds: copying the message into
// the queue copies the handle and leaves the characters where the pointer expects them. Without a
// firmware text, pointer slot 1 is not set.
void File(uint16_t code, int value = 0, const char* firmware = nullptr)
{
  CFiledMessage filed;
  filed.msg = twMsg::Ints(1, code, value);
  if (firmware) {
    auto text = std::make_shared<const std::string>(firmware);
    filed.narrowTexts.push_back(text);
    filed.msg.SetPointer(1, text->c_str());
  }
  // Every touch of theKernelMessages here is made under this lock. It is taken only once the
  // message is complete, so a half-built one can't be drained.
  std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
  theKernelMessages[0].push_back(filed);
}

// Declaration order matters: page is given a reference to record, so record must be constructed
// first and destroyed last.
struct Page {
  ScannerRecordDouble record;
  CMaskDlg page{record, nullptr};
  Page()
  {
    page.OnInitialUpdate();
    page.show();
  }
  // The controls are found by object name, which is a number written as text. The name and the
  // widget type must both match; a miss gives null, and most callers use the result without a
  // check.
  QPushButton* Button(const char* id) { return page.findChild<QPushButton*>(QString::fromLatin1(id)); }
  QComboBox* Ports() { return page.findChild<QComboBox*>(QStringLiteral("1009")); }
  // Groups as "ready port preview" with 1 for enabled.
  QString Groups()
  {
    // A bool fills its place as 0 or 1, so an enabled ready button, a disabled port list and an
    // enabled preview button read "101".
    return QStringLiteral("%1%2%3")
        .arg(Button("1018")->isEnabled())
        .arg(Ports()->isEnabled())
        .arg(Button("1016")->isEnabled());
  }
};

}  // namespace

class MaskDlgTest : public QObject {
  Q_OBJECT

private slots:
  // Qt Test runs this before each test function and again before each row of a data-driven one.
  void init()
  {
    // Settings persist on disk between runs, so a value stored by an earlier page could otherwise
    // change what the next one starts with.
    QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Corvane")).clear();
    theScanState = eScanIdle;
    std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
    theKernelMessages.clear();
    // Waits become a plain spin on the condition, and the second hook returns at once, so no test
    // spends real time. The spin handles no events: a condition that needs the event loop to come
    // true would hang the test.
    CKernelWait::Replace(
        [](const std::function<bool()>& done) {
          while (!done()) {
          }
        },
        [](int) {});
  }

  // The numbers from and to are ScanPageState values. In the event text, "search N" has the record
  // find N scanners, "refused" and "busy" prefix a request the record turns down or can't take
  // yet, and a bare number is the message code to file.
  void TheStatesFollowTheTable_data()
  {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("groups");  // ready, port list, preview; "" when unchanged
    QTest::addColumn<bool>("busy");
    QTest::newRow("0 preview, known port") << 0 << "preview" << 2 << "000" << true;
    QTest::newRow("1 preview, known port") << 1 << "preview" << 2 << "000" << true;
    QTest::newRow("0 search finds one") << 0 << "search 1" << 2 << "000" << true;
    QTest::newRow("0 search finds none") << 0 << "search 0" << 0 << "001" << false;
    QTest::newRow("0 search finds two") << 0 << "search 2" << 0 << "001" << false;
    QTest::newRow("0 preview, kernel busy") << 0 << "busy preview" << 0 << "" << false;
    QTest::newRow("2 started") << 2 << "126" << 4 << "" << false;
    QTest::newRow("4 finished") << 4 << "127" << 1 << "111" << false;
    QTest::newRow("4 stop") << 4 << "stop" << 3 << "" << false;
    // An x marks a control whose state this row leaves open: "x11" accepts both "011" and "111".
    QTest::newRow("3 finished") << 3 << "127" << 0 << "x11" << false;
    QTest::newRow("1 scan") << 1 << "scan" << 5 << "000" << true;
    QTest::newRow("1 scan, kernel busy") << 1 << "busy scan" << 1 << "" << false;
    QTest::newRow("5 started") << 5 << "126" << 7 << "" << false;
    QTest::newRow("7 stop") << 7 << "stop" << 6 << "" << false;
    QTest::newRow("6 finished") << 6 << "127" << 1 << "111" << false;
    QTest::newRow("7 finished") << 7 << "127 planar" << 1 << "1x1" << false;
    QTest::newRow("2 stop does nothing") << 2 << "stop" << 2 << "" << false;
    QTest::newRow("5 stop does nothing") << 5 << "stop" << 5 << "" << false;
    // A finish that arrives in a state where nothing was started drops the page to 0; the groups
    // aren't compared.
    for (int from : {0, 1, 2, 5})
      QTest::newRow(qPrintable(QStringLiteral("%1 finished").arg(from)))
          << from << "127" << 0 << "" << false;
    // Each failure code gets its own row, with the same outcome: state 0 and the preview button
    // alone enabled.
    for (int code : {119, 120, 121})
      QTest::newRow(qPrintable(QStringLiteral("7 fails %1").arg(code)))
          << 7 << QString::number(code) << 0 << "001" << false;
    QTest::newRow("2 several scanners") << 2 << "123" << 0 << "011" << false;
    // Starts that report no start: the raw scan file could not be made
    // (122 before any 126), or the request could not be made at all.
    QTest::newRow("5 file not made") << 5 << "122" << 1 << "1x1" << false;
    QTest::newRow("7 file broken") << 7 << "122" << 7 << "" << false;
    QTest::newRow("1 scan not requested") << 1 << "refused scan" << 0 << "001" << false;
    QTest::newRow("0 preview not requested") << 0 << "refused preview" << 0 << "001" << false;
  }
  void TheStatesFollowTheTable()
  {
    QFETCH(int, from);
    QFETCH(QString, event);
    QFETCH(int, to);
    QFETCH(QString, groups);
    QFETCH(bool, busy);
    ScriptedDialogs dialogs;
    Page p;
    if (event != QLatin1String("search 1") && event != QLatin1String("search 0") &&
        event != QLatin1String("search 2")) {
      // A scanner on port 3 goes into the port list, so a preview has a known port to use. The
      // search rows skip this, which is what turns their click on the same button into a search.
      File(125, 3, "v1");
      p.page.OnKernelMessageTimer();
    }
    // Forced only after the setup drain, so that nothing the setup did to the state can mask the
    // starting point.
    theScanState = static_cast<ScanPageState>(from);
    p.record.calls.clear();
    if (event == QLatin1String("preview")) {
      // A click on a disabled widget is dropped, and the forced state didn't update the controls,
      // so the button is enabled by hand.
      p.Button("1016")->setEnabled(true);
      QTest::mouseClick(p.Button("1016"), Qt::LeftButton);
      QVERIFY(p.record.calls.contains(QStringLiteral("Preview")));
    } else if (event.startsWith(QLatin1String("search"))) {
      // "search " is seven characters long, so "search 2" leaves "2", the number of scanners the
      // record will find.
      p.record.scannersFound = event.mid(7).toInt();
      QTest::mouseClick(p.Button("1016"), Qt::LeftButton);
      QVERIFY(p.record.calls.contains(QStringLiteral("SetZnvPortID -1")));
    } else if (event.startsWith(QLatin1String("refused"))) {
      // The handlers are called directly here, so the outcome doesn't depend on whether the
      // buttons are enabled.
      p.record.requestsAnswer = false;
      if (event.endsWith(QLatin1String("preview")))
        p.page.OnPreviewScan();
      else
        p.page.OnScan();
    } else if (event.startsWith(QLatin1String("busy"))) {
      p.record.taskComplete = false;
      if (event.endsWith(QLatin1String("preview")))
        p.page.OnPreviewScan();
      else
        p.page.OnScan();
      // Both calls are ruled out for either request: a busy kernel must be asked for nothing.
      QVERIFY(!p.record.calls.contains(QStringLiteral("Preview")));
      QVERIFY(!p.record.calls.contains(QStringLiteral("StartScan")));
    } else if (event == QLatin1String("scan")) {
      p.page.OnScan();
      QVERIFY(p.record.calls.contains(QStringLiteral("StartScan")));
    } else if (event == QLatin1String("stop")) {
      QTest::mouseClick(p.Button("1019"), Qt::LeftButton);
      // Checked both ways: StopScan must be sent from 4 and 7, and must not be sent from 2 and 5,
      // where the click is ignored.
      QCOMPARE(p.record.calls.contains(QStringLiteral("StopScan")), from == 4 || from == 7);
    } else if (event == QLatin1String("127 planar")) {
      // The value 2 marks a planar scan, whose end also selects a tool and merges. The plain "127"
      // rows file the value 0.
      File(127, 2);
      p.page.OnKernelMessageTimer();
      QVERIFY(p.record.calls.contains(QStringLiteral("SetTool 12299")));
      QVERIFY(p.record.calls.contains(QStringLiteral("AlignMerge")));
    } else {
      File(static_cast<uint16_t>(event.toInt()));
      p.page.OnKernelMessageTimer();
    }
    QCOMPARE(int(theScanState.load()), to);
    QString shown = p.Groups();
    // Places marked x are overwritten in the actual text as well, so "011" becomes "x11" and
    // compares equal. An empty expectation skips both the loop and the comparison.
    for (int i = 0; i < groups.size(); ++i)
      if (groups[i] == QLatin1Char('x'))
        shown[i] = QLatin1Char('x');
    if (!groups.isEmpty())
      QCOMPARE(shown, groups);
    QCOMPARE(p.page.m_bBusy, busy);
    // Comparing the whole list also proves that just one box was shown.
    if (event == QLatin1String("119"))
      QCOMPARE(dialogs.reports, QStringList{QStringLiteral("Ostrel ZNV scanner driver not found")});
    if (event == QLatin1String("120") || event == QLatin1String("121") || event.startsWith(QLatin1String("refused")))
      QCOMPARE(dialogs.reports, QStringList{QStringLiteral("Ostrel ZNV scanner initialization failed.")});
    if (event == QLatin1String("122")) {
      // Told at once only when no scan runs; a running scan's broken file
      // is told at its end.
      QCOMPARE(dialogs.reports.size(), from == 5 ? 1 : 0);
      // The index is valid only in this case; from 7 the list is empty.
      if (from == 5)
        QVERIFY2(dialogs.reports[0].contains(QStringLiteral("cannot be created")), qPrintable(dialogs.reports[0]));
    }
  }

  // Port 3 is reported twice: its second report replaces the first entry and moves it back to the
  // top. Port -1 adds nothing, so four messages leave COM3, COM4 and the search entry, which stays
  // last.
  void ScannersFoundGoToTheTopOfThePortList()
  {
    Page p;
    File(125, 3, "FW 2.1");
    File(125, -1, "none");
    File(125, 4, "FW 2.2");
    File(125, 3, "FW 2.3");
    p.page.OnKernelMessageTimer();
    QComboBox* ports = p.Ports();
    QCOMPARE(ports->count(), 3);
    QCOMPARE(ports->itemText(0), QStringLiteral("COM3:FW 2.3"));
    QCOMPARE(ports->itemData(0).toInt(), 3);
    QCOMPARE(ports->itemText(1), QStringLiteral("COM4:FW 2.2"));
    QCOMPARE(ports->itemText(2), QStringLiteral("Search ZNV"));
    QCOMPARE(ports->currentIndex(), 0);
    std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
    // A drained queue is removed from the map, not just emptied. It is looked up with find because
    // operator[] would create the entry being tested for.
    QVERIFY(theKernelMessages.find(0) == theKernelMessages.end());
  }

  void TheEndOfAPreviewShowsTheTimes()
  {
    Page p;
    theScanState = eScanPreviewing;
    File(128, 0);
    {
      // File can only store an int, so the float is written into the queued message afterwards,
      // before the drain sees it.
      std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
      theKernelMessages[0].back().msg.SetFloat(0, 500.0f);
    }
    File(127, 0);
    p.page.OnKernelMessageTimer();
    QCOMPARE(p.page.m_fUpperLimit, 500.0f);
    // 1200 s is 20 minutes. A pitch of 0.1 is 50 times finer than 5 and takes 50 times as long,
    // hence 1000 minutes.
    QCOMPARE(p.page.m_nScanTimeMin, 20);   // pitch 5: 1200 s
    QCOMPARE(p.page.m_nScanTimeMax, 1000);  // pitch 0.1
    QCOMPARE(p.page.findChild<QLabel*>(QStringLiteral("1022"))->text(), QStringLiteral("20"));
    QCOMPARE(p.page.findChild<QLabel*>(QStringLiteral("1023"))->text(), QStringLiteral("1000"));
  }

  // Three scans end in turn on one page: one whose dump is missing, one whose dump exists, and a
  // rotary one. A missing dump must be noticed before the scene is cleared, or the user would lose
  // the scene and get nothing for it.
  void AScanReadsBackOnlyADumpThatIsThere()
  {
    ScriptedDialogs dialogs;
    Page p;
    p.record.deleteDumped = true;
    p.record.dumpName = L"/nonexistent/znvscan.vrd";
    theScanState = eScanScanning;
    File(127, 2);
    p.page.OnKernelMessageTimer();
    QVERIFY(!p.record.calls.contains(QStringLiteral("ClearAll")));
    QCOMPARE(dialogs.reports.size(), 1);
    QVERIFY(dialogs.reports.first().contains(QStringLiteral("/nonexistent/znvscan.vrd")));
    QVERIFY(!p.page.m_bBusy);

    QString dump = QString::fromLocal8Bit(qgetenv("CORVANE_TEST_SCRATCH")) + QStringLiteral("/znvscan.vrd");
    QFile file(dump);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("frames");
    file.close();
    p.record.dumpName = dump.toStdWString();
    p.record.calls.clear();
    // The finish just handled moved the state on, so it has to be set back for the next 127 to
    // count as the end of a scan.
    theScanState = eScanScanning;
    File(127, 2);
    p.page.OnKernelMessageTimer();
    // The order is the point: clear first, then name the file, then import. Later calls are left
    // open.
    QCOMPARE(p.record.calls.mid(0, 3), (QStringList{QStringLiteral("ClearAll"), QStringLiteral("AddImportFile 8202"),
                                                    QStringLiteral("ImportFile")}));
    // Still the one box from the missing dump; a successful read-back adds none.
    QCOMPARE(dialogs.reports.size(), 1);

    // A rotary scan never reads the dump back.
    p.record.calls.clear();
    theScanState = eScanScanning;
    File(127, 1);
    p.page.OnKernelMessageTimer();
    QVERIFY(!p.record.calls.contains(QStringLiteral("ClearAll")));
  }

  // The scanner reports once that it could not write the raw scan file
  // whole (122) before the scan's finish.  Whatever the end (finished or
  // stopped, frames read back or left in the scene, the file readable or
  // not), the scene is not cleared and the user is told once, in one box
  // naming the file.  The next scan starts with a clean slate.
  void AnIncompleteScanFileKeepsTheSceneAndIsToldOnce_data()
  {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("deleteDumped");
    QTest::addColumn<bool>("readable");
    QTest::newRow("finished, read back") << 7 << true << true;
    QTest::newRow("finished, frames kept") << 7 << false << true;
    QTest::newRow("finished, file unreadable") << 7 << true << false;
    QTest::newRow("stopped, read back") << 6 << true << true;
    QTest::newRow("stopped, frames kept") << 6 << false << true;
  }
  void AnIncompleteScanFileKeepsTheSceneAndIsToldOnce()
  {
    QFETCH(int, state);
    QFETCH(bool, deleteDumped);
    QFETCH(bool, readable);
    ScriptedDialogs dialogs;
    Page p;
    const QString scratch = QString::fromLocal8Bit(qgetenv("CORVANE_TEST_SCRATCH"));
    const QString dump = readable ? scratch + QStringLiteral("/short.vrd") : QStringLiteral("/nonexistent/short.vrd");
    if (readable) {
      QFile file(dump);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("frames");
    }
    p.record.deleteDumped = deleteDumped;
    p.record.dumpName = dump.toStdWString();
    theScanState = static_cast<ScanPageState>(state);
    // The two messages are handled in one drain, so the page has to remember the broken file from
    // the first until the second.
    File(122);
    File(127, 2);
    p.page.OnKernelMessageTimer();
    QCOMPARE(int(theScanState.load()), 1);
    QVERIFY(!p.record.calls.contains(QStringLiteral("ClearAll")));
    // The frames are imported only if they were dropped from the scene and the file can be read.
    QCOMPARE(p.record.calls.contains(QStringLiteral("ImportFile")), deleteDumped && readable);
    QCOMPARE(dialogs.reports.size(), 1);
    const QString told = dialogs.reports[0];
    QVERIFY2(told.contains(QStringLiteral("\"%1\" is incomplete").arg(dump)), qPrintable(told));
    // A failed import is told in the same box as the incomplete file, which keeps the count at
    // one.
    QCOMPARE(told.contains(QStringLiteral("could not be imported")), deleteDumped && !readable);

    // A scan given up on a device fault after its file broke ends in the
    // fault's box; the next scan, whose file is whole, replaces the scene
    // as always and tells of no broken file.
    if (state != 7 || !deleteDumped || !readable)
      return;
    theScanState = eScanScanning;
    File(122);
    // The fault adds one box, making two; the broken file gets none of its own.
    File(120);
    p.page.OnKernelMessageTimer();
    QCOMPARE(dialogs.reports.size(), 2);
    theScanState = eScanReady;
    // The start has to forget the earlier 122. If it were kept, the finish below would leave the
    // scene uncleared and add a third box.
    p.page.OnScan();
    QVERIFY(p.record.calls.contains(QStringLiteral("StartScan")));
    p.record.calls.clear();
    File(126);
    File(127, 2);
    p.page.OnKernelMessageTimer();
    QCOMPARE(p.record.calls.mid(0, 1), QStringList{QStringLiteral("ClearAll")});
    QCOMPARE(dialogs.reports.size(), 2);
  }

  // A message box can run an event loop in which the timer fires again. The nested call must
  // return without taking messages, or they would be handled out of order in the middle of
  // another.
  void ABoxInsideADrainStartsNoSecondDrain()
  {
    struct Reentering : ScriptedDialogs {
      CMaskDlg* page = nullptr;
      // Stands in for that timer: while the box is up, it queues one more message and asks for a
      // drain.
      void Report(QWidget* parent, const QString& text) override
      {
        ScriptedDialogs::Report(parent, text);
        File(125, 7, "late");
        page->OnKernelMessageTimer();
      }
    } dialogs;
    Page p;
    dialogs.page = &p.page;
    File(119);
    File(125, 5, "behind");
    p.page.OnKernelMessageTimer();
    QCOMPARE(p.Ports()->itemText(0), QStringLiteral("COM5:behind"));
    {
      std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
      // "late" is still waiting, which shows that neither the nested call nor the rest of the
      // outer drain took it. The port list alone couldn't show this, as COM5 would be on top
      // either way.
      QCOMPARE(theKernelMessages[0].size(), size_t(1));
    }
    p.page.OnKernelMessageTimer();
    QCOMPARE(p.Ports()->itemText(0), QStringLiteral("COM7:late"));
  }

  void ToolBoundButtonsFollowTheCurrentTool()
  {
    Page p;
    struct Row {
      int tool;
      const char* on;
    };
    for (Row row : {Row{0x3000, "1038"}, Row{0x309A, "1041 1042 1036"}, Row{0x6001, "1039 1040"}, Row{0, ""}}) {
      p.record.tool = row.tool;
      // The queue is empty here; the timer also brings the buttons into line with the current
      // tool.
      p.page.OnKernelMessageTimer();
      QStringList on = QString::fromLatin1(row.on).split(QLatin1Char(' '), Qt::SkipEmptyParts);
      // All six are checked for each tool, so a button left on from the row before fails the test.
      for (const char* id : {"1038", "1041", "1042", "1036", "1039", "1040"})
        QCOMPARE(p.page.findChild<QWidget*>(QString::fromLatin1(id))->isEnabled(),
                 on.contains(QString::fromLatin1(id)));
    }
  }

  void ClearUserLimitsPutsBackTheDefaults()
  {
    Page p;
    p.page.m_fUpperLimit = 300.0f;
    p.page.m_fLowerLimit = 20.0f;
    // Called by name through the meta-object; this returns false if the page has no such invokable
    // method.
    QVERIFY(QMetaObject::invokeMethod(&p.page, "ClearUserLimits"));
    QCOMPARE(p.page.m_fUpperLimit, 1000.0f);
    QCOMPARE(p.page.m_fLowerLimit, 0.0f);
    QCOMPARE(p.page.findChild<QLineEdit*>(QStringLiteral("1014"))->text(), QStringLiteral("1000"));
  }

  // A unit list turned while the scene cannot be rewritten in the new unit
  // (the kernel refused) keeps the unit the scene is in: the list goes
  // back, nothing of the new unit is set, and the status bar says why.
  // A rewrite that ran, or a scene with nothing in it, takes the new unit.
  void AUnitTheSceneCannotTakeIsNotSet()
  {
    QMainWindow window;  // where the page's notices go
    Page p;
    auto* units = p.page.findChild<QComboBox*>(QStringLiteral("1010"));
    QVERIFY(units);
    units->setEnabled(true);
    QCOMPARE(units->currentIndex(), 0);
    p.record.rewrite = CKernelCalls::SceneRewrite::Refused;
    p.record.calls.clear();
    // The key first moves the list to index 1; the page must then move it back by itself.
    QTest::keyClick(units, Qt::Key_Down);
    QCOMPARE(units->currentIndex(), 0);
    // The whole list is compared, so the refused conversion is the last thing asked of the kernel.
    QCOMPARE(p.record.calls, QStringList{QStringLiteral("ConvertSceneUnit 3")});
    QVERIFY2(window.statusBar()->currentMessage().contains(QStringLiteral("unit was not changed")),
             qPrintable(window.statusBar()->currentMessage()));

    for (auto rewrite : {CKernelCalls::SceneRewrite::Rewritten, CKernelCalls::SceneRewrite::Nothing}) {
      p.record.rewrite = rewrite;
      p.record.calls.clear();
      // The direction depends on where the list stands, so each pass really changes the unit. The
      // first goes from index 0 to 1 and expects unit 3, hence "Long 26000 3" and "UnitInch 0";
      // the second goes back.
      QTest::keyClick(units, units->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
      QCOMPARE(units->currentIndex(), p.record.sceneUnit == 3 ? 1 : 0);
      QVERIFY(p.record.calls.contains(QStringLiteral("Long 26000 %1").arg(p.record.sceneUnit)));
      QVERIFY(p.record.calls.contains(QStringLiteral("UnitInch %1").arg(p.record.sceneUnit == 9)));
    }
  }

  // Fill hole and Cap Hole without a selected hole, and Plane cut and Flip
  // plane without a plane shown, request nothing and say why; a fill that
  // ran but closed nothing says so once the kernel is free; one that added
  // faces says nothing.
  void EditsThatWouldChangeNothingSayWhy()
  {
    QMainWindow window;
    Page p;
    // The drain before the click enables the buttons of the current tool; the one after it lets
    // the page report on an edit that has ended. Calls are cleared ahead of both, so an empty list
    // also means that the drains asked for nothing.
    const auto click = [&](const char* id) {
      window.statusBar()->clearMessage();
      p.record.calls.clear();
      p.page.OnKernelMessageTimer();
      QTest::mouseClick(p.Button(id), Qt::LeftButton);
      p.page.OnKernelMessageTimer();
      return window.statusBar()->currentMessage();
    };
    p.record.tool = 0x309A;
    for (const char* id : {"1041", "1042"}) {
      const QString said = click(id);
      QVERIFY2(said.contains(QStringLiteral("no hole is selected")), qPrintable(said));
      QVERIFY(p.record.calls.isEmpty());
    }
    p.record.selectedHoles = 2;
    p.record.faces = 1000;
    QString said = click("1041");
    QCOMPARE(p.record.calls, QStringList{QStringLiteral("FillSelectedHole")});
    QVERIFY2(said.contains(QStringLiteral("changed nothing")), qPrintable(said));
    // With 12 faces added the edit counts as a change, so the status bar must stay empty.
    p.record.facesAFillAdds = 12;
    said = click("1042");
    QCOMPARE(p.record.calls, QStringList{QStringLiteral("CapHole")});
    QVERIFY2(said.isEmpty(), qPrintable(said));

    p.record.tool = 0x6001;
    for (const char* id : {"1039", "1040"}) {
      said = click(id);
      QVERIFY2(said.contains(QStringLiteral("no plane is shown")), qPrintable(said));
      QVERIFY(p.record.calls.isEmpty());
    }
    p.record.planeShown = true;
    QVERIFY(click("1039").isEmpty());
    QCOMPARE(p.record.calls, QStringList{QStringLiteral("PlaneCut")});
    QVERIFY(click("1040").isEmpty());
    QCOMPARE(p.record.calls, QStringList{QStringLiteral("FlipPlane")});
  }
};

// The macro supplies main with an application object, which widgets need. The moc output is
// included below because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(MaskDlgTest)
#include "MaskDlgTest.moc"
