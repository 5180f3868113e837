/*
 * Turns a text file of points into point sets in the scene's database. Import has the reader parse
 * the whole mapped file into memory blocks and only then calls AddBlocks, so a file that cannot be
 * read leaves the scene untouched. AddBlocks has Fill copy the arrays of each block into a new
 * set. Fill signals failure by throwing, which AddBlocks turns into a rollback and a false result.
 */
#include "twPointCloudImporter.h"

#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twFileNotices.h"
#include "twImportExportData.h"
#include "twMappedFile.h"
#include "twPackedNormal.h"
#include "twPointCloudScene.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twStringConv.h"
#include "twFileUtil.h"
#include "twTypeCodes.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

using twPointCloudScene::kColourIndices;
using twPointCloudScene::RequestPath;
using twTypeCode::kPointSets;
using twVertexAttr::kColours;
using twVertexAttr::kPackedNormals;
using twVertexAttr::kPositions;

constexpr int kFlagClipBoxMin = 0x65006;
constexpr int kFlagClipBoxMax = 0x65007;

}  // namespace

bool twPointCloudImporter::Import(const twImportExportData& request, Format format)
{
  const std::wstring path = RequestPath(request);
  const std::string file = twWideToUtf8(path);
  twMappedFile mapped;
  if (!mapped.Open(file)) {
    std::printf("Open file %s failes, abort loading...\n", file.c_str());
    return false;
  }
  // AddBlocks follows this chain without testing it again.
  if (!app_ || !app_->GetDataBaseMgr() || !app_->GetDataBaseMgr()->GetPointMgr())
    return false;

  twPointCloudTextReader::Options options;
  options.columnLayout = request.columnLayout;
  options.skipLines = request.skipLines;
  options.clipToBox = request.clipToBox != 0;
  // The corners come from the application's flags, not from the request. The reader's test
  // includes both bounds: with 0 to 10 on an axis, 10 stays and 10.5 is dropped. A low corner
  // above the high one on one axis keeps no point.
  if (options.clipToBox) {
    const twVec3f low = app_->GetVec3fFlag(kFlagClipBoxMin);
    const twVec3f high = app_->GetVec3fFlag(kFlagClipBoxMax);
    for (int axis = 0; axis < 3; ++axis) {
      options.boxMin[axis] = low[axis];
      options.boxMax[axis] = high[axis];
    }
  }

#ifdef MADV_POPULATE_READ
  // The reader walks the file once from start to end: mapping every page
  // in one call saves a fault per few pages.  A kernel without it just
  // faults them in as before.
  if (mapped.Size() > 0)
    madvise(const_cast<char*>(mapped.Data()), mapped.Size(), MADV_POPULATE_READ);
#endif

  std::vector<twPointCloudTextReader::Block> blocks;
  twFileNotice::PartialRead read;
  try {
    twPointCloudTextReader reader(mapped.Bytes(), options);
    const auto status = format == Format::Pts ? reader.ReadPts(blocks) : reader.ReadColumns(blocks);
    // The blocks own copies of the numbers and the counts live in the reader, so the mapping can
    // go before the sets take their memory. The reader must not read again after this.
    mapped.Close();
    if (status != twPointCloudTextReader::Status::Read)
      return false;
    read.nonFinite = reader.Counts().nonFinite;
    read.malformed = reader.Counts().malformed;
    read.promised = reader.Counts().promised;
  } catch (...) {
    // Out of memory on a huge file: nothing was made yet.
    return false;
  }
  // Counted before AddBlocks, which empties the blocks. A PTS file with counts 3 and 2, all lines
  // good and none skipped or clipped, gives two blocks and 5 here.
  for (const twPointCloudTextReader::Block& block : blocks)
    read.loaded += static_cast<int64_t>(block.positions.size());
  if (!AddBlocks(blocks, path))
    return false;
  // One notice for the file, however many blocks it held.
  twFileNotice::PostPartialRead(app_, path, read);
  return true;
}

bool twPointCloudImporter::AddBlocks(std::vector<twPointCloudTextReader::Block>& blocks, const std::wstring& path)
{
  twPointMgr* points = app_->GetDataBaseMgr()->GetPointMgr();
  std::vector<wchar_t> name(path.size() + 1);
  twGetFileBaseName(path.c_str(), name.data());

  std::vector<int> made;
  try {
    for (twPointCloudTextReader::Block& block : blocks) {
      const int index = points->GetNewObjectIndex();
      twPointSet* set = points->CreatePointSet({index, kPointSets, name.data(), path.c_str()});
      if (!set)
        throw std::runtime_error("no point set");
      // Noted before Fill, so that a set whose filling throws is deleted too.
      made.push_back(index);
      Fill(*set, block);
      // Emptied inside the loop, so that points are held twice for one block at a time, not for
      // the whole file.
      block = {};  // the set holds the points now
    }
  } catch (...) {
    for (int index : made)
      points->DeleteObject(index, false);
    return false;
  }
  return true;
}

// Expects each optional array to be empty or as long as the positions, since the copies below take
// their length from the positions alone. An empty block still gives a set with a positions
// attribute. Only missing positions are an error; another attribute that cannot be created is left
// out.
void twPointCloudImporter::Fill(twPointSet& set, const twPointCloudTextReader::Block& block)
{
  const size_t count = block.positions.size();
  set.SetNumElements(static_cast<uint32_t>(count));
  if (!set.CreateAttribute(kPositions))
    throw std::runtime_error("no positions");
  if (count > 0) {
    std::memcpy(set.GetAttributeArrayVec3f(kPositions), block.positions.data(), count * sizeof(twVec3f));
    if (!block.colours.empty() && set.CreateAttribute(kColours))
      std::memcpy(set.GetAttributeData(kColours), block.colours.data(), count * sizeof(TData32));
    if (!block.normals.empty() && set.CreateAttribute(kPackedNormals)) {
      int32_t* packed = set.GetAttributeArrayLong(kPackedNormals);
      for (size_t i = 0; i < count; ++i)
        packed[i] = static_cast<int32_t>(PackUnitNormal(block.normals[i]));
    }
    if (!block.colourIndices.empty() && set.CreateAttribute(kColourIndices))
      std::memcpy(set.GetAttributeArrayUShort(kColourIndices), block.colourIndices.data(),
                  count * sizeof(uint16_t));
    // The arrays were filled past the setters.
    set.MarkChanged();
  }
  // Done for empty sets too, and only once the positions are in place.
  set.ResetBoundingBox();
  set.ResetTransforms();
  set.ResetMatrices();
  set.ResetVectors();
  set.SetFlag0(true, true);
}
