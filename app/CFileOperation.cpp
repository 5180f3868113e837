#include "CFileOperation.h"

#include "CKernelMessagePump.h"
#include "CUserDialogs.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iterator>
#include <mutex>

namespace {

struct Collected {
  uint64_t number;  // in filing order
  CFileNotice notice;
};

// Guarded by theKernelMessageLock, like the rest of what the pump files.
std::deque<Collected> theCollected;
uint64_t theNextNumber = 0;
int theCollectors = 0;

void ToStandardError(const QString& text)
{
  for (const QString& line : text.split('\n'))
    std::fprintf(stderr, "Corvane: %s\n", line.toUtf8().constData());
  std::fflush(stderr);
}

}  // namespace

CFileOperation::CFileOperation(CKernelCalls& kernel, Kind kind, const QString& path)
    : kernel_(kernel), kind_(kind), path_(path)
{
  std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
  CKernelMessagePump::TakeWaiting(kernel_);
  mark_ = theNextNumber;
  ++theCollectors;
}

CFileOperation::~CFileOperation()
{
  if (!taken_)
    TakeNotices();
  // An operation that ended before its report loses no notice.
  if (!reported_)
    for (const CFileNotice& notice : notices_)
      ToStandardError(notice.Line(kind_ == Kind::Export));
}

void CFileOperation::File(const twMsg& msg)
{
  const CFileNotice notice = CFileNotice::FromMessage(msg);
  std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
  if (theCollectors == 0) {
    ToStandardError(notice.Line(false));
    return;
  }
  theCollected.push_back({theNextNumber++, notice});
}

bool CFileOperation::TakeNotices()
{
  if (taken_)
    return !NoticedFailure();
  std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
  // Once this returns, everything the kernel posted before is filed: the
  // pump holds the same lock from taking a message to filing it.
  CKernelMessagePump::TakeWaiting(kernel_);
  // Ours are the notices from the mark on; an operation run inside this
  // one has taken its own already.
  auto first = theCollected.end();
  while (first != theCollected.begin() && std::prev(first)->number >= mark_)
    --first;
  for (auto it = first; it != theCollected.end(); ++it)
    notices_.push_back(it->notice);
  theCollected.erase(first, theCollected.end());
  taken_ = true;
  // What arrives from now on (while the dialog is up, say) is no longer
  // this operation's.
  if (--theCollectors == 0) {
    for (const Collected& stray : theCollected)
      ToStandardError(stray.notice.Line(false));
    theCollected.clear();
  }
  return !NoticedFailure();
}

bool CFileOperation::NoticedFailure() const
{
  for (const CFileNotice& notice : notices_)
    if (notice.IsFailure())
      return true;
  return false;
}

bool CFileOperation::IsOwnFile(const CFileNotice& notice) const
{
  // The kernel writes '/' for '\\' into the path it was given.
  return notice.Path().isEmpty() ||
         QDir::cleanPath(notice.Path()) == QDir::cleanPath(QString(path_).replace('\\', '/'));
}

QString CFileOperation::Text(bool succeeded) const
{
  const bool writing = kind_ == Kind::Export;
  QStringList told;
  // A refusal for what the file cannot hold says already that nothing was
  // written; the kernel's own failure notice that follows adds nothing.
  const bool refused = std::any_of(notices_.begin(), notices_.end(), [](const CFileNotice& notice) {
    return notice.Number() == twFileNotice::kNotCarried;
  });
  for (const CFileNotice& notice : notices_) {
    if (refused && notice.Number() == twFileNotice::kWriteFailed && IsOwnFile(notice))
      continue;
    told << (IsOwnFile(notice) ? notice.Sentence(writing) : notice.Line(writing));
  }
  if (!succeeded && !NoticedFailure())
    told << (reason_.isEmpty() ? QString("No reason was given.") : reason_);
  told << lines_;
  if (told.isEmpty())
    return lead_;

  QString headline;
  if (!succeeded)
    headline = writing ? QString("The model could not be exported to \"%1\".").arg(path_)
                       : QString("The file \"%1\" could not be imported.").arg(path_);
  else if (!notices_.empty())
    headline = writing ? QString("The model was exported to \"%1\", with a warning.").arg(path_)
                       : QString("The file \"%1\" was imported, but not all of it.").arg(path_);
  if (!headline.isEmpty())
    told.prepend(headline);
  if (!lead_.isEmpty())
    told.prepend(lead_);
  return told.join('\n');
}

void CFileOperation::Report(QWidget* parent, bool succeeded) const
{
  reported_ = true;
  const QString text = Text(succeeded);
  if (text.isEmpty())
    return;
  ToStandardError(text);
  CUserDialogs::Current().Report(parent, text);
}
