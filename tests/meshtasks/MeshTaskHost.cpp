/*
 * Starts a task host with the mesh module loaded and copies mesh state out into plain vectors and
 * sets that a test can compare. AddMesh places a shape in the manager and hands back its mesh; the
 * static readers then take that pointer. Their results are copies, so a list read before a task
 * runs still holds the old state afterwards. A null mesh reads as empty.
 */
#include "MeshTaskHost.h"

#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cmath>

namespace {

std::vector<std::string> WithMesh(std::vector<std::string> modules)
{
  modules.insert(modules.begin(), TW_MESH_PLUGIN);
  return modules;
}

}  // namespace

MeshTaskHost::MeshTaskHost(const std::vector<std::string>& moreModules) : TaskHost(64, 64, WithMesh(moreModules)) {}

twTriMesh* MeshTaskHost::AddMesh(int index, const MeshShape& shape, bool select, int kind)
{
  twTriMesh* mesh = shape.AddTo(*Meshes(), index, kind);
  // When AddTo yields no mesh, the selection is left alone and the null goes back to the caller.
  if (mesh && select)
    Meshes()->SelectObject(index, false);
  return mesh;
}

std::vector<twVec3f> MeshTaskHost::Positions(twTriMesh* mesh)
{
  std::vector<twVec3f> out;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!vertices)
    return out;
  // Deleted slots are kept on purpose: entry i must be slot i, because RimVertices and Moved
  // report list positions as vertex numbers.
  for (int i = 0; i < vertices->GetNumElements(); ++i)
    out.push_back(*vertices->GetPoint(i));
  return out;
}

std::set<int> MeshTaskHost::LiveVertices(twTriMesh* mesh)
{
  std::set<int> live;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  for (int i = 0; vertices && i < vertices->GetNumElements(); ++i)
    if (vertices->IsElementUsed(i))
      live.insert(i);
  return live;
}

std::vector<std::array<int, 3>> MeshTaskHost::LiveFaceTriples(twTriMesh* mesh)
{
  std::vector<std::array<int, 3>> out;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  for (int f = 0; faces && f < faces->GetNumElements(); ++f)
    if (faces->IsElementUsed(f)) {
      const int* v = faces->GetFaceVertices(f);
      out.push_back({v[0], v[1], v[2]});
    }
  return out;
}

std::set<int> MeshTaskHost::LockedVertices(twTriMesh* mesh)
{
  std::set<int> locked;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  for (int i = 0; vertices && i < vertices->GetNumElements(); ++i)
    if (vertices->IsElementLocked(i))
      locked.insert(i);
  return locked;
}

std::set<int> MeshTaskHost::RimVertices(twTriMesh* mesh, float height)
{
  std::set<int> rims;
  const auto positions = Positions(mesh);
  // Goes by the current z alone, so read it before a task moves the rims.
  for (size_t i = 0; i < positions.size(); ++i)
    if (std::fabs(positions[i].z) < 1e-6f || std::fabs(positions[i].z - height) < 1e-6f)
      rims.insert(int(i));
  return rims;
}

std::set<int> MeshTaskHost::Moved(const std::vector<twVec3f>& before, const std::vector<twVec3f>& after)
{
  std::set<int> moved;
  // Stops at the shorter list, so slots appended by a task are not reported as moved.
  for (size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (!(before[i] == after[i]))
      moved.insert(int(i));
  return moved;
}

std::set<int> MeshTaskHost::MeshIndices(twSurfaceMgr* meshes)
{
  std::set<int> out;
  int index = -1;
  for (bool more = meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index))
    out.insert(index);
  return out;
}
