#pragma once
// The topology of a mesh: neighbour entries, vertex fans and first faces,
// hole records and their tracing, and the hole queries.
// The mesh forwards the operations of its interface here; the stages of the
// build (face lists, fan repair, ordering, linking, hole search) are public
// because the face deletion and the hole edits run them on their own.
//
// The per-vertex face lists (vertex attribute 72) exist only while one of
// those operations runs: it creates them (CreateVertexFaceLists), fills
// them and deletes them (DeleteVertexFaceLists) before it returns.  A list
// starts in a 40-byte piece of the point set's pool; growing takes a larger
// piece of the same pool, and only a list too long for a pool block (a
// vertex of more than 100000 faces) goes to a heap array of ours.
// BuildTopology, which fills every list at once, keeps them in a packed
// store of its own instead (one array, each list exactly as long as the
// vertex has faces); the stages reach either through List().

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twListStore.h"
#include "twTriMesh.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class twPointSet;
class twPointSetImpl;
class twTriMeshImpl;
class twTriSetImpl;
struct twPointListRecord;

class twMeshTopology {
public:
  explicit twMeshTopology(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshTopology(const twMeshTopology&) = delete;
  twMeshTopology& operator=(const twMeshTopology&) = delete;

  // --- Interface of the mesh ---------------------------------------------------------------------
  void CollectFaceHoles(const std::set<int>& faces, std::set<int>& out);
  // 0 interior, the hole id on a boundary, -1 without faces.  A broken fan
  // answers -1 and asks the mesh for a repair, which runs when the outermost
  // operation returns: the caller's data stay as they were meanwhile.
  int GetVertexFanState(int vertex);
  double GetHolePerimeter(int hole);
  double GetHoleCornerAngle(int hole, int index, bool useVertexNormal);
  void DeleteHole(int hole);
  void ClearHoles();
  // Renumbers every hole; a selected hole stays selected under its new id
  // when exactly one new hole has its signature (count and smallest vertex),
  // otherwise it is deselected.
  bool BuildTopology(int mode, int progressFrom, int progressTo);

  // --- Stages, for the mesh's own edits ----------------------------------------------------------
  // Trace every face edge still marked -1 into a new hole; the answer is the
  // mesh's face buffer (copy it at once).
  const std::vector<int>& FindHoles();
  const std::vector<int>& FindHolesAmong(const std::set<int>& faces);
  // Makes attribute 72 anew (empty lists) / releases it.
  void CreateVertexFaceLists();
  void DeleteVertexFaceLists();
  // The face list of a vertex, null while attribute 72 does not exist.
  twPointListRecord* GetVertexFaceList(int vertex);
  void RebuildVertexFaceLists();
  void AddVertexFace(int vertex, int face);
  // The first occurrence of the face leaves the vertex's list.
  void RemoveVertexFace(int vertex, int face);
  void RepairVertexFans();
  void OrderAllVertexFans();
  void OrderVertexFan(int vertex);
  void OrderVertexFans(const std::set<int>& vertices);
  void OrderVertexFans(const std::vector<int>& vertices);
  void LinkAllVertexFans();
  void LinkVertexFan(int vertex, bool closed);
  void LinkVertexFans(const std::set<int>& vertices);
  void LinkVertexFans(const std::vector<int>& vertices);
  int DeleteInvalidFaces();
  int DeleteFacesWithMissingVertex();
  // The faces' first corner at `vertex` moves to a copy of the vertex, whose
  // list they become (in this order); answers the copy.
  int SplitFanToNewVertex(int vertex, const std::vector<int>& faces);
  void TraceHole(int hole, int face, int corner);

private:
  // What every stage reads: the two sets, the list store and the face
  // arrays.  Faces are only deleted while a stage runs, never added, so the
  // face arrays stay where they are.  Vertex arrays move when splitting adds
  // a vertex: the flags and first faces are kept here for the per-vertex
  // loops and fetched again by every split (FetchVertexArrays).
  struct Context {
    twPointSet* vertices = nullptr;
    twPointSetImpl* store = nullptr;
    twTriSetImpl* faces = nullptr;
    int* tri = nullptr;
    int* nbr = nullptr;
    const uint8_t* faceFlags = nullptr;
    int faceCount = 0;
    mutable uint8_t* vertexFlags = nullptr;
    // Null while the mesh has no first faces (vertex attribute 97).
    mutable uint32_t* firstFaces = nullptr;

    int* Tri(int f) const { return tri + 3 * static_cast<size_t>(f); }
    int* Nbr(int f) const { return nbr + 3 * static_cast<size_t>(f); }
    bool FaceLive(int f) const { return f >= 0 && f < faceCount && (faceFlags[f] & 0x01); }
    void FetchVertexArrays() const;
    // Flag bits and first face of a vertex within the set's count.
    bool VertexUsed(int v) const { return vertexFlags[v] & 0x01; }
    bool Interior(int v) const;
    void SetInterior(int v, bool on) const;
    void SetFirstFace(int v, int face) const;
  };

  // A face of a vertex's fan with the vertices after and before the vertex
  // in it, read once per ordering.
  struct FanFace {
    int face;
    int next;
    int prev;
  };

  Context MakeContext();
  twPointListRecord* List(const Context& c, int vertex);
  // The faces of every vertex into the packed store, in the order
  // RebuildVertexFaceLists gives them.
  void BuildPackedVertexFaceLists(const Context& c);
  // Whether a face added to the list goes in front (the fan-order hint).
  bool GoesFirst(const Context& c, const twPointListRecord& list, int vertex, int face) const;
  void Push(twPointListRecord& list, int face);
  void PushFront(twPointListRecord& list, int face);
  void Assign(twPointListRecord& list, const std::vector<int>& faces);
  void Grow(twPointListRecord& list, int needed);

  void AddFace(const Context& c, int vertex, int face);
  void RemoveDuplicateFacesAt(const Context& c, int vertex);
  void RemoveRepeatedEdgesAt(const Context& c, int vertex);
  // Whether two faces of the list leave the vertex along one edge.
  bool RepeatsAnEdge(const Context& c, int vertex, const twPointListRecord& list);
  // Marks (in dup_) every entry of faces_ whose key an earlier entry had.
  bool MarkRepeatedKeys();
  // One pass of the fan ordering; answers the vertex to order next (a copy
  // made by the split, or the vertex again), -1 when done.
  int OrderFanOnce(const Context& c, int vertex);
  int SplitFan(const Context& c, int vertex, const std::vector<int>& faces);
  void LinkFan(const Context& c, int vertex, bool closed);
  int NextHoleId(uint32_t& cursor);
  void FindHolesIn(const Context& c, const std::vector<int>& faces, bool all);
  void TraceHoleFrom(const Context& c, int hole, int face, int corner);
  bool NextBoundaryEdge(const Context& c, int vertex, int fromFace, int& face, int& corner);
  void DeleteCurveObject(int id);

  twTriMeshImpl& mesh_;
  // Lists too long for a pool block; released with the list store.
  std::vector<std::unique_ptr<int32_t[]>> longLists_;
  // The vertex face lists of a running BuildTopology.
  twListStore buildLists_;
  // Vertices made by splitting during the current build.
  std::vector<int> madeVertices_;
  // Scratch of the stages, kept to spare an allocation per vertex.
  std::vector<FanFace> pending_, chainFront_, chainBack_;
  std::vector<int> chain_, setAside_, faces_;
  std::vector<std::pair<uint64_t, int>> keyed_;
  std::vector<char> dup_;
};
