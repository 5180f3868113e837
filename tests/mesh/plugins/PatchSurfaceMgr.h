#pragma once
// The composite-surface manager of the patch tools' tests (no module of
// the program offers one), registered by the module twPatchToolTest under
// 0x14000000.  A test adds surfaces: each has an object kind (for Ctrl+A's
// filter), the mesh that shows it (a mesh of kind 0x18000000 | surface,
// picked on layer 3), optionally a NURBS representation (PlaneNURBS) and
// the counts its patch grid reports.  Selection, visibility, appearance
// updates and walks are noted in the journal.
//
// The test program reaches it through the module's export
// PatchToolTestSurfaces and uses only its virtual operations and the inline
// members below.

#include "PatchJournal.h"
#include "PlaneNURBS.h"
#include "twCompSurfaceMgr.h"
#include "twNeutralObjectMgr.h"

#include <array>
#include <list>
#include <map>
#include <memory>
#include <mutex>

class PatchSurfaceMgr : public twNeutralObjectMgr, public twCompSurfaceMgr {
public:
  struct Surface {
    int kind = 0x14000000;
    int meshIndex = -1;
    bool visible = true;
    std::unique_ptr<PlaneNURBS> nurbs;
    bool hasGrid = false;
    std::array<int, 6> statistics{};
    int countU = 0, countV = 0;
  };

  explicit PatchSurfaceMgr(PatchJournal* journal) : journal_(journal) {}

  // --- Test side ----------------------------------------------------------------------------
  Surface& Add(int surface)
  {
    std::lock_guard lock(mutex_);
    return surfaces_[surface];
  }
  PlaneNURBS* NURBS(int surface)
  {
    std::lock_guard lock(mutex_);
    const auto it = surfaces_.find(surface);
    return it == surfaces_.end() ? nullptr : it->second.nurbs.get();
  }
  bool IsVisible(int surface)
  {
    std::lock_guard lock(mutex_);
    const auto it = surfaces_.find(surface);
    return it != surfaces_.end() && it->second.visible;
  }
  std::list<int> Selected()
  {
    std::lock_guard lock(mutex_);
    return selection_;
  }

  // --- The manager --------------------------------------------------------------------------
  void SetApp(twApp* app) override { app_ = app; }
  twApp* GetApp() override { return app_; }
  void SetTypeCode(int code) override { typeCode_ = code; }
  int GetTypeCode() override { return typeCode_; }
  const wchar_t* GetTypeName() override { return L"CompSurface"; }
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return true; }
  bool HasObject(int index) override;
  int GetNumObjects() override;
  bool GetFirstObjectIndex(int* index) override;
  bool GetNextObjectIndex(int* index) override;
  int GetObjectKind(int index) override;
  std::list<int>* GetSelectionList() override { return &selection_; }
  void SelectObject(int index, bool notify) override;
  void UnselectObject(int index, bool notify) override;
  bool IsObjectSelected(int index) override;
  void SelectAllObjects(int typeFilter, bool visibleOnly) override;
  void InvertSelection(int typeFilter, bool visibleOnly) override;
  void ClearSelection() override;
  bool IsActiveObject(int index) override { return GetActiveObjectIndex() == index; }
  int GetActiveObjectIndex() override { return selection_.empty() ? -1 : selection_.back(); }

  bool IsSurfaceMember(int surface, int meshIndex) override;
  bool GetGridSize(int, int*, int*) override { return false; }
  bool GetGridCell(int, int, int*, int*) override { return false; }
  int GetGridVertex(int, int, int) override { return -1; }
  bool IsGridBoundary(int, int, int) override { return false; }
  bool SetGridPoint(int, int, int, const ConstrainedPoint&) override { return false; }
  bool MoveGridPoint(int, int, int, const ConstrainedPoint&, float, int) override { return false; }

  twNURBSSurface* GetNURBSSurface(int surface) override { return NURBS(surface); }
  void UpdateAppearance(int surface) override;
  void SetSurfaceVisible(int surface, bool visible, bool notify) override;
  void ApplyCompSurfaceFunc(twCompSurfaceFunc* func, int walkMode, int kind, bool respectFilter) override;
  bool GetPatchGridStatistics(int surface, int counts[6]) override;
  bool GetPatchGridCounts(int surface, int* countU, int* countV) override;

private:
  bool Matches(int kind, int typeFilter) const;

  PatchJournal* journal_;
  std::recursive_mutex mutex_;
  twApp* app_ = nullptr;
  int typeCode_ = 0;
  std::map<int, Surface> surfaces_;
  std::list<int> selection_;
};
