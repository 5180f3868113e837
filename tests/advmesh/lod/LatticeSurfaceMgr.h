/*
 * Records composite-surface calls in memory so that a test can compare them afterwards.
 * CreateLatticeSurface opens a record in a map keyed by surface index, SetLatticeSize allocates
 * its lattice, and SetLatticePoint fills that lattice, so the size has to come before the points.
 * The other setters store their arguments in the same record. The map is emptied by Clear, while
 * the count of clears lives outside it and keeps growing.
 */
#pragma once
// The composite-surface manager of the level-of-detail tests (no module of
// the program offers one), registered under 0x14000000 by the test module
// twLODTestSurfaces: it keeps what the quick level of detail's patch step
// hands it, one record per surface, and how often it was cleared.  The
// test program reaches it through the module's export LODTestSurfaces and
// reads only the inline members below.

#include "twCompSurfaceMgr.h"
#include "twNeutralObjectMgr.h"
#include "twVec3.h"

#include <map>
#include <vector>

class LatticeSurfaceMgr : public twNeutralObjectMgr, public twCompSurfaceMgr {
public:
  struct Surface {
    int kind = 0;
    // Stays -2 until SetConstraintMeshId is called.
    int constraintMesh = -2;
    int rows = 0, columns = 0;
    std::vector<twVec3f> points;
    // Parallel to points: tells a cell set to the origin from one that was not set.
    std::vector<bool> written;
    int latticeOption = -1;
    int firstOption = -1, secondOption = -1;
    bool flag0 = false, flag0Notified = false;
    int idListCalls = 0;
    int idValue = -1;
    std::vector<int> counts;
  };

  std::map<int, Surface> surfaces;
  int clears = 0;

  // --- The manager --------------------------------------------------------------------------
  void SetApp(twApp* app) override { app_ = app; }
  twApp* GetApp() override { return app_; }
  void SetTypeCode(int code) override { typeCode_ = code; }
  int GetTypeCode() override { return typeCode_; }
  const wchar_t* GetTypeName() override { return L"CompSurface"; }
  void Clear() override
  {
    surfaces.clear();
    ++clears;
  }
  // One past the highest key, so gaps are not refilled: keys 1, 2 and 5 give 6. Nothing is
  // reserved; a second call before a create returns the same index.
  int GetNewObjectIndex() override { return surfaces.empty() ? 1 : surfaces.rbegin()->first + 1; }
  bool HasObject(int index) override { return surfaces.count(index) != 0; }
  int GetNumObjects() override { return int(surfaces.size()); }

  bool IsSurfaceMember(int, int) override { return false; }
  bool GetGridSize(int, int*, int*) override { return false; }
  bool GetGridCell(int, int, int*, int*) override { return false; }
  int GetGridVertex(int, int, int) override { return -1; }
  bool IsGridBoundary(int, int, int) override { return false; }
  bool SetGridPoint(int, int, int, const ConstrainedPoint&) override { return false; }
  bool MoveGridPoint(int, int, int, const ConstrainedPoint&, float, int) override { return false; }

  bool CreateLatticeSurface(int surface, int kind) override
  {
    // A taken index is refused and its record left untouched.
    if (surfaces.count(surface))
      return false;
    surfaces[surface].kind = kind;
    return true;
  }
  // Like the setters below, this indexes the map with [], which adds a default record when the
  // surface was not created first.
  void SetConstraintMeshId(int surface, int mesh) override { surfaces[surface].constraintMesh = mesh; }
  bool SetLatticeSize(int surface, int rows, int columns) override
  {
    Surface& s = surfaces[surface];
    s.rows = rows;
    s.columns = columns;
    // Sizing again discards earlier points and their written marks.
    s.points.assign(size_t(rows) * size_t(columns), twVec3f(0.0f, 0.0f, 0.0f));
    s.written.assign(s.points.size(), false);
    return true;
  }
  void SetLatticePoint(int surface, int row, int column, const twVec3f& p) override
  {
    Surface& s = surfaces[surface];
    // Without the column check, a column past the end would land in the next row. Before
    // SetLatticeSize both sizes are 0, so every point is dropped.
    if (row < 0 || column < 0 || row >= s.rows || column >= s.columns)
      return;
    // Row by row: with 5 columns, row 2, column 1 is element 11.
    s.points[size_t(row) * size_t(s.columns) + size_t(column)] = p;
    s.written[size_t(row) * size_t(s.columns) + size_t(column)] = true;
  }
  void SetLatticeOption(int surface, int value) override { surfaces[surface].latticeOption = value; }
  void SetSurfaceOptions(int surface, int first, int second) override
  {
    surfaces[surface].firstOption = first;
    surfaces[surface].secondOption = second;
  }
  void SetSurfaceFlag0(int surface, bool on, bool notify) override
  {
    surfaces[surface].flag0 = on;
    surfaces[surface].flag0Notified = notify;
  }
  void SetSubObjectIds(int surface, const std::vector<int>& ids, int value) override
  {
    Surface& s = surfaces[surface];
    // One number shows both count and kind: 1 means a single call with an empty list, while any
    // non-empty list adds 100.
    s.idListCalls += ids.empty() ? 1 : 100;
    s.idValue = value;
  }
  // Appended, not overwritten, so repeated calls stay visible in order.
  void SetSubObjectCount(int surface, int count) override { surfaces[surface].counts.push_back(count); }

private:
  twApp* app_ = nullptr;
  int typeCode_ = 0x14000000;
};
