#include "twMapOutput.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twImportExportData.h"
#include "twObjectMgrAdaptor.h"
#include "twStringConv.h"
#include "twTaskDataCreateMeshTextureMap.h"

#include <cstring>
#include <string_view>

namespace twMapOutputDetail {

constexpr uint32_t kImageTypeCode = 0x1C000000;
constexpr int kImageFileType = 0xF000;
// Room that the longest name a bake appends to its stem needs
// ("_lod_<level>_float_disp_map.tif", "_layer_<tag><mesh>.tif"), so that no
// map of a run can outgrow the export request once the texts are taken.
constexpr size_t kNameReserve = 40;

// The text up to its terminating zero, which must come within the record's
// array; false for an unterminated text or one with a broken surrogate
// pair, which could only be written under another name than the one asked
// for.
bool TakeText(const char16_t* text, std::u16string& out)
{
  out.clear();
  if (!text)
    return true;
  size_t n = 0;
  while (n < size_t(twTaskDataCreateMeshTextureMap::kTextUnits) && text[n] != 0)
    ++n;
  if (n == size_t(twTaskDataCreateMeshTextureMap::kTextUnits))
    return false;
  for (size_t i = 0; i < n; ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= n || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
        return false;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
  }
  out.assign(text, n);
  return true;
}

tw2DImageMgr* ImagesOf(twApp* app)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  return database ? database->Get2DImageMgr() : nullptr;
}

}  // namespace twMapOutputDetail

bool twMapOutput::CheckTexts(const char16_t* folder, const char16_t* stem, std::string* folderOut,
                             std::string* stemOut)
{
  namespace detail = twMapOutputDetail;
  std::u16string folder16;
  std::u16string stem16;
  if (!detail::TakeText(folder, folder16) || !detail::TakeText(stem, stem16))
    return false;
  if (stem16.find_first_of(u"/\\") != std::u16string::npos || stem16.find(u"..") != std::u16string::npos)
    return false;
  const size_t folderUnits = folder16.empty() ? 1 : folder16.size();
  if (folderUnits + 1 + stem16.size() + detail::kNameReserve >= size_t(twImportExportData::kPathUnits))
    return false;
  const std::string folder8 = twWideToUtf8(twUtf16ToWide(folder16));
  const std::string stem8 = twWideToUtf8(twUtf16ToWide(stem16));
  if (folderOut)
    *folderOut = folder8;
  if (stemOut)
    *stemOut = stem8;
  return true;
}

bool twMapOutput::CheckSize(int width, int height)
{
  return width >= 1 && width <= kMaxMapSize && height >= 1 && height <= kMaxMapSize;
}

std::string twMapOutput::Join(const std::string& folder, const std::string& file)
{
  return (folder.empty() ? std::string(".") : folder) + "/" + file;
}

void twMapOutput::Publish(twApp* app, int imageId, const std::string& mapName, bool announce)
{
  namespace detail = twMapOutputDetail;
  tw2DImageMgr* images = detail::ImagesOf(app);
  twImage* image = images ? images->GetImage(imageId) : nullptr;
  if (!image)
    return;
  const std::wstring whole = twUtf8ToWide(mapName);
  const size_t slash = whole.find_last_of(L"/\\");
  const std::wstring name = slash == std::wstring::npos ? whole : whole.substr(slash + 1);
  image->SetName(name.c_str());
  image->SetAnnotation(whole.c_str());
  if (!announce)
    return;
  // Under the asked id, which a replaced image does not carry as its own
  // index.
  twObjectMgrAdaptor::PostCreated(app, images->GetTypeName(), detail::kImageTypeCode, imageId, image->GetName());
}

bool twMapOutput::Export(twApp* app, int imageId, int fileType, const std::string& path)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twImportExportData* shared = database ? database->GetExportData() : nullptr;
  if (!shared)
    return false;
  const std::u16string units = twWideToUtf16(twUtf8ToWide(path));
  if (units.empty() || units.size() >= size_t(twImportExportData::kPathUnits))
    return false;
  // A copy of the kernel's request: the host's own export settings are
  // kept, and the record it fills is not written behind its back by a bake
  // that may run on the task worker.
  twImportExportData request = *shared;
  std::memset(request.path, 0, sizeof request.path);
  std::memcpy(request.path, units.data(), units.size() * sizeof(char16_t));
  request.imageId = imageId;
  request.fileType = fileType;
  return app->ExportFile(&request, 0);
}

bool twMapOutput::Save(twApp* app, int imageId, const std::string& path)
{
  namespace detail = twMapOutputDetail;
  tw2DImageMgr* images = detail::ImagesOf(app);
  if (!images || path.empty())
    return false;
  const std::wstring wide = twUtf8ToWide(path);
  int id = imageId;
  return images->Save(wide.c_str(), nullptr, static_cast<int>(detail::kImageTypeCode), detail::kImageFileType, &id,
                      nullptr, nullptr, 0, 0, false);
}
