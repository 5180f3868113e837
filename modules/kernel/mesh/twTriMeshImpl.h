#pragma once
// The kernel's triangle mesh (see twTriMesh): a poly-surface whose vertices
// are the point set of slot 0, whose faces are its own face set and whose
// per-corner texture coordinates are the extra point sets A and B.  The
// areas of the interface live in collaborators (topology, neighbourhoods,
// normals, measures, texture coordinates, walks) that the mesh forwards to;
// the mesh keeps the shared state: the result buffers, the edge marks and
// values, the progress range of the walks.
//
// A query that meets a broken fan does not repair the mesh under its
// caller's feet: it answers the empty result and asks for a repair, which
// runs (topology rebuilt, mesh compacted) when the outermost operation of
// the interface returns.

#include "twAlignmentFieldAdaptor.h"
#include "twPolySurfaceAdaptor.h"
#include "twTriMesh.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class twMeshCut;
class twMeshHoleEdits;
class twMeshEdgeEdits;
class twMeshVertexOps;
class twMeshSurfacePoints;
class twMeshConstraint;
class twMeshMeasures;
class twMeshNeighbourhood;
class twMeshNormals;
class twMeshRecords;
class twMeshRangeGrid;
class twMeshTexCoords;
class twMeshTopology;
class twMeshTraversal;
class twPointSet;
class twTriSetImpl;
class twChunkReader;
class twChunkWriter;

class twTriMeshImpl : public twPolySurfaceAdaptor, public twAlignmentFieldAdaptor, public virtual twTriMesh {
public:
  static constexpr uint32_t kMeshes = 0x12000000;
  static constexpr uint32_t kConstrainedMeshes = 0x1A000000;
  // Vertex attributes.
  static constexpr int kPositions = 27;
  static constexpr int kNormals = 58;
  static constexpr int kPackedNormals = 35;
  static constexpr int kFirstFaces = 97;
  // The first face of a vertex that has none.
  static constexpr uint32_t kNoFirstFace = 0xFFFFFFFFu;
  static constexpr int kFaceLists = 72;
  // Vertex element flag: the fan around the vertex is closed.
  static constexpr int kInteriorBit = 7;

  twTriMeshImpl(twApp* app, int index, int kind);
  ~twTriMeshImpl() override;
  twTriMeshImpl(const twTriMeshImpl&) = delete;
  twTriMeshImpl& operator=(const twTriMeshImpl&) = delete;

  // Called with every mesh about to be destroyed (the drawing cache lets
  // go of what it kept for it).
  static void SetDestroyObserver(void (*observer)(const void* mesh));

  // --- twTriMesh and twPolySurface -------------------------------------------------------------
  bool SwapOut(int level, bool release) override;
  bool SwapIn() override;
  void SetMemoryState(int state) override;
  int GetMemoryState() override;
  void Compact(bool shrink) override;
  twTriSet* GetTriSet() override;
  void SetIntA(int value) override;
  int GetIntA() override;
  void SetIntB(int value) override;
  int GetIntB() override;
  bool EnableEdgeValues(int index) override;
  bool DisableEdgeValues(int index) override;
  void ClearEdgeValues(int index) override;
  bool AreEdgeValuesEnabled(int index) override;
  void ReservedOpA(int) override;
  int GetVertexUVLayer(int layer, twVec2f** uv, void** aux) override;
  int GetVertexUVLayer2(int layer, twVec2f** uv, void** aux) override;
  int GetCornerUVSet(twPointSet** set, twVec2f** uv, int** corners) override;
  int GetCornerUVSet2(twPointSet** set, twVec2f** uv, int** corners) override;
  twUVSet GetVertexCornerUVs(twUVSet& out, int vertex) override;
  int GetCornerUV(int face, int vertex, twVec2f* out) override;
  int FindVertexUVIndex(int vertex, int cornerVertex, twVec2f* out) override;
  void SetCornerUV(int face, int vertex, const twVec2f* uv) override;
  void SetVertexUV(int vertex, const twVec2f* uv) override;
  twUVSet GetVertexCornerUVs2(twUVSet& out, int vertex) override;
  int GetCornerUV2(int face, int vertex, twVec2f* out) override;
  int FindVertexUVIndex2(int vertex, int cornerVertex, twVec2f* out) override;
  void SetCornerUV2(int face, int vertex, const twVec2f* uv) override;
  void SetVertexUV2(int vertex, const twVec2f* uv) override;
  void SetTextureSeamEdges(const std::map<int, int>& seams) override;
  void ClearTextureSeamEdges() override;
  const std::map<int, int>& GetTextureSeamEdges() override;
  int GetConstraintMeshId(int attribute) override;
  bool ProjectVerticesToConstraint(const std::set<int>& vertices) override;
  bool GetSurfacePointRawNormal(const ConstrainedPoint& p, twVec3f& out) override;
  bool UpdateConstrainedNormals() override;
  void ReservedOpB() override;
  double GetVolume() override;
  double GetSurfaceArea() override;
  bool GetFaceTriangle(int face, twTriangle3f& out, int positionAttribute) override;
  bool IsPointInFace(int face, const twVec3f& p, int positionAttribute) override;
  void UpdateNormals(bool deleteIsolated, bool repairFaces, bool repairVertices) override;
  void UpdateNormalsAt(const std::vector<int>& elements) override;
  void UpdateNormalsAt(const std::set<int>& elements) override;
  void UpdateNormalsAtVertices(const std::vector<int>& vertices) override;
  void UpdateNormalsAtVertices(const std::set<int>& vertices) override;
  bool TransformNormals(const twXformf& m) override;
  twVec3f GetFaceNormal(int face) override;
  twVec3f GetFaceCrossProduct(int face) override;
  void SetEdgeValue(int va, int vb, float value) override;
  void ResetEdgeValues() override;
  void ApplyVertexOperation(int unusedAttribute, const std::set<int>& vertices, float weight, unsigned mode) override;
  void ApplyVertexOperationAt(int unusedAttribute, int vertex, float weight, unsigned mode, bool updateNormals) override;
  void ScaleVertices(double factor, const twVec3f& centre) override;
  void AddSelectedEdge(int a, int b) override;
  void RemoveSelectedEdge(int a, int b) override;
  void ClearSelectedEdges() override;
  void GetSelectedEdges(std::set<twEdgeKey>& out) override;
  void SetEdgeTag(int a, int b, int value) override;
  void RemoveEdgeTag(int a, int b) override;
  void ClearEdgeTags() override;
  void GetEdgeTags(std::map<twEdgeKey, int>& out) override;
  bool FindEdgeFaces(int p, int q, int out[2]) override;
  int GetThirdVertex(int face, int a, int b) override;
  double GetDihedralAngle(int va, int vb) override;
  bool IsQuadDiagonal(int va, int vb) override;
  bool MakeQuad(int firstFace, int secondFace) override;
  bool ReservedOpC(int, int) override;
  bool FindQuadEdgeFaces(int va, int vb, int quads[2]) override;
  int* GetOppositeQuadEdge(int out[2], int va, int vb, int face) override;
  int GetQuadAcrossEdge(int va, int vb, int quad) override;
  void StepQuadGrid(int quad, int fromQuad, unsigned direction, twEdgeKey& edgeA, twEdgeKey& edgeB, twEdgeKey& edgeC, twEdgeKey& edgeD, int& quadA, int& quadB, int& quadC, int& quadD) override;
  int GetQuadNeighbours(int quad, unsigned direction, twEdgeKey& edgeA, twEdgeKey& edgeB, twEdgeKey& edgeC, twEdgeKey& edgeD, int& quadA, int& quadB, int& quadC, int& quadD) override;
  void CollectQuadStrip(twQuadStrip& strip) override;
  bool AreSurfacePointsAdjacent(const ConstrainedPoint& a, const ConstrainedPoint& b) override;
  int GetCommonFace(const ConstrainedPoint& a, const ConstrainedPoint& b) override;
  bool RemoveVertex(int vertex) override;
  bool SwapEdge(const int edge[2]) override;
  int BreakEdge(const int edge[2], float t) override;
  int CollapseEdgeEx(int a, int b, const twVec3f& position, float minSpread, float minNormalDot) override;
  int CollapseEdge(int a, int b, const twVec3f& position) override;
  std::vector<int> ChainEdges(const std::deque<std::pair<int, int>>& edges) override;
  const std::vector<int>& GetVertexNeighbours(int vertex) override;
  const std::set<int>& GetVertexNeighbours2(int vertex) override;
  void CollectVertexNeighbours2(int vertex, std::vector<int>& out) override;
  const std::set<int>& CollectFacesOfVertices(const std::set<int>& vertices) override;
  const std::vector<int>& GetVertexFaces(int vertex) override;
  std::vector<std::pair<int, int>> GetVertexEdges(int vertex) override;
  std::vector<std::pair<int, int>>& GetQuadEdges(std::vector<std::pair<int, int>>& out, int vertex) override;
  const std::set<int>& CollectFaceVertices(const std::set<int>& faces) override;
  const std::set<int>& CollectInteriorVertices(const std::set<int>& faces) override;
  // The two collections for a selection, ascending lists.
  std::vector<int> FaceVerticesOf(const twElementSet& faces);
  std::vector<int> InteriorVerticesOf(const twElementSet& faces);
  const std::set<int>& CollectFacesWithinRings(int face, int rings) override;
  const std::set<int>& CollectSurfacePointFaces(const ConstrainedPoint& p) override;
  std::vector<int>& GetVertexQuads(std::vector<int>& out, int vertex) override;
  std::vector<int> GrowVertexRegion(const std::set<int>& seeds) override;
  void GrowVertexSetExcluding(const std::set<int>& excluded, std::set<int>& vertices, int rings) override;
  void GrowVertexSet(std::set<int>& vertices, int rings) override;
  void GrowVertexSetSelectingFaces(std::set<int>& vertices, int rings) override;
  void CollectFaceHoles(const std::set<int>& faces, std::set<int>& out) override;
  void CollectFacesTouching(const std::set<int>& faces, const std::set<int>& holes, std::set<int>& out) override;
  void ClassifyVerticesByFaces(const std::set<int>& vertices, const std::set<int>& faces, const std::set<int>& holes, std::vector<int>& inner, std::vector<int>& border) override;
  int GetVertexFanState(int vertex) override;
  double GetHolePerimeter(int hole) override;
  double GetHoleCornerAngle(int hole, int index, bool useVertexNormal) override;
  bool IsVertexRingInterior(int vertex) override;
  int CutVertexToHole(int vertex) override;
  std::set<int> AddHoleEar(int hole, int index, bool updateNormals) override;
  void ZipHoleCorner(int hole, int index, int unused, bool updateNormals) override;
  void FillHoleWithCentreVertex(int hole) override;
  void FillHole(int hole, bool keepOrphanVertices) override;
  int DeleteFaces(const std::set<int>& faces, std::vector<twVec3f>* points, twTriangleList* triangles, bool keepOrphanVertices) override;
  void ReplaceHoleWithPatch(int hole, const std::vector<twVec3f>& points, const twTriangleList& triangles) override;
  void CreateHoleCurve(int hole) override;
  void SmoothHoleBoundary(int hole) override;
  void DeleteHole(int hole) override;
  void ClearHoles() override;
  bool MoveSurfacePoint(ConstrainedPoint* p, const twVec3f* target, bool skipHidden) override;
  bool FindSurfacePointOnLine(const std::vector<ConstrainedPointEx>& candidates, ConstrainedPoint* out, const twVec3f* point, const twVec3f* direction, bool fallback, bool skipHidden) override;
  bool FindSurfacePoint(const std::vector<ConstrainedPointEx>& candidates, ConstrainedPoint* out, const twVec3f* target, bool fallback, bool skipHidden) override;
  ConstrainedPoint GetClosestSurfacePoint(const twVec3f* p, float maxDistance, bool skipHidden) override;
  ConstrainedPoint GetClosestSurfacePointByNormal(const twVec3f* p, const twVec3f* normal, float maxDistance, bool skipHidden) override;
  void SetUserValue(int value) override;
  int GetUserValue() override;
  void SetTraversalProgress(bool report, int from, int to) override;
  bool ForEachPoint(twPointFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort, int passes) override;
  bool ForEachFace(twFaceFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort, int passes) override;
  bool ForEachEdge(twEdgeFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort, int passes) override;
  bool ForEachHole(twFaceFunc* f, int mode, int typeCode, const twAbortFlag* abort, int passes) override;
  bool TriangulateRangeGrid(bool filter, const double viewDirection[3], double minDot, double minAngle, double maxAspect, bool reverse) override;
  bool BuildTopology(int mode, int progressFrom, int progressTo) override;
  bool ComputeFacingWeights(const twVec3f* direction, float angleDegrees, int falloffRings) override;
  bool IsSurfacePointValid(const ConstrainedPoint& p) override;
  bool GetSurfacePointPosition(const ConstrainedPoint& p, twVec3f& out, int which) override;
  bool GetSurfacePointNormal(const ConstrainedPoint& p, twVec3f& out) override;
  bool GetSurfacePointAverageNormal(const ConstrainedPoint& p, twVec3f& out, int rings) override;

  // --- Base overrides --------------------------------------------------------------------------
  void Clear() override;
  void Reset() override;
  void SetKind(uint32_t kind) override;
  void SetPointSetSlot(int slot, int index) override;
  void ResetBoundingBox() override;
  void GetBoundingBox(twBox3f& out, int mode) override;
  void ResetTransforms() override;
  void SetTransform(int key, const float m[16]) override;
  void GetTransform(float out[16], int key) override;
  void ApplyTransform(int key, bool updateNormals) override;
  int LoadTransformFile(int key, const wchar_t* basePath) override;
  void SetTolerance(float tolerance) override;
  float GetTolerance() override;
  void SetTransform(const float m[16]) override;
  float* GetTransform(float out[16]) override;

  // --- Own operations ----------------------------------------------------------------------------
  // Sixteen floats of the alignment transform from the open file, given to
  // the vertex set too.
  virtual void ReadAlignmentTransform(FILE* file);
  virtual bool AreVerticesRingInterior(const std::set<int>& vertices);
  // The mesh's record of the model file (head tag 0x20000 or 0x3A000), a
  // reduced record (6 or 7), and the reader of the chunks after a record's
  // head; see twMeshRecords.  The model path locates texture side files.
  bool WriteMeshRecord(twChunkWriter& out, int recordTag, const wchar_t* modelPath = nullptr);
  bool WriteReducedRecord(twChunkWriter& out, int which, const wchar_t* modelPath = nullptr);
  bool ReadMeshRecord(twChunkReader& in, int a, int b, const wchar_t* modelPath = nullptr);

  // --- For the collaborators ---------------------------------------------------------------------
  // Cached: the slot changes only through SetPointSetSlot, and the mesh owns
  // the set while the slot names it.
  twPointSet* VertexSet()
  {
    if (!vertexSetCached_) {
      vertexSet_ = GetPointSetSlot(0);
      vertexSetCached_ = vertexSet_ != nullptr;
    }
    return vertexSet_;
  }
  twTriSetImpl* FaceSet() { return faceSets_[currentFaceSet_]; }
  std::vector<int>& NeighbourBuffer() { return neighbourBuffer_; }
  // Shared by GetVertexFaces and the hole search.
  std::vector<int>& FaceBuffer() { return faceBuffer_; }
  // "Set A": vertex results of the set-valued queries.
  std::set<int>& VertexResultSet() { return vertexResults_; }
  // "Set B": face results of the set-valued queries.
  std::set<int>& FaceResultSet() { return faceResults_; }
  // The edge values in ascending order (equal values in insertion order).
  struct EdgeValue {
    float value;
    int va, vb;
  };
  struct EdgeValueLess {
    bool operator()(const EdgeValue& a, const EdgeValue& b) const { return a.value < b.value; }
  };
  std::multiset<EdgeValue, EdgeValueLess>& EdgeValues() { return edgeValues_; }
  twMeshTopology& Topology() { return *topology_; }
  twMeshNormals& Normals() { return *normals_; }
  twMeshNeighbourhood& Neighbourhood() { return *neighbourhood_; }
  twMeshMeasures& Measures() { return *measures_; }
  twMeshTraversal& Traversal() { return *traversal_; }
  twMeshTexCoords& TexCoords() { return *texCoords_; }
  twMeshCut& Cut() { return *cut_; }
  twMeshHoleEdits& HoleEdits() { return *holeEdits_; }
  twMeshEdgeEdits& EdgeEdits() { return *edgeEdits_; }
  twMeshVertexOps& VertexOps() { return *vertexOps_; }
  twMeshSurfacePoints& SurfacePoints() { return *surfacePoints_; }
  twMeshConstraint& Constraint() { return *constraint_; }
  bool IsProgressReported() const { return progressReport_; }
  int ProgressFrom() const { return progressFrom_; }
  int ProgressTo() const { return progressTo_; }
  // A query met a broken fan: the mesh is repaired when the outermost
  // operation returns.
  void RequestRepair() { repairPending_ = true; }
  bool IsRepairPending() const { return repairPending_; }
  // How often a broken fan forced the rebuild: a local edit that left the
  // topology broken is otherwise hidden by the repair it triggers.
  int RepairsRun() const { return repairsRun_; }

  // One operation of the interface under way; the last one to end runs a
  // requested repair.
  class OperationScope {
  public:
    explicit OperationScope(twTriMeshImpl& mesh) : mesh_(mesh) { ++mesh_.depth_; }
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

  private:
    twTriMeshImpl& mesh_;
  };

  // What an edit changes, for MarkSetsChanged and EditScope.
  static constexpr unsigned kVertexContent = 1;
  static constexpr unsigned kFaceContent = 2;
  // The edits write much through the raw arrays of the two sets, which
  // moves no change serial by itself: the sets named are marked changed.
  void MarkSetsChanged(unsigned which);

  // An operation of the interface that edits content.  However it ends,
  // the sets it names are marked changed once, after its last write, so
  // that a drawing kept from before the edit is not shown again.
  class EditScope : public OperationScope {
  public:
    EditScope(twTriMeshImpl& mesh, unsigned which) : OperationScope(mesh), edited_(mesh), which_(which) {}
    ~EditScope() { edited_.MarkSetsChanged(which_); }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

  private:
    twTriMeshImpl& edited_;
    unsigned which_;
  };

private:

  void DeleteTempFile();
  void EmptyCaches();
  // Grows the mesh's box by the used coordinates of a UV point set; the
  // empty box when the set or its data is missing.
  twBox3f UVBox(bool second);

  static constexpr int kFaceSetSlots = 10;
  int currentFaceSet_ = 0;
  twTriSetImpl* faceSets_[kFaceSetSlots] = {};
  int intA_ = -1;
  int intB_ = -1;
  bool edgeValuesEnabled_ = false;
  std::multiset<EdgeValue, EdgeValueLess> edgeValues_;
  std::vector<int> neighbourBuffer_;
  std::vector<int> faceBuffer_;
  std::set<int> vertexResults_;
  std::set<int> faceResults_;
  std::set<twEdgeKey> selectedEdges_;
  std::map<int, int> seams_;
  std::map<twEdgeKey, int> edgeTags_;
  std::wstring tempFile_;
  int memoryState_ = 4;
  bool progressReport_ = false;
  int progressFrom_ = 0;
  int progressTo_ = 0;
  int userValue_ = 0;
  twPointSet* vertexSet_ = nullptr;
  bool vertexSetCached_ = false;
  int depth_ = 0;
  bool repairPending_ = false;
  int repairsRun_ = 0;

  std::unique_ptr<twMeshTopology> topology_;
  std::unique_ptr<twMeshNormals> normals_;
  std::unique_ptr<twMeshNeighbourhood> neighbourhood_;
  std::unique_ptr<twMeshMeasures> measures_;
  std::unique_ptr<twMeshTexCoords> texCoords_;
  std::unique_ptr<twMeshTraversal> traversal_;
  std::unique_ptr<twMeshRangeGrid> rangeGrid_;
  std::unique_ptr<twMeshRecords> records_;
  std::unique_ptr<twMeshCut> cut_;
  std::unique_ptr<twMeshHoleEdits> holeEdits_;
  std::unique_ptr<twMeshEdgeEdits> edgeEdits_;
  std::unique_ptr<twMeshVertexOps> vertexOps_;
  std::unique_ptr<twMeshSurfacePoints> surfacePoints_;
  std::unique_ptr<twMeshConstraint> constraint_;
};
