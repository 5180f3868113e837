#pragma once
// How File Export names what it writes: the file from the typed name and
// the chosen filter, the base name the raw scan takes beside it, the file
// type and switches of the request; and the move of the raw scan to that
// base name once the export has succeeded.

#include <QString>

class CExportNaming {
public:
  // The Export dialog's filters; the 1-based filter index picks the row.
  static const char* const kFilters;

  struct Target {
    bool known = false;  // false: a filter index the export has no row for
    QString path;        // the file to write
    QString base;        // the raw scan becomes base + ".vrd"
    int fileType = 0;    // 0: the kernel takes it from the extension
    bool asMesh = true;
    bool asPointCloud = false;
    // The path is the typed name with the filter's extension added, so the
    // dialog never asked about a file of that name.
    bool extensionAdded = false;
  };
  static Target Name(const QString& chosen, int filterIndex);

  // The path cut at the last '.' of its file name.
  static QString StripExtension(const QString& path);

  enum class Move { NotKept, NoScanFile, Moved, TargetExists, Failed };
  // Moves the raw scan `scanFile` to base + ".vrd" when `keep` is set.
  // Never replaces an existing file; across file systems the scan is
  // copied and then removed.
  static Move MoveRawScan(bool keep, const QString& scanFile, const QString& base);

private:
  static Move CopyAcross(const QString& scanFile, const QString& target);
};
