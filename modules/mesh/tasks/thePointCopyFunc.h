#pragma once
// Copies the vertices (or texture-coordinate points) a walk visits into a
// destination point set, recording in scratch attribute 12 of each source
// vertex where its first copy went (-1 when none) and, with two copy maps,
// in attribute 13 where its second copy went.  The copy modes:
//   0 plain copy                 5 below the plane: copy and a shell copy
//   1 weld within the tolerance  6 copy when on the positive side or on it
//   2 mirror across the plane    7 copy when on the negative side or on it
//   3 below the plane: copy and  8 move along the vertex normal by offset
//     mirrored copy              9 move by the translation
//   4 below the plane: copy and projection onto the plane
// "Below" is the plane's negative side (signed distance < 0).
//
// Modes 6 and 7 (the split of meshes in two) judge a mesh's vertices where
// its placement (its transform under key 0) puts them, and their copies
// hold those placed positions: the destination gathers sides of meshes
// placed each its own way and keeps no placement of its own, so its
// transform under key 0 is left the identity and its alignment transform
// takes the placement on, as applying the placement to the source would.
//
// A mesh's vertices copied into a texture-coordinate point set of the
// destination mesh (per-vertex coordinates becoming corner coordinates) are
// recorded in attribute 13, so that the vertex map of attribute 12 that the
// faces are copied through stays.  The scratch attributes are left for
// theFaceCopyFunc and theClearTempFieldFunc.

#include <memory>
#include <vector>

#include "twMeshPlacement.h"
#include "twPlane3f.h"
#include "twPointFunc.h"
#include "twVec3.h"

class twDataBaseMgr;
class twPointSet;
class twTriMesh;

class thePointCopyFunc : public twPointFunc {
public:
  enum Mode {
    kCopy = 0,
    kWeld = 1,
    kMirror = 2,
    kMirrorMerge = 3,
    kCap = 4,
    kShell = 5,
    kPositiveSide = 6,
    kNegativeSide = 7,
    kOffset = 8,
    kTranslate = 9,
  };

  thePointCopyFunc() = default;
  thePointCopyFunc(twTriMesh* destination, twPointSet* destinationSet, int copyMode,
                   int copyMaps = 1);
  ~thePointCopyFunc() override;

  // Configuration, set before the walk.
  twTriMesh* destinationMesh = nullptr;
  twPointSet* destinationSet = nullptr;
  int copyMode = kCopy;
  bool reattach = false;
  int copyMaps = 1;              // 1 or 2
  float tolerance = 0.0f;        // weld tolerance (1), offset (8), thickness (5)
  float secondFactor = 0.0f;     // shell: bisection stops below secondFactor * t
  twVec3f translation{0, 0, 0};  // mode 9
  twPlane3f plane;               // modes 2 to 7
  // End copies the vertex set's appearance, frames, alignment transform and
  // landmarks only when the destination was made for this copy; an existing
  // destination (combine, weld, merge) keeps its own.
  bool destinationIsNew = false;
  // A caller copying many small pieces out of one source (separate) keeps
  // the source's copy maps itself: it sets them to -1 once and resets what
  // each piece used, so Begin neither refills them nor sizes the
  // destination after the whole source.
  bool callerKeepsMaps = false;

  void Begin() override;
  bool Apply(int vertex) override;
  void End() override;

  // Source vertices whose first copy was welded onto an existing vertex.
  int WeldedCount() const { return welded_; }

private:
  class WeldGrid;

  bool ApplyOne(int vertex);
  // Adds the copy (at `position` when given) and records it in the map.
  int CopyVertex(int vertex, const twVec3f* position, int mapAttribute);
  twVec3f ShellPoint(int vertex, const twVec3f& p, const twVec3f& q);
  bool SourceVertexWithin(const twVec3f& p, float radius) const;
  void ReattachVertex(int destinationVertex);
  void CopyVertexSetExtras();
  void CopyTexturePointSetExtras();

  twDataBaseMgr* database_ = nullptr;
  twPointSet* source_ = nullptr;
  twTriMesh* sourceMesh_ = nullptr;
  twTriMesh* constraintMesh_ = nullptr;
  bool sourceIsTexture_ = false;
  bool intoTextureSet_ = false;
  int uvAttribute_ = -1;
  bool hasPositions_ = false;
  int welded_ = 0;
  std::unique_ptr<WeldGrid> weldGrid_;
  float sourceDiagonal_ = 0.0f;
  // The source mesh's placement and the plane in its stored coordinates,
  // for the side modes; unplaced otherwise.
  twMeshPlacement placement_;
  twPlane3f storedPlane_;
};
