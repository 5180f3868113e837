#pragma once
// Scene side of the point-cloud import: maps the file, lets the text reader
// turn it into blocks and makes one point set per block through the point
// manager.  The sets are filled in bulk (count, then whole attribute
// arrays), not point by point.  When anything fails after the first set
// was made, the sets of this import are deleted again, so the scene holds
// either the whole file or nothing of it, and what it held before stays.
// What the reader passed over (points that are not finite, malformed lines,
// a count header the text fell short of) goes to the host in one notice per
// file (twFileNotice::kReadInPart) once the sets are made.

#include "twPointCloudTextReader.h"

#include <string>
#include <vector>

class twApp;
class twPointSet;
struct twImportExportData;

class twPointCloudImporter {
public:
  enum class Format { Columns, Pts };

  explicit twPointCloudImporter(twApp* app) : app_(app) {}

  bool Import(const twImportExportData& request, Format format);

private:
  bool AddBlocks(std::vector<twPointCloudTextReader::Block>& blocks, const std::wstring& path);
  static void Fill(twPointSet& set, const twPointCloudTextReader::Block& block);

  twApp* app_;
};
