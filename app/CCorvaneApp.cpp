#include "CCorvaneApp.h"

#include "CAboutDlg.h"
#include "CCommandTable.h"
#include "CCorvaneView.h"
#include "CExportNaming.h"
#include "CFileOperation.h"
#include "CKernelCalls.h"
#include "CKernelMessagePump.h"
#include "CKernelWait.h"
#include "CMaskDlg.h"
#include "CPathRules.h"
#include "CMainFrame.h"
#include "CSplashWnd.h"
#include "CUserDialogs.h"
#include "ScanPageState.h"

#include "twImportExportData.h"

#include <QVBoxLayout>
#include <QApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFileNew = 57600;
constexpr int kFileImport = 32839;
constexpr int kFileExport = 32836;
constexpr int kAppExit = 57665;
constexpr int kHelp = 32835;
constexpr int kAppAbout = 57664;

constexpr int kDesktopApp = 999;
constexpr int kFlagSaveType = 0x28003;
constexpr int kFlagModelModified = 0x10A00;
constexpr int kAllViews = -2;
constexpr int kSaveQuestion = 15;

const char* const kImportFilters = "TWF Files (*.twf)|*.twf|VRD Files (*.vrd)|*.vrd|VRP Files (*.vrp)|*.vrp|"
                                   "STL Files (*.stl)|*.stl|Point Cloud Files (*.xyz)|*.xyz||";
const char* const kHelpPage = "Ostrel_Corvane.html";

}  // namespace

CCorvaneApp::CCorvaneApp(CKernelCalls& kernel) : kernel_(kernel) {}

CCorvaneApp::~CCorvaneApp() { Shutdown(); }

QString CCorvaneApp::ProgramFolder() const
{
  return programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_;
}

void CCorvaneApp::Fail(const QString& reason)
{
  std::fprintf(stderr, "Corvane: %s\n", reason.toLocal8Bit().constData());
  // The splash stays on top and takes the first click: the reason would
  // show under it and its OK button would not answer.
  if (CSplashWnd* splash = CSplashWnd::Current())
    splash->HideSplashScreen();
  CUserDialogs::Current().Report(frame_.get(), reason);
}

bool CCorvaneApp::InitInstance(bool showSplash, const QStringList& files)
{
  CSplashWnd::EnableSplashScreen(showSplash);
  CSplashWnd::ShowSplashScreen();

  // The kernel finds its plug-in folders below the program's own folder.
  const QString root = ProgramFolder() + "/";
  kernel_.SetUnicodePluginPath(root.toStdWString().c_str());
  if (!kernel_.Initialize(kDesktopApp)) {
    Fail(QString("The kernel did not start (plug-in folder %1).").arg(root));
    return false;
  }
  kernel_.SetLongFlag(kFlagSaveType, 11);

  frame_ = std::make_unique<CMainFrame>(kernel_, *this);
  // The scan page fills the "Scan" dock; it registers itself as scanPage.
  if (QWidget* dock = frame_->ScanPageFrame()) {
    auto* layout = new QVBoxLayout(dock);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new CMaskDlg(kernel_, this, dock);
    layout->addWidget(page);
    // The page's tool-bound buttons change with the toolbar's check marks.
    connect(frame_.get(), &CMainFrame::CommandStatesUpdated, page, &CMaskDlg::SetToolBoundButtons);
    page->OnInitialUpdate();
  }
  frame_->installEventFilter(this);
  frame_->setAcceptDrops(true);
  if (!frame_->OpenKernelDisplay()) {
    Fail("The 3D view could not open its display: the kernel made no OpenGL context on this screen.");
    frame_.reset();
    return false;
  }
  frame_->show();

  for (const QString& file : files)
    ImportPath(file);

  pump_ = std::make_unique<CKernelMessagePump>(kernel_);
  pump_->Start();
  return true;
}

void CCorvaneApp::EndRun()
{
  if (pump_)
    pump_->Stop();
  if (frame_) {
    frame_->removeEventFilter(this);
    // The view's tick stops with its display.
    if (CCorvaneView* view = frame_->View())
      view->CloseKernelDisplay();
    // Hiding is no close: the window's close handling, which saves the
    // layout, does not run.
    frame_->hide();
  }
}

void CCorvaneApp::Shutdown()
{
  EndRun();
  frame_.reset();
}

bool CCorvaneApp::HandlesCommand(int id) const
{
  switch (id) {
    case kFileNew:
    case kFileImport:
    case kFileExport:
    case kAppExit:
    case kHelp:
    case kAppAbout: return true;
    default: return false;
  }
}

bool CCorvaneApp::OnCommand(int id)
{
  switch (id) {
    case kFileNew: OnFileNew(); return true;
    case kFileImport: OnFileImport(); return true;
    case kFileExport: OnFileExport(); return true;
    case kAppExit: OnFileExit(); return true;
    case kHelp: OnHelp(); return true;
    case kAppAbout: OnAbout(); return true;
    default: return false;
  }
}

void CCorvaneApp::OnUpdateCommand(int id, CCommandState& state)
{
  // The file commands would change the scene under a running preview or scan.
  if (id == kFileNew || id == kFileImport || id == kFileExport) {
    const ScanPageState scan = theScanState;
    state.enabled = scan == eScanIdle || scan == eScanReady;
  }
}

bool CCorvaneApp::IsScanRunning() const
{
  const ScanPageState scan = theScanState;
  return scan == eScanScanning || scan == eScanPreviewing;
}

void CCorvaneApp::ActivateView()
{
  if (CCorvaneView* view = frame_ ? frame_->View() : nullptr)
    view->Activate();
}

void CCorvaneApp::StopRunningScan()
{
  kernel_.SetTool(CKernelCalls::kScannerTool);
  CKernelWait::Until([this] { return kernel_.IsTaskComplete(); });
  kernel_.ZnvPlanarStopScan();
  CKernelWait::For(1000);
}

bool CCorvaneApp::PromptSaveAndClear()
{
  if (kernel_.GetBooleanFlag(kFlagModelModified) &&
      CUserDialogs::Current().AskYesNo(frame_.get(), CCommandTable::String(kSaveQuestion)) == CUserDialogs::Yes &&
      !OnFileExport())
    return false;  // the user meant to keep the model: it stays
  ActivateView();
  kernel_.ClearAll();
  kernel_.OnRedraw(kAllViews);
  return true;
}

void CCorvaneApp::OnFileNew()
{
  if (!PromptSaveAndClear())
    return;
  // The scan page, once it exists, puts its height limits back.
  if (scanPage)
    QMetaObject::invokeMethod(scanPage, "ClearUserLimits");
}

void CCorvaneApp::OnFileImport()
{
  QString path;
  int filterIndex = 1;
  if (CUserDialogs::Current().OpenFile(frame_.get(), kImportFilters, path, filterIndex))
    ImportPath(path);
}

bool CCorvaneApp::ImportPath(const QString& path)
{
  if (CPathRules::TooLong(path)) {
    CUserDialogs::Current().Report(frame_.get(), CPathRules::TooLongMessage(path));
    return false;
  }
  CFileOperation import(kernel_, CFileOperation::Kind::Import, path);
  const bool read = ImportThroughKernel(path, import);
  // The kernel is idle again: whatever it said about the file is in its
  // queue or filed, and a file it called unreadable was not imported,
  // whatever the call answered.
  const bool imported = import.TakeNotices() && read;
  import.Report(frame_.get(), imported);
  if (imported && frame_ && frame_->View())
    frame_->View()->Redraw();
  return imported;
}

bool CCorvaneApp::ImportThroughKernel(const QString& path, CFileOperation& import)
{
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    import.SetReason("The file cannot be read.");
    return false;
  }
  file.close();

  twImportExportData* record = kernel_.GetImportData();
  if (!record) {
    import.SetReason("The kernel has no import record.");
    return false;
  }
  record->Reset();
  record->asMesh = 1;
  CPathRules::SetRecordPath(*record, path);
  ActivateView();
  if (!kernel_.ImportFile(record, 1)) {
    // The kernel writes the type it found into the record; none means the
    // extension is not one a module reads.
    import.SetReason(record->fileType == 0 ? "The file type is not known." : "The file is not valid.");
    return false;
  }
  return true;
}

bool CCorvaneApp::OnFileExport()
{
  QString chosen;
  int filterIndex = 1;
  if (!CUserDialogs::Current().SaveFile(frame_.get(), CExportNaming::kFilters, "twf", chosen, filterIndex))
    return false;
  return ExportPath(chosen, filterIndex);
}

bool CCorvaneApp::ExportPath(const QString& chosen, int filterIndex)
{
  const CExportNaming::Target target = CExportNaming::Name(chosen, filterIndex);
  if (!target.known)
    return false;
  if (CPathRules::TooLong(target.path)) {
    CUserDialogs::Current().Report(frame_.get(), CPathRules::TooLongMessage(target.path));
    return false;
  }
  // The dialog asked about the name as typed, not about the one the
  // extension made.
  if (target.extensionAdded && !CPathRules::AskReplace(frame_.get(), target.path))
    return false;

  CFileOperation exported(kernel_, CFileOperation::Kind::Export, target.path);
  twImportExportData* record = kernel_.GetExportData();
  bool written = false;
  if (record) {
    record->Reset();
    record->asMesh = target.asMesh ? 1 : 0;
    record->asPointCloud = target.asPointCloud ? 1 : 0;
    record->fileType = target.fileType;
    CPathRules::SetRecordPath(*record, target.path);
    written = kernel_.ExportFile(record) && QFileInfo(target.path).isFile();
  }
  // An old file at the path is still a file there: only the kernel's
  // notices tell that it was kept instead of written.
  written = exported.TakeNotices() && written;
  if (!written) {
    exported.SetReason("The file cannot be written.");
    exported.Report(frame_.get(), false);
    return false;
  }

  // The raw scan of the last scan follows the model it was exported as.
  const wchar_t* scan = kernel_.KeepScanFile() ? kernel_.ScanFileName() : nullptr;
  const QString scanFile = scan ? QString::fromWCharArray(scan) : QString();
  switch (CExportNaming::MoveRawScan(scan != nullptr, scanFile, target.base)) {
    case CExportNaming::Move::TargetExists:
      exported.AddLine(
          QString("The raw scan \"%1\" keeps its name: \"%2.vrd\" already exists.").arg(scanFile, target.base));
      break;
    case CExportNaming::Move::Failed:
      exported.AddLine(
          QString("The raw scan \"%1\" could not be moved to \"%2.vrd\".").arg(scanFile, target.base));
      break;
    default: break;
  }
  exported.Report(frame_.get(), true);
  return true;
}

bool CCorvaneApp::OfferSaveBeforeLeaving()
{
  if (IsScanRunning())
    StopRunningScan();
  // Yes with the export cancelled or failed: the model and the program stay.
  return !(kernel_.GetBooleanFlag(kFlagModelModified) &&
           CUserDialogs::Current().AskYesNo(frame_.get(), CCommandTable::String(kSaveQuestion)) == CUserDialogs::Yes &&
           !OnFileExport());
}

void CCorvaneApp::OnFileExit()
{
  if (!OfferSaveBeforeLeaving())
    return;
  ActivateView();
  kernel_.ClearAll();
  // The window is still on the call stack of the menu command: it is
  // deleted once the event loop has returned (Shutdown).
  EndRun();
  exitCode_ = 0;
  QCoreApplication::exit(0);
}

void CCorvaneApp::OnHelp()
{
  const QString page = QFileInfo(ProgramFolder() + "/" + kHelpPage).absoluteFilePath();
  if (!QFileInfo(page).isFile()) {
    CUserDialogs::Current().Report(frame_.get(), QString("The help page \"%1\" is missing.").arg(page));
    return;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
    CUserDialogs::Current().Report(frame_.get(), QString("The help page \"%1\" could not be opened.").arg(page));
}

void CCorvaneApp::OnAbout()
{
  CAboutDlg about(frame_.get());
  about.exec();
}

bool CCorvaneApp::eventFilter(QObject* watched, QEvent* event)
{
  if (!frame_ || watched != frame_.get())
    return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Close:
      // The close box leaves as File Exit does: a running scan stops first
      // (the scanner must not go on driving a kernel that is about to go),
      // and a modified model is offered for export.  Kept open, the window
      // saves no layout either.
      if (!OfferSaveBeforeLeaving()) {
        event->ignore();
        return true;
      }
      break;
    case QEvent::DragEnter: {
      auto* drag = static_cast<QDragEnterEvent*>(event);
      if (drag->mimeData()->hasUrls()) {
        drag->acceptProposedAction();
        return true;
      }
      break;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QList<QUrl> urls = drop->mimeData()->urls();
      drop->acceptProposedAction();
      for (const QUrl& url : urls)
        if (url.isLocalFile())
          ImportPath(url.toLocalFile());
      return true;
    }
    default: break;
  }
  return QObject::eventFilter(watched, event);
}
