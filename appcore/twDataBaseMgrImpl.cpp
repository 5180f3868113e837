#include "twDataBaseMgrImpl.h"

#include "ConstrainedPoint.h"
#include "tw2DImageMgr.h"
#include "twAlignmentField.h"
#include "twAnalyticSurfaceMgr.h"
#include "twCompSurfaceMgr.h"
#include "twComplexObject.h"
#include "twCurveMgr.h"
#include "twAppImpl.h"
#include "twDisplayMgr.h"
#include "twFileIO.h"
#include "twFileNotices.h"
#include "twFileUtil.h"
#include "twModelFile.h"
#include "twMarkerMgr.h"
#include "twMeshFunc.h"
#include "twObjectMgr.h"
#include "twPatchMgr.h"
#include "twPointMgr.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twStringConv.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twXformf.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <future>

namespace {

using twFileNotice::kFileIOMissing;

constexpr float kDefaultColors[27][4] = {
    {0.675f, 0.1125f, 0.2625f, 1}, {0, 0.675f, 0, 1},          {0, 0.675f, 0.675f, 1},
    {0.675f, 0, 0.675f, 1},        {0.675f, 0.675f, 0, 1},      {0, 0, 0.675f, 1},
    {0.675f, 0.375f, 0.15f, 1},    {0.375f, 0.675f, 0.15f, 1},  {0.15f, 0.375f, 0.675f, 1},
    {0.375f, 0.15f, 0.675f, 1},    {0.675f, 0.15f, 0.375f, 1},  {0.15f, 0.675f, 0.375f, 1},
    {0.675f, 0.525f, 0.525f, 1},   {0.525f, 0.675f, 0.525f, 1}, {0.525f, 0.525f, 0.675f, 1},
    {0.525f, 0.675f, 0.675f, 1},   {0.675f, 0.525f, 0.675f, 1}, {0.675f, 0.675f, 0.525f, 1},
    {0.45f, 0.45f, 0.45f, 1},      {0.45f, 0.225f, 0.075f, 1},  {0.45f, 0.075f, 0.225f, 1},
    {0.225f, 0.075f, 0.45f, 1},    {0.225f, 0.45f, 0.075f, 1},  {0.075f, 0.225f, 0.45f, 1},
    {0.075f, 0.45f, 0.225f, 1},    {0.3f, 0.675f, 0.225f, 1},   {0.15f, 0.675f, 0, 1}};

// The types the kernel reads and writes itself (TWM arrives as TWF).
bool IsNativeType(int fileType) { return (fileType >= 1 && fileType <= 7) || fileType == 11; }

// The types an import merges through the model-file reader.  The mesh-only
// type 11 is a save format only: an import of it goes to the file-format
// modules like any foreign type.
bool IsMergedNatively(int fileType) { return fileType >= twModelFile::kTypeTWF && fileType <= twModelFile::kTypeTWT; }

// Hosts name files with '\\' as often as '/'.
void NormalisePath(twImportExportData& request)
{
  for (char16_t& unit : request.path) {
    if (unit == 0)
      break;
    if (unit == u'\\')
      unit = u'/';
  }
}

std::wstring PathOf(const twImportExportData& request)
{
  return twUtf16ToWide(request.PathUnits());
}

}  // namespace

twDataBaseMgrImpl::twDataBaseMgrImpl(twApp* app, const std::wstring& pluginFolder) : app_(app)
{
  for (const auto& [text, type] : twModelFile::kNativeExtensions)
    extension_types_.emplace(text, type);
  if (pluginFolder.empty())
    return;
  for (const wchar_t* name : {L"/Plugins", L"/FileIO", L"/Scanners"}) {
    const std::wstring folder = pluginFolder + name;
    RegisterObjectMgrs(folder);
    RegisterFileFormats(folder);
  }
}

void twDataBaseMgrImpl::RegisterObjectMgrs(const std::wstring& folder)
{
  for (const std::wstring& path : twListPlugins(folder)) {
    const auto* managers = twLoadPluginEntry<twObjectMgrMap>(path, "GetObjectMgrMap");
    if (!managers || managers->empty())
      continue;
    std::printf("Get ObjectMgr: %s\n", twWideToUtf8(path).c_str());
    // A later module overrides a type code; the replaced manager has been
    // set up all the same and is deleted with the others.
    owned_mgrs_.AdoptAll(*managers);
    for (const auto& [code, manager] : *managers) {
      if (!manager)
        continue;
      try {
        manager->SetApp(app_);
        manager->SetTypeCode(code);
      } catch (...) {
        continue;
      }
      object_mgrs_[code] = manager;
    }
  }
}

void twDataBaseMgrImpl::RegisterFileFormats(const std::wstring& folder)
{
  for (const std::wstring& path : twListPlugins(folder)) {
    const auto* handlers = twLoadPluginEntry<twFileIOMap>(path, "GetFileIOMap");
    if (handlers && !handlers->empty()) {
      std::printf("FileIO: %s\n", twWideToUtf8(path).c_str());
      owned_handlers_.AdoptAll(*handlers);
      // Import and export each get their own full walk, so a handler offered
      // under several ids ends with the largest as its file type.
      for (auto* registry : {&importers_, &exporters_}) {
        for (const auto& [type, handler] : *handlers) {
          if (!handler)
            continue;
          try {
            handler->SetApp(app_);
            handler->SetFileType(type);
          } catch (...) {
            continue;
          }
          (*registry)[type] = handler;
        }
      }
    }
    // Extensions may come from a module without handlers of its own.
    if (const auto* extensions = twLoadPluginEntry<twFileExtMap>(path, "GetFileExtMap")) {
      for (const auto& [text, type] : *extensions)
        if (text)
          RegisterExtension(text, type);
    }
  }
}

void twDataBaseMgrImpl::RegisterExtension(const char* text, int fileType)
{
  extensions_[text] = fileType;
  // The first text wins, so no module takes a native type over (the
  // native texts are entered before any module's).
  extension_types_.emplace(text, fileType);
}

twDataBaseMgrImpl::~twDataBaseMgrImpl() { JoinImport(); }

void twDataBaseMgrImpl::JoinImport()
{
  if (import_thread_.joinable())
    import_thread_.join();
}

void twDataBaseMgrImpl::JoinFinishedWorkers()
{
  // A worker that has let go of the busy lock has only its return left;
  // joining it here means no ended worker outlives the caller's wait.
  if (import_thread_.joinable() && !import_running_)
    import_thread_.join();
  if (load_thread_.joinable() && !load_running_)
    load_thread_.join();
}

template <class Manager>
Manager* twDataBaseMgrImpl::Typed(Manager*& cache, int typeCode)
{
  if (!cache)
    cache = dynamic_cast<Manager*>(GetObjectMgr(typeCode));
  return cache;
}

const wchar_t* twDataBaseMgrImpl::GetObjectMgrName(int typeCode)
{
  twObjectMgr* manager = GetObjectMgr(typeCode);
  return manager ? manager->GetTypeName() : L"Unknown object mgr";
}

twObjectMgr* twDataBaseMgrImpl::GetObjectMgr(int typeCode)
{
  auto it = object_mgrs_.find(typeCode);
  if (it == object_mgrs_.end()) {
    // Constrained meshes live in the mesh manager, patch faces and grids in
    // the composite-surface manager: their kinds answer with that manager.
    // The aliases stay out of the registry itself, whose walks (clearing,
    // saving, boxes) must meet each manager once.
    const int owner = typeCode == 0x1a000000                           ? 0x12000000
                      : typeCode == 0x18000000 || typeCode == 0x19000000 ? 0x14000000
                                                                         : 0;
    if (owner)
      it = object_mgrs_.find(owner);
  }
  return it == object_mgrs_.end() ? nullptr : it->second;
}

twFileIO* twDataBaseMgrImpl::FindImportFileIO(int fileType) const
{
  const auto it = importers_.find(fileType);
  return it == importers_.end() ? nullptr : it->second;
}

twFileIO* twDataBaseMgrImpl::FindExportFileIO(int fileType) const
{
  const auto it = exporters_.find(fileType);
  return it == exporters_.end() ? nullptr : it->second;
}

void twDataBaseMgrImpl::Start(int) {}
bool twDataBaseMgrImpl::HasPendingWork() { return true; }

twPointMgr* twDataBaseMgrImpl::GetPointMgr() { return Typed(point_mgr_, 0x11000000); }
twCurveMgr* twDataBaseMgrImpl::GetCurveMgr() { return Typed(curve_mgr_, 0x13000000); }
twMarkerMgr* twDataBaseMgrImpl::GetMarkerMgr() { return Typed(marker_mgr_, 0x16000000); }
twCompSurfaceMgr* twDataBaseMgrImpl::GetCompSurfaceMgr() { return Typed(comp_surface_mgr_, 0x14000000); }
tw2DImageMgr* twDataBaseMgrImpl::Get2DImageMgr() { return Typed(image_mgr_, 0x1c000000); }
twAnalyticSurfaceMgr* twDataBaseMgrImpl::GetAnalyticSurfaceMgr() { return Typed(analytic_mgr_, 0x1b000000); }
twSurfaceMgr* twDataBaseMgrImpl::GetSurfaceMgr() { return Typed(surface_mgr_, 0x12000000); }
twPatchMgr* twDataBaseMgrImpl::GetPatchMgr() { return Typed(patch_mgr_, 0x15000000); }
// No module offers these interfaces yet, so whatever is registered under
// their type codes cannot be one of them.
twSolidMgr* twDataBaseMgrImpl::GetSolidMgr() { return nullptr; }
twVolumeMgr* twDataBaseMgrImpl::GetVolumeMgr() { return nullptr; }
twPlanarPolyLineMgr* twDataBaseMgrImpl::GetPlanarPolyLineMgr() { return nullptr; }

twBox3f twDataBaseMgrImpl::GetBoundingBox(int mode, int boxKind)
{
  scene_box_.MakeEmpty();
  // Images, solids, volumes and the modules' own kinds never take part.
  for (twObjectMgr* manager : {static_cast<twObjectMgr*>(GetMarkerMgr()), static_cast<twObjectMgr*>(GetPointMgr()),
                               static_cast<twObjectMgr*>(GetCurveMgr()), static_cast<twObjectMgr*>(GetSurfaceMgr())}) {
    if (manager)
      scene_box_.AddBox(manager->GetBoundingBox(mode, boxKind));
  }
  // Analytic planes are unbounded in intent: they size the scene only when
  // nothing else does.
  if (scene_box_.IsEmpty())
    if (twAnalyticSurfaceMgr* analytic = GetAnalyticSurfaceMgr())
      scene_box_.AddBox(analytic->GetBoundingBox(mode, boxKind));
  return scene_box_;
}

twBox3f twDataBaseMgrImpl::GetBoundingBoxEx(int mode, int typeCode, int managerMode, int boxKind)
{
  twBox3f box;
  twDisplayMgr* display = app_->GetDisplayMgr();
  const int activeView = display ? display->GetActiveView() : -1;
  const long view0 = app_->GetLongFlag(0x20078);
  const long view1 = app_->GetLongFlag(0x20077);
  if (mode == 0) {
    twObjectMgr* manager = nullptr;
    switch (typeCode) {
      case 0x11000000: manager = GetPointMgr(); break;
      case 0x12000000: manager = GetSurfaceMgr(); break;
      case 0x13000000: manager = GetCurveMgr(); break;
      case 0x16000000: manager = GetMarkerMgr(); break;
      case 0x1b000000: manager = GetAnalyticSurfaceMgr(); break;
      // Composite surfaces have no manager interface in this kernel yet;
      // they contribute nothing.
      default: break;
    }
    if (manager)
      box.AddBox(manager->GetBoundingBox(managerMode, boxKind));
  } else if (mode == 1) {
    // The objects of the alignment view on screen: tag 0 belongs to view0,
    // tag 1 to view1.  Both kinds of scan (meshes, then point clouds) count.
    for (int kind : {0x12000000, 0x11000000}) {
      twObjectMgr* manager = GetObjectMgr(kind);
      if (!manager)
        continue;
      int index = 0;
      for (bool more = manager->GetFirstObjectIndex(&index); more; more = manager->GetNextObjectIndex(&index)) {
        auto* object = dynamic_cast<twComplexObject*>(manager->GetObject(index));
        auto* field = dynamic_cast<twAlignmentField*>(object);
        if (!field)
          continue;
        const int tag = field->GetTag();
        if (!((tag == 0 && activeView == view0) || (tag == 1 && activeView == view1)))
          continue;
        AddTransformedCorners(box, object, boxKind);
      }
    }
  } else if (mode == 8) {
    // The visible meshes where they are shown, whatever their selection.
    if (twObjectMgr* manager = GetObjectMgr(0x12000000)) {
      int index = 0;
      for (bool more = manager->GetFirstObjectIndex(&index); more; more = manager->GetNextObjectIndex(&index)) {
        twBasicObject* object = manager->GetObject(index);
        auto* mesh = dynamic_cast<twTriMesh*>(object);
        if (mesh && mesh->IsVisible())
          AddTransformedCorners(box, mesh, boxKind);
      }
    }
  }
  return box;
}

void twDataBaseMgrImpl::AddTransformedCorners(twBox3f& box, twComplexObject* object, int boxKind)
{
  twBox3f local;
  object->GetBoundingBox(local, boxKind);
  if (local.IsEmpty())
    return;
  twXformf m;
  object->GetTransform(m.m, boxKind);
  for (int corner = 0; corner < 8; ++corner) {
    const twVec3f p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                    (corner & 4) ? local.max.z : local.min.z);
    box.AddPoint(m.TransformPoint(p));
  }
}

int twDataBaseMgrImpl::NewGroupId()
{
  int id = -100;
  while (groups_.count(id))
    --id;
  return id;
}

std::set<int>* twDataBaseMgrImpl::GetGroup(int groupId) { return &groups_[groupId]; }
bool twDataBaseMgrImpl::HasGroup(int groupId) { return groups_.count(groupId) != 0; }
int twDataBaseMgrImpl::GetNumGroups() { return static_cast<int>(groups_.size()); }

bool twDataBaseMgrImpl::GetFirstGroupId(int* groupId)
{
  const bool found = !groups_.empty();
  *groupId = found ? groups_.begin()->first : -1;
  return found;
}

bool twDataBaseMgrImpl::GetNextGroupId(int* groupId)
{
  auto it = groups_.find(*groupId);
  if (it != groups_.end())
    ++it;
  const bool found = it != groups_.end();
  *groupId = found ? it->first : -1;
  return found;
}

bool twDataBaseMgrImpl::DeleteGroup(int groupId) { return groups_.erase(groupId) != 0; }
void twDataBaseMgrImpl::AddToGroup(int groupId, int member) { groups_[groupId].insert(member); }
std::set<int>* twDataBaseMgrImpl::GetGroupEx(int groupId, int) { return GetGroup(groupId); }

void twDataBaseMgrImpl::SetFaceFlagAtPoint(const ConstrainedPoint* p, int bit)
{
  surface_points_.SetFaceFlagAtPoint(p, bit);
}

void twDataBaseMgrImpl::UpdateManagers(int)
{
  // Curves before markers, the order of every pass over the managers.
  if (twCurveMgr* curves = GetCurveMgr())
    curves->Update();
  if (twMarkerMgr* markers = GetMarkerMgr())
    markers->Update();
}

void twDataBaseMgrImpl::PrepareTopologyChange(int objectIndex)
{
  // Markers and curves stand on the surface that is about to change.
  // Patches and composite surfaces have no manager here.
  if (twMarkerMgr* markers = GetMarkerMgr()) {
    if (objectIndex == -1)
      markers->ReleaseAllObjects();
    else
      markers->ReleaseObject(objectIndex);
  }
  if (twCurveMgr* curves = GetCurveMgr()) {
    if (objectIndex == -1)
      curves->ReleaseAllObjects();
    else
      curves->ReleaseObject(objectIndex);
  }
  // Constrained meshes tied to the object (-1: to any) become plain meshes
  // before the surface they stand on changes under them.
  if (twSurfaceMgr* meshes = GetSurfaceMgr())
    meshes->DetachConstrainedMeshes(objectIndex);
}

namespace {

class PackMeshFunc : public twMeshFunc {
public:
  explicit PackMeshFunc(bool shrink) : shrink_(shrink) {}
  void Apply(int) override
  {
    if (mesh)
      mesh->Compact(shrink_);
  }

private:
  bool shrink_;
};

}  // namespace

void twDataBaseMgrImpl::PackMeshes(int arg)
{
  twSurfaceMgr* meshes = GetSurfaceMgr();
  if (!meshes)
    return;
  meshes->PackHook(arg);
  // Hidden and unselectable meshes are compacted too.
  meshes->SetTraversalFilter(false, false, false);
  PackMeshFunc pack(false);
  meshes->ApplyMeshFunc(&pack, 0, 0x12000000, nullptr, 1);
}
void twDataBaseMgrImpl::UpdatePatchItems(int) {}
int twDataBaseMgrImpl::PatchCommand1(int, int, int) { return 0; }
int twDataBaseMgrImpl::PatchCommand2(int) { return 0; }
int twDataBaseMgrImpl::PatchCommand3(int) { return 0; }
void twDataBaseMgrImpl::UpdatePatchesOfCurves(int) {}

bool twDataBaseMgrImpl::IsSurfacePointValid(const ConstrainedPoint* p)
{
  return surface_points_.IsSurfacePointValid(p);
}

bool twDataBaseMgrImpl::MapSurfacePointObject(ConstrainedPoint* p) { return surface_points_.MapSurfacePointObject(p); }

bool twDataBaseMgrImpl::MakeSurfacePointExplicit(ConstrainedPoint* p, bool applyTransform)
{
  return surface_points_.MakeSurfacePointExplicit(p, applyTransform);
}

bool twDataBaseMgrImpl::GetPickPosition(const ConstrainedPoint* p, float out[3], int posAttr, bool applyTransform)
{
  return surface_points_.GetPickPosition(p, out, posAttr, applyTransform);
}

bool twDataBaseMgrImpl::GetSurfacePointNormal(const ConstrainedPoint* p, float out[3], bool applyTransform)
{
  return surface_points_.GetSurfacePointNormal(p, out, applyTransform);
}

bool twDataBaseMgrImpl::GetSurfacePointNormalSum(const ConstrainedPoint* p, float out[3], bool applyTransform)
{
  return surface_points_.GetSurfacePointNormalSum(p, out, applyTransform);
}

bool twDataBaseMgrImpl::GetSurfacePointUV2(const ConstrainedPoint* p, float uv[2], int layer)
{
  return surface_points_.GetSurfacePointUV2(p, uv, layer);
}

bool twDataBaseMgrImpl::GetSurfacePointUV(const ConstrainedPoint* p, float uv[2], bool primary, bool checkLayerMask,
                                          int layer)
{
  return surface_points_.GetSurfacePointUV(p, uv, primary, checkLayerMask, layer);
}

bool twDataBaseMgrImpl::GetTriangleUVs(const ConstrainedPoint* p, float uv[6], bool primary, bool checkLayerMask,
                                       int layer)
{
  return surface_points_.GetTriangleUVs(p, uv, primary, checkLayerMask, layer);
}

bool twDataBaseMgrImpl::GetSurfacePointColor(const ConstrainedPoint* p, unsigned char rgba[4], int source, int layer)
{
  return surface_points_.GetSurfacePointColor(p, rgba, source, layer);
}

bool twDataBaseMgrImpl::GetSurfacePointAreaNormal(const ConstrainedPoint* p, int rings, float out[3],
                                                  bool applyTransform)
{
  return surface_points_.GetSurfacePointAreaNormal(p, rings, out, applyTransform);
}

ConstrainedPoint twDataBaseMgrImpl::InterpolateSurfacePoints(const ConstrainedPoint& a, const ConstrainedPoint& b,
                                                             float t)
{
  return surface_points_.InterpolateSurfacePoints(a, b, t);
}

const std::set<int>* twDataBaseMgrImpl::GetFacesAtSurfacePoint(const ConstrainedPoint* p)
{
  return surface_points_.GetFacesAtSurfacePoint(p);
}

const float* twDataBaseMgrImpl::GetDefaultColor(int i)
{
  // A negative index wraps like a positive one.
  return kDefaultColors[((i % 27) + 27) % 27];
}

void twDataBaseMgrImpl::NumberAllElements()
{
  if (twPointMgr* points = GetPointMgr())
    points->NumberAllPoints();
  if (twSurfaceMgr* meshes = GetSurfaceMgr())
    meshes->NumberAllFaces();
}

void twDataBaseMgrImpl::ClearElementNumbers()
{
  if (twPointMgr* points = GetPointMgr())
    points->ClearPointNumbers();
  if (twSurfaceMgr* meshes = GetSurfaceMgr())
    meshes->ClearFaceNumbers();
}

void twDataBaseMgrImpl::NumberSurfacePoint(ConstrainedPoint* p) { surface_points_.NumberSurfacePoint(p); }

// A manager registered under several codes keeps one state per code, so
// each code gets its own call.
void twDataBaseMgrImpl::SaveState(int stateId)
{
  for (const auto& [code, manager] : object_mgrs_)
    manager->SaveSelectionState(stateId);
}

void twDataBaseMgrImpl::SetState(int stateId)
{
  for (const auto& [code, manager] : object_mgrs_)
    manager->RestoreSelectionState(stateId);
}

void twDataBaseMgrImpl::DeleteState(int stateId)
{
  for (const auto& [code, manager] : object_mgrs_)
    manager->DeleteSelectionState(stateId);
}

void twDataBaseMgrImpl::Clear()
{
  groups_.clear();
  const twMsg cleared = twMsg::Ints(1, 0, 0);
  app_->SendMsg(&cleared);
  // The typed managers go first and one that fails must not keep the
  // others' objects alive.  Meshes go before the point sets: a mesh lets go
  // of its vertex set as it is destroyed and must find it still there.
  for (twObjectMgr* manager : {static_cast<twObjectMgr*>(GetMarkerMgr()), static_cast<twObjectMgr*>(GetSurfaceMgr()),
                               static_cast<twObjectMgr*>(GetPointMgr()),
                               static_cast<twObjectMgr*>(Get2DImageMgr()),
                               static_cast<twObjectMgr*>(GetAnalyticSurfaceMgr())}) {
    if (!manager)
      continue;
    try {
      manager->Clear();
    } catch (...) {
    }
  }
  for (const auto& [code, manager] : object_mgrs_)
    manager->Clear();
}

twImportExportData* twDataBaseMgrImpl::GetImportData() { return &import_data_; }
twImportExportData* twDataBaseMgrImpl::GetExportData() { return &export_data_; }

void twDataBaseMgrImpl::LockBusy()
{
  if (auto* app = dynamic_cast<twAppImpl*>(app_))
    app->LockBusy();
}

void twDataBaseMgrImpl::UnlockBusy()
{
  if (auto* app = dynamic_cast<twAppImpl*>(app_))
    app->UnlockBusy();
}

bool twDataBaseMgrImpl::ImportFile(twImportExportData* request, int flag)
{
  std::vector<twImportExportData> run;
  if (request) {
    NormalisePath(*request);
    if (request->fileType == 0)
      request->fileType = GetFileTypeFromExtension(PathOf(*request).c_str());
    if (request->fileType == 0)
      return false;
    if (request->fileType == 24)
      request->fileType = 1;
    run.push_back(*request);
    queued_imports_.clear();
    // A merged file arrives selected on its own.
    for (const auto& [code, manager] : object_mgrs_)
      manager->ClearSelection();
  } else {
    run.swap(queued_imports_);
  }

  // The previous import has released the busy lock when the host saw the
  // kernel free; its thread ends right after.
  JoinImport();
  import_done_ = false;
  last_run_read_ = false;
  if (flag) {
    // Returning only once the worker holds the busy lock lets the caller
    // wait for the import by waiting for that lock.
    std::promise<void> holding;
    std::future<void> held = holding.get_future();
    import_thread_ = std::thread([this, holding = std::move(holding), requests = std::move(run)]() mutable {
      LockBusy();
      import_running_ = true;
      holding.set_value();
      RunImport(requests);
      import_done_ = true;
      import_running_ = false;
      UnlockBusy();
    });
    held.wait();
  } else {
    LockBusy();
    RunImport(run);
    import_done_ = true;
    UnlockBusy();
  }
  return true;
}

int twDataBaseMgrImpl::CountObjects()
{
  std::set<twObjectMgr*> managers;
  for (const auto& [code, manager] : object_mgrs_)
    managers.insert(manager);
  int count = 0;
  for (twObjectMgr* manager : managers)
    count += manager->GetNumObjects();
  return count;
}

void twDataBaseMgrImpl::FinishRun(bool read, int objectsBefore)
{
  // Whatever came in, from any reader, may lie outside every view's camera;
  // a run that brought nothing leaves the views and the modified flag as
  // the user left them.
  if (CountObjects() > objectsBefore) {
    if (twDisplayMgr* display = app_->GetDisplayMgr())
      display->InvalidateCameras(-1);
    app_->SetBooleanFlag(0x10A00, true, true);
  }
  last_run_read_ = read;
}

void twDataBaseMgrImpl::RunImport(const std::vector<twImportExportData>& requests)
{
  const int before = CountObjects();
  bool read = !requests.empty();
  for (const twImportExportData& request : requests)
    read = ImportOne(request) && read;
  FinishRun(read, before);
}

bool twDataBaseMgrImpl::ImportOne(const twImportExportData& request)
{
  if (IsMergedNatively(request.fileType)) {
    // Merged into the scene by the model-file reader; the managers get the
    // request's own word, as the file-format modules get the request.
    twImportExportData copy = request;
    const std::wstring path = PathOf(copy);
    twModelFile::ReadOptions options;
    options.merge = true;
    options.word = &copy.textureMode;
    app_->SetProgressRange(100);
    app_->SetProgress(10);
    // A file that cannot be opened is skipped without a word (a queued
    // batch goes on with the next file); a damaged one is reported, its
    // records before the damage kept.
    const twModelFile::Status status = twModelFile::Read(app_, object_mgrs_, path, copy.fileType, options);
    if (status == twModelFile::Status::Malformed)
      twModelFile::PostError(app_, twModelFile::kErrorMalformed, path);
    app_->EndProgress();
    return status == twModelFile::Status::Ok;
  }
  twFileIO* handler = FindImportFileIO(request.fileType);
  if (!handler) {
    const twMsg missing = twMsg::Ints(twMsg::kNotice, twFileNotice::kCode, kFileIOMissing);
    app_->SendMsg(&missing);
    std::printf("File IO module %x not found\n", static_cast<unsigned>(request.fileType));
    return false;
  }
  // The handler may write into its request; the next one starts clean.
  twImportExportData copy = request;
  bool read = false;
  try {
    read = handler->Import(&copy);
  } catch (...) {
  }
  if (read)
    return true;
  twFileNotice::Post(app_, twFileNotice::kImportFailed, PathOf(request));
  return false;
}

bool twDataBaseMgrImpl::AddImportFile(twImportExportData* request)
{
  NormalisePath(*request);
  if (request->fileType == 0 || request->fileType == 1)
    request->fileType = GetFileTypeFromExtension(PathOf(*request).c_str());
  if (request->fileType == 0)
    request->fileType = 8192;
  if (request->fileType == 24577)
    return false;
  if (request->fileType == 4096 || request->fileType == 4097 || request->fileType == 8198)
    request->asPointCloud = 1;
  if (request->fileType == 24)
    request->fileType = 1;
  queued_imports_.push_back(*request);
  return true;
}


int twDataBaseMgrImpl::GetFileTypeFromExtension(const wchar_t* path)
{
  if (!path)
    return 0;
  // The extension of the file name only: a dot in a folder name is none.
  std::string text;
  for (const wchar_t* c = twGetFileExtension(path); *c; ++c)
    text += static_cast<char>((*c >= L'a' && *c <= L'z') ? *c - L'a' + L'A' : *c);
  const auto it = extension_types_.find(text);
  return it == extension_types_.end() ? 0 : it->second;
}

bool twDataBaseMgrImpl::ExportFile(twImportExportData* request, int)
{
  NormalisePath(*request);
  const std::wstring path = PathOf(*request);
  if (request->fileType == 0)
    request->fileType = GetFileTypeFromExtension(path.c_str());
  if (request->fileType == 0) {
    std::printf("Export format unknown %s\n", twWideToUtf8(path).c_str());
    return false;
  }
  if (request->fileType == 1)
    request->fileType = app_->GetLongFlag(0x28003);
  // Native files are written by the model-file writer, as the type the
  // request names: a path whose extension says another would otherwise
  // get no file at all.
  if (IsNativeType(request->fileType) || request->fileType == twModelFile::kTypeTWM)
    return SaveModelFile(path,
                         request->fileType == twModelFile::kTypeTWM ? twModelFile::kTypeTWF : request->fileType);

  twImportExportData copy = *request;
  twFileIO* handler = FindExportFileIO(copy.fileType);
  if (!handler) {
    const twMsg missing = twMsg::Ints(twMsg::kNotice, twFileNotice::kCode, kFileIOMissing);
    app_->SendMsg(&missing);
    std::printf("File IO module %x not found\n", static_cast<unsigned>(copy.fileType));
    return false;
  }
  bool written = false;
  LockBusy();
  try {
    written = handler->Export(&copy);
  } catch (...) {
  }
  UnlockBusy();
  // The handlers report failure only by their answer; the host learns of
  // it as of a failed save of the model file, once per export.
  if (!written)
    twFileNotice::Post(app_, twFileNotice::kWriteFailed, path);
  return written;
}

// --- Native model file ------------------------------------------------------------
// Opening runs on the load worker under the busy lock; saving runs in the
// caller's thread under the same lock.  Both go through twModelFile.

bool twDataBaseMgrImpl::LoadFile(const wchar_t* path)
{
  if (!path)
    return false;
  std::wstring file = path;
  int fileType = twModelFile::NativeFileType(file);
  if (fileType == 0)
    fileType = GetFileTypeFromExtension(path);
  if (fileType == twModelFile::kTypeTWM)
    fileType = twModelFile::kTypeTWF;
  if (fileType < twModelFile::kTypeTWF || fileType > twModelFile::kTypeTWD)
    return false;
  for (wchar_t& c : file)
    if (c == L'\\')
      c = L'/';

  // One load at a time: the previous worker has ended (or is waited for)
  // before its thread object is reused.
  if (load_thread_.joinable())
    load_thread_.join();
  loaded_path_ = file;
  const size_t slash = file.find_last_of(L'/');
  const std::wstring name = slash == std::wstring::npos ? file : file.substr(slash + 1);
  loaded_folder_ = slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
  const size_t dot = name.find_last_of(L'.');
  loaded_base_name_ = name.substr(0, dot);
  loaded_extension_ = dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);

  for (const auto& [code, manager] : object_mgrs_)
    manager->ClearSelection();

  std::promise<void> holding;
  std::future<void> held = holding.get_future();
  load_done_ = false;
  load_running_ = true;
  last_run_read_ = false;
  load_thread_ = std::jthread(&twDataBaseMgrImpl::LoadWorker, this, file, fileType, std::move(holding));
  held.wait();
  return true;
}

void twDataBaseMgrImpl::LoadWorker(std::wstring path, int fileType, std::promise<void> holding)
{
  constexpr int kFlagCursor = 0x22002;
  LockBusy();
  holding.set_value();
  app_->SetLongFlag(kFlagCursor, 1, true);
  app_->SetProgressRange(100);
  app_->SetProgress(10);
  const int before = CountObjects();
  const twModelFile::Status status = twModelFile::Read(app_, object_mgrs_, path, fileType);
  switch (status) {
    case twModelFile::Status::CannotOpen: twModelFile::PostError(app_, twModelFile::kErrorCannotOpen, path); break;
    case twModelFile::Status::Malformed: twModelFile::PostError(app_, twModelFile::kErrorMalformed, path); break;
    default: break;
  }
  app_->EndProgress();
  FinishRun(status == twModelFile::Status::Ok, before);
  app_->SetLongFlag(kFlagCursor, 0, true);
  load_done_ = true;
  load_running_ = false;
  UnlockBusy();
}

bool twDataBaseMgrImpl::Update()
{
  // A worker that has cleared its running flag only has its return left.
  if (load_thread_.joinable() && !load_running_)
    load_thread_.join();
  if (load_done_)
    load_done_ = false;
  return true;
}

const wchar_t* twDataBaseMgrImpl::GetLoadedFolder() { return loaded_path_.empty() ? nullptr : loaded_folder_.c_str(); }
const wchar_t* twDataBaseMgrImpl::GetLoadedBaseName()
{
  return loaded_path_.empty() ? nullptr : loaded_base_name_.c_str();
}
const wchar_t* twDataBaseMgrImpl::GetLoadedExtension()
{
  return loaded_path_.empty() ? nullptr : loaded_extension_.c_str();
}

bool twDataBaseMgrImpl::SaveModelFile(const wchar_t* path)
{
  if (!path)
    return false;
  const std::wstring file = path;
  int fileType = twModelFile::NativeFileType(file);
  if (fileType == 0)
    fileType = GetFileTypeFromExtension(path);
  if (fileType == twModelFile::kTypeTWM)
    fileType = twModelFile::kTypeTWF;
  if (fileType == 0) {
    std::printf("Save unknown format %s\n", twWideToUtf8(file).c_str());
    return false;
  }
  return SaveModelFile(file, fileType);
}

bool twDataBaseMgrImpl::SaveModelFile(const std::wstring& file, int fileType)
{
  LockBusy();
  const twModelFile::Status status = twModelFile::Write(app_, this, object_mgrs_, file, fileType, false);
  UnlockBusy();
  if (status != twModelFile::Status::Ok) {
    twModelFile::PostError(app_, twModelFile::kErrorSaveFailed, file);
    return false;
  }
  return true;
}
