#pragma once
// The model the quadric simplifier contracts edges in.  Besides the plain
// blocks it keeps four bytes of bookkeeping per vertex and per face (a
// mark, the valid bit, a second mark, the lock tag) and, per vertex, the
// list of faces that use it.
//
// Indices never move: a contraction only flags the dead vertex and faces
// invalid.  A face list holds corners (corner 3f + k is corner k of face
// f), one run of slots per vertex in a shared pool, so walking a vertex's
// faces reads consecutive memory and relinking a face never allocates once
// the pool has grown.

#include "twBlockModel.h"
#include "twEdgeContraction.h"
#include "twListPool.h"

#include <cstdint>
#include <span>
#include <vector>

class twStdModel : public twBlockModel {
public:
  struct Info {
    uint8_t mark = 0;
    uint8_t flags = 0; // bit 0: valid
    uint8_t mark2 = 0; // the simplifier's: faces, its penalties' neighbourhood mark; vertices, its boundary flag
    uint8_t tag = 0;   // vertices: bit 0 locked
  };
  static_assert(sizeof(Info) == 4, "four bytes of bookkeeping per element");

  twStdModel(int vertexCapacity, int faceCapacity);

  int AppendVertex(float x, float y, float z) override;
  // A face naming a vertex the model does not have is refused (-1, an
  // ERROR message): linking it would write outside the face lists.  So is
  // a face past INT_MAX / 3, whose corner numbers would wrap.
  int AppendFace(int v1, int v2, int v3) override;
  void AttachFace(int f) override;
  // v's face list is deleted and the last vertex's list and bookkeeping
  // move into slot v; the last slot is gone, so nothing is listed twice.
  // Faces still name the moved vertex by its old number: renumbering them
  // (and moving the position) is the caller's.  An index outside the
  // bookkeeping is ignored.
  void DropVertex(int v) override;
  // The last face's bookkeeping moves into slot f and the last slot goes.
  // The face lists still name the moved face's corners by its old number;
  // relinking them is the caller's.
  void DropFace(int f) override;

  // Slots of bookkeeping and face lists; they match the blocks' counts
  // until a caller drops vertices or faces.
  int VertexInfoCount() const { return static_cast<int>(vertexInfo_.size()); }
  int FaceInfoCount() const { return static_cast<int>(faceInfo_.size()); }
  int FaceListCount() const { return faceLists_.ListCount(); }

  Info& VertexInfo(int v) { return vertexInfo_[v]; }
  const Info& VertexInfo(int v) const { return vertexInfo_[v]; }
  Info& FaceInfo(int f) { return faceInfo_[f]; }
  const Info& FaceInfo(int f) const { return faceInfo_[f]; }
  bool IsVertexValid(int v) const { return vertexInfo_[v].flags & 1; }
  void SetVertexValid(int v, bool valid);
  bool IsVertexLocked(int v) const { return vertexInfo_[v].tag & 1; }
  void SetVertexLocked(int v, bool locked);
  bool IsFaceValid(int f) const { return faceInfo_[f].flags & 1; }

  // v's face list as corners: for (int c : Corners(v)) the face is c / 3 and
  // v its corner c % 3.
  std::span<const int> Corners(int v) const { return faceLists_.Values(v); }
  int FaceListSize(int v) const { return faceLists_.Size(v); }
  // Hints for a vertex about to be worked on: its bookkeeping, position and
  // face-list head, then (once the head has arrived) its face list.
  void PrefetchVertex(int v) const {
    __builtin_prefetch(vertexInfo_.data() + v);
    __builtin_prefetch(Vertex(v));
    faceLists_.PrefetchHead(v);
  }
  void PrefetchFaceList(int v) const { faceLists_.PrefetchValues(v); }

  void SetFaceMarks(int v, uint8_t m);
  void AddToFaceMarks(int v, uint8_t d);
  void SetCornerMarks(const std::vector<int>& faces, uint8_t m);
  // v's faces with mark 0 are appended to out and get mark 1.
  void TakeUnmarkedFaces(int v, std::vector<int>& out);
  // v's marked faces go to below (mark < pivot) or above, their mark back to 0.
  void SplitMarkedFaces(int v, uint8_t pivot, std::vector<int>& below, std::vector<int>& above);
  // Corners of the faces with mark 0 are appended and get mark 1.
  void TakeUnmarkedCorners(const std::vector<int>& faces, std::vector<int>& out);
  // The faces that hold both vertices.
  void GetEdgeFaces(int v1, int v2, std::vector<int>& out);
  // v's neighbour vertices.
  void GetVertexRing(int v, std::vector<int>& out);

  // Clears f's valid bit and takes it out of its corners' face lists (the
  // last entry of a list fills the place it leaves).
  void DetachFace(int f);

  // Fills the record for contracting v2 into v1, moving both to target (no
  // move without one).
  void PrepareContraction(int v1, int v2, twEdgeContraction& record, const float* target);
  void PerformContraction(const twEdgeContraction& record);

  void FaceNormal(int f, float out[3], bool unitize) const;
  void FaceNormalD(int f, double out[3], bool unitize) const;
  double FaceArea(int f) const;
  double CornerAngle(int f, int i) const;

  // The surviving surface: a vertex survives when a valid face uses it (its
  // valid bit is rewritten to say so).  Survivors are numbered 0, 1, 2... in
  // index order; positions get three floats per survivor, faces three new
  // indices per valid face, in face order.
  void CollectSurface(std::vector<float>& positions, std::vector<int>& faces);

private:
  void UnlinkCorner(int v, int c);

  twLargeArray<Info> vertexInfo_;
  twLargeArray<Info> faceInfo_;
  twListPool faceLists_;
};
