#pragma once
// The common base of the mesh functors that draw a whole mesh at once
// (applied per mesh by the mesh manager's walk): the colour set-up of the
// mesh's vertices by colour mode and alignment tag, and its undoing.  The
// drawing itself is the derived functor's Apply.  Everything talks to GL
// directly.

#include "twMeshFunc.h"

#include <GL/gl.h>

#include <cstdint>

class twAppearance;

class theTriMeshShaderBaseMeshFunc : public twMeshFunc {
public:
  // polygonFace: GL_FRONT, GL_BACK or GL_FRONT_AND_BACK, the side that
  // takes the materials.  useAlignmentColours: front-side meshes tagged 0
  // or 1 take the tag's colour.  applyTransform: the mesh's transform of
  // the geometry source on the model-view stack while drawing.
  theTriMeshShaderBaseMeshFunc(int geometrySource, GLenum polygonFace, bool useAlignmentColours,
                               bool applyTransform);

  // Positions and normals of the geometry source, flat shading, the
  // materials, and the colour of the colour mode (long flag 0x20071).
  virtual void SetupColors();
  // Undoes what SetupColors switched on.
  virtual void RestoreState();

protected:
  // The tag colour for front-side drawing with alignment colours, else null.
  const float* TagColour() const;
  void Materials(twAppearance* look);
  void LightTwoSided(bool on);

  GLenum polygonFace_;
  bool useAlignmentColours_;
  bool hasNormals_ = false;
  int normalKind_ = 0;
  bool vertexColoursOn_ = false;
  const uint8_t* vertexColours_ = nullptr;  // RGBA per vertex (attribute 33)
  const float* positions_ = nullptr;        // 3 per vertex; null without 3-D positions
  int geometrySource_;
  bool applyTransform_;
  float pointColour_[4] = {1, 1, 1, 1};
};
