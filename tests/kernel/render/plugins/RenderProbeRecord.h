#pragma once
// The render record of the probe shader that the render test module
// registers: which drawing functor to build, with which arguments, and
// which walk of the mesh manager hands it the meshes.  The tests put it
// into a pass of their own between the real frame set-up, light, clear and
// swap records, so that the functor draws inside a real frame.
//
// The record is shared by the tests and the module; the shader takes it by
// its shader id, not by a type check across the two.

#include "twShaderData.h"

#include <cstdint>
#include <cstring>

// The walks of the mesh manager a functor can be handed to.
enum class RenderProbeWalk : int32_t { Faces, Holes, Edges, Points, Meshes };

class RenderProbeRecord : public twShaderData {
public:
  static constexpr int kShaderId = 0x7E0001;
  RenderProbeRecord() : twShaderData(kShaderId) {}

  void SetFunctor(const char* name)
  {
    std::memset(functor, 0, sizeof(functor));
    std::strncpy(functor, name, sizeof(functor) - 1);
  }

  // The functor's class name, as the module's table knows it.
  char functor[64] = {};
  RenderProbeWalk walk = RenderProbeWalk::Faces;
  int32_t walkMode = 5;
  int32_t typeCode = 0x12000000;
  // Constructor arguments; what each means is the functor's own (the
  // module's table says).  Colours A and B are floats 0-3 and 4-7; a plane
  // is an origin and a normal, floats 8-13 (a second one 14-19).
  int32_t ints[8] = {};
  float floats[24] = {};
  bool flags[8] = {};
  // The pass's GL set-up around the walk: lit faces with colour material
  // on `polygonFace` (as the shaded pass sets them up), or unlit.
  bool lighting = true;
  bool depthTest = true;
  uint32_t polygonFace = 0x0404;  // GL_FRONT
  // GL_FILL or GL_LINE for glPolygonMode before the walk.
  uint32_t polygonMode = 0x1B02;  // GL_FILL
};
