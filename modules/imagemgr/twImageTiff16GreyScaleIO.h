#pragma once
// File type 0xF002: an image as a 16-bit grey-scale TIFF.

#include "twImageTiffGreyScaleIO.h"

class twImageTiff16GreyScaleIO : public twImageTiffGreyScaleIO {
public:
  twImageTiff16GreyScaleIO() : twImageTiffGreyScaleIO(Sample::Word) {}
  const char* GetName() override { return "twImageTiff16GreyScaleIO"; }
};
