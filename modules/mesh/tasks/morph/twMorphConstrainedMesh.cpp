/*
 * Turns a copy of the primary mesh into a mesh tied to the secondary one, and strips such ties
 * again. Build compacts the source, copies vertices, faces and at most one set of texture
 * coordinates, rebuilds the topology, and only then ties each live vertex. That order matters: the
 * copy relies on source indices without gaps, and ties belong only on vertices the rebuild kept.
 * The source's positions and normals are saved as rest values, which DetachSelected deletes
 * together with the constraints.
 */
#include "twMorphConstrainedMesh.h"

#include "ConstrainedPoint.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCMeshMorph.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <cwchar>
#include <list>
#include <vector>

namespace {

using twTypeCode::kMeshes;

using twVertexAttr::kPositions;
constexpr int kRestPositions = 28;
constexpr int kRestNormals = 36;
using twVertexAttr::kConstrainedPoints;
using twFaceAttr::kQuadLinks;
using twFaceAttr::kTriples;
// Coordinate arrays of the extra point sets A and B. A copy is stored under the B number,
// whichever set it came from.
constexpr int kUVA = 352;
constexpr int kUVB = 474;
using twFaceAttr::kCornerUVs;
using twMeshTask::kSecondCornerUVs;

constexpr int kNameUnits = 1024;
using twMeshTask::kUnlimitedSearchDistance;
// Refine mode whose nearest target vertex ignores the normals.
constexpr uint32_t kPlainNearest = 1;

// The texture coordinates of one UV point set copied into a new set of the
// point manager, slot by slot so that the corner indices of the faces keep
// naming the same coordinates; the bound image and the tag go with them.
// The new set's index, -1 when none could be made.
int CopyUVSet(twPointMgr& points, twPointSet& from, int fromAttribute)
{
  const int index = points.GetNewObjectIndex();
  twPointSet* to = points.CreatePointSet(twPointSetRequest{index, kMeshes, nullptr, nullptr});
  if (!to)
    return -1;
  const int slots = from.GetNumElements();
  to->SetNumElements(static_cast<uint32_t>(slots));
  to->CreateAttribute(kUVB);
  const twVec2f* uv = from.GetAttributeArrayVec2f(fromAttribute);
  for (int i = 0; i < slots; ++i) {
    if (!from.IsElementUsed(i))
      continue;
    // A live slot still gets a value, (0, 0), when the source set has no coordinate array.
    const twVec2f value = uv ? uv[i] : twVec2f(0.0f, 0.0f);
    to->SetHashedValue2(kUVB, i, &value);
  }
  // Dead slots stay dead, so that the live counts agree.
  for (int i = 0; i < slots; ++i)
    if (!from.IsElementUsed(i))
      to->DeleteElement(i);
  const int image = from.GetLayerTextureId(fromAttribute);
  if (image != -1)
    to->SetLayerTextureId(kUVB, image);
  const int tag = from.GetLayerValue(fromAttribute);
  if (tag != 0)
    to->SetLayerValue(kUVB, tag);
  return index;
}

// The corner triples are copied unchanged, which is right only because CopyUVSet keeps the slot
// numbers. They land in kSecondCornerUVs whichever attribute they came from, to match the copied
// set being installed as set B.
void CopyCorners(twTriSet& from, int fromAttribute, twTriSet& to, int faces)
{
  if (!from.HasAttribute(fromAttribute))
    return;
  to.CreateAttribute(kSecondCornerUVs);
  for (int f = 0; f < faces; ++f)
    to.SetValueLong3(kSecondCornerUVs, f, *from.GetValueLong3(fromAttribute, f));
}

}  // namespace

bool twMorphConstrainedMesh::Build(twApp& app, twDataBaseMgr& database, twSurfaceMgr& meshes,
                                   const twTaskDataCMeshMorph& record)
{
  const int source = meshes.GetPrimaryMeshIndex();
  const int target = meshes.GetSecondaryMeshIndex();
  twTriMesh* sourceMesh = source == -1 ? nullptr : meshes.GetMesh(source);
  twTriMesh* targetMesh = target == -1 ? nullptr : meshes.GetMesh(target);
  twPointSet* targetVertices = targetMesh ? targetMesh->GetPointSetSlot(0) : nullptr;
  if (!sourceMesh || !targetVertices)
    return false;

  // The copy loops below run from 0 to the live count without testing for dead slots, so the
  // source must have no gaps. This changes the source mesh itself, and indices into it taken
  // earlier may no longer fit.
  sourceMesh->Compact(false);
  twPointSet* fromVertices = sourceMesh->GetPointSetSlot(0);
  twTriSet* fromFaces = sourceMesh->GetTriSet();
  const int vertexCount = fromVertices ? fromVertices->GetNumLiveElements() : 0;
  const int faceCount = fromFaces ? fromFaces->GetNumLiveElements() : 0;
  if (vertexCount == 0 || faceCount == 0)
    return false;

  const int index = meshes.GetNewObjectIndex();
  wchar_t name[kNameUnits];
  const wchar_t* sourceName = sourceMesh->GetName();
  // The index is padded to at least four digits: a source called Head and index 12 give Head0012.
  // A source without a name yields the digits alone.
  std::swprintf(name, kNameUnits, L"%ls%04d", sourceName ? sourceName : L"", index);
  twTriMesh* mesh = meshes.CreateMesh(index, kKind, name, L"CMesh");
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  if (!vertices || !faces)
    return false;

  vertices->SetNumElements(static_cast<uint32_t>(vertexCount));
  for (const int id : {kRestPositions, kRestNormals, kPositions, kConstrainedPoints})
    vertices->CreateAttribute(id);
  for (int i = 0; i < vertexCount; ++i) {
    // The same position is written twice: the live one may be snapped to the target below, while
    // the rest one keeps the source's shape.
    const twVec3f position = *fromVertices->GetPoint(i);
    const twVec3f normal = fromVertices->GetNormal(i, 0);
    vertices->SetPointV(i, &position);
    vertices->SetValueVec3f(kRestPositions, i, position);
    vertices->SetValueVec3f(kRestNormals, i, normal);
    // The lock is more than a copied flag: it decides below whether the vertex is tied to its own
    // place or to the target.
    vertices->SetElementLocked(i, fromVertices->IsElementLocked(i));
  }

  faces->SetNumElements(static_cast<uint32_t>(faceCount));
  faces->CreateAttribute(kTriples);
  for (int f = 0; f < faceCount; ++f) {
    // Vertex numbers carry over as they are, since vertex i of the copy was made from vertex i of
    // the source.
    faces->SetFaceVertices(f, fromFaces->GetFaceVertices(f));
    faces->SetElementLocked(f, fromFaces->IsElementLocked(f));
  }
  if (fromFaces->HasAttribute(kQuadLinks)) {
    faces->CreateAttribute(kQuadLinks);
    for (int f = 0; f < faceCount; ++f)
      faces->SetQuadLink(f, fromFaces->GetQuadLink(f));
  }

  if (twPointMgr* points = database.GetPointMgr()) {
    int uvSet = -1;
    // Set A wins when the source has both, and B is not tried even if copying A fails. Corners are
    // copied only once the new set exists, so no face refers to a set that was never made.
    if (twPointSet* setA = sourceMesh->GetExtraPointSetA()) {
      uvSet = CopyUVSet(*points, *setA, kUVA);
      if (uvSet != -1)
        CopyCorners(*fromFaces, kCornerUVs, *faces, faceCount);
    } else if (twPointSet* setB = sourceMesh->GetExtraPointSetB()) {
      uvSet = CopyUVSet(*points, *setB, kUVB);
      if (uvSet != -1)
        CopyCorners(*fromFaces, kSecondCornerUVs, *faces, faceCount);
    }
    if (uvSet != -1)
      mesh->SetExtraPointSetB(uvSet);
  }

  mesh->BuildTopology(1, 60, 100);
  mesh->ResetBoundingBox();
  mesh->ResetTransforms();
  mesh->ResetMatrices();
  mesh->ResetVectors();
  mesh->SetFlag0(true, false);

  // The rebuild drops faces with a dead corner (and then the vertices left
  // without faces): walk what it kept.
  for (int i = 0; i < vertices->GetNumElements(); ++i) {
    if (!vertices->IsElementUsed(i))
      continue;
    const twVec3f position = *vertices->GetPoint(i);
    ConstrainedPoint tie;  // none: no target vertex found
    if (vertices->IsElementLocked(i)) {
      // A locked vertex is tied to its present position and never searches the target.
      tie = ConstrainedPoint::Explicit(position);
    } else {
      const float p[3] = {position.x, position.y, position.z};
      int nearest = -1;
      // Mode 1 goes straight to the plain search. Other modes ask for a match by normal first and
      // fall back to the plain search when that returns a negative index, so a normal that matches
      // nothing does not by itself leave the vertex untied.
      if (record.refineMode != kPlainNearest) {
        const twVec3f normal = vertices->GetNormal(i, 1);
        const float n[3] = {normal.x, normal.y, normal.z};
        nearest = targetVertices->FindClosestPointByNormal(p, n, kUnlimitedSearchDistance, true, 255, 0);
      }
      if (nearest < 0)
        nearest = targetVertices->FindClosestPoint(p, kUnlimitedSearchDistance, true, 255, 0);
      // The tie names the target mesh and its vertex, and the copy moves onto that vertex. If both
      // searches fail, the vertex stays where it is and the empty tie is stored.
      if (nearest >= 0) {
        tie.kind = 1;
        tie.meshId = target;
        tie.element = nearest;
        const twVec3f at = *targetVertices->GetPoint(nearest);
        vertices->SetPointV(i, &at);
      }
    }
    vertices->SetAttr32Value(i, &tie);
  }
  app.EndProgress();
  return true;
}

void twMorphConstrainedMesh::DetachSelected(twDataBaseMgr& database)
{
  // Constrained meshes may live in the plain meshes' manager when no
  // manager is registered for their kind of their own.
  auto* meshes = dynamic_cast<twSurfaceMgr*>(database.GetObjectMgr(kKind));
  if (!meshes)
    meshes = database.GetSurfaceMgr();
  const std::list<int>* list = meshes ? meshes->GetSelectionList() : nullptr;
  if (!list)
    return;
  // The loop walks a copy, so a change to the selection during the conversion cannot upset it.
  const std::vector<int> selected(list->begin(), list->end());
  for (const int index : selected) {
    twTriMesh* mesh = meshes->GetMesh(index);
    // The manager used may also hold plain meshes, which are passed over here.
    if (!mesh || mesh->GetTypeCode() != static_cast<uint32_t>(kKind))
      continue;
    // The live positions are not touched, so the mesh keeps its present shape; the way back to the
    // rest shape is gone.
    if (twPointSet* vertices = mesh->GetPointSetSlot(0))
      for (const int id : {kRestPositions, kRestNormals, kConstrainedPoints})
        vertices->DeleteAttribute(id);
    mesh->SetKind(kMeshes);
  }
}
