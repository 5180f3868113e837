/*
 * Turns lists of positions and vertex triples into meshes, either through a surface manager or as
 * free-standing meshes owned by the caller. Both ways fill the vertex and face sets through
 * WriteTo first and build topology afterwards, since that is derived from the triples. The sample
 * shapes are plain data and can be changed before a mesh is made. A free-standing mesh shares its
 * index with its vertex set, which lives in the kernel's point manager and not in the mesh.
 */
#include "MeshFixture.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriSet.h"

// The triples are written without an offset, so they name the right vertices only if the vertex
// set starts out empty and numbers its elements from 0.
void MeshShape::WriteTo(twPointSet& vertices, twTriSet& faceSet) const
{
  vertices.CreateAttribute(27);
  for (const twVec3f& p : points)
    vertices.SetPointXYZ(vertices.AddElement(), p.x, p.y, p.z);
  faceSet.CreateAttribute(27);
  for (const auto& f : faces)
    faceSet.SetFaceVertices(faceSet.AddElement(), f.data());
}

twTriMesh* MeshShape::AddTo(twSurfaceMgr& meshes, int index, int kind) const
{
  twTriMesh* mesh = meshes.CreateMesh(index, kind, nullptr, nullptr);
  if (!mesh)
    return nullptr;
  WriteTo(*mesh->GetPointSetSlot(0), *mesh->GetTriSet());
  mesh->BuildTopology(1, 0, 100);
  mesh->UpdateNormals(false, false, false);
  mesh->ResetBoundingBox();
  mesh->SetFlag0(true, false);
  mesh->SetVisible(true, false);
  return mesh;
}

MeshShape MeshShapes::Triangle() { return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}; }

MeshShape MeshShapes::Cube()
{
  MeshShape cube;
  for (int i = 0; i < 8; ++i)
    cube.points.emplace_back(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
  // Corner i has x = bit 0, y = bit 1, z = bit 2; each side as two
  // triangles, counter-clockwise from outside.
  cube.faces = {{0, 2, 1}, {1, 2, 3},  // z = 0
                {4, 5, 6}, {5, 7, 6},  // z = 1
                {0, 1, 4}, {1, 5, 4},  // y = 0
                {2, 6, 3}, {3, 6, 7},  // y = 1
                {0, 4, 2}, {2, 4, 6},  // x = 0
                {1, 3, 5}, {3, 7, 5}}; // x = 1
  return cube;
}

MeshShape MeshShapes::OpenBox()
{
  MeshShape box = Cube();
  // Faces 2 and 3 are the side z = 1. Erasing them moves the later ones down by two: {0, 1, 4}
  // goes from index 4 to 2, and ten faces remain.
  box.faces.erase(box.faces.begin() + 2, box.faces.begin() + 4);
  return box;
}

MeshShape MeshShapes::ConesTouchingAtApex()
{
  // Apex 0; one tetrahedron below it, one above.
  MeshShape cones;
  // The tetrahedra share vertex 0 but no edge, so the faces around it form two separate fans.
  cones.points = {{0, 0, 0}, {-1, -1, -1}, {1, -1, -1}, {0, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {0, 1, 1}};
  cones.faces = {{0, 2, 1}, {0, 3, 2}, {0, 1, 3}, {1, 2, 3},   // lower, outward
                 {0, 4, 5}, {0, 5, 6}, {0, 6, 4}, {4, 6, 5}};  // upper, outward
  return cones;
}

MeshShape MeshShapes::Grid(int n)
{
  MeshShape grid;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x)
      grid.points.emplace_back(float(x), float(y), 0.0f);
  const int row = n + 1;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // The quad's corners, split along a-d. For n = 3 a row has 4 points, so x = 1, y = 2 gives a
      // = 9, b = 10, c = 13, d = 14.
      const int a = y * row + x, b = a + 1, c = a + row, d = c + 1;
      grid.faces.push_back({a, b, d});
      grid.faces.push_back({a, d, c});
    }
  return grid;
}

MeshKernel::MeshKernel()
{
  app.dataBaseMgr = &database;
  database.UseObjectMgr(0x11000000, &points);
  points.SetApp(&app);
  points.SetTypeCode(0x11000000);
}

MeshKernel::~MeshKernel() { points.Clear(); }

// The mesh keeps a pointer to the kernel's application object, so the kernel must outlive it.
std::unique_ptr<twTriMeshImpl> MeshKernel::Make(const MeshShape& shape, int mode)
{
  const int index = nextIndex_++;
  auto mesh = std::make_unique<twTriMeshImpl>(&app, index, 0x12000000);
  mesh->SetApp(&app);
  twPointSet* vertices = points.CreatePointSet({index, 0x12000000, nullptr, nullptr});
  mesh->SetPointSetSlot(0, index);
  shape.WriteTo(*vertices, *mesh->GetTriSet());
  if (mode != kNoTopology)
    mesh->BuildTopology(mode, 0, 100);
  return mesh;
}
