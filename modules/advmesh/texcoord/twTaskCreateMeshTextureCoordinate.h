#pragma once
// The texture-coordinate task (0x2029): creates, converts and deletes the
// texture coordinates of meshes.  The operation code picks one of 24
// modes: projections into vertex layer 474 (2, 3, 5-10), the rectangular
// layout of a quad grid (13), per-face coordinates projected from an
// analytic primitive (14-19, 22), the assembly of per-face coordinates
// (4, 12, 20), the copy of corner set A into set B (21) and deletion (0, 1).
//
// Coordinates live in three places of a mesh: the vertex layers 474-534
// (with the layer masks of vertex attribute 8), corner set A (extra point
// set A, UV attribute 352, face attribute 40) and corner set B (extra point
// set B, UV attribute 474, face attribute 41), the output of the modes.

#include "twMeshFunc.h"
#include "twTaskAdaptor.h"
#include "twFaceFunc.h"
#include "twCylinder3d.h"
#include "twPlane3d.h"

class twPointSet;
class twSurfaceMgr;
class twTaskDataMeshTextureCoordinateEditor;

class twTaskCreateMeshTextureCoordinate : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2029;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  // Mode 21: set A copied into set B, corner indices 40 into 41, on meshes
  // that have set A with its UV attribute.
  class theCopyInputPerFaceUVToOutputPerFaceUVFunc : public twMeshFunc {
  public:
    void Apply(int objectIndex) override;
  };

  // Mode 22: the per-face coordinates of a mesh whose set B was projected
  // from a cylinder are projected again from the vertices' current
  // positions, each kept within half a turn of its old value so that the
  // seam splits survive.  Sphere projections are left as they are.
  class theUpdatePointUVFunc : public twFaceFunc {
  public:
    void Begin() override;
    bool ProcessAll(int value) override;
    void Apply(int face) override;

    twPointSet* setA = nullptr;
    twPointSet* setB = nullptr;
    int primitiveId = -1;
    twPlane3d plane;
    twCylinder3d cylinder;
  };

private:
  bool RunMode(twTaskDataMeshTextureCoordinateEditor& record, twSurfaceMgr* meshes);
  void TagSeamFaces(twTaskDataMeshTextureCoordinateEditor& record);
  void SetDisplayFlags(bool textured, int display, int kind);
};
