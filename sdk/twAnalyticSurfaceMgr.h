#pragma once
// The analytic-surface manager: the object manager of the primitives
// (planes, disks, trapezoids, cylinders, spheres) under type code
// 0x1B000000, offered by its own module and reached through
// twDataBaseMgr::GetAnalyticSurfaceMgr, which answers null when no module
// registered it.  Objects are kept by index (the id in messages is
// 0x1B000000 | index); tools use fixed indices for the primitives they edit
// (0x130000, 0x150000 + n and 0x160000 + n for planes; long flag 0x27000
// names the plane being edited, 0x27004 the cylinder, 0x27006 the sphere,
// 0x27008 the primitive whose box clips).
//
// Besides the objects it keeps, per index and independent of them, an
// axis-aligned box, a box-enabled mark and (for planes) an active mark.
// The operation order is shared by every module; names that callers know
// the same operations by follow the slots as inline forwarders.

#include "twBox.h"
#include "twObjectMgr.h"

class twAnalyticObject;
class twAnalyticPlane;
class twAnalyticDisk;
class twAnalyticTrapezoid;
class twAnalyticSphere;
class twAnalyticCylinder;

class twAnalyticSurfaceMgr : public virtual twObjectMgr {
public:
  // The manager's Clear.
  virtual void ClearAll() = 0;
  virtual int Reserved1() = 0;

  // Boxes by index.  An absent box reads as the empty box (float 1e20
  // widened) and is not inserted by the read.
  virtual bool HasBox(int index) = 0;
  virtual void SetBoxEnabled(int index, bool on) = 0;
  virtual bool IsBoxEnabled(int index) = 0;
  // Answers the index.
  virtual int SetBox(int index, twBox3d box) = 0;
  // Answers the number of boxes removed (0 or 1).
  virtual int RemoveBox(int index) = 0;
  virtual twBox3d GetBox(int index) = 0;
  virtual int Reserved8() = 0;

  // The active mark of a plane; a plane's deletion clears it.
  virtual void SetPlaneActive(int index, bool on) = 0;
  // The index holds a plane and carries the active mark.
  virtual bool IsPlaneActive(int index) = 0;

  // Get-or-create by kind.  A plane, disk or trapezoid replaces an object of
  // another kind under the index (the old one is deleted and announced);
  // a sphere or cylinder getter answers null for an index holding another
  // kind.  A new object is named "Plane_%d", "Disk_%d" (trapezoids too),
  // "Sphere_%d" or "Cylinder_%d" with its index and announced with
  // ObjectCreated, then ObjectChanged 1003 with its name.  The Ex slots
  // answer as their twins.
  //
  // SetObject stores any primitive under the index, which becomes the
  // object's index; an object already there is deleted as DeleteObject
  // does.  Answers the index, -1 for a null object.
  virtual bool IsPlane(int index) = 0;
  virtual int SetObject(int index, twAnalyticObject* object) = 0;
  virtual twAnalyticPlane* GetPlane(int index) = 0;
  virtual twAnalyticPlane* GetPlaneEx(int index) = 0;
  virtual bool IsDisk(int index) = 0;
  virtual int SetObject(int index, twAnalyticDisk* disk) = 0;
  virtual twAnalyticDisk* GetDisk(int index) = 0;
  virtual twAnalyticDisk* GetDiskEx(int index) = 0;
  virtual bool IsTrapezoid(int index) = 0;
  virtual int SetObject(int index, twAnalyticTrapezoid* trapezoid) = 0;
  virtual twAnalyticTrapezoid* GetTrapezoid(int index) = 0;
  virtual twAnalyticTrapezoid* GetTrapezoidEx(int index) = 0;
  virtual bool IsSphere(int index) = 0;
  virtual int SetObject(int index, twAnalyticSphere* sphere) = 0;
  virtual twAnalyticSphere* GetSphere(int index) = 0;
  virtual twAnalyticSphere* GetSphereEx(int index) = 0;
  virtual bool IsCylinder(int index) = 0;
  virtual int SetObject(int index, twAnalyticCylinder* cylinder) = 0;
  virtual twAnalyticCylinder* GetCylinder(int index) = 0;
  virtual twAnalyticCylinder* GetCylinderEx(int index) = 0;
  // The test for a further kind; there is none, so always false.
  virtual bool IsOtherKind(int index) = 0;

  // Fixed answers: nothing, 0, 0, false, -1, 0, 0.
  virtual void Reserved32(int) = 0;
  virtual int Reserved33() = 0;
  virtual int Reserved34() = 0;
  virtual bool Reserved35(int) = 0;
  virtual int Reserved36(int, int) = 0;
  virtual int Reserved37() = 0;
  virtual int Reserved38() = 0;

  // One step of an interactive edit (a wheel notch or a key press) of the
  // primitive under the index, chosen by index & 0xFFF00000: 0x100000 a
  // plane, 0x300000 a sphere, 0x4000000 a cylinder; any other index changes
  // nothing.  The step is amount x 0.1 with Shift held, else x 10 with Ctrl
  // held, else x 1.  Moves go along the frame's axes; turns (planes only)
  // are in degrees about an axis through the origin; extent steps (planes
  // only) grow umax or vmax, keeping the selected image's aspect when bool
  // flag 0x19004 is on, and are refused when an extent would not stay above
  // 0.  Answers whether the primitive was written back.
  virtual bool EditStepAlongU(int index, float amount) = 0;
  virtual bool EditStepAlongV(int index, float amount) = 0;
  virtual bool EditStepAlongNormal(int index, float amount) = 0;
  virtual bool EditStepTurnU(int index, float amount) = 0;
  virtual bool EditStepTurnV(int index, float amount) = 0;
  virtual bool EditStepTurnNormal(int index, float amount) = 0;
  virtual bool EditStepExtentU(int index, float amount) = 0;
  virtual bool EditStepExtentV(int index, float amount) = 0;
  virtual bool EditStepExtentVEx(int index, float amount) = 0;
  virtual void Reserved48(int, int) = 0;

  // Other names callers know the operations by.
  bool EditStep1(int index, float amount) { return EditStepAlongU(index, amount); }
  bool EditStep2(int index, float amount) { return EditStepAlongV(index, amount); }
  bool EditStep3(int index, float amount) { return EditStepAlongNormal(index, amount); }
  bool EditStep4(int index, float amount) { return EditStepTurnU(index, amount); }
  bool EditStep5(int index, float amount) { return EditStepTurnV(index, amount); }
  bool EditStep6(int index, float amount) { return EditStepTurnNormal(index, amount); }
  bool EditStep7(int index, float amount) { return EditStepExtentU(index, amount); }
  bool EditStep8(int index, float amount) { return EditStepExtentV(index, amount); }
  void SetActive(int index, bool on) { SetPlaneActive(index, on); }
  bool IsActive(int index) { return IsPlaneActive(index); }
  bool HasPlane(int index) { return IsPlane(index); }
  void SetBoxActive(int index, bool on) { SetBoxEnabled(index, on); }
  bool IsBoxActive(int index) { return IsBoxEnabled(index); }
  int DeleteBox(int index) { return RemoveBox(index); }
  void GetBox(twBox3d* out, int index) { *out = GetBox(index); }
};
