#pragma once
// The rules every file the program writes or reads by name goes through:
// the longest path a kernel request takes, the extension a filter adds to a
// typed name, the question before a file named that way is replaced, and
// the copy of a path into an import or export request.

#include <QString>

class QWidget;
struct twImportExportData;

class CPathRules {
public:
  // The longest path, in UTF-16 units, that a request takes; a longer one
  // is refused rather than cut.
  static constexpr int kMaxPathUnits = 1024;

  static bool TooLong(const QString& path) { return path.size() > kMaxPathUnits; }
  // What the user is told about a path TooLong refuses.
  static QString TooLongMessage(const QString& path);

  // Puts the path into the request as zero-terminated UTF-16 units, every
  // unit after it cleared.  The path must not be TooLong.
  static void SetRecordPath(twImportExportData& record, const QString& path);

  struct Named {
    QString path;
    bool appended = false;  // the extension was added to the typed name
  };
  // The typed name as it stands when it already ends in "." + extension
  // (any case), else with it added.
  static Named WithExtension(const QString& chosen, const QString& extension);

  // Whether a file may be written at `path`: yes when none is there, else
  // the user's answer to the replace question.  For names the program made
  // (WithExtension appended), which the file dialog never asked about.
  static bool AskReplace(QWidget* parent, const QString& path);
};
