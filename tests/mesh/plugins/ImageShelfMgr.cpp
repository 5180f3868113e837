#include "ImageShelfMgr.h"

#include "twBasicObjectAdaptor.h"

ImageShelfMgr::~ImageShelfMgr()
{
  for (auto& [index, object] : objects_)
    delete object;
  objects_.clear();
}

int ImageShelfMgr::AddImage(const wchar_t* name, const wchar_t* description, int width, int height)
{
  const int index = GetNewObjectIndex();
  auto* object = new twBasicObjectAdaptor(app_, kTypeCode, kTypeCode);
  object->SetIndex(index);
  object->SetName(name);
  object->SetDescription(description);
  objects_[index] = object;
  images_[index] = std::make_unique<twImageImpl>(3, width, height);
  return index;
}

twImage* ImageShelfMgr::GetImage(int imageId)
{
  const auto it = images_.find(imageId);
  return it == images_.end() ? nullptr : it->second.get();
}

bool ImageShelfMgr::DeleteObject(int index, bool /*keepInTrash*/)
{
  const auto it = objects_.find(index);
  if (it == objects_.end())
    return false;
  RemoveFromSelectionLists(index);
  delete it->second;
  objects_.erase(it);
  images_.erase(index);
  return true;
}
