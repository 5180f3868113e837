/*
 * Hands out one default plane frame and one appearance, and drops most of what it is told. The
 * setters store nothing, so a value set is not read back. The pointer getters, GetPlane3d and
 * GetPlane3f share frame_, so a write through a returned pointer shows up in the copies as well.
 */
#pragma once
// An analytic plane that answers every operation neutrally: the default
// frame, no tessellation, the basic-object part of the shared adaptor.
// Test doubles derive from it and override only what a test looks at.

#include "twAnalyticPlane.h"
#include "twAppearanceAdaptor.h"
#include "twBasicObjectAdaptor.h"
#include "twPlane3d.h"
#include "twPlane3f.h"

class twNeutralAnalyticPlane : public twBasicObjectAdaptor, public virtual twAnalyticPlane {
public:
  twNeutralAnalyticPlane() : twBasicObjectAdaptor(nullptr, 0x1B000000, 0x1B000000) {}

  // Returns the argument itself, not frame_.origin: the reference lives only as long as the
  // caller's vector, and GetOrigin keeps its old answer.
  const twVec3d& SetOrigin(const twVec3d& origin) override { return origin; }
  void SetUAxis(const twVec3d&) override {}
  void SetVAxis(const twVec3d&) override {}
  void SetNormal(const twVec3d&) override {}
  twVec3d* GetOrigin() override { return &frame_.origin; }
  twVec3d* GetUAxis() override { return &frame_.uAxis; }
  twVec3d* GetVAxis() override { return &frame_.vAxis; }
  twVec3d* GetNormal() override { return &frame_.normal; }
  twAppearance* GetAppearance() override { return &appearance_; }
  twAppearance* GetAppearanceEx() override { return &appearance_; }
  void SetReversed(bool) override {}
  bool IsReversed() override { return false; }
  void SetUserFlag(bool) override {}
  bool GetUserFlag() override { return false; }
  void SetResolution(int, int) override {}
  void GetResolution(int* u, int* v) override
  {
    // Each count is written only if its pointer is given, so a caller may ask for one direction
    // alone.
    if (u)
      *u = 64;
    if (v)
      *v = 64;
  }
  int CreateMesh() override { return -1; }
  int GetStatus() override { return 0; }
  void Hook18(int) override {}
  void Hook19(int) override {}
  // Points at the member, so a value written through it stays for later calls on this object.
  int* GetDefaultValue() override { return &default_value_; }

  twPlane3d& GetPlane3d(twPlane3d& out) override { return out = frame_; }
  twPlane3f& GetPlane3f(twPlane3f& out) override { return out = frame_.ToPlane3f(); }
  void SetPlane3d(const twPlane3d&) override {}
  void SetPlane3f(const twPlane3f&) override {}

private:
  twPlane3d frame_;
  twAppearanceAdaptor appearance_;
  int default_value_ = 255;
};
