#include "CCorvaneView.h"

#include "CCommandTable.h"
#include "CGifWriter.h"
#include "CKernelCalls.h"
#include "CKeyTranslator.h"
#include "CPathRules.h"
#include "CStatusNotice.h"
#include "CUserDialogs.h"
#include "ScanPageState.h"
#include "twImportExportData.h"
#include "twViewFlags.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QWheelEvent>

#include <cstdio>

namespace {

// The view id that last had mouse input, over every view of the program;
// -1 before the first.
int theMouseView = -1;
// Set by the screen-shot command, taken by the next tick.
bool theScreenShotPending = false;
int theScreenShotImageId = -1;

constexpr int kTimerPeriodMs = 25;
constexpr int kContextMode = -3;

// The mesh colour mode of the mosaic.
constexpr int kMosaicColours = 38;
// The clip mode the bounding-box tool works in.
constexpr int kClipToBox = 1;

// Redraw groups of the kernel.
constexpr int kRedrawMeshes = -2, kRedrawAll = -3, kRedrawViews = -5;

// Commands.
constexpr int kSelect = 32771, kZoomWindow = 32772, kPan = 32773, kOrbit = 32774, kZoomAll = 32775,
              kDynamicZoom = 32783, kDemolish = 32799, kBoundingBox = 32800;
constexpr int kTopView = 32784, kBottomView = 32785, kLeftView = 32786, kRightView = 32787, kFrontView = 32788,
              kBackView = 32791, kPerspectiveView = 32790, kOrthographicView = 32845;
constexpr int kResetToCentre = 32801, kResetView = 32796, kRedrawDisplay = 32792, kSmooth = 32846, kWire = 32804,
              kMosaic = 32832, kScreenShot = 32853;
constexpr int kScannerToolCommand = 32855, kMeshSelection = 32852, kFaceBrush = 32848, kHoleFiller = 32802,
              kPlaneDisplay = 32849;

struct NavigationCommand {
  int command, tool, cursorKind;
};
constexpr NavigationCommand kNavigation[] = {
    {kSelect, 0x2000, 0},       {kZoomWindow, 0x101B, 13}, {kPan, 0x1016, 9},        {kOrbit, 0x1010, 4},
    {kDynamicZoom, 0x101A, 13}, {kDemolish, 0x2007, 13},   {kBoundingBox, 0x2013, 13},
};

struct ViewCommand {
  int command, mode;
};
constexpr ViewCommand kViews[] = {
    {kTopView, 2},   {kBottomView, 3}, {kLeftView, 6},        {kRightView, 7},
    {kFrontView, 4}, {kBackView, 5},   {kPerspectiveView, 0}, {kOrthographicView, 1},
};

struct ToolCommand {
  int command, tool;
  const char* failure;
};
constexpr ToolCommand kTools[] = {
    {kScannerToolCommand, 0x3012, "Set eToolOstrelScannerControl failed\n"},
    {kMeshSelection, 0x3000, "Set eToolMeshSelection failed\n"},
    {kFaceBrush, 0x3023, "Set eToolMeshFaceBrush failed\n"},
    {kHoleFiller, 0x309A, "Set eToolMeshHoleSimpleFiller failed\n"},
    {kPlaneDisplay, 0x6001, "Set eToolMeshPlaneSectionClip failed\n"},
};

constexpr int kOtherCommands[] = {kZoomAll, kResetToCentre, kResetView, kRedrawDisplay,
                                  kSmooth,  kWire,          kMosaic,    kScreenShot};

template <typename Table>
auto Find(const Table& table, int command) -> decltype(&table[0])
{
  for (const auto& row : table)
    if (row.command == command)
      return &row;
  return nullptr;
}

int ButtonOf(Qt::MouseButton button)
{
  switch (button) {
    case Qt::LeftButton: return 0;
    case Qt::MiddleButton: return 1;
    case Qt::RightButton: return 2;
    default: return -1;
  }
}

constexpr Qt::MouseButtons kKernelButtons = Qt::LeftButton | Qt::MiddleButton | Qt::RightButton;

bool IsModifierKey(int key) { return key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Control; }

// Qt hands the key of a disabled shortcut on to the focused widget, and the
// release of every shortcut; the accelerator table kept them all from the
// view, enabled or not.
bool IsAccelerator(const QKeyEvent& event)
{
  if (event.key() == 0 || event.key() == Qt::Key_unknown || IsModifierKey(event.key()))
    return false;
  const QKeyCombination pressed(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key()));
  for (const CCommandTable::Accelerator& accelerator : CCommandTable::Accelerators())
    if (accelerator.keys.count() == 1 && accelerator.keys[0] == pressed)
      return true;
  return false;
}

const QString kScreenShotFilters = QStringLiteral("JPEG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif||");

QString NotSaved(const QString& path, const QString& reason)
{
  return QStringLiteral("The screen shot \"%1\" could not be saved: %2.").arg(path, reason);
}

}  // namespace

CCorvaneView::CCorvaneView(CKernelCalls& kernel, QWidget* parent) : QWidget(parent), kernel_(kernel)
{
  // The kernel draws on the window with its own GL context: Qt must
  // neither paint nor clear it.
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setAttribute(Qt::WA_PaintOnScreen);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  timer_.setInterval(kTimerPeriodMs);
  connect(&timer_, &QTimer::timeout, this, &CCorvaneView::Tick);
}

// The X window goes with the QWidget base: the context must go first.
CCorvaneView::~CCorvaneView() { CloseKernelDisplay(); }

void CCorvaneView::CloseKernelDisplay()
{
  timer_.stop();
  if (!displayOpen_)
    return;
  qApp->removeEventFilter(this);
  displayOpen_ = false;
  kernel_.CloseDisplay(viewId_);
}

bool CCorvaneView::OpenKernelDisplay(int viewId, int cameraMode)
{
  viewId_ = viewId;
  cameraMode_ = cameraMode;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->display())
    return false;
  const uintptr_t window = winId();
  display_ = x11->display();
  // Every fit of this view (view buttons, zoom all, an import) starts from
  // the home field of view rather than keeping a narrowed one.
  kernel_.SetBooleanFlag(twViewFlag::kFitResetsFieldOfView, true);
  if (!kernel_.OpenDisplay(viewId_, display_, window, kContextMode))
    return false;
  displayOpen_ = true;
  kernel_.SetCamerMode(viewId_, cameraMode_);
  // The window had its size before the kernel could be told.
  const qreal ratio = devicePixelRatioF();
  kernel_.OnResize(viewId_, qRound(width() * ratio), qRound(height() * ratio));
  qApp->installEventFilter(this);
  if (!timer_.isActive())
    timer_.start();
  return true;
}

void CCorvaneView::Activate()
{
  if (displayOpen_)
    kernel_.ActivateContext(viewId_, display_);
}

void CCorvaneView::Redraw()
{
  if (!displayOpen_)
    return;
  Activate();
  kernel_.OnRedraw(viewId_);
}

void CCorvaneView::Tick()
{
  if (!displayOpen_)
    return;
  if (theScreenShotPending) {
    TakeScreenShot();
    return;
  }
  Activate();
  kernel_.OnTimer(viewId_);
}

// Window events ----------------------------------------------------------------

bool CCorvaneView::event(QEvent* event)
{
  // Tab and Shift+Tab move the focus between widgets before any key handler
  // sees them; the kernel has its own use for Tab.
  if (displayOpen_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(event);
}

void CCorvaneView::paintEvent(QPaintEvent*)
{
  if (!displayOpen_)
    return;
  Activate();
  kernel_.OnRedraw(kRedrawAll);
}

void CCorvaneView::resizeEvent(QResizeEvent* event)
{
  if (!displayOpen_)
    return QWidget::resizeEvent(event);
  Activate();
  const qreal ratio = devicePixelRatioF();
  kernel_.OnResize(viewId_, qRound(width() * ratio), qRound(height() * ratio));
}

// Only the program's own showing and hiding count: the window system's,
// as the main window is minimised and restored, must not re-frame the
// scene the user has turned.
void CCorvaneView::showEvent(QShowEvent* event)
{
  if (!displayOpen_ || event->spontaneous())
    return QWidget::showEvent(event);
  Activate();
  kernel_.OnShow(viewId_, 1);
  kernel_.FrameView(viewId_);
}

void CCorvaneView::hideEvent(QHideEvent* event)
{
  if (!displayOpen_ || event->spontaneous())
    return QWidget::hideEvent(event);
  Activate();
  kernel_.OnShow(viewId_, 0);
}

// Mouse ----------------------------------------------------------------------

bool CCorvaneView::MouseButton(QMouseEvent* event, int action)
{
  const int button = ButtonOf(event->button());
  if (!displayOpen_ || button < 0)
    return false;
  Activate();
  if (action == 0)
    grabMouse();
  theMouseView = viewId_;
  const QPointF at = event->position() * devicePixelRatioF();
  kernel_.OnMouseButton(button, action, static_cast<float>(at.x()), static_cast<float>(at.y()));
  // A drag with two buttons keeps the mouse until the last one is up.
  if (action == 1 && !(event->buttons() & kKernelButtons))
    releaseMouse();
  return true;
}

void CCorvaneView::mousePressEvent(QMouseEvent* event)
{
  if (!MouseButton(event, 0))
    QWidget::mousePressEvent(event);
}

void CCorvaneView::mouseReleaseEvent(QMouseEvent* event)
{
  if (!MouseButton(event, 1))
    QWidget::mouseReleaseEvent(event);
}

void CCorvaneView::mouseDoubleClickEvent(QMouseEvent* event)
{
  if (!MouseButton(event, 2))
    QWidget::mouseDoubleClickEvent(event);
}

void CCorvaneView::mouseMoveEvent(QMouseEvent* event)
{
  if (!displayOpen_)
    return QWidget::mouseMoveEvent(event);
  Activate();
  const auto cursor = cursors_.find(kernel_.GetCursor());
  if (cursor != cursors_.end())
    setCursor(cursor->second);
  else
    unsetCursor();
  setFocus(Qt::MouseFocusReason);
  if (theMouseView != viewId_) {
    if (theMouseView != -1)
      kernel_.OnMouseLeave();
    theMouseView = viewId_;
  }
  const QPointF at = event->position() * devicePixelRatioF();
  if (event->buttons() & kKernelButtons)
    kernel_.OnMouseDrag(static_cast<float>(at.x()), static_cast<float>(at.y()));
  else
    kernel_.OnMouseMove(static_cast<float>(at.x()), static_cast<float>(at.y()));
}

void CCorvaneView::wheelEvent(QWheelEvent* event)
{
  // With Alt held the X server's wheel arrives turned sideways.
  int delta = event->angleDelta().y();
  if (delta == 0 && event->modifiers().testFlag(Qt::AltModifier))
    delta = event->angleDelta().x();
  if (!displayOpen_ || delta == 0)
    return QWidget::wheelEvent(event);
  Activate();
  theMouseView = viewId_;
  kernel_.OnMouseWheel(-static_cast<float>(delta));
  event->accept();
}

// Keys -----------------------------------------------------------------------

void CCorvaneView::SendKey(const QKeyEvent& event)
{
  const bool down = event.type() == QEvent::KeyPress;
  // Qt reports a held key as release-press pairs; the kernel knows only
  // the repeated presses.
  if (!down && event.isAutoRepeat())
    return;
  const int key = CKeyTranslator::VirtualKey(event);
  if (key == 0)
    return;
  Activate();
  kernel_.OnKey(key, 1, CKeyTranslator::KeyFlags(event), down ? 1 : 0);
}

void CCorvaneView::keyPressEvent(QKeyEvent* event)
{
  if (!displayOpen_ || CKeyTranslator::VirtualKey(*event) == 0)
    return QWidget::keyPressEvent(event);
  if (IsAccelerator(*event))
    acceleratorKeys_.insert(event->key());
  else
    SendKey(*event);
}

void CCorvaneView::keyReleaseEvent(QKeyEvent* event)
{
  if (!displayOpen_ || CKeyTranslator::VirtualKey(*event) == 0)
    return QWidget::keyReleaseEvent(event);
  const bool accelerator = acceleratorKeys_.count(event->key()) != 0 || IsAccelerator(*event);
  if (!event->isAutoRepeat())
    acceleratorKeys_.erase(event->key());
  if (!accelerator)
    SendKey(*event);
}

bool CCorvaneView::eventFilter(QObject* watched, QEvent* event)
{
  if (!displayOpen_ || watched != this)
    return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (!IsModifierKey(key->key()))
    return false;
  // Taking the shortcut override keeps the menu bar from arming its Alt
  // navigation: the kernel uses Alt with the mouse.
  key->accept();
  if (type != QEvent::ShortcutOverride)
    SendKey(*key);
  return true;
}

// Commands -------------------------------------------------------------------

bool CCorvaneView::HandlesCommand(int id) const
{
  if (Find(kNavigation, id) || Find(kViews, id) || Find(kTools, id))
    return true;
  for (int other : kOtherCommands)
    if (other == id)
      return true;
  return false;
}

void CCorvaneView::SetNavigationTool(int command, int tool, int cursorKind)
{
  navigationTool_ = tool;
  if (command == kPan)
    kernel_.SetLongFlag(twViewFlag::kAnchorMode, 0);
  kernel_.SetTool(tool);
  if (command == kBoundingBox) {
    kernel_.SetBooleanFlag(twViewFlag::kSliceView, true);
    kernel_.SetLongFlag(twViewFlag::kPointClipMode, kClipToBox);
  }
  kernel_.SetLongFlag(twViewFlag::kCursorKind, cursorKind);
  update();
}

void CCorvaneView::SetSceneTool(int command, int tool, const char* failure)
{
  // The kernel stops a running task to change tools: a command the user
  // started (a decimation on the worker) would be dropped without a word.
  // It finishes first.
  CStatusNotice::WaitWithNotice(
      this, QStringLiteral("Waiting for the kernel to finish the running command before the tool changes."),
      [this] { return kernel_.IsTaskComplete(); });
  bool set = false;
  try {
    if (command == kPlaneDisplay) {
      kernel_.SetPlaneXZ();
      kernel_.SetPlaneInteractiveTranlateOnNormal();
      kernel_.SetLongFlag(twViewFlag::kColourPlaneMode, 0);
    }
    set = kernel_.SetTool(tool);
    // The kernel refuses to set the tool that is already current, which
    // is no failure.
    if (!set)
      set = kernel_.GetCurrentToolID() == tool;
  } catch (...) {
    set = false;
  }
  if (!set) {
    std::printf("%s", failure);
    std::fflush(stdout);
  }
}

bool CCorvaneView::OnCommand(int id)
{
  if (!HandlesCommand(id))
    return false;
  if (!displayOpen_)
    return true;
  Activate();
  if (const auto* navigation = Find(kNavigation, id)) {
    SetNavigationTool(id, navigation->tool, navigation->cursorKind);
  } else if (const auto* view = Find(kViews, id)) {
    kernel_.SetCameraViewMode(view->mode);
    kernel_.FrameAllViews();
    kernel_.OnRedraw(kRedrawViews);
  } else if (const auto* tool = Find(kTools, id)) {
    SetSceneTool(id, tool->tool, tool->failure);
  } else {
    switch (id) {
      case kZoomAll: kernel_.FrameAllViews(); break;
      case kResetToCentre:
        kernel_.FrameAllViews();
        update();
        break;
      case kResetView:
        kernel_.SetLongFlag(twViewFlag::kAnchorMode, 0);
        kernel_.ResetAllView();
        break;
      case kRedrawDisplay: kernel_.CameraFullRedraw(); break;
      case kSmooth:
        kernel_.SetBooleanFlag(twViewFlag::kSmoothMeshes, !kernel_.GetBooleanFlag(twViewFlag::kSmoothMeshes));
        kernel_.OnRedraw(kRedrawMeshes);
        break;
      case kWire:
        kernel_.SetBooleanFlag(twViewFlag::kMeshWire, !kernel_.GetBooleanFlag(twViewFlag::kMeshWire));
        kernel_.OnRedraw(kRedrawMeshes);
        break;
      case kMosaic: {
        // Leaving the mosaic gives back the colour mode it replaced, not a
        // fixed one the user never chose.
        const int mode = kernel_.GetLongFlag(twViewFlag::kMeshColourMode);
        if (mode == kMosaicColours) {
          kernel_.SetLongFlag(twViewFlag::kMeshColourMode, colourModeBeforeMosaic_);
        } else {
          colourModeBeforeMosaic_ = mode;
          kernel_.SetLongFlag(twViewFlag::kMeshColourMode, kMosaicColours);
        }
        update();
        kernel_.OnRedraw(kRedrawMeshes);
        break;
      }
      case kScreenShot:
        theScreenShotImageId = -1;
        theScreenShotPending = true;
        break;
    }
  }
  return true;
}

void CCorvaneView::OnUpdateCommand(int id, CCommandState& state)
{
  if (const auto* navigation = Find(kNavigation, id)) {
    state.enabled = true;
    state.checked = navigationTool_ == navigation->tool;
  } else if (const auto* tool = Find(kTools, id)) {
    const ScanPageState scan = theScanState.load();
    state.enabled = scan == eScanIdle || scan == eScanReady;
    state.checked = false;
    if (displayOpen_) {
      Activate();
      state.checked = kernel_.GetCurrentToolID() == tool->tool;
    }
  }
}

// Screen shot ------------------------------------------------------------------

void CCorvaneView::TakeScreenShot()
{
  theScreenShotPending = false;
  if (!displayOpen_)
    return;
  std::printf("Take screen shot\n");
  std::fflush(stdout);
  // A frame drawn now, so that the picture is the scene as it stands, then
  // what the X server shows of the window.
  Redraw();
  QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  const QImage picture = shown ? shown->grabWindow(winId()).toImage() : QImage();
  // The user is asked for a name outside the tick: the kernel goes on
  // ticking while the dialog is open.
  QMetaObject::invokeMethod(
      this, [this, picture] { AskAndSaveScreenShot(picture); }, Qt::QueuedConnection);
}

void CCorvaneView::AskAndSaveScreenShot(const QImage& picture)
{
  CUserDialogs& dialogs = CUserDialogs::Current();
  if (picture.isNull()) {
    dialogs.Report(this, QStringLiteral("The screen shot could not be taken: the window's pixels could not be read."));
    return;
  }
  QString path;
  int filterIndex = 0;
  if (dialogs.SaveFile(this, kScreenShotFilters, QStringLiteral("JPG"), path, filterIndex))
    SaveScreenShot(picture, path, filterIndex);
}

bool CCorvaneView::SaveScreenShot(const QImage& picture, const QString& chosen, int filterIndex)
{
  const char* extension = filterIndex == 1 ? "jpg" : filterIndex == 2 ? "gif" : nullptr;
  if (!extension)
    return false;
  const CPathRules::Named named = CPathRules::WithExtension(chosen, QLatin1String(extension));
  const QString& path = named.path;
  CUserDialogs& dialogs = CUserDialogs::Current();
  if (CPathRules::TooLong(path)) {
    dialogs.Report(this, CPathRules::TooLongMessage(path));
    return false;
  }
  if (named.appended && !CPathRules::AskReplace(this, path))
    return false;

  // The record carries the path only: the kernel is not asked to export.
  if (twImportExportData* record = kernel_.GetExportData()) {
    record->Reset();
    record->fileType = 0xF000;
    record->imageId = theScreenShotImageId;
    CPathRules::SetRecordPath(*record, path);
  }

  QByteArray bytes;
  QString reason;
  if (filterIndex == 1) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.write(picture)) {
      bytes.clear();
      reason = writer.errorString();
    }
  } else {
    bytes = CGifWriter::Encode(picture, reason);
  }
  if (!bytes.isEmpty()) {
    QSaveFile file(path);
    // A file the user may write in a folder they may not: written in
    // place, as they asked, rather than refused.  The bytes are ready, so
    // only a full disk could leave it cut short.
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
      return true;
    reason = file.errorString();
  }
  dialogs.Report(this, NotSaved(path, reason));
  return false;
}
