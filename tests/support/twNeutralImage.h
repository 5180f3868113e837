#pragma once
// An image with no pixels of its own: a base for test images that answer
// only what the code under test reads (size, channels, pixels, mask).

#include "twBasicObjectAdaptor.h"
#include "twImage.h"

class twNeutralImage : public twBasicObjectAdaptor, public virtual twImage {
public:
  twNeutralImage() : twBasicObjectAdaptor(nullptr, 0x1C000000, 0x1C000000) {}
};
