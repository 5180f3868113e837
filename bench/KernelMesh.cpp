/*
 * Copies a generated sphere straight into the attribute arrays of a new mesh, then has the mesh
 * derive topology, normals and bounds from them. Counts and attributes are set first because the
 * copies write through raw pointers, with no bounds check.
 */
#include "KernelMesh.h"

#include "NoisySphere.h"
#include "RenderBenchHost.h"
#include "twAttributeIds.h"
#include "twAttributeTypes.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <algorithm>
#include <string>

twTriMesh& MakeKernelMesh(twSurfaceMgr& meshes, const NoisySphere& soup)
{
  const int index = meshes.GetNewObjectIndex();
  twTriMesh* mesh = meshes.CreateMesh(index, twTypeCode::kMeshes, L"Noisy sphere", nullptr);
  // A failed creation leaves both pointers null, so the one check below covers the mesh and its
  // two sets.
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  if (!vertices || !faces)
    Fail("the mesh manager made no mesh");
  vertices->SetNumElements(uint32_t(soup.points.size()));
  vertices->CreateAttribute(twVertexAttr::kPositions);
  std::copy(soup.points.begin(), soup.points.end(), vertices->GetAttributeArrayVec3f(twVertexAttr::kPositions));
  faces->SetNumElements(uint32_t(soup.faces.size()));
  faces->CreateAttribute(twFaceAttr::kTriples);
  auto* triples = static_cast<twLong3*>(faces->GetAttributeData(twFaceAttr::kTriples));
  // Corner indices carry over unchanged because the points were copied in their order.
  for (size_t f = 0; f < soup.faces.size(); ++f)
    for (int k = 0; k < 3; ++k)
      triples[f].v[k] = soup.faces[f][k];
  mesh->MarkChanged();
  mesh->BuildTopology(1, 0, 100);
  if (!vertices->HasNormals(0))
    mesh->UpdateNormals(true, true, true);
  mesh->ResetBoundingBox();
  mesh->SetFlag0(true, true);
  // Comparing both counts also catches faces that still hold an element but are no longer live.
  if (faces->GetNumLiveElements() != int(soup.faces.size()) || faces->GetNumElements() != int(soup.faces.size()))
    Fail("the kernel mesh kept " + std::to_string(faces->GetNumLiveElements()) + " of " +
         std::to_string(soup.faces.size()) + " faces");
  if (!vertices->HasNormals(0))
    Fail("the kernel mesh has no vertex normals");
  return *mesh;
}
