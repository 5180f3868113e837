/*
 * Routes each fan query through Read, which tries the array reader first and falls back to the
 * mesh's own query. The reader exists only when the mesh casts to twTriMeshImpl, and Renew
 * rebuilds it after each fallback. FacesTouching shares that reader but leaves askedMesh_ alone.
 */
#include "twFanReader.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include "twTriMeshImpl.h"

twFanReader::twFanReader(twTriMesh* mesh) : mesh_(mesh), impl_(dynamic_cast<twTriMeshImpl*>(mesh))
{
  Renew();
}

const std::vector<int>& twFanReader::Neighbours(int vertex)
{
  return Read(vertex, &twMeshNeighbourhood::FanReader::Neighbours, &twTriMesh::GetVertexNeighbours);
}

const std::vector<int>& twFanReader::Faces(int vertex)
{
  return Read(vertex, &twMeshNeighbourhood::FanReader::Faces, &twTriMesh::GetVertexFaces);
}

const std::vector<int>& twFanReader::Read(int vertex, ArrayRead fromArrays, MeshQuery fromMesh)
{
  // Without a reader each call falls through, so askedMesh_ turns true on the first query even if
  // nothing was repaired.
  if (reader_ && ((*reader_).*fromArrays)(vertex, list_))
    return list_;
  askedMesh_ = true;
  const std::vector<int>& list = (mesh_->*fromMesh)(vertex);
  Renew();
  return list;
}

void twFanReader::Renew()
{
  if (impl_)
    reader_.emplace(*impl_);
}

std::vector<int> twFanReader::FacesTouching(const std::vector<int>& vertices)
{
  twPointSet* points = mesh_->GetPointSetSlot(0);
  const int vertexCount = points ? points->GetNumElements() : 0;
  // One flag per vertex slot: duplicate ids collapse, ids out of range are dropped, and a face
  // with two marked corners is still listed once.
  std::vector<uint8_t> marked(static_cast<size_t>(std::max(vertexCount, 0)), 0);
  for (const int v : vertices)
    if (v >= 0 && v < vertexCount)
      marked[v] = 1;
  if (reader_)
    return reader_->FacesTouching(marked);
  std::vector<int> faces;
  twTriSet* faceSet = mesh_->GetTriSet();
  const int faceCount = faceSet ? faceSet->GetNumElements() : 0;
  const auto isMarked = [&](int v) { return v >= 0 && v < vertexCount && marked[v]; };
  for (int f = 0; f < faceCount; ++f) {
    if (!faceSet->IsElementUsed(f))
      continue;
    const int* t = faceSet->GetFaceVertices(f);
    if (t && (isMarked(t[0]) || isMarked(t[1]) || isMarked(t[2])))
      faces.push_back(f);
  }
  return faces;
}
