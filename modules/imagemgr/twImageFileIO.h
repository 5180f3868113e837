#pragma once
// File type 0xF000 ("TIFF", "TIF" and the image extensions the database
// manager hands it): imports an image file as an image of the image
// manager, optionally made grey (stretched or equalised) and optionally
// also as a textured height-grid mesh; exports an image in the format of
// the path's extension.  Both go through the image manager's Load and Save,
// which read and write through MagickCore (twImageMagick).
//
// Import answers false, creating nothing, for an unreadable file and for a
// height grid outside twImageHeightGrid's limits (checked before the file
// is read).  Export answers false for an unknown image or a file that
// could not be written; the file it would have replaced stays as it was.

#include "twFileIOAdaptor.h"

class twImageFileIO : public twFileIOAdaptor {
public:
  const char* GetName() override { return "twImageFileIO"; }
  bool Import(twImportExportData* request) override;
  bool Export(twImportExportData* request) override;
};
