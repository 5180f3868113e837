#pragma once
// The application object: starts the kernel on the program's folder, builds
// the main window, runs the message pump, and handles File New, Import,
// Export and Exit, Help and About.

#include "CCommandTarget.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CFileOperation;
class CKernelCalls;
class CKernelMessagePump;
class CMainFrame;
class QWidget;

class CCorvaneApp : public QObject, public CCommandTarget {
  Q_OBJECT
public:
  explicit CCorvaneApp(CKernelCalls& kernel);
  ~CCorvaneApp() override;

  // The folder of the plug-ins and of the help page; the program's own
  // folder unless set (tests point it at the build's bin folder).
  void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
  QString ProgramFolder() const;

  // The start-up sequence; false (after telling the user why) ends the
  // program with exit code 1.  `files` are opened through Import.
  bool InitInstance(bool showSplash, const QStringList& files);

  CMainFrame* MainFrame() const { return frame_.get(); }
  // The scan page, once built; it stores itself here.
  QWidget* scanPage = nullptr;

  // CCommandTarget
  bool HandlesCommand(int id) const override;
  bool OnCommand(int id) override;
  void OnUpdateCommand(int id, CCommandState& state) override;

  // Asks to save a modified model, then clears the scene; false when the
  // user's export was cancelled or failed and the model was kept.
  bool PromptSaveAndClear();
  // Stops a preview or scan before the program goes (scanner tool, wait
  // until idle, stop, pause).
  void StopRunningScan();
  // Imports one file as the Import command does after its dialog; false
  // (after telling the user) when nothing came in.
  bool ImportPath(const QString& path);
  // Exports as the Export command does after its dialog.
  bool ExportPath(const QString& chosen, int filterIndex);

  // File Exit: ends the program in order with exit code 0.
  void OnFileExit();
  // The code File Exit ended the program with; empty while it runs.
  std::optional<int> ExitCode() const { return exitCode_; }
  // The end of every run, after the event loop: the pump joined, the
  // kernel's display closed and the main window destroyed without its
  // close handling.
  void Shutdown();

protected:
  // The main window's close (as File Exit: a running scan is stopped and a
  // modified model offered for export first) and files dropped on it.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void OnFileNew();
  void OnFileImport();
  bool OnFileExport();
  // The import request itself; false with the program's reason set on
  // `import` when the file did not come in.
  bool ImportThroughKernel(const QString& path, CFileOperation& import);
  // File Exit and the close box before they go: stops a running scan and
  // asks to save a modified model; false when the user's export was
  // cancelled or failed, and the program stays.
  bool OfferSaveBeforeLeaving();
  void OnHelp();
  void OnAbout();
  bool IsScanRunning() const;
  // Makes the view's rendering context current before a call that may draw.
  void ActivateView();
  void Fail(const QString& reason);
  // Joins the pump, closes the kernel's display and hides the window.
  void EndRun();

  CKernelCalls& kernel_;
  QString programFolder_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CKernelMessagePump> pump_;
  std::optional<int> exitCode_;
};
