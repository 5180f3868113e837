#pragma once
// The face set of a triangle mesh (see twTriSet): an indexed set of 42
// attribute slots whose elements are triangles, with the hole records, the
// selected holes and a chunked per-face list store (attribute 39).  Owned by
// its mesh.

#include "twIndexedSetImpl.h"
#include "twListStore.h"
#include "twTriSet.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

class twTriSetImpl : public twIndexedSetImpl, public virtual twTriSet {
public:
  static constexpr unsigned kAttributeSlots = 42;
  // Face attributes.
  static constexpr int kVertices = 27;
  static constexpr int kNeighbours = 28;
  static constexpr int kNormals = 29;
  static constexpr int kQuadLinks = 36;
  static constexpr int kLists = 39;
  static constexpr int kCornerUVsA = 40;
  static constexpr int kCornerUVsB = 41;
  // A face's quad link (kQuadLinks): the partner face in the low bits; any
  // of the top four bits marks the second face of the pair.
  static constexpr uint32_t kQuadPartnerMask = 0x0FFFFFFFu;
  static constexpr uint32_t kQuadSecondMask = 0xF0000000u;

  twTriSetImpl(twApp* app, uint32_t ownerTypeCode, uint32_t kind);
  ~twTriSetImpl() override;
  twTriSetImpl(const twTriSetImpl&) = delete;
  twTriSetImpl& operator=(const twTriSetImpl&) = delete;

  // --- Corners of a vertex triple, for the mesh's collaborators --------------------------------
  // Inline: the edits call them in their inner loops.
  // The corner k whose edge runs from -> to (t[k] == from, t[k + 1] == to);
  // -1 when the triple lacks that edge.
  static int EdgeCorner(const int* t, int from, int to)
  {
    for (int k = 0; k < 3; ++k)
      if (t[k] == from && t[(k + 1) % 3] == to)
        return k;
    return -1;
  }
  // The corner holding v; -1 when none.
  static int CornerOf(const int* t, int v)
  {
    for (int k = 0; k < 3; ++k)
      if (t[k] == v)
        return k;
    return -1;
  }
  // Whether all three indices of the triple name a slot below vertexCount.
  static bool IsValidTriple(const int* t, int vertexCount)
  {
    const auto n = static_cast<uint32_t>(vertexCount);
    return static_cast<uint32_t>(t[0]) < n && static_cast<uint32_t>(t[1]) < n && static_cast<uint32_t>(t[2]) < n;
  }
  // The first vertex that is neither a nor b; -1 when none.
  static int ThirdVertex(const int* t, int a, int b)
  {
    for (int k = 0; k < 3; ++k)
      if (t[k] != a && t[k] != b)
        return t[k];
    return -1;
  }

  // --- twTriSet --------------------------------------------------------------------------------
  void SetOwnerValue(int value) override { ownerValue_ = value; }
  int GetOwnerValue() override { return ownerValue_; }
  void SetFaceVertices(int face, const int v[3]) override;
  const int* GetFaceVertices(int face) override;
  void SetFaceNeighbour(int face, int corner, int value) override;
  int* GetFaceNeighbours(int face) override;
  bool GetQuadInfo(int face, bool* isFirst) override;
  int* GetQuadOppositeEdge(int out[2], int face, int x, int y) override;
  int* GetQuadDiagonal(int out[2], int face) override;
  int* GetQuadVertices(int out[4], int face) override;
  int* QuadUnused(int out[4], int face) override;
  void SetQuadPartners(int first, int second) override;
  int GetQuadPartner(int face) override;
  void ClearQuadLink(int face) override;
  void SetQuadLink(int face, int value) override;
  int GetQuadLink(int face) override;
  int GetCornerIndex(int face, int vertex) override;
  int* GetFaceEdge(int out[2], int face, int corner) override;
  const int* GetAdjacentVertices(int element, int vertex) override;
  int GetOppositeVertex(int face, int vertex) override;
  int GetOppositeNeighbour(int face, int vertex) override;
  void SetFaceAttr32(int face, const int* value) override;
  int* GetFaceAttr32(int* out, int face) override;
  void* GetFaceAttr32Data() override;
  int NewHoleId() override;
  void EraseHole(int hole) override;
  void AddHole(int hole, const std::deque<int>& vertices, const std::deque<int>& faces) override;
  int GetNumHoles() override;
  int GetFirstHoleId(int* out) override;
  int GetNextHoleId(int* inout) override;
  int GetHoleEndId() override { return -1; }
  twHoleSignature GetHoleSignature(int hole) override;
  twHole* GetHole(int hole) override;
  int GetNumSelectedHoles() override;
  const std::set<int>& GetSelectedHoles() override { return selectedHoles_; }
  void ClearHoleSelection() override;
  bool IsHoleSelected(int hole) override;
  void SelectHoles(const std::set<int>& holes) override;
  void SelectHole(int hole) override;
  void DeselectHoles(const std::set<int>& holes) override;
  int DeselectHole(int hole) override;
  bool IsVertexOnHole(int vertex, int element) override;
  twPointListRecord* GetChunkedRecord(int face) override;

  // --- Stepping around a vertex, for faces and holes alike ------------------------------------
  // The neighbour across the edge that starts at the vertex (clockwise step).
  virtual int GetNeighbourFromVertex(int element, int vertex);
  // The neighbour across the edge that ends at the vertex (counter-clockwise).
  virtual int GetNeighbourToVertex(int element, int vertex);

  // --- Base overrides -----------------------------------------------------------------------------
  void Clear() override;
  void GetBoundingBox(twBox3f& out, int mode) override;
  void SelectElement(int face, bool skipHidden) override;
  void SelectElementList(const std::vector<int>& faces, bool skipHidden) override;
  using twIndexedSetImpl::SelectElementSet;
  void SelectElementSet(const twElementSet& faces, bool skipHidden) override;
  void DeselectElement(int face) override;
  void ValidateElementSelection() override;
  bool CreateAttribute(int id) override;
  bool DeleteAttribute(int id) override;
  int AddElement() override;

  // --- Topology helpers ----------------------------------------------------------------------------
  int NextVertexInFace(int face, int vertex);
  int PrevVertexInFace(int face, int vertex);
  // When two entries hold oldValue, the earlier one in cyclic order (Earlier)
  // or the later one (Later) becomes newValue; a single match is replaced by
  // both.
  void ReplaceNeighbourEarlier(int element, int oldValue, int newValue);
  void ReplaceNeighbourLater(int element, int oldValue, int newValue);
  // A face's triple or a hole's face list becomes -1 throughout.
  void ClearNeighbourEntries(int element);
  void PrependHoleVertex(int hole, int vertex);
  void PrependHoleFace(int hole, int face);
  void AppendHoleVertex(int hole, int vertex);
  void AppendHoleFace(int hole, int face);

  // The hole records in id order (unsigned), for the mesh's own walks.
  using HoleMap = std::map<uint32_t, twHole>;
  HoleMap& Holes() { return holes_; }

private:
  void ReplaceNeighbour(int element, int oldValue, int newValue, bool later);

  HoleMap holes_;
  twListStore lists_;
  std::set<int> selectedHoles_;
  int pair_[2] = {-1, -1};
  int ownerValue_ = 0;
};
