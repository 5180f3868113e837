#pragma once
// The mesh picking shader (shader id 0x30003, render record
// twShaderDataTriMeshIndex): draws every pickable face of one target kind
// with its pick number as colour (bytes least significant first: red,
// green, blue, alpha) on white, has the image manager capture that as the
// active view's index picture of the kind's pick channel, and lets the mesh
// manager mark which faces the view showed.
//
// Pick numbers: the mesh manager numbers the channel's meshes one after
// another (BuildPickIndex); face slot f of a mesh with first number b is
// b + f, deleted slots included, so no deletion shifts the numbers after
// it.  Above 0xFFFFFF numbers a second drawing carries bits 24-31 in red
// and the image manager merges it into the picture.
//
// The drawing goes to a framebuffer object of the view's size
// (twPickFramebuffer); the window's back buffer is the fall-back and the
// reference, which must give the same bytes.  Whichever it drew into, the
// view's depth buffer is left cleared to 1.0 on every path, so the frame's
// visible records never test against the pick drawing or an old frame.
//
// Per mesh, the faces' corners and pick colours are recorded once into a
// twRenderBatch kept in twRenderCache (keyed by the mesh's change serials
// and its first pick number); which faces face the viewer, lie within the
// angle or were seen before is chosen at every draw by a face filter.

#include "twPickFramebuffer.h"
#include "twShaderAdaptor.h"

#include <cstdint>
#include <functional>

class tw2DImageMgr;
class twShaderDataTriMeshIndex;
class twSurfaceMgrImpl;
class twTriMesh;

class twTriMeshSelectionShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0x30003;

  void Draw(twShaderData* data, int flags) override;

  // How tests and benchmarks drive the shader in the running kernel.
  struct Settings {
    // Draw into the window's back buffer instead of the framebuffer object.
    bool backBuffer = false;
    // Added to every pick number and to the channel's total, so that a
    // small scene reaches the numbers of a huge one.
    uint32_t numberOffset = 0;
  };
  static Settings& GetSettings();

  int GetTypeCode() const { return typeCode_; }

private:
  // What one walk over the channel's meshes draws.
  enum class FaceTest { None, FrontFacing, Angle, SeenBefore };
  struct Walk {
    bool transforms = true;
    bool tagFilter = false;
    FaceTest test = FaceTest::None;
    // The angle test's limit: |cos| of the largest angle to the axis.
    double cosLimit = 1.0;
    // Front-facing faces of the low drawing: face normals made when absent.
    bool makeNormals = false;
    // Only meshes whose kind word equals it (0: any).
    uint32_t kind = 0;
    // Red carries bits 24-31 of the number (the second drawing).
    bool highByte = false;
    // Corner-UV set 1 (A) or 2 (B) drawn flat instead of the positions.
    int uvSet = 0;
    // The constrained meshes' second positions in this view (-1 never).
    int secondPositionsView = -1;
  };

  void Dispatch(const twShaderDataTriMeshIndex& record, int channel);
  void FacePass(const twShaderDataTriMeshIndex& record, int channel, bool transforms, bool tagFilter,
                bool frontFacing);
  void VisibleFacePass(int channel);
  void AnglePass(const twShaderDataTriMeshIndex& record, int channel, bool angleTest);
  void ConstrainedPass(const twShaderDataTriMeshIndex& record, int channel);
  void TexturePass(const twShaderDataTriMeshIndex& record, int channel, int uvSet);

  // BuildPickIndex with the test offset; 0 fills the picture with -1.
  int64_t Number(const twShaderDataTriMeshIndex& record, int channel, bool fillWhenEmpty);
  void DrawMeshes(int channel, const Walk& walk);
  void DrawMesh(twTriMesh* mesh, uint32_t first, const Walk& walk, const std::function<bool(int)>* test);
  void Capture(int channel);
  // Face normals (attribute 29) for the front-facing test, made when the
  // face set has none.
  static void EnsureFaceNormals(twTriMesh* mesh);

  void SetUpState();
  void ApplyPolygonOffset();

  twSurfaceMgrImpl* surfaces_ = nullptr;
  tw2DImageMgr* images_ = nullptr;
  int view_ = -1;
  // The kind the texture-space pass draws; meshes until a record says.
  uint32_t typeCode_ = 0x12000000;
};
