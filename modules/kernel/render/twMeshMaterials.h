#pragma once
// The specular part of a mesh's material as the mesh functors give it to
// GL: for the side(s) drawn, the appearance's specular and emission colour
// (front only) and its shininess, or the shininess of the view when the
// light settings ask for one shininess for every mesh.  Face and mesh
// functors send the same material for the same mesh.

#include <GL/gl.h>

class twApp;
class twAppearance;

class twMeshMaterials {
public:
  // polygonFace: GL_FRONT, GL_BACK or GL_FRONT_AND_BACK (anything else sets
  // nothing).  Without an appearance GL's own material is sent: black
  // specular and emission, shininess 0.
  static void Apply(twApp* app, GLenum polygonFace, twAppearance* look);
};
