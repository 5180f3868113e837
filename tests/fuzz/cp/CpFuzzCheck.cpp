/*
 * Writes the input to a temporary file and has four fillers of twMapBakePasses work from it, each
 * into a new image. Whether the file should be accepted is decided here from its length and first
 * two integers alone, and every filler must give that same answer; after a refusal its image must
 * be all zero. The fillers run against one scene, built on the first call and kept for later ones,
 * in which the vertices of a control grid carry points on a base grid.
 */
#include "CpFuzzCheck.h"

#include "TaskHost.h"
#include "tw2DImageMgr.h"
#include "twAppImpl.h"
#include "twConstrainedPointFile.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twMapBakePasses.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace CpFuzzCheckDetail {

constexpr int kBase = 1;
constexpr int kControl = 2;

// n x n quads over the unit square at height z(x, y), colours by position,
// UV layer 474 u = x, v = y.
twTriMesh* Grid(twSurfaceMgr& meshes, int index, int n, float lift, int kind)
{
  twTriMesh* mesh = meshes.CreateMesh(index, kind, nullptr, nullptr);
  if (!mesh)
    return nullptr;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();
  vertices->CreateAttribute(27);
  vertices->CreateAttribute(33);
  vertices->CreateAttribute(474);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const float x = float(i) / float(n), y = float(j) / float(n);
      const int v = vertices->AddElement();
      vertices->SetPointXYZ(v, x, y, lift + 0.1f * x * y);
      TData32 c;
      // The casts truncate: x = 0.5 gives 127.
      c.rgba = {uint8_t(255 * x), uint8_t(255 * y), 40, 255};
      vertices->SetColour(v, &c);
      vertices->SetValueVec2f(474, v, twVec2f(x, y));
    }
  faces->CreateAttribute(27);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // A row holds n + 1 vertices, so a + n + 1 lies directly above a. With n = 2 the first quad
      // has a = 0 and splits along the diagonal 0-4 into 0, 1, 4 and 0, 4, 3, both wound the same
      // way.
      const int a = j * (n + 1) + i;
      const int lower[3] = {a, a + 1, a + n + 2};
      const int upper[3] = {a, a + n + 2, a + n + 1};
      faces->SetFaceVertices(faces->AddElement(), lower);
      faces->SetFaceVertices(faces->AddElement(), upper);
    }
  mesh->BuildTopology(1, 0, 100);
  mesh->UpdateNormals(false, false, false);
  mesh->ResetBoundingBox();
  mesh->SetFlag0(true, false);
  mesh->SetVisible(true, false);
  return mesh;
}

struct Scene {
  TaskHost host;
  std::string folder;
  // Stays false on every early return of the constructor; Run tests it before it touches the
  // meshes or the folder.
  bool ready = false;

  Scene() : host(16, 16)
  {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/twCpFuzzXXXXXX";
    if (!mkdtemp(pattern) || !host.Started())
      return;
    folder = pattern;
    twSurfaceMgr* meshes = host.Meshes();
    twTriMesh* base = meshes ? Grid(*meshes, kBase, 6, 0.0f, 0x12000000) : nullptr;
    twTriMesh* control = meshes ? Grid(*meshes, kControl, 2, -0.25f, 0x1A000000) : nullptr;
    if (!base || !control)
      return;
    // The control grid's vertices stand on the base's closest points.
    twPointSet* vertices = control->GetPointSetSlot(0);
    vertices->CreateAttribute(32);
    for (int i = 0; i < vertices->GetNumElements(); ++i) {
      const twVec3f p = *vertices->GetPoint(i);
      ConstrainedPoint point = base->GetClosestSurfacePoint(&p, 1e9f, false);
      // Names the mesh the point lies on by the index under which the base grid was created.
      point.meshId = kBase;
      vertices->SetAttr32Value(i, &point);
    }
    ready = true;
  }
  ~Scene()
  {
    if (!folder.empty())
      std::filesystem::remove_all(folder);
  }
};

Scene& TheScene()
{
  // Built once and reused for each input, as setting up the host and both grids every time would
  // be slow. The folder goes when the process exits normally.
  static Scene scene;
  return scene;
}

// Reads four bytes, lowest first: 00 01 00 00 gives 256. The cast to unsigned char keeps bytes
// from 0x80 up from being sign-extended over the higher bits. The caller must make sure that at +
// 4 bytes exist.
int32_t Int32At(const std::string& bytes, size_t at)
{
  uint32_t v = 0;
  for (size_t k = 0; k < 4; ++k)
    v |= uint32_t(static_cast<unsigned char>(bytes[at + k])) << (8 * k);
  return int32_t(v);
}

}  // namespace CpFuzzCheckDetail

std::string CpFuzzCheck::Run(const std::string& bytes)
{
  using namespace CpFuzzCheckDetail;
  Scene& scene = TheScene();
  if (!scene.ready)
    return "the scene could not be built";
  const std::string path = scene.folder + "/input.cp";
  {
    // The inner block closes the stream, so the bytes have left its buffer before the file is
    // opened for reading below.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
      return "the input could not be written";
  }
  const size_t records = size_t(kWidth) * size_t(kHeight);
  // A bake's file is exactly its header and records: anything longer or
  // shorter was not written for this map.
  const bool whole = bytes.size() == twConstrainedPointFile::kHeaderBytes + twConstrainedPointFile::kRecordBytes * records &&
                     Int32At(bytes, 0) == kWidth && Int32At(bytes, 4) == kHeight;

  twConstrainedPointFile file;
  file.Open(path);  // a file shorter than its header opens as nothing
  twMapBakePasses passes(&scene.host.App());
  tw2DImageMgr* images = scene.host.Database()->Get2DImageMgr();
  if (!images)
    return "no image manager";
  const char* names[] = {"normal", "colour", "layer", "displacement"};
  for (int filler = 0; filler < 4; ++filler) {
    const int id = images->CreateImage(4, kWidth, kHeight);
    twImage* image = id == -1 ? nullptr : images->GetImage(id);
    if (!image)
      return "no image";
    // A non-zero pattern goes in first, so a filler that refuses the file without clearing the
    // image is caught; a zeroed image would hide that.
    std::vector<uint32_t> words(records, 0x5A5A5A5Au);
    std::memcpy(image->GetPixels(), words.data(), records * 4);
    float minimum = 0.0f, maximum = 0.0f;
    bool answered = false;
    switch (filler) {
    case 0: answered = passes.FillNormalMapFromPoints(file, id); break;
    case 1: answered = passes.FillColorMapFromPoints(file, id); break;
    // The last argument runs from -1 to 1 with the input's length: 7 bytes give 7 % 3 - 1 = 0.
    // Only one length counts as whole, so accepted files all use the same value.
    case 2: answered = passes.FillLayerMapFromPoints(file, id, int(bytes.size() % 3) - 1); break;
    default: answered = passes.FillDisplacementFromPoints(file, file, id, &minimum, &maximum); break;
    }
    // The pixels are copied out before the image is deleted, so the checks below can return early
    // without leaving an image behind for later inputs.
    std::memcpy(words.data(), image->GetPixels(), records * 4);
    images->DeleteObject(id, false);
    if (answered != whole)
      return std::string(names[filler]) + " filler answered " + (answered ? "true" : "false") + " for " +
             (whole ? "a whole file" : "a broken file");
    // For an accepted file only the answer is judged, not the pixels.
    if (!answered)
      for (uint32_t w : words)
        if (w != 0)
          return std::string(names[filler]) + " filler left pixels of a refused file";
  }
  return {};
}
