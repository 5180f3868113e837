#pragma once
// The triangle-pick task (0x2000): which mesh face lies under a screen
// position of the current view, and the surface point there.
//
// The face comes from the pick picture (twMeshFacePick).  How the point on
// it is found depends on what the view shows (long flag 0x20081):
//   0     the meshes in 3-D: the viewing ray meets the face's triangle; when
//         it misses (the picture is a frame old) a walk over the surface
//         from the face's centre looks for the face the ray does meet.  A
//         mesh is met where its placement puts it: the ray is carried into
//         its stored coordinates, and the point and normal found there are
//         reported placed;
//   5, 6  UV layout A or B flat in z = 0: the ray meets the face's flat
//         triangle of corner UV points;
//   else  nothing beyond the pick, and the task answers false.
// On request it adds the texture coordinates and colours at the point and
// the vertex (in a layout the UV point) nearest to the position on the
// screen, among the face's corners and the vertices five rings around them.
//
// Execute answers false when nothing could be picked and otherwise the
// record's hit byte.  The task changes nothing but the record.

#include "twTaskAdaptor.h"

struct ConstrainedPointEx;
class twMeshFacePick;
class twTaskDataTriangleInfo;
class twTriangle3d;
class twTriMesh;

class twTaskTriangleInfo : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2000;
  static constexpr int kDisplayModeFlag = 0x20081;

  // A fresh record filled from the default record.
  twTaskData* CreateTaskData() override;
  // One default record serves 0x2000 and 0x2001.
  twTaskData* GetDefaultTaskData() override;
  // Every field after the reference count; both must be triangle-info
  // records, otherwise nothing is copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

protected:
  // The surface point of the picked face in the 3-D view; false when the
  // face's triangle cannot be read (nothing could be picked).
  virtual bool FindSurfacePoint(const twMeshFacePick& pick, twTaskDataTriangleInfo& record);
  // The vertex positions the 3-D steps read.
  virtual int PositionAttribute(const twTaskDataTriangleInfo& record) const;

private:
  bool Run(twTaskDataTriangleInfo& record);
  // Starts the plane walker from the face's centroid towards the ray, over
  // the positions the pick reads; true with the face point it reached.
  bool WalkTowardsRay(int face, int positionAttribute, const twTriangle3d& triangle, const twMeshFacePick& pick,
                      ConstrainedPointEx& reached);
};
