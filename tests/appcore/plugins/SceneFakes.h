#pragma once
// The shared record of the scene test module: its object managers and its
// file-format handler note every call the database manager makes, and the
// test sets their boxes and failures.  The module exports the record
// (GetTestSceneState), so module and test agree on it through this header
// without run-time type checks across the module boundary.

#include "twBox.h"
#include "twImportExportData.h"

#include <string>
#include <vector>

struct twTestSceneState {
  // "<manager>:<call>:<argument> ..." in call order.
  std::string calls;
  twBox3f pointBox, markerBox, analyticBox, imageBox;
  bool markerThrowsOnClear = false;

  bool failImport = false;
  bool failExport = false;
  // One entry per handler call: the file type and the path it was given,
  // and whether it got the host's own record (it must get a copy).
  std::vector<int> importTypes, exportTypes;
  std::vector<std::u16string> importPaths, exportPaths;
  std::vector<const twImportExportData*> importRecords, exportRecords;
};
