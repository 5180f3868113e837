#pragma once
// A kernel that only writes down what the application object asks of it:
// the start-up calls, the scan stop, the clears, the display's end.  Every
// other call is inert, so the real window and view run on it without a
// kernel.  The modified flag and the task state are the test's to set.

#include "CKernelCalls.h"

#include "twImportExportData.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <string>

class AppKernelRecorder : public CKernelCalls {
public:
  bool modified = false;     // bool flag 0x10A00
  bool initializes = true;   // what Initialize answers
  bool opensDisplay = true;  // what OpenDisplay answers
  int busyPolls = 0;         // IsTaskComplete answers false this many times

  QStringList Calls() const
  {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }
  void Forget()
  {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.clear();
  }
  void Record(const QString& call)
  {
    std::lock_guard<std::mutex> hold(lock_);
    calls_ << call;
  }

  bool OpenDisplay(int view, void*, uintptr_t, int mode) override
  {
    Record(QString("OpenDisplay %1 %2").arg(view).arg(mode));
    return opensDisplay;
  }
  bool CloseDisplay(int view) override
  {
    Record(QString("CloseDisplay %1").arg(view));
    closed_ = true;
    return true;
  }
  // Whether the message pump asked the kernel for messages after the
  // display was closed: a pump still running then was not joined first.
  bool PolledAfterClose() const { return polledAfterClose_; }
  bool ActivateContext(int, void*) override { return true; }
  bool SetCamerMode(int, int) override { return true; }
  bool OnRedraw(int view) override
  {
    if (view < 0)
      Record(QString("OnRedraw %1").arg(view));
    return true;
  }
  bool OnResize(int, int, int) override { return true; }
  bool OnShow(int, int) override { return true; }
  bool FrameView(int) override { return true; }
  bool OnTimer(int) override { return true; }
  bool OnMouseButton(int, int, float, float) override { return true; }
  bool OnMouseMove(float, float) override { return true; }
  bool OnMouseDrag(float, float) override { return true; }
  bool OnMouseLeave() override { return true; }
  bool OnMouseWheel(float) override { return true; }
  bool OnKey(int, int, int, int) override { return true; }
  int GetCursor() override { return 0; }
  bool SetTool(int tool) override
  {
    Record(QString("SetTool %1").arg(tool));
    return true;
  }
  int GetCurrentToolID() override { return 0; }
  bool SetBooleanFlag(int, bool) override { return true; }
  bool GetBooleanFlag(int id) override { return id == 0x10A00 && modified; }
  bool SetLongFlag(int id, int value) override
  {
    Record(QString("SetLongFlag %1 %2").arg(id).arg(value));
    return true;
  }
  int GetLongFlag(int) override { return 0; }
  bool IsTaskComplete() override
  {
    Record("IsTaskComplete");
    if (busyPolls > 0) {
      --busyPolls;
      return false;
    }
    return true;
  }
  bool ClearAll() override
  {
    Record("ClearAll");
    modified = false;
    return true;
  }
  bool SetCameraViewMode(int) override { return true; }
  bool FrameAllViews() override { return true; }
  bool ResetAllView() override { return true; }
  bool CameraFullRedraw() override { return true; }
  bool SetPlaneXZ() override { return true; }
  bool SetPlaneInteractiveTranlateOnNormal() override { return true; }
  bool ZnvPlanarStopScan() override
  {
    Record("ZnvPlanarStopScan");
    return true;
  }
  int GetNumMsg() override
  {
    if (closed_)
      polledAfterClose_ = true;
    return 0;
  }
  twMsg GetMsg() override { return {}; }
  bool SetUnicodePluginPath(const wchar_t* root) override
  {
    Record("SetUnicodePluginPath " + QString::fromWCharArray(root));
    return true;
  }
  bool Initialize(int appType) override
  {
    Record(QString("Initialize %1").arg(appType));
    return initializes;
  }
  twImportExportData* GetImportData() override { return &importRecord; }
  twImportExportData* GetExportData() override { return &exportRecord; }
  bool ImportFile(twImportExportData* record, int flag) override
  {
    Record(QString("ImportFile %1 %2").arg(QString::fromUtf16(record->path)).arg(flag));
    return true;
  }
  // Writes nothing: an export through this kernel fails.
  bool ExportFile(twImportExportData* record) override
  {
    Record("ExportFile " + QString::fromUtf16(record->path));
    return false;
  }
  bool KeepScanFile() override { return false; }
  const wchar_t* ScanFileName() override { return nullptr; }

  twImportExportData importRecord;
  twImportExportData exportRecord;

private:
  std::atomic<bool> closed_{false};
  std::atomic<bool> polledAfterClose_{false};
  mutable std::mutex lock_;
  QStringList calls_;
};
