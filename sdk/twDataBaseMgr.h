#pragma once
// The database manager: the one place where every object manager is found
// (by type code or through a typed getter), with the file-format registries,
// the import and export request records, object groups, scene-wide
// operations over all managers and the services on picked surface points.
// Modules and hosts reach it through twApp::GetDataBaseMgr; the operation
// order is shared by all of them.
//
// It owns no scene object.  Typed getters answer null for a manager that no
// module registered, and every caller tests the result.  Surface points are
// ConstrainedPoint records (kind byte, object index, element and position
// words); mesh, point-set and curve indices in them are indices inside their
// manager, not object ids.
//
// Other names callers use for the surface-point services:
//   GetPickColor(p, rgba, source, 0)       -> GetSurfacePointColor(p, rgba, 0, 0)
//   GetPickNormal(p, n, 1)                 -> GetSurfacePointNormal(p, n, false)
//   GetPickNormalEx(p, n, 2)               -> GetSurfacePointNormal(p, n, false)
//   GetPickTexCoord(p, uv, 1, 1, 0)        -> GetSurfacePointUV(p, uv, true, true, 0)

#include "twBox.h"

#include <set>

class twApp;
class twObjectMgr;
class twPointMgr;
class twCurveMgr;
class twSurfaceMgr;
class twPatchMgr;
class twMarkerMgr;
class twCompSurfaceMgr;
class tw2DImageMgr;
class twAnalyticSurfaceMgr;
class twSolidMgr;
class twVolumeMgr;
class twPlanarPolyLineMgr;
struct twImportExportData;
struct ConstrainedPoint;

class twDataBaseMgr {
public:
  // Start-up call of the application object; the argument is not used.
  virtual void Start(int unused) = 0;
  // Always true once constructed, so the timer runs Update on every tick.
  virtual bool HasPendingWork() = 0;
  // The registered manager's type name; "Unknown object mgr" otherwise.
  virtual const wchar_t* GetObjectMgrName(int typeCode) = 0;
  // Exact lookup by type code (a full object id finds nothing).
  virtual twObjectMgr* GetObjectMgr(int typeCode) = 0;
  virtual twPointMgr* GetPointMgr() = 0;
  virtual twCurveMgr* GetCurveMgr() = 0;
  virtual twSurfaceMgr* GetSurfaceMgr() = 0;
  virtual twPatchMgr* GetPatchMgr() = 0;
  virtual twMarkerMgr* GetMarkerMgr() = 0;
  virtual twCompSurfaceMgr* GetCompSurfaceMgr() = 0;
  virtual tw2DImageMgr* Get2DImageMgr() = 0;
  virtual twAnalyticSurfaceMgr* GetAnalyticSurfaceMgr() = 0;
  virtual twSolidMgr* GetSolidMgr() = 0;
  virtual twVolumeMgr* GetVolumeMgr() = 0;
  virtual twPlanarPolyLineMgr* GetPlanarPolyLineMgr() = 0;

  // The scene box over the managers (mode and boxKind as for
  // twObjectMgr::GetBoundingBox); analytic primitives count only when
  // nothing else contributes.
  virtual twBox3f GetBoundingBox(int mode, int boxKind) = 0;
  // Mode 0: one manager by type code; 1: the objects of the active
  // alignment view; 8: the visible meshes in world space.
  virtual twBox3f GetBoundingBoxEx(int mode, int typeCode, int managerMode, int boxKind) = 0;

  // Object groups: sets of integers under negative ids.
  // First unused id counting down from -100; it is not reserved.
  virtual int NewGroupId() = 0;
  // The member set, created empty when absent.
  virtual std::set<int>* GetGroup(int groupId) = 0;
  virtual bool HasGroup(int groupId) = 0;
  virtual int GetNumGroups() = 0;
  // Ascending walk over the group ids; -1 and false at the end.
  virtual bool GetFirstGroupId(int* groupId) = 0;
  virtual bool GetNextGroupId(int* groupId) = 0;
  virtual bool DeleteGroup(int groupId) = 0;
  virtual void AddToGroup(int groupId, int member) = 0;
  // As GetGroup; the second argument is not used.
  virtual std::set<int>* GetGroupEx(int groupId, int unused) = 0;

  // Sets an element flag bit on the faces that a surface point touches.
  virtual void SetFaceFlagAtPoint(const ConstrainedPoint* p, int bit) = 0;
  // twObjectMgr::Update on the surface, curve, composite-surface, patch and
  // marker managers; the argument is not used.
  virtual void UpdateManagers(int unused) = 0;
  // Before a mesh's topology is edited: whatever depends on the object
  // (markers, curves, patches, composite surfaces, constrained meshes) lets
  // go of it; -1 for every object.
  virtual void PrepareTopologyChange(int objectIndex) = 0;
  // Compacts every mesh: deleted vertices and faces go, indices renumber.
  virtual void PackMeshes(int arg) = 0;
  // Passes over the patch manager, which no module of this system supplies.
  virtual void UpdatePatchItems(int arg) = 0;
  virtual int PatchCommand1(int a, int b, int c) = 0;
  virtual int PatchCommand2(int a) = 0;
  virtual int PatchCommand3(int a) = 0;
  virtual void UpdatePatchesOfCurves(int objectIndex) = 0;

  // Surface points.
  // Whether the point still names a live object and element.
  virtual bool IsSurfacePointValid(const ConstrainedPoint* p) = 0;
  // Follows the mesh link or curve mapping of the point's object index.
  virtual bool MapSurfacePointObject(ConstrainedPoint* p) = 0;
  // Turns the point into an explicit position (kind 0).
  virtual bool MakeSurfacePointExplicit(ConstrainedPoint* p, bool applyTransform) = 0;
  // posAttr 1 reads a mesh's second position attribute.
  virtual bool GetPickPosition(const ConstrainedPoint* p, float out[3], int posAttr, bool applyTransform) = 0;
  // Interpolated and normalised / the vertex normals summed, not normalised.
  virtual bool GetSurfacePointNormal(const ConstrainedPoint* p, float out[3], bool applyTransform) = 0;
  virtual bool GetSurfacePointNormalSum(const ConstrainedPoint* p, float out[3], bool applyTransform) = 0;
  // Texture coordinates and colour at a point of a mesh.
  virtual bool GetSurfacePointUV2(const ConstrainedPoint* p, float uv[2], int layer) = 0;
  virtual bool GetSurfacePointUV(const ConstrainedPoint* p, float uv[2], bool primary, bool checkLayerMask,
                                 int layer) = 0;
  // The UVs of three points (p[0..2]) with the seam of the 0..1 range fixed.
  virtual bool GetTriangleUVs(const ConstrainedPoint* p, float uv[6], bool primary, bool checkLayerMask,
                              int layer) = 0;
  virtual bool GetSurfacePointColor(const ConstrainedPoint* p, unsigned char rgba[4], int source, int layer) = 0;
  // Normal averaged over the given number of rings around the point.
  virtual bool GetSurfacePointAreaNormal(const ConstrainedPoint* p, int rings, float out[3],
                                         bool applyTransform) = 0;
  // The point at fraction t from a to b, on the element they share.
  virtual ConstrainedPoint InterpolateSurfacePoints(const ConstrainedPoint& a, const ConstrainedPoint& b,
                                                    float t) = 0;
  // The faces the point touches; the set is reused by the next call.
  virtual const std::set<int>* GetFacesAtSurfacePoint(const ConstrainedPoint* p) = 0;

  // Entry i mod 27 of the shared default colour table (RGBA); read only.
  virtual const float* GetDefaultColor(int i) = 0;
  // Running numbers on every live point and vertex (element attribute 12),
  // so that model-file records can refer to points by number.
  virtual void NumberAllElements() = 0;
  virtual void ClearElementNumbers() = 0;
  // Replaces the element indices of a point by their running numbers.
  virtual void NumberSurfacePoint(ConstrainedPoint* p) = 0;

  // Selection states of every manager under an application state id.
  virtual void SaveState(int stateId) = 0;
  virtual void SetState(int stateId) = 0;
  virtual void DeleteState(int stateId) = 0;
  // Empties the scene; registries and request records stay.
  virtual void Clear() = 0;

  // Starts loading a native model file on a worker thread.
  virtual bool LoadFile(const wchar_t* path) = 0;
  // The two request records that hosts fill in place.
  virtual twImportExportData* GetImportData() = 0;
  virtual twImportExportData* GetExportData() = 0;
  // Starts an import on a worker thread; a null request imports the files
  // queued by AddImportFile.
  virtual bool ImportFile(twImportExportData* request, int flag) = 0;
  virtual bool AddImportFile(twImportExportData* request) = 0;
  // Parts of the path last given to LoadFile; null when none.
  virtual const wchar_t* GetLoadedFolder() = 0;
  virtual const wchar_t* GetLoadedBaseName() = 0;
  virtual const wchar_t* GetLoadedExtension() = 0;
  // Per-tick housekeeping of the file worker thread and the pending list.
  virtual bool Update() = 0;

  // The destructor stands between Update and GetFileTypeFromExtension in
  // the shared order.
  virtual ~twDataBaseMgr() = default;

  // File-type id of the path's extension; 0 when no one registered it.
  virtual int GetFileTypeFromExtension(const wchar_t* path) = 0;
};
