#pragma once
// The edge-pick task (0x4000): the mesh edge nearest to the surface point
// under a screen position of the current view.
//
// The face comes from the pick picture (twMeshFacePick); the viewing ray
// meets its triangle at the surface point, and of the face's three edges
// the one whose closest point lies nearest to it is reported, with that
// closest point, its weight between the edge's vertices and the two faces
// on either side.  The diagonal of a quad is never reported: the point
// goes to one of the quad's sides.
//
// Execute answers false when nothing could be picked; otherwise true, with
// hit telling whether the ray met the face and an edge was found.  The
// task changes nothing but the record.

#include "twTaskAdaptor.h"

class twTaskEdgeInfo : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x4000;

  // A fresh record filled from the default record.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Every field after the reference count; both must be edge-info records,
  // otherwise nothing is copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
