#pragma once
// The image module's file-format handlers and extensions, for its
// GetFileIOMap and GetFileExtMap exports.

#include "twPluginMaps.h"

namespace twImageFileMaps {

// Adds a new handler object per image file type (0xF000-0xF003).
void FillFileIO(twFileIOMap& handlers);
// Adds the upper-case extensions the handlers are found by.
void FillFileExt(twFileExtMap& extensions);

}  // namespace twImageFileMaps
