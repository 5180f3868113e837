#pragma once
// The SLC handler (file type 12292): registered so that the extension is
// known, but the format is neither read nor written.  Both operations
// answer false and touch no file: an export that wrote nothing must not
// report success.

#include "twFileIOAdaptor.h"

class SLCFileIO : public twFileIOAdaptor {
public:
  const char* GetName() override { return "SLCFileIO"; }
  bool Import(twImportExportData*) override { return false; }
  bool Export(twImportExportData*) override { return false; }
};
