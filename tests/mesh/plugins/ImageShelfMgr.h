#pragma once
// An image manager with image objects, for the tests of the tools that
// read images (the projection tools' layer search, hover report and click
// select, the plane fit's aspect): the product's manager (twImageMgrCore's
// tw2DImageMgrImpl, so picking works as in the program) with one test-side
// call that makes a named RGB image of the manager.
//
// Its own module (twImageShelfTest) registers it; a test places that
// module to load after twImageMgr (MeshToolHost::kImageShelf), since the
// later module's manager takes a type code over.  The test program reaches
// it through the module's export ImageShelf and calls only its virtual
// operations.

#include "tw2DImageMgrImpl.h"

class ImageShelfMgr : public tw2DImageMgrImpl {
public:
  ImageShelfMgr() = default;

  // --- Test side ----------------------------------------------------------------------------
  // A new image of that size (RGB) named as given; its id.
  virtual int AddImage(const wchar_t* name, const wchar_t* description, int width, int height);
};
