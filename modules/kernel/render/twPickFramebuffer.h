#pragma once
// The offscreen target of the picking shaders: a framebuffer object of the
// view's size with an RGBA8 colour buffer and a depth buffer of the view's
// own depth bits, so that the index picture is what the window's back
// buffer would hold, byte for byte, but is never clipped by windows lying
// over the view (a window's back buffer may leave occluded pixels
// undefined).
//
// One target per view, made in the view's context at the first pick and
// remade when the view's size or depth bits change.  GL names belong to
// the view's context: a target whose context went with its view (closed,
// or given a new context) is forgotten without GL calls, since deleting
// the context freed them.

#include <cstdint>
#include <map>

class twDisplayMgr;

class twPickFramebuffer {
public:
  // The targets the mesh and point picking shaders share: one picture
  // buffer per view, whichever kind of pick draws into it.
  static twPickFramebuffer& Shared();
  // The window's depth buffer cleared to 1.0, its other state kept: a pick
  // drawn into the back buffer, or an old frame, leaves no depths that the
  // frame's visible records would test against.
  static void ClearWindowDepth();

  // Binds the active view's target for drawing and reading (colour
  // attachment 0); false, the window's framebuffer left bound, when the
  // view has no context or size or GL cannot make a complete target.
  bool Bind(twDisplayMgr* display);
  // Back to the window's framebuffer; its draw and read buffers are its
  // own and were never changed.
  static void Unbind();

private:
  struct Target {
    uint32_t contextSerial = 0;
    int width = 0, height = 0, depthBits = 0;
    unsigned framebuffer = 0, colour = 0, depth = 0;
  };
  // Drops the targets of contexts that are gone.
  void Forget(twDisplayMgr* display);
  static bool Make(Target& target);
  static void Release(Target& target);

  std::map<int, Target> targets_;
};
