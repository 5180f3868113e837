// Import: map the file, parse, merge, and only then make the mesh, filling
// its arrays in bulk; the topology build that follows is the kernel's.
// Export: one pass over the chosen meshes' live faces into a buffered file
// that replaces the target only once it is whole.
// Units: binary STL is millimetres, as the tools that read it assume, so in
// an inch scene plain meshes are written x 25.4 and a binary file is read
// / 25.4, and a file comes back at the size it was written.  Text STL
// holds the scene's own numbers both ways, and constrained meshes never
// scale.

#include "STLFileIO.h"

#include "twApp.h"
#include "twChunkWriter.h"
#include "twDataBaseMgr.h"
#include "twFileNotices.h"
#include "twFileUtil.h"
#include "twImportExportData.h"
#include "twPointSet.h"
#include "twSafeFileWriter.h"
#include "twSceneContents.h"
#include "twStlParser.h"
#include "twStlWelder.h"
#include "twStlWriter.h"
#include "twStringConv.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twWholeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <utility>

namespace {

constexpr int kMeshes = 0x12000000;
constexpr int kConstrainedMeshes = 0x1A000000;
constexpr int kFlagStlMergeTolerance = 0x46000;
constexpr int kFlagStlNormalAngle = 0x46001;
constexpr int kFlagSceneUnit = 0x26000;
constexpr int kUnitInch = 9;
constexpr double kInchInMillimetres = 25.4;

constexpr int kPositions = 27;
constexpr int kColours = 33;
constexpr int kNormals = 58;
constexpr int kFaceVertices = 27;

std::wstring PathOf(const twImportExportData& request)
{
  return twUtf16ToWide(request.PathUnits());
}

std::wstring BaseName(const std::wstring& path)
{
  std::wstring name(path.size() + 1, L'\0');
  twGetFileBaseName(path.c_str(), name.data());
  name.resize(std::wcslen(name.c_str()));
  return name;
}

twVec3f Scaled(const twVec3f& p, double unit)
{
  if (unit == 1.0)
    return p;
  return twVec3f(float(p.x * unit), float(p.y * unit), float(p.z * unit));
}

// Millimetres back to inches by a division, the inverse of the writer's
// product, so that a coordinate written and read again comes back to
// within float rounding.
void InchesFromMillimetres(twLargeArray<twVec3f>& positions)
{
  for (twVec3f& p : positions)
    p = twVec3f(float(p.x / kInchInMillimetres), float(p.y / kInchInMillimetres), float(p.z / kInchInMillimetres));
}

// Calls visit(normal, corners) for every live face of the mesh whose
// corners name vertices of its vertex set; answers how many it visited.
template <class Visit>
uint32_t ForEachFacet(twTriMesh& mesh, double unit, Visit&& visit)
{
  twTriSet* faces = mesh.GetTriSet();
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  if (!faces || !vertices || !faces->HasAttribute(kFaceVertices) || !vertices->HasAttribute(kPositions))
    return 0;
  const int faceCount = faces->GetNumElements();
  const int vertexCount = vertices->GetNumElements();
  uint32_t visited = 0;
  int f;
  for (faces->GetFirstElement(f); f < faceCount; faces->GetNextElement(f)) {
    const int* v = faces->GetFaceVertices(f);
    if (std::any_of(v, v + 3, [vertexCount](int i) { return i < 0 || i >= vertexCount; }))
      continue;
    const twVec3f corners[3] = {Scaled(*vertices->GetPoint(v[0]), unit), Scaled(*vertices->GetPoint(v[1]), unit),
                                Scaled(*vertices->GetPoint(v[2]), unit)};
    visit(mesh.GetFaceNormal(f), corners);
    ++visited;
  }
  return visited;
}

}  // namespace

twSurfaceMgr* STLFileIO::Meshes()
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  return database ? database->GetSurfaceMgr() : nullptr;
}

bool STLFileIO::Import(twImportExportData* request)
{
  twSurfaceMgr* meshes = Meshes();
  if (!request || !meshes)
    return false;
  const std::wstring path = PathOf(*request);

  twStlMesh welded;
  twStlWelder::Options options;
  options.tolerance = app_->GetFloatFlag(kFlagStlMergeTolerance);
  options.normalAngle = app_->GetFloatFlag(kFlagStlNormalAngle);
  options.colourLayout = request->stlColorLayout;
  twFileNotice::PartialRead read;
  const bool inchScene = app_->GetLongFlag(kFlagSceneUnit) == kUnitInch;
  try {
    twWholeFile file;
    if (!file.Read(twWideToUtf8(path)))
      return false;
    twStlFacets facets;
    if (twStlParser::Read(file.Bytes(), facets) != twStlParser::Status::Ok)
      return false;
    read.loaded = facets.count;
    read.nonFinite = static_cast<int64_t>(facets.nonFinite);
    read.promised = facets.promised;
    if (!twStlWelder::Weld(facets, options, welded))
      return false;
    // Merged at the file's own size, so the tolerance means what it meant
    // when the file was written.
    if (facets.binary && inchScene)
      InchesFromMillimetres(welded.positions);
  } catch (const std::bad_alloc&) {
    return false;
  }
  app_->SetProgress(30);

  const int index = meshes->GetNewObjectIndex();
  twTriMesh* mesh = meshes->CreateMesh(index, kMeshes, BaseName(path).c_str(), path.c_str());
  if (!mesh)
    return false;
  try {
    Fill(*mesh, std::move(welded), options.tolerance > 0.0);
  } catch (...) {
    // Out of memory half-way: the scene keeps no half-made mesh.
    meshes->DeleteObject(index, false);
    return false;
  }
  twFileNotice::PostPartialRead(app_, path, read);
  return true;
}

void STLFileIO::Fill(twTriMesh& mesh, twStlMesh&& welded, bool merged)
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  twTriSet* faces = mesh.GetTriSet();
  if (!vertices || !faces)
    throw std::bad_alloc();

  const auto vertexCount = static_cast<uint32_t>(welded.positions.size());
  const auto faceCount = static_cast<uint32_t>(welded.triangles.size());
  vertices->CreateAttribute(kPositions);
  if (!welded.colours.empty())
    vertices->CreateAttribute(kColours);
  if (!welded.normals.empty())
    vertices->CreateAttribute(kNormals);
  vertices->SetNumElements(vertexCount);
  faces->CreateAttribute(kFaceVertices);
  faces->SetNumElements(faceCount);
  if (vertexCount > 0) {
    std::memcpy(vertices->GetAttributeData(kPositions), welded.positions.data(), vertexCount * sizeof(twVec3f));
    if (!welded.colours.empty())
      std::memcpy(vertices->GetAttributeData(kColours), welded.colours.data(), vertexCount * sizeof(TData32));
    if (!welded.normals.empty())
      std::memcpy(vertices->GetAttributeData(kNormals), welded.normals.data(), vertexCount * sizeof(twVec3f));
  }
  if (faceCount > 0)
    std::memcpy(faces->GetAttributeData(kFaceVertices), welded.triangles.data(), faceCount * sizeof(twLong3));
  // The arrays are the mesh's now; the topology build needs the memory.
  welded = twStlMesh();
  // The positions and corners went straight into the arrays, past the
  // setters that keep the sets' caches and move their change serials.
  vertices->ReleaseKdTree();
  vertices->MarkChanged();
  faces->MarkChanged();
  vertices->ResetBoundingBox();

  if (merged)
    mesh.BuildTopology(0, 30, 100);
  else
    mesh.UpdateNormals(false, false, false);
  mesh.Compact(true);
  mesh.ResetBoundingBox();
  mesh.ResetTransforms();
  mesh.ResetMatrices();
  mesh.ResetVectors();
  mesh.SetFlag0(true, true);
}

std::vector<twTriMesh*> STLFileIO::ExportedMeshes(int kind, bool selectedOnly)
{
  std::vector<twTriMesh*> chosen;
  twSurfaceMgr* meshes = Meshes();
  if (!meshes)
    return chosen;
  int index;
  for (bool more = meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index)) {
    twTriMesh* mesh = meshes->GetMesh(index);
    if (!mesh || mesh->GetKind() != static_cast<uint32_t>(kind))
      continue;
    if (selectedOnly && !mesh->IsSelected())
      continue;
    chosen.push_back(mesh);
  }
  return chosen;
}

bool STLFileIO::Export(twImportExportData* request)
{
  if (!request || !Meshes())
    return false;
  const std::wstring path = PathOf(*request);
  const bool selectedOnly = request->selectedOnly != 0;
  const int kind = request->asMesh ? kMeshes : (request->asConstrainedMesh ? kConstrainedMeshes : 0);
  const std::vector<twTriMesh*> chosen = kind ? ExportedMeshes(kind, selectedOnly) : std::vector<twTriMesh*>();
  uint64_t live = 0;
  for (twTriMesh* mesh : chosen)
    if (twTriSet* faces = mesh->GetTriSet())
      live += static_cast<uint64_t>(faces->GetNumLiveElements());
  // A file of no facets would pass for the scene's export while all the
  // scene holds is lost: whether the type cannot hold it (clouds) or the
  // request leaves it out (another kind, an empty selection), nothing is
  // written and the path is not touched.
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  if (live == 0) {
    const twSceneContents held = twSceneContents::Of(database);
    if (held.Any()) {
      twFileNotice::PostNotCarried(app_, twFileNotice::kNotCarried, path, held);
      return false;
    }
  }
  if (kind == 0)
    return false;
  twSafeFileWriter out;
  if (!out.Open(twWideToUtf8(path)))
    return false;
  FILE* file = out.File();
  std::setvbuf(file, nullptr, _IOFBF, 1 << 20);

  const bool millimetres = request->binaryFormat && kind == kMeshes && app_->GetLongFlag(kFlagSceneUnit) == kUnitInch;
  const double unit = millimetres ? kInchInMillimetres : 1.0;
  twChunkWriter sink(file);
  twStlWriter writer(sink);
  bool written = true;
  try {
    if (request->binaryFormat) {
      writer.BeginBinary(static_cast<uint32_t>(live));
      uint64_t records = 0;
      for (twTriMesh* mesh : chosen)
        records += ForEachFacet(*mesh, unit, [&](const twVec3f& n, const twVec3f* c) { writer.BinaryFacet(n, c); });
      // Faces naming no vertex are left out, and the count must say so.
      if (records != live)
        writer.SetCount(static_cast<uint32_t>(records));
    } else {
      for (twTriMesh* mesh : chosen) {
        writer.BeginSolid();
        ForEachFacet(*mesh, unit, [&](const twVec3f& n, const twVec3f* c) { writer.TextFacet(n, c); });
        writer.EndSolid();
      }
    }
    written = sink.Ok();
  } catch (...) {
    written = false;
  }
  // A file cut short by a full disk must neither pass for an export nor
  // cost the user the file that was there: unless every byte went out,
  // the writer drops its temporary and the old file stays.
  if (!written || !out.Commit())
    return false;
  // What the request took that STL cannot hold.
  twSceneContents taken = twSceneContents::Of(database, selectedOnly);
  taken.meshes = taken.constrainedMeshes = 0;
  if (taken.Any())
    twFileNotice::PostNotCarried(app_, twFileNotice::kLeftOut, path, taken);
  return true;
}
