#pragma once
// An analytic sphere: its frame read as a twSphere3d, plus longitude and
// latitude ranges that are only kept.  Its mesh is made once and handed
// out again while it lives (the panorama asks for it on every entry); a
// mesh deleted meanwhile is made anew rather than answered as a dead index.

#include "twAnalyticObjectAdaptor.h"
#include "twAnalyticSphere.h"

class twAnalyticSphereImpl : public twAnalyticObjectAdaptor, public virtual twAnalyticSphere {
public:
  twAnalyticSphereImpl(twApp* app, uint32_t owner_type_code, uint32_t kind)
      : twAnalyticObjectAdaptor(app, owner_type_code, kind)
  {
  }

  int CreateMesh() override;
  twSphere3d& GetSphere3d(twSphere3d& out) override;
  twSphere3f& GetSphere3f(twSphere3f& out) override;
  void SetSphere3d(const twSphere3d& sphere) override;
  void SetSphere3f(const twSphere3f& sphere) override;
  void SetLongitudeRange(float start, float end) override;
  void GetLongitudeRange(float* start, float* end) override;
  void SetLatitudeRange(float start, float end) override;
  void GetLatitudeRange(float* start, float* end) override;

  // The index of the mesh made by the last tessellation, -1 before one.
  int GetMeshId() const { return mesh_id_; }

private:
  bool MeshAlive(int index);

  int mesh_id_ = -1;
  float longitude_start_ = 0.0f;
  float longitude_end_ = 360.0f;
  float latitude_start_ = 0.0f;
  float latitude_end_ = 180.0f;
};
