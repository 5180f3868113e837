// Change serials as the drawing cache reads them.  Every kind of change a
// user makes moves the serial of the object whose content changed (also
// where the kernel writes through raw arrays: transforms, normals, UVs,
// topology edits, undo, paging and loading), and a serial read again with
// no change in between answers the same number, queries included.
//
// The scene: the open box (one hole of four edges) with a corner UV set A
// of one UV point per vertex.

#include "GeomTestSupport.h"
#include "MeshFixture.h"
#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twFaceFunc.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// An attribute id on the UV set. kUVSetIndex holds the same number but is an object index, and
// either can change without the other.
constexpr int kCornerUVs = 352;
constexpr int kColours = 33;
constexpr int kPositions = twTriMeshImpl::kPositions;
constexpr int kUVSetIndex = 352;  // any index the point-set manager has free

enum class Part { Mesh, Vertices, Faces, UVs };

const char* NameOf(Part part)
{
  switch (part) {
    case Part::Mesh: return "mesh";
    case Part::Vertices: return "vertex set";
    case Part::Faces: return "face set";
    case Part::UVs: return "UV set";
  }
  return "?";
}

struct Scene {
  // The kernel is declared before the mesh, so it exists when the mesh is made here and outlives
  // it when the scene is torn down.
  Scene() : mesh(kernel.Make(MeshShapes::OpenBox()))
  {
    uvs = kernel.points.CreatePointSet({kUVSetIndex, 0x12000000, nullptr, nullptr});
    const int count = mesh->VertexSet()->GetNumElements();
    uvs->SetNumElements(static_cast<uint32_t>(count));
    uvs->CreateAttribute(kCornerUVs);
    for (int v = 0; v < count; ++v) {
      // Each UV point takes x and y of the vertex with the same index, so the two sets are
      // numbered alike.
      const twVec3f p = *mesh->VertexSet()->GetPoint(v);
      uvs->SetValueVec2f(kCornerUVs, v, twVec2f(p.x, p.y));
    }
    mesh->SetExtraPointSetA(kUVSetIndex);
    twTriSetImpl* faces = mesh->FaceSet();
    faces->CreateAttribute(twTriSetImpl::kCornerUVsA);
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      const int* t = faces->GetFaceVertices(f);
      // Because of that numbering a face's vertex indices serve directly as its corner UV indices:
      // a face on vertices 0, 1, 2 gets the UV points 0, 1, 2.
      faces->SetValueLong3(twTriSetImpl::kCornerUVsA, f, twLong3{{t[0], t[1], t[2]}});
    }
  }

  twComplexObject* Of(Part part)
  {
    // The vertex and face sets are asked from the mesh on every call, so the serial read after a
    // change is that of the set the mesh holds by then.
    switch (part) {
      case Part::Mesh: return mesh.get();
      case Part::Vertices: return mesh->VertexSet();
      case Part::Faces: return mesh->FaceSet();
      case Part::UVs: return uvs;
    }
    return nullptr;
  }

  int FirstHole()
  {
    // Stays -1 if the face set reports no hole.
    int id = -1;
    mesh->FaceSet()->GetFirstHoleId(&id);
    return id;
  }

  std::vector<uint8_t> RecordOf(const MeshShape& shape)
  {
    // A throwaway mesh in the same kernel; only the written bytes leave this function.
    auto source = kernel.Make(shape);
    twChunkWriter out;
    EXPECT_TRUE(source->WriteMeshRecord(out, 0x20000));
    return out.Buffer();
  }

  MeshKernel kernel;
  std::unique_ptr<twTriMeshImpl> mesh;
  twPointSet* uvs = nullptr;
  // Filled by a prepare step and read by the change that follows. It lives in the scene because
  // the reader works on a pointer into these bytes.
  std::vector<uint8_t> record;
};

struct Change {
  const char* name;
  // Only the parts listed here are checked. A change may move the serial of another part without
  // failing the test.
  std::vector<Part> moved;
  // What leads up to the change (its serials are read after this).
  std::function<void(Scene&)> prepare;
  std::function<void(Scene&)> change;
};

const Change kChanges[] = {
    {"vertices moved by the placement transform through their array",
     {Part::Vertices},
     [](Scene& s) { s.mesh->SetTransform(0, Translation(1, 2, 3).m); },
     [](Scene& s) { s.mesh->ApplyTransform(0, true); }},
    {"corner UV moved through the UV array",
     {Part::UVs},
     nullptr,
     [](Scene& s) {
       const twVec2f uv(0.25f, 0.75f);
       s.mesh->SetCornerUV(0, 0, &uv);
     }},
    {"UV transform applied to the UV array",
     {Part::UVs},
     [](Scene& s) { s.mesh->SetTransform(5, Translation(0.5f, 0, 0).m); },
     [](Scene& s) { s.mesh->ApplyTransform(5, false); }},
    {"normals recomputed after a vertex moved",
     {Part::Vertices, Part::Faces},
     [](Scene& s) {
       s.mesh->FaceSet()->CreateAttribute(twTriSetImpl::kNormals);
       s.mesh->UpdateNormals(false, false, false);
       // Makes the normals stale after they were computed once, so the change has something to
       // recompute. The move itself shifts the vertex set's serial before that serial is read.
       s.mesh->VertexSet()->SetPointXYZ(0, -0.5f, -0.5f, -0.5f);
     },
     [](Scene& s) { s.mesh->UpdateNormals(false, false, false); }},
    {"face selected", {Part::Faces}, nullptr, [](Scene& s) { s.mesh->FaceSet()->SelectElement(0, false); }},
    {"face hidden", {Part::Faces}, nullptr, [](Scene& s) { s.mesh->FaceSet()->SetElementHidden(0, true); }},
    {"face deleted", {Part::Faces}, nullptr, [](Scene& s) { s.mesh->DeleteFaces({0}, nullptr, nullptr, false); }},
    {"vertex colours added",
     {Part::Vertices},
     nullptr,
     [](Scene& s) {
       twPointSet* vertices = s.mesh->VertexSet();
       vertices->CreateAttribute(kColours);
       TData32 red;
       red.rgba = {255, 0, 0, 255};
       for (int v = 0; v < vertices->GetNumElements(); ++v)
         vertices->SetColour(v, &red);
     }},
    {"transform set", {Part::Mesh, Part::Vertices}, nullptr,
     [](Scene& s) { s.mesh->SetTransform(0, Translation(0, 0, 1).m); }},
    {"hole filled", {Part::Faces}, nullptr, [](Scene& s) { s.mesh->FillHole(s.FirstHole(), false); }},
    {"edge broken",
     {Part::Vertices, Part::Faces},
     nullptr,
     [](Scene& s) {
       const int edge[2] = {0, 1};
       s.mesh->BreakEdge(edge, 0.5f);
     }},
    {"topology rebuilt", {Part::Faces}, nullptr, [](Scene& s) { s.mesh->BuildTopology(1, 0, 100); }},
    {"compacted after a face was deleted",
     {Part::Faces},
     [](Scene& s) { s.mesh->FaceSet()->DeleteElement(0); },
     [](Scene& s) { s.mesh->Compact(false); }},
    {"undo restores backed-up positions",
     {Part::Vertices},
     [](Scene& s) {
       s.mesh->VertexSet()->BackupAttribute(kPositions);
       // Overwrites the position after the backup, so the restore really brings back different
       // values.
       s.mesh->VertexSet()->SetPointXYZ(0, 5, 5, 5);
     },
     [](Scene& s) { s.mesh->VertexSet()->RestoreAttribute(kPositions); }},
    {"undo reads the mesh back from its backup file",
     {Part::Vertices, Part::Faces, Part::UVs},
     [](Scene& s) {
       // Writes the backup and is followed by edits to a face and a corner UV, so reading it back
       // has something to undo. A failed assertion here leaves only this lambda; the test itself
       // goes on.
       ASSERT_TRUE(s.mesh->SwapOut(0, false));
       s.mesh->DeleteFaces({0}, nullptr, nullptr, false);
       const twVec2f uv(0.25f, 0.75f);
       s.mesh->SetCornerUV(2, 1, &uv);
     },
     [](Scene& s) { EXPECT_TRUE(s.mesh->SwapIn()); }},
    {"mesh paged back in",
     {Part::Vertices, Part::Faces},
     [](Scene& s) { ASSERT_TRUE(s.mesh->SwapOut(0, true)); },
     [](Scene& s) { EXPECT_TRUE(s.mesh->SwapIn()); }},
    {"record loaded into the mesh",
     {Part::Vertices, Part::Faces},
     [](Scene& s) { s.record = s.RecordOf(MeshShapes::Cube()); },
     [](Scene& s) {
       // The reader starts 24 bytes into the record, and the length is cut by the same 24 so that
       // it still ends at the end of the buffer.
       twChunkReader in(s.record.data() + 24, s.record.size() - 24);
       EXPECT_TRUE(s.mesh->ReadMeshRecord(in, 0, 1));
     }},
};

TEST(ChangeSerialTest, EveryChangeMovesTheSerialOfWhatChangedAndRereadsStayPut)
{
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.name);
    // A fresh scene for every change, so none of them starts from what an earlier one did to the
    // mesh.
    Scene scene;
    if (c.prepare)
      c.prepare(scene);
    std::vector<uint64_t> before;
    for (Part part : c.moved) {
      // Read after prepare, so the steps that lead up to the change cannot pass for the change
      // itself. The second read catches a serial that moves merely because it was asked for.
      before.push_back(scene.Of(part)->GetChangeSerial());
      EXPECT_EQ(scene.Of(part)->GetChangeSerial(), before.back()) << NameOf(part) << " read twice";
    }
    c.change(scene);
    for (size_t k = 0; k < c.moved.size(); ++k) {
      const Part part = c.moved[k];
      twComplexObject* object = scene.Of(part);
      ASSERT_NE(object, nullptr) << NameOf(part);
      const uint64_t after = object->GetChangeSerial();
      // Only a difference is required, not a larger number; the cache needs to know that something
      // changed, not by how much.
      EXPECT_NE(after, before[k]) << NameOf(part) << " kept its serial";
      EXPECT_EQ(object->GetChangeSerial(), after) << NameOf(part) << " moved without a change";
    }
  }
}

// What the drawing passes and the tools ask of a mesh every frame changes
// nothing, so it must leave every serial where it was: a moving serial
// would rebuild the cached drawing on every frame.
class CountFaces : public twFaceFunc {
public:
  void Apply(int) override { ++count; }
  int count = 0;
};

TEST(ChangeSerialTest, QueriesAndWalksLeaveEverySerialAlone)
{
  Scene scene;
  const Part parts[] = {Part::Mesh, Part::Vertices, Part::Faces, Part::UVs};
  const std::vector<std::pair<const char*, std::function<void(Scene&)>>> queries = {
      {"face walk",
       [](Scene& s) {
         CountFaces walk;
         s.mesh->ForEachFace(&walk, 0, 0, 0x12000000, nullptr, 1);
         // Five sides of two triangles each. The count also proves that the walk reached the faces
         // and did not leave the serials alone by doing nothing.
         EXPECT_EQ(walk.count, 10);
       }},
      {"vertex fans and neighbours",
       [](Scene& s) {
         EXPECT_FALSE(s.mesh->GetVertexFaces(0).empty());
         EXPECT_FALSE(s.mesh->GetVertexNeighbours(0).empty());
         s.mesh->GetVertexFanState(4);
       }},
      {"face normal, volume and area",
       [](Scene& s) {
         s.mesh->GetFaceNormal(0);
         s.mesh->GetVolume();
         s.mesh->GetSurfaceArea();
       }},
      {"corner UV set",
       [](Scene& s) {
         twPointSet* set = nullptr;
         twVec2f* uv = nullptr;
         int* corners = nullptr;
         s.mesh->GetCornerUVSet(&set, &uv, &corners);
         EXPECT_EQ(set, s.uvs);
       }},
      // As the selection box asks them, for the positions and for the UVs
      // drawn flat.
      {"bounding boxes of the positions and of the UVs",
       [](Scene& s) {
         twBox3f box;
         for (int mode : {0, 1, 5})
           s.mesh->GetBoundingBox(box, mode);
         EXPECT_FLOAT_EQ(box.max.x, 1.0f);
       }},
  };
  // The first answer of a box query stores what it found; from then on the
  // same questions change nothing.
  for (const auto& [name, query] : queries)
    query(scene);
  for (const auto& [name, query] : queries) {
    SCOPED_TRACE(name);
    std::vector<uint64_t> before;
    for (Part part : parts)
      before.push_back(scene.Of(part)->GetChangeSerial());
    // Asked twice between the two readings, so a query that changes something only when repeated
    // is caught too.
    query(scene);
    query(scene);
    // All four parts are compared after each query, since a question put to the mesh could just as
    // well disturb one of its sets.
    for (size_t k = 0; k < std::size(parts); ++k)
      EXPECT_EQ(scene.Of(parts[k])->GetChangeSerial(), before[k]) << NameOf(parts[k]);
  }
}

}  // namespace
