#pragma once
// The kernel's database manager.  Its constructor registers the object
// managers, the file-format handlers and the file extensions that the
// modules of Plugins, FileIO and Scanners offer; a later module's object
// manager or handler replaces an earlier one under the same key.

#include "twDataBaseMgr.h"

#include <map>
#include <string>

class twFileIO;

// Besides discovery and the object-manager lookups, the operations answer
// neutrally until their work is built.
class twDataBaseMgrImpl : public twDataBaseMgr {
public:
  // An empty plug-in folder (no root found) registers nothing.
  twDataBaseMgrImpl(twApp* app, const std::wstring& pluginFolder);

  void Start(int unused) override;
  bool HasPendingWork() override;
  const wchar_t* GetObjectMgrName(int typeCode) override;
  twObjectMgr* GetObjectMgr(int typeCode) override;
  twPointMgr* GetPointMgr() override;
  twCurveMgr* GetCurveMgr() override;
  twSurfaceMgr* GetSurfaceMgr() override;
  twPatchMgr* GetPatchMgr() override;
  twMarkerMgr* GetMarkerMgr() override;
  twCompSurfaceMgr* GetCompSurfaceMgr() override;
  tw2DImageMgr* Get2DImageMgr() override;
  twAnalyticSurfaceMgr* GetAnalyticSurfaceMgr() override;
  twSolidMgr* GetSolidMgr() override;
  twVolumeMgr* GetVolumeMgr() override;
  twPlanarPolyLineMgr* GetPlanarPolyLineMgr() override;

  twBox3f GetBoundingBox(int mode, int boxKind) override;
  twBox3f GetBoundingBoxEx(int mode, int typeCode, int managerMode, int boxKind) override;

  int NewGroupId() override;
  std::set<int>* GetGroup(int groupId) override;
  bool HasGroup(int groupId) override;
  int GetNumGroups() override;
  bool GetFirstGroupId(int* groupId) override;
  bool GetNextGroupId(int* groupId) override;
  bool DeleteGroup(int groupId) override;
  void AddToGroup(int groupId, int member) override;
  std::set<int>* GetGroupEx(int groupId, int unused) override;

  void SetFaceFlagAtPoint(const ConstrainedPoint* p, int bit) override;
  void UpdateManagers(int unused) override;
  void PrepareTopologyChange(int objectIndex) override;
  void PackMeshes(int arg) override;
  void UpdatePatchItems(int arg) override;
  int PatchCommand1(int a, int b, int c) override;
  int PatchCommand2(int a) override;
  int PatchCommand3(int a) override;
  void UpdatePatchesOfCurves(int objectIndex) override;

  bool IsSurfacePointValid(const ConstrainedPoint* p) override;
  bool MapSurfacePointObject(ConstrainedPoint* p) override;
  bool MakeSurfacePointExplicit(ConstrainedPoint* p, bool applyTransform) override;
  bool GetPickPosition(const ConstrainedPoint* p, float out[3], int posAttr, bool applyTransform) override;
  bool GetSurfacePointNormal(const ConstrainedPoint* p, float out[3], bool applyTransform) override;
  bool GetSurfacePointNormalSum(const ConstrainedPoint* p, float out[3], bool applyTransform) override;
  bool GetSurfacePointUV2(const ConstrainedPoint* p, float uv[2], int layer) override;
  bool GetSurfacePointUV(const ConstrainedPoint* p, float uv[2], bool primary, bool checkLayerMask,
                         int layer) override;
  bool GetTriangleUVs(const ConstrainedPoint* p, float uv[6], bool primary, bool checkLayerMask,
                      int layer) override;
  bool GetSurfacePointColor(const ConstrainedPoint* p, unsigned char rgba[4], int source, int layer) override;
  bool GetSurfacePointAreaNormal(const ConstrainedPoint* p, int rings, float out[3], bool applyTransform) override;
  ConstrainedPoint InterpolateSurfacePoints(const ConstrainedPoint& a, const ConstrainedPoint& b,
                                            float t) override;
  const std::set<int>* GetFacesAtSurfacePoint(const ConstrainedPoint* p) override;

  const float* GetDefaultColor(int i) override;
  void NumberAllElements() override;
  void ClearElementNumbers() override;
  void NumberSurfacePoint(ConstrainedPoint* p) override;

  void SaveState(int stateId) override;
  void SetState(int stateId) override;
  void DeleteState(int stateId) override;
  void Clear() override;

  bool LoadFile(const wchar_t* path) override;
  twImportExportData* GetImportData() override;
  twImportExportData* GetExportData() override;
  bool ImportFile(twImportExportData* request, int flag) override;
  bool AddImportFile(twImportExportData* request) override;
  const wchar_t* GetLoadedFolder() override;
  const wchar_t* GetLoadedBaseName() override;
  const wchar_t* GetLoadedExtension() override;
  bool Update() override;

  int GetFileTypeFromExtension(const wchar_t* path) override;

  // Not in the shared interface: the application object's synchronous
  // export and native save, and the plain lookups of the handler registries.
  bool ExportFile(twImportExportData* request, int mode);
  bool SaveModelFile(const wchar_t* path);
  twFileIO* FindImportFileIO(int fileType) const;
  twFileIO* FindExportFileIO(int fileType) const;

  const std::map<int, twObjectMgr*>& ObjectMgrs() const { return object_mgrs_; }
  const std::map<int, twFileIO*>& Importers() const { return importers_; }
  const std::map<int, twFileIO*>& Exporters() const { return exporters_; }
  // Keyed by the modules' own extension texts, so the same text from two
  // modules is two entries.
  const std::map<const char*, int>& Extensions() const { return extensions_; }

private:
  void RegisterObjectMgrs(const std::wstring& folder);
  void RegisterFileFormats(const std::wstring& folder);

  twApp* app_;
  std::map<int, twObjectMgr*> object_mgrs_;
  std::map<int, twFileIO*> importers_;
  std::map<int, twFileIO*> exporters_;
  std::map<const char*, int> extensions_;
};
