#pragma once
// A composite-surface manager for the tests of the grid dragger: no module
// of the program offers one.  The test module registers it under
// 0x14000000; a test builds a grid mesh of kind 0x19000000 | surface
// itself and hands it over with AddGrid, grid point (row, column) being
// vertex row * columns + column.  Every grid operation the tools call is
// noted in order; the points move plainly (set: onto the target; a step:
// that share of the way to the target; a boundary move: each point along
// the side by its weight times the picked point's way to the target), so a
// test sees both what the tool asked and what it did to the vertices.
//
// The test program reaches it through the module's export MeshToolTestGrids
// and uses only its virtual operations and the inline members below.

#include "ConstrainedPoint.h"
#include "twCompSurfaceMgr.h"
#include "twNeutralObjectMgr.h"

#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class GridSurfaceMgr : public twNeutralObjectMgr, public twCompSurfaceMgr {
public:
  struct Call {
    std::string what;  // "Set", "Move", "Boundary", "Update"
    int surface = -1;
    int row = -1, column = -1;  // the point; for "Boundary" and "Update": side, index along it
    ConstrainedPoint target;
    float weight = 0.0f;
    int stepMode = 0;
    std::vector<float> weights;  // "Boundary"
  };

  // --- Test side ----------------------------------------------------------------------------
  void AddGrid(int surface, int meshIndex, int rows, int columns)
  {
    std::lock_guard lock(mutex_);
    grids_[surface] = {meshIndex, rows, columns};
  }
  // The curves of the curve manager that bound the surface.
  void SetBoundaryCurves(int surface, const std::vector<int>& curves)
  {
    std::lock_guard lock(mutex_);
    boundaries_[surface] = curves;
  }
  void Clear()
  {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }
  std::vector<Call> Calls()
  {
    std::lock_guard lock(mutex_);
    return calls_;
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
  bool HasObject(int index) override;
  int GetNumObjects() override;
  bool GetFirstObjectIndex(int* index) override;
  bool GetNextObjectIndex(int* index) override;
  std::list<int>* GetSelectionList() override { return &selection_; }
  void SelectObject(int index, bool notify) override;
  void UnselectObject(int index, bool notify) override;
  bool IsObjectSelected(int index) override;
  void ClearSelection() override;
  int GetActiveObjectIndex() override { return selection_.empty() ? -1 : selection_.back(); }
  // Nothing of its own goes into a model file; a save must not stop here.
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return true; }

  std::vector<int> GetBoundaryCurves(int surface) override;
  bool IsSurfaceMember(int surface, int meshIndex) override;
  bool GetGridSize(int surface, int* rows, int* columns) override;
  bool GetGridCell(int surface, int vertex, int* row, int* column) override;
  int GetGridVertex(int surface, int row, int column) override;
  bool IsGridBoundary(int surface, int row, int column) override;
  bool SetGridPoint(int surface, int row, int column, const ConstrainedPoint& target) override;
  bool MoveGridPoint(int surface, int row, int column, const ConstrainedPoint& target, float weight,
                     int stepMode) override;
  bool MoveBoundaryCurve(int surface, int side, int index, int rings, const float* weights,
                         const ConstrainedPoint& target) override;
  void UpdateBoundary(int surface, int side) override;

private:
  struct Grid {
    int meshIndex = -1;
    int rows = 0, columns = 0;
  };
  const Grid* Find(int surface) const;
  // Moves the grid vertex `share` of the way to the target's position.
  bool Pull(const Grid& grid, int row, int column, const twVec3f& to, float share);
  bool TargetPosition(const ConstrainedPoint& target, twVec3f& out);
  twVec3f PointOf(const Grid& grid, int row, int column);

  std::mutex mutex_;
  twApp* app_ = nullptr;
  int typeCode_ = 0;
  std::map<int, Grid> grids_;
  std::map<int, std::vector<int>> boundaries_;
  std::list<int> selection_;
  std::vector<Call> calls_;
};
