/*
 * Prepares file paths for use: a typed name gets its missing extension, an existing target needs
 * the user's yes, and the accepted path is copied as UTF-16 into a fixed-size request.
 */
#include "CPathRules.h"

#include "CUserDialogs.h"
#include "twImportExportData.h"

#include <QFileInfo>

#include <algorithm>

static_assert(CPathRules::kMaxPathUnits < twImportExportData::kPathUnits,
              "the request must hold the longest path with its terminator");

QString CPathRules::TooLongMessage(const QString& path)
{
  return QStringLiteral("The path \"%1\" is longer than %2 characters.").arg(path).arg(kMaxPathUnits);
}

void CPathRules::SetRecordPath(twImportExportData& record, const QString& path)
{
  // The last unit is kept back from the copy, so a zero from the fill always ends the path.
  const qsizetype units = std::min<qsizetype>(path.size(), twImportExportData::kPathUnits - 1);
  std::fill(std::begin(record.path), std::end(record.path), u'\0');
  std::copy(path.utf16(), path.utf16() + units, record.path);
}

CPathRules::Named CPathRules::WithExtension(const QString& chosen, const QString& extension)
{
  // Only the part after the last dot counts: with extension "stl", "part.v2" becomes "part.v2.stl"
  // and "part.STL" stays.
  if (QFileInfo(chosen).suffix().compare(extension, Qt::CaseInsensitive) == 0)
    return {chosen, false};
  return {chosen + QLatin1Char('.') + extension, true};
}

bool CPathRules::AskReplace(QWidget* parent, const QString& path)
{
  if (!QFileInfo::exists(path))
    return true;
  return CUserDialogs::Current().AskYesNo(
             parent, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path)) ==
         CUserDialogs::Yes;
}
