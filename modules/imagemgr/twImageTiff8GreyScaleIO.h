#pragma once
// File type 0xF001: an image as a 8-bit grey-scale TIFF.

#include "twImageTiffGreyScaleIO.h"

class twImageTiff8GreyScaleIO : public twImageTiffGreyScaleIO {
public:
  twImageTiff8GreyScaleIO() : twImageTiffGreyScaleIO(Sample::Byte) {}
  const char* GetName() override { return "twImageTiff8GreyScaleIO"; }
};
