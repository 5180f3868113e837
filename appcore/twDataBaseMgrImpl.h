#pragma once
// The kernel's database manager.  Its constructor registers the object
// managers, the file-format handlers and the file extensions that the
// modules of Plugins, FileIO and Scanners offer; a later module's object
// manager or handler replaces an earlier one under the same key.

#include "twDataBaseMgr.h"
#include "twFileIO.h"
#include "twObjectMgr.h"
#include "twImportExportData.h"
#include "twPluginObjects.h"
#include "twSurfacePointServices.h"

#include <atomic>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

class twComplexObject;
class twFileIO;

// The passes over managers whose interfaces no module offers yet answer
// neutrally.  The surface-point services are twSurfacePointServices'.
class twDataBaseMgrImpl : public twDataBaseMgr {
public:
  // An empty plug-in folder (no root found) registers nothing but the
  // native file types.
  twDataBaseMgrImpl(twApp* app, const std::wstring& pluginFolder);
  // Waits for a running import: its thread uses this manager to the end.
  ~twDataBaseMgrImpl() override;
  // Waits for the file worker of the last import, if there is one.
  void JoinImport();
  // Joins the file workers that have ended (the caller has waited for them).
  void JoinFinishedWorkers();
  // Whether the last load or import, once ended, read every file it was
  // given (LoadFile and ImportFile only answer that they started).
  bool LastRunRead() const { return last_run_read_; }
  twDataBaseMgrImpl(const twDataBaseMgrImpl&) = delete;
  twDataBaseMgrImpl& operator=(const twDataBaseMgrImpl&) = delete;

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
  // The same with the native type already chosen (an export names it in
  // its request, whatever the path's extension says).
  bool SaveModelFile(const std::wstring& path, int fileType);
  twFileIO* FindImportFileIO(int fileType) const;
  twFileIO* FindExportFileIO(int fileType) const;

  const std::map<int, twObjectMgr*>& ObjectMgrs() const { return object_mgrs_; }
  const std::map<int, twFileIO*>& Importers() const { return importers_; }
  const std::map<int, twFileIO*>& Exporters() const { return exporters_; }
  // Keyed by the modules' own extension texts, so the same text from two
  // modules is two entries; the native texts are not among them.
  const std::map<const char*, int>& Extensions() const { return extensions_; }

private:
  void RegisterObjectMgrs(const std::wstring& folder);
  void RegisterFileFormats(const std::wstring& folder);
  void RegisterExtension(const char* text, int fileType);
  // Grows box by the eight corners of the object's box of that kind, each
  // moved by the object's transform of the same kind.
  static void AddTransformedCorners(twBox3f& box, twComplexObject* object, int boxKind);

  // Looks the type code up once it is registered and keeps the answer.
  template <class Manager>
  Manager* Typed(Manager*& cache, int typeCode);

  // Runs every request of one import in order; the requests are the run's
  // own, so the host may refill its record meanwhile.
  void RunImport(const std::vector<twImportExportData>& requests);
  // True when the request's file was read.
  bool ImportOne(const twImportExportData& request);
  // The objects of every manager, to tell whether a load brought any in.
  int CountObjects();
  // Ends a load or import run: the answer for the host, and the cameras'
  // fit and the modified flag only when the scene gained objects (a file
  // that brought nothing in leaves the model and the views unchanged).
  void FinishRun(bool read, int objectsBefore);
  // The busy lock of the application, which tells the host that a file
  // worker runs; absent when the application is not the kernel's own.
  void LockBusy();
  void UnlockBusy();

  twApp* app_;
  // Declared first, so deleted last: every registry below only points here.
  twPluginObjects<twObjectMgr> owned_mgrs_;
  twPluginObjects<twFileIO> owned_handlers_;
  std::map<int, twObjectMgr*> object_mgrs_;
  std::map<int, twFileIO*> importers_;
  std::map<int, twFileIO*> exporters_;
  std::map<const char*, int> extensions_;
  // The upper-case extension texts, first registration winning; the
  // lookup goes by text so that its answer does not depend on where a
  // module keeps its strings.
  std::map<std::string, int> extension_types_;

  twPointMgr* point_mgr_ = nullptr;
  twCurveMgr* curve_mgr_ = nullptr;
  twSurfaceMgr* surface_mgr_ = nullptr;
  twMarkerMgr* marker_mgr_ = nullptr;
  twCompSurfaceMgr* comp_surface_mgr_ = nullptr;
  twPatchMgr* patch_mgr_ = nullptr;
  tw2DImageMgr* image_mgr_ = nullptr;
  twAnalyticSurfaceMgr* analytic_mgr_ = nullptr;

  twSurfacePointServices surface_points_{*this};
  twBox3f scene_box_;
  std::map<int, std::set<int>> groups_;
  twImportExportData import_data_;
  twImportExportData export_data_;
  // Files queued by AddImportFile for the next import without a request.
  std::vector<twImportExportData> queued_imports_;

  std::thread import_thread_;
  // Whether every file of the last load or import was read; the host reads
  // it once the run has ended.
  std::atomic<bool> last_run_read_{false};
  std::atomic<bool> import_running_{false};
  std::atomic<bool> import_done_{false};

  // --- Native model file: the load worker -----------------------------------
  // The worker takes the busy lock before LoadFile returns (`holding`), so
  // whoever waits for the lock waits for the whole load.
  void LoadWorker(std::wstring path, int fileType, std::promise<void> holding);
  std::wstring loaded_path_;
  std::wstring loaded_folder_;
  std::wstring loaded_base_name_;
  std::wstring loaded_extension_;
  std::atomic<bool> load_running_{false};
  std::atomic<bool> load_done_{false};
  // Last member: joined on destruction before anything the worker uses goes.
  std::jthread load_thread_;
};
