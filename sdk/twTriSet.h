#pragma once
// The face set of a triangle mesh: an indexed set whose elements are the
// triangles, with the vertex triples (attribute 27), the neighbour triples
// (attribute 28: the face across edge k, the edge from corner k to corner
// k + 1, or the negative id of the hole on that edge), quad pairs (attribute
// 36), the hole records of the mesh and the selected holes.
//
// Element ids: a non-negative id is a face, a negative id a hole.  Hole ids
// are handed out from -2147483648 upward in unsigned order and are not
// stable: rebuilding the topology renumbers every hole.
//
// Quad pairs: the first face of a pair stores the second face's id in
// attribute 36, the second stores the first's id with bit 0x80000000 set
// (any of the top four bits marks the second face); -1 means no partner.
// The quad's vertices q0..q3 are the second face's three vertices followed
// by the first face's vertex 1; the diagonal runs from q0 to q2.
//
// Every module calls face sets through this table: the order of the
// operations is part of the contract.

#include "twBlockPool.h"
#include "twHole.h"
#include "twIndexedSet.h"

#include <cstdint>
#include <set>

// Count and smallest vertex (compared unsigned) of a hole's vertex list:
// what identifies a hole across a renumbering.
struct twHoleSignature {
  int count;
  uint32_t smallest;
  bool operator==(const twHoleSignature&) const = default;
};

class twTriSet : public virtual twIndexedSet {
public:
  virtual void SetOwnerValue(int value) = 0;
  virtual int GetOwnerValue() = 0;

  // --- Faces ---------------------------------------------------------------------------------
  virtual void SetFaceVertices(int face, const int v[3]) = 0;
  virtual const int* GetFaceVertices(int face) = 0;
  virtual void SetFaceNeighbour(int face, int corner, int value) = 0;
  // Writable.
  virtual int* GetFaceNeighbours(int face) = 0;

  // --- Quads ---------------------------------------------------------------------------------
  // False for a hole, without attribute 36 or without a partner; otherwise
  // whether the face is the first of its pair.
  virtual bool GetQuadInfo(int face, bool* isFirst) = 0;
  // The quad side opposite the side (x, y), smaller index first; any pair
  // that is no side gives side q0-q1.  The face must have a partner.
  virtual int* GetQuadOppositeEdge(int out[2], int face, int x, int y) = 0;
  virtual int* GetQuadDiagonal(int out[2], int face) = 0;
  virtual int* GetQuadVertices(int out[4], int face) = 0;
  // Kept for its place in the table; it writes nothing.
  virtual int* QuadUnused(int out[4], int face) = 0;
  // Both faces must be used elements, else nothing happens.
  virtual void SetQuadPartners(int first, int second) = 0;
  // The second face of the pair of a first face; the face itself otherwise.
  virtual int GetQuadPartner(int face) = 0;
  virtual void ClearQuadLink(int face) = 0;
  virtual void SetQuadLink(int face, int value) = 0;
  virtual int GetQuadLink(int face) = 0;

  // --- Corners and stepping ------------------------------------------------------------------
  // 0, 1 or 2, -1 when the vertex is not in the face.
  virtual int GetCornerIndex(int face, int vertex) = 0;
  // Edge `corner` of the face, smaller index first; (-1, -1) for corner > 2.
  virtual int* GetFaceEdge(int out[2], int face, int corner) = 0;
  // The vertices after and before `vertex` on a face or a hole, in a buffer
  // of the face set that the next call overwrites; null when the vertex is
  // not there.
  virtual const int* GetAdjacentVertices(int element, int vertex) = 0;
  // The vertex of the face across the edge opposite `vertex`; -1 on a hole.
  virtual int GetOppositeVertex(int face, int vertex) = 0;
  // The neighbour entry across the edge opposite `vertex`.
  virtual int GetOppositeNeighbour(int face, int vertex) = 0;

  // --- Per-face 32-bit value (attribute 32) --------------------------------------------------
  virtual void SetFaceAttr32(int face, const int* value) = 0;
  virtual int* GetFaceAttr32(int* out, int face) = 0;
  virtual void* GetFaceAttr32Data() = 0;

  // --- Holes ---------------------------------------------------------------------------------
  // The first id from -2147483648 up without a record; nothing is reserved.
  virtual int NewHoleId() = 0;
  virtual void EraseHole(int hole) = 0;
  virtual void AddHole(int hole, const std::deque<int>& vertices, const std::deque<int>& faces) = 0;
  virtual int GetNumHoles() = 0;
  // Iteration in unsigned id order; -1 (GetHoleEndId) ends it.
  virtual int GetFirstHoleId(int* out) = 0;
  virtual int GetNextHoleId(int* inout) = 0;
  virtual int GetHoleEndId() = 0;
  // The hole must exist.
  virtual twHoleSignature GetHoleSignature(int hole) = 0;
  virtual twHole* GetHole(int hole) = 0;

  // --- Hole selection ------------------------------------------------------------------------
  // The set may name ids without a record.
  virtual int GetNumSelectedHoles() = 0;
  virtual const std::set<int>& GetSelectedHoles() = 0;
  virtual void ClearHoleSelection() = 0;
  virtual bool IsHoleSelected(int hole) = 0;
  virtual void SelectHoles(const std::set<int>& holes) = 0;
  virtual void SelectHole(int hole) = 0;
  virtual void DeselectHoles(const std::set<int>& holes) = 0;
  virtual int DeselectHole(int hole) = 0;

  // Whether the vertex lies on the face or on the hole (which must exist).
  virtual bool IsVertexOnHole(int vertex, int element) = 0;
  // The int list of a face (attribute 39), null when the store was never
  // made.
  virtual twPointListRecord* GetChunkedRecord(int face) = 0;
};
