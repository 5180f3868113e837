#pragma once
// Shared base of the image tasks: the image manager, the records' images
// looked up without the manager's not-found message, and the pixels copied
// out and back so that an operation that gives up half way has changed
// nothing.  Every write-back releases the image's GL textures, so each view
// rebuilds them from the new pixels.

#include "twTaskAdaptor.h"

#include <cstdint>
#include <vector>

class tw2DImageMgr;
class twImage;

class twImageTask : public twTaskAdaptor {
protected:
  // Null when the kernel has no image manager.
  tw2DImageMgr* Images();
  // The image under the id; null when there is none or it holds no pixels.
  twImage* ImageOf(int imageId);

  // The pixel words of a float-mode 4-channel image, row after row; empty
  // for anything else (a 3-channel buffer holds no words).
  static std::vector<float> ReadFloats(twImage& image);
  static void WriteFloats(twImage& image, const std::vector<float>& values);
  // The pixels as R + G x 256 + B x 65536 + A x 16777216, a 3-channel
  // image read with alpha 255.
  static std::vector<uint32_t> ReadColours(twImage& image);
  // 4-channel images only.
  static void WriteColours(twImage& image, const std::vector<uint32_t>& words);
  static bool SameSize(twImage& a, twImage& b);
};
