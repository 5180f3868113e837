#pragma once
// The handler of PTS point clouds (8198): blocks of a count and lines of
// position, intensity and colour, one point set per block.  Its export is
// the point-cloud export with one file per object, whatever the request
// says.

#include "twFileIOAdaptor.h"

class PtsFileIO : public twFileIOAdaptor {
public:
  const char* GetName() override { return "PtsFileIO"; }
  bool Import(twImportExportData* request) override;
  bool Export(twImportExportData* request) override;
};
