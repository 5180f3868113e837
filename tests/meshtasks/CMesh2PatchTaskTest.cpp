// The control-mesh-to-patch task (0x7001) with the test curve manager and
// the stand-ins for the curve-on-mesh, fit and grid-editor tasks: the nodes
// it asks for, the curve requests per edge in the walk's order, the closing
// requests, and what it leaves alone when a piece is missing.

#include "MeshTaskHost.h"
#include "twAttributeIds.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twEdgeFunc.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kPatchTask = 0x7001;
using twTypeCode::kConstrainedMeshes;
using twVertexAttr::kConstrainedPoints;
constexpr int kSurface = 1;
constexpr int kControl = 2;
// The control grid's vertex that stands nowhere on the surface.
constexpr int kFreeVertex = 2;
constexpr int kNodeIds = 12;

using CurveNodeFn = bool (*)(twCurveMgr*, int, ConstrainedPoint*);

// The surface point of control vertex v: vertex, edge and face points in
// turn, each naming v so that a node leads back to its vertex.
ConstrainedPoint PointOf(int v)
{
  ConstrainedPoint p;
  if (v == kFreeVertex)
    return ConstrainedPoint::Explicit({float(v), 0.5f, 0.25f});
  p.meshId = kSurface;
  p.element = v;
  p.kind = static_cast<uint8_t>(1 + v % 3);
  if (p.kind == 2)
    p.edge = {v + 1, 0.25f};
  if (p.kind == 3)
    p.face = {0.2f, 0.3f};
  return p;
}

// Field by field: the bytes after the kind are padding.
bool Same(const ConstrainedPoint& a, const ConstrainedPoint& b)
{
  return a.kind == b.kind && a.meshId == b.meshId && a.element == b.element &&
         std::memcmp(&a.face, &b.face, sizeof a.face) == 0;
}

// Notes the edges the task's walk hands out, in order.
class EdgeRecorder : public twEdgeFunc {
public:
  void Apply(int first, int second, float) override { edges.emplace_back(first, second); }
  std::vector<std::pair<int, int>> edges;
};

class PatchHost : public MeshTaskHost {
public:
  explicit PatchHost(const std::vector<std::string>& modules) : MeshTaskHost(modules) {}

  // A 2 x 2 grid as the surface, selected so that a walk that took plain
  // meshes would reach it, and a 2 x 2 control grid standing on it whose
  // first and last cells are quads.
  void Build()
  {
    surface = AddMesh(kSurface, MeshShapes::Grid(2), true);
    control = AddMesh(kControl, MeshShapes::Grid(2), true, kConstrainedMeshes);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(control, nullptr);
    for (twTriMesh* mesh : {surface, control}) {
      twPointSet* vertices = mesh->GetPointSetSlot(0);
      ASSERT_TRUE(vertices->CreateAttribute(kConstrainedPoints));
      for (int v = 0; v < vertices->GetNumElements(); ++v) {
        const ConstrainedPoint p = PointOf(v);
        vertices->SetAttr32Value(v, &p);
      }
    }
    ASSERT_TRUE(control->MakeQuad(0, 1));
    ASSERT_TRUE(control->MakeQuad(6, 7));
    // Scratch attributes of another run, on both sets of the control mesh
    // and on the surface.
    control->GetPointSetSlot(0)->CreateAttribute(20);
    control->GetTriSet()->CreateAttribute(15);
    surface->GetPointSetSlot(0)->CreateAttribute(kNodeIds);
    surface->GetPointSetSlot(0)->FillAttribute(kNodeIds, 7);
  }

  // The edges of the constrained meshes as the task's walk visits them.
  std::vector<std::pair<int, int>> WalkedEdges()
  {
    EdgeRecorder recorder;
    Meshes()->SetTraversalFilter(true, false, false);
    Meshes()->ApplyEdgeFunc(&recorder, 5, 0, kConstrainedMeshes, nullptr, 1);
    return recorder.edges;
  }

  bool RunPatch(int opCode)
  {
    twTaskData* record = NewRecord(kPatchTask);
    if (!record)
      return false;
    record->opCode = opCode;
    const bool ok = Run(kPatchTask, record);
    record->Release();
    return ok;
  }

  twTriMesh* surface = nullptr;
  twTriMesh* control = nullptr;
};

std::string& PeerRuns(PatchHost& host)
{
  auto runs = reinterpret_cast<std::string* (*)()>(host.ModuleExport("twTestMorphPeers.so", "TestPeerRuns"));
  static std::string none;
  return runs ? *runs() : none;
}

void ResetPeers(PatchHost& host)
{
  auto reset = reinterpret_cast<void (*)()>(host.ModuleExport("twTestMorphPeers.so", "TestResetPeers"));
  ASSERT_NE(reset, nullptr);
  reset();
}

// The nodes the curve manager holds, by id from 0 up.
std::vector<ConstrainedPoint> Nodes(PatchHost& host)
{
  std::vector<ConstrainedPoint> nodes;
  auto node = reinterpret_cast<CurveNodeFn>(host.ModuleExport("twTestCurves.so", "TestCurveNode"));
  twCurveMgr* curves = host.Database()->GetCurveMgr();
  if (!node || !curves)
    return nodes;
  ConstrainedPoint p;
  while (node(curves, static_cast<int>(nodes.size()), &p))
    nodes.push_back(p);
  return nodes;
}

struct ControlSnapshot {
  std::vector<twVec3f> positions;
  std::vector<bool> scratch;
  bool operator==(const ControlSnapshot&) const = default;
};

ControlSnapshot Take(twTriMesh* mesh)
{
  ControlSnapshot s{MeshTaskHost::Positions(mesh), {}};
  for (int id = 12; id <= 23; ++id) {
    s.scratch.push_back(mesh->GetPointSetSlot(0)->HasAttribute(id));
    s.scratch.push_back(mesh->GetTriSet()->HasAttribute(id));
  }
  return s;
}

TEST(CMesh2PatchTaskTest, NodesCurvesPerEdgeThenFitAndGridEditor)
{
  PatchHost host({TW_TEST_MORPH_PEERS_PLUGIN, TW_TEST_CURVES_PLUGIN});
  ASSERT_TRUE(host.Started());
  ResetPeers(host);
  host.Build();
  const std::vector<std::pair<int, int>> walked = host.WalkedEdges();
  ASSERT_FALSE(walked.empty());

  ASSERT_TRUE(host.RunPatch(0));

  // One node per control vertex on the surface, made in vertex order; the
  // free vertex and the plain surface mesh's vertices get none.
  const std::vector<ConstrainedPoint> nodes = Nodes(host);
  std::vector<int> nodeOf(9, -1);
  std::vector<int> vertexOfNode;
  for (int v = 0; v < 9; ++v)
    if (v != kFreeVertex) {
      nodeOf[size_t(v)] = static_cast<int>(vertexOfNode.size());
      vertexOfNode.push_back(v);
    }
  ASSERT_EQ(nodes.size(), vertexOfNode.size());
  for (size_t n = 0; n < nodes.size(); ++n)
    EXPECT_TRUE(Same(nodes[n], PointOf(vertexOfNode[n]))) << "node " << n;

  // Start at the first end's node, end at the second's, edge by edge in
  // the walk's order; no edge of the free vertex.
  std::string expected;
  int curves = 0;
  for (const auto& [a, b] : walked) {
    if (a == kFreeVertex || b == kFreeVertex)
      continue;
    expected += "5002:5:" + std::to_string(nodeOf[size_t(a)]) + " 5002:10:" + std::to_string(nodeOf[size_t(b)]) + " ";
    ++curves;
  }
  // 12 grid edges and two of the four diagonals, less the free vertex's two.
  EXPECT_EQ(curves, 12);
  expected += "500C:0:1 6008:4097 ";
  EXPECT_EQ(PeerRuns(host), expected);

  // The scratch attributes of the control mesh are gone; the plain mesh
  // keeps its own.
  for (int id = 12; id <= 23; ++id) {
    EXPECT_FALSE(host.control->GetPointSetSlot(0)->HasAttribute(id)) << id;
    EXPECT_FALSE(host.control->GetTriSet()->HasAttribute(id)) << id;
  }
  ASSERT_TRUE(host.surface->GetPointSetSlot(0)->HasAttribute(kNodeIds));
  EXPECT_EQ(host.surface->GetPointSetSlot(0)->GetAttr12Value(3), 0x07070707u);
}

TEST(CMesh2PatchTaskTest, QuadDiagonalsNeverBecomeCurves)
{
  PatchHost host({TW_TEST_MORPH_PEERS_PLUGIN, TW_TEST_CURVES_PLUGIN});
  ASSERT_TRUE(host.Started());
  ResetPeers(host);
  host.Build();
  ASSERT_TRUE(host.control->IsQuadDiagonal(0, 4));
  ASSERT_TRUE(host.control->IsQuadDiagonal(4, 8));
  ASSERT_FALSE(host.control->IsQuadDiagonal(1, 5));
  ASSERT_TRUE(host.RunPatch(0));
  // Vertices 0, 4 and 8 are nodes 0, 3 and 7: their diagonals would start
  // a curve at node 0 ending at 3, or at 3 ending at 7.
  const std::string& runs = PeerRuns(host);
  EXPECT_EQ(runs.find("5002:5:0 5002:10:3 "), std::string::npos) << runs;
  EXPECT_EQ(runs.find("5002:5:3 5002:10:7 "), std::string::npos) << runs;
  // The triangles' diagonal 1-5 (nodes 1 and 4) is a curve.
  EXPECT_NE(runs.find("5002:5:1 5002:10:4 "), std::string::npos) << runs;
}

TEST(CMesh2PatchTaskTest, OtherOperationCodesConvertNothing)
{
  PatchHost host({TW_TEST_MORPH_PEERS_PLUGIN, TW_TEST_CURVES_PLUGIN});
  ASSERT_TRUE(host.Started());
  ResetPeers(host);
  host.Build();
  const ControlSnapshot before = Take(host.control);

  EXPECT_TRUE(host.RunPatch(1));
  EXPECT_EQ(PeerRuns(host), "");
  EXPECT_TRUE(Nodes(host).empty());
  EXPECT_TRUE(Take(host.control) == before);
}

// Each of the three outside tasks missing in turn, and all of them (no
// module offers them in the product): false before any mesh is touched.
TEST(CMesh2PatchTaskTest, AMissingOutsideTaskStopsTheRunBeforeAnyChange)
{
  using OfferFn = void (*)(int, bool);
  for (const int missing : {0x5002, 0x500C, 0x6008}) {
    SCOPED_TRACE(missing);
    PatchHost host({TW_TEST_MORPH_PEERS_PLUGIN, TW_TEST_CURVES_PLUGIN});
    ASSERT_TRUE(host.Started());
    ResetPeers(host);
    host.Build();
    const ControlSnapshot before = Take(host.control);
    auto offer = reinterpret_cast<OfferFn>(host.ModuleExport("twTestMorphPeers.so", "TestOfferPeerTask"));
    ASSERT_NE(offer, nullptr);
    offer(missing, false);

    EXPECT_FALSE(host.RunPatch(0));
    EXPECT_EQ(PeerRuns(host), "");
    EXPECT_TRUE(Nodes(host).empty());
    EXPECT_TRUE(Take(host.control) == before);
    offer(missing, true);
  }

  PatchHost bare({TW_TEST_CURVES_PLUGIN});
  ASSERT_TRUE(bare.Started());
  bare.Build();
  const ControlSnapshot before = Take(bare.control);
  EXPECT_FALSE(bare.RunPatch(0));
  EXPECT_TRUE(Nodes(bare).empty());
  EXPECT_TRUE(Take(bare.control) == before);
}

// A selected mesh of the constrained kind that keeps no surface points has
// no vertex to stand a node on: it gets neither nodes nor curves, and the
// run goes on with the other meshes.
TEST(CMesh2PatchTaskTest, AConstrainedMeshWithoutSurfacePointsGetsNoNodes)
{
  PatchHost host({TW_TEST_MORPH_PEERS_PLUGIN, TW_TEST_CURVES_PLUGIN});
  ASSERT_TRUE(host.Started());
  ResetPeers(host);
  host.Build();
  twTriMesh* bare = host.AddMesh(3, MeshShapes::Grid(1), true, kConstrainedMeshes);
  ASSERT_NE(bare, nullptr);
  ASSERT_FALSE(bare->GetPointSetSlot(0)->HasAttribute(kConstrainedPoints));
  const std::vector<twVec3f> positions = MeshTaskHost::Positions(bare);

  ASSERT_TRUE(host.RunPatch(0));
  // The control grid's eight nodes, no more.
  EXPECT_EQ(Nodes(host).size(), 8u);
  const std::string& runs = PeerRuns(host);
  EXPECT_TRUE(runs.ends_with("500C:0:1 6008:4097 ")) << runs;
  EXPECT_EQ(MeshTaskHost::Positions(bare), positions);
  EXPECT_FALSE(bare->GetPointSetSlot(0)->HasAttribute(kNodeIds));
}

// Without a curve manager there are no nodes, so no curve can be asked
// for; the fit and the grid editor still get their turn.
TEST(CMesh2PatchTaskTest, WithoutCurveManagerNoCurveIsRequested)
{
  PatchHost host({TW_TEST_MORPH_PEERS_PLUGIN});
  ASSERT_TRUE(host.Started());
  ASSERT_EQ(host.Database()->GetCurveMgr(), nullptr);
  ResetPeers(host);
  host.Build();

  EXPECT_TRUE(host.RunPatch(0));
  EXPECT_EQ(PeerRuns(host), "500C:0:1 6008:4097 ");
  EXPECT_FALSE(host.control->GetPointSetSlot(0)->HasAttribute(kNodeIds));
}

}  // namespace
