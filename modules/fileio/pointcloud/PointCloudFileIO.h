#pragma once
// The handler of ASC (4096), XYZ and TXT (4097) point clouds: one object
// registered under both ids.  Import reads the request's column layout into
// one point set; export writes point sets in a layout, or mesh vertices.

#include "twFileIOAdaptor.h"

class PointCloudFileIO : public twFileIOAdaptor {
public:
  const char* GetName() override { return "PointCloudFileIO"; }
  bool Import(twImportExportData* request) override;
  bool Export(twImportExportData* request) override;
};
