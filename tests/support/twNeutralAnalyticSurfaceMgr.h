/*
 * Describes a manager without primitives, with answers that agree with one another: each kind
 * query says false, and the matching getters return null. Setters and edit steps change nothing,
 * so a test can call them in any order. Only what a double overrides gains state, and related
 * calls then need overriding together, such as IsPlane with GetPlane and GetPlaneEx.
 */
#pragma once
// The analytic-surface operations answered neutrally (no primitive, no box,
// no edit), for test doubles to derive from and override only what a test
// looks at; the object-manager part is the double's own.

#include "twAnalyticSurfaceMgr.h"

// The base is virtual so that a double can join this class with another that also derives
// virtually from twAnalyticSurfaceMgr and still hold a single copy of that interface.
class twNeutralAnalyticSurfaceMgr : public virtual twAnalyticSurfaceMgr {
public:
  void ClearAll() override {}
  int Reserved1() override { return 0; }
  bool HasBox(int) override { return false; }
  void SetBoxEnabled(int, bool) override {}
  bool IsBoxEnabled(int) override { return false; }
  // Echoes the index although no box is kept: after SetBox(3, box) the result is 3, yet HasBox(3)
  // stays false.
  int SetBox(int index, twBox3d) override { return index; }
  int RemoveBox(int) override { return 0; }
  twBox3d GetBox(int) override { return twBox3d(twBox3f()); }
  int Reserved8() override { return -1; }
  void SetPlaneActive(int, bool) override {}
  bool IsPlaneActive(int) override { return false; }
  bool IsPlane(int) override { return false; }
  // SetObject is overloaded on the pointer type. Overriding one overload in a double hides the
  // others for calls through the double's own type, unless it adds a using declaration. A bare
  // nullptr is ambiguous between them, so a null needs a typed pointer.
  int SetObject(int, twAnalyticObject*) override { return -1; }
  twAnalyticPlane* GetPlane(int) override { return nullptr; }
  twAnalyticPlane* GetPlaneEx(int) override { return nullptr; }
  bool IsDisk(int) override { return false; }
  int SetObject(int, twAnalyticDisk*) override { return -1; }
  twAnalyticDisk* GetDisk(int) override { return nullptr; }
  twAnalyticDisk* GetDiskEx(int) override { return nullptr; }
  bool IsTrapezoid(int) override { return false; }
  int SetObject(int, twAnalyticTrapezoid*) override { return -1; }
  twAnalyticTrapezoid* GetTrapezoid(int) override { return nullptr; }
  twAnalyticTrapezoid* GetTrapezoidEx(int) override { return nullptr; }
  bool IsSphere(int) override { return false; }
  int SetObject(int, twAnalyticSphere*) override { return -1; }
  twAnalyticSphere* GetSphere(int) override { return nullptr; }
  twAnalyticSphere* GetSphereEx(int) override { return nullptr; }
  bool IsCylinder(int) override { return false; }
  int SetObject(int, twAnalyticCylinder*) override { return -1; }
  twAnalyticCylinder* GetCylinder(int) override { return nullptr; }
  twAnalyticCylinder* GetCylinderEx(int) override { return nullptr; }
  bool IsOtherKind(int) override { return false; }
  void Reserved32(int) override {}
  int Reserved33() override { return 0; }
  int Reserved34() override { return 0; }
  bool Reserved35(int) override { return false; }
  int Reserved36(int, int) override { return -1; }
  int Reserved37() override { return 0; }
  int Reserved38() override { return 0; }
  // False from the edit steps reports that nothing was edited; the amount is ignored, whatever its
  // sign or size.
  bool EditStepAlongU(int, float) override { return false; }
  bool EditStepAlongV(int, float) override { return false; }
  bool EditStepAlongNormal(int, float) override { return false; }
  bool EditStepTurnU(int, float) override { return false; }
  bool EditStepTurnV(int, float) override { return false; }
  bool EditStepTurnNormal(int, float) override { return false; }
  bool EditStepExtentU(int, float) override { return false; }
  bool EditStepExtentV(int, float) override { return false; }
  bool EditStepExtentVEx(int, float) override { return false; }
  void Reserved48(int, int) override {}
};
