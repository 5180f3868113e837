#pragma once
// The per-face assembly modes of the texture-coordinate task: corner set
// B built face by face from coordinates that live elsewhere.  Each entry
// answers what the task reports for its mode.

class twApp;
class twTaskDataMeshTextureCoordinateEditor;

class twPerFaceUVAssembly {
public:
  // Mode 12 on one mesh of the selection list: set B built from the
  // vertex layers (unless the mesh has set B and face attribute 41
  // already), made the new set A, and the vertex layers removed.  False
  // when the index names no mesh.
  static bool FinalizeMesh(twApp* app, int meshIndex);

  // Mode 4: set B of every selected constrained mesh from the layers of
  // the mesh it lies on, faces no layer covers repaired from partial data.
  static bool CopyConstrainerUV(twApp* app, twTaskDataMeshTextureCoordinateEditor& record);

  // Mode 20: set B of the constrained meshes from the texture coordinates
  // of the base mesh at each corner's surface point.
  static bool CopyPerFaceUVFromBase(twApp* app, twTaskDataMeshTextureCoordinateEditor& record);
};
