#pragma once
// An analytic primitive of the analytic-surface module (plane, disk,
// trapezoid, cylinder, sphere): a scene object that carries one
// double-precision plane frame (origin, normal, u and v axes, six extents,
// three symmetric flags), a two-sided material, a tessellation resolution
// and a few flags.  Each kind reads the frame its own way (a disk's radius
// is umax, a cylinder's radii umax and vmax, a sphere's semi-axes umax,
// vmax, wmax).  Only the module creates them; every other module reaches
// them through these interfaces, so the operation order is shared.

#include "twBasicObject.h"
#include "twVec3.h"

class twAppearance;

class twAnalyticObject : public virtual twBasicObject {
public:
  // The frame vectors are stored as given: nothing is normalised.
  virtual const twVec3d& SetOrigin(const twVec3d& origin) = 0;
  virtual void SetUAxis(const twVec3d& u) = 0;
  virtual void SetVAxis(const twVec3d& v) = 0;
  virtual void SetNormal(const twVec3d& n) = 0;
  // Pointers into the object's own frame.
  virtual twVec3d* GetOrigin() = 0;
  virtual twVec3d* GetUAxis() = 0;
  virtual twVec3d* GetVAxis() = 0;
  virtual twVec3d* GetNormal() = 0;
  // The embedded material (both slots answer the same one).
  virtual twAppearance* GetAppearance() = 0;
  virtual twAppearance* GetAppearanceEx() = 0;
  // A reversed sphere is tessellated inside out (seen from within); the
  // flag means nothing to the other kinds.
  virtual void SetReversed(bool on) = 0;
  virtual bool IsReversed() = 0;
  // Kept for the caller; the module never reads it.
  virtual void SetUserFlag(bool on) = 0;
  virtual bool GetUserFlag() = 0;
  // Cells of the tessellation along the first parameter (around a
  // cylinder or a sphere's axis, along u of a plane) and the second.
  virtual void SetResolution(int u, int v) = 0;
  virtual void GetResolution(int* u, int* v) = 0;
  // Tessellates the primitive into a new triangle mesh and answers its
  // index, -1 when nothing was made (always for disks and trapezoids).  A
  // sphere makes its mesh once and answers the same index while that mesh
  // lives.
  virtual int CreateMesh() = 0;
  // Always 0.
  virtual int GetStatus() = 0;
  virtual void Hook18(int) = 0;
  virtual void Hook19(int) = 0;
  // One module-wide value, 255.
  virtual int* GetDefaultValue() = 0;

  // Other names callers know the operations by.
  int Tessellate() { return CreateMesh(); }
};
