#include "CExportNaming.h"

#include <QFile>
#include <QFileInfo>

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
  const QString extension = extensions[filterIndex - 1];
  if (QFileInfo(chosen).suffix().compare(extension, Qt::CaseInsensitive) == 0) {
    target.path = chosen;
    target.base = StripExtension(chosen);
    return target;
  }
  target.path = chosen + "." + extension;
  target.base = chosen;
  target.extensionAdded = true;
  // Point-cloud text written from the meshes' vertices.
  if (filterIndex == 3) {
    target.fileType = kPointCloudText;
    target.asPointCloud = false;
    target.asMesh = true;
  }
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
  if (QFileInfo::exists(target))
    return Move::TargetExists;
  // QFile::rename refuses an existing target and falls back to copy and
  // remove when the two names lie on different file systems.
  return QFile::rename(scanFile, target) ? Move::Moved : Move::Failed;
}
