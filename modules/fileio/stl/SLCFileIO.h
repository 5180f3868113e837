#pragma once
// The SLC handler (file type 12292): registered so that the extension is
// known, but the format is neither read nor written.  Both operations
// answer false and touch no file: an export that wrote nothing must not
// report success.  An export of a scene that holds something tells the
// host that none of it went into the file (twFileNotice::kNotCarried).

#include "twFileIOAdaptor.h"

class SLCFileIO : public twFileIOAdaptor {
public:
  const char* GetName() override { return "SLCFileIO"; }
  bool Import(twImportExportData*) override { return false; }
  bool Export(twImportExportData* request) override;
};
