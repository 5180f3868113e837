#pragma once
// The composite-surface manager: surfaces patched together from meshes, an
// object manager under type code 0x14000000.  No module of this system
// registers one, so twDataBaseMgr::GetCompSurfaceMgr answers null and the
// steps that read or edit composite surfaces do nothing; an implementation
// in its place keeps the calls declared here.
//
// A composite surface is addressed by its object index in the manager.  Its
// grid is a mesh of kind 0x19000000 whose sub-kind is that index: R rows by
// C columns of grid points, each a vertex of that mesh.  Rows 0 and R - 1
// and columns 0 and C - 1 lie on the surface's boundary curves, numbered by
// side: 3 row 0, 1 row R - 1, 0 column 0, 2 column C - 1.  Targets are
// surface points (ConstrainedPoint) on whatever mesh the caller picked.

#include "ConstrainedPoint.h"
#include "twObjectMgr.h"
#include "twVec3.h"

class twCompSurfaceFunc;
class twNURBSSurface;

#include <vector>

class twCompSurfaceMgr : public virtual twObjectMgr {
public:
  // Whether the composite surface holds the mesh as one of its members
  // (its grid mesh among them); false for an index without a surface.
  virtual bool IsSurfaceMember(int surface, int meshIndex) = 0;

  // The grid's size; false, the outputs untouched, without a grid.
  virtual bool GetGridSize(int surface, int* rows, int* columns) = 0;
  // The grid point a vertex of the grid mesh stands for; false for a
  // vertex that is none.
  virtual bool GetGridCell(int surface, int vertex, int* row, int* column) = 0;
  // The grid mesh's vertex of a grid point; -1 outside the grid.
  virtual int GetGridVertex(int surface, int row, int column) = 0;
  virtual bool IsGridBoundary(int surface, int row, int column) = 0;
  // The grid point becomes the target.
  virtual bool SetGridPoint(int surface, int row, int column, const ConstrainedPoint& target) = 0;
  // One step of the surface's own relaxation of a grid point towards the
  // target, by weight (0 stays, 1 all the way); stepMode chooses how the
  // surface takes the step (the tools pass long flag 0x24001).
  virtual bool MoveGridPoint(int surface, int row, int column, const ConstrainedPoint& target, float weight,
                             int stepMode) = 0;

  // The boundary curve of a side moved towards the target: the curve point
  // at `index` along the side with weights[0], and the points index - k and
  // index + k (k = 1 .. rings, where the side has them) with weights[k];
  // each moved point is written back into the grid.  A manager without
  // boundary curves keeps these defaults, and the caller's step is skipped.
  virtual bool MoveBoundaryCurve(int /*surface*/, int /*side*/, int /*index*/, int /*rings*/,
                                 const float* /*weights*/, const ConstrainedPoint& /*target*/)
  {
    return false;
  }
  // After a boundary move: the surface and every surface sharing that
  // curve brought up to date.
  virtual void UpdateBoundary(int /*surface*/, int /*side*/) {}
  // The curves (objects of the curve manager) that bound the surface; none
  // for a manager without boundary curves.
  virtual std::vector<int> GetBoundaryCurves(int /*surface*/) { return {}; }

  // The surface's NURBS representation; null for a surface without one
  // (or an index without a surface).  The manager keeps it.
  virtual twNURBSSurface* GetNURBSSurface(int /*surface*/) { return nullptr; }
  // The surface's drawn appearance (materials, textures of its meshes)
  // brought up to date.
  virtual void UpdateAppearance(int /*surface*/) {}
  // Shows or hides the surface, with or without the ObjectChanged notice.
  virtual void SetSurfaceVisible(int /*surface*/, bool /*visible*/, bool /*notify*/) {}
  // Calls the functor for the surfaces of the walk: 0 every surface, 1 the
  // selected ones, 2 the others; kind 0 takes both object kinds
  // (0x18000000 and 0x19000000), another kind only its own surfaces.
  // `respectFilter` skips what the traversal filter excludes.
  virtual void ApplyCompSurfaceFunc(twCompSurfaceFunc* /*func*/, int /*walkMode*/, int /*kind*/,
                                    bool /*respectFilter*/)
  {
  }
  // Six counts of the surface's patch grid, in the order of the notices
  // 43 to 48 (patches, rows, columns, grid points, boundary curves,
  // corners); false, the counts untouched, without a patch grid.
  virtual bool GetPatchGridStatistics(int /*surface*/, int /*counts*/[6]) { return false; }
  // The two counts of the grid editor's notices 49 and 50 (grids in u and
  // in v); false without a patch grid.
  virtual bool GetPatchGridCounts(int /*surface*/, int* /*countU*/, int* /*countV*/) { return false; }

  // --- Surfaces over a control lattice --------------------------------------------------------
  // The quick level of detail hands the manager one lattice of vertex
  // positions per quad of a base control mesh, in this order: create, the
  // constraint mesh, the lattice's size and points, its option value (1),
  // the surface's two option values (10, 0), object flag 0 (on, with the
  // notice), then the surface's sub-object gets an empty id list with a
  // value (0) and a count twice (the lattice width one level finer).  What
  // the values mean is the manager's own business.
  //
  // A new surface object under the index (the manager's next free one) and
  // the object kind; false, and the other calls are not made, when the
  // manager makes none.
  virtual bool CreateLatticeSurface(int /*surface*/, int /*kind*/) { return false; }
  // The mesh the lattice's points are constrained to (-1 none).
  virtual void SetConstraintMeshId(int /*surface*/, int /*meshIndex*/) {}
  // rows x columns control points, each (0, 0, 0) until set; false for a
  // size the manager cannot keep.
  virtual bool SetLatticeSize(int /*surface*/, int /*rows*/, int /*columns*/) { return false; }
  virtual void SetLatticePoint(int /*surface*/, int /*row*/, int /*column*/, const twVec3f& /*position*/) {}
  virtual void SetLatticeOption(int /*surface*/, int /*value*/) {}
  virtual void SetSurfaceOptions(int /*surface*/, int /*first*/, int /*second*/) {}
  virtual void SetSurfaceFlag0(int /*surface*/, bool /*on*/, bool /*notify*/) {}
  virtual void SetSubObjectIds(int /*surface*/, const std::vector<int>& /*ids*/, int /*value*/) {}
  virtual void SetSubObjectCount(int /*surface*/, int /*count*/) {}
};
