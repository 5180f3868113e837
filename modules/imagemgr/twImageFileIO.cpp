/*
 * Serves import and export requests by calling the image manager, which it reaches through the
 * application's database manager on each call. An import loads the file under a new index, edits
 * that same image in place and may then pass it to the height-grid builder. An export only passes
 * on the request's path and image id. Without a request or an image manager both give up before
 * any file is touched.
 */
#include "twImageFileIO.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twImageHeightGrid.h"
#include "twImportExportData.h"
#include "twStringConv.h"

#include <cstdio>
#include <string>

namespace twImageFileIODetail {

constexpr int kImageKind = 0x1C000000;
constexpr int kImageFileType = 0xF000;

std::wstring PathOf(const twImportExportData& request)
{
  std::u16string_view path(request.path, std::char_traits<char16_t>::length(request.path));
  return twUtf16ToWide(path);
}

}  // namespace twImageFileIODetail

bool twImageFileIO::Import(twImportExportData* request)
{
  tw2DImageMgr* images = app_ && app_->GetDataBaseMgr() ? app_->GetDataBaseMgr()->Get2DImageMgr() : nullptr;
  if (!request || !images)
    return false;
  twImageHeightGrid::Grid grid;
  grid.columns = request->gridColumns;
  grid.rows = request->gridRows;
  grid.size = request->gridSize;
  grid.height = request->gridHeight;
  if (request->imageAsHeightGrid && !twImageHeightGrid::IsValid(grid)) {
    std::printf("Height grid of %d x %d points refused: %d to %d columns and rows, at most %lld points\n",
                grid.columns, grid.rows, twImageHeightGrid::kMinSide, twImageHeightGrid::kMaxSide,
                static_cast<long long>(twImageHeightGrid::kMaxPoints));
    return false;
  }
  const std::wstring path = twImageFileIODetail::PathOf(*request);
  int index = -1;
  if (!images->Load(path.c_str(), nullptr, request->fileType, &index, 0, false, 0, 100))
    return false;
  twImage* image = images->GetConstImage(index);
  if (!image)
    return false;
  // The stretch and equalise flags count only together with the grey flag; a colour import ignores
  // them. With both set, the equalising works on the already stretched greys.
  if (request->imageToGrey) {
    image->ConvertToGrey();
    if (request->imageStretchGrey)
      images->StretchGreyRange(index);
    if (request->imageEqualizeGrey)
      images->EqualizeImage(index);
  }
  // Comes after the grey edits, so the heights are sampled from the edited pixels and not from
  // those of the file.
  if (request->imageAsHeightGrid)
    return twImageHeightGrid::Build(app_, index, *image, grid, path.c_str()) != -1;
  return true;
}

bool twImageFileIO::Export(twImportExportData* request)
{
  tw2DImageMgr* images = app_ && app_->GetDataBaseMgr() ? app_->GetDataBaseMgr()->Get2DImageMgr() : nullptr;
  if (!request || !images)
    return false;
  const std::wstring path = twImageFileIODetail::PathOf(*request);
  // Save takes the index through a pointer, so it gets a local copy and the request's own id
  // cannot change.
  int imageId = request->imageId;
  return images->Save(path.c_str(), nullptr, twImageFileIODetail::kImageKind, twImageFileIODetail::kImageFileType, &imageId, nullptr, nullptr, 0, 0, false);
}
