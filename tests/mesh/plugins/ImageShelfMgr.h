#pragma once
// An image manager with image objects, for the tests of the tools that
// read images (the projection tools' layer search, hover report and click
// select, the plane fit's aspect).  The product's image manager keeps only
// the view pictures; this one is that very class (twImageMgrCore's
// tw2DImageMgrImpl, so picking works as in the program) with a shelf of
// images added: each image is an object of the manager (type code
// 0x1C000000, index = the image id the tools ask GetImage for) with a name
// and a description, so it can be selected and announced.
//
// Its own module (twImageShelfTest) registers it; a test places that
// module to load after twImageMgr (MeshToolHost::kImageShelf), since the
// later module's manager takes a type code over.  The test program reaches
// it through the module's export ImageShelf and calls only its virtual
// operations.

#include "tw2DImageMgrImpl.h"

#include <map>
#include <memory>

class ImageShelfMgr : public tw2DImageMgrImpl {
public:
  ImageShelfMgr() = default;
  ~ImageShelfMgr() override;

  // --- Test side ----------------------------------------------------------------------------
  // A new image of that size (RGB) named as given; its id.
  virtual int AddImage(const wchar_t* name, const wchar_t* description, int width, int height);

  // --- tw2DImageMgr ---------------------------------------------------------------------------
  bool HasImage(int imageId) override { return images_.count(imageId) != 0; }
  twImage* GetImage(int imageId) override;
  bool DeleteObject(int index, bool keepInTrash) override;

private:
  std::map<int, std::unique_ptr<twImageImpl>> images_;
};
