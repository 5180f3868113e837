#pragma once
// Drawing a mesh cut by a plane: only the part on the kept side is drawn,
// faces that cross the plane are cut along it, and on request the kept
// part follows a second time mirrored at the plane, so that half of a
// symmetric model shows as the whole.
//
// A face with all three corners kept is drawn whole, in its colour mode,
// by the filled-face emitters (face colours and colour indices left out, a
// texture without coordinates counted as none).  A crossing face keeps the
// triangle or quadrilateral on the kept side, with normals interpolated at
// the two cut points; its cut edge and that of its mirror image are the
// same segment, so the two halves meet without a gap.  A corner on the
// plane is not kept.  Mirrored triangles are sent with their first two
// corners swapped: a reflection turns the winding, and the swap turns it
// back, so mirrored faces keep their front side outward.
//
// The kept test needs 3-D positions: the UV layouts (geometry sources 5
// and 6) draw nothing.
//
// The derived classes give the plane: an axis plane (one coordinate, fast)
// or any plane.

#include "theTriMeshShaderBaseFaceFunc.h"
#include "twVec3.h"

class theClippingSetupFunc : public theTriMeshShaderBaseFaceFunc {
public:
  theClippingSetupFunc(int geometrySource, GLenum polygonFace, bool mirror);

  void Begin() override;
  void Apply(int face) override;
  bool ProcessAll(int value) override;
  void End() override;

protected:
  void AddKey(twRenderKey& key) override;

  // Whether a corner lies on the side that is drawn.
  virtual bool Retained(const twVec3f& p) const = 0;
  // The cut points of the edges lone -> a and lone -> b, and the normals
  // interpolated there.
  virtual void Cut(const twVec3f& lone, const twVec3f& a, const twVec3f& b, twVec3f& cutA, twVec3f& cutB,
                   const twVec3f& loneNormal, const twVec3f& aNormal, const twVec3f& bNormal, twVec3f& cutANormal,
                   twVec3f& cutBNormal) const = 0;
  virtual twVec3f MirrorPoint(const twVec3f& p) const = 0;
  virtual twVec3f MirrorVector(const twVec3f& v) const = 0;
  // Whether the mirror image of a whole face carries its corner texture
  // coordinates and vertex colours.
  virtual bool MirrorCarriesTexture() const = 0;
  // Whether the plane is known at all; without it nothing is drawn.
  virtual bool HasPlane() const { return true; }

  bool mirror_;
  bool retained_[3] = {false, false, false};
  int retainedCount_ = 0;
  const int* faceCorners_ = nullptr;

private:
  struct Corner {
    twVec3f position;
    twVec3f normal;
  };

  twVec3f Position(int vertex) const;
  // The unit normal of the current face's positions.
  twVec3f CurrentFaceNormal() const;
  void EmitMirroredFace(int face);
  void EmitCutFace();
  void EmitTriangle(const Corner& a, const Corner& b, const Corner& c);
  void EmitMirroredTriangle(const Corner& a, const Corner& b, const Corner& c);
  void EmitCorner(const twVec3f& position, const twVec3f& normal);
  bool Drawable() const;
};
