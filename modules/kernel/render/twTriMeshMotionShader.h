#pragma once
// The meshes while the view moves (shader id 0x30005, render record
// twShaderDataTriMeshMotion): plain filled faces without the default
// shader's decorations, or a thinned-out cloud of vertices, then the
// selection boxes and, on request, the hole outlines, so that a large model
// stays interactive.  The alignment and per-view display modes choose per
// view, by the same view flags the picking shader reads, which meshes a view
// shows; the camera changes with every frame of a move, so no index picture
// would be current and none is read.
//
// Thinning: entry k of the table is a (skip, draw) pair that keeps about k
// per cent of the vertices; the vertex share flag is clamped to the table.

#include "twShaderAdaptor.h"

class twSurfaceMgr;

class twTriMeshMotionShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0x30005;

  struct Thinning {
    int skip;  // vertices passed over after each run; 0 draws every vertex
    int draw;  // vertices of each run
  };
  // The pair of a vertex share in per cent, clamped to 0..100.
  static Thinning ThinningOf(int share);

  void Draw(twShaderData* data, int flags) override;

private:
  twSurfaceMgr* SurfaceMgr();
  // The meshes of kind 0 as they stand, with their selection boxes.
  void PlainPass(twSurfaceMgr* meshes, int source);
  // The meshes of one alignment tag in its own view, untransformed, in the
  // tag's colour when drawn as vertices.
  void TagPass(twSurfaceMgr* meshes, int tag, int source);
  void ConstrainedPass(twSurfaceMgr* meshes, int source);
  void OverlayPass(twSurfaceMgr* meshes, int source);
  void PolygonOffset();
};
