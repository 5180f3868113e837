/*
 * Makes a three-channel image through the inherited manager and names it, passing an index of -1
 * straight back.
 */
#include "ImageShelfMgr.h"

#include "twImage.h"

int ImageShelfMgr::AddImage(const wchar_t* name, const wchar_t* description, int width, int height)
{
  const int index = CreateImage(3, width, height);
  if (twImage* image = index == -1 ? nullptr : GetImage(index)) {
    image->SetName(name);
    image->SetDescription(description);
  }
  return index;
}
