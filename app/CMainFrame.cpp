#include "CMainFrame.h"

#include "CCommandTable.h"
#include "CCommandTarget.h"
#include "CCorvaneView.h"
#include "CLockKeyPanes.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QMenuBar>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

namespace {

constexpr int kScanTitleString = 1;
// Bumped when the bars or docks change so that an older saved layout is
// refused instead of half-applied.
constexpr int kLayoutVersion = 1;
constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 15;
// The state handlers are asked again this often while the program is idle
// (a tool may finish or the scan state change without any input).
constexpr int kIdleUpdateMilliseconds = 100;

const char* const kSettingsOrganisation = "Tarnwick";
const char* const kSettingsApplication = "Corvane";
const char* const kStandardBar = "Standard";
const char* const kViewBar = "View";
const char* const kScanDock = "Scan";
const char* const kCommandBarsKey = "CommandBars";
const char* const kNormalLayoutKey = "NormalLayout";

QString MenuText(int id)
{
  for (const CCommandTable::Menu& menu : CCommandTable::MainMenu())
    for (const CCommandTable::MenuItem& item : menu.items)
      if (item.command == id)
        return QString::fromUtf8(item.text);
  return {};
}

}  // namespace

CMainFrame::CMainFrame(CKernelCalls& kernel, CCommandTarget& application, QWidget* parent)
    : QMainWindow(parent), kernel_(kernel), application_(application)
{
  setWindowTitle("Corvane");
  setWindowIcon(QIcon(":/res/Corvane.png"));

  view_ = new CCorvaneView(kernel_, this);
  setCentralWidget(view_);

  CreateActions();
  CreateMenus();
  standardBar_ = CreateToolBar(kStandardBar, ":/res/Standard.png", CCommandTable::StandardToolbar());
  viewBar_ = CreateToolBar(kViewBar, ":/res/View.png", CCommandTable::ViewToolbar());

  lockKeys_ = new CLockKeyPanes(statusBar());

  scanDock_ = new QDockWidget(CCommandTable::String(kScanTitleString), this);
  scanDock_->setObjectName(kScanDock);
  // The scan page must stay reachable: the dock moves and floats, but has
  // no close button.
  scanDock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  scanPageFrame_ = new QWidget(scanDock_);
  scanPageFrame_->setObjectName("ScanPageFrame");
  scanDock_->setWidget(scanPageFrame_);
  ApplyBuiltInLayout();
  resize(kDefaultWidth, kDefaultHeight);
  RestoreLayout();

  connect(&idleTimer_, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
  idleTimer_.start(kIdleUpdateMilliseconds);
  UpdateCommandStates();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::CreateActions()
{
  std::map<int, QList<QKeySequence>> keys;
  for (const CCommandTable::Accelerator& accelerator : CCommandTable::Accelerators())
    keys[accelerator.command].append(accelerator.keys);

  for (const CCommandTable::Command& command : CCommandTable::Commands()) {
    const int id = command.id;
    const QString prompt = CCommandTable::StatusPrompt(id);
    const QString tip = CCommandTable::ToolTip(id);
    QString text = MenuText(id);
    if (text.isEmpty())
      text = tip.isEmpty() ? prompt : tip;
    // The action's parent receives its status tip: the frame shows it in
    // the message pane.
    auto* action = new QAction(text, this);
    action->setObjectName(QString::number(id));
    action->setStatusTip(prompt);
    // A button without a tooltip line shows its prompt rather than nothing.
    action->setToolTip(tip.isEmpty() ? prompt : tip);
    if (auto it = keys.find(id); it != keys.end()) {
      action->setShortcuts(it->second);
      action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    // Accelerator-only commands need a widget of the window to reach.
    addAction(action);
    actions_[id] = action;
  }
}

void CMainFrame::CreateMenus()
{
  menuBar()->setObjectName("Menu Bar");
  for (const CCommandTable::Menu& popup : CCommandTable::MainMenu()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.title));
    for (const CCommandTable::MenuItem& item : popup.items) {
      if (item.command == 0)
        menu->addSeparator();
      else
        menu->addAction(Action(item.command));
    }
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
  }
}

QToolBar* CMainFrame::CreateToolBar(const char* name, const char* picture, const std::vector<int>& entries)
{
  auto* bar = new QToolBar(name, this);
  bar->setObjectName(name);
  bar->setIconSize(QSize(kButtonWidth, kButtonHeight));
  // The strip holds one button picture per command, in toolbar order
  // without the separators.
  const QPixmap strip(picture);
  int button = 0;
  for (int id : entries) {
    if (id == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* action = Action(id);
    action->setIcon(QIcon(strip.copy(button * kButtonWidth, 0, kButtonWidth, kButtonHeight)));
    ++button;
    bar->addAction(action);
  }
  return bar;
}

QAction* CMainFrame::Action(int id) const
{
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

CCommandTarget* CMainFrame::TargetOf(int id) const
{
  if (view_->HandlesCommand(id))
    return view_;
  if (application_.HandlesCommand(id))
    return &application_;
  return nullptr;
}

bool CMainFrame::RunCommand(int id)
{
  CCommandTarget* target = TargetOf(id);
  if (!target)
    return false;
  // A command can become unavailable between the last state refresh and
  // the key or click that sends it; a disabled command never runs.
  CCommandState state;
  target->OnUpdateCommand(id, state);
  if (!state.enabled) {
    // A checkable button flips as it is clicked: put it back.
    UpdateCommandStates();
    return false;
  }
  const bool handled = target->OnCommand(id);
  UpdateCommandStates();
  return handled;
}

void CMainFrame::UpdateCommandStates()
{
  for (auto& [id, action] : actions_) {
    CCommandState state;
    if (CCommandTarget* target = TargetOf(id))
      target->OnUpdateCommand(id, state);
    else
      state.enabled = false;
    action->setEnabled(state.enabled);
    if (state.checked)
      action->setCheckable(true);
    if (action->isCheckable())
      action->setChecked(state.checked);
  }
  emit CommandStatesUpdated();
}

void CMainFrame::RefreshLockKeys() { lockKeys_->Refresh(); }

bool CMainFrame::OpenKernelDisplay()
{
  const bool opened = view_->OpenKernelDisplay(0, 0);
  view_->setFocus();
  return opened;
}

bool CMainFrame::LayoutRestores(const QByteArray& bars)
{
  // Tried first on a stand-in window with the same bars and dock: a layout
  // that fails half-way through leaves the window it was applied to in a
  // state that the built-in layout no longer fully replaces.  The stand-in's
  // parts start hidden: a whole layout places and shows every one of them
  // (none can be hidden in the program), while a cut-short one that Qt
  // still takes leaves some untouched.
  QMainWindow probe;
  probe.setCentralWidget(new QWidget(&probe));
  std::vector<QWidget*> parts;
  for (const char* name : {kStandardBar, kViewBar}) {
    auto* bar = new QToolBar(&probe);
    bar->setObjectName(name);
    probe.addToolBar(Qt::TopToolBarArea, bar);
    parts.push_back(bar);
  }
  auto* dock = new QDockWidget(&probe);
  dock->setObjectName(kScanDock);
  probe.addDockWidget(Qt::RightDockWidgetArea, dock);
  parts.push_back(dock);
  for (QWidget* part : parts) {
    // A floating dock is a window of its own: it must not flash up.
    part->setAttribute(Qt::WA_DontShowOnScreen);
    part->hide();
  }
  if (!probe.restoreState(bars, kLayoutVersion))
    return false;
  for (QWidget* part : parts)
    if (!part->isVisibleTo(&probe))
      return false;
  return true;
}

void CMainFrame::ApplyBuiltInLayout()
{
  addToolBar(Qt::TopToolBarArea, standardBar_);
  addToolBar(Qt::TopToolBarArea, viewBar_);
  standardBar_->show();
  viewBar_->show();
  scanDock_->setFloating(false);
  addDockWidget(Qt::RightDockWidgetArea, scanDock_);
  scanDock_->show();
  resizeDocks({scanDock_}, {kScanDockWidth}, Qt::Horizontal);
}

void CMainFrame::RestoreLayout()
{
  QSettings settings(kSettingsOrganisation, kSettingsApplication);
  const QByteArray bars = settings.value(kCommandBarsKey).toByteArray();
  const QByteArray geometry = settings.value(kNormalLayoutKey).toByteArray();
  if (!bars.isEmpty() && LayoutRestores(bars) && !restoreState(bars, kLayoutVersion))
    ApplyBuiltInLayout();
  // Qt reads a cut-short geometry as zeros without complaint: what it
  // restores must still hold the window's bars and lie on a screen.
  if (!geometry.isEmpty() && (!restoreGeometry(geometry) || !GeometryFits())) {
    setWindowState(Qt::WindowNoState);
    resize(kDefaultWidth, kDefaultHeight);
  }
}

bool CMainFrame::GeometryFits() const
{
  const QRect placed = geometry();
  const QSize least = minimumSizeHint();
  if (placed.width() < least.width() || placed.height() < least.height())
    return false;
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->geometry().intersects(placed))
      return true;
  return false;
}

void CMainFrame::SaveLayout()
{
  QSettings settings(kSettingsOrganisation, kSettingsApplication);
  settings.setValue(kCommandBarsKey, saveState(kLayoutVersion));
  settings.setValue(kNormalLayoutKey, saveGeometry());
  settings.sync();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
  SaveLayout();
  event->accept();
}
