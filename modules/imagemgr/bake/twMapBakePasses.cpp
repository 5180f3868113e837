/*
 * Draws selected control meshes in UV space so that each covered pixel records a surface point,
 * then reads those records back and turns them into normal, colour, layer or displacement pixels.
 * The two steps meet only in the constrained-point file, whose size must equal that of the image
 * being filled. Drawing goes from the mesh's UVs through DrawUVFaces and DrawFace into the image's
 * rasterizer; the word maps share one walk, FillWords, while displacement walks two files at once.
 * Points have to be drawn before a filler runs, and the raster context carries the current mesh,
 * face and target file between calls.
 */
#include "twMapBakePasses.h"

#include "tw2DImageMgrImpl.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twConstrainedPointFile.h"
#include "twDataBaseMgr.h"
#include "twImageImpl.h"
#include "twObjectMgr.h"
#include "twPointSet.h"
#include "twRasterContext.h"
#include "twRasterVertex.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <cmath>
#include <cstdint>
#include <list>

namespace twMapBakePassesDetail {

constexpr int kControlMeshes = 0x1A000000;
constexpr int kFirstVertexLayer = 474;
constexpr int kLastVertexLayer = 534;
constexpr int kCornerUVsA = 40;
constexpr int kCornerUVsB = 41;
constexpr int kLayerUVsB = 474;
constexpr int kEvaluationOptionFlag = 0x20076;
// The corners' (s, t) are the barycentric weights of the face's first and
// second corner; 1e-8 keeps a weight of a corner's own pixel inside 0..1.
constexpr float kAlmostZero = 1e-8f;

twDataBaseMgr* Database(twApp* app) { return app ? app->GetDataBaseMgr() : nullptr; }

// Null for a missing app, database or manager and for a negative index, so callers test only the
// result.
twTriMesh* MeshOf(twApp* app, int mesh)
{
  twDataBaseMgr* database = Database(app);
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  return meshes && mesh >= 0 ? meshes->GetMesh(mesh) : nullptr;
}

// The passes need the rasterizer of the implementation class; an image manager of another type
// gives null here, as a missing one does.
tw2DImageMgrImpl* Images(twApp* app)
{
  twDataBaseMgr* database = Database(app);
  return database ? dynamic_cast<tw2DImageMgrImpl*>(database->Get2DImageMgr()) : nullptr;
}

}  // namespace twMapBakePassesDetail

std::list<int> twMapBakePasses::SelectedControlMeshes(twApp* app)
{
  // Control meshes share their manager with plain meshes, and so its
  // selection: a selected plain mesh is no part of the bake.
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twObjectMgr* meshes = database ? database->GetObjectMgr(twMapBakePassesDetail::kControlMeshes) : nullptr;
  std::list<int>* selection = meshes ? meshes->GetSelectionList() : nullptr;
  std::list<int> controls;
  // The conditional yields a temporary copy that lives until the loop ends, so a null selection
  // simply loops zero times.
  for (int mesh : selection ? *selection : std::list<int>{})
    if (meshes->GetObjectKind(mesh) == twMapBakePassesDetail::kControlMeshes)
      controls.push_back(mesh);
  return controls;
}

namespace twMapBakePassesDetail {

// A coordinate with -1 in either component marks a vertex or corner without UVs. The comparison is
// exact, so other values outside 0..1 still count as covered.
bool Covered(const twVec2f& uv) { return uv.x != -1.0f && uv.y != -1.0f; }

twRasterVertex Corner(const twVec2f& uv, int corner, int width, int height)
{
  twRasterVertex v;
  // Pixel centres lie on whole numbers after the half-pixel shift: with width 4, u = 0.125 falls
  // on x = 0 and u = 0.875 on x = 3.
  v.x = float(width) * uv.x - 0.5f;
  v.y = float(height) * uv.y - 0.5f;
  // Only two weights are carried. The third corner gets almost zero for both, and its own weight
  // is what they leave of 1.
  v.s = corner == 0 ? 1.0f : kAlmostZero;
  v.t = corner == 1 ? 1.0f : kAlmostZero;
  return v;
}

// One face into the image and the file the mode writes.
void DrawFace(twRasterContext& context, twImageImpl& image, twConstrainedPointFile& file, bool project, int face,
              const int* vertices, const twVec2f uv[3])
{
  // Exactly one of the two targets is set and the other nulled for each face, so a file left in
  // the context by an earlier pass is not written by this one.
  context.SetBasePointFile(project ? &file : nullptr);
  context.SetLevelPointFile(project ? nullptr : &file);
  context.SetCurrentFace(face);
  context.AddFaceCandidates(vertices[0], vertices[1], vertices[2]);
  const int width = image.GetWidth();
  const int height = image.GetHeight();
  image.RasterizeTriangle(context, project ? 1 : 0, Corner(uv[0], 0, width, height), Corner(uv[1], 1, width, height),
                          Corner(uv[2], 2, width, height));
}

// The image a rasterize pass draws into, made ready for the mesh; null
// when there is no such image.
twImageImpl* PassImage(twApp* app, twRasterContext& context, int mesh, int imageId)
{
  tw2DImageMgrImpl* images = Images(app);
  twImageImpl* image = images ? images->Find(imageId) : nullptr;
  if (!image)
    return nullptr;
  context.SetCurrentMesh(mesh);
  // The same image may have been left in float mode by the displacement filler.
  image->SetFloatMode(false);
  return image;
}

// Every used, shown face whose three corners `cornerUV` reads (false: the
// face names no coordinates to draw) into the image and the file.
template <class CornerUV>
void DrawUVFaces(twRasterContext& context, twImageImpl& image, twConstrainedPointFile& file, bool project,
                 twTriMesh& mesh, twTriSet& faces, CornerUV cornerUV)
{
  const int faceCount = faces.GetNumElements();
  for (int f = 0; f < faceCount; ++f) {
    // Skipped faces leave their pixels without a record from this pass, and the fillers pass over
    // pixels with no record.
    if (!faces.IsElementUsed(f) || mesh.IsElementHidden(f))
      continue;
    const int* v = faces.GetFaceVertices(f);
    if (!v)
      continue;
    twVec2f uv[3];
    bool drawable = true;
    // The loop stops at the first corner without coordinates, so a face is drawn with all three
    // corners or not at all.
    for (int c = 0; c < 3 && drawable; ++c)
      drawable = cornerUV(f, c, v, &uv[c]);
    if (drawable)
      DrawFace(context, image, file, project, f, v, uv);
  }
}

uint32_t Word(const unsigned char rgba[4])
{
  // The first byte is the lowest, whatever the byte order of the machine: {1, 2, 3, 4} gives
  // 0x04030201.
  return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
}

uint32_t EncodeNormal(const float n[3])
{
  // Components map from -1..1 to 0..255 and are truncated: the normal (0, 0, 1) gives bytes 127,
  // 127, 255 and alpha 255, the word 0xFFFF7F7F.
  unsigned char rgba[4] = {0, 0, 0, 255};
  for (int k = 0; k < 3; ++k) {
    // A point whose weights are not numbers (a damaged file) has no
    // normal to speak of: its components give 0, as the colour queries do.
    const float byte = (n[k] + 1.0f) * 127.5f;
    // The negated comparison also catches NaN, and both ends are clamped before the cast, because
    // converting a float outside the byte's range is undefined.
    rgba[k] = !(byte > 0.0f) ? 0 : byte >= 255.0f ? 255 : (unsigned char)(byte);
  }
  return Word(rgba);
}

}  // namespace twMapBakePassesDetail

using namespace twMapBakePassesDetail;

twMapBakePasses::twMapBakePasses(twApp* app) : app_(app) {}

// The order of the tests decides for meshes with several kinds of UVs: vertex layers win over
// corner UVs, and set B wins over set A. An invalid mesh gives 0, as one without UVs does.
int twMapBakePasses::GetUVKind(int mesh)
{
  twTriMesh* m = MeshOf(app_, mesh);
  if (!m)
    return 0;
  twPointSet* vertices = m->GetPointSetSlot(0);
  int layers = 0;
  // Both ends of the attribute range are included, and a missing point set ends the loop at once,
  // leaving the corner UVs to decide.
  for (int a = kFirstVertexLayer; vertices && a <= kLastVertexLayer; ++a)
    if (vertices->HasAttribute(a))
      ++layers;
  if (layers == 1)
    return 1;
  if (layers > 1)
    return 2;
  twTriSet* faces = m->GetTriSet();
  if (faces && faces->HasAttribute(kCornerUVsB))
    return 4;
  if (faces && faces->HasAttribute(kCornerUVsA))
    return 3;
  return 0;
}

// False means only that the image is missing. A mesh that is gone or lacks the attribute has
// nothing to draw and answers true, so it does not fail the bake of the others.
bool twMapBakePasses::RasterizeVertexUVPoints(twRasterContext& context, int mesh, int imageId,
                                              twConstrainedPointFile& file, int uvAttribute, bool project)
{
  twTriMesh* m = MeshOf(app_, mesh);
  if (!m)
    return true;
  twImageImpl* image = PassImage(app_, context, mesh, imageId);
  if (!image)
    return false;
  twPointSet* vertices = m->GetPointSetSlot(0);
  twTriSet* faces = m->GetTriSet();
  if (!vertices || !faces || !vertices->HasAttribute(uvAttribute))
    return true;
  const int vertexCount = vertices->GetNumElements();
  DrawUVFaces(context, *image, file, project, *m, *faces, [&](int, int c, const int* v, twVec2f* uv) {
    // The vertex index comes from the face data and is checked against the point set before it is
    // used to read.
    const twVec2f* read = v[c] >= 0 && v[c] < vertexCount ? vertices->GetValueVec2f(uvAttribute, v[c]) : nullptr;
    if (!read || !Covered(*read))
      return false;
    *uv = *read;
    return true;
  });
  return true;
}

bool twMapBakePasses::RasterizeCornerUVPoints(twRasterContext& context, int mesh, int imageId,
                                              twConstrainedPointFile& file, int cornerAttribute, int uvAttribute,
                                              bool project)
{
  twTriMesh* m = MeshOf(app_, mesh);
  if (!m)
    return true;
  twImageImpl* image = PassImage(app_, context, mesh, imageId);
  if (!image)
    return false;
  twTriSet* faces = m->GetTriSet();
  twPointSet* uvSet = m->GetExtraPointSetB();
  // Only set B is drawn from corners; another corner attribute counts as nothing to draw and
  // answers true.
  if (cornerAttribute != kCornerUVsB || !faces || !faces->HasAttribute(cornerAttribute) || !uvSet ||
      !uvSet->HasAttribute(uvAttribute))
    return true;
  // The array holds three entries per face, each an index into the extra point set's coordinates:
  // corner 2 of face 5 is entry 17.
  const int32_t* corners = faces->GetAttributeArrayLong(cornerAttribute);
  const twVec2f* coordinates = uvSet->GetAttributeArrayVec2f(uvAttribute);
  if (!corners || !coordinates)
    return true;
  const int uvCount = uvSet->GetNumElements();
  DrawUVFaces(context, *image, file, project, *m, *faces, [&](int f, int c, const int*, twVec2f* uv) {
    // The texture-coordinate task leaves -1 in corners it could not
    // place: such a face names no coordinates to draw.
    const int32_t k = corners[3 * size_t(f) + size_t(c)];
    if (k < 0 || k >= uvCount || !Covered(coordinates[k]))
      return false;
    *uv = coordinates[k];
    return true;
  });
  return true;
}

bool twMapBakePasses::WriteBasePoints(twRasterContext& context, twConstrainedPointFile& base, int imageId)
{
  // The call stands before "&& drawn" so that later meshes are still drawn after one has failed;
  // swapping the operands would skip them. Kinds 0 and 3 draw nothing and leave the result alone.
  bool drawn = true;
  for (int mesh : SelectedControlMeshes(app_)) {
    const int kind = GetUVKind(mesh);
    if (kind == 1 || kind == 2)
      drawn = RasterizeVertexUVPoints(context, mesh, imageId, base, kLayerUVsB, true) && drawn;
    else if (kind == 4)
      drawn = RasterizeCornerUVPoints(context, mesh, imageId, base, kCornerUVsB, kLayerUVsB, true) && drawn;
  }
  return drawn;
}

namespace twMapBakePassesDetail {

// The common walk of the colour, layer and normal fillers: the image
// cleared, the file's header checked against it, then every record with a
// point handed to `value` for the pixel's word.
template <class Value>
bool FillWords(twApp* app, twConstrainedPointFile& file, int imageId, Value value)
{
  tw2DImageMgrImpl* images = Images(app);
  twImageImpl* image = images ? images->Find(imageId) : nullptr;
  if (!image)
    return false;
  // Clearing comes before the size check, so a mismatched file leaves an empty image and not the
  // previous map. It also gives pixels without a record their value, 0.
  image->Fill(0);
  image->SetFloatMode(false);
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  if (!file.Matches(width, height))
    return false;
  ConstrainedPoint point;
  // The index runs in step with the pixels and equals y * width + x, the file's record order; it
  // must advance for pixels without a point too.
  size_t index = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, ++index)
      if (file.Read(index, &point))
        image->SetPixel32(x, y, value(point));
  return true;
}

}  // namespace twMapBakePassesDetail

bool twMapBakePasses::FillNormalMapFromPoints(twConstrainedPointFile& file, int imageId)
{
  twDataBaseMgr* database = Database(app_);
  if (!database)
    return false;
  return FillWords(app_, file, imageId, [&](const ConstrainedPoint& point) {
    float n[3] = {0.0f, 0.0f, 0.0f};
    database->GetSurfacePointNormal(&point, n, true);
    return EncodeNormal(n);
  });
}

bool twMapBakePasses::FillColorMapFromPoints(twConstrainedPointFile& file, int imageId)
{
  twDataBaseMgr* database = Database(app_);
  if (!database)
    return false;
  const bool filled = FillWords(app_, file, imageId, [&](const ConstrainedPoint& point) {
    unsigned char rgba[4] = {0, 0, 0, 0};
    database->GetSurfacePointColor(&point, rgba, 0, 0);
    return Word(rgba);
  });
  if (!filled)
    return false;
  // The map becomes the texture of the meshes it was baked for.
  for (int mesh : SelectedControlMeshes(app_)) {
    // The selection is read again here, not remembered from the drawing pass, so it has to be
    // unchanged since then for the right meshes to get the texture. The kinds accepted are those
    // WriteBasePoints draws.
    twTriMesh* m = MeshOf(app_, mesh);
    const int kind = GetUVKind(mesh);
    if (!m || (kind != 1 && kind != 2 && kind != 4))
      continue;
    // The texture id goes to the point set that holds the UVs: the extra set for corner UVs, the
    // vertices themselves otherwise.
    twPointSet* uvs = kind == 4 ? m->GetExtraPointSetB() : m->GetPointSetSlot(0);
    if (uvs)
      uvs->SetLayerTextureId(kLayerUVsB, imageId);
    if (twAppearance* appearance = m->GetAppearance())
      appearance->SetTextureId(0, imageId);
  }
  return true;
}

// Differs from the colour map only in the last two arguments of the colour query and in leaving
// the meshes' textures as they are.
bool twMapBakePasses::FillLayerMapFromPoints(twConstrainedPointFile& file, int imageId, int layer)
{
  twDataBaseMgr* database = Database(app_);
  if (!database)
    return false;
  return FillWords(app_, file, imageId, [&](const ConstrainedPoint& point) {
    unsigned char rgba[4] = {0, 0, 0, 0};
    database->GetSurfacePointColor(&point, rgba, 2, layer);
    return Word(rgba);
  });
}

// Each pixel gets the signed distance between the point recorded for it in the base file and the
// one in the level file. Both files must match the image, and the image is already cleared when
// that check fails.
bool twMapBakePasses::FillDisplacementFromPoints(twConstrainedPointFile& base, twConstrainedPointFile& level,
                                                 int imageId, float* minimum, float* maximum)
{
  twDataBaseMgr* database = Database(app_);
  tw2DImageMgrImpl* images = Images(app_);
  twImageImpl* image = images ? images->Find(imageId) : nullptr;
  if (!database || !image)
    return false;
  image->Fill(0);
  image->SetFloatMode(true);
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  if (!base.Matches(width, height) || !level.Matches(width, height))
    return false;
  // app_ cannot be null here, since Database has already returned a manager from it.
  const int option = app_->GetLongFlag(kEvaluationOptionFlag);
  float low = 1e20f;
  float high = -1e20f;
  ConstrainedPoint onBase;
  ConstrainedPoint onLevel;
  size_t index = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x, ++index) {
      // A distance needs both ends; a pixel recorded in only one file stays 0 and takes no part in
      // the range.
      if (!base.Read(index, &onBase) || !level.Read(index, &onLevel))
        continue;
      float p0[3] = {0.0f, 0.0f, 0.0f};
      float p1[3] = {0.0f, 0.0f, 0.0f};
      float n[3] = {0.0f, 0.0f, 0.0f};
      // The evaluation option applies to the level point only; the base point is evaluated with 0.
      database->GetPickPosition(&onBase, p0, 0, true);
      database->GetSurfacePointNormal(&onLevel, n, true);
      database->GetPickPosition(&onLevel, p1, option, true);
      // The vector runs from the level surface to the base, and the level's normal gives the sign:
      // with the level point at the origin and normal (0, 0, 1), a base point at z = 2 gives 2 and
      // one at z = -2 gives -2.
      const float d[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
      float value = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      if (d[0] * n[0] + d[1] * n[1] + d[2] * n[2] < 0.0f)
        value = -value;
      image->SetPixelFloat(x, y, value);
      // Both comparisons are false for NaN, so such a value reaches the pixel but not the range.
      low = value < low ? value : low;
      high = value > high ? value : high;
    }
  // Without a single pixel recorded in both files the range keeps its starting values, 1e20 and
  // -1e20, and the result is still true; callers must expect a minimum above the maximum. Either
  // pointer may be null.
  if (minimum)
    *minimum = low;
  if (maximum)
    *maximum = high;
  return true;
}
