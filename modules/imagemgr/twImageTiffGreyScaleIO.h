#pragma once
// The shared writer of the three grey-scale TIFF handlers (file types
// 0xF001 8-bit, 0xF002 16-bit, 0xF003 32-bit float): one image of the
// image manager as a single-channel TIFF through libtiff.  They export
// only; Import answers false.
//
// Samples are the image's 32-bit pixel words, so only 4-channel images
// (pick, grey-word or float-mode images) are written: a 3-channel image is
// refused.  Ints are clamped to the sample's range (-1, the background of a
// pick image, becomes 0); floats are written as they are.  The image's top
// row (its last) is the TIFF's first.  Every writer declares MaxSampleValue
// 65535, whatever its sample size, as files of this system always have.
//
// The file goes to a temporary name beside the target and replaces it only
// when every scan line and the directory were written: a refused line, a
// full disk or an unknown image leaves the old file as it was and answers
// false.

#include "twFileIOAdaptor.h"

class twImageTiffGreyScaleIO : public twFileIOAdaptor {
public:
  enum class Sample { Byte, Word, Float };

  bool Import(twImportExportData* request) override;
  bool Export(twImportExportData* request) override;

  // The text of every TIFF's Software tag.
  static constexpr const char* kSoftware = "Corvane twImageMgr";

protected:
  explicit twImageTiffGreyScaleIO(Sample sample) : sample_(sample) {}

private:
  Sample sample_;
};
