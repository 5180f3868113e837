#include "twDataBaseMgrImpl.h"

#include "ConstrainedPoint.h"
#include "twFileIO.h"
#include "twObjectMgr.h"
#include "twPluginLoader.h"
#include "twPluginMaps.h"
#include "twStringConv.h"

#include <cstdint>
#include <cstdio>

twDataBaseMgrImpl::twDataBaseMgrImpl(twApp* app, const std::wstring& pluginFolder) : app_(app)
{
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
    const auto* managers = static_cast<twObjectMgrMap*>(twLoadPluginEntry(path, "GetObjectMgrMap"));
    if (!managers || managers->empty())
      continue;
    std::printf("Get ObjectMgr: %s\n", twWideToUtf8(path).c_str());
    // A later module overrides a type code; the replaced manager has been
    // set up all the same and stays alive in its module.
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
    const auto* handlers = static_cast<twFileIOMap*>(twLoadPluginEntry(path, "GetFileIOMap"));
    if (handlers && !handlers->empty()) {
      std::printf("FileIO: %s\n", twWideToUtf8(path).c_str());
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
    if (const auto* extensions = static_cast<twFileExtMap*>(twLoadPluginEntry(path, "GetFileExtMap"))) {
      for (const auto& [text, type] : *extensions)
        if (text)
          extensions_[text] = type;
    }
  }
}

const wchar_t* twDataBaseMgrImpl::GetObjectMgrName(int typeCode)
{
  twObjectMgr* manager = GetObjectMgr(typeCode);
  return manager ? manager->GetTypeName() : L"Unknown object mgr";
}

twObjectMgr* twDataBaseMgrImpl::GetObjectMgr(int typeCode)
{
  const auto it = object_mgrs_.find(typeCode);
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
twPointMgr* twDataBaseMgrImpl::GetPointMgr() { return nullptr; }
twCurveMgr* twDataBaseMgrImpl::GetCurveMgr() { return nullptr; }
twSurfaceMgr* twDataBaseMgrImpl::GetSurfaceMgr() { return nullptr; }
twPatchMgr* twDataBaseMgrImpl::GetPatchMgr() { return nullptr; }
twMarkerMgr* twDataBaseMgrImpl::GetMarkerMgr() { return nullptr; }
twCompSurfaceMgr* twDataBaseMgrImpl::GetCompSurfaceMgr() { return nullptr; }
tw2DImageMgr* twDataBaseMgrImpl::Get2DImageMgr() { return nullptr; }
twAnalyticSurfaceMgr* twDataBaseMgrImpl::GetAnalyticSurfaceMgr() { return nullptr; }
twSolidMgr* twDataBaseMgrImpl::GetSolidMgr() { return nullptr; }
twVolumeMgr* twDataBaseMgrImpl::GetVolumeMgr() { return nullptr; }
twPlanarPolyLineMgr* twDataBaseMgrImpl::GetPlanarPolyLineMgr() { return nullptr; }

twBox3f twDataBaseMgrImpl::GetBoundingBox(int, int) { return {}; }
twBox3f twDataBaseMgrImpl::GetBoundingBoxEx(int, int, int, int) { return {}; }

int twDataBaseMgrImpl::NewGroupId() { return -1; }
std::set<int>* twDataBaseMgrImpl::GetGroup(int) { return nullptr; }
bool twDataBaseMgrImpl::HasGroup(int) { return false; }
int twDataBaseMgrImpl::GetNumGroups() { return 0; }
bool twDataBaseMgrImpl::GetFirstGroupId(int* groupId)
{
  if (groupId)
    *groupId = -1;
  return false;
}
bool twDataBaseMgrImpl::GetNextGroupId(int* groupId)
{
  if (groupId)
    *groupId = -1;
  return false;
}
bool twDataBaseMgrImpl::DeleteGroup(int) { return false; }
void twDataBaseMgrImpl::AddToGroup(int, int) {}
std::set<int>* twDataBaseMgrImpl::GetGroupEx(int, int) { return nullptr; }

void twDataBaseMgrImpl::SetFaceFlagAtPoint(const ConstrainedPoint*, int) {}
void twDataBaseMgrImpl::UpdateManagers(int) {}
void twDataBaseMgrImpl::PrepareTopologyChange(int) {}
void twDataBaseMgrImpl::PackMeshes(int) {}
void twDataBaseMgrImpl::UpdatePatchItems(int) {}
int twDataBaseMgrImpl::PatchCommand1(int, int, int) { return 0; }
int twDataBaseMgrImpl::PatchCommand2(int) { return 0; }
int twDataBaseMgrImpl::PatchCommand3(int) { return 0; }
void twDataBaseMgrImpl::UpdatePatchesOfCurves(int) {}

bool twDataBaseMgrImpl::IsSurfacePointValid(const ConstrainedPoint*) { return false; }
bool twDataBaseMgrImpl::MapSurfacePointObject(ConstrainedPoint*) { return false; }
bool twDataBaseMgrImpl::MakeSurfacePointExplicit(ConstrainedPoint*, bool) { return false; }
bool twDataBaseMgrImpl::GetPickPosition(const ConstrainedPoint*, float[3], int, bool) { return false; }
bool twDataBaseMgrImpl::GetSurfacePointNormal(const ConstrainedPoint*, float[3], bool) { return false; }
bool twDataBaseMgrImpl::GetSurfacePointNormalSum(const ConstrainedPoint*, float[3], bool) { return false; }
bool twDataBaseMgrImpl::GetSurfacePointUV2(const ConstrainedPoint*, float[2], int) { return false; }
bool twDataBaseMgrImpl::GetSurfacePointUV(const ConstrainedPoint*, float[2], bool, bool, int) { return false; }
bool twDataBaseMgrImpl::GetTriangleUVs(const ConstrainedPoint*, float[6], bool, bool, int) { return false; }
bool twDataBaseMgrImpl::GetSurfacePointColor(const ConstrainedPoint*, unsigned char[4], int, int) { return false; }
bool twDataBaseMgrImpl::GetSurfacePointAreaNormal(const ConstrainedPoint*, int, float[3], bool) { return false; }
ConstrainedPoint twDataBaseMgrImpl::InterpolateSurfacePoints(const ConstrainedPoint&, const ConstrainedPoint&, float)
{
  return {};
}
const std::set<int>* twDataBaseMgrImpl::GetFacesAtSurfacePoint(const ConstrainedPoint*) { return nullptr; }

const float* twDataBaseMgrImpl::GetDefaultColor(int) { return nullptr; }
void twDataBaseMgrImpl::NumberAllElements() {}
void twDataBaseMgrImpl::ClearElementNumbers() {}
void twDataBaseMgrImpl::NumberSurfacePoint(ConstrainedPoint*) {}

void twDataBaseMgrImpl::SaveState(int) {}
void twDataBaseMgrImpl::SetState(int) {}
void twDataBaseMgrImpl::DeleteState(int) {}
void twDataBaseMgrImpl::Clear() {}

bool twDataBaseMgrImpl::LoadFile(const wchar_t*) { return false; }
twImportExportData* twDataBaseMgrImpl::GetImportData() { return nullptr; }
twImportExportData* twDataBaseMgrImpl::GetExportData() { return nullptr; }
bool twDataBaseMgrImpl::ImportFile(twImportExportData*, int) { return false; }
bool twDataBaseMgrImpl::AddImportFile(twImportExportData*) { return false; }
const wchar_t* twDataBaseMgrImpl::GetLoadedFolder() { return nullptr; }
const wchar_t* twDataBaseMgrImpl::GetLoadedBaseName() { return nullptr; }
const wchar_t* twDataBaseMgrImpl::GetLoadedExtension() { return nullptr; }
bool twDataBaseMgrImpl::Update() { return false; }

int twDataBaseMgrImpl::GetFileTypeFromExtension(const wchar_t*) { return 0; }
bool twDataBaseMgrImpl::ExportFile(twImportExportData*, int) { return false; }
bool twDataBaseMgrImpl::SaveModelFile(const wchar_t*) { return false; }
