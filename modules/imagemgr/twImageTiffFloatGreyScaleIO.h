#pragma once
// File type 0xF003: an image as a 32-bit float grey-scale TIFF.

#include "twImageTiffGreyScaleIO.h"

class twImageTiffFloatGreyScaleIO : public twImageTiffGreyScaleIO {
public:
  twImageTiffFloatGreyScaleIO() : twImageTiffGreyScaleIO(Sample::Float) {}
  const char* GetName() override { return "twImageTiffFloatGreyScaleIO"; }
};
