// What the 3D view sends the kernel: every call goes through a recording
// kernel that writes one line per call, so a click, a key or a command is
// checked against the exact lines it must produce.  The view runs at a
// device pixel ratio of 2, so that positions and sizes show whether they
// reach the kernel in device pixels.

#include "CCommandTable.h"
#include "CCorvaneView.h"
#include "CKernelCalls.h"
#include "ScanPageState.h"
#include "ScriptedDialogs.h"
#include "twImportExportData.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryFile>
#include <QWheelEvent>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace {

// Lower-case digits without padding: 0x309A prints as "0x309a" and 0 as "0x0". The expected lines
// below are written in this form.
QString Hex(int value) { return QStringLiteral("0x%1").arg(value, 0, 16); }

// The kernel as a table of calls.  Flags keep their values, so that a
// toggle reads back what it wrote; the tool switch can be told to fail.
class RecordingKernel : public CKernelCalls {
public:
  // One line per call, in the order of the calls, until Take empties it.
  QStringList calls;
  void* openedDisplay = nullptr;
  uintptr_t openedWindow = 0;
  bool opens = true;
  // How SetTool answers: by the kernel's usual rule, by refusing, or by throwing. The latter two
  // leave currentTool as it was.
  enum Switch { ToolSet, ToolRefused, ToolThrows } toolSwitch = ToolSet;
  int currentTool = 0;
  // Reading an id that was not set gives 0 here and false in the map below, and adds the entry.
  std::map<int, int> longFlags;
  std::map<int, bool> boolFlags;
  // Handed out by address, so what the view writes into it stays here for a test to read.
  twImportExportData exportRecord;

  bool OpenDisplay(int view, void* display, uintptr_t window, int mode) override
  {
    openedDisplay = display;
    openedWindow = window;
    // The pointer and the window id go into fields and not into the line, because they differ from
    // run to run. Add returns true, so the result is the value of opens, and a refused opening is
    // recorded too.
    return Add(QStringLiteral("OpenDisplay %1 %2").arg(view).arg(mode)) && opens;
  }
  bool CloseDisplay(int view) override { return Add(QStringLiteral("CloseDisplay %1").arg(view)); }
  bool ActivateContext(int view, void* display) override
  {
    // Marks an activation with any display but the one the view opened on.
    const char* other = display == openedDisplay ? "" : " (other display)";
    return Add(QStringLiteral("ActivateContext %1%2").arg(view).arg(other));
  }
  bool SetCamerMode(int view, int mode) override
  {
    return Add(QStringLiteral("SetCamerMode %1 %2").arg(view).arg(mode));
  }
  bool OnRedraw(int view) override { return Add(QStringLiteral("OnRedraw %1").arg(view)); }
  bool OnResize(int view, int cx, int cy) override
  {
    return Add(QStringLiteral("OnResize %1 %2 %3").arg(view).arg(cx).arg(cy));
  }
  bool OnShow(int view, int show) override { return Add(QStringLiteral("OnShow %1 %2").arg(view).arg(show)); }
  bool FrameView(int view) override { return Add(QStringLiteral("FrameView %1").arg(view)); }
  bool OnTimer(int view) override { return Add(QStringLiteral("OnTimer %1").arg(view)); }
  bool OnMouseButton(int button, int action, float x, float y) override
  {
    return Add(QStringLiteral("OnMouseButton %1 %2 %3 %4").arg(button).arg(action).arg(x).arg(y));
  }
  bool OnMouseMove(float x, float y) override { return Add(QStringLiteral("OnMouseMove %1 %2").arg(x).arg(y)); }
  bool OnMouseDrag(float x, float y) override { return Add(QStringLiteral("OnMouseDrag %1 %2").arg(x).arg(y)); }
  bool OnMouseLeave() override { return Add(QStringLiteral("OnMouseLeave")); }
  bool OnMouseWheel(float delta) override { return Add(QStringLiteral("OnMouseWheel %1").arg(delta)); }
  bool OnKey(int key, int repeat, int flags, int down) override
  {
    return Add(QStringLiteral("OnKey %1 %2 %3 %4").arg(Hex(key)).arg(repeat).arg(Hex(flags)).arg(down));
  }
  int GetCursor() override
  {
    Add(QStringLiteral("GetCursor"));
    return 4;
  }
  // The call is recorded before the outcome is chosen, so a refused or throwing switch still
  // leaves its line.
  bool SetTool(int tool) override
  {
    Add(QStringLiteral("SetTool %1").arg(Hex(tool)));
    if (toolSwitch == ToolThrows)
      throw std::runtime_error("no tool");
    // The kernel does not set the current tool again.
    if (toolSwitch == ToolRefused || tool == currentTool)
      return false;
    currentTool = tool;
    return true;
  }
  int GetCurrentToolID() override
  {
    Add(QStringLiteral("GetCurrentToolID"));
    return currentTool;
  }
  // An idle kernel: a tool button waits for a running task before it
  // switches, and no task runs here.
  bool IsTaskComplete() override { return true; }
  bool SetBooleanFlag(int id, bool value) override
  {
    boolFlags[id] = value;
    return Add(QStringLiteral("SetBooleanFlag %1 %2").arg(Hex(id)).arg(value ? 1 : 0));
  }
  bool GetBooleanFlag(int id) override
  {
    Add(QStringLiteral("GetBooleanFlag %1").arg(Hex(id)));
    return boolFlags[id];
  }
  bool SetLongFlag(int id, int value) override
  {
    longFlags[id] = value;
    return Add(QStringLiteral("SetLongFlag %1 %2").arg(Hex(id)).arg(value));
  }
  int GetLongFlag(int id) override
  {
    Add(QStringLiteral("GetLongFlag %1").arg(Hex(id)));
    return longFlags[id];
  }
  bool SetCameraViewMode(int mode) override { return Add(QStringLiteral("SetCameraViewMode %1").arg(mode)); }
  bool FrameAllViews() override { return Add(QStringLiteral("FrameAllViews")); }
  bool ResetAllView() override { return Add(QStringLiteral("ResetAllView")); }
  bool CameraFullRedraw() override { return Add(QStringLiteral("CameraFullRedraw")); }
  bool SetPlaneXZ() override { return Add(QStringLiteral("SetPlaneXZ")); }
  bool SetPlaneInteractiveTranlateOnNormal() override
  {
    return Add(QStringLiteral("SetPlaneInteractiveTranlateOnNormal"));
  }
  twImportExportData* GetExportData() override
  {
    Add(QStringLiteral("GetExportData"));
    return &exportRecord;
  }

  // The calls since the last look, and a fresh table.
  QStringList Take()
  {
    QStringList taken;
    taken.swap(calls);
    return taken;
  }

private:
  // Returns true so that a method can record its call and report success in one expression.
  bool Add(const QString& call)
  {
    calls << call;
    return true;
  }
};

// Standard output of a stretch of the test, as the program prints it.
class StdoutCapture {
public:
  // Redirects the file descriptor and not a stream object, so text from printf and text written
  // straight to the descriptor are both caught. The flush comes before the switch, because text
  // still buffered from earlier would otherwise end up in the capture.
  StdoutCapture()
  {
    file_.open();
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    dup2(file_.handle(), STDOUT_FILENO);
  }
  // Gives standard output back also when a failed check leaves the test early.
  ~StdoutCapture() { Text(); }
  // The first call ends the capture and reads the file; later calls, the destructor's among them,
  // return the text already read.
  QString Text()
  {
    if (saved_ >= 0) {
      // Buffered text has to reach the file before the descriptor is switched back, or it would go
      // to the real output.
      std::fflush(stdout);
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
      saved_ = -1;
      // The duplicated descriptor shares its position with the file, which therefore stands at the
      // end of what was written.
      file_.seek(0);
      text_ = QString::fromUtf8(file_.readAll());
    }
    return text_;
  }

private:
  QTemporaryFile file_;
  // The real standard output while the capture runs; -1 marks it as given back.
  int saved_ = -1;
  QString text_;
};

// The X connection Qt itself uses. The interface is null when Qt runs on a platform other than
// X11, so the tests need an X server.
void* QtDisplay() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display(); }

// The position is in the widget's logical pixels. As in Qt's own events, held is the state after
// the event: a press includes its button, a release does not. sendEvent returns once the view has
// handled the event, so the kernel's lines can be taken right away.
void SendMouse(QWidget* to, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF at)
{
  QMouseEvent event(type, at, to->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(to, &event);
}

void SendWheel(QWidget* to, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  const QPointF at(10, 10);
  // The pixel delta stays empty, so the view has just the angle to go by, where 120 is one notch
  // of a common wheel.
  QWheelEvent event(at, to->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(to, &event);
}

// A key as the X server's keyboard gives it: with its key code.
void SendKey(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, quint32 x11KeyCode,
             bool autoRepeat = false)
{
  // The key code goes into the event's native scan code, which is where Qt puts it on X11. The
  // native virtual key and the text stay empty, so the view has the Qt key, the modifiers, the
  // repeat mark and this code to work from.
  QKeyEvent event(type, key, modifiers, x11KeyCode, 0, 0, QString(), autoRepeat);
  QApplication::sendEvent(to, &event);
}

// A modifier pressed and released alone, as Qt delivers it from the X
// server: the shortcut override first, then the press and the release.
void PressAlone(QWidget* to, int key, Qt::KeyboardModifier held)
{
  // X key codes of the left Alt (64), the left Shift (50) and the left Ctrl (37).
  const quint32 code = key == Qt::Key_Alt ? 64 : key == Qt::Key_Shift ? 50 : 37;
  QKeyEvent override(QEvent::ShortcutOverride, key, held, code, 0, 0);
  QApplication::sendEvent(to, &override);
  SendKey(to, QEvent::KeyPress, key, held, code);
  // After its release the modifier is no longer held, hence no modifier here.
  SendKey(to, QEvent::KeyRelease, key, Qt::NoModifier, code);
}

// Pairs of label and pattern, closed by a double bar. The view must pass this text to the dialog
// unchanged. The filter numbers in the tests count the pairs from 1, so 1 is JPEG and 2 is GIF.
const QString kScreenShotFilters = "JPEG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif||";

// The screen-shot command as the timer takes it, then the event loop's
// turn that asks for the name and saves.
void ScreenShot(CCorvaneView* view)
{
  view->OnCommand(32853);
  view->Tick();
  // Delivers just the view's queued calls. Running the whole event loop could let paint events in
  // as well and add redraw lines to the record.
  QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
}

}  // namespace

// Each test has a recording kernel of its own, declared before the window so that it outlives the
// view working on it. The test drives the view by events, commands or ticks, which run at once,
// and compares what Take returns, so a check covers exactly the calls since the Take before it. Qt
// Test runs the private slots in the order of their declaration.
class ViewForwardingTest : public QObject {
  Q_OBJECT

private:
  // A view shown in a plain top-level window, its display open on the
  // recording kernel, the table emptied.
  struct Shown {
    // The window owns the view as its child. A test may still delete the view first, since a
    // deleted child leaves its parent.
    QWidget window;
    CCorvaneView* view;
    explicit Shown(RecordingKernel& kernel, bool open = true)
    {
      view = new CCorvaneView(kernel, &window);
      // 200 by 150 logical pixels are 400 by 300 device pixels, the size a saved screen shot must
      // have.
      view->setGeometry(0, 0, 200, 150);
      window.resize(200, 150);
      window.show();
      QApplication::setActiveWindow(&window);
      view->setFocus();
      // Passing false keeps the display shut, for the test that looks at the time before it opens.
      if (open)
        view->OpenKernelDisplay(0, 0);
      kernel.Take();
    }
  };

private slots:
  void NothingReachesTheKernelBeforeTheDisplayOpens();
  void WindowEventsAfterTheDisplayOpens();
  void MouseButtonsAndMovesInDevicePixels();
  void TheWheelIsNegated();
  void KeysAsVirtualKeysWithWindowsFlags();
  void ModifiersReachTheKernelBeforeTheMenuBar();
  void AcceleratorKeysStayWithTheWindow();
  void LeavingOneViewForAnotherIsToldOnce();
  void TheMouseStaysCapturedWhileAButtonIsHeld();
  void CommandsSendTheirCalls();
  void ToolButtonsFollowTheScanStateAndTheCurrentTool();
  void ToolFailuresArePrinted();
  void MosaicTwiceRestoresTheColourMode();
  void ScreenShotsAreNamedByTheirFilter();
  void ScreenShotFailuresAreReported();
};

// Takes a view through its states: before the display opens, open, closed again and, with a second
// kernel, refused. In each state but the open one, input must leave no line.
void ViewForwardingTest::NothingReachesTheKernelBeforeTheDisplayOpens()
{
  RecordingKernel kernel;
  Shown shown(kernel, false);
  CCorvaneView* view = shown.view;
  SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
  SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {6, 6});
  SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {6, 6});
  SendMouse(view, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {6, 6});
  SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {7, 7});
  SendWheel(view, {0, 120});
  SendKey(view, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38);
  SendKey(view, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 64);
  SendKey(view, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 38);
  // The size changes while the view is still deaf, so 180 by 140 has to be picked up when the
  // display opens: the expected OnResize says 360 280.
  view->resize(180, 140);
  view->hide();
  view->show();
  view->Redraw();
  view->Tick();
  // A command is still claimed and reported as handled before the display opens, though nothing is
  // sent.
  for (int id : {32771, 32774, 32784, 32846, 32832, 32853, 32855, 32849}) {
    QVERIFY(view->HandlesCommand(id));
    QVERIFY(view->OnCommand(id));
    CCommandState state;
    view->OnUpdateCommand(id, state);
  }
  // Lets posted events run before the check, so that calls which would arrive late are caught too.
  QApplication::processEvents();
  QCOMPARE(kernel.Take(), QStringList());
  QVERIFY(!view->IsDisplayOpen());

  // Opening: the display on Qt's own X connection and the view's window,
  // then the camera mode and the size the window already had.
  QVERIFY(view->OpenKernelDisplay(0, 0));
  // The order counts: one flag is set before the display is opened, and the camera mode and the
  // size follow once it exists.
  QCOMPARE(kernel.Take(), QStringList({"SetBooleanFlag 0x10b04 1", "OpenDisplay 0 -3", "SetCamerMode 0 0",
                                        "OnResize 0 360 280"}));
  QCOMPARE(kernel.openedDisplay, QtDisplay());
  QCOMPARE(kernel.openedWindow, uintptr_t(view->winId()));

  // Closed, the view is deaf again, and its end closes nothing twice.
  view->CloseKernelDisplay();
  QCOMPARE(kernel.Take(), QStringList({"CloseDisplay 0"}));
  SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
  SendKey(view, QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 64);
  view->Tick();
  view->OnCommand(32784);
  delete view;
  QCOMPARE(kernel.Take(), QStringList());

  // A display the kernel could not open leaves the view deaf.
  RecordingKernel refusing;
  refusing.opens = false;
  Shown other(refusing, false);
  QVERIFY(!other.view->OpenKernelDisplay(1, 0));
  refusing.Take();
  SendMouse(other.view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
  other.view->Tick();
  QCOMPARE(refusing.Take(), QStringList());
}

void ViewForwardingTest::WindowEventsAfterTheDisplayOpens()
{
  RecordingKernel kernel;
  Shown shown(kernel);
  CCorvaneView* view = shown.view;
  // sendEvent marks every event as the program's own: the window
  // system's go to notify as they are.
  const auto send = [view](QEvent&& event, bool spontaneous) {
    if (spontaneous) {
      // The mark is protected in QEvent, and this Qt Test helper can set it. It has to be set
      // before notify, which takes the event as it is.
      QSpontaneKeyEvent::setSpontaneous(&event);
      qApp->notify(view, &event);
    } else {
      QApplication::sendEvent(view, &event);
    }
  };
  // The rows run in order on one view: the hide comes before the show because showing a visible
  // widget gives no show event. A row with an empty list must not even activate the context.
  const struct {
    const char* name;
    std::function<void()> event;
    QStringList calls;
  } rows[] = {
      {"the program hides the view", [&] { view->hide(); }, {"ActivateContext 0", "OnShow 0 0"}},
      {"and shows it: framed anew", [&] { view->show(); },
       {"ActivateContext 0", "OnShow 0 1", "FrameView 0"}},
      {"a show event", [&] { send(QShowEvent(), false); }, {"ActivateContext 0", "OnShow 0 1", "FrameView 0"}},
      {"a hide event", [&] { send(QHideEvent(), false); }, {"ActivateContext 0", "OnShow 0 0"}},
      // The window system's own, as the main window is minimised and
      // restored, keep the user's view.
      {"the window system shows it", [&] { send(QShowEvent(), true); }, {}},
      {"the window system hides it", [&] { send(QHideEvent(), true); }, {}},
      {"a paint event draws every view", [&] { send(QPaintEvent(QRect(0, 0, 10, 10)), false); },
       {"ActivateContext 0", "OnRedraw -3"}},
  };
  for (const auto& row : rows) {
    row.event();
    // Takes just the calls made while the row's action ran; paint events that Qt posts wait for an
    // event loop this test does not run.
    const QStringList calls = kernel.Take();
    QVERIFY2(calls == row.calls, qPrintable(QStringLiteral("%1: %2").arg(row.name, calls.join(", "))));
  }
}

void ViewForwardingTest::MouseButtonsAndMovesInDevicePixels()
{
  // The expected numbers hold for a ratio of 2, which main sets; at another ratio the rows would
  // mean nothing.
  QCOMPARE(qApp->devicePixelRatio(), 2.0);
  RecordingKernel kernel;
  Shown shown(kernel);
  CCorvaneView* view = shown.view;
  struct Row {
    const char* name;
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons held;
    QPointF at;
    QStringList calls;
  };
  // Buttons go out as 0 left, 1 middle and 2 right, actions as 0 down, 1 up and 2 double-click.
  // Positions are doubled before a fraction is lost: 12.5 becomes 25, where rounding first would
  // give 24 or 26. A move with a button held turns into OnMouseDrag. The back button must leave no
  // line at all, not even the activation.
  const Row rows[] = {
      {"first move: no view to leave", QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {10, 20},
       {"ActivateContext 0", "GetCursor", "OnMouseMove 20 40"}},
      {"left down", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 20},
       {"ActivateContext 0", "OnMouseButton 0 0 20 40"}},
      {"drag with the left button", QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {12.5, 21},
       {"ActivateContext 0", "GetCursor", "OnMouseDrag 25 42"}},
      {"left up", QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {12, 21},
       {"ActivateContext 0", "OnMouseButton 0 1 24 42"}},
      {"middle down", QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, {1, 2},
       {"ActivateContext 0", "OnMouseButton 1 0 2 4"}},
      {"drag with the middle button", QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, {3, 2},
       {"ActivateContext 0", "GetCursor", "OnMouseDrag 6 4"}},
      {"middle up", QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, {3, 2},
       {"ActivateContext 0", "OnMouseButton 1 1 6 4"}},
      {"right down", QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {99, 74},
       {"ActivateContext 0", "OnMouseButton 2 0 198 148"}},
      {"right up", QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {99, 74},
       {"ActivateContext 0", "OnMouseButton 2 1 198 148"}},
      {"left double-click", QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {0, 0},
       {"ActivateContext 0", "OnMouseButton 0 2 0 0"}},
      {"right double-click", QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, {4, 4},
       {"ActivateContext 0", "OnMouseButton 2 2 8 8"}},
      {"a button the kernel does not know", QEvent::MouseButtonPress, Qt::BackButton, Qt::BackButton, {4, 4}, {}},
      {"move again, same view", QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {4, 4},
       {"ActivateContext 0", "GetCursor", "OnMouseMove 8 8"}},
  };
  for (const Row& row : rows) {
    // The rows share one view and run in order; the first one holds just while no view has had the
    // mouse yet.
    SendMouse(view, row.type, row.button, row.held, row.at);
    QVERIFY2(kernel.Take() == row.calls, row.name);
  }
  // A move gives the view the keyboard.
  QLineEdit elsewhere(&shown.window);
  // Lies below the view, so the two do not overlap. It takes the focus first, so that the move has
  // something to win back.
  elsewhere.setGeometry(0, 150, 50, 20);
  elsewhere.show();
  elsewhere.setFocus();
  QVERIFY(!view->hasFocus());
  SendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {4, 4});
  QVERIFY(view->hasFocus());

  // Sizes too.
  kernel.Take();
  view->resize(150, 100);
  QCOMPARE(kernel.Take(), QStringList({"ActivateContext 0", "OnResize 0 300 200"}));
}

void ViewForwardingTest::TheWheelIsNegated()
{
  RecordingKernel kernel;
  Shown shown(kernel);
  // The kernel gets the angle with its sign turned and not gathered into whole notches: 15 goes on
  // as -15. A sideways angle counts while Alt is held, and then like an upright one; with Shift or
  // without a modifier it leaves no line.
  const struct {
    QPoint angle;
    Qt::KeyboardModifiers modifiers;
    QStringList calls;
  } rows[] = {
      {{0, 120}, Qt::NoModifier, {"ActivateContext 0", "OnMouseWheel -120"}},
      {{0, -240}, Qt::NoModifier, {"ActivateContext 0", "OnMouseWheel 240"}},
      {{0, 15}, Qt::NoModifier, {"ActivateContext 0", "OnMouseWheel -15"}},
      // Sideways scrolling is no wheel of the kernel's...
      {{120, 0}, Qt::NoModifier, {}},
      // ...but the X server turns the wheel sideways while Alt is held.
      {{120, 0}, Qt::AltModifier, {"ActivateContext 0", "OnMouseWheel -120"}},
      {{-240, 0}, Qt::AltModifier, {"ActivateContext 0", "OnMouseWheel 240"}},
      {{0, 120}, Qt::AltModifier, {"ActivateContext 0", "OnMouseWheel -120"}},
      {{120, 0}, Qt::ShiftModifier, {}},
  };
  for (const auto& row : rows) {
    SendWheel(shown.view, row.angle, row.modifiers);
    QCOMPARE(kernel.Take(), row.calls);
  }
}

// An expected line reads key, repeat count, flags, down. The key is a Windows virtual-key code.
// The flags are laid out like the upper word of a Windows key message: the low byte is the scan
// code, 0x100 marks an extended key, 0x2000 Alt held, 0x4000 a key that was down before and 0x8000
// a release. Letting go of A is 0x1e + 0x4000 + 0x8000 = 0xc01e; for the down arrow, 0x50 with
// 0x100 added gives 0xc150.
void ViewForwardingTest::KeysAsVirtualKeysWithWindowsFlags()
{
  RecordingKernel kernel;
  Shown shown(kernel);
  constexpr auto press = QEvent::KeyPress, release = QEvent::KeyRelease;
  constexpr auto none = Qt::NoModifier, pad = Qt::KeypadModifier;
  // X11 key codes of a PC keyboard (evdev).
  const struct {
    const char* name;
    QEvent::Type type;
    // A Qt key, or a plain character code such as 0x0410 for a Cyrillic letter. Where the view has
    // no name for the key, the X key code decides: 0x0410 on code 41 becomes 0x46, the F key.
    int key;
    Qt::KeyboardModifiers modifiers;
    // In the main block the scan code is this number less 8: A has 38 - 8 = 30 = 0x1e. The
    // extended keys do not follow that rule: Left has 113 here but scan code 0x4b. 0 means that
    // the event carries no code, and then the low byte of the flags is 0 as well.
    quint32 code;
    // A repeated press goes on with 0x4000 added, so 0x1e becomes 0x401e, while a repeated release
    // is dropped.
    bool autoRepeat;
    const char* call;  // null: the kernel hears nothing
  } rows[] = {
      {"A down", press, Qt::Key_A, none, 38, false, "OnKey 0x41 1 0x1e 1"},
      {"A repeated", press, Qt::Key_A, none, 38, true, "OnKey 0x41 1 0x401e 1"},
      {"A's repeat release is not sent", release, Qt::Key_A, none, 38, true, nullptr},
      {"A up", release, Qt::Key_A, none, 38, false, "OnKey 0x41 1 0xc01e 0"},
      {"Z with Shift", press, Qt::Key_Z, Qt::ShiftModifier, 52, false, "OnKey 0x5a 1 0x2c 1"},
      {"Shift+1 is the key 1", press, Qt::Key_Exclam, Qt::ShiftModifier, 10, false, "OnKey 0x31 1 0x2 1"},
      {"0", press, Qt::Key_0, none, 19, false, "OnKey 0x30 1 0xb 1"},
      {"F1", press, Qt::Key_F1, none, 67, false, "OnKey 0x70 1 0x3b 1"},
      {"F11 up", release, Qt::Key_F11, none, 95, false, "OnKey 0x7a 1 0xc057 0"},
      {"F24", press, Qt::Key_F24, none, 202, false, "OnKey 0x87 1 0x76 1"},
      {"Left arrow, extended", press, Qt::Key_Left, none, 113, false, "OnKey 0x25 1 0x14b 1"},
      {"Down arrow up", release, Qt::Key_Down, none, 116, false, "OnKey 0x28 1 0xc150 0"},
      {"Home", press, Qt::Key_Home, none, 110, false, "OnKey 0x24 1 0x147 1"},
      {"End", press, Qt::Key_End, none, 115, false, "OnKey 0x23 1 0x14f 1"},
      {"Page Up", press, Qt::Key_PageUp, none, 112, false, "OnKey 0x21 1 0x149 1"},
      {"Page Down", press, Qt::Key_PageDown, none, 117, false, "OnKey 0x22 1 0x151 1"},
      {"Insert", press, Qt::Key_Insert, none, 118, false, "OnKey 0x2d 1 0x152 1"},
      {"Delete", press, Qt::Key_Delete, none, 119, false, "OnKey 0x2e 1 0x153 1"},
      {"pad Home (Num Lock off), not extended", press, Qt::Key_Home, pad, 79, false, "OnKey 0x24 1 0x47 1"},
      {"pad 7", press, Qt::Key_7, pad, 79, false, "OnKey 0x67 1 0x47 1"},
      {"pad *", press, Qt::Key_Asterisk, pad, 63, false, "OnKey 0x6a 1 0x37 1"},
      {"pad +", press, Qt::Key_Plus, pad, 86, false, "OnKey 0x6b 1 0x4e 1"},
      {"pad -", press, Qt::Key_Minus, pad, 82, false, "OnKey 0x6d 1 0x4a 1"},
      {"pad decimal", press, Qt::Key_Period, pad, 91, false, "OnKey 0x6e 1 0x53 1"},
      {"pad /, extended", press, Qt::Key_Slash, pad, 106, false, "OnKey 0x6f 1 0x135 1"},
      {"pad Enter, extended", press, Qt::Key_Enter, pad, 104, false, "OnKey 0xd 1 0x11c 1"},
      {"Return", press, Qt::Key_Return, none, 36, false, "OnKey 0xd 1 0x1c 1"},
      {"Tab stays with the view", press, Qt::Key_Tab, none, 23, false, "OnKey 0x9 1 0xf 1"},
      {"Backspace", press, Qt::Key_Backspace, none, 22, false, "OnKey 0x8 1 0xe 1"},
      {"semicolon", press, Qt::Key_Semicolon, none, 47, false, "OnKey 0xba 1 0x27 1"},
      {"question mark is the slash key", press, Qt::Key_Question, Qt::ShiftModifier, 61, false,
       "OnKey 0xbf 1 0x35 1"},
      {"minus", press, Qt::Key_Minus, none, 20, false, "OnKey 0xbd 1 0xc 1"},
      {"equals", press, Qt::Key_Equal, none, 21, false, "OnKey 0xbb 1 0xd 1"},
      {"bracket", press, Qt::Key_BracketLeft, none, 34, false, "OnKey 0xdb 1 0x1a 1"},
      {"apostrophe", press, Qt::Key_Apostrophe, none, 48, false, "OnKey 0xde 1 0x28 1"},
      {"grave", press, Qt::Key_QuoteLeft, none, 49, false, "OnKey 0xc0 1 0x29 1"},
      {"backslash", press, Qt::Key_Backslash, none, 51, false, "OnKey 0xdc 1 0x2b 1"},
      {"left Shift", press, Qt::Key_Shift, none, 50, false, "OnKey 0x10 1 0x2a 1"},
      {"left Shift up", release, Qt::Key_Shift, Qt::ShiftModifier, 50, false, "OnKey 0x10 1 0xc02a 0"},
      {"left Ctrl", press, Qt::Key_Control, none, 37, false, "OnKey 0x11 1 0x1d 1"},
      {"right Ctrl, extended", press, Qt::Key_Control, none, 105, false, "OnKey 0x11 1 0x11d 1"},
      // Alt down sets the context code, on the Alt key's own press too.
      {"Alt", press, Qt::Key_Alt, Qt::AltModifier, 64, false, "OnKey 0x12 1 0x2038 1"},
      {"Alt repeated", press, Qt::Key_Alt, Qt::AltModifier, 64, true, "OnKey 0x12 1 0x6038 1"},
      {"A with Alt", press, Qt::Key_A, Qt::AltModifier, 38, false, "OnKey 0x41 1 0x201e 1"},
      {"A up with Alt", release, Qt::Key_A, Qt::AltModifier, 38, false, "OnKey 0x41 1 0xe01e 0"},
      {"F4 with Alt and Shift", press, Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier, 70, false,
       "OnKey 0x73 1 0x203e 1"},
      {"Alt up: no longer down", release, Qt::Key_Alt, Qt::AltModifier, 64, false, "OnKey 0x12 1 0xc038 0"},
      {"right Alt, extended", press, Qt::Key_Alt, Qt::AltModifier, 108, false, "OnKey 0x12 1 0x2138 1"},
      {"Alt pressed alone, as some servers give it", press, Qt::Key_Alt, none, 64, false, "OnKey 0x12 1 0x2038 1"},
      {"arrow without an X key code", press, Qt::Key_Right, none, 0, false, "OnKey 0x27 1 0x100 1"},
      {"letter without an X key code", press, Qt::Key_Q, none, 0, false, "OnKey 0x51 1 0x0 1"},
      // The digit row names digits on any layout; a letter is the layout's
      // own; what the table does not know is named by its place.
      {"French 1 key (&)", press, Qt::Key_Ampersand, none, 10, false, "OnKey 0x31 1 0x2 1"},
      {"French 2 key (e acute)", press, Qt::Key_Eacute, none, 11, false, "OnKey 0x32 1 0x3 1"},
      {"French 0 key (a grave) with Shift", press, Qt::Key_0, Qt::ShiftModifier, 19, false, "OnKey 0x30 1 0xb 1"},
      {"German Z where a US keyboard has Y", press, Qt::Key_Z, none, 29, false, "OnKey 0x5a 1 0x15 1"},
      {"French M where a US keyboard has ;", press, Qt::Key_M, none, 47, false, "OnKey 0x4d 1 0x27 1"},
      {"French comma where a US keyboard has M", press, Qt::Key_Comma, none, 58, false, "OnKey 0xbc 1 0x32 1"},
      {"Cyrillic A on the F key", press, 0x0410, none, 41, false, "OnKey 0x46 1 0x21 1"},
      {"Cyrillic ZHE on the ; key", press, 0x0416, none, 47, false, "OnKey 0xba 1 0x27 1"},
      {"Greek OMEGA on the V key, up", release, 0x03A9, none, 55, false, "OnKey 0x56 1 0xc02f 0"},
      {"a letter typed with AltGr", press, 0x0104, Qt::GroupSwitchModifier, 38, false, "OnKey 0x41 1 0x1e 1"},
      {"an unknown key off the main block", press, 0x0410, none, 94, false, nullptr},
      // The accelerators' keys stay with the window, enabled or not: their
      // presses, their releases and their repeats.
      {"Escape", press, Qt::Key_Escape, none, 9, false, nullptr},
      {"Escape up", release, Qt::Key_Escape, none, 9, false, nullptr},
      {"Space", press, Qt::Key_Space, none, 65, false, nullptr},
      {"Shift+Delete", press, Qt::Key_Delete, Qt::ShiftModifier, 119, false, nullptr},
      {"Shift+Delete repeated", press, Qt::Key_Delete, Qt::ShiftModifier, 119, true, nullptr},
      {"Delete up after Shift", release, Qt::Key_Delete, none, 119, false, nullptr},
      {"Shift+Delete on the pad", press, Qt::Key_Delete, Qt::ShiftModifier | pad, 91, false, nullptr},
      {"Ctrl+Insert", press, Qt::Key_Insert, Qt::ControlModifier, 118, false, nullptr},
      {"Shift+Insert", press, Qt::Key_Insert, Qt::ShiftModifier, 118, false, nullptr},
      {"Alt+Backspace", press, Qt::Key_Backspace, Qt::AltModifier, 22, false, nullptr},
      {"Ctrl+C", press, Qt::Key_C, Qt::ControlModifier, 54, false, nullptr},
      {"Ctrl+C up", release, Qt::Key_C, Qt::ControlModifier, 54, false, nullptr},
      {"Ctrl+Shift+C is no accelerator", press, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, 54, false,
       "OnKey 0x43 1 0x2e 1"},
      {"Ctrl+O", press, Qt::Key_O, Qt::ControlModifier, 32, false, nullptr},
      {"Ctrl+Z", press, Qt::Key_Z, Qt::ControlModifier, 52, false, nullptr},
      {"F6", press, Qt::Key_F6, none, 72, false, nullptr},
      {"Shift+F6", press, Qt::Key_F6, Qt::ShiftModifier, 72, false, nullptr},
      {"F12", press, Qt::Key_F12, none, 96, false, nullptr},
      {"F12 up", release, Qt::Key_F12, none, 96, false, nullptr},
      {"Delete alone after all that", press, Qt::Key_Delete, none, 119, false, "OnKey 0x2e 1 0x153 1"},
      {"Windows key: unknown to the kernel", press, Qt::Key_Meta, none, 133, false, nullptr},
      {"Print: unknown to the kernel", press, Qt::Key_Print, none, 107, false, nullptr},
  };
  // The rows share one view and their order matters. After Shift+Delete was held back, the release
  // of Delete that comes without Shift must stay back too, or the kernel would hear a release
  // without its press. The later press of Delete alone shows that the key gets through again.
  for (const auto& row : rows) {
    SendKey(shown.view, row.type, row.key, row.modifiers, row.code, row.autoRepeat);
    // A key the kernel does not hear must not cause an activation either.
    const QStringList expected =
        row.call ? QStringList({"ActivateContext 0", QString::fromLatin1(row.call)}) : QStringList();
    const QStringList calls = kernel.Take();
    QVERIFY2(calls == expected, qPrintable(QStringLiteral("%1: %2").arg(row.name, calls.join(", "))));
  }
}

void ViewForwardingTest::ModifiersReachTheKernelBeforeTheMenuBar()
{
  // A style whose menu bar takes the keyboard on a lone Alt, as the
  // desktop's own style may: without the view, Alt pressed and released
  // alone hands the keyboard to the menu bar, which the view must prevent.
  QApplication::setStyle(QStyleFactory::create("Windows"));
  // Without this habit of the style the menu bar would stay idle anyway and the rows below would
  // prove nothing. The style stays set for the tests that run after this one.
  QVERIFY(qApp->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation));
  {
    // The counter-check: with a plain edit in the window the same keys do activate the menu bar,
    // so an idle one further down is the view's doing. The block ends this window before the next
    // one opens.
    QMainWindow window;
    window.menuBar()->addMenu("&File")->addAction("&New");
    auto* edit = new QLineEdit(&window);
    window.setCentralWidget(edit);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    PressAlone(edit, Qt::Key_Alt, Qt::AltModifier);
    QVERIFY(window.menuBar()->activeAction() != nullptr);
  }
  RecordingKernel kernel;
  QMainWindow window;
  window.menuBar()->addMenu("&File")->addAction("&New");
  auto* view = new CCorvaneView(kernel, &window);
  window.setCentralWidget(view);
  window.resize(300, 200);
  window.show();
  QApplication::setActiveWindow(&window);
  view->setFocus();
  QVERIFY(view->OpenKernelDisplay(0, 0));
  kernel.Take();
  const struct {
    int key;
    Qt::KeyboardModifier held;
    const char* down;
    const char* up;
  } rows[] = {
      {Qt::Key_Alt, Qt::AltModifier, "OnKey 0x12 1 0x2038 1", "OnKey 0x12 1 0xc038 0"},
      {Qt::Key_Shift, Qt::ShiftModifier, "OnKey 0x10 1 0x2a 1", "OnKey 0x10 1 0xc02a 0"},
      {Qt::Key_Control, Qt::ControlModifier, "OnKey 0x11 1 0x1d 1", "OnKey 0x11 1 0xc01d 0"},
  };
  for (const auto& row : rows) {
    // PressAlone sends three events, but the kernel must hear two: the shortcut override adds no
    // line of its own, and the press is not sent twice.
    PressAlone(view, row.key, row.held);
    QCOMPARE(kernel.Take(), QStringList({"ActivateContext 0", row.down, "ActivateContext 0", row.up}));
    QCOMPARE(window.menuBar()->activeAction(), nullptr);
    QVERIFY(view->hasFocus());
  }
}

void ViewForwardingTest::AcceleratorKeysStayWithTheWindow()
{
  // The accelerators as the main window holds them: a QAction each, on
  // while a target handles its command (Reset View here), off for the
  // keys no target handles.  Qt hands the key of an action that is off to
  // the focused widget.
  RecordingKernel kernel;
  QMainWindow window;
  auto* view = new CCorvaneView(kernel, &window);
  window.setCentralWidget(view);
  window.resize(300, 200);
  int ran = 0;
  for (const CCommandTable::Accelerator& accelerator : CCommandTable::Accelerators()) {
    auto* action = new QAction(&window);
    action->setShortcut(accelerator.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // With one command on, F12 runs it in the table below, while the keys of the other
    // accelerators come to the view as ordinary key events that it has to hold back.
    action->setEnabled(accelerator.command == 32796);
    connect(action, &QAction::triggered, [&ran] { ++ran; });
    // A shortcut works once its action belongs to a widget of the window; there is no menu here to
    // do that.
    window.addAction(action);
  }
  window.show();
  QApplication::setActiveWindow(&window);
  view->setFocus();
  QVERIFY(view->OpenKernelDisplay(0, 0));
  kernel.Take();
  // The keys the kernel hears: the modifiers the clicks press on the way.
  const auto keysHeard = [&kernel] {
    // Activations and other calls are dropped along with the modifiers. The space after each
    // modifier's code keeps a longer code that starts with the same digits from matching.
    QStringList keys;
    for (const QString& call : kernel.Take())
      if (call.startsWith("OnKey ") && !call.startsWith("OnKey 0x10 ") && !call.startsWith("OnKey 0x11 ") &&
          !call.startsWith("OnKey 0x12 "))
        keys << call;
    return keys;
  };
  // The clicks carry no X key code, so the flags of the lone Delete hold just the marks: 0x100 for
  // extended when pressed, and 0x100 + 0x4000 + 0x8000 = 0xc100 when released.
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int ran;  // the shortcuts run so far
    QStringList heard;
  } rows[] = {
      {"Shift+Delete, off", Qt::Key_Delete, Qt::ShiftModifier, 0, {}},
      {"F6, off", Qt::Key_F6, Qt::NoModifier, 0, {}},
      {"Ctrl+S, off", Qt::Key_S, Qt::ControlModifier, 0, {}},
      {"Shift+Insert, off", Qt::Key_Insert, Qt::ShiftModifier, 0, {}},
      {"Alt+Backspace, off", Qt::Key_Backspace, Qt::AltModifier, 0, {}},
      {"F12, on: runs, and its release stays too", Qt::Key_F12, Qt::NoModifier, 1, {}},
      {"Delete alone reaches the kernel", Qt::Key_Delete, Qt::NoModifier, 1,
       {"OnKey 0x2e 1 0x100 1", "OnKey 0x2e 1 0xc100 0"}},
  };
  for (const auto& row : rows) {
    // Unlike SendKey, this offers the key to the window's shortcuts first, and it presses and
    // releases the modifiers around the key.
    QTest::keyClick(view, row.key, row.modifiers);
    const QStringList heard = keysHeard();
    QVERIFY2(heard == row.heard, qPrintable(QStringLiteral("%1: %2").arg(row.name, heard.join(", "))));
    QVERIFY2(ran == row.ran, row.name);
  }
}

// The views share one kernel. The leave is sent when the mouse turns up in another view, not at
// the moment it goes out of the first.
void ViewForwardingTest::LeavingOneViewForAnotherIsToldOnce()
{
  RecordingKernel kernel;
  QWidget window;
  auto* first = new CCorvaneView(kernel, &window);
  auto* second = new CCorvaneView(kernel, &window);
  first->setGeometry(0, 0, 100, 100);
  second->setGeometry(100, 0, 100, 100);
  window.resize(200, 100);
  window.show();
  QVERIFY(first->OpenKernelDisplay(0, 0));
  QVERIFY(second->OpenKernelDisplay(1, 0));
  // Positions are relative to the view, so {1, 1} gives 2 2 in both; just the number in the
  // activation differs.
  const QStringList move0 = {"ActivateContext 0", "GetCursor", "OnMouseMove 2 2"};
  const QStringList move1 = {"ActivateContext 1", "GetCursor", "OnMouseMove 2 2"};
  // The leave comes after the new view's activation and before its move. A repeated move in the
  // same view sends none, so the table has repeats as well as changes.
  const struct {
    CCorvaneView* view;
    QStringList calls;
  } rows[] = {
      {first, move0},
      {first, move0},
      {second, {"ActivateContext 1", "GetCursor", "OnMouseLeave", "OnMouseMove 2 2"}},
      {second, move1},
      {first, {"ActivateContext 0", "GetCursor", "OnMouseLeave", "OnMouseMove 2 2"}},
  };
  kernel.Take();
  for (const auto& row : rows) {
    SendMouse(row.view, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {1, 1});
    QCOMPARE(kernel.Take(), row.calls);
  }
  // A click or the wheel makes a view the mouse's view too: no leave then.
  SendWheel(second, {0, 120});
  kernel.Take();
  // The table ended in the first view. Had the wheel not made the second one the mouse's view,
  // this move would bring an OnMouseLeave.
  SendMouse(second, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {1, 1});
  QCOMPARE(kernel.Take(), move1);
}

void ViewForwardingTest::TheMouseStaysCapturedWhileAButtonIsHeld()
{
  RecordingKernel kernel;
  Shown shown(kernel);
  CCorvaneView* view = shown.view;
  // In both halves of the table two buttons overlap and the one pressed first is let go first, so
  // a capture dropped at the first release would show.
  const struct {
    const char* name;
    QEvent::Type type;
    Qt::MouseButton button;
    Qt::MouseButtons held;  // after the event
    bool captured;
  } rows[] = {
      {"left down", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, true},
      {"right down too", QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, true},
      {"left up, right held", QEvent::MouseButtonRelease, Qt::LeftButton, Qt::RightButton, true},
      {"right up", QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, false},
      {"middle down", QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, true},
      {"left down too", QEvent::MouseButtonPress, Qt::LeftButton, Qt::MiddleButton | Qt::LeftButton, true},
      {"middle up, left held", QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::LeftButton, true},
      {"left up", QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, false},
  };
  for (const auto& row : rows) {
    SendMouse(view, row.type, row.button, row.held, {20, 20});
    // The events are sent straight to the view, so Qt makes no grab of its own; a grabber seen
    // here is one the view asked for.
    QVERIFY2((QWidget::mouseGrabber() == view) == row.captured, row.name);
  }
}

void ViewForwardingTest::CommandsSendTheirCalls()
{
  RecordingKernel kernel;
  Shown shown(kernel);
  CCorvaneView* view = shown.view;
  // Opposite starting values, so that the toggles are followed both ways: 0x10107 goes from 1 to 0
  // and back, 0x10108 from 0 to 1 and back.
  kernel.boolFlags[0x10107] = true;
  kernel.boolFlags[0x10108] = false;
  // The order of the lines is part of the check: for 32773 a long flag goes out before the tool,
  // for 32771 after it. No row asks for the tool already set, because the kernel refuses to set
  // the current tool again. 32853 sends just the activation; the rest waits for a tick.
  const struct {
    int id;
    QStringList calls;
  } rows[] = {
      {32771, {"SetTool 0x2000", "SetLongFlag 0x22002 0"}},
      {32772, {"SetTool 0x101b", "SetLongFlag 0x22002 13"}},
      {32773, {"SetLongFlag 0x2a000 0", "SetTool 0x1016", "SetLongFlag 0x22002 9"}},
      {32774, {"SetTool 0x1010", "SetLongFlag 0x22002 4"}},
      {32783, {"SetTool 0x101a", "SetLongFlag 0x22002 13"}},
      {32799, {"SetTool 0x2007", "SetLongFlag 0x22002 13"}},
      {32800,
       {"SetTool 0x2013", "SetBooleanFlag 0x11000 1", "SetLongFlag 0x2007f 1", "SetLongFlag 0x22002 13"}},
      {32784, {"SetCameraViewMode 2", "FrameAllViews", "OnRedraw -5"}},
      {32785, {"SetCameraViewMode 3", "FrameAllViews", "OnRedraw -5"}},
      {32786, {"SetCameraViewMode 6", "FrameAllViews", "OnRedraw -5"}},
      {32787, {"SetCameraViewMode 7", "FrameAllViews", "OnRedraw -5"}},
      {32788, {"SetCameraViewMode 4", "FrameAllViews", "OnRedraw -5"}},
      {32791, {"SetCameraViewMode 5", "FrameAllViews", "OnRedraw -5"}},
      {32790, {"SetCameraViewMode 0", "FrameAllViews", "OnRedraw -5"}},
      {32845, {"SetCameraViewMode 1", "FrameAllViews", "OnRedraw -5"}},
      {32775, {"FrameAllViews"}},
      {32801, {"FrameAllViews"}},
      {32796, {"SetLongFlag 0x2a000 0", "ResetAllView"}},
      {32792, {"CameraFullRedraw"}},
      {32846, {"GetBooleanFlag 0x10107", "SetBooleanFlag 0x10107 0", "OnRedraw -2"}},
      {32846, {"GetBooleanFlag 0x10107", "SetBooleanFlag 0x10107 1", "OnRedraw -2"}},
      {32804, {"GetBooleanFlag 0x10108", "SetBooleanFlag 0x10108 1", "OnRedraw -2"}},
      {32804, {"GetBooleanFlag 0x10108", "SetBooleanFlag 0x10108 0", "OnRedraw -2"}},
      {32853, {}},
      {32855, {"SetTool 0x3012"}},
      {32852, {"SetTool 0x3000"}},
      {32848, {"SetTool 0x3023"}},
      {32802, {"SetTool 0x309a"}},
      {32849, {"SetPlaneXZ", "SetPlaneInteractiveTranlateOnNormal", "SetLongFlag 0x20082 0", "SetTool 0x6001"}},
  };
  for (const auto& row : rows) {
    QVERIFY(view->HandlesCommand(row.id));
    QVERIFY(view->OnCommand(row.id));
    // One activation comes ahead of the command's calls, however many follow.
    QCOMPARE(kernel.Take(), QStringList({"ActivateContext 0"}) + row.calls);
  }

  // The navigation commands are always on, checked while theirs is the
  // last chosen; the view commands change nothing in their state.
  const int navigation[] = {32771, 32772, 32773, 32774, 32783, 32799, 32800};
  for (int chosen : navigation) {
    view->OnCommand(chosen);
    for (int id : navigation) {
      CCommandState state;
      // Starts disabled, so that the update has to switch it on itself.
      state.enabled = false;
      view->OnUpdateCommand(id, state);
      QVERIFY(state.enabled);
      QCOMPARE(state.checked, id == chosen);
    }
  }
  for (int id : {32784, 32785, 32786, 32787, 32788, 32791, 32790, 32845}) {
    CCommandState state;
    view->OnUpdateCommand(id, state);
    QVERIFY(state.enabled && !state.checked);
  }

  // The screen shot waits for the next tick, which draws the frame it
  // reads instead of ticking the kernel.  The name is asked for from the
  // event loop, so that the ticks go on while the dialog is open.
  ScriptedDialogs dialogs;  // the user cancels
  // The table above has already asked for a screen shot, and no tick has come since. The two
  // requests end in a single shot: the first tick draws, and the second already goes to the
  // kernel's timer.
  view->OnCommand(32853);
  kernel.Take();
  {
    StdoutCapture out;
    view->Tick();
    QCOMPARE(out.Text(), QStringLiteral("Take screen shot\n"));
  }
  QCOMPARE(kernel.Take(), QStringList({"ActivateContext 0", "OnRedraw 0"}));
  QVERIFY(dialogs.saveFilters.isEmpty());
  view->Tick();
  QCOMPARE(kernel.Take(), QStringList({"ActivateContext 0", "OnTimer 0"}));
  QCoreApplication::sendPostedEvents(view, QEvent::MetaCall);
  QCOMPARE(dialogs.saveFilters, QStringList({kScreenShotFilters}));
  QCOMPARE(dialogs.saveExtensions, QStringList({"JPG"}));
  view->Tick();
  QCOMPARE(kernel.Take(), QStringList({"ActivateContext 0", "OnTimer 0"}));

  // Commands of other targets are not the view's.
  for (int id : {57600, 57601, 32854, 0}) {
    QVERIFY(!view->HandlesCommand(id));
    QVERIFY(!view->OnCommand(id));
  }
  QCOMPARE(kernel.Take(), QStringList());
}

void ViewForwardingTest::ToolButtonsFollowTheScanStateAndTheCurrentTool()
{
  RecordingKernel kernel;
  Shown shown(kernel);
  CCorvaneView* view = shown.view;
  const struct {
    int id, tool;
  } buttons[] = {{32855, 0x3012}, {32852, 0x3000}, {32848, 0x3023}, {32802, 0x309A}, {32849, 0x6001}};
  // Eight states by five current tools by five buttons. The buttons are enabled in states 0 and 1,
  // whereas the check mark follows the current tool in the other states too.
  for (int scan = 0; scan <= 7; ++scan) {
    theScanState = static_cast<ScanPageState>(scan);
    for (const auto& current : buttons) {
      // Written straight into the kernel, so the check mark has to come from asking it and not
      // from the view remembering its last command.
      kernel.currentTool = current.tool;
      for (const auto& button : buttons) {
        CCommandState state;
        view->OnUpdateCommand(button.id, state);
        QCOMPARE(state.enabled, scan <= 1);
        QCOMPARE(state.checked, button.id == current.id);
      }
    }
  }
  // The scan state is a global, so it would carry over into the tests that follow.
  theScanState = eScanIdle;
}

void ViewForwardingTest::ToolFailuresArePrinted()
{
  RecordingKernel kernel;
  Shown shown(kernel);
  const struct {
    int id, tool;
    const char* text;
  } rows[] = {
      {32855, 0x3012, "Set eToolOstrelScannerControl failed\n"},
      {32852, 0x3000, "Set eToolMeshSelection failed\n"},
      {32848, 0x3023, "Set eToolMeshFaceBrush failed\n"},
      {32802, 0x309A, "Set eToolMeshHoleSimpleFiller failed\n"},
      {32849, 0x6001, "Set eToolMeshPlaneSectionClip failed\n"},
  };
  // A false result alone is no failure: the view has to tell a refusal from a tool that is already
  // set.
  const struct {
    const char* name;
    RecordingKernel::Switch toolSwitch;
    bool current;  // the tool is the current one before the press
    bool printed;
  } cases[] = {
      {"refused", RecordingKernel::ToolRefused, false, true},
      {"thrown", RecordingKernel::ToolThrows, false, true},
      {"set", RecordingKernel::ToolSet, false, false},
      // The kernel refuses to set the current tool again: no failure.
      {"already current", RecordingKernel::ToolSet, true, false},
  };
  for (const auto& test : cases) {
    kernel.toolSwitch = test.toolSwitch;
    for (const auto& row : rows) {
      // 0 is none of the tools in the table, so outside the last case the tool asked for is not
      // the current one.
      kernel.currentTool = test.current ? row.tool : 0;
      StdoutCapture out;
      // The command counts as handled even when the switch fails, and an exception from the kernel
      // must not get out of it.
      QVERIFY(shown.view->OnCommand(row.id));
      QVERIFY2(out.Text() == (test.printed ? QString::fromLatin1(row.text) : QString()), test.name);
      // After a refusal or an exception the old tool, 0, stays.
      QCOMPARE(kernel.currentTool, test.current || test.toolSwitch == RecordingKernel::ToolSet ? row.tool : 0);
    }
  }
}

void ViewForwardingTest::MosaicTwiceRestoresTheColourMode()
{
  RecordingKernel kernel;
  Shown shown(kernel);
  // Starting from 0 shows that a remembered mode of 0 counts like the others: it goes to 38 and
  // back to 0.
  for (int start : {2, 5, 0}) {
    // Set without the view knowing, so the first press has to read the flag afresh and cannot go
    // by what it kept from the round before.
    kernel.longFlags[0x20071] = start;
    shown.view->OnCommand(32832);
    QCOMPARE(kernel.longFlags[0x20071], 38);
    shown.view->OnCommand(32832);
    QCOMPARE(kernel.longFlags[0x20071], start);
  }
  kernel.Take();
  shown.view->OnCommand(32832);
  QCOMPARE(kernel.Take(),
           QStringList({"ActivateContext 0", "GetLongFlag 0x20071", "SetLongFlag 0x20071 38", "OnRedraw -2"}));
}

void ViewForwardingTest::ScreenShotsAreNamedByTheirFilter()
{
  RecordingKernel kernel;
  Shown shown(kernel);
  // Takes the user's place: it hands out the files and answers queued in it and notes the
  // questions and reports the view raises.
  ScriptedDialogs dialogs;
  const QDir scratch(qEnvironmentVariable("CORVANE_TEST_SCRATCH", QDir::tempPath()));
  // The rows compare the folder's whole listing, so it has to be empty when they begin, and a row
  // removes its file at the end.
  QVERIFY(scratch.mkpath("shots"));
  const QString folder = scratch.filePath("shots") + '/';
  // The filter's extension is added, not swapped in, and left out when the name already ends in it
  // in whatever case: "Z.png" becomes "Z.png.jpg", while "X.JPG" stays. The filter number 3,
  // beyond the two pairs, writes nothing.
  const struct {
    const char* name;
    const char* chosen;
    int filter;
    const char* written;  // null: nothing
    const char* format;
  } rows[] = {
      {"no extension, JPEG", "shot", 1, "shot.jpg", "jpeg"},
      {"the extension in capitals is kept", "X.JPG", 1, "X.JPG", "jpeg"},
      {"mixed case too", "Y.Jpg", 1, "Y.Jpg", "jpeg"},
      {"another extension gets the filter's", "Z.png", 1, "Z.png.jpg", "jpeg"},
      {"no extension, GIF", "pic", 2, "pic.gif", "gif"},
      {"GIF in capitals is kept", "P.GIF", 2, "P.GIF", "gif"},
      {"a JPEG name with the GIF filter", "Q.jpg", 2, "Q.jpg.gif", "gif"},
      // Names an image library would read as frame patterns or selections.
      {"a GIF name with %d", "frame%d.gif", 2, "frame%d.gif", "gif"},
      {"a GIF name with [1]", "pic[1].gif", 2, "pic[1].gif", "gif"},
      {"a JPEG name with %d and [1]", "s%d[1]", 1, "s%d[1].jpg", "jpeg"},
      {"a filter of neither kind", "none", 3, nullptr, nullptr},
  };
  for (const auto& row : rows) {
    dialogs.files.push_back({true, folder + row.chosen, row.filter});
    // Stand for the leftovers of an earlier export. None of the three values is one the checks
    // below expect, so a field the shot did not reset would show.
    kernel.exportRecord.fileType = 7;
    kernel.exportRecord.imageId = 5;
    kernel.exportRecord.binaryFormat = 0;
    {
      // Keeps the line the shot prints out of the test's own output.
      StdoutCapture out;
      ScreenShot(shown.view);
    }
    QVERIFY2(dialogs.files.empty(), row.name);
    // Comparing the whole listing also catches a file written under another name, as when
    // "frame%d.gif" is taken for a pattern.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    if (!row.written) {
      QVERIFY2(files.isEmpty(), row.name);
      continue;
    }
    QVERIFY2(files == QStringList(row.written), qPrintable(QString("%1: %2").arg(row.name, files.join(", "))));
    const QString written = folder + row.written;
    QImageReader reader(written);
    QCOMPARE(reader.format(), QByteArray(row.format));
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(400, 300));
    // The export record carries the name, the image type and no image id,
    // its other fields at their defaults.
    QCOMPARE(QString::fromStdU16String(kernel.exportRecord.path), written);
    QCOMPARE(kernel.exportRecord.fileType, 0xF000);
    QCOMPARE(kernel.exportRecord.imageId, -1);
    QCOMPARE(kernel.exportRecord.binaryFormat, uint8_t(1));
    QVERIFY(QFile::remove(written));
  }
  QVERIFY(dialogs.reports.isEmpty());
  QVERIFY(dialogs.questions.isEmpty());

  // A name the extension made that already exists is replaced only when
  // the user says so; a cancelled dialog writes nothing.
  QFile existing(folder + "kept.jpg");
  QVERIFY(existing.open(QIODevice::WriteOnly));
  existing.write("old");
  existing.close();
  const auto content = [&] {
    QFile file(folder + "kept.jpg");
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  };
  // The dialog saw "kept", which is no file here, so a warning about "kept.jpg" has to come from
  // the view.
  dialogs.files.push_back({true, folder + "kept", 1});
  dialogs.answers.push_back(CUserDialogs::No);
  ScreenShot(shown.view);
  QCOMPARE(dialogs.questions, QStringList(folder + "kept.jpg already exists.\nDo you want to replace it?"));
  QCOMPARE(content(), QByteArray("old"));
  dialogs.files.push_back({true, folder + "kept", 1});
  dialogs.answers.push_back(CUserDialogs::Yes);
  ScreenShot(shown.view);
  QCOMPARE(dialogs.questions.size(), 2);
  // FF D8 are the first two bytes of a JPEG file, so the old text is gone.
  QVERIFY(content().startsWith("\xFF\xD8"));
  // The dialog's own overwrite prompt covered a name given in full.
  dialogs.files.push_back({true, folder + "kept.jpg", 1});
  ScreenShot(shown.view);
  QCOMPARE(dialogs.questions.size(), 2);

  dialogs.files.push_back({false, folder + "cancelled", 1});
  ScreenShot(shown.view);
  QVERIFY(!QFile::exists(folder + "cancelled.jpg"));
  QVERIFY(dialogs.reports.isEmpty());
  QVERIFY(dialogs.answers.empty());
}

void ViewForwardingTest::ScreenShotFailuresAreReported()
{
  RecordingKernel kernel;
  Shown shown(kernel);
  ScriptedDialogs dialogs;
  const QDir scratch(qEnvironmentVariable("CORVANE_TEST_SCRATCH", QDir::tempPath()));
  QVERIFY(scratch.mkpath("taken.jpg"));
  // A file name is at most 255 bytes: the long paths go through folders.
  QString deep = scratch.absolutePath();
  // Each round adds 201 characters while the path is shorter than 810, so from a shorter start it
  // ends between 810 and 1010. That leaves 9 to 209 characters for the file name, which with its
  // extension stays within the 255 bytes.
  while (deep.size() < 1020 - 210)
    deep += '/' + QString(200, 'd');
  QVERIFY(QDir().mkpath(deep));
  // 1024 less 4 for ".jpg" and less 1 for the slash is what the folder and the name may share.
  // With its extension, longest therefore has exactly 1024 characters and tooLong has 1025.
  const QString longest = deep + '/' + QString(1024 - 4 - deep.size() - 1, 'n'), tooLong = longest + 'n';
  const QString missing = scratch.filePath("missing/shot"), taken = scratch.filePath("taken.jpg");
  const struct {
    const char* name;
    QString chosen;
    int filter;
    QString report;  // empty: saved
  } rows[] = {
      {"a folder that does not exist, JPEG", missing, 1,
       QString("The screen shot \"%1.jpg\" could not be saved: No such file or directory.").arg(missing)},
      {"a folder that does not exist, GIF", missing, 2,
       QString("The screen shot \"%1.gif\" could not be saved: No such file or directory.").arg(missing)},
      {"a folder in place of the file", taken, 1,
       QString("The screen shot \"%1\" could not be saved: Filename refers to a directory.").arg(taken)},
      {"a path one unit too long for the record", tooLong, 1,
       QString("The path \"%1.jpg\" is longer than 1024 characters.").arg(tooLong)},
      {"the longest path the record takes", longest, 1, QString()},
  };
  for (const auto& row : rows) {
    // Reports add up in the dialogs object, so a row has to start with none.
    dialogs.reports.clear();
    dialogs.files.push_back({true, row.chosen, row.filter});
    ScreenShot(shown.view);
    // A failure gives exactly one report. The longest path gives none, so the limit includes 1024
    // itself.
    QVERIFY2(dialogs.reports == (row.report.isEmpty() ? QStringList() : QStringList(row.report)),
             qPrintable(QString("%1: %2").arg(row.name, dialogs.reports.join(" | "))));
  }
  // The view must not make the missing folder to get its file written.
  QVERIFY(!QFile::exists(scratch.filePath("missing")));
  QVERIFY(QFileInfo(taken).isDir());
  QVERIFY(!QFile::exists(tooLong + ".jpg"));
  QVERIFY(QFile::exists(longest + ".jpg"));
}

// Written out because the scale factor has to be in the environment before QApplication is built;
// setting it afterwards would leave the ratio as it was. The return value is the number of failed
// checks as Qt Test counts them, 0 when the tests pass.
int main(int argc, char** argv)
{
  // Device pixels twice the logical ones.
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication application(argc, argv);
  ViewForwardingTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ViewForwardingTest.moc"
