#pragma once
// The one implementation of twAnalyticObject, shared by the five kinds of
// primitive.  Every kind keeps its geometry in one plane frame and reads
// it its own way; the frame-copy operations of the flat kinds (plane,
// disk, trapezoid) and of the cylinder and sphere are built here once.
// Nothing is normalised or validated on the way in or out: the frame holds
// exactly what was set.

#include "twAnalyticObject.h"
#include "twAppearanceAdaptor.h"
#include "twBasicObjectAdaptor.h"
#include "twPlane3d.h"

class twPlane3f;

class twAnalyticObjectAdaptor : public twBasicObjectAdaptor, public virtual twAnalyticObject {
public:
  static constexpr int kDefaultResolution = 64;

  twAnalyticObjectAdaptor(twApp* app, uint32_t owner_type_code, uint32_t kind);
  ~twAnalyticObjectAdaptor() override = default;
  twAnalyticObjectAdaptor(const twAnalyticObjectAdaptor&) = delete;
  twAnalyticObjectAdaptor& operator=(const twAnalyticObjectAdaptor&) = delete;

  const twVec3d& SetOrigin(const twVec3d& origin) override;
  void SetUAxis(const twVec3d& u) override { frame_.uAxis = u; }
  void SetVAxis(const twVec3d& v) override { frame_.vAxis = v; }
  void SetNormal(const twVec3d& n) override { frame_.normal = n; }
  twVec3d* GetOrigin() override { return &frame_.origin; }
  twVec3d* GetUAxis() override { return &frame_.uAxis; }
  twVec3d* GetVAxis() override { return &frame_.vAxis; }
  twVec3d* GetNormal() override { return &frame_.normal; }
  twAppearance* GetAppearance() override { return &appearance_; }
  twAppearance* GetAppearanceEx() override { return &appearance_; }
  void SetReversed(bool on) override { reversed_ = on; }
  bool IsReversed() override { return reversed_; }
  void SetUserFlag(bool on) override { user_flag_ = on; }
  bool GetUserFlag() override { return user_flag_; }
  void SetResolution(int u, int v) override;
  void GetResolution(int* u, int* v) override;
  // Disks and trapezoids have no tessellation.
  int CreateMesh() override { return -1; }
  int GetStatus() override { return 0; }
  void Hook18(int) override {}
  void Hook19(int) override {}
  int* GetDefaultValue() override;

  // A caller's integer, -1 at creation.
  virtual void SetTag(int tag) { tag_ = tag; }
  virtual int GetTag() { return tag_; }

  // The frame as stored, for the module's own code.
  const twPlane3d& Frame() const { return frame_; }

protected:
  // Copies of the frame out and in, member by member; the float forms
  // convert every member.  A shape derived from the plane (cylinder,
  // sphere) passes through its plane part.
  twPlane3d& CopyFrameTo(twPlane3d& out) const;
  twPlane3f& CopyFrameTo(twPlane3f& out) const;
  void CopyFrameFrom(const twPlane3d& in);
  void CopyFrameFrom(const twPlane3f& in);

private:
  int tag_ = -1;
  bool reversed_ = false;
  bool user_flag_ = false;
  int resolution_u_ = kDefaultResolution;
  int resolution_v_ = kDefaultResolution;
  twPlane3d frame_;
  twAppearanceAdaptor appearance_;
};
