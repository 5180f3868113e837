#include "CExportNaming.h"

#include "CPathRules.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

const char* const CExportNaming::kFilters =
    "TWF Files (*.twf)|*.twf|STL Files (*.stl)|*.stl|Point Cloud Files (*.xyz)|*.xyz||";

namespace {
constexpr int kPointCloudText = 4097;
}

CExportNaming::Target CExportNaming::Name(const QString& chosen, int filterIndex)
{
  static const char* const extensions[] = {"twf", "stl", "xyz"};
  Target target;
  if (filterIndex < 1 || filterIndex > 3)
    return target;
  target.known = true;
  const CPathRules::Named named = CPathRules::WithExtension(chosen, extensions[filterIndex - 1]);
  target.path = named.path;
  // Point-cloud text holds the scene's point clouds as well as the meshes'
  // vertices, typed extension or not.
  if (filterIndex == 3)
    target.asPointCloud = true;
  if (!named.appended) {
    target.base = StripExtension(chosen);
    return target;
  }
  target.base = chosen;
  target.extensionAdded = true;
  if (filterIndex == 3)
    target.fileType = kPointCloudText;
  return target;
}

QString CExportNaming::StripExtension(const QString& path)
{
  const qsizetype slash = path.lastIndexOf('/');
  const qsizetype dot = path.lastIndexOf('.');
  return dot > slash ? path.left(dot) : path;
}

CExportNaming::Move CExportNaming::MoveRawScan(bool keep, const QString& scanFile, const QString& base)
{
  if (!keep)
    return Move::NotKept;
  if (scanFile.isEmpty() || !QFileInfo(scanFile).isFile())
    return Move::NoScanFile;
  const QString target = base + ".vrd";
  if (QFileInfo(target).absoluteFilePath() == QFileInfo(scanFile).absoluteFilePath())
    return Move::Moved;
  const QByteArray from = QFile::encodeName(scanFile);
  const QByteArray to = QFile::encodeName(target);
  // The kernel refuses to replace the target, so a file that appears under
  // that name after any check of ours is still never overwritten.
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
    return Move::Moved;
  if (errno == EEXIST)
    return Move::TargetExists;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without the no-replace rename: a hard link is made
    // only where no name is.
    if (::link(from.constData(), to.constData()) == 0) {
      ::unlink(from.constData());
      return Move::Moved;
    }
    if (errno == EEXIST)
      return Move::TargetExists;
    if (errno != EXDEV && errno != EPERM)
      return Move::Failed;
  } else if (errno != EXDEV) {
    return Move::Failed;
  }
  return CopyAcross(scanFile, target);
}

CExportNaming::Move CExportNaming::CopyAcross(const QString& scanFile, const QString& target)
{
  // Another file system: the copy is created only where no file is, and
  // the scan is removed only once its copy is whole.
  QFile in(scanFile);
  if (!in.open(QIODevice::ReadOnly))
    return Move::Failed;
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    return QFileInfo::exists(target) ? Move::TargetExists : Move::Failed;
  bool whole = true;
  char buffer[1 << 16];
  for (qint64 n; whole && (n = in.read(buffer, sizeof buffer)) != 0;)
    whole = n > 0 && out.write(buffer, n) == n;
  whole = whole && out.flush() && ::fsync(out.handle()) == 0;
  out.close();
  whole = whole && out.error() == QFileDevice::NoError;
  if (!whole) {
    out.remove();
    return Move::Failed;
  }
  in.close();
  if (!in.remove())
    return Move::Failed;
  return Move::Moved;
}
