// Placeholder: the image file handlers register here once they exist.

#include "twImageFileMaps.h"

namespace twImageFileMaps {

void FillFileIO(twFileIOMap&) {}
void FillFileExt(twFileExtMap&) {}

}  // namespace twImageFileMaps
