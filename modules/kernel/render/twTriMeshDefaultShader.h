#pragma once
// The shader that draws every triangle mesh the operator sees (shader id
// 0x30001, render record twShaderDataTriMeshVisible).  Its drawing passes
// are members: each sets the mesh manager's traversal filter, hands a
// drawing functor to one of the manager's walks over the meshes of the
// target kind, and restores the GL state it changed.
//
// The plane of the plane passes is the analytic plane 0x130000; a pass
// whose plane does not exist draws nothing (it never makes one).

#include "twShaderAdaptor.h"

class twAnalyticSurfaceMgr;
class twPlane3f;
class twShaderDataTriMeshVisible;
class twSurfaceMgr;

class twTriMeshDefaultShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0x30001;
  // The slice, clipping, colour and parting plane.
  static constexpr int kPlaneId = 0x130000;

  void Draw(twShaderData* data, int flags) override;

  // Faces coloured by the angle between their normals and the plane's.
  void PartingPass(const twShaderDataTriMeshVisible& record);
  // Dots on the vertices near the plane.
  void PointsNearPlanePass(const twShaderDataTriMeshVisible& record);
  // Hole outlines drawn onto the shown picture, without a redraw.
  void FrontBufferHolePass(const twShaderDataTriMeshVisible& record, bool markVertices, bool checkVisibility);
  // Hole outlines over the frame being drawn.
  void HolePass(const twShaderDataTriMeshVisible& record, bool markVertices, bool checkVisibility);
  void VertexNormalPass(const twShaderDataTriMeshVisible& record);
  void FaceNormalPass(const twShaderDataTriMeshVisible& record);

  // What Draw chooses per record; tests of the passes set them.
  void SetTargetTypeCode(int typeCode) { targetTypeCode_ = typeCode; }
  void SetWireAsEdges(bool on) { wireAsEdges_ = on; }

protected:
  // The mesh manager, its traversal filter set as every pass walks it;
  // null without one.
  twSurfaceMgr* SurfaceMgr();
  twAnalyticSurfaceMgr* AnalyticSurfaceMgr();
  // The analytic plane as a float plane; false when it does not exist.
  bool ReadPlane(twPlane3f& plane);
  int GeometrySource();
  void Holes(bool markVertices, bool checkVisibility);
  // The normal lines of the faces or of the vertices.
  void Normals(bool ofFaces);

  int targetTypeCode_ = 0x12000000;
  bool wireAsEdges_ = false;
  int savedDrawBuffer_ = 0;
  bool savedColorMaterial_ = false;
};
