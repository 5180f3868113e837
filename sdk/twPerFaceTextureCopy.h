#pragma once
// Per-face texture coordinates of a mesh from the texture of another mesh:
// every vertex stands on a surface point of that mesh, and every corner
// takes the texture coordinate there, shared with any UV point of the
// output set already within a small tolerance.  The output is a corner
// attribute (40 or 41) over the matching UV set (A, attribute 352, or B,
// 474).  The functors that derive from this one say where a vertex's
// surface point is and bind the output in their Begin.
//
// A face whose UV edges all stay shorter than the limit keeps its corners.
// One that straddles a texture seam (a corner farther than the limit from
// the others in UV) is unfolded from an edge whose UVs stay, so it keeps its
// shape on the texture instead of stretching across it; with no such edge
// it shrinks onto one of its points.  A quad (two faces linked both ways) is
// judged as one, its corners farthest from the texture's border deciding
// which edge stays.  A corner the surface has no coordinate for leaves its
// face at (0, 0, 0).

#include "twFaceFunc.h"
#include "twVec2.h"

struct ConstrainedPoint;
class twDataBaseMgr;
class twPointMgr;
class twPointSet;
class twTriMesh;

class twPerFaceTextureCopy : public twFaceFunc {
public:
  static constexpr float kCornerTolerance = 1e-4f;
  static constexpr float kQuadCornerTolerance = 0.001f;
  static constexpr float kUnfoldedQuadTolerance = 0.01f;

  void Apply(int face) override;

protected:
  // cornerAttribute: the face attribute written; limitSquared: the square
  // of the longest UV edge a face keeps as it is.
  twPerFaceTextureCopy(int cornerAttribute, float limitSquared)
      : cornerAttribute_(cornerAttribute), limitSquared_(limitSquared)
  {
  }

  // The surface point whose texture coordinate `vertex` takes.
  virtual const ConstrainedPoint* SurfacePoint(int vertex) const = 0;
  // The one UV point both faces of a quad take when none of its edges is
  // short enough to unfold from, given the quad's four corner points.
  virtual int CollapsedIndex(const int (&index)[4]) const;

  // What every Begin shares once it knows the walk can run: clears face
  // flag bit 6, creates the corner attribute, takes UV set A or B (made in
  // `pointSets` when the mesh has none) with its UV attribute, binds
  // `textureMesh`'s texture image to it and to the mesh, and enters the
  // set's points in its position hash.  False when no set could be made.
  bool BindOutput(twPointMgr* pointSets, bool setA, twTriMesh* textureMesh);

  int cornerAttribute_;
  float limitSquared_;
  int uvAttribute_ = -1;
  twDataBaseMgr* database_ = nullptr;
  twPointSet* uvSet_ = nullptr;
  bool quads_ = false;

private:
  // The second face of a valid quad whose first face is `face`, else -1.
  int QuadPartner(int face);
  bool TexCoord(int vertex, twVec2f& uv);
  int LookUp(const twVec2f& uv, float tolerance);
  void Store(int face, int a, int b, int c);
  void TriangleRule(int face);
  void QuadRule(int first, int second);
};
