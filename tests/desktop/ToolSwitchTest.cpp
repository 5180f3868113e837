// Tool switches through the real main window on the real kernel and modules:
// the toolbar's check marks and the scan page's edit buttons follow the
// kernel's current tool at every moment, a click on an edit button either
// runs its command or tells the user why not, and the view shows the same
// picture after a switch as when it is drawn from nothing kept.  The scene
// is a scan as a scanner leaves it: open frames with rims and holes, in
// several pieces.

#include "DesktopPicture.h"
#include "DesktopScene.h"
#include "CCorvaneApp.h"
#include "CCorvaneView.h"
#include "CKernelCalls.h"
#include "CKernelWait.h"
#include "CMainFrame.h"
#include "CMaskDlg.h"
#include "ScanPageState.h"
#include "ScriptedDialogs.h"

#include "tw2DImageMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <GL/gl.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <dlfcn.h>

#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kPatience = 120000;
constexpr int kImportCommand = 32839, kZoomAll = 32775;
constexpr int kStlFilter = 4;
constexpr int kGridShown = 0x1014B;
constexpr int kScannerTool = 0x3012;

struct ToolButton {
  int command;
  int tool;
};
constexpr ToolButton kMeshSelection{32852, 0x3000}, kHoleFiller{32802, 0x309A}, kPlaneDisplay{32849, 0x6001},
    kScannerButton{32855, kScannerTool};

QString Scratch(const QString& name) { return QDir(qEnvironmentVariable("CORVANE_TEST_SCRATCH")).filePath(name); }

// One open frame of a scan, the frame-th of a row: a wavy height field of
// n x n vertices with a round hole through it, so that it has an outer rim
// and an inner one.  ASCII STL, corners written identically wherever they
// recur so that the frame comes in as one mesh.
bool WriteFrame(const QString& path, int frame, int n, int& faces)
{
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  QTextStream out(&file);
  out.setRealNumberPrecision(9);
  out << "solid frame\n";
  {
    const double x0 = frame * (n + 4);
    const auto point = [&](int i, int j) {
      return std::array<double, 3>{x0 + i, double(j), 1.5 * std::sin(i * 0.4 + frame) * std::cos(j * 0.3)};
    };
    for (int i = 0; i + 1 < n; ++i)
      for (int j = 0; j + 1 < n; ++j) {
        const double di = i + 0.5 - n / 2.0, dj = j + 0.5 - n / 2.0;
        if (di * di + dj * dj < n * n / 25.0)
          continue;
        for (const auto& tri : {std::array<std::array<int, 2>, 3>{{{i, j}, {i + 1, j}, {i + 1, j + 1}}},
                                std::array<std::array<int, 2>, 3>{{{i, j}, {i + 1, j + 1}, {i, j + 1}}}}) {
          out << "facet normal 0 0 1\n outer loop\n";
          for (const auto& c : tri) {
            const auto p = point(c[0], c[1]);
            out << "  vertex " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
          }
          out << " endloop\nendfacet\n";
          ++faces;
        }
      }
  }
  out << "endsolid frame\n";
  return out.status() == QTextStream::Ok;
}

int LiveFaces()
{
  int faces = 0;
  desktop_scene::EachMesh([&](int, twTriMesh& mesh) { faces += mesh.GetTriSet()->GetNumLiveElements(); });
  return faces;
}

std::set<int> SelectedMeshes()
{
  twApp* app = twApi_GetApp(desktop_scene::kDesktopApp);
  app->LockBlock();
  const std::list<int>* listed = desktop_scene::Surfaces()->GetSelectionList();
  std::set<int> selected = listed ? std::set<int>(listed->begin(), listed->end()) : std::set<int>();
  app->Unlock();
  return selected;
}

// Every serial the drawings of the scene are kept under.
std::vector<uint64_t> ChangeSerials()
{
  std::vector<uint64_t> serials;
  desktop_scene::EachMesh([&](int, twTriMesh& mesh) {
    serials.push_back(mesh.GetChangeSerial());
    serials.push_back(mesh.GetTriSet()->GetChangeSerial());
    serials.push_back(mesh.GetPointSetSlot(0)->GetChangeSerial());
  });
  return serials;
}

// twKernel's drawing cache (the library the kernel loaded, asked by path).
twRenderCache* KernelCache()
{
  const QString path = QStringLiteral(TW_TEST_BIN_DIR "/Plugins/twKernel.so");
  void* library = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
  auto get = library ? reinterpret_cast<twRenderCache* (*)()>(dlsym(library, "GetRenderCache")) : nullptr;
  return get ? get() : nullptr;
}

}  // namespace

// Named rather than file-local: the test object holds one.
namespace tool_switch_test {

// The real kernel, which can be made to answer that a task still runs:
// no test can hold the kernel busy for the length of a click otherwise.
class BusyableKernel : public CKernelCalls {
public:
  bool busy = false;
  bool IsTaskComplete() override { return !busy && CKernelCalls::IsTaskComplete(); }
};

}  // namespace tool_switch_test

class ToolSwitchTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void ToolbarAndPageFollowTheCurrentTool();
  void UserOptionsCancelThenSelectionBoxAndDecimateChangeTheModel();
  void ASwitchAndAPageClickAtOnceRunOrTell();
  void ABusyKernelOrAnotherToolIsTold();
  void SwitchesKeepTheDrawingsAndThePicture();

private:
  void Start(int frameSize = 24);
  void Switch(const ToolButton& button);
  // Toolbar check marks and the page's edit buttons against the kernel's
  // current tool, now, without letting any event through.
  void CheckInStep(const char* when);
  QPushButton* Button(const char* id) { return page_->findChild<QPushButton*>(QString::fromLatin1(id)); }
  QString Status() { return frame_->statusBar()->currentMessage(); }
  void BoxOverEverything();
  // The page as the end of a preview leaves it: ready to scan, User
  // Options on.
  void PreviewDone();
  // Calls `answer` with the modal dialog once one shows.
  void WhenDialogShows(const std::function<void(QDialog*)>& answer);
  bool Until(const std::function<bool()>& done) { return QTest::qWaitFor(done, kPatience); }

  ScriptedDialogs* dialogs_ = nullptr;
  std::unique_ptr<tool_switch_test::BusyableKernel> kernel_;
  std::unique_ptr<CCorvaneApp> app_;
  CMainFrame* frame_ = nullptr;
  CMaskDlg* page_ = nullptr;
  int faces_ = 0;
};

void ToolSwitchTest::init()
{
  dialogs_ = new ScriptedDialogs;
  kernel_ = std::make_unique<tool_switch_test::BusyableKernel>();
}

void ToolSwitchTest::cleanup()
{
  if (app_)
    app_->Shutdown();
  app_.reset();
  kernel_.reset();
  delete dialogs_;
  dialogs_ = nullptr;
}

void ToolSwitchTest::Start(int frameSize)
{
  app_ = std::make_unique<CCorvaneApp>(*kernel_);
  app_->SetProgramFolder(TW_TEST_BIN_DIR);
  QVERIFY(app_->InitInstance(false, {}));
  frame_ = app_->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame_));
  page_ = qobject_cast<CMaskDlg*>(app_->scanPage);
  QVERIFY(page_);
  twApi_SetBooleanFlag(kGridShown, 0);
  // Three frames side by side, each its own mesh, as a scan leaves them.
  faces_ = 0;
  for (int frame = 0; frame < 3; ++frame) {
    const QString path = Scratch(QStringLiteral("frame%1.stl").arg(frame));
    int faces = 0;
    QVERIFY(WriteFrame(path, frame, frameSize, faces));
    faces_ += faces;
    dialogs_->files = {{true, path, kStlFilter}};
    frame_->Action(kImportCommand)->trigger();
  }
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));
  QCOMPARE(LiveFaces(), faces_);
  int meshes = 0;
  desktop_scene::EachMesh([&](int, twTriMesh&) { ++meshes; });
  QCOMPARE(meshes, 3);
}

void ToolSwitchTest::Switch(const ToolButton& button)
{
  QAction* action = frame_->Action(button.command);
  QVERIFY(action);
  action->trigger();
  QCOMPARE(twApi_GetCurrentToolID(), button.tool);
}

void ToolSwitchTest::CheckInStep(const char* when)
{
  const int tool = twApi_GetCurrentToolID();
  for (const ToolButton& button : {kMeshSelection, kHoleFiller, kPlaneDisplay, kScannerButton}) {
    QAction* action = frame_->Action(button.command);
    QVERIFY2(action->isChecked() == (tool == button.tool),
             qPrintable(QStringLiteral("%1: button %2 checked %3 with tool 0x%4")
                            .arg(when)
                            .arg(button.command)
                            .arg(action->isChecked())
                            .arg(tool, 0, 16)));
  }
  struct Edit {
    const char* id;
    int tool;
  };
  for (const Edit& edit : {Edit{"1038", kMeshSelection.tool}, Edit{"1041", kHoleFiller.tool},
                           Edit{"1042", kHoleFiller.tool}, Edit{"1039", kPlaneDisplay.tool},
                           Edit{"1040", kPlaneDisplay.tool}})
    QVERIFY2(Button(edit.id)->isEnabled() == (tool == edit.tool),
             qPrintable(QStringLiteral("%1: page button %2 enabled %3 with tool 0x%4")
                            .arg(when, edit.id)
                            .arg(Button(edit.id)->isEnabled())
                            .arg(tool, 0, 16)));
}

void ToolSwitchTest::PreviewDone()
{
  theScanState = eScanReady;
  Button("1020")->setEnabled(true);
}

void ToolSwitchTest::WhenDialogShows(const std::function<void(QDialog*)>& answer)
{
  auto* poll = new QTimer(this);
  poll->setInterval(10);
  connect(poll, &QTimer::timeout, this, [poll, answer] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
      return;
    poll->stop();
    poll->deleteLater();
    answer(dialog);
  });
  poll->start();
}

void ToolSwitchTest::BoxOverEverything()
{
  CCorvaneView* view = frame_->View();
  // Every frame in the view, and the index picture of what it shows.
  frame_->RunCommand(kZoomAll);
  view->Redraw();
  const QPoint from(3, 3), to(view->width() - 4, view->height() - 4);
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 4; ++step)
    QTest::mouseMove(view, from + (to - from) * step / 4);
  QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}

// Checked straight after each click returns, before the page's timer or the
// frame's idle refresh could run: the two agree with the kernel from the
// first moment on, also when the page itself changes the tool.
void ToolSwitchTest::ToolbarAndPageFollowTheCurrentTool()
{
  Start();
  if (QTest::currentTestFailed())
    return;
  for (const ToolButton& button : {kMeshSelection, kHoleFiller, kPlaneDisplay, kMeshSelection, kScannerButton,
                                   kPlaneDisplay, kHoleFiller}) {
    Switch(button);
    CheckInStep(qPrintable(QStringLiteral("after button %1").arg(button.command)));
  }
  // Clicking the button of the current tool leaves it checked.
  frame_->Action(kHoleFiller.command)->trigger();
  CheckInStep("after the current tool's button again");

  // User Options puts the scanner tool in place before its dialog shows.
  bool checked = false;
  WhenDialogShows([&](QDialog* dialog) {
    CheckInStep("while User Options is open");
    checked = true;
    dialog->reject();
  });
  PreviewDone();
  QTest::mouseClick(Button("1020"), Qt::LeftButton);
  QVERIFY(checked);
  QCOMPARE(twApi_GetCurrentToolID(), kScannerTool);
  CheckInStep("after User Options");
}

void ToolSwitchTest::UserOptionsCancelThenSelectionBoxAndDecimateChangeTheModel()
{
  Start();
  if (QTest::currentTestFailed())
    return;
  bool cancelled = false;
  WhenDialogShows([&](QDialog* dialog) {
    dialog->reject();
    cancelled = true;
  });
  PreviewDone();
  QTest::mouseClick(Button("1020"), Qt::LeftButton);
  QVERIFY(cancelled);

  Switch(kMeshSelection);
  CheckInStep("after the selection tool");
  BoxOverEverything();
  QVERIFY2(Until([&] { return twApi_IsTaskComplete() && SelectedMeshes().size() == 3; }),
           qPrintable(QStringLiteral("%1 meshes selected").arg(SelectedMeshes().size())));

  QTest::mouseClick(Button("1038"), Qt::LeftButton);
  QVERIFY2(Until([&] { return twApi_IsTaskComplete() && LiveFaces() < faces_; }),
           qPrintable(QStringLiteral("%1 of %2 faces left; told: %3").arg(LiveFaces()).arg(faces_).arg(Status())));
  qInfo("%d faces imported, %d after Decimate", faces_, LiveFaces());
}

// The tool button and the page button clicked before the window could
// answer either: both land in the event queue and are handled in order.
// The page's buttons change with the tool before the queued click is
// handled, so the click meets the buttons of the new tool: a click on the
// new tool's edit runs it, one on the old tool's tells why not.
void ToolSwitchTest::ASwitchAndAPageClickAtOnceRunOrTell()
{
  Start();
  if (QTest::currentTestFailed())
    return;
  Switch(kMeshSelection);
  BoxOverEverything();
  QVERIFY2(Until([&] { return twApi_IsTaskComplete() && SelectedMeshes().size() == 3; }),
           qPrintable(QStringLiteral("%1 meshes selected").arg(SelectedMeshes().size())));
  Switch(kPlaneDisplay);
  QVERIFY(Button("1039")->isEnabled());
  QVERIFY(!Button("1038")->isEnabled());

  const auto clickQueued = [](QPushButton* button) {
    const QPointF at = QPointF(button->rect().center());
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
  };

  // To the selection tool and Decimate at once: the button is on by the
  // time the click is handled, but leaving the plane tool cleared the
  // selection, and the user is told so instead of seeing nothing happen.
  frame_->statusBar()->clearMessage();
  QMetaObject::invokeMethod(frame_->Action(kMeshSelection.command), &QAction::trigger, Qt::QueuedConnection);
  clickQueued(Button("1038"));
  QVERIFY(Until([&] { return twApi_GetCurrentToolID() == kMeshSelection.tool && twApi_IsTaskComplete() &&
                             (LiveFaces() < faces_ || !Status().isEmpty()); }));
  QVERIFY2(Status().contains(QStringLiteral("Decimate Selected Mesh")) && Status().contains(QStringLiteral("selected")),
           qPrintable(Status()));
  QCOMPARE(LiveFaces(), faces_);
  CheckInStep("after the selection tool and Decimate");

  // With the meshes selected again, the tool's button (now the current
  // tool's: no switch, the selection stays) and Decimate at once decimate.
  BoxOverEverything();
  QVERIFY(Until([&] { return twApi_IsTaskComplete() && SelectedMeshes().size() == 3; }));
  frame_->statusBar()->clearMessage();
  QMetaObject::invokeMethod(frame_->Action(kMeshSelection.command), &QAction::trigger, Qt::QueuedConnection);
  clickQueued(Button("1038"));
  QVERIFY2(Until([&] { return twApi_IsTaskComplete() && LiveFaces() < faces_; }), qPrintable(Status()));
  const int decimated = LiveFaces();

  // To the hole filler and the plane tool's cut at once: the cut's button
  // is off by the time the click is handled, and the user is told.
  Switch(kPlaneDisplay);
  QVERIFY(Button("1039")->isEnabled());
  frame_->statusBar()->clearMessage();
  QMetaObject::invokeMethod(frame_->Action(kHoleFiller.command), &QAction::trigger, Qt::QueuedConnection);
  clickQueued(Button("1039"));
  QVERIFY(Until([&] { return twApi_GetCurrentToolID() == kHoleFiller.tool && !Status().isEmpty(); }));
  QVERIFY2(Status().contains(QStringLiteral("Plane cut")) && Status().contains(QStringLiteral("plane display")),
           qPrintable(Status()));
  QCOMPARE(LiveFaces(), decimated);
  CheckInStep("after the hole filler and Plane cut");
}

// A click on an edit while the kernel still runs a task, or on a button
// whose tool has gone without the page knowing yet, is not carried out and
// the status bar says why; the model stays as it was.
void ToolSwitchTest::ABusyKernelOrAnotherToolIsTold()
{
  Start();
  if (QTest::currentTestFailed())
    return;
  Switch(kMeshSelection);
  BoxOverEverything();
  QVERIFY2(Until([&] { return twApi_IsTaskComplete() && SelectedMeshes().size() == 3; }),
           qPrintable(QStringLiteral("%1 meshes selected").arg(SelectedMeshes().size())));

  kernel_->busy = true;
  QTest::mouseClick(Button("1038"), Qt::LeftButton);
  kernel_->busy = false;
  QVERIFY2(Status().contains(QStringLiteral("Decimate Selected Mesh")) && Status().contains(QStringLiteral("busy")),
           qPrintable(Status()));
  QVERIFY(Until([&] { return twApi_IsTaskComplete(); }));
  QCOMPARE(LiveFaces(), faces_);

  // The kernel changed tools behind the page's back (a host, a key): the
  // button still shows the old tool's state until the page looks again.
  frame_->statusBar()->clearMessage();
  twApi_SetTool(kHoleFiller.tool);
  QVERIFY(Button("1038")->isEnabled());
  QTest::mouseClick(Button("1038"), Qt::LeftButton);
  QVERIFY2(Status().contains(QStringLiteral("mesh selection")), qPrintable(Status()));
  QCOMPARE(LiveFaces(), faces_);
  CheckInStep("after the refused click");

  // A click on an edit that is off for the current tool names the tool.
  frame_->statusBar()->clearMessage();
  QTest::mouseClick(Button("1038"), Qt::LeftButton);
  QVERIFY2(Status().contains(QStringLiteral("mesh selection tool")), qPrintable(Status()));
}

// Switching among the tools with nothing selected changes nothing the
// drawings are kept under, so none is recorded again; and the view's
// picture after a switch is the one drawn from nothing kept.
void ToolSwitchTest::SwitchesKeepTheDrawingsAndThePicture()
{
  Start(60);
  if (QTest::currentTestFailed())
    return;
  twRenderCache* cache = KernelCache();
  QVERIFY(cache);
  CCorvaneView* view = frame_->View();
  const auto drawn = [&] {
    view->Redraw();
    glFinish();
    return DesktopPicture::Shown(*view);
  };
  // Each tool's own drawings (the hole filler's holes) are made once.
  for (const ToolButton& button : {kHoleFiller, kPlaneDisplay, kScannerButton, kMeshSelection}) {
    Switch(button);
    drawn();
  }
  const std::vector<uint64_t> serials = ChangeSerials();
  for (const ToolButton& button : {kHoleFiller, kPlaneDisplay, kMeshSelection, kScannerButton, kHoleFiller}) {
    const uint64_t builds = cache->GetCounters().builds;
    Switch(button);
    const QImage switched = drawn();
    QVERIFY2(ChangeSerials() == serials, qPrintable(QStringLiteral("after button %1").arg(button.command)));
    QVERIFY2(cache->GetCounters().builds == builds,
             qPrintable(QStringLiteral("after button %1: %2 drawings recorded again")
                            .arg(button.command)
                            .arg(cache->GetCounters().builds - builds)));
    view->Activate();
    cache->Clear();
    twApi_GetApp(desktop_scene::kDesktopApp)->GetDataBaseMgr()->Get2DImageMgr()->InvalidateMeshTextures(1);
    const QImage fresh = drawn();
    QVERIFY2(switched == fresh, qPrintable(QStringLiteral("after button %1").arg(button.command)));
  }
}

QTEST_MAIN(ToolSwitchTest)
#include "ToolSwitchTest.moc"
