// The mesh manager on the mesh tests' stand-in kernel (a real point-set
// manager for the vertex sets), registered in its database manager under
// the mesh code: messages as the host sees them, the trash, alignment links,
// the five walks with their mode tables, filter, abort and progress, the
// counts, queue and links, detaching constrained meshes, face numbers, the
// boxes and the pick channels read from fake pick images.

#include "MeshFixture.h"
#include "tools/FakeToolKernel.h"
#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twEdgeFunc.h"
#include "twFaceFunc.h"
#include "twImage.h"
#include "twMeshFunc.h"
#include "twPointFunc.h"
#include "twPointSet.h"
#include "twSurfaceMgrImpl.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using twTypeCode::kMeshes;
using twTypeCode::kConstrainedMeshes;
// A third kind beside plain and constrained meshes. The manager treats it apart: creating or
// deleting such a mesh sends no message and a restore from the trash destroys it, yet Update still
// moves its constrained vertices.
constexpr int kComposite = 0x19000000;

using Indices = std::vector<int>;

// Keeps the progress reports in the order they come, so that a test can compare the whole
// sequence, and counts the calls that close a progress display.
class SurfaceApp : public tool_fakes::FakeToolApp {
public:
  std::vector<int> progress;
  int progressEnds = 0;
  void SetProgress(int position) override { progress.push_back(position); }
  void EndProgress() override { ++progressEnds; }
};

using PickDisplay = tool_fakes::FakePickDisplay;

using PickImage = tool_fakes::FakePickImage;

// Hands out the same image whatever view is asked for. A test therefore fills the image first and
// then says which view it belongs to through display.activeView.
class PickImages : public tool_fakes::FakeImageMgr {
public:
  PickImage image;
  twImage* GetViewImage(int, int) override { return &image; }
};

// What the host reads from a lifecycle message.
struct Seen {
  int code;
  int id;
  int subCode;
  std::wstring name;
  // Compares the name along with the numbers, so an expected message must carry the exact text.
  // Created and Deleted leave sub code and name at 0 and empty, as Drain does for those two codes.
  bool operator==(const Seen&) const = default;
};

// Lets gtest print a mismatch. The wide name is left out, so two messages that print alike can
// still differ in their name. The stream goes back to decimal before the sub code.
std::ostream& operator<<(std::ostream& os, const Seen& s)
{
  return os << std::hex << s.code << " id " << s.id << std::dec << " sub " << s.subCode;
}

// The id in a message is the type code joined with the index, for example kMeshes | 3, so the same
// index under two kinds gives two different ids.
Seen Created(int id) { return {0xA000, id, 0, L""}; }
Seen Deleted(int id) { return {0xA001, id, 0, L""}; }
Seen Named(int id, const std::wstring& name) { return {0xA002, id, 1003, name}; }

// Records the index of every mesh it is applied to.
class MeshRecorder : public twMeshFunc {
public:
  Indices visited;
  // Optional hook that runs after the index is recorded, so a test can raise the abort flag or
  // delete a mesh in the middle of a walk and still find the current mesh in visited.
  std::function<void(int)> onApply;
  void Apply(int index) override
  {
    visited.push_back(index);
    // The walk has to set the functor's mesh before it calls Apply. A null mesh turns into -1,
    // which fails the comparison instead of being dereferenced.
    EXPECT_EQ(mesh ? mesh->GetIndex() : -1, index);
    if (onApply)
      onApply(index);
  }
};

// The element functors record the mesh whose walk ended a pass; every mesh
// walk of these tests ends at least one pass for each mesh it is given.
class FaceMeshRecorder : public twFaceFunc {
public:
  // Filled by End and not by Apply, so the list has one entry per finished pass however many faces
  // the mode lets through. With one pass it reads as the list of walked meshes.
  Indices meshes;
  void Apply(int) override {}
  void End() override { meshes.push_back(mesh->GetIndex()); }
};

class PointMeshRecorder : public twPointFunc {
public:
  Indices meshes;
  bool Apply(int) override { return true; }
  void End() override { meshes.push_back(mesh->GetIndex()); }
};

class EdgeMeshRecorder : public twEdgeFunc {
public:
  Indices meshes;
  void Apply(int, int, float) override {}
  void End() override { meshes.push_back(mesh->GetIndex()); }
};

class SurfaceMgrTest : public ::testing::Test {
protected:
  SurfaceMgrTest()
  {
    app.dataBaseMgr = &kernel.database;
    app.displayMgr = &display;
    app.taskMgr = &tasks;
    // Objects of a module share one application pointer: the point sets
    // must be made with the same one as the meshes.
    kernel.points.SetApp(&app);
    // Registered under the plain code, although constrained meshes live in this same manager and
    // share its index range; they are told apart by their kind.
    kernel.database.UseObjectMgr(kMeshes, &manager);
    manager.SetApp(&app);
    manager.SetTypeCode(kMeshes);
  }

  // A mesh of the shape under the index, topology built, its creation
  // messages taken.
  twTriMeshImpl* Add(int index, const MeshShape& shape = MeshShapes::Cube(), int kind = kMeshes)
  {
    // The tests need the implementation class, since the vertex set, the alignment lists and the
    // selected edges are reached through it.
    auto* mesh = dynamic_cast<twTriMeshImpl*>(manager.CreateMesh(index, kind, nullptr, nullptr));
    EXPECT_NE(mesh, nullptr);
    shape.WriteTo(*mesh->VertexSet(), *mesh->GetTriSet());
    // A shape without faces has no topology to build. This holds for the empty MeshShape and for
    // the shapes that are points alone.
    if (!shape.faces.empty())
      mesh->BuildTopology(1, 0, 100);
    // The points went straight into the vertex set after the mesh was created, so the box has to
    // be reset before a test asks for it.
    mesh->ResetBoundingBox();
    // Empties the whole queue, not just the messages of this mesh. A test that wants to see
    // earlier messages has to drain them before it adds another mesh.
    Drain();
    return mesh;
  }

  // The lifecycle messages, oldest first; the selection notices are not
  // this manager's own.
  std::vector<Seen> Drain()
  {
    std::vector<Seen> out;
    twMsg m;
    while (app.GetMsg(&m)) {
      // A message outside the three lifecycle codes has already left the queue here, so it is lost
      // and a later Drain will not find it.
      if (m.code < 0xA000 || m.code > 0xA002)
        continue;
      const auto* type = static_cast<const wchar_t*>(m.GetPointer(0));
      EXPECT_STREQ(type, L"Mesh");
      Seen s{m.code, m.GetInt(1), 0, L""};
      // Slots 2 and 3 are read for the naming message alone; for the other codes the sub code
      // stays 0 and the name empty.
      if (m.code == 0xA002) {
        s.subCode = m.GetInt(2);
        // The text is copied into the string, because m is filled anew by the next GetMsg while
        // the collected messages are compared after the loop.
        s.name = static_cast<const wchar_t*>(m.GetPointer(3));
      }
      out.push_back(s);
    }
    return out;
  }

  // Asks by index and not by pointer, so it can still be used once the mesh is destroyed. The
  // tests note the vertex set's index while the mesh is still there.
  bool HasPointSet(int index) { return kernel.points.GetPointSet(index) != nullptr; }

  MeshKernel kernel;
  SurfaceApp app;
  PickDisplay display;
  tool_fakes::FakeTaskMgr tasks;
  // Last: cleared first, while the point-set manager still holds the
  // vertex sets its meshes let go of.
  twSurfaceMgrImpl manager;
};

// --- Life cycle ------------------------------------------------------------------------------

TEST_F(SurfaceMgrTest, CreateNamesTheMeshAndAnnouncesPlainAndConstrainedMeshesOnly)
{
  struct Row {
    const char* label;
    int index;
    int kind;
    const wchar_t* name;
    const wchar_t* description;
    std::wstring expectedName;
    std::vector<Seen> messages;
  };
  // The rows share one manager and build on each other's meshes, hence the distinct indices 3 to
  // 7. Index 4 is used again after the loop as the index that is already taken.
  const Row rows[] = {
      {"default name", 3, kMeshes, nullptr, nullptr, L"Mesh_3", {Created(kMeshes | 3), Named(kMeshes | 3, L"Mesh_3")}},
      {"given texts", 4, kMeshes, L"scan A", L"left side", L"scan A",
       {Created(kMeshes | 4), Named(kMeshes | 4, L"scan A")}},
      {"constrained", 5, kConstrainedMeshes, nullptr, nullptr, L"Mesh_5",
       {Created(kConstrainedMeshes | 5), Named(kConstrainedMeshes | 5, L"Mesh_5")}},
      {"sub-kind of a plain mesh", 6, kMeshes | 7, nullptr, nullptr, L"Mesh_6",
       {Created(kMeshes | 6), Named(kMeshes | 6, L"Mesh_6")}},
      {"other kinds are silent", 7, kComposite, nullptr, nullptr, L"Mesh_7", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    twTriMesh* mesh = manager.CreateMesh(row.index, row.kind, row.name, row.description);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(manager.GetMesh(row.index), mesh);
    EXPECT_EQ(manager.FindMesh(row.index), mesh);
    // The kind is kept whole, low bits included: a mesh made with kMeshes | 7 reads back as that,
    // while its messages carry the bare type code, kMeshes | 6 for index 6.
    EXPECT_EQ(mesh->GetKind(), static_cast<uint32_t>(row.kind));
    EXPECT_EQ(mesh->GetName(), row.expectedName);
    // A null description must come back as an empty text and not as a null pointer, since a string
    // is built from it here.
    EXPECT_EQ(std::wstring(mesh->GetDescription()), row.description ? row.description : L"");
    EXPECT_EQ(Drain(), row.messages);
    // The vertex set lives in the point-set manager and carries the mesh's
    // kind, which keeps it out of the host's sight.
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(vertices->GetKind(), static_cast<uint32_t>(row.kind));
    EXPECT_EQ(kernel.points.GetPointSet(vertices->GetIndex()), vertices);
  }

  // An index that is taken answers its mesh unchanged, without a message.
  twTriMesh* existing = manager.GetMesh(4);
  EXPECT_EQ(manager.CreateMesh(4, kConstrainedMeshes, L"other", nullptr), existing);
  EXPECT_EQ(existing->GetName(), std::wstring(L"scan A"));
  EXPECT_EQ(existing->GetKind(), static_cast<uint32_t>(kMeshes));
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(manager.GetMesh(99), nullptr);
}

// Follows meshes through delete, restore, collision and purge. The steps share one trash and
// depend on their order: each one starts from the live and parked meshes that the step before it
// left.
TEST_F(SurfaceMgrTest, DeleteRestoreAndPurgeGoThroughTheTrash)
{
  twTriMeshImpl* plain = Add(1);
  twTriMeshImpl* constrained = Add(2, MeshShapes::Triangle(), kConstrainedMeshes);
  twTriMeshImpl* composite = Add(3, MeshShapes::Triangle(), kComposite);
  // Noted now because the restore below destroys the composite mesh, after which its vertex set
  // can no longer be asked through it.
  const int compositeVertices = composite->VertexSet()->GetIndex();
  // Selected so that the check of the selection list below shows that moving a mesh to the trash
  // also takes it out of the selection.
  manager.SelectObject(1, false);

  EXPECT_TRUE(manager.DeleteObject(1, true));
  EXPECT_TRUE(manager.DeleteObject(2, true));
  EXPECT_TRUE(manager.DeleteObject(3, true));
  EXPECT_FALSE(manager.DeleteObject(3, true)) << "already gone";
  // Three deletions but two messages: the composite mesh goes without one, just as it was created
  // without one.
  EXPECT_EQ(Drain(), (std::vector<Seen>{Deleted(kMeshes | 1), Deleted(kConstrainedMeshes | 2)}));
  EXPECT_EQ(manager.GetNumObjects(), 0);
  EXPECT_TRUE(manager.GetSelectionList()->empty());
  EXPECT_EQ(manager.GetNewObjectIndex(), 4) << "a new mesh must not take a trashed index";

  // Plain and constrained meshes come back as they were; other kinds are
  // destroyed, vertex set and all.
  EXPECT_TRUE(manager.RestoreDeletedObjects());
  EXPECT_EQ(Drain(), (std::vector<Seen>{Created(kMeshes | 1), Named(kMeshes | 1, L"Mesh_1"),
                                        Created(kConstrainedMeshes | 2), Named(kConstrainedMeshes | 2, L"Mesh_2")}));
  // The same object comes back, not a copy, so a pointer held from before the deletion is valid
  // again as a live mesh.
  EXPECT_EQ(manager.GetMesh(1), plain);
  EXPECT_EQ(manager.GetMesh(2), constrained);
  EXPECT_EQ(manager.GetMesh(3), nullptr);
  EXPECT_FALSE(HasPointSet(compositeVertices));
  EXPECT_TRUE(manager.RestoreDeletedObjects());
  EXPECT_TRUE(Drain().empty()) << "the trash was emptied";

  // A live mesh that took the index since keeps it; the parked one goes.
  const int parkedVertices = plain->VertexSet()->GetIndex();
  manager.DeleteObject(1, true);
  // Creating a mesh under an explicit index succeeds while a mesh is parked under it; it is
  // GetNewObjectIndex that steers clear of trashed indices. Add also drains the message of the
  // deletion just before.
  twTriMeshImpl* successor = Add(1);
  Drain();
  manager.RestoreDeletedObjects();
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(manager.GetMesh(1), successor);
  EXPECT_FALSE(HasPointSet(parkedVertices));

  // A second mesh parked under the same index replaces the first.
  const int firstParked = successor->VertexSet()->GetIndex();
  manager.DeleteObject(1, true);
  twTriMeshImpl* second = Add(1);
  const int secondParked = second->VertexSet()->GetIndex();
  // The trash holds one mesh per index, so parking the second mesh destroys the first there and
  // then, along with its vertex set, without waiting for a restore or a purge.
  manager.DeleteObject(1, true);
  EXPECT_FALSE(HasPointSet(firstParked));
  EXPECT_TRUE(HasPointSet(secondParked));

  // Purging destroys every parked mesh silently, and nothing comes back.
  manager.DeleteObject(2, true);
  Drain();
  EXPECT_TRUE(manager.PurgeDeletedObjects());
  EXPECT_TRUE(Drain().empty());
  EXPECT_FALSE(HasPointSet(secondParked));
  manager.RestoreDeletedObjects();
  EXPECT_EQ(manager.GetNumObjects(), 0);
  // Indices 1 and 2 were both parked, and the purge frees them, so the numbering starts again at
  // 1. With the same meshes still in the trash, neither could have been handed out.
  EXPECT_EQ(manager.GetNewObjectIndex(), 1);

  // Deleting without the trash destroys at once.
  twTriMeshImpl* gone = Add(5);
  const int goneVertices = gone->VertexSet()->GetIndex();
  EXPECT_TRUE(manager.DeleteObject(5, false));
  // The message is the same with and without the trash, so the host cannot tell from it whether
  // the mesh could still be restored.
  EXPECT_EQ(Drain(), std::vector<Seen>{Deleted(kMeshes | 5)});
  EXPECT_FALSE(HasPointSet(goneVertices));
}

TEST_F(SurfaceMgrTest, ClearAnnouncesTheLiveMeshesAndKeepsQueueAndPrimaries)
{
  Add(1);
  Add(2, MeshShapes::Triangle(), kConstrainedMeshes);
  Add(3, MeshShapes::Triangle(), kComposite);
  Add(4);
  // Parked, so that Clear has a trashed mesh to deal with as well. Its deletion is announced here
  // and drained below, which is why Clear does not announce it again.
  manager.DeleteObject(4, true);
  manager.SetMeshLink(7, 1);
  manager.PushMeshQueue(2);
  manager.SetPrimaryMeshIndex(1);
  manager.SetSecondaryMeshIndex(2);
  Drain();
  const size_t pointSets = kernel.points.GetNumObjects();
  // Three live meshes and one parked: a mesh in the trash keeps its vertex set.
  ASSERT_EQ(pointSets, 4u);

  manager.Clear();
  EXPECT_EQ(Drain(), (std::vector<Seen>{Deleted(kMeshes | 1), Deleted(kConstrainedMeshes | 2)}));
  EXPECT_EQ(manager.GetNumObjects(), 0);
  EXPECT_EQ(kernel.points.GetNumObjects(), 0) << "vertex sets of live and parked meshes";
  // Clear drops the links, so index 7 answers itself again and no longer 1. The queue and the two
  // primaries stay and may therefore name meshes that are gone.
  EXPECT_EQ(manager.GetMeshLink(7), 7);
  EXPECT_EQ(manager.GetPrimaryMeshIndex(), 1);
  EXPECT_EQ(manager.GetSecondaryMeshIndex(), 2);
  EXPECT_EQ(manager.PopMeshQueue(), nullptr) << "queued, but the mesh is gone";
}

TEST_F(SurfaceMgrTest, DeletingAMeshRemovesItsAlignmentLinksOnBothSides)
{
  // Slot 0 stays null so that the array is addressed by mesh index.
  twTriMeshImpl* meshes[4] = {nullptr, Add(1), Add(2), Add(3)};
  // The id lists need not be symmetric: mesh 2 names 3, but 3 does not name 2. Mesh 1 stands in
  // both other lists, so deleting it touches both.
  meshes[1]->AddId(2);
  meshes[1]->AddId(3);
  meshes[2]->AddId(1);
  meshes[2]->AddId(3);
  meshes[3]->AddId(1);
  for (int i = 1; i <= 3; ++i)
    meshes[i]->AddIndex(i * 10);

  // Deleted into the trash, so that the lists of mesh 1 itself can still be read afterwards.
  manager.DeleteObject(1, true);
  EXPECT_TRUE(meshes[1]->GetIds()->empty());
  EXPECT_TRUE(meshes[1]->GetIndices()->empty());
  EXPECT_EQ(*meshes[2]->GetIds(), std::set<int>{3});
  // Mesh 2 keeps its id 3 but loses its whole index list. The indices are dropped as soon as one
  // partner goes, not entry by entry.
  EXPECT_TRUE(meshes[2]->GetIndices()->empty());
  EXPECT_TRUE(meshes[3]->GetIds()->empty());
  EXPECT_TRUE(meshes[3]->GetIndices()->empty());

  // A mesh that was aligned to nobody touches nobody's list.
  meshes[2]->AddIndex(5);
  meshes[3]->AddIndex(6);
  Add(4);
  manager.DeleteObject(4, false);
  EXPECT_EQ(*meshes[2]->GetIndices(), std::vector<int>{5});
  EXPECT_EQ(*meshes[3]->GetIndices(), std::vector<int>{6});
}

TEST_F(SurfaceMgrTest, QueueIsFirstInFirstOutAndLinksDefaultToTheIndexItself)
{
  twTriMeshImpl* one = Add(1);
  twTriMeshImpl* two = Add(2);
  EXPECT_EQ(manager.PopMeshQueue(), nullptr);
  manager.PushMeshQueue(2);
  // No mesh 9 exists. The queue stores bare indices and looks the mesh up when it is popped, so a
  // push is not refused.
  manager.PushMeshQueue(9);
  manager.PushMeshQueue(1);
  EXPECT_EQ(manager.PopMeshQueue(), two);
  EXPECT_EQ(manager.PopMeshQueue(), nullptr) << "no mesh 9; the entry is used up all the same";
  EXPECT_EQ(manager.PopMeshQueue(), one);
  EXPECT_EQ(manager.PopMeshQueue(), nullptr);

  EXPECT_EQ(manager.GetMeshLink(4), 4);
  manager.SetMeshLink(4, 7);
  // The second call replaces the first: an index has one link target at a time.
  manager.SetMeshLink(4, 8);
  EXPECT_EQ(manager.GetMeshLink(4), 8);
  manager.RemoveMeshLink(4);
  // The second removal finds no entry and changes nothing, so the index keeps answering itself.
  manager.RemoveMeshLink(4);
  EXPECT_EQ(manager.GetMeshLink(4), 4);
}

// --- Walks ---------------------------------------------------------------------------------------

// Four open boxes (one hole each) and a constrained mesh:
//   1 selected, tag 0, primary, faces 0 and 1 selected
//   2 tag 1, secondary, its hole and vertex 0 selected
//   3 selected, tag 0, hidden, edge 0-1 selected, face 2 selected
//   4 tag 1, nothing selected
//   5 constrained, selected, face 0 selected
class SurfaceWalkTest : public SurfaceMgrTest {
protected:
  // Gives the five meshes states that set them apart, so that the admitted indices show what a
  // mode asks for. The derived tests count on these exact states, and a change here shifts their
  // expected lists.
  SurfaceWalkTest()
  {
    for (int i = 1; i <= 4; ++i)
      meshes[i] = Add(i, MeshShapes::OpenBox());
    meshes[5] = Add(5, MeshShapes::OpenBox(), kConstrainedMeshes);
    manager.SelectObject(1, false);
    manager.SelectObject(3, false);
    manager.SelectObject(5, false);
    for (int i = 1; i <= 4; ++i)
      meshes[i]->SetTag(i % 2 == 1 ? 0 : 1);
    manager.SetPrimaryMeshIndex(1);
    manager.SetSecondaryMeshIndex(2);
    meshes[1]->GetTriSet()->SelectElement(0, false);
    meshes[1]->GetTriSet()->SelectElement(1, false);
    meshes[3]->GetTriSet()->SelectElement(2, false);
    meshes[5]->GetTriSet()->SelectElement(0, false);
    // The hole is looked up and not assumed, because its id comes out of the topology that Add
    // built.
    int hole = 0;
    meshes[2]->GetTriSet()->GetFirstHoleId(&hole);
    meshes[2]->GetTriSet()->SelectHole(hole);
    meshes[2]->VertexSet()->SelectElement(0, false);
    meshes[3]->AddSelectedEdge(0, 1);
    meshes[3]->SetVisible(false, false);
    Drain();
  }

  // Addressed by mesh index; slot 0 stays null.
  twTriMeshImpl* meshes[6] = {};
};

TEST_F(SurfaceWalkTest, MeshWalkAdmitsTheMeshesOfEachMode)
{
  // Mesh 5 is missing from the rows, though it is selected, because the walk is asked for kMeshes.
  // Mode 0 takes hidden mesh 3 too: hiding a mesh does not by itself keep it out of a walk.
  const struct {
    int mode;
    Indices admitted;
  } rows[] = {
      {0, {1, 2, 3, 4}}, {1, {1, 3}}, {2, {2, 4}}, {3, {1, 3}}, {4, {2}}, {5, {1, 3}},
      {6, {2, 4}},       {7, {1}},    {8, {2}},    {9, {1, 2, 4}}, {10, {}}, {38, {}}, {39, {}}, {-2, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("mode " + std::to_string(row.mode));
    MeshRecorder f;
    // The answer tells whether a mesh was admitted. Modes 10, 38, 39 and -2 admit none and answer
    // false, unlike -1 below, which visits nothing and still answers true.
    EXPECT_EQ(manager.ApplyMeshFunc(&f, row.mode, kMeshes, nullptr, 1), !row.admitted.empty());
    EXPECT_EQ(f.visited, row.admitted);
    if (!row.admitted.empty()) {
      EXPECT_EQ(f.app, &app);
      EXPECT_EQ(f.manager, &manager);
    }
  }
  MeshRecorder none;
  EXPECT_TRUE(manager.ApplyMeshFunc(&none, -1, kMeshes, nullptr, 1)) << "mode -1 answers at once";
  EXPECT_TRUE(none.visited.empty());
  MeshRecorder constrained;
  EXPECT_TRUE(manager.ApplyMeshFunc(&constrained, 0, kConstrainedMeshes, nullptr, 1));
  EXPECT_EQ(constrained.visited, Indices{5});
  MeshRecorder otherKind;
  // A kind of which the scene holds no mesh is answered like a mode that admits none.
  EXPECT_FALSE(manager.ApplyMeshFunc(&otherKind, 0, kComposite, nullptr, 1));
}

TEST_F(SurfaceWalkTest, ElementWalksAdmitTheMeshesOfTheirOwnModeTables)
{
  struct Row {
    const char* walk;
    int mode;
    Indices admitted;
  };
  // The same number means different things in different walks: mode 9 admits mesh 1 for faces, 1
  // and 3 for points, and 1, 2 and 4 in the mesh walk above. A mode cannot be carried over from
  // one table to another.
  const Row rows[] = {
      {"face", 0, {1, 2, 3, 4}}, {"face", 4, {}},     {"face", 6, {}},     {"face", 9, {1}},
      {"face", 10, {2}},         {"face", 11, {1, 3}}, {"face", 12, {2, 4}}, {"face", 15, {1, 3}},
      {"face", 22, {2, 4}},      {"face", 29, {1, 2, 3, 4}},
      {"point", 0, {1, 2, 3, 4}}, {"point", 7, {1}},  {"point", 9, {1, 3}}, {"point", 16, {2}},
      {"point", 19, {}},         {"point", 20, {1, 3}}, {"point", 31, {1}},
      {"edge", 0, {1, 2, 3, 4}}, {"edge", 5, {1, 3}}, {"edge", 10, {3}},  {"edge", 17, {}},
      {"hole", 0, {1, 2, 3, 4}}, {"hole", 2, {}},     {"hole", 15, {1, 3}}, {"hole", 30, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.walk) + " mode " + std::to_string(row.mode));
    const std::string walk = row.walk;
    bool answer = false;
    Indices seen;
    if (walk == "face") {
      FaceMeshRecorder f;
      answer = manager.ApplyFaceFunc(&f, row.mode, 0, kMeshes, nullptr, 1);
      seen = f.meshes;
    } else if (walk == "point") {
      PointMeshRecorder f;
      answer = manager.ApplyPointFunc(&f, row.mode, 0, kMeshes, nullptr, 1);
      seen = f.meshes;
    } else if (walk == "edge") {
      EdgeMeshRecorder f;
      answer = manager.ApplyEdgeFunc(&f, row.mode, 0, kMeshes, nullptr, 1);
      seen = f.meshes;
    } else {
      FaceMeshRecorder f;
      // The hole walk takes a face functor, so the face recorder serves here as well.
      answer = manager.ApplyHoleFunc(&f, row.mode, kMeshes, nullptr, 1);
      seen = f.meshes;
    }
    EXPECT_EQ(answer, !row.admitted.empty());
    EXPECT_EQ(seen, row.admitted);
  }
  // One recorder serves both calls: mode -1 must answer true in each without a single pass being
  // ended.
  FaceMeshRecorder f;
  EXPECT_TRUE(manager.ApplyFaceFunc(&f, -1, 0, kMeshes, nullptr, 1));
  EXPECT_TRUE(manager.ApplyHoleFunc(&f, -1, kMeshes, nullptr, 1));
  EXPECT_TRUE(f.meshes.empty());
}

TEST_F(SurfaceWalkTest, TraversalFilterSkipsMeshesWithoutFlag0HiddenOrUnselectable)
{
  // With mesh 3 hidden by the fixture, meshes 2, 3 and 4 now each fail a different condition and
  // mesh 1 fails none. Each row can be read off from that: asking for all three conditions leaves
  // {1}.
  meshes[2]->SetFlag0(false, false);
  meshes[4]->SetSelectable(false, false);
  const struct {
    bool flag0, visible, selectable;
    Indices admitted;
  } rows[] = {
      {false, false, false, {1, 2, 3, 4}},
      {true, false, false, {1, 3, 4}},
      {false, true, false, {1, 2, 4}},
      {false, false, true, {1, 2, 3}},
      {true, true, true, {1}},
  };
  for (const auto& row : rows) {
    // Each call replaces the whole filter, so nothing of the previous row is left. A false
    // argument means that the property is not looked at, not that it must be absent.
    manager.SetTraversalFilter(row.flag0, row.visible, row.selectable);
    MeshRecorder f;
    manager.ApplyMeshFunc(&f, 0, kMeshes, nullptr, 1);
    EXPECT_EQ(f.visited, row.admitted);
    FaceMeshRecorder faces;
    // The face walk is subject to the same filter as the mesh walk, so one setting governs both.
    manager.ApplyFaceFunc(&faces, 0, 0, kMeshes, nullptr, 1);
    EXPECT_EQ(faces.meshes, row.admitted);
  }
}

TEST_F(SurfaceWalkTest, AbortIsPolledBeforeEveryPassAndEveryMesh)
{
  // Raised before the walk starts. The answer is still true, because it is settled by which meshes
  // are admitted and not by whether any was visited.
  twAbortFlag abort{true};
  MeshRecorder before;
  EXPECT_TRUE(manager.ApplyMeshFunc(&before, 0, kMeshes, &abort, 3)) << "meshes were admitted";
  EXPECT_TRUE(before.visited.empty());
  FaceMeshRecorder faces;
  EXPECT_TRUE(manager.ApplyFaceFunc(&faces, 0, 0, kMeshes, &abort, 1));
  EXPECT_TRUE(faces.meshes.empty());

  abort = false;
  MeshRecorder during;
  // The flag goes up while mesh 2 is being handled. That mesh is finished, 3 and 4 are not
  // reached, and the second and third pass do not start.
  during.onApply = [&](int index) { abort = index == 2; };
  EXPECT_TRUE(manager.ApplyMeshFunc(&during, 0, kMeshes, &abort, 3));
  EXPECT_EQ(during.visited, (Indices{1, 2}));

  abort = false;
  MeshRecorder passes;
  EXPECT_TRUE(manager.ApplyMeshFunc(&passes, 1, kMeshes, &abort, 2));
  // Passes are the outer loop: the whole list is gone through once before the second pass begins,
  // and not each mesh twice in a row.
  EXPECT_EQ(passes.visited, (Indices{1, 3, 1, 3}));
}

TEST_F(SurfaceWalkTest, ProgressIsSharedOutOverMeshesAndPasses)
{
  app.progress.clear();
  manager.SetProgressRange(true, 0, 100);
  MeshRecorder f;
  manager.ApplyMeshFunc(&f, 0, kMeshes, nullptr, 2);
  // Four meshes in two passes make eight steps of 12.5, cut to whole numbers: step 1 reports 12,
  // step 3 reports 37, step 8 reports 100. The second 100 closes the range.
  EXPECT_EQ(app.progress, (std::vector<int>{0, 12, 25, 37, 50, 62, 75, 87, 100, 100}));

  // Each mesh walk reports inside its mesh's share, and the last one ends
  // the range even when the mesh walks run several passes.
  for (int passes : {1, 2}) {
    SCOPED_TRACE(passes);
    app.progress.clear();
    FaceMeshRecorder faces;
    manager.ApplyFaceFunc(&faces, 0, 0, kMeshes, nullptr, passes);
    ASSERT_FALSE(app.progress.empty());
    EXPECT_EQ(app.progress.front(), 0);
    EXPECT_EQ(app.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(app.progress.begin(), app.progress.end()));
    // With four meshes each gets a quarter of the range, so the borders 25, 50 and 75 must turn up
    // whatever the number of passes, while the values between them depend on the mesh walks.
    for (int share : {25, 50, 75})
      EXPECT_NE(std::find(app.progress.begin(), app.progress.end(), share), app.progress.end()) << share;
    for (int i = 1; i <= 4; ++i)
      EXPECT_FALSE(meshes[i]->IsProgressReported()) << "reports switched off after the walk";
  }

  // With reporting switched off, both kinds of walk must stay silent, even about the start and the
  // end of the range.
  manager.SetProgressRange(false, 0, 100);
  app.progress.clear();
  FaceMeshRecorder quiet;
  manager.ApplyFaceFunc(&quiet, 0, 0, kMeshes, nullptr, 1);
  MeshRecorder quietMeshes;
  manager.ApplyMeshFunc(&quietMeshes, 0, kMeshes, nullptr, 1);
  EXPECT_TRUE(app.progress.empty());
}

TEST_F(SurfaceWalkTest, SelectionCountsTakeHiddenMeshesAndLeaveTheFilterAtFlag0)
{
  meshes[4]->SetFlag0(false, false);
  // A selected face on the mesh without Flag0, so that the count would come out as 4 if that mesh
  // were let in.
  meshes[4]->GetTriSet()->SelectElement(3, false);
  manager.SetTraversalFilter(false, true, true);
  // Two faces on mesh 1 and one on hidden mesh 3. The filter set above would have kept mesh 3 out,
  // so counting works under a filter of its own.
  EXPECT_EQ(manager.CountSelectedFaces(), 3) << "meshes 1 and 3; not 4 (no Flag0) nor the constrained 5";
  EXPECT_EQ(manager.CountSelectedHoles(), 1);

  MeshRecorder f;
  // The walk shows the filter that counting left behind: Flag0 alone. Code that needs another
  // filter has to set it again after asking for a count.
  manager.ApplyMeshFunc(&f, 0, kMeshes, nullptr, 1);
  EXPECT_EQ(f.visited, (Indices{1, 2, 3})) << "Flag0 required, hidden mesh 3 taken";
}

TEST_F(SurfaceWalkTest, AFunctorThatDeletesALaterMeshIsNotGivenIt)
{
  MeshRecorder f;
  f.onApply = [&](int index) {
    if (index == 1)
      manager.DeleteObject(2, false);
  };
  EXPECT_TRUE(manager.ApplyMeshFunc(&f, 0, kMeshes, nullptr, 1));
  EXPECT_EQ(f.visited, (Indices{1, 3, 4}));
}

// --- Constrained meshes ----------------------------------------------------------------------------

// Constrained points standing on the given meshes, one per vertex.
void Constrain(twTriMeshImpl& mesh, const std::vector<int>& on)
{
  twPointSet* vertices = mesh.VertexSet();
  // The attribute has to exist before single values can be set in it. Its presence is also what
  // the detaching test checks afterwards.
  vertices->CreateAttribute(32);
  for (size_t i = 0; i < on.size(); ++i) {
    ConstrainedPoint p;
    p.kind = 1;
    p.meshId = on[i];
    // Gives each vertex its own element, 10 for vertex 0, 20 for vertex 1 and so on, so that a
    // position evaluated from it shows which vertex the point came from.
    p.element = static_cast<int32_t>(10 * (i + 1));
    vertices->SetAttr32Value(static_cast<int>(i), &p);
  }
}

TEST_F(SurfaceMgrTest, DetachingTurnsTheMeshesOnTheWantedMeshIntoPlainOnes)
{
  Add(1);
  Add(2);
  twTriMeshImpl* onOne = Add(5, MeshShapes::Triangle(), kConstrainedMeshes);
  twTriMeshImpl* onTwo = Add(6, MeshShapes::Triangle(), kConstrainedMeshes);
  Constrain(*onOne, {1, 1, 1});
  Constrain(*onTwo, {2, 2, 2});
  // This filter together with hiding mesh 5 would keep it out of a walk. Detaching must reach it
  // all the same.
  manager.SetTraversalFilter(false, true, true);
  onOne->SetVisible(false, false);

  manager.DetachConstrainedMeshes(1);
  // To the host, the change of kind is a deletion under the constrained id and a creation under
  // the plain one, with the index unchanged. No naming message follows.
  EXPECT_EQ(Drain(), (std::vector<Seen>{Deleted(kConstrainedMeshes | 5), Created(kMeshes | 5)}));
  EXPECT_EQ(onOne->GetKind(), static_cast<uint32_t>(kMeshes));
  EXPECT_FALSE(onOne->VertexSet()->HasAttribute(32));
  EXPECT_EQ(onTwo->GetKind(), static_cast<uint32_t>(kConstrainedMeshes));
  EXPECT_TRUE(onTwo->VertexSet()->HasAttribute(32));

  // No constrained mesh stands on mesh 3, so nothing changes and nothing is sent.
  manager.DetachConstrainedMeshes(3);
  EXPECT_TRUE(Drain().empty());
  // With -1 the mesh stood on does not matter, and the remaining constrained mesh is detached too.
  manager.DetachConstrainedMeshes(-1);
  EXPECT_EQ(Drain(), (std::vector<Seen>{Deleted(kConstrainedMeshes | 6), Created(kMeshes | 6)}));
  EXPECT_EQ(onTwo->GetKind(), static_cast<uint32_t>(kMeshes));
}

// Evaluates a constrained point standing on mesh 1 to (element, 0, 0);
// points on other meshes do not evaluate.
class PickDataBase : public FakeDataBaseMgr {
public:
  int calls = 0;
  bool GetPickPosition(const ConstrainedPoint* p, float out[3], int, bool) override
  {
    // Counted before the mesh is looked at, so refused points count as well. The test relies on
    // this when it adds up the calls.
    ++calls;
    if (p->meshId != 1)
      return false;
    out[0] = static_cast<float>(p->element);
    out[1] = out[2] = 0.0f;
    return true;
  }
};

TEST_F(SurfaceMgrTest, UpdatePutsConstrainedVerticesBackOnTheirSurfacePoints)
{
  PickDataBase picks;
  // This database manager stands in for the fixture's, so the point sets and the meshes have to be
  // registered with it again.
  picks.UseObjectMgr(0x11000000, &kernel.points);
  picks.UseObjectMgr(kMeshes, &manager);
  app.dataBaseMgr = &picks;
  MeshShape five;
  // All points lie at z = 9 while evaluated ones get z = 0, so a vertex that was not moved is easy
  // to tell from one that was.
  five.points = {{0, 0, 9}, {1, 0, 9}, {2, 0, 9}, {3, 0, 9}, {4, 0, 9}};
  twTriMeshImpl* mesh = Add(5, five, kConstrainedMeshes);
  // Vertices 0, 2 and 4 stand on a mesh that does not evaluate; each takes
  // the point of its nearest evaluating neighbour, below first.
  Constrain(*mesh, {9, 1, 9, 1, 9});
  twTriMeshImpl* composite = Add(6, MeshShapes::Triangle(), kComposite);
  Constrain(*composite, {1, 1, 1});
  twTriMeshImpl* untied = Add(7, five, kConstrainedMeshes);
  Constrain(*untied, {8, 8, 8, 8, 8});

  picks.calls = 0;
  manager.Update();
  twPointSet* vertices = mesh->VertexSet();
  // Only vertices 1 and 3 evaluate, to their elements 20 and 40. Vertex 0 has nobody below and
  // takes 20 from 1; vertex 2 lies equally far from both and takes the lower one's 20; vertex 4
  // takes 40 from 3.
  const float expected[5] = {20, 20, 20, 40, 40};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(*vertices->GetPoint(i), twVec3f(expected[i], 0, 0)) << i;
    // The neighbour's constrained point is taken over with its position: vertices 0, 2 and 4 named
    // mesh 9 before and name mesh 1 now.
    EXPECT_EQ(vertices->GetAttr32Value(i)->meshId, 1) << i;
  }
  EXPECT_EQ(*composite->VertexSet()->GetPoint(2), twVec3f(30, 0, 0)) << "kind 0x19000000 is updated too";
  // Nothing evaluates: the vertices stay, each point asked once.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(*untied->VertexSet()->GetPoint(i), five.points[static_cast<size_t>(i)]);
  // Five points, three and five again, 13 in all. Taking a neighbour's point must reuse the result
  // already found and not evaluate it a second time.
  EXPECT_EQ(picks.calls, 5 + 3 + 5);
  // picks ends with this test body, while the manager and the application live on until the
  // fixture is torn down, so the pointer has to be put back first.
  app.dataBaseMgr = &kernel.database;
}

// --- Face numbers and boxes ------------------------------------------------------------------------

TEST_F(SurfaceMgrTest, FaceNumbersRunOverTheLiveFacesOfEachMesh)
{
  twTriMeshImpl* cube = Add(1);
  // Leaves a gap in the slots: face 0 keeps number 0, face 2 gets 1 and face 11 gets 10. The
  // numbers stay dense although the face indices are not.
  cube->GetTriSet()->DeleteElement(1);
  twTriMeshImpl* empty = Add(2, MeshShape{});
  twTriMeshImpl* constrained = Add(3, MeshShapes::Triangle(), kConstrainedMeshes);

  manager.NumberAllFaces();
  twTriSet* faces = cube->GetTriSet();
  ASSERT_TRUE(faces->HasAttribute(12));
  EXPECT_EQ(faces->GetAttr12Value(0), 0u);
  for (int f = 2; f < 12; ++f)
    EXPECT_EQ(faces->GetAttr12Value(f), static_cast<uint32_t>(f - 1)) << f;
  EXPECT_TRUE(empty->GetTriSet()->HasAttribute(12));
  // Counting starts again at 0 for each mesh; had it run on from the cube's eleven live faces, the
  // triangle would have 11.
  EXPECT_EQ(constrained->GetTriSet()->GetAttr12Value(0), 0u);

  manager.ClearFaceNumbers();
  for (twTriMeshImpl* mesh : {cube, empty, constrained})
    EXPECT_FALSE(mesh->GetTriSet()->HasAttribute(12));
}

TEST_F(SurfaceMgrTest, BoxesTakeVisibleMeshesWhereTheirTransformsPutThem)
{
  twTriMeshImpl* moved = Add(1);
  twXformf shift;
  // Element 12 of the matrix is the shift along x, which puts the unit cube at x from 10 to 11.
  shift.m[12] = 10.0f;
  moved->SetTransform(0, shift.m);
  Add(2, MeshShapes::Triangle(), kConstrainedMeshes);
  twTriMeshImpl* hidden = Add(3);
  hidden->SetVisible(false, false);
  twTriMeshImpl* composite = Add(4);
  composite->SetKind(kComposite);
  manager.SelectObject(2, false);
  manager.SelectObject(3, false);

  // The shifted cube reaches from x = 10 to 11 and the triangle from 0 to 1, which together give 0
  // to 11.
  EXPECT_EQ(manager.GetBoundingBox(0, 0), twBox3f(twVec3f(0, 0, 0), twVec3f(11, 1, 1)));
  // Meshes 2 and 3 are selected, but the hidden cube 3 would have raised the box to z = 1. The
  // flat result shows that the triangle alone was taken.
  EXPECT_EQ(manager.GetBoundingBox(1, 0), twBox3f(twVec3f(0, 0, 0), twVec3f(1, 1, 0)));
  EXPECT_EQ(manager.GetBoundingBox(2, 0), twBox3f());

  // Mode 4: the vertices of the faces on the layer of flag 0x27003,
  // untransformed; hidden meshes and constrained meshes do not count.
  for (twTriMeshImpl* mesh : {moved, hidden}) {
    twTriSet* faces = mesh->GetTriSet();
    // Attribute 8 holds a 64-bit mask per face, one bit per layer. Layer 40 lies beyond the lower
    // 32 bits, so a test of the mask in 32 bits would miss it.
    faces->CreateAttribute(8);
    faces->SetValueInt64(8, 0, int64_t(1) << 40);  // (0, 2, 1): z = 0
    faces->SetValueInt64(8, 2, int64_t(1) << 3);   // (4, 5, 6): z = 1
  }
  app.longFlags[0x27003] = 40;
  // The shifted cube has a face on this layer, yet the box ends at x = 1 and not 11, because this
  // mode works on the stored points.
  EXPECT_EQ(manager.GetBoundingBox(4, 0), twBox3f(twVec3f(0, 0, 0), twVec3f(1, 1, 0)));
  app.longFlags[0x27003] = 3;
  EXPECT_EQ(manager.GetBoundingBox(4, 0), twBox3f(twVec3f(0, 0, 1), twVec3f(1, 1, 1)));
  app.longFlags[0x27003] = 5;
  EXPECT_EQ(manager.GetBoundingBox(4, 0), twBox3f());
  // Shifting a 64-bit value by 64 is undefined in C++, so the layer number has to be turned down
  // before it is used as a shift count.
  app.longFlags[0x27003] = 64;
  EXPECT_EQ(manager.GetBoundingBox(4, 0), twBox3f()) << "no bit 64 in a 64-bit mask";
}

// --- Pick channels -------------------------------------------------------------------------------

class SurfacePickTest : public SurfaceMgrTest {
protected:
  SurfacePickTest()
  {
    kernel.database.UseObjectMgr(0x1C000000, &images);
    cube = Add(1);                     // 12 faces
    triangle = Add(2, MeshShapes::Triangle());
    empty = Add(3, MeshShape{});
    hidden = Add(4);
    hidden->SetVisible(false, false);
    constrained = Add(5, MeshShapes::Triangle(), kConstrainedMeshes);
    // Pixel values are cut to their lower 24 bits before they count as pick numbers.
    images.image.mask = 0x00FFFFFF;
  }

  // The size is given apart from the values, so a test can hand over more values than width times
  // height covers.
  void Show(int width, int height, std::vector<int32_t> values)
  {
    images.image.width = width;
    images.image.height = height;
    images.image.values = std::move(values);
  }

  // Returns a copy, which a later rebuild of the channel cannot change. The result is empty both
  // for a mesh that is not in the channel and for one in it without faces.
  std::vector<uint8_t> Marks(int channel, int index)
  {
    const unsigned char* base = manager.GetPickBase(channel, index);
    const int length = manager.GetPickLength(channel, index);
    return base ? std::vector<uint8_t>(base, base + length) : std::vector<uint8_t>();
  }

  PickImages images;
  twTriMeshImpl* cube = nullptr;
  twTriMeshImpl* triangle = nullptr;
  twTriMeshImpl* empty = nullptr;
  twTriMeshImpl* hidden = nullptr;
  twTriMeshImpl* constrained = nullptr;
};

TEST_F(SurfacePickTest, PickNumbersRunOverTheFaceSlotsOfTheAdmittedMeshes)
{
  cube->GetTriSet()->DeleteElement(4);  // deleted slots keep their numbers
  // Twelve slots of the cube, one of the triangle and none of the empty mesh make 13. The deleted
  // face counts, because a face's number is the start of its mesh's slice plus its index.
  EXPECT_EQ(manager.BuildPickIndex(1, 0, 0), 13);
  unsigned char* base = manager.GetPickBase(1, 1);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(manager.GetPickLength(1, 1), 12);
  // The slices lie end to end in one buffer, in mesh order, so the triangle starts right after the
  // cube's twelve bytes.
  EXPECT_EQ(manager.GetPickBase(1, 2), base + 12);
  EXPECT_EQ(manager.GetPickLength(1, 2), 1);
  // A mesh without faces has a base but no numbers.
  EXPECT_EQ(manager.GetPickBase(1, 3), base + 13);
  EXPECT_EQ(manager.GetPickLength(1, 3), 0);
  EXPECT_EQ(manager.GetPickBase(1, 4), nullptr) << "hidden";
  EXPECT_EQ(manager.GetPickBase(1, 5), nullptr) << "constrained meshes pick in their own mode";
  EXPECT_EQ(manager.GetPickBase(0, 1), nullptr) << "another channel";

  // Mode 1 admits the constrained mesh in place of the plain ones, which leaves a single face.
  EXPECT_EQ(manager.BuildPickIndex(2, 1, 0), 1);
  EXPECT_NE(manager.GetPickBase(2, 5), nullptr);
  EXPECT_EQ(manager.GetPickLength(2, 5), 1);

  for (int mode : {2, 3, 4, -1}) {
    EXPECT_EQ(manager.BuildPickIndex(3, mode, 0), 0) << mode;
    // Mesh 1 has no base here, although channel 1 still holds it: a build that admits no mesh
    // leaves its own channel without slices.
    EXPECT_EQ(manager.GetPickBase(3, 1), nullptr);
  }
  EXPECT_EQ(manager.BuildPickIndex(7, 0, 0), 0) << "no channel 7";
  EXPECT_EQ(manager.GetPickBase(7, 1), nullptr);
  EXPECT_EQ(manager.GetPickLength(-1, 1), 0);
}

TEST_F(SurfacePickTest, EachViewMarksItsOwnBitAndRebuildsClearOnlyThatBit)
{
  display.visibleViews = 2;
  ASSERT_EQ(manager.BuildPickIndex(1, 0, 0), 13);
  // View 0 saw faces 0 and 11 of the cube and the triangle; the high byte
  // and empty pixels are no pick numbers, 13 and up belong to nobody.
  Show(3, 2, {0, 11, -1, int32_t(0x7F00000C), 13, 500});
  display.activeView = 0;
  manager.MarkVisibleIndices(1);
  // View 1 saw face 11 and face 3.
  Show(2, 1, {11, 3});
  display.activeView = 1;
  manager.MarkVisibleIndices(1);

  std::vector<uint8_t> cubeMarks(12, 0);
  // The mark is one bit per view, 1 for view 0 and 2 for view 1. Face 11 was seen by both and
  // holds 3.
  cubeMarks[0] = 0x01;
  cubeMarks[3] = 0x02;
  cubeMarks[11] = 0x03;
  EXPECT_EQ(Marks(1, 1), cubeMarks);
  EXPECT_EQ(Marks(1, 2), std::vector<uint8_t>{0x01});

  // View 1 rebuilds while two views are shown: view 0's marks survive.
  ASSERT_EQ(manager.BuildPickIndex(1, 0, 1), 13);
  // The third argument names view 1, so bit 2 is cleared throughout: face 3 goes from 2 to 0 and
  // face 11 from 3 to 1.
  cubeMarks[3] = 0;
  cubeMarks[11] = 0x01;
  EXPECT_EQ(Marks(1, 1), cubeMarks);
  // With one view shown a rebuild starts afresh.
  display.visibleViews = 1;
  manager.BuildPickIndex(1, 0, 1);
  EXPECT_EQ(Marks(1, 1), std::vector<uint8_t>(12, 0));
  EXPECT_EQ(Marks(1, 2), std::vector<uint8_t>{0});
}

TEST_F(SurfacePickTest, MarkingReadsNoFurtherThanTheImage)
{
  manager.BuildPickIndex(1, 0, 0);
  display.width = 8;
  display.height = 8;
  // The image is 2 x 2 while the view is 8 x 8; what lies past its four
  // values is not the image's.
  std::vector<int32_t> storage(64, 7);
  storage[0] = 1;
  storage[1] = -1;
  storage[2] = -1;
  storage[3] = 2;
  Show(2, 2, storage);
  manager.MarkVisibleIndices(1);
  std::vector<uint8_t> expected(12, 0);
  expected[1] = expected[2] = 0x01;
  EXPECT_EQ(Marks(1, 1), expected);

  // Views past 7 have no bit, an absent image manager nothing to read: no
  // mark, no crash.
  display.activeView = 9;
  Show(2, 2, {5, 5, 5, 5});
  manager.MarkVisibleIndices(1);
  display.activeView = -1;
  manager.MarkVisibleIndices(1);
  EXPECT_EQ(Marks(1, 1), expected);
  kernel.database.RemoveObjectMgr(0x1C000000);
  // Back to a view that does have a bit, so that it is the absent image manager alone that stops
  // the marking here.
  display.activeView = 0;
  manager.MarkVisibleIndices(1);
  EXPECT_EQ(Marks(1, 1), expected);
  manager.MarkVisibleIndices(9);
}

// A view whose picture was not kept (an empty one, a failed capture) tells
// nothing about what it hides: every face counts as seen there, rather than
// the view walks leaving the whole scene out.
TEST_F(SurfacePickTest, WithoutAPictureEveryFaceCountsAsSeen)
{
  manager.BuildPickIndex(1, 0, 0);
  display.width = 2;
  display.height = 2;
  Show(0, 0, {});
  manager.MarkVisibleIndices(1);
  // Each byte carries view 0's bit, the same value that a face found in a picture would get.
  EXPECT_EQ(Marks(1, 1), std::vector<uint8_t>(12, 0x01));
}

// The face walks' view modes read the marks of the mesh's slice.
TEST_F(SurfacePickTest, ViewModeWalksSeeTheFacesMarkedForTheActiveView)
{
  class Faces : public twFaceFunc {
  public:
    std::vector<int> applied;
    void Apply(int face) override { applied.push_back(face); }
  };
  manager.BuildPickIndex(1, 0, 0);
  Show(2, 2, {3, 12, 5, -1});  // cube faces 3 and 5, the triangle's face 0
  manager.MarkVisibleIndices(1);
  // The hidden mesh is in no channel and would show every face.
  manager.SetTraversalFilter(false, true, false);
  Faces onCube;
  EXPECT_TRUE(manager.ApplyFaceFunc(&onCube, 5, 0, kMeshes, nullptr, 1));
  // The faces come mesh by mesh in index order and not in pixel order, where 12 stood before 5.
  // The triangle's pick number 12 arrives as its own face index, 12 - 12 = 0.
  EXPECT_EQ(onCube.applied, (std::vector<int>{3, 5, 0}));
}

// --- Model file ----------------------------------------------------------------------------------

std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words)
{
  // Writes each word lowest byte first whatever the machine's own byte order: 0x10002 becomes 02
  // 00 01 00.
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int k = 0; k < 4; ++k)
      out.push_back(static_cast<uint8_t>(w >> (8 * k)));
  return out;
}

TEST_F(SurfaceMgrTest, RecordsThatAreNotOursAreLeftWhereTheyStand)
{
  const struct {
    const char* label;
    int fileType;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"point-set record", 1, Bytes({0x10002, 24, 0, 1, 2, 3})},
      {"constrained mesh in a reduced file", 6, Bytes({0x3A000, 24, 0, 1, 2, 3})},
      {"file type without mesh records", 9, Bytes({0x20000, 24, 0, 1, 2, 3})},
      {"end of the data", 1, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    twChunkReader in(row.bytes.data(), row.bytes.size());
    // A foreign record is no error: the answer is true and the reader has not moved, so the record
    // can still be read by whoever it belongs to.
    EXPECT_TRUE(manager.Load(L"/tmp/m.twf", &in, row.fileType, nullptr, 0x20000, true, 0, 100));
    EXPECT_EQ(in.Position(), 0u);
    EXPECT_EQ(manager.GetNumObjects(), 0);
  }
  EXPECT_GE(app.progressEnds, 4) << "progress ended on every way out";
}

TEST_F(SurfaceMgrTest, ARecordThatCannotBeReadLeavesNothingBehind)
{
  Add(1);
  // Taken with mesh 1 in the scene, so each failed load must bring the number of vertex sets back
  // to exactly this.
  const size_t pointSets = static_cast<size_t>(kernel.points.GetNumObjects());
  const struct {
    const char* label;
    std::vector<uint8_t> bytes;
    std::vector<Seen> messages;
  } rows[] = {
      {"head cut short", Bytes({0x20000, 24, 0, 1, 2}), {}},
      {"head too small", Bytes({0x20000, 20, 0, 1, 2}), {}},
      // Index 1 is taken: the mesh came under 2 and went again.
      {"body cut short", Bytes({0x20000, 24, 0, 1, 2, 3, 0x20001, 400, 0, 0}),
       {Created(kMeshes | 2), Named(kMeshes | 2, L"Mesh_2"), Deleted(kMeshes | 2)}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    twChunkReader in(row.bytes.data(), row.bytes.size());
    EXPECT_FALSE(manager.Load(L"/tmp/m.twf", &in, 1, nullptr, 0x20000, true, 0, 100));
    EXPECT_EQ(Drain(), row.messages);
    EXPECT_EQ(manager.GetNumObjects(), 1);
    // The third row does create a mesh before it fails, so its vertex set must go together with
    // it.
    EXPECT_EQ(static_cast<size_t>(kernel.points.GetNumObjects()), pointSets) << "no vertex set left";
    // The file's index 1 had moved to 2 for a moment. A link left behind would point to a mesh
    // that no longer exists.
    EXPECT_EQ(manager.GetMeshLink(1), 1);
  }
}

// A model file's mesh records through the manager: its own framing (head,
// index, kind, user chunks, what happens after reading) around the mesh's
// record bodies.
class SurfaceFileTest : public SurfaceMgrTest {
protected:
  struct UserChunk {
    int objectId;
    int key;
    int value;
    bool operator==(const UserChunk&) const = default;
  };

  SurfaceFileTest()
  {
    read_ = &chunks;
    // The two callbacks must agree on the layout: one writes a single 32-bit value and the other
    // reads a single one back. They capture nothing and so reach the list of chunks through the
    // static pointer.
    manager.SetUserChunkCallbacks(
        [](twApp*, twChunkReader& in, int objectId, int key) {
          int32_t value = 0;
          in.I32(value);
          read_->push_back({objectId, key, value});
        },
        [](twApp*, twChunkWriter& out, int, int, int value) { out.I32(value); });
  }
  // The list belongs to this fixture object, so the static pointer must not outlive it.
  ~SurfaceFileTest() override { read_ = nullptr; }

  std::vector<uint8_t> Saved(int kind, int fileType, bool selectedOnly = false)
  {
    twChunkWriter out;
    EXPECT_TRUE(manager.Save(L"/tmp/model.twf", &out, kind, fileType, nullptr, nullptr, nullptr, 0, 40, selectedOnly));
    return out.Buffer();
  }

  // Every record of the bytes, one Load each, as the document reader hands
  // them over; false as soon as one fails.
  bool LoadAll(const std::vector<uint8_t>& bytes, int fileType, int fileUnit = 0)
  {
    twChunkReader in(bytes.data(), bytes.size());
    while (in.Position() < bytes.size()) {
      const uint64_t before = in.Position();
      if (!manager.Load(L"/tmp/model.twf", &in, fileType, nullptr, 0x20000, true, fileUnit, 100))
        return false;
      // Load answers true without moving when a record is not its own. Standing still therefore
      // has to count as a failure, or the loop would never end.
      if (in.Position() == before)
        return false;
    }
    return true;
  }

  static std::vector<UserChunk>* read_;
  std::vector<UserChunk> chunks;
};

std::vector<SurfaceFileTest::UserChunk>* SurfaceFileTest::read_ = nullptr;

TEST_F(SurfaceFileTest, AnOpenedModelComesBackUnderItsIndicesOrNewOnesWhenTaken)
{
  twTriMeshImpl* cube = Add(3);
  manager.SetObjectName(3, L"front");
  // Set on the cube alone, so exactly one user chunk with key 7 and value 42 is expected from the
  // file.
  cube->SetProperty(7, 42);
  Add(4, MeshShapes::Triangle(), kConstrainedMeshes);
  std::vector<uint8_t> bytes = Saved(kMeshes, 1);
  const std::vector<uint8_t> constrained = Saved(kConstrainedMeshes, 1);
  // A save writes one kind, so the two results are joined into one run of records, plain meshes
  // first.
  bytes.insert(bytes.end(), constrained.begin(), constrained.end());
  manager.Clear();
  Drain();

  ASSERT_TRUE(LoadAll(bytes, 1));
  twTriMesh* plain = manager.GetMesh(3);
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->GetName(), L"front");
  EXPECT_EQ(plain->GetTriSet()->GetNumLiveElements(), 12);
  EXPECT_TRUE(plain->GetFlag0());
  ASSERT_NE(manager.GetMesh(4), nullptr);
  EXPECT_EQ(manager.GetMesh(4)->GetTypeCode(), static_cast<uint32_t>(kConstrainedMeshes));
  EXPECT_EQ(manager.GetMeshLink(3), 3);
  EXPECT_EQ(manager.GetMeshLink(4), 4);
  const std::vector<Seen> opened = Drain();
  EXPECT_EQ(opened.front(), Created(kMeshes | 3));
  EXPECT_EQ(opened.back(), Named(kConstrainedMeshes | 4, L"Mesh_4")) << "the name read reaches the host";
  EXPECT_EQ(chunks, (std::vector<UserChunk>{{kMeshes | 3, 7, 42}}));

  // Opened again on top: the taken indices move to free ones, and the file
  // index links to where its mesh went; the user chunks follow the mesh.
  chunks.clear();
  ASSERT_TRUE(LoadAll(bytes, 1));
  // Both file indices are taken by the first load, so the cube moves to 5 and the constrained mesh
  // to 6. Whoever holds an index from the file has to go through the link to find its mesh.
  EXPECT_EQ(manager.GetMeshLink(3), 5);
  EXPECT_EQ(manager.GetMeshLink(4), 6);
  ASSERT_NE(manager.GetMesh(5), nullptr);
  EXPECT_EQ(manager.GetMesh(5)->GetTriSet()->GetNumLiveElements(), 12);
  EXPECT_EQ(manager.GetMesh(6)->GetTypeCode(), static_cast<uint32_t>(kConstrainedMeshes));
  EXPECT_EQ(chunks, (std::vector<UserChunk>{{kMeshes | 5, 7, 42}}));
  EXPECT_EQ(manager.GetMesh(3)->GetProperty(7), 0) << "the mesh under the file's index is not touched";
}

TEST_F(SurfaceFileTest, SelectedOnlySavesTheSelection)
{
  Add(1);
  Add(2);
  manager.SelectObject(2, false);
  const std::vector<uint8_t> bytes = Saved(kMeshes, 1, true);
  manager.Clear();
  ASSERT_TRUE(LoadAll(bytes, 1));
  EXPECT_EQ(manager.GetNumObjects(), 1);
  EXPECT_NE(manager.GetMesh(2), nullptr);
}

TEST_F(SurfaceFileTest, ReducedRecordsUpdateMeshesInTheSceneAndPassOverOthers)
{
  twTriSet* faces[3] = {};
  for (int i : {1, 2}) {
    faces[i] = Add(i)->GetTriSet();
    faces[i]->CreateAttribute(7);
    for (int f = 0; f < 12; ++f)
      faces[i]->SetValueInt64(7, f, 100 * i + f);
  }
  const std::vector<uint8_t> bytes = Saved(kMeshes, 6);
  // Sets the values to zero, so that whatever is found after a load must have come out of the
  // file.
  auto reset = [&](int i) {
    for (int f = 0; f < 12; ++f)
      faces[i]->SetValueInt64(7, f, 0);
  };
  reset(1);
  reset(2);
  Drain();

  ASSERT_TRUE(LoadAll(bytes, 6));
  EXPECT_EQ(manager.GetNumObjects(), 2);
  for (int i : {1, 2}) {
    EXPECT_EQ(faces[i]->GetNumLiveElements(), 12);
    for (int f = 0; f < 12; ++f)
      EXPECT_EQ(faces[i]->GetValueInt64(7, f), 100 * i + f) << i << " " << f;
  }
  // The meshes are updated in place, so the host hears of no creation, naming or deletion.
  EXPECT_TRUE(Drain().empty());

  // A mesh the scene does not hold: its record is passed over, and the
  // mesh after it is still updated.
  manager.DeleteObject(1, false);
  reset(2);
  Drain();
  const int pointSets = kernel.points.GetNumObjects();
  EXPECT_TRUE(LoadAll(bytes, 6));
  EXPECT_EQ(manager.GetNumObjects(), 1);
  EXPECT_EQ(kernel.points.GetNumObjects(), pointSets);
  EXPECT_EQ(faces[2]->GetValueInt64(7, 11), 211);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(SurfaceFileTest, ImportScalesPlainMeshesIntoTheSceneUnit)
{
  Add(1);
  const std::vector<uint8_t> bytes = Saved(kMeshes, 1);
  // Millimetres to inches is 0.001 / 0.0254, about 0.03937.
  const float inchPerMm = static_cast<float>(0.001 / 0.0254);
  const struct {
    const char* label;
    int fileType;
    int fileUnit;
    int sceneUnit;
    float scale;
  } rows[] = {
      {"millimetres into inches", 25, 3, 9, inchPerMm},
      {"file unit unknown", 25, -1, 9, 1.0f},
      {"scene without unit", 25, 3, 0, 1.0f},
      {"same unit", 25, 9, 9, 1.0f},
      {"opening never scales", 1, 3, 9, 1.0f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // Empties the scene for each row, so that the mesh is loaded under index 1 again and not moved
    // to a free one.
    manager.Clear();
    app.longFlags[0x26000] = row.sceneUnit;
    ASSERT_TRUE(LoadAll(bytes, row.fileType, row.fileUnit));
    twTriMesh* mesh = manager.GetMesh(1);
    ASSERT_NE(mesh, nullptr);
    // This corner lies at 1 in x and z before scaling, so its coordinates read directly as the
    // scale that was applied.
    const twVec3f corner = *mesh->GetPointSetSlot(0)->GetPoint(7);
    EXPECT_NEAR(corner.x, row.scale, 1e-6);
    EXPECT_NEAR(corner.z, row.scale, 1e-6);
  }
}

TEST_F(SurfaceFileTest, CornerUVsWithoutAUVSetAreDroppedOnLoad)
{
  twTriMeshImpl* cube = Add(1);
  cube->GetTriSet()->CreateAttribute(40);
  const std::vector<uint8_t> bytes = Saved(kMeshes, 1);
  manager.Clear();
  ASSERT_TRUE(LoadAll(bytes, 1));
  ASSERT_NE(manager.GetMesh(1), nullptr);
  EXPECT_FALSE(manager.GetMesh(1)->GetTriSet()->HasAttribute(40));
}

TEST_F(SurfaceMgrTest, MeshesWithoutLiveFacesAreNeverWritten)
{
  Add(1, MeshShape{});
  twTriMeshImpl* emptied = Add(2, MeshShapes::Triangle());
  // The face is deleted but its slot remains, so this mesh differs from the empty one: what
  // decides about writing is the number of live faces, not of slots.
  emptied->GetTriSet()->DeleteElement(0);
  Add(3, MeshShape{}, kConstrainedMeshes);
  twChunkWriter out;
  for (int kind : {kMeshes, kConstrainedMeshes})
    for (int fileType : {1, 6, 7})
      EXPECT_TRUE(manager.Save(L"/tmp/m.twf", &out, kind, fileType, nullptr, nullptr, nullptr, 0, 40, false));
  // A kind that this manager does not hold is no failure either: the answer is true and nothing is
  // written.
  EXPECT_TRUE(manager.Save(L"/tmp/m.twf", &out, 0x11000000, 1, nullptr, nullptr, nullptr, 0, 40, false));
  // One writer took the output of all seven saves, so a single look at its buffer covers them.
  EXPECT_TRUE(out.Buffer().empty());
  EXPECT_FALSE(manager.Save(L"/tmp/m.twf", nullptr, kMeshes, 1, nullptr, nullptr, nullptr, 0, 40, false));
}

TEST_F(SurfaceMgrTest, AMeshRecordThatCannotBeWrittenFailsTheSave)
{
  // The cube's live faces are needed here: a scene with nothing to write would save successfully
  // even to a stream that refuses data.
  Add(1);
  // A stream opened for reading refuses writes, which gives a write error without needing a full
  // disk.
  FILE* readOnly = std::fopen("/dev/null", "rb");
  ASSERT_NE(readOnly, nullptr);
  {
    // The inner block ends the writer's life before the stream is closed below, so the writer does
    // not outlive the file it was given.
    twChunkWriter out(readOnly);
    EXPECT_FALSE(manager.Save(L"/tmp/m.twf", &out, kMeshes, 1, nullptr, nullptr, nullptr, 0, 40, false));
  }
  std::fclose(readOnly);
}

}  // namespace
