#pragma once
// The texture-map task (0x202A): bakes colour, layer, normal, displacement
// and UV-layout maps into the UV layout of meshes and writes them under
// the record's folder and stem.  Control meshes (target kind 0x1A000000)
// are baked through constrained-point files that name, per map pixel, the
// point of the base mesh (and of each level of their level-of-detail
// chain) under it; other kinds through the map generators, per mesh.
//
// The record's texts are checked before anything is written.  A run that
// fails leaves no working file or image behind; the maps it exported stay.

#include "twTaskAdaptor.h"

class twTaskDataCreateMeshTextureMap;

class twTaskCreateMeshTextureMap : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x202A;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  bool BakeControlMeshes(const twTaskDataCreateMeshTextureMap& record);
  bool BakeMeshes(const twTaskDataCreateMeshTextureMap& record);
};
