#pragma once
// Draws a mesh or a point set into the software frame buffer from the
// pixel positions the caller stored in vertex attribute 21 (x, y in pixels
// of the buffer, depth).  Mesh modes: 0 chooses by what the mesh carries
// (colour 33, else vertex UV 352, else corner UVs, else depth), 1 colour,
// 2 vertex UV, 3 corner UV, 4 depth; other modes draw nothing.  Faces with
// a corner outside the buffer's half-pixel margin are skipped whole (no
// clipping).  With cullSign true a face with negative signed area faces
// away (positive with false); it is drawn with value -1 and wiped after the
// mesh, so a nearer back face hides what lies behind it.
//
// Whatever the mesh lacks draws nothing rather than reading past an
// array: no attribute 21, no attribute of the chosen mode, a face corner
// that names no vertex or UV point, a texture that is not an image.  A
// missing value attribute (75) reads 0.  The texture of the UV modes is
// taken per call, so two buffers can be drawn at once.

class FB_Buffer;
class tw2DImageMgr;
class twPointSet;
class twTriMesh;

class twMeshRasterizer {
public:
  static constexpr int kChoose = 0, kColour = 1, kVertexUV = 2, kCornerUV = 3, kDepth = 4;

  // Clears the buffer, draws the mesh; 0, or -1 without attribute 21.
  static int RasterizeMesh(FB_Buffer& buffer, twTriMesh& mesh, tw2DImageMgr* images, int mode, bool cullSign);
  // Plots the used points (value 0.5) without clearing first; 0, or -1
  // without attribute 21.
  static int RasterizePointSet(FB_Buffer& buffer, twPointSet& points);
};
