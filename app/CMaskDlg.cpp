#include "CMaskDlg.h"

#include "CCommandTable.h"
#include "CCorvaneApp.h"
#include "CDialogControls.h"
#include "CExportNaming.h"
#include "CFileOperation.h"
#include "CImageButton.h"
#include "CKernelCalls.h"
#include "CKernelMessagePump.h"
#include "CKernelWait.h"
#include "CPathRules.h"
#include "CMainFrame.h"
#include "CScanPreferences.h"
#include "CSpinArrows.h"
#include "CStatusNotice.h"
#include "CUserDialogs.h"
#include "CUserOptions.h"
#include "ScanPageState.h"

#include "twFileSystem.h"
#include "twImportExportData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <deque>
#include <mutex>
#include <utility>

bool CMaskDlg::draining_ = false;

namespace {

constexpr int kAlignmentTool = 12299;
constexpr int kVrdFileType = 8202;

// The program's strings: the scanner failure boxes and the unit names.
constexpr int kStringDriverMissing = 2;
constexpr int kStringInitFailed = 4;
constexpr int kStringInch = 5;
constexpr int kStringMillimetre = 6;

// True whatever became of a read-back: the frames the file lacks are the
// ones the scanner kept in the scene.
QString ScanFileIncomplete(const QString& dump)
{
  return QStringLiteral("The raw scan file \"%1\" is incomplete: writing it failed during the scan "
                        "(the disk may be full). The frames it lacks are in the scene.")
      .arg(dump);
}

// The scanner could not create the raw scan file, so it started nothing.
QString ScanFileNotCreated(const QString& folder)
{
  const QString where = folder.isEmpty() ? QString() : QStringLiteral(" in \"%1\"").arg(folder);
  return QStringLiteral("The raw scan file cannot be created%1: no scan was started. Check the File Path and "
                        "File Base Name in User Options and the room on the disk, then scan again.")
      .arg(where);
}

}  // namespace

CMaskDlg::CMaskDlg(CKernelCalls& kernel, CCorvaneApp* app, QWidget* parent)
    : QWidget(parent), kernel_(kernel), app_(app), search_(kernel)
{
  BuildControls();
  if (app_)
    app_->scanPage = this;
}

CMaskDlg::~CMaskDlg()
{
  if (app_ && app_->scanPage == this)
    app_->scanPage = nullptr;
}

void CMaskDlg::BuildControls()
{
  comboPort_ = Named(new QComboBox, "1009");
  comboUnit_ = Named(new QComboBox, "1010");
  upper_ = Named(new QLineEdit, "1014");
  lower_ = Named(new QLineEdit, "1015");
  scanTime_ = Named(new QLineEdit, "1017");
  scanTimeSpin_ = Named(new CSpinArrows, "1026");
  timeFrom_ = Named(new QLabel, "1022");
  timeTo_ = Named(new QLabel, "1023");
  fillHoles_ = Named(new QCheckBox(QStringLiteral("Auto Fill Holes")), "1031");
  curvature_ = Named(new QCheckBox(QStringLiteral("Curvature")), "1036");
  preview_ = Named(new QPushButton(QStringLiteral("Preview Scan")), "1016");
  scan_ = Named(new CImageButton(QStringLiteral("SC")), "1018");
  stop_ = Named(new CImageButton(QStringLiteral("ST")), "1019");
  options_ = Named(new QPushButton(QStringLiteral("User Options ...")), "1020");
  export_ = Named(new QPushButton(QStringLiteral("Export")), "222");
  decimate_ = Named(new QPushButton(QStringLiteral("Decimate Selected Mesh")), "1038");
  fillHole_ = Named(new QPushButton(QStringLiteral("Fill hole")), "1041");
  capHole_ = Named(new QPushButton(QStringLiteral("Cap Hole")), "1042");
  planeCut_ = Named(new QPushButton(QStringLiteral("Plane cut")), "1039");
  flipPlane_ = Named(new QPushButton(QStringLiteral("Flip plane")), "1040");
  // Scan and Stop show only their pictures; the tips name them.
  const QColor transparent(0xFF, 0x00, 0xFF);
  for (CImageButton* button : {scan_, stop_})
    button->SetStyle(CImageButton::kImageHCentre | CImageButton::kImageVCentre);
  scan_->SetImage(QStringLiteral(":/res/ScanButton.png"), transparent);
  scan_->SetDisabledImage(QStringLiteral(":/res/ScanButtonDisabled.png"), transparent);
  stop_->SetImage(QStringLiteral(":/res/StopButton.png"), transparent);
  scan_->setToolTip(QStringLiteral("Scan"));
  stop_->setToolTip(QStringLiteral("Stop"));

  auto* settings = new QGroupBox(QStringLiteral("Scan Settings"));
  auto* grid = new QGridLayout(settings);
  grid->addWidget(new QLabel(QStringLiteral("Comm Port")), 0, 0);
  grid->addWidget(comboPort_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Unit")), 1, 0);
  grid->addWidget(comboUnit_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Upper limit")), 2, 0);
  grid->addWidget(upper_, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Lower limit")), 3, 0);
  grid->addWidget(lower_, 3, 1);
  grid->addWidget(preview_, 4, 0, 1, 2);

  auto* time = new QGroupBox(QStringLiteral("Scan Time"));
  auto* timeGrid = new QGridLayout(time);
  timeGrid->addWidget(new QLabel(QStringLiteral("Scan Time")), 0, 0);
  auto* timeRow = new QHBoxLayout;
  timeRow->addWidget(scanTime_);
  timeRow->addWidget(scanTimeSpin_);
  timeGrid->addLayout(timeRow, 0, 1);
  auto* range = new QHBoxLayout;
  range->addWidget(new QLabel(QStringLiteral("( From ")));
  range->addWidget(timeFrom_);
  range->addWidget(new QLabel(QStringLiteral("to ")));
  range->addWidget(timeTo_);
  range->addWidget(new QLabel(QStringLiteral(" min )")));
  timeGrid->addLayout(range, 1, 0, 1, 2);

  auto* run = new QHBoxLayout;
  run->addWidget(scan_);
  run->addWidget(stop_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(settings);
  layout->addWidget(time);
  layout->addLayout(run);
  layout->addWidget(options_);
  layout->addWidget(fillHoles_);
  layout->addWidget(curvature_);
  layout->addWidget(decimate_);
  layout->addWidget(fillHole_);
  layout->addWidget(capHole_);
  layout->addWidget(planeCut_);
  layout->addWidget(flipPlane_);
  layout->addWidget(export_);
  layout->addStretch();

  connect(preview_, &QPushButton::clicked, this, &CMaskDlg::OnPreviewScan);
  connect(scan_, &QPushButton::clicked, this, &CMaskDlg::OnScan);
  connect(stop_, &QPushButton::clicked, this, &CMaskDlg::OnStop);
  connect(options_, &QPushButton::clicked, this, &CMaskDlg::OnUserOptions);
  connect(export_, &QPushButton::clicked, this, &CMaskDlg::OnExport);
  connect(upper_, &QLineEdit::editingFinished, this, &CMaskDlg::OnUpperLimitEdited);
  connect(lower_, &QLineEdit::editingFinished, this, &CMaskDlg::OnLowerLimitEdited);
  connect(scanTime_, &QLineEdit::editingFinished, this, &CMaskDlg::OnScanTimeEdited);
  // The up arrow asks for a longer scan: a finer pitch.
  connect(scanTimeSpin_, &CSpinArrows::Stepped, this, [this](int delta) { OnScanTimeSpin(-delta); });
  connect(comboPort_, &QComboBox::activated, this, &CMaskDlg::OnPortSelected);
  connect(comboUnit_, &QComboBox::activated, this, &CMaskDlg::OnUnitSelected);
  connect(fillHoles_, &QCheckBox::clicked, this, [this] {
    ReadControls();
    kernel_.SetMergeVolumeFillHole(m_bAutoFillHoles);
  });
  connect(curvature_, &QCheckBox::clicked, this, [this] {
    ReadControls();
    kernel_.SetLongFlag(0x2100B, m_bCurvatureOn ? 1 : 0);
  });
  connect(decimate_, &QPushButton::clicked, this, [this] {
    RunEdit(decimate_, [this] {
      kernel_.SetDecimateBoundary(false);
      kernel_.ComputeDecimateFaceFromPercent(50);
      kernel_.SetDecimateMethodComboLargeModel();
      kernel_.DecimateSelectedMesh();
    });
  });
  connect(fillHole_, &QPushButton::clicked, this,
          [this] { RunEdit(fillHole_, [this] { kernel_.FillSelectedHole(); }); });
  connect(capHole_, &QPushButton::clicked, this, [this] { RunEdit(capHole_, [this] { kernel_.CapHole(); }); });
  connect(planeCut_, &QPushButton::clicked, this, [this] {
    RunEdit(planeCut_, [this] {
      kernel_.SetDeletePositive();
      kernel_.CutMeshByPlaneWidget();
    });
  });
  connect(flipPlane_, &QPushButton::clicked, this, [this] { RunEdit(flipPlane_, [this] { kernel_.FlipPlane(); }); });
  // A click on an edit button that is off for the current tool still
  // reaches the page: the user is told which tool it needs.
  for (QPushButton* button : {decimate_, fillHole_, capHole_, planeCut_, flipPlane_})
    button->installEventFilter(this);
}

int CMaskDlg::ToolOf(const QPushButton* button, QString* toolName)
{
  const QString name = button->objectName();
  if (name == QLatin1String("1038")) {
    *toolName = QStringLiteral("mesh selection");
    return kMeshSelectionTool;
  }
  if (name == QLatin1String("1041") || name == QLatin1String("1042")) {
    *toolName = QStringLiteral("select and fill hole");
    return kHoleFillerTool;
  }
  *toolName = QStringLiteral("plane display");
  return kPlaneDisplayTool;
}

bool CMaskDlg::eventFilter(QObject* watched, QEvent* event)
{
  auto* button = qobject_cast<QPushButton*>(watched);
  if (button && event->type() == QEvent::MouseButtonPress && !button->isEnabled() && isEnabled()) {
    QString tool;
    ToolOf(button, &tool);
    CStatusNotice::Show(this, QStringLiteral("\"%1\" works with the %2 tool: choose that tool on the toolbar first.")
                                  .arg(button->text(), tool));
  }
  return QWidget::eventFilter(watched, event);
}

void CMaskDlg::RunEdit(QPushButton* button, const std::function<void()>& run)
{
  QString tool;
  const int wanted = ToolOf(button, &tool);
  // The button was drawn for the tool of the last look; the kernel's word
  // is the current one.
  if (kernel_.GetCurrentToolID() != wanted) {
    ToolChanged();
    CStatusNotice::Show(this, QStringLiteral("\"%1\" was not carried out: it works with the %2 tool, which is no "
                                             "longer chosen.")
                                  .arg(button->text(), tool));
    return;
  }
  // A request made while a task runs is dropped by the tool: the user
  // would see nothing happen.
  if (!kernel_.IsTaskComplete()) {
    CStatusNotice::Show(this, QStringLiteral("\"%1\" was not carried out: the kernel is still busy with the last "
                                             "command. Click it again when that has finished.")
                                  .arg(button->text()));
    return;
  }
  // Leaving a selection tool clears the selection: right after a switch
  // there is nothing to decimate, and the task would do nothing unseen.
  if (button == decimate_ && kernel_.CountSelectedMeshes() == 0) {
    CStatusNotice::Show(this, QStringLiteral("\"%1\" was not carried out: no mesh is selected. Drag a box over "
                                             "the meshes with the mesh selection tool first.")
                                  .arg(button->text()));
    return;
  }
  // The plane tool acts only on the plane it shows, and says nothing when
  // there is none: the user is told here.
  if ((button == planeCut_ || button == flipPlane_) && !kernel_.IsPlaneShown()) {
    CStatusNotice::Show(this, QStringLiteral("\"%1\" was not carried out: no plane is shown. Click on the model to "
                                             "display the plane first.")
                                  .arg(button->text()));
    return;
  }
  const bool holeEdit = button == fillHole_ || button == capHole_;
  if (holeEdit && kernel_.CountSelectedHoles() == 0) {
    CStatusNotice::Show(this, QStringLiteral("\"%1\" was not carried out: no hole is selected. Click on the rim of "
                                             "a hole with the select and fill hole tool first.")
                                  .arg(button->text()));
    return;
  }
  if (holeEdit)
    pendingHoleEdit_ = PendingHoleEdit{button->text(), kernel_.CountFaces()};
  run();
}

// A fill runs on the kernel's worker: its outcome is looked at once the
// kernel is free again.  A count of faces that did not move is a fill that
// closed nothing.
void CMaskDlg::CheckHoleEdit()
{
  if (!pendingHoleEdit_ || !kernel_.IsTaskComplete())
    return;
  const PendingHoleEdit edit = *std::exchange(pendingHoleEdit_, std::nullopt);
  if (kernel_.CountFaces() == edit.facesBefore)
    CStatusNotice::Show(this, QStringLiteral("\"%1\" changed nothing: the selected holes could not be closed.")
                                  .arg(edit.button));
}

void CMaskDlg::ToolChanged()
{
  SetToolBoundButtons();
  if (app_ && app_->MainFrame())
    app_->MainFrame()->UpdateCommandStates();
}

void CMaskDlg::ShowMembers()
{
  upper_->setText(Number(m_fUpperLimit));
  lower_->setText(Number(m_fLowerLimit));
  scanTime_->setText(QString::number(m_nScanTime));
  timeFrom_->setText(m_strTimeFrom);
  timeTo_->setText(m_strTimeTo);
  fillHoles_->setChecked(m_bAutoFillHoles);
  curvature_->setChecked(m_bCurvatureOn);
}

void CMaskDlg::ReadControls()
{
  bool ok = false;
  float value = upper_->text().trimmed().toFloat(&ok);
  if (ok)
    m_fUpperLimit = value;
  value = lower_->text().trimmed().toFloat(&ok);
  if (ok)
    m_fLowerLimit = value;
  int minutes = scanTime_->text().trimmed().toInt(&ok);
  if (ok)
    m_nScanTime = minutes;
  m_bAutoFillHoles = fillHoles_->isChecked();
  m_bCurvatureOn = curvature_->isChecked();
}

void CMaskDlg::EnableReadyControls(bool on)
{
  for (QWidget* control : {static_cast<QWidget*>(comboUnit_), static_cast<QWidget*>(options_),
                           static_cast<QWidget*>(scanTime_), static_cast<QWidget*>(scanTimeSpin_),
                           static_cast<QWidget*>(fillHoles_), static_cast<QWidget*>(curvature_),
                           static_cast<QWidget*>(scan_), static_cast<QWidget*>(export_)})
    control->setEnabled(on);
}

void CMaskDlg::EnablePortList(bool on) { comboPort_->setEnabled(on); }
void CMaskDlg::EnablePreview(bool on) { preview_->setEnabled(on); }

void CMaskDlg::SetToolBoundButtons()
{
  int tool = kernel_.GetCurrentToolID();
  decimate_->setEnabled(tool == kMeshSelectionTool);
  bool holes = tool == kHoleFillerTool;
  fillHole_->setEnabled(holes);
  capHole_->setEnabled(holes);
  curvature_->setEnabled(holes);
  bool plane = tool == kPlaneDisplayTool;
  planeCut_->setEnabled(plane);
  flipPlane_->setEnabled(plane);
}

void CMaskDlg::BeginBusy()
{
  m_bBusy = true;
  setCursor(Qt::WaitCursor);
}

void CMaskDlg::Finish()
{
  unsetCursor();
  m_bBusy = false;
}

void CMaskDlg::SetState(int state)
{
  std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
  theScanState = static_cast<ScanPageState>(state);
}

void CMaskDlg::ResetPortList()
{
  comboPort_->clear();
  comboPort_->addItem(QStringLiteral("Search ZNV"), -1);
  comboPort_->setCurrentIndex(0);
}

void CMaskDlg::OnInitialUpdate()
{
  if (!m_bInitialised) {
    ResetPortList();
    comboUnit_->clear();
    comboUnit_->addItem(CCommandTable::String(kStringInch));
    comboUnit_->addItem(CCommandTable::String(kStringMillimetre));
    LoadScanPreferences();
    m_bInitialised = true;
  }
  ShowMembers();
}

void CMaskDlg::LoadScanPreferences()
{
  int unit = CScanPreferences::LoadScanPreferences(kernel_);
  if (unit >= 0 && unit < comboUnit_->count())
    comboUnit_->setCurrentIndex(unit);
}

void CMaskDlg::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  if (m_nTimerId < 0)
    m_nTimerId = startTimer(100);
  kernel_.SetTool(CKernelCalls::kScannerTool);
  ToolChanged();
  EnableReadyControls(theScanState == eScanReady);
  EnablePortList(comboPort_->count() > 1);
  EnablePreview(theScanState == eScanIdle);
}

void CMaskDlg::hideEvent(QHideEvent* event)
{
  if (m_nTimerId >= 0)
    killTimer(m_nTimerId);
  m_nTimerId = -1;
  QWidget::hideEvent(event);
}

void CMaskDlg::timerEvent(QTimerEvent* event)
{
  if (event->timerId() != m_nTimerId) {
    QWidget::timerEvent(event);
    return;
  }
  OnKernelMessageTimer();
}

void CMaskDlg::OnKernelMessageTimer()
{
  SetToolBoundButtons();
  CheckHoleEdit();
  // A box or a wait inside a drain lets the timer run again; the messages
  // behind stay queued for the drain after it.
  if (draining_ || waiting_)
    return;
  std::deque<CFiledMessage> batch;
  {
    // Only the swap holds the lock, so the pump never waits behind a box
    // or a wait of the page.
    std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
    auto queue = theKernelMessages.find(0);
    if (queue == theKernelMessages.end() || queue->second.empty())
      return;
    batch.swap(queue->second);
    theKernelMessages.erase(queue);
  }
  draining_ = true;
  for (const CFiledMessage& filed : batch)
    OnKernelMessage(filed);
  draining_ = false;
}

void CMaskDlg::ScannerFailed(const QString& text)
{
  const bool scanUnderWay = theScanState == eScanScanning || theScanState == eScanStopped;
  EnableReadyControls(false);
  EnablePortList(false);
  EnablePreview(true);
  SetState(eScanIdle);
  Finish();
  if (!scanUnderWay) {
    CUserDialogs::Current().Report(this, text);
    return;
  }
  // A fault that ends a scan brings no finish, so the end of a scan never
  // comes for it.  With the dumped frames deleted, the frames scanned
  // before the fault left the scene as they reached the raw scan file,
  // which the scanner has closed whole by the time the fault is posted:
  // they are read back beside what the scene still holds, as after a Stop,
  // and the fault is told in the same box as anything the read-back or
  // the file has to tell.
  WaitForKernel();
  if (kernel_.IsZnvDeleteDumppedModel())
    ReadBackScan(false, text);
  else
    TellIfScanFileIncomplete(text);
}

void CMaskDlg::ScanDidNotStart()
{
  // The scanner itself is as the preview left it: Scan may be pressed again
  // once the file can be made.
  SetState(eScanReady);
  scanFileBroken_ = false;
  EnableReadyControls(true);
  EnablePortList(comboPort_->count() > 1);
  EnablePreview(true);
  Finish();
  // An empty folder setting sends the file to the shared scan folder.
  const wchar_t* setting = kernel_.GetZnvFilePath();
  QString folder = setting ? QString::fromWCharArray(setting) : QString();
  if (folder.isEmpty())
    folder = QString::fromStdString(twScanDumpFolder());
  CUserDialogs::Current().Report(this, ScanFileNotCreated(folder));
}

void CMaskDlg::OnKernelMessage(const CFiledMessage& filed)
{
  const twMsg& msg = filed.msg;
  int value = msg.GetInt(0);
  switch (msg.code) {
  case 93:
    Finish();
    EnableReadyControls(true);
    EnablePortList(true);
    EnablePreview(true);
    break;
  case 119:
    ScannerFailed(CCommandTable::String(kStringDriverMissing));
    break;
  case 120:
  case 121:
    ScannerFailed(CCommandTable::String(kStringInitFailed));
    break;
  case 122:
    // Before the start of the scan it means the file could not be made and
    // no scan began: no start or finish will follow, so the page must not
    // wait for one.
    if (theScanState == eScanRequested) {
      ScanDidNotStart();
      break;
    }
    // Later it is reported once per scan, before its finish; the scan goes
    // on without its raw file.  The user hears of it when the scan ends.
    scanFileBroken_ = true;
    break;
  case 123:
    EnableReadyControls(false);
    EnablePortList(true);
    EnablePreview(true);
    SetState(eScanIdle);
    Finish();
    break;
  case 125: {
    if (value < 0)
      break;
    for (int i = comboPort_->count() - 1; i >= 0; --i)
      if (comboPort_->itemData(i).toInt() == value)
        comboPort_->removeItem(i);
    const char* firmware = static_cast<const char*>(msg.GetPointer(1));
    QString text = QString::asprintf("COM%d:", value) + QString::fromUtf8(firmware ? firmware : "");
    comboPort_->insertItem(0, text, value);
    comboPort_->setCurrentIndex(0);
    break;
  }
  case 126:
    if (theScanState == eScanPreviewRequested)
      SetState(eScanPreviewing);
    else if (theScanState == eScanRequested)
      SetState(eScanScanning);
    break;
  case 127:
    EndOfScan(value);
    break;
  case 128:
    m_fUpperLimit = msg.GetFloat(0);
    m_bPreviewSawObject = true;
    Finish();
    ShowMembers();
    break;
  case 129:
    m_fWidthMin = msg.GetFloat(0);
    break;
  case 130:
    m_fWidthMax = msg.GetFloat(0);
    break;
  case 0xA001:
    Finish();
    break;
  default:
    break;
  }
}

void CMaskDlg::ShowThreePitches(float upperLimit, bool print)
{
  CScanTimeSearch::Times times =
      print ? search_.ThreePitches(upperLimit, true) : search_.AfterPreview(upperLimit);
  m_nScanTimeMin = times.shortest;
  m_nScanTimeMax = times.longest;
  m_nScanTime = times.chosen;
  m_strTimeFrom = QString::asprintf("%d", m_nScanTimeMin);
  m_strTimeTo = QString::asprintf("%d", m_nScanTimeMax);
  ShowMembers();
}

void CMaskDlg::EndOfScan(int value)
{
  switch (theScanState.load()) {
  case eScanPreviewStopped:
    SetState(eScanIdle);
    EnablePortList(true);
    EnablePreview(true);
    Finish();
    break;
  case eScanPreviewing:
    SetState(eScanReady);
    EnablePreview(true);
    if (m_bPreviewSawObject) {
      kernel_.SetZnvWidthMin(m_fWidthMin);
      kernel_.SetZnvWidthMax(m_fWidthMax);
      kernel_.SetZnvHeightMax(m_fUpperLimit);
    }
    m_fUpperLimit = kernel_.GetZnvHeightMax();
    ShowThreePitches(m_fUpperLimit, false);
    EnableReadyControls(true);
    EnablePortList(comboPort_->count() > 1);
    EnablePreview(true);
    Finish();
    // A preview that saw nothing has no limits to give: the scan would
    // shrink to nothing with them.
    if (!m_bPreviewSawObject)
      CUserDialogs::Current().Report(this, QStringLiteral("Preview: no object seen. The scan limits are kept."));
    break;
  case eScanStopped:
    SetState(eScanReady);
    WaitForKernel();
    // With the dumped frames deleted, the frames of a stopped planar scan
    // left the scene one by one as they reached the raw scan file, and
    // nothing else brings them back: they are read back as at the end of a
    // scan, but into the scene as it stands, since a Stop is no reason to
    // drop anything else in it.
    if (value == 2 && kernel_.IsZnvDeleteDumppedModel())
      ReadBackScan(false);
    else
      TellIfScanFileIncomplete();
    EnableReadyControls(true);
    EnablePortList(true);
    EnablePreview(true);
    Finish();
    break;
  case eScanScanning: {
    SetState(eScanReady);
    // A raw scan file the scanner could not write whole lacks the frames
    // from the failure on, and those frames were kept in the scene as
    // their one copy: clearing the scene for the file would lose them
    // without a word.  The file's frames are read back beside them instead,
    // so that every frame is there once, as after a Stop.
    if (kernel_.IsZnvDeleteDumppedModel() && value == 2)
      ReadBackScan(!scanFileBroken_);
    else
      TellIfScanFileIncomplete();
    kernel_.SetTool(kAlignmentTool);
    ToolChanged();
    kernel_.SetShowAll(true);
    kernel_.SelectAllMesh(false);
    WaitForKernel();
    ReadControls();
    kernel_.SetMergeVolumeFillHole(m_bAutoFillHoles);
    kernel_.OneButtonGlobalAlignMerge2(m_bCurvatureOn, 1);
    // The scan is over whatever the merge did: the page is ready again.
    EnableReadyControls(true);
    EnablePortList(comboPort_->count() > 1);
    EnablePreview(true);
    Finish();
    break;
  }
  default:
    SetState(eScanIdle);
    break;
  }
}

void CMaskDlg::ReadBackScan(bool replaceScene, const QString& lead)
{
  const wchar_t* dumpName = kernel_.ScanFileName();
  QString dump = dumpName ? QString::fromWCharArray(dumpName) : QString();
  if (dump.size() <= 4) {
    TellIfScanFileIncomplete(lead);
    return;
  }
  // The scene is cleared only for a dump that is there to replace it:
  // with the dumped model deleted, the dump holds the only copy of the
  // frames.
  QFile file(dump);
  twImportExportData* record = kernel_.GetImportData();
  bool readable = QFileInfo(dump).isFile() && file.open(QIODevice::ReadOnly);
  file.close();
  CFileOperation readBack(kernel_, CFileOperation::Kind::Import, dump);
  bool imported = false;
  if (readable && record && !CPathRules::TooLong(dump)) {
    if (replaceScene)
      kernel_.ClearAll();
    record->Reset();
    record->asMesh = 1;
    CPathRules::SetRecordPath(*record, dump);
    record->fileType = kVrdFileType;
    imported = kernel_.AddImportFile(record) && kernel_.ImportFile(nullptr, 0);
  }
  // The import ran synchronously: the kernel's word on the dump is in.
  imported = readBack.TakeNotices() && imported;
  if (!imported) {
    readBack.SetReason(readable ? QStringLiteral("The file is not valid.")
                                : QStringLiteral("The file cannot be read."));
    readBack.AddLine(QStringLiteral("The scan could not be read back from it; the file is kept."));
  }
  if (std::exchange(scanFileBroken_, false))
    readBack.AddLine(ScanFileIncomplete(dump));
  readBack.SetLead(lead);
  readBack.Report(this, imported);
}

void CMaskDlg::TellIfScanFileIncomplete(const QString& lead)
{
  QStringList told;
  if (!lead.isEmpty())
    told << lead;
  if (std::exchange(scanFileBroken_, false)) {
    const wchar_t* dumpName = kernel_.ScanFileName();
    told << ScanFileIncomplete(dumpName ? QString::fromWCharArray(dumpName) : QString());
  }
  if (!told.isEmpty())
    CUserDialogs::Current().Report(this, told.join('\n'));
}

bool CMaskDlg::WaitForKernel()
{
  if (waiting_)
    return false;
  waiting_ = true;
  bool wasBusy = m_bBusy;
  BeginBusy();
  QElapsedTimer clock;
  clock.start();
  bool late = false;
  CKernelWait::Until([this, &clock, &late] {
    if (kernel_.IsTaskComplete())
      return true;
    late = clock.elapsed() > kWaitLimitMs;
    return late;
  });
  waiting_ = false;
  if (late) {
    Finish();
    CUserDialogs::Current().Report(this, QStringLiteral("The scanner did not finish within 60 seconds."));
    return false;
  }
  if (!wasBusy)
    Finish();
  return true;
}

void CMaskDlg::OnPreviewScan()
{
  ReadControls();
  if (app_ && !app_->PromptSaveAndClear())
    return;  // the user kept the model: no preview over it
  BeginBusy();
  kernel_.SetTool(CKernelCalls::kScannerTool);
  ToolChanged();
  if (kernel_.IsTaskComplete()) {
    EnableReadyControls(false);
    EnablePortList(false);
    EnablePreview(false);
    if (comboPort_->currentData().toInt() < 0) {
      ResetPortList();
      int selected = -1;
      int found = kernel_.SetZnvPortID(-1, &selected);
      if (found != 1) {
        EnablePreview(true);
        Finish();
        return;
      }
    }
    SetState(eScanPreviewRequested);
    m_bPreviewSawObject = false;
    m_fUpperLimit = kernel_.SetZnvHeightMax(m_fUpperLimit);
    m_fLowerLimit = kernel_.SetZnvHeightMin(m_fLowerLimit);
    // As for Scan: a preview that could not even be asked for reports nothing.
    if (!kernel_.ZnvPlanarPreview())
      ScannerFailed(CCommandTable::String(kStringInitFailed));
  } else {
    // The kernel is busy: nothing starts, so nothing would ever finish.
    Finish();
  }
  kernel_.FrameAllViews();
  kernel_.OnRedraw(-2);
}

void CMaskDlg::OnScan()
{
  BeginBusy();
  kernel_.SetTool(CKernelCalls::kScannerTool);
  ToolChanged();
  if (!kernel_.IsTaskComplete()) {
    Finish();
    return;
  }
  bool requested = false;
  {
    std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
    scanFileBroken_ = false;
    kernel_.SetZnvPlanarAutoStop(true);
    requested = kernel_.ZnvPlanarStartScan();
    if (requested) {
      theScanState = eScanRequested;
      EnableReadyControls(false);
      EnablePortList(false);
      EnablePreview(false);
    }
  }
  // Without the scanner's record nothing was asked of it, so nothing will
  // report back: the scanner cannot be reached.  Told outside the lock, so
  // that the pump does not wait behind the box.
  if (!requested)
    ScannerFailed(CCommandTable::String(kStringInitFailed));
}

void CMaskDlg::OnStop()
{
  if (theScanState != eScanScanning && theScanState != eScanPreviewing)
    return;
  kernel_.SetTool(CKernelCalls::kScannerTool);
  ToolChanged();
  if (!WaitForKernel())
    return;
  {
    std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
    switch (theScanState.load()) {
    case eScanIdle:
      EnableReadyControls(false);
      EnablePortList(false);
      EnablePreview(true);
      break;
    case eScanReady:
      EnableReadyControls(true);
      EnablePortList(true);
      EnablePreview(true);
      break;
    case eScanPreviewRequested: theScanState = eScanIdle; break;
    case eScanPreviewing: theScanState = eScanPreviewStopped; break;
    case eScanRequested: theScanState = eScanReady; break;
    case eScanScanning: theScanState = eScanStopped; break;
    default: break;
    }
  }
  kernel_.ZnvPlanarStopScan();
  Finish();
}

void CMaskDlg::OnUserOptions()
{
  kernel_.SetTool(CKernelCalls::kScannerTool);
  ToolChanged();
  CUserOptions options(kernel_, this);
  if (options.exec() == QDialog::Accepted) {
    m_nScanTime = static_cast<int>(options.m_fTimeCurrent);
    m_nScanTimeMin = static_cast<int>(options.m_fTimeMin);
    m_nScanTimeMax = static_cast<int>(options.m_fTimeMax);
    m_strTimeFrom = QString::asprintf("%d", m_nScanTimeMin);
    m_strTimeTo = QString::asprintf("%d", m_nScanTimeMax);
    ShowMembers();
  }
  CKernelWait::For(100);
  WaitForKernel();
  EnableReadyControls(true);
  EnablePortList(true);
  EnablePreview(true);
}

void CMaskDlg::OnExport()
{
  QString chosen;
  int filterIndex = 1;
  if (!CUserDialogs::Current().SaveFile(this, CExportNaming::kFilters, QStringLiteral("twf"), chosen, filterIndex))
    return;
  // The program's own export: its result is checked and the raw scan is
  // moved beside the model only after it succeeded.
  if (app_)
    app_->ExportPath(chosen, filterIndex);
}

void CMaskDlg::OnUpperLimitEdited()
{
  float old = m_fUpperLimit;
  ReadControls();
  float value = m_fUpperLimit;
  m_fUpperLimit = old;
  if (comboPort_->count() == 0 || comboPort_->itemData(0).toInt() < 0 || !(m_fLowerLimit < value)) {
    ShowMembers();
    return;
  }
  m_fUpperLimit = kernel_.SetZnvHeightMax(value);
  ShowThreePitches(kernel_.GetZnvHeightMax(), true);
}

void CMaskDlg::OnLowerLimitEdited()
{
  float old = m_fLowerLimit;
  ReadControls();
  float value = m_fLowerLimit;
  m_fLowerLimit = old;
  if (comboPort_->count() == 0 || comboPort_->itemData(0).toInt() < 0 || value < 0.0f ||
      !(value < m_fUpperLimit)) {
    ShowMembers();
    return;
  }
  m_fLowerLimit = kernel_.SetZnvHeightMin(value);
  ShowThreePitches(kernel_.GetZnvHeightMax(), true);
}

void CMaskDlg::OnScanTimeEdited()
{
  int before = m_nScanTime;
  ReadControls();
  CScanTimeSearch::Times times{m_nScanTimeMin, m_nScanTimeMax, before};
  m_nScanTime = search_.TypedTime(m_nScanTime, times);
  ShowMembers();
}

void CMaskDlg::OnScanTimeSpin(int delta)
{
  if (waiting_)
    return;
  CScanTimeSearch::Times times{m_nScanTimeMin, m_nScanTimeMax, m_nScanTime};
  waiting_ = true;
  bool done = search_.Spin(delta, times);
  waiting_ = false;
  if (!done)
    return;
  m_nScanTime = times.chosen;
  ShowMembers();
}

void CMaskDlg::OnPortSelected()
{
  int port = comboPort_->currentData().toInt();
  if (port != kernel_.GetZnvPortID()) {
    int reported = port;
    kernel_.SetZnvPortID(port, &reported);
    if (reported != port) {
      int index = comboPort_->findData(reported);
      if (index >= 0)
        comboPort_->setCurrentIndex(index);
      ShowMembers();
    }
  }
  EnableReadyControls(false);
  EnablePortList(comboPort_->count() > 1);
  EnablePreview(true);
}

void CMaskDlg::OnUnitSelected()
{
  int index = comboUnit_->currentIndex();
  // The unit is the meaning of the scene's numbers: what the scene holds is
  // rewritten in the new unit so that nothing changes size (an export
  // before and after the switch holds the same part).  A command still
  // running on the scene finishes first.
  CStatusNotice::WaitWithNotice(
      this, QStringLiteral("Waiting for the kernel to finish the running command before the unit changes."),
      [this] { return kernel_.IsTaskComplete(); });
  const CKernelCalls::SceneRewrite rewrite = kernel_.ConvertSceneUnit(index == 1 ? kSceneMillimetre : kSceneInch);
  if (rewrite == CKernelCalls::SceneRewrite::Refused) {
    // A new unit over the old numbers would change every object's size:
    // the list goes back to the unit the scene is in.
    comboUnit_->setCurrentIndex(kernel_.GetLongFlag(kSceneUnitFlag) == kSceneMillimetre ? 1 : 0);
    CStatusNotice::Show(this, QStringLiteral("The unit was not changed: the scene could not be rewritten in it, and "
                                             "what it holds would have changed size."));
    return;
  }
  CScanPreferences::ApplyUnit(kernel_, index);
  m_fLowerLimit = kernel_.UpdateZnvHeightMin();
  m_fUpperLimit = kernel_.UpdateZnvHeightMax();
  kernel_.UpdateZnvHeightPitch();
  kernel_.UpdateZnvWidthMin();
  kernel_.UpdateZnvWidthMax();
  kernel_.UpdateZnvWidthPitch();
  CScanPreferences::WriteUnitSelection(index);
  ShowMembers();
  // The same part in larger or smaller numbers: the views frame it again.
  if (rewrite == CKernelCalls::SceneRewrite::Rewritten) {
    kernel_.FrameAllViews();
    kernel_.OnRedraw(-2);
  }
}

void CMaskDlg::ClearUserLimits()
{
  m_fUpperLimit = kernel_.SetZnvHeightMax(1000.0f);
  m_fLowerLimit = kernel_.SetZnvHeightMin(0.0f);
  ShowMembers();
}
