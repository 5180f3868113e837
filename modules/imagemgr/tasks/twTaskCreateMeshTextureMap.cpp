/*
 * Bakes texture maps in one of two ways, chosen by the record's target kind. For control meshes a
 * ControlBake object writes the base points to a file, fills the normal, colour and layer maps
 * from it, then walks the level chain of the selected meshes and compares each level's points with
 * the base points to get displacement. The base file has to come first because those fills read
 * it. Other kinds go through map functions that the surface manager applies mesh by mesh. Both
 * ways check folder, stem and size before they create anything, and carry on past a failed map
 * export so that it only shows in the final result.
 */
#include "twTaskCreateMeshTextureMap.h"

#include "theCreateDisplacementMapFunc.h"
#include "theCreateMapFunc.h"
#include "tw2DImageMgrImpl.h"
#include "twApp.h"
#include "twConstrainedPointFile.h"
#include "twDataBaseMgr.h"
#include "twDisplacementInfoFile.h"
#include "twDisplacementStats.h"
#include "twHeldTaskData.h"
#include "twImage.h"
#include "twLODChain.h"
#include "twMapBakePasses.h"
#include "twMapOutput.h"
#include "twRasterContext.h"
#include "twStringConv.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataCreateMeshTextureMap.h"
#include "twTaskDataEditMonoImage.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"

#include <cstdio>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace twCreateMeshTextureMapDetail {

using Record = twTaskDataCreateMeshTextureMap;

// GetDefaultTaskData hands out the address of this record, so a change made through that pointer
// shows in the records CreateTaskData makes afterwards.
Record g_textureMapDefaults;

constexpr int kControlMeshes = 0x1A000000;
constexpr int kSyncTask = 0x202E;
constexpr int kGreyTask = 0x9003;
constexpr int kThreePointMap = 7;
constexpr int kCornerUVsB = 41;
constexpr int kLayerUVsB = 474;
// The display settings a new colour map switches to.
constexpr int kShownFlag = 0x10149;
constexpr int kDisplayFlag = 0x20071;
constexpr int kDisplayKindFlag = 0x20072;
constexpr int kUserClampFlag = 0x4400D;
constexpr int kImageFile = 0xF000;
constexpr int kGrey8File = 0xF001;
constexpr int kGrey16File = 0xF002;
constexpr int kFloatFile = 0xF003;

// Takes a snapshot of the ids. Callers loop over the set while they create and delete images,
// which would disturb a walk through the manager itself, and images made after the snapshot are
// not visited.
std::set<int> ImageIds(tw2DImageMgr& images)
{
  std::set<int> ids;
  int id = -1;
  for (bool more = images.GetFirstObjectIndex(&id); more; more = images.GetNextObjectIndex(&id))
    ids.insert(id);
  return ids;
}

void ReportOpenFailure(const std::string& path)
{
  std::printf("Open %s failed\n", path.c_str());
  std::fflush(stdout);
}

// The stem "a" with suffix "lod" and number 2 gives "a_lod_2".
std::string Numbered(const std::string& stem, const char* suffix, int number)
{
  return stem + "_" + suffix + "_" + std::to_string(number);
}

void ShowNewColourMap(twApp* app)
{
  app->SetBooleanFlag(kShownFlag, false, true);
  app->SetLongFlag(kDisplayFlag, 2, true);
  app->SetLongFlag(kDisplayKindFlag, 5, true);
}

// One bake of control meshes.  Everything the run makes to work with (the
// constrained-point files, the base image, the displacement images and
// their encoded copies) goes when the run object does, whether the bake
// succeeded or not; the maps it published and exported stay.
class ControlBake {
public:
  ControlBake(twApp* app, const Record& record, std::string folder, std::string stem)
      : app_(app), record_(record), folder_(std::move(folder)), stem_(std::move(stem)), passes_(app),
        context_(app)
  {
  }
  // The level file is still set here only when BakeLevel left half way. images_ is null when Run
  // found no manager, and working_ is empty then. The HasImage test skips ids that have been
  // deleted in the meantime.
  ~ControlBake()
  {
    if (levelFile_)
      levelFile_->Remove();
    baseFile_.Remove();
    for (int id : working_)
      if (images_ && images_->HasImage(id))
        images_->DeleteObject(id, false);
  }
  // A copy would delete the same files and images a second time.
  ControlBake(const ControlBake&) = delete;
  ControlBake& operator=(const ControlBake&) = delete;

  bool Run();

private:
  int Width() const { return record_.mapWidth; }
  int Height() const { return record_.mapHeight; }
  std::string PathOf(const std::string& file) const { return twMapOutput::Join(folder_, file); }
  // A working image of the map size, cleared; -1 when none can be made.
  int NewImage(bool keep);
  void Forget(int id);
  // Deletes an image already named so, unless this run still needs it or
  // an appearance still shows it (a mesh the bake was not asked for keeps
  // its texture).
  void DropNamed(const std::string& mapName, int keep);
  void Export(int id, int fileType, const std::string& file);
  // Rasterizes a mesh's own surface points (a level) into the level file.
  bool DrawLevel(int mesh, twConstrainedPointFile& file);

  bool NormalMap();
  bool ColourMap();
  void LayerMaps();
  bool LevelPass();
  bool BakeLevel(int level, int mesh);
  void Normalise(int id, float low, float middle, float high);
  void Encode(int id, int offset, int fileType, const std::string& mapName);

  twApp* app_;
  // Held by reference, so the record must outlive the bake. It does in BakeControlMeshes, where
  // the bake is a local object.
  const Record& record_;
  std::string folder_;
  std::string stem_;
  twMapBakePasses passes_;
  twRasterContext context_;
  // Null until Run has found both managers. The private methods use them unchecked and so may only
  // be called from within Run.
  tw2DImageMgrImpl* images_ = nullptr;
  twSurfaceMgr* meshes_ = nullptr;
  // The images that existed before the bake made its own; LayerMaps looks for layers among these
  // alone.
  std::set<int> imageIds_;
  twConstrainedPointFile baseFile_;
  std::unique_ptr<twConstrainedPointFile> levelFile_;
  // Shared by all levels: BakeLevel clears it, draws one level into it and may publish it as that
  // level's UV map. It is also in working_, so it goes with the run.
  int baseImage_ = -1;
  // Images this run owns and must delete. An image made with keep set never enters the set and
  // outlives the run.
  std::set<int> working_;
  // Meshes already baked, whether selected themselves or reached through a chain. A mesh selected
  // together with another whose chain contains it is not baked again.
  std::set<int> baked_;
  // Set when a map cannot be copied or written, and read once at the end of Run, so one unwritable
  // map does not cost the others.
  bool writeFailed_ = false;
};

int ControlBake::NewImage(bool keep)
{
  const int id = images_->CreateImage(4, Width(), Height());
  twImage* image = id == -1 ? nullptr : images_->GetImage(id);
  if (!image)
    return -1;
  if (!keep)
    working_.insert(id);
  // Clearing sets alpha to 0 too, which FillHoles takes to mean that nothing was drawn there.
  image->Fill(0);
  return id;
}

void ControlBake::Forget(int id)
{
  // The id leaves the set as well, or the destructor could later delete whatever image holds that
  // id by then.
  working_.erase(id);
  if (images_->HasImage(id))
    images_->DeleteObject(id, false);
}

void ControlBake::DropNamed(const std::string& mapName, int keep)
{
  const std::wstring name = twUtf8ToWide(mapName);
  const int old = images_->FindImageByPath(name.c_str());
  // Callers run this just before they publish under the same name, so repeated bakes do not pile
  // up old maps. The new image is passed as keep because it may already carry the name.
  if (old != -1 && old != keep && old != baseImage_ && !working_.count(old) && images_->GetNumImageUsers(old) == 0)
    images_->DeleteObject(old, false);
}

void ControlBake::Export(int id, int fileType, const std::string& file)
{
  if (!twMapOutput::Export(app_, id, fileType, PathOf(file)))
    writeFailed_ = true;
}

// Picks the rasterizer by where the mesh keeps its UVs: kinds 1 and 2 per vertex, kind 4 per
// corner. Any other kind draws nothing and counts as success, which leaves the level file as
// Create made it.
bool ControlBake::DrawLevel(int mesh, twConstrainedPointFile& file)
{
  const int kind = passes_.GetUVKind(mesh);
  if (kind == 1 || kind == 2)
    return passes_.RasterizeVertexUVPoints(context_, mesh, baseImage_, file, kLayerUVsB, false);
  if (kind == 4)
    return passes_.RasterizeCornerUVPoints(context_, mesh, baseImage_, file, kCornerUVsB, kLayerUVsB, false);
  return true;
}

bool ControlBake::Run()
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  // The casts give null for a manager of another class, which ends the run just as a missing one
  // does.
  images_ = database ? dynamic_cast<tw2DImageMgrImpl*>(database->Get2DImageMgr()) : nullptr;
  meshes_ = database ? dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(kControlMeshes)) : nullptr;
  if (!images_ || !meshes_)
    return false;
  // Taken before the first NewImage, so the base image and the new maps are not mistaken for
  // layers.
  imageIds_ = ImageIds(*images_);

  // Has to run before any point file is written, since the files record the meshes as they are at
  // that moment. If the task's data cannot be had, the bake goes on without the sync.
  if (record_.autoSyncLOD) {
    twTaskMgr* tasks = app_->GetTaskMgr();
    twHeldTaskData sync(tasks, kSyncTask);
    if (sync) {
      sync.get()->targetKind = kControlMeshes;
      sync.get()->opCode = 0;
      tasks->RunTaskDirect(kSyncTask, sync.get());
    }
  }

  const std::string basePath = PathOf(stem_ + "_base.cp");
  if (!baseFile_.Create(basePath, Width(), Height())) {
    ReportOpenFailure(basePath);
    return false;
  }
  baseImage_ = NewImage(false);
  if (baseImage_ == -1)
    return false;
  passes_.WriteBasePoints(context_, baseFile_, baseImage_);
  if (record_.baseOnly != 0)
    return true;

  // A normal or colour map that cannot be filled ends the run, while a layer map that cannot be
  // filled is only skipped.
  if (record_.globalNormalMap && !NormalMap())
    return false;
  if (record_.compositeColorMap && !ColourMap())
    return false;
  if (record_.individualColorMaps)
    LayerMaps();
  if (!LevelPass())
    return false;
  return !writeFailed_;
}

bool ControlBake::NormalMap()
{
  // Made with keep set, so the destructor knows nothing of it and the failure branch below must
  // delete it itself.
  const int id = NewImage(true);
  if (id == -1 || !passes_.FillNormalMapFromPoints(baseFile_, id)) {
    if (id != -1)
      images_->DeleteObject(id, false);
    return false;
  }
  const std::string mapName = stem_ + "_normal_map";
  DropNamed(mapName, id);
  twMapOutput::Publish(app_, id, mapName, true);
  Export(id, kImageFile, mapName + ".tif");
  return true;
}

// Fills transparent interior pixels from their drawn neighbours, in one
// pass in place: a pixel with more than four drawn pixels among the nine
// around it (itself included, pixels filled earlier in the pass counting)
// takes the smallest of their values, channel by channel.
void FillHoles(twImage& image)
{
  const int width = image.GetWidth();
  const int height = image.GetHeight();
  // Gives the pixel as one word with red in the low byte and alpha in the top byte, which is what
  // the shifts below rely on.
  auto at = [&](int x, int y) {
    uint32_t word = 0;
    image.GetPixelRGBA(&word, x, y, false);
    return word;
  };
  // The outermost rows and columns are left out because their neighbourhood would reach outside
  // the image. An image less than three pixels wide or high is not changed at all.
  for (int y = 1; y <= height - 2; ++y)
    for (int x = 1; x <= width - 2; ++x) {
      if (at(x, y) >> 24 != 0)
        continue;
      int collected = 0;
      uint32_t smallest[4] = {255, 255, 255, 255};
      for (int j = y - 1; j <= y + 1; ++j)
        for (int i = x - 1; i <= x + 1; ++i) {
          const uint32_t word = at(i, j);
          if (word >> 24 == 0)
            continue;
          ++collected;
          for (int c = 0; c < 4; ++c) {
            const uint32_t channel = (word >> (8 * c)) & 0xFF;
            smallest[c] = channel < smallest[c] ? channel : smallest[c];
          }
        }
      // The pixel itself is transparent, so this asks for at least five of its eight neighbours.
      // Five neighbours with red 90, 80, 100, 85 and 95 give red 80. The smallest alpha cannot be
      // 0, because transparent neighbours were skipped, so a filled pixel counts as drawn for
      // those after it.
      if (collected > 4)
        image.SetPixelRGBA(x, y, int(smallest[0]), int(smallest[1]), int(smallest[2]), int(smallest[3]));
    }
}

// Works like NormalMap, but fills the holes before publishing and exporting, so that the shown
// image and the written file agree.
bool ControlBake::ColourMap()
{
  const int id = NewImage(true);
  if (id == -1 || !passes_.FillColorMapFromPoints(baseFile_, id)) {
    if (id != -1)
      images_->DeleteObject(id, false);
    return false;
  }
  FillHoles(*images_->GetImage(id));
  ShowNewColourMap(app_);
  const std::string mapName = stem_ + "_color_map";
  DropNamed(mapName, id);
  twMapOutput::Publish(app_, id, mapName, true);
  Export(id, kImageFile, mapName + ".tif");
  return true;
}

void ControlBake::LayerMaps()
{
  for (int source : imageIds_) {
    // The normal and colour maps may have replaced images of the set: those
    // are gone, and asking for them would print that they are not found.
    twImage* image = images_->HasImage(source) ? images_->GetImage(source) : nullptr;
    const int tag = image ? image->GetTagNumber() : -1;
    // A negative tag marks an image that is no layer. Tag 3 ends up in the file named
    // stem_layer_3_map.tga.
    if (tag < 0)
      continue;
    const int id = NewImage(false);
    if (id == -1)
      continue;
    if (passes_.FillLayerMapFromPoints(baseFile_, id, tag)) {
      const std::string mapName = stem_ + "_layer_" + std::to_string(tag) + "_map";
      DropNamed(mapName, id);
      twMapOutput::Publish(app_, id, mapName, false);
      Export(id, kImageFile, mapName + ".tga");
    }
    // The image is deleted even after it was published, so a layer map lasts only as its exported
    // file.
    Forget(id);
  }
}

bool ControlBake::LevelPass()
{
  // The levels need rasterizing only when one of these maps is asked for; otherwise the pass is
  // skipped and counts as done.
  if (!record_.displacementMap8Bit && !record_.displacementMap16Bit && !record_.displacementMapFloat &&
      !record_.unsignedErrorMap && !record_.signedErrorMap && !record_.uvLayoutMap)
    return true;
  for (int mesh : twMapBakePasses::SelectedControlMeshes(app_)) {
    if (baked_.count(mesh) || !meshes_->GetMesh(mesh))
      continue;
    // A mesh without a chain is baked alone as level 0. Otherwise the position in the chain is the
    // level number used in the file names.
    std::vector<int> chain = twLODChain::TopDown(*meshes_, mesh);
    if (chain.empty())
      chain.push_back(mesh);
    for (size_t level = 0; level < chain.size(); ++level)
      if (!BakeLevel(int(level), chain[level]))
        return false;
  }
  return true;
}

// Bakes one level: draws its points into a level file, fills a float image with the displacement
// between base and level, and writes the statistics, the encoded maps and the UV layout from
// these. An early return leaves the level file and the displacement image to the destructor.
bool ControlBake::BakeLevel(int level, int mesh)
{
  baked_.insert(mesh);
  const std::string levelPath = PathOf(stem_ + "_" + std::to_string(level) + ".cp");
  levelFile_ = std::make_unique<twConstrainedPointFile>();
  if (!levelFile_->Create(levelPath, Width(), Height())) {
    // Dropped here so that the destructor does not try to remove a file that was never created.
    levelFile_.reset();
    ReportOpenFailure(levelPath);
    return false;
  }
  twImage* base = images_->GetImage(baseImage_);
  if (!base)
    return false;
  // Without this the UV map would still show the points drawn before this level.
  base->Fill(0);
  DrawLevel(mesh, *levelFile_);

  const int displacement = NewImage(false);
  if (displacement == -1)
    return false;
  twImage* image = images_->GetImage(displacement);
  // From here the four bytes of a pixel are one 32-bit float. The cleared bytes read as 0.0, so a
  // pixel the fill does not touch counts as one without a value.
  image->SetFloatMode(true);
  float minimum = 0.0f;
  float maximum = 0.0f;
  passes_.FillDisplacementFromPoints(baseFile_, *levelFile_, displacement, &minimum, &maximum);

  // Pixels whose level and base points coincide read 0 and count as
  // without a value: a level without values has no statistics, and its
  // maps would only encode an empty range.
  const twDisplacementStats stats = twDisplacementStats::Of(*image);
  if (stats.count > 0) {
    // A user clamp other than 0 sets the range to plus and minus that value. With 0 the range is
    // five deviations either side of the mean, cut to the values present: mean 0.1, deviation
    // 0.02, minimum -0.05 and maximum 0.15 give 0.0 to 0.2, cut to 0.0 to 0.15.
    const float userClamp = app_->GetFloatFlag(kUserClampFlag);
    const float mean = float(stats.mean);
    float low = -userClamp;
    float high = userClamp;
    if (userClamp == 0.0f) {
      low = float(stats.mean - 5.0 * stats.deviation);
      high = float(stats.mean + 5.0 * stats.deviation);
      low = low < minimum ? minimum : low;
      high = high > maximum ? maximum : high;
    }
    const std::string infoPath = PathOf(stem_ + "_" + std::to_string(level) + ".info");
    // Unlike a failed map export, a failure here ends the whole bake at once.
    if (!twDisplacementInfoFile::WriteLevel(app_, infoPath, level, stats, minimum, maximum, userClamp, low, high)) {
      ReportOpenFailure(infoPath);
      return false;
    }
    // Done once and in place, because the maps below all start from the same normalised values.
    // Encode converts a copy, so the float export after it still finds floats.
    Normalise(displacement, low, mean, high);
    // Each offset is half the number of codes in its format: 128 of 256 for 8 bits, 32768 of 65536
    // for 16 bits.
    if (record_.displacementMap8Bit)
      Encode(displacement, 128, kGrey8File, Numbered(stem_, "lod", level) + "_8bit_disp_map");
    if (record_.displacementMap16Bit)
      Encode(displacement, 32768, kGrey16File, Numbered(stem_, "lod", level) + "_16bit_disp_map");
    if (record_.displacementMapFloat)
      Export(displacement, kFloatFile, Numbered(stem_, "lod", level) + "_float_disp_map.tif");
  }
  Forget(displacement);

  // Publishes the base image itself, not a copy. The next level clears and redraws it and the
  // destructor deletes it, so only the saved file lasts.
  if (record_.uvLayoutMap) {
    const std::string mapName = Numbered(stem_, "lod", level) + "_uv_map";
    DropNamed(mapName, baseImage_);
    twMapOutput::Publish(app_, baseImage_, mapName, false);
    if (!twMapOutput::Save(app_, baseImage_, PathOf(mapName + ".tif")))
      writeFailed_ = true;
  }
  // Removed level by level, so no more than one level file exists beside the base file at any
  // time.
  levelFile_->Remove();
  levelFile_.reset();
  return true;
}

// Hands the range to the grey-image task, which works on the image under the id. The record is
// borrowed for the call, and if it cannot be had the image stays as it was.
void ControlBake::Normalise(int id, float low, float middle, float high)
{
  twTaskMgr* tasks = app_->GetTaskMgr();
  twHeldTaskData held(tasks, kGreyTask);
  auto* grey = held.As<twTaskDataEditMonoImage>();
  if (!grey)
    return;
  grey->imageId = id;
  grey->opCode = kThreePointMap;
  grey->low = low;
  grey->mid = middle;
  grey->high = high;
  tasks->RunTaskDirect(kGreyTask, grey);
}

void ControlBake::Encode(int id, int offset, int fileType, const std::string& mapName)
{
  const int copy = images_->CopyImage(id, true);
  twImage* image = copy == -1 ? nullptr : images_->GetImage(copy);
  if (!image) {
    // Counts as a failed write, so the remaining maps are still made but Run returns false.
    writeFailed_ = true;
    return;
  }
  // Registered before the conversion and export, so the destructor deletes the copy if this method
  // is left early.
  working_.insert(copy);
  image->ConvertFloatToInt(offset);
  Export(copy, fileType, mapName + ".tif");
  Forget(copy);
}

}  // namespace twCreateMeshTextureMapDetail

using namespace twCreateMeshTextureMapDetail;

// The caller receives a new record filled from the defaults and owns it.
twTaskData* twTaskCreateMeshTextureMap::CreateTaskData()
{
  auto* record = new Record;
  CopyTaskData(&g_textureMapDefaults, record);
  return record;
}

twTaskData* twTaskCreateMeshTextureMap::GetDefaultTaskData() { return &g_textureMapDefaults; }

void twTaskCreateMeshTextureMap::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<Record>(source, destination);
}

bool twTaskCreateMeshTextureMap::Execute(twTaskData* data)
{
  // The cast gives null both for a null pointer and for a record of another task, and either is
  // refused.
  auto* record = dynamic_cast<Record*>(data);
  if (!record)
    return false;
  return record->targetKind == kControlMeshes ? BakeControlMeshes(*record) : BakeMeshes(*record);
}

bool twTaskCreateMeshTextureMap::BakeControlMeshes(const Record& record)
{
  std::string folder;
  std::string stem;
  if (!twMapOutput::CheckTexts(record.imageBasePath, record.imageBaseName, &folder, &stem) ||
      !twMapOutput::CheckSize(record.mapWidth, record.mapHeight))
    return false;
  ControlBake bake(GetApp(), record, folder, stem);
  // The result is fixed before the bake object is destroyed; its destructor then clears away the
  // working files and images.
  return bake.Run();
}

bool twTaskCreateMeshTextureMap::BakeMeshes(const Record& record)
{
  std::string folder;
  std::string stem;
  if (!twMapOutput::CheckTexts(record.imageBasePath, record.imageBaseName, &folder, &stem) ||
      !twMapOutput::CheckSize(record.mapWidth, record.mapHeight))
    return false;
  twApp* app = GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  tw2DImageMgr* images = database ? database->Get2DImageMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!images || !meshes)
    return false;
  meshes->SetTraversalFilter(true, true, false);
  // Taken before the passes below run, so maps they create are not picked up as layers.
  const std::set<int> imageIds = ImageIds(*images);
  bool failed = false;

  // Runs one map function over the meshes of the target kind, with mode choosing the map. Each
  // call uses a fresh function object, so its failure flag speaks for that pass alone; failed
  // gathers the flags and the later maps are still baked.
  auto bake = [&](int mode, const std::string& prefix) {
    theCreateMapFunc f;
    f.mode = mode;
    f.width = record.mapWidth;
    f.height = record.mapHeight;
    f.folder = folder;
    f.prefix = prefix;
    f.save = true;
    f.wrap = true;
    f.maxUVLength = record.maxUVLength;
    meshes->ApplyMeshFunc(&f, 1, record.targetKind, nullptr, 1);
    failed = failed || f.failed;
  };

  if (record.globalNormalMap)
    bake(15, stem + "_normal_");
  // One pass serves all three displacement formats, so asking for several does not walk the meshes
  // again.
  if (record.displacementMapFloat || record.displacementMap16Bit || record.displacementMap8Bit) {
    theCreateDisplacementMapFunc f;
    f.floatMap = record.displacementMapFloat;
    f.map16Bit = record.displacementMap16Bit;
    f.map8Bit = record.displacementMap8Bit;
    f.width = record.mapWidth;
    f.height = record.mapHeight;
    f.folder = folder;
    f.prefix = stem + "_disp_";
    f.maxUVLength = record.maxUVLength;
    meshes->ApplyMeshFunc(&f, 1, record.targetKind, nullptr, 1);
    failed = failed || f.failed;
  }
  if (record.uvLayoutMap)
    bake(49, stem + "_edge_");
  if (record.individualColorMaps)
    for (int id : imageIds) {
      twImage* image = images->GetImage(id);
      const int tag = image ? image->GetTagNumber() : -1;
      if (tag < 0)
        continue;
      // Selecting the image publishes its tag as the current layer, which
      // the layer generators read.
      images->SelectObject(id, true);
      bake(1, stem + "_layer_" + std::to_string(tag));
    }
  if (record.compositeColorMap) {
    bake(0, stem + "_color_");
    ShowNewColourMap(app);
  }
  return !failed;
}
