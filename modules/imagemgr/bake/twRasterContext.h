#pragma once
// What the map rasterizer draws from and into besides the image: the mesh
// and face being drawn, the source image of the texture modes, the two
// constrained-point files and the candidate points that start each
// projection onto the constraint mesh.  A bake owns one context for its
// run; nothing of it is shared between runs or threads.
//
// The candidate list holds the current face's three corners and the 16
// points found last in the face, newest first: a pixel that cannot
// project tries each of them, so the list stays short.

#include "ConstrainedPoint.h"
#include "twAttributeTypes.h"

#include <vector>

class twApp;
class twConstrainedPointFile;
class twImage;
class twPointSet;
class twIndexedSet;
class twTriMesh;

class twRasterContext {
public:
  static constexpr size_t kLatestCandidates = 16;

  explicit twRasterContext(twApp* app);

  // Files that pixel modes 0 (level) and 1 (base) write; null for none.
  void SetLevelPointFile(twConstrainedPointFile* file) { levelFile_ = file; }
  void SetBasePointFile(twConstrainedPointFile* file) { baseFile_ = file; }
  // Source image of modes 2 and 3: the image manager's image with that id,
  // none when there is no such image.
  void SetSourceImage(int imageId);
  // The mesh, its face and vertex sets and its constraint mesh
  // (GetConstraintMeshId(32)); no mesh when the index names none.
  void SetCurrentMesh(int meshIndex);
  // Sets the face and empties the candidate list.
  void SetCurrentFace(int faceIndex);
  // Appends each corner's constrained point and position; a corner that
  // names no vertex of the mesh, or a mesh without constrained points,
  // adds nothing.
  void AddFaceCandidates(int v0, int v1, int v2);

  // For the rasterizer.
  twApp* App() const { return app_; }
  twConstrainedPointFile* LevelPointFile() const { return levelFile_; }
  twConstrainedPointFile* BasePointFile() const { return baseFile_; }
  twImage* SourceImage() const { return source_; }
  int MeshIndex() const { return meshIndex_; }
  twTriMesh* Mesh() const { return mesh_; }
  int ConstraintMeshIndex() const { return constraintIndex_; }
  twTriMesh* ConstraintMesh() const { return constraint_; }
  int FaceIndex() const { return face_; }
  const std::vector<ConstrainedPointEx>& Candidates() const { return candidates_; }
  // Puts a found point in front, keeping the corners and the latest 16.
  void PushCandidate(const ConstrainedPointEx& found);

private:
  twApp* app_ = nullptr;
  twConstrainedPointFile* levelFile_ = nullptr;
  twConstrainedPointFile* baseFile_ = nullptr;
  twImage* source_ = nullptr;
  int meshIndex_ = -1;
  twTriMesh* mesh_ = nullptr;
  int constraintIndex_ = -1;
  twTriMesh* constraint_ = nullptr;
  int face_ = -1;
  // Found points at the front of the list, newest first; the corners
  // follow them.
  std::vector<ConstrainedPointEx> candidates_;
  size_t found_ = 0;
};
