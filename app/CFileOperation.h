#pragma once
// One file operation of the window thread (an import, an export) and what
// the kernel said about it.  The kernel and its file-format modules tell of
// a file they could not read or write, or read only in part, by notices
// {1, 56, ...} in the kernel's queue; the message pump's thread takes that
// queue in rounds.  An operation collects the notices filed between its
// start and TakeNotices, which it calls once the kernel is idle: a
// synchronous drain under the pump's lock then files whatever the kernel
// posted that the pump had not taken yet, so the operation decides on all
// of them and not on whichever the last round happened to catch.
//
// The user is told once per operation, in one dialog naming the file, and
// the same lines go to standard error.  Notices that arrive while no
// operation collects (the scanner writing its raw scan, say) go to
// standard error only.

#include "CFileNotice.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CKernelCalls;
class QWidget;

class CFileOperation {
public:
  enum class Kind { Import, Export };

  // Notices waiting from before are not this operation's: they are taken
  // (and written to standard error) before collecting starts.
  CFileOperation(CKernelCalls& kernel, Kind kind, const QString& path);
  // Notices collected and never taken are written to standard error.
  ~CFileOperation();
  CFileOperation(const CFileOperation&) = delete;
  CFileOperation& operator=(const CFileOperation&) = delete;

  // Files a notice taken from the kernel (the pump's thread or a drain of
  // the window thread, under theKernelMessageLock).
  static void File(const twMsg& msg);

  // Takes every notice posted since the operation began.  Call once the
  // kernel has finished the operation's request.  False when a notice
  // tells that the file was not read or not written.
  bool TakeNotices();
  const std::vector<CFileNotice>& Notices() const { return notices_; }
  bool NoticedFailure() const;

  // Why the operation failed as the program sees it; shown only when no
  // notice tells of a failure, so that the kernel's reason comes first.
  void SetReason(const QString& reason) { reason_ = reason; }
  // Something else the user should know of the operation.
  void AddLine(const QString& line) { lines_ << line; }
  // What brought the operation about, told first and told in any case
  // (the fault that ended a scan, say, before its read-back).
  void SetLead(const QString& lead) { lead_ = lead; }

  // The operation's dialog text by its outcome; empty when there is
  // nothing to tell.
  QString Text(bool succeeded) const;
  // Shows Text in one dialog through CUserDialogs and writes its lines to
  // standard error; nothing when it is empty.
  void Report(QWidget* parent, bool succeeded) const;

private:
  bool IsOwnFile(const CFileNotice& notice) const;

  CKernelCalls& kernel_;
  Kind kind_;
  QString path_;
  uint64_t mark_ = 0;  // the first notice of this operation
  bool taken_ = false;
  mutable bool reported_ = false;
  std::vector<CFileNotice> notices_;
  QString reason_;
  QString lead_;
  QStringList lines_;
};
