// Per-corner texture coordinates: face f's corner c uses UV point
// corners[3 f + c] of the family's UV point set, so a vertex on a texture
// seam has as many UV points as it has distinct coordinates around it.
// Corner indices come from files and editors; an index outside the UV
// point set names no coordinate and is treated as a missing corner.

#include "twMeshTexCoords.h"

#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

namespace {

constexpr int kLastLayerIndex = 60;
constexpr int kLayerUVs = 352;
constexpr int kLayerCompanions = 413;
constexpr int kLayerUVs2 = 474;

// One family's corner data, looked up once per operation.
struct CornerTable {
  twPointSet* set = nullptr;
  twVec2f* uv = nullptr;
  int* corners = nullptr;
  int image = -1;
  int uvCount = 0;
  twTriSetImpl* faces = nullptr;

  bool Usable() const { return set && uv && corners; }
  bool IsFace(int f) const { return f >= 0 && faces->IsElementUsed(f); }
  const int* FaceVertices(int f) const { return faces->GetFaceVertices(f); }
  // The UV point of corner c of face f, -1 when the index names none.
  int UVIndex(int f, int c) const
  {
    const int k = corners[3 * static_cast<size_t>(f) + c];
    return k >= 0 && k < uvCount ? k : -1;
  }
};

// Set A's uv and corners are both required; set B reports its coordinates
// and image even without a corner table (its readers draw per point).
CornerTable LoadCorners(twTriMeshImpl& mesh, bool second)
{
  CornerTable table;
  table.set = second ? mesh.GetExtraPointSetB() : mesh.GetExtraPointSetA();
  table.faces = mesh.FaceSet();
  const int uvAttribute = second ? kLayerUVs2 : kLayerUVs;
  const int cornerAttribute = second ? twTriSetImpl::kCornerUVsB : twTriSetImpl::kCornerUVsA;
  if (!table.set || !table.set->HasAttribute(uvAttribute))
    return table;
  const bool hasCorners = table.faces && table.faces->HasAttribute(cornerAttribute) &&
                          table.faces->HasAttribute(twTriSetImpl::kVertices);
  if (!hasCorners && !second)
    return table;
  table.uv = table.set->GetAttributeArrayVec2f(uvAttribute);
  table.uvCount = table.set->GetNumElements();
  if (hasCorners)
    table.corners = table.faces->GetAttributeArrayLong(cornerAttribute);
  table.image = table.set->GetLayerTextureId(uvAttribute);
  return table;
}

}  // namespace

// --- Per-vertex layers ----------------------------------------------------------------------------

int twMeshTexCoords::VertexUVLayer(Family family, int layer, twVec2f** uv, void** aux)
{
  if (uv)
    *uv = nullptr;
  if (aux)
    *aux = nullptr;
  // Beyond layer 60 the ids belong to other attributes.
  if (layer < 0 || layer > kLastLayerIndex)
    return -1;
  twPointSet* vertices = mesh_.VertexSet();
  const int id = (family == Family::kA ? kLayerUVs : kLayerUVs2) + layer;
  if (!vertices || !vertices->HasAttribute(id))
    return -1;
  if (uv)
    *uv = vertices->GetAttributeArrayVec2f(id);
  // Only the first family has companions.
  if (aux && family == Family::kA && vertices->HasAttribute(kLayerCompanions + layer))
    *aux = vertices->GetAttributeData(kLayerCompanions + layer);
  return vertices->GetLayerTextureId(id);
}

int twMeshTexCoords::GetVertexUVLayer(int layer, twVec2f** uv, void** aux)
{
  return VertexUVLayer(Family::kA, layer, uv, aux);
}

int twMeshTexCoords::GetVertexUVLayer2(int layer, twVec2f** uv, void** aux)
{
  return VertexUVLayer(Family::kB, layer, uv, aux);
}

// --- Per-corner coordinates -----------------------------------------------------------------------

int twMeshTexCoords::CornerUVSetOf(Family family, twPointSet** set, twVec2f** uv, int** corners)
{
  const CornerTable table = LoadCorners(mesh_, family == Family::kB);
  if (set)
    *set = table.set;
  if (uv)
    *uv = table.uv;
  if (corners)
    *corners = table.corners;
  return table.uv ? table.image : -1;
}

int twMeshTexCoords::CornerUVOf(Family family, int face, int vertex, twVec2f* out)
{
  if (face < 0)
    return -1;
  const CornerTable table = LoadCorners(mesh_, family == Family::kB);
  if (!table.Usable() || !table.IsFace(face))
    return -1;
  const int* v = table.FaceVertices(face);
  for (int c = 0; c < 3; ++c) {
    if (v[c] != vertex)
      continue;
    const int k = table.UVIndex(face, c);
    if (k >= 0 && out)
      *out = table.uv[k];
    return k;
  }
  return -1;
}

void twMeshTexCoords::SetCornerUVOf(Family family, int face, int vertex, const twVec2f* uv)
{
  if (face < 0 || !uv)
    return;
  const CornerTable table = LoadCorners(mesh_, family == Family::kB);
  if (!table.Usable() || !table.IsFace(face))
    return;
  const int* v = table.FaceVertices(face);
  bool written = false;
  for (int c = 0; c < 3; ++c)
    if (v[c] == vertex)
      if (const int k = table.UVIndex(face, c); k >= 0) {
        table.uv[k] = *uv;
        written = true;
      }
  // The coordinates live in the UV point set, written past its setters.
  if (written)
    table.set->MarkChanged();
}

void twMeshTexCoords::SetVertexUVOf(Family family, int vertex, const twVec2f* uv)
{
  twPointSet* vertices = mesh_.VertexSet();
  if (!vertices || !vertices->IsElementUsed(vertex) ||
      !vertices->HasAttribute(twTriMeshImpl::kFirstFaces + vertices->GetActiveChannel()))
    return;
  const int face = static_cast<int>(vertices->GetChannelValue(vertex));
  SetCornerUVOf(family, face, vertex, uv);
}

int twMeshTexCoords::VertexUVIndexOf(Family family, int vertex, int cornerVertex, twVec2f* out)
{
  if (!LoadCorners(mesh_, family == Family::kB).Usable())
    return -1;
  for (int element : mesh_.GetVertexFaces(vertex))
    if (const int k = CornerUVOf(family, element, cornerVertex, out); k != -1)
      return k;
  return -1;
}

twUVSet twMeshTexCoords::VertexCornerUVsOf(Family family, twUVSet& out, int vertex)
{
  twUVSet found;
  const CornerTable table = LoadCorners(mesh_, family == Family::kB);
  if (table.Usable())
    for (int f : mesh_.GetVertexFaces(vertex)) {
      if (!table.IsFace(f))
        continue;
      const int* v = table.FaceVertices(f);
      for (int c = 0; c < 3; ++c)
        if (v[c] == vertex)
          if (const int k = table.UVIndex(f, c); k >= 0)
            found.insert(table.uv[k]);
    }
  out = found;
  return found;
}

int twMeshTexCoords::GetCornerUVSet(twPointSet** set, twVec2f** uv, int** corners)
{
  return CornerUVSetOf(Family::kA, set, uv, corners);
}

int twMeshTexCoords::GetCornerUVSet2(twPointSet** set, twVec2f** uv, int** corners)
{
  return CornerUVSetOf(Family::kB, set, uv, corners);
}

twUVSet twMeshTexCoords::GetVertexCornerUVs(twUVSet& out, int vertex)
{
  return VertexCornerUVsOf(Family::kA, out, vertex);
}

twUVSet twMeshTexCoords::GetVertexCornerUVs2(twUVSet& out, int vertex)
{
  return VertexCornerUVsOf(Family::kB, out, vertex);
}

int twMeshTexCoords::GetCornerUV(int face, int vertex, twVec2f* out)
{
  return CornerUVOf(Family::kA, face, vertex, out);
}

int twMeshTexCoords::GetCornerUV2(int face, int vertex, twVec2f* out)
{
  return CornerUVOf(Family::kB, face, vertex, out);
}

int twMeshTexCoords::FindVertexUVIndex(int vertex, int cornerVertex, twVec2f* out)
{
  return VertexUVIndexOf(Family::kA, vertex, cornerVertex, out);
}

int twMeshTexCoords::FindVertexUVIndex2(int vertex, int cornerVertex, twVec2f* out)
{
  return VertexUVIndexOf(Family::kB, vertex, cornerVertex, out);
}

void twMeshTexCoords::SetCornerUV(int face, int vertex, const twVec2f* uv)
{
  SetCornerUVOf(Family::kA, face, vertex, uv);
}

void twMeshTexCoords::SetCornerUV2(int face, int vertex, const twVec2f* uv)
{
  SetCornerUVOf(Family::kB, face, vertex, uv);
}

void twMeshTexCoords::SetVertexUV(int vertex, const twVec2f* uv)
{
  SetVertexUVOf(Family::kA, vertex, uv);
}

void twMeshTexCoords::SetVertexUV2(int vertex, const twVec2f* uv)
{
  SetVertexUVOf(Family::kB, vertex, uv);
}
