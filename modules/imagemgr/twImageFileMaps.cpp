// The image module's file-format handlers: 0xF000 reads and writes image
// files through MagickCore, 0xF001-0xF003 write grey-scale TIFFs through
// libtiff.  TIFF files are offered to 0xF000 by extension.

#include "twImageFileMaps.h"

#include "twImageFileIO.h"
#include "twImageTiff16GreyScaleIO.h"
#include "twImageTiff8GreyScaleIO.h"
#include "twImageTiffFloatGreyScaleIO.h"

namespace twImageFileMaps {

void FillFileIO(twFileIOMap& handlers)
{
  handlers[0xF000] = new twImageFileIO;
  handlers[0xF001] = new twImageTiff8GreyScaleIO;
  handlers[0xF002] = new twImageTiff16GreyScaleIO;
  handlers[0xF003] = new twImageTiffFloatGreyScaleIO;
}

void FillFileExt(twFileExtMap& extensions)
{
  static constexpr char kTiff[] = "TIFF";
  static constexpr char kTif[] = "TIF";
  extensions[kTiff] = 0xF000;
  extensions[kTif] = 0xF000;
}

}  // namespace twImageFileMaps
