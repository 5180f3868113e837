#pragma once
// The scan page: port and unit, preview, height limits and scan time, scan
// and stop, and a few mesh edits.  It drives the scanner through the
// scanner commands and follows it through the messages the pump files; a
// 100 ms timer drains them and runs the page's states.

#include "CScanTimeSearch.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class CCorvaneApp;
class CImageButton;
class CKernelCalls;
class CSpinArrows;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct CFiledMessage;

class CMaskDlg : public QWidget {
  Q_OBJECT

public:
  // `app` may be null (a page without the program around it); the page
  // stores itself as the application's scan page.
  CMaskDlg(CKernelCalls& kernel, CCorvaneApp* app, QWidget* parent = nullptr);
  ~CMaskDlg() override;

  float m_fUpperLimit = 1000.0f;
  float m_fLowerLimit = 0.0f;
  int m_nScanTime = 30;
  QString m_strTimeFrom = QStringLiteral("***");
  QString m_strTimeTo = QStringLiteral("***");
  int m_nScanTimeMin = 12;
  int m_nScanTimeMax = 365;
  float m_fWidthMin = -1000.0f;
  float m_fWidthMax = 1000.0f;
  // The running preview reported a top: it saw the object.
  bool m_bPreviewSawObject = false;
  bool m_bAutoFillHoles = true;
  bool m_bCurvatureOn = false;
  bool m_bBusy = false;
  int m_nTimerId = -1;
  bool m_bInitialised = false;

  void OnInitialUpdate();
  void LoadScanPreferences();
  // One tick of the page's timer: the tool-bound buttons, then the drain.
  void OnKernelMessageTimer();
  // Handles one filed message.
  void OnKernelMessage(const CFiledMessage& filed);

  void OnPreviewScan();
  void OnScan();
  void OnStop();
  void OnUserOptions();
  void OnExport();
  void OnUpperLimitEdited();
  void OnLowerLimitEdited();
  void OnScanTimeEdited();
  void OnScanTimeSpin(int delta);
  void OnPortSelected();
  void OnUnitSelected();

  // The longest a wait on the kernel lasts before the page gives up.
  static constexpr int kWaitLimitMs = 60000;

  // The tool each edit button works with (ids of the kernel's tools).
  static constexpr int kMeshSelectionTool = 0x3000;
  static constexpr int kHoleFillerTool = 0x309A;
  static constexpr int kPlaneDisplayTool = 0x6001;
  // The scene unit flag and the codes of the unit list's two entries.
  static constexpr int kSceneUnitFlag = 0x26000;
  static constexpr int kSceneInch = 9;
  static constexpr int kSceneMillimetre = 3;

public slots:
  void ClearUserLimits();
  // Enables the edit buttons of the current tool, disables the others.
  void SetToolBoundButtons();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

private:
  void BuildControls();
  void ShowMembers();
  void ReadControls();
  void EnableReadyControls(bool on);
  void EnablePortList(bool on);
  void EnablePreview(bool on);
  // After the page put a tool in place: its buttons and the toolbar's
  // check marks follow at once.
  void ToolChanged();
  // An edit button's command: run when its tool is current and the kernel
  // idle, else the user is told why not.
  void RunEdit(QPushButton* button, const std::function<void()>& run);
  // The tool an edit button works with, and its name as the user knows it.
  static int ToolOf(const QPushButton* button, QString* toolName);
  void BeginBusy();
  void Finish();
  void SetState(int state);
  void ResetPortList();
  void ShowThreePitches(float upperLimit, bool print);
  // Waits until the kernel is idle; false when the page already waits
  // or the wait ran out (the page is then idle and the user told).
  bool WaitForKernel();
  // The scanner failed: the page is idle and the user told.  A fault that
  // ended a running scan also gives back the frames it took out of the
  // scene.
  void ScannerFailed(const QString& text);
  // The scan asked for did not start (its raw file could not be made): the
  // page is ready again and the user told.
  void ScanDidNotStart();
  void EndOfScan(int value);
  // Reads the raw scan file of the last scan into the scene, after clearing
  // it when `replaceScene` is set; a file that cannot be read is reported,
  // and so is a file the scan could not write whole, in the same box,
  // which begins with `lead` when there is one (a fault that ended the
  // scan).
  void ReadBackScan(bool replaceScene, const QString& lead = {});
  // Tells the user, once per scan, that the raw scan file is incomplete;
  // `lead`, when there is one, goes first in the same box and is told in
  // any case.
  void TellIfScanFileIncomplete(const QString& lead = {});

  CKernelCalls& kernel_;
  CCorvaneApp* app_;
  CScanTimeSearch search_;
  bool waiting_ = false;
  // A Fill hole or Cap Hole whose outcome is still to be looked at.
  struct PendingHoleEdit {
    QString button;
    int64_t facesBefore = 0;
  };
  std::optional<PendingHoleEdit> pendingHoleEdit_;
  void CheckHoleEdit();
  // The scanner could not write the running scan's raw file whole: the
  // frames from the failure on are only in the scene.  Not yet told.
  bool scanFileBroken_ = false;
  static bool draining_;

  QComboBox* comboPort_ = nullptr;  // 1009
  QComboBox* comboUnit_ = nullptr;  // 1010
  QLineEdit* upper_ = nullptr;      // 1014
  QLineEdit* lower_ = nullptr;      // 1015
  QLineEdit* scanTime_ = nullptr;   // 1017
  CSpinArrows* scanTimeSpin_ = nullptr;  // 1026
  QLabel* timeFrom_ = nullptr;      // 1022
  QLabel* timeTo_ = nullptr;        // 1023
  QCheckBox* fillHoles_ = nullptr;  // 1031
  QCheckBox* curvature_ = nullptr;  // 1036
  QPushButton* preview_ = nullptr;  // 1016
  CImageButton* scan_ = nullptr;    // 1018
  CImageButton* stop_ = nullptr;    // 1019
  QPushButton* options_ = nullptr;  // 1020
  QPushButton* export_ = nullptr;   // 222
  QPushButton* decimate_ = nullptr;  // 1038
  QPushButton* fillHole_ = nullptr;  // 1041
  QPushButton* capHole_ = nullptr;   // 1042
  QPushButton* planeCut_ = nullptr;  // 1039
  QPushButton* flipPlane_ = nullptr;  // 1040
};
