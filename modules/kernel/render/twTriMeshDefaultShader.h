#pragma once
// The shader that draws every triangle mesh the operator sees (shader id
// 0x30001, render record twShaderDataTriMeshVisible).  Draw reads the
// record, the application's flags and the active view, settles per record
// which meshes (target kind, face walk mode) and how (surface, shading,
// wire-frame, colours), and runs one drawing pass.  The passes are
// members: each sets the mesh manager's traversal filter, hands a drawing
// functor to one of the manager's walks over the meshes of the target
// kind, and restores the GL state it changed.
//
// The plane of the plane passes is the analytic plane 0x130000 (the
// two-plane passes add 0x130001); a pass whose plane does not exist draws
// nothing (it never makes one).
//
// The selection passes draw onto the picture the view shows (twFrontBuffer)
// and count down the record's `param` before they forget the recent
// selection changes, so that several records of one update share one
// reset; when there is no picture to draw on they draw nothing and leave
// the record as it was.

#include "twShaderAdaptor.h"

#include <GL/gl.h>

class twAnalyticSurfaceMgr;
class twFaceFunc;
class twPlane3f;
class twShaderDataTriMeshVisible;
class twSurfaceMgr;

class twTriMeshDefaultShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0x30001;
  // The slice, clipping, colour and parting plane, and the second plane of
  // the two-plane colouring.
  static constexpr int kPlaneId = 0x130000;
  static constexpr int kSecondPlaneId = 0x130001;
  // The user-flag bit that tag-after-draw sets on the faces drawn.
  static constexpr int kTagBit = 7;

  void Draw(twShaderData* data, int flags) override;

  // Polygon offset for filled faces as the flags ask (on by default); the
  // picking and motion shaders share it through the static form.
  void ApplyPolygonOffset() { ApplyPolygonOffset(app_); }
  static void ApplyPolygonOffset(twApp* app);

  // --- Passes of render style 0 -------------------------------------------------------------
  void ShadedPass(const twShaderDataTriMeshVisible& record);
  // The alignment views of display mode 1.
  void AlignmentPass(const twShaderDataTriMeshVisible& record);
  // The second positions of display mode 8, in its own view.
  void ViewPass(const twShaderDataTriMeshVisible& record);
  // The meshes that are not selected, filled, over whatever a plane pass
  // drew of them.
  void UnselectedFilledPass(const twShaderDataTriMeshVisible& record);
  // Every mesh filled, without the selection colour.
  void PlainFilledPass(const twShaderDataTriMeshVisible& record);
  void WirePass(const twShaderDataTriMeshVisible& record, bool depthTest);
  // The wire-frame of meshes shown without their surface.
  void WireOverlayPass(const twShaderDataTriMeshVisible& record);
  // The wires of the faces the pass walks and of the selected faces, the
  // selected edges and the seams, as an overlay.
  void WireLines(bool cull, bool depthTest);
  // The meshes cut at the plane; option 1 also mirrors what is kept.
  void ClippingPass(const twShaderDataTriMeshVisible& record, int option);
  void AxisPlaneColourPass(const twShaderDataTriMeshVisible& record);
  void PointsOnPlanePass(const twShaderDataTriMeshVisible& record);
  void OvalPass(const twShaderDataTriMeshVisible& record);
  void TwoPlanePass(const twShaderDataTriMeshVisible& record);

  // --- Passes of the other render styles --------------------------------------------------
  void FaceSelectionUpdate(twShaderDataTriMeshVisible& record);
  void WireSelectionUpdate(twShaderDataTriMeshVisible& record);
  void SelectionChangePass(twShaderDataTriMeshVisible& record, bool depthWrite);
  void ObjectSelectionPass(const twShaderDataTriMeshVisible& record);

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

  // What Draw chooses per record; tests of single passes set them.
  void SetTargetTypeCode(int typeCode) { targetTypeCode_ = typeCode; }
  void SetWireAsEdges(bool on) { wireAsEdges_ = on; }
  GLenum GetPolygonFace() const { return polygonFace_; }
  int GetFaceWalkMode() const { return faceWalkMode_; }

protected:
  // The mesh manager, its traversal filter set as every pass walks it;
  // null without one.
  twSurfaceMgr* SurfaceMgr();
  twAnalyticSurfaceMgr* AnalyticSurfaceMgr();
  // An analytic plane as a float plane; false when it does not exist.
  bool ReadPlane(twPlane3f& plane, int id = kPlaneId);
  bool HasPlane(int id);
  int GeometrySource();
  bool Flag(int id);
  void Holes(bool markVertices, bool checkVisibility);
  // The normal lines of the faces or of the vertices.
  void Normals(bool ofFaces);

  // Settles the members for the record's kind; false when the kind is not
  // drawn.
  bool ChooseKind(int targetKind);
  // The functor of a colour mode that has one of its own, walked over
  // `walkMode`; false (nothing walked) for the colour modes drawn by the
  // filled-face functor.
  bool WalkColourModeFunctor(const twShaderDataTriMeshVisible& record, int colourMode, int walkMode);
  void WalkFilledFaces(int walkMode, bool showSelection);
  void WalkSelectedPoints(int typeCode);
  void WalkSelectionBoxes(int typeCode);
  // The plane functor of the plane's normal: one of the six axis functors
  // for a normal exactly along an axis (axis code 1-6), else 0.
  static int AxisCode(const twPlane3f& plane);
  static float AxisCoordinate(const twPlane3f& plane, int axisCode);

  // Front-buffer drawing of the selection passes: colour material on, the
  // draw buffer remembered; false when there is nothing to draw on.
  bool BeginFrontBuffer();
  void EndFrontBuffer();
  // One more selection pass done: the recent changes are forgotten on the
  // pass that finds the countdown at 1.
  void CountDown(twShaderDataTriMeshVisible& record);

  GLenum polygonFace_ = GL_FRONT;
  int faceWalkMode_ = 5;
  int targetTypeCode_ = 0x12000000;
  bool drawSurface_ = true;
  bool smooth_ = true;
  bool drawWire_ = false;
  bool wireAsEdges_ = false;
  bool wireDepthTest_ = false;
  bool drawLockMarks_ = false;
  float wireColour_[4] = {0, 0, 0, 1};
  float selectionColour_[4] = {0, 0, 0, 1};
  int savedDrawBuffer_ = 0;
  bool savedColorMaterial_ = false;
};
