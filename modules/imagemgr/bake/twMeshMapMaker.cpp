/*
 * Draws image maps from a triangle mesh by rasterizing its faces at their UV positions.
 * CreateMeshMap classifies the mesh's UVs and colours, ResolveMode turns the requested mode and
 * both kinds into a generator number, and RunGenerator starts that generator. The generators
 * differ mainly in the UV source, pixel mode and corner callback they hand to DrawFaces, which may
 * share the image rows out among threads. GetColorKind has to run before a generator, because it
 * fills the layers_ and colorAttribute_ members that generators read. Bind then puts a finished
 * map on point set layers and may delete the images it displaced.
 */
#include "twMeshMapMaker.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "twHeldTaskData.h"
#include "twImageImpl.h"
#include "twMapBakePasses.h"
#include "twMapOutput.h"
#include "twPointSet.h"
#include "twRasterContext.h"
#include "twRasterVertex.h"
#include "twSurfaceMgr.h"
#include "twTaskDataEditRGBImage.h"
#include "twTaskDataTagEditor.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <list>
#include <system_error>
#include <thread>

namespace twMeshMapMakerDetail {

constexpr int kMeshKind = 0x12000000;
constexpr int kConstrainedMeshKind = 0x1A000000;

// Vertex attributes.
constexpr int kFirstUVLayer = 474;  // vertex UV layers 474 + k
constexpr int kLastUVLayer = 534;
constexpr int kFirstColourLayer = 353;  // colour layers: UVs j, byte weights j + 61
constexpr int kLastColourLayer = 412;
constexpr int kLayerWeightOffset = 61;
constexpr int kLayerBase = 352;  // layer number l is attribute l + 352
constexpr int kColours = 33;
constexpr int kSecondColours = 34;
constexpr int kDisplacement = 50;
// UV point sets A and B and the face attributes that index them.
constexpr int kSetAUVs = 352;
constexpr int kSetBUVs = 474;
constexpr int kSetACorners = 40;
constexpr int kSetBCorners = 41;
constexpr int kFaceMasks = 8;
constexpr int kSeamFaceBit = 5;
constexpr int kSeamVertexFaceBit = 6;
constexpr int kHighestMaskBit = 30;

constexpr int kTagEditorTask = 0xC;
constexpr int kTagWalkSelectedMeshes = 8;
constexpr int kEditRGBTask = 0x9004;
constexpr int kFillHolesOperation = 11;
constexpr int kFillHolePasses = 10;

constexpr int kCurrentLayerFlag = 0x27002;
constexpr int kSkipSeamVertexFacesFlag = 0x10212;
// Edge limit for mode 25, used instead of the caller's limit. It is in UV units, so on a map 1024
// pixels wide it comes to about 20 pixels.
constexpr float kShortUVLimit = 0.02f;
constexpr int kAppearanceSlots = 8;

// Pixel modes of the rasterizer.
constexpr int kPixelBlend = 2;
constexpr int kPixelCopy = 3;
constexpr int kPixelColour = 4;
constexpr int kPixelOutline = 5;
constexpr int kPixelValue = 6;

// Corner weights that make s and t the barycentric weights of the face's
// first and second corner are not used here: every generator interpolates
// real values.

struct Domain {
  // The defaults describe the whole unit square. FaceCopies replaces them with a layer's
  // rectangle, and a size of exactly 1 in both directions turns the wrap copies off.
  float centreU = 0.5f;
  float centreV = 0.5f;
  float sizeU = 1.0f;
  float sizeV = 1.0f;
  bool inRectangle = false;
};

// Compares squared edge lengths, so no square root is needed. With a limit of 0.04, an edge of
// 0.03 by 0.04 gives 0.0025 against 0.0016 and is too long. One long edge is enough to reject the
// triangle.
bool TooLong(const float u[3], const float v[3], float limit)
{
  // A limit of zero or less means no limit, and callers pass 0 for that purpose. The negated form
  // makes a NaN limit behave the same way.
  if (!(limit > 0.0f))
    return false;
  const float limit2 = limit * limit;
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3;
    const float du = u[a] - u[b];
    const float dv = v[a] - v[b];
    if (du * du + dv * dv > limit2)
      return true;
  }
  return false;
}

bool TouchesUnitSquare(const float u[3], const float v[3])
{
  // Looks at the corners alone, and both 0 and 1 count as inside.
  for (int k = 0; k < 3; ++k)
    if (u[k] >= 0.0f && u[k] <= 1.0f && v[k] >= 0.0f && v[k] <= 1.0f)
      return true;
  return false;
}

// Texture coordinates carried from another UV set repeat outside 0..1.
float WrapUnit(float x)
{
  // A negative value yields its distance from the next whole number towards zero, so -0.25 gives
  // 0.25 and -1.3 gives 0.3.
  if (x < 0.0f)
    return std::fabs(x - std::ceil(x));
  // Exactly 1 passes through unchanged, so a corner on the far edge does not jump to 0, while 2.25
  // becomes 0.25.
  if (x > 1.0f)
    return x - std::floor(x);
  return x;
}

// Maps -1..1 to a byte value by truncation: -1 gives 0, 0 gives 127 and 1 gives 255. The clamp
// covers components of a vector that is longer than unit length.
float NormalByte(float n) { return std::clamp(std::trunc((n + 1.0f) * 127.5f), 0.0f, 255.0f); }

// The modes for which FaceCopies gives seam faces special treatment. They all draw through vertex
// UV layers; outline mode 50 does so too but is left out, so its seam faces are drawn where they
// lie.
bool IsSeamMode(int mode) { return mode == 2 || mode == 3 || mode == 6 || mode == 9 || mode == 12 || mode == 16; }
bool IsBlendMode(int mode) { return mode >= 9 && mode <= 14; }

// A UV pair that is (-1, -1) in either coordinate marks a point without
// coordinates.
bool ReadUV(twPointSet& points, int attribute, int index, float* u, float* v)
{
  // The index is checked before the lookup. On a refusal the outputs keep their old contents, so
  // callers may use u and v only after a true result.
  if (index < 0 || index >= points.GetNumElements())
    return false;
  const twVec2f* uv = points.GetValueVec2f(attribute, index);
  if (!uv || uv->x == -1.0f || uv->y == -1.0f)
    return false;
  *u = uv->x;
  *v = uv->y;
  return true;
}

// Corner values shared by the generators that draw the same quantity
// through different UVs (corner sets, vertex layers, atlas tiles).
auto ColourValues(twPointSet& vertices, int colours)
{
  // The callback holds a reference to the point set, which must outlive the drawing. DrawFaces may
  // call it from several threads at once, so it must do nothing but read shared data. Colours stay
  // in the 0..255 range, and a vertex without a colour counts as black.
  return [&vertices, colours](int, const int* vertex, twRasterVertex* out) {
    for (int k = 0; k < 3; ++k) {
      const TData32* c = vertices.GetValueTData32(colours, vertex[k]);
      out[k].red = c ? c->rgba.r : 0.0f;
      out[k].green = c ? c->rgba.g : 0.0f;
      out[k].blue = c ? c->rgba.b : 0.0f;
    }
    return true;
  };
}

auto NormalValues(twPointSet& vertices)
{
  // The same contract as ColourValues: read only and callable from several threads. A normal of
  // (0, 0, 1) becomes the colour 127, 127, 255.
  return [&vertices](int, const int* vertex, twRasterVertex* out) {
    for (int k = 0; k < 3; ++k) {
      const twVec3f n = vertices.GetNormal(vertex[k], 0);
      out[k].red = NormalByte(n.x);
      out[k].green = NormalByte(n.y);
      out[k].blue = NormalByte(n.z);
    }
    return true;
  };
}

// A colour layer's own coordinates and its per-vertex weight; a face no
// corner of which weighs anything is skipped.
auto LayerValues(twPointSet& vertices, int id, bool weighted)
{
  return [&vertices, id, weighted](int, const int* vertex, twRasterVertex* out) {
    bool any = false;
    for (int k = 0; k < 3; ++k) {
      const twVec2f* st = vertices.GetValueVec2f(id, vertex[k]);
      out[k].s = st ? st->x : 0.0f;
      out[k].t = st ? st->y : 0.0f;
      // The weight byte sits 61 attributes above the layer's coordinates, so layer 353 has its
      // weights in 414, and a byte of 51 becomes 0.2. A layer without weights counts fully at
      // every corner.
      out[k].w = weighted ? vertices.GetValueUChar(id + kLayerWeightOffset, vertex[k]) / 255.0f : 1.0f;
      any = any || out[k].w != 0.0f;
    }
    return any;
  };
}

}  // namespace twMeshMapMakerDetail

twMeshMapMaker::twMeshMapMaker(twApp* app) : app_(app) {}

// --- Kinds and the resolution table -------------------------------------------------------------

int twMeshMapMaker::GetUVKind(int meshIndex)
{
  // The control-mesh bake reads a mesh's UVs by the same rules.
  return twMapBakePasses(app_).GetUVKind(meshIndex);
}

// Returns 2 for colour layers, 1 for a texture carried through set A, 3 or 4 for plain vertex
// colours and 0 for none, with the earlier tests taking precedence. It also leaves state for the
// generators: layers_ is rebuilt on each call, while colorAttribute_ changes only when the answer
// is 3 or 4.
int twMeshMapMaker::GetColorKind(int meshIndex, int uvKind)
{
  using namespace twMeshMapMakerDetail;
  layers_.clear();
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  twTriMesh* mesh = meshes ? meshes->GetMesh(meshIndex) : nullptr;
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!vertices)
    return 0;
  for (int id = kFirstColourLayer; id <= kLastColourLayer; ++id)
    if (vertices->HasAttribute(id))
      layers_.push_back(id);
  if (!layers_.empty())
    return 2;
  twTriSet* faces = mesh->GetTriSet();
  // UV kind 3 sends the map into set A's own coordinates, so set A cannot also be the source from
  // which a texture is carried.
  if (uvKind != 3 && faces && faces->HasAttribute(kSetACorners))
    return 1;
  if (vertices->HasAttribute(kSecondColours)) {
    colorAttribute_ = kSecondColours;
    return 3;
  }
  if (vertices->HasAttribute(kColours)) {
    colorAttribute_ = kColours;
    return 4;
  }
  return 0;
}

// Picks the generator from the requested map and the two kinds, or -1 when the mesh has nothing to
// draw it from. UV kinds 1 and 2 lead to vertex layers, 3 to set A and 4 to set B. A colour map
// with UV kind 1 and colour kind 2 gives 9, for example, and with kinds 4 and 1 it gives 8.
int twMeshMapMaker::ResolveMode(int requested, int uvKind, int colorKind)
{
  using namespace twMeshMapMakerDetail;
  if (uvKind < 1 || uvKind > 4)
    return -1;
  const bool vertexUVs = uvKind == 1 || uvKind == 2;
  const bool vertexColours = colorKind == 3 || colorKind == 4;
  switch (requested) {
  case kColourMap:
    if (vertexUVs)
      return colorKind == 1 ? 6 : colorKind == 2 ? 9 : vertexColours ? 3 : -1;
    if (uvKind == 3)
      return colorKind == 2 ? 10 : vertexColours ? 4 : -1;
    return colorKind == 1 ? 8 : colorKind == 2 ? 11 : vertexColours ? 5 : -1;
  case kLayerMap:
    if (vertexUVs)
      return colorKind == 1 ? 6 : colorKind == 2 ? 12 : vertexColours ? 3 : -1;
    if (uvKind == 3)
      return colorKind == 2 ? 13 : vertexColours ? 4 : -1;
    return colorKind == 1 ? 8 : vertexColours ? 5 : -1;
  case kNormalMap:
    return vertexUVs ? 16 : uvKind == 3 ? 17 : 18;
  case kDisplacementMap:
    // Displacement is drawn through corner sets alone, so a mesh with vertex UVs is refused here.
    return vertexUVs ? -1 : kDisplacementMap;
  case kOutlineMap:
    return vertexUVs ? 50 : uvKind == 3 ? 51 : 52;
  default:
    break;
  }
  // A caller may also name a generator directly. Such a number passes without a check against the
  // colour kind, which is why the generators test for the attributes they need themselves.
  const bool direct = (requested >= 2 && requested <= 6) || (requested >= 8 && requested <= 14) ||
                      (requested >= 16 && requested <= 18) || requested == 25 ||
                      (requested >= 50 && requested <= 52);
  return direct ? requested : -1;
}

// --- CreateMeshMap ------------------------------------------------------------------------------

int twMeshMapMaker::CreateMeshMap(int meshIndex, int mode, int width, int height, const std::string& folder,
                                  const std::string& prefix, bool save, bool wrap, float maxUVLength)
{
  using namespace twMeshMapMakerDetail;
  // Results of the previous call go first. Otherwise a failed call would still report old values,
  // and images used as sources earlier would keep counting as held in IsImageHeld.
  saveFailed_ = false;
  sources_.clear();
  replaced_.clear();
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  tw2DImageMgr* images = app_->GetDataBaseMgr()->Get2DImageMgr();
  twTriMesh* mesh = meshes ? meshes->GetMesh(meshIndex) : nullptr;
  if (!mesh || !images || !twMapOutput::CheckSize(width, height))
    return -1;
  Call call;
  call.meshIndex = meshIndex;
  call.mesh = mesh;
  call.vertices = mesh->GetPointSetSlot(0);
  call.faces = mesh->GetTriSet();
  call.setA = mesh->GetExtraPointSetA();
  call.setB = mesh->GetExtraPointSetB();
  // Slot 0 and the faces are needed by every generator. The extra sets A and B may be null at this
  // point, and the generators that use them check for that.
  if (!call.vertices || !call.faces)
    return -1;
  call.uvKind = GetUVKind(meshIndex);
  // The colour kind is computed even for a directly named generator, because the call also sets up
  // layers_ for the blends.
  const int generator = ResolveMode(mode, call.uvKind, GetColorKind(meshIndex, call.uvKind));
  if (generator == -1)
    return -1;
  call.width = width;
  call.height = height;
  call.wrap = wrap;
  call.maxUVLength = maxUVLength;
  // The context lives on this stack frame and call.context points to it, so the Call must not be
  // kept beyond this function.
  twRasterContext context(app_);
  context.SetCurrentMesh(meshIndex);
  call.context = &context;

  const int map = RunGenerator(call, generator);
  if (map == -1)
    return -1;

  // Single-layer blends are neither published nor named after the mesh. With the prefix "rock" and
  // mesh 7 they are saved as rock.tif, where the other maps become rock7.tif.
  if (generator >= 12 && generator <= 14) {
    if (save)
      saveFailed_ = !twMapOutput::Save(app_, map, twMapOutput::Join(folder, prefix + ".tif"));
    return map;
  }
  const std::string mapName = prefix + std::to_string(meshIndex);
  twMapOutput::Publish(app_, map, mapName, true);
  // A failed save does not change the returned id. The map still exists, and saveFailed_ is the
  // only sign of the failure.
  if (save)
    saveFailed_ = !twMapOutput::Save(app_, map, twMapOutput::Join(folder, mapName + ".tif"));
  return map;
}

// Modes that share a generator mostly differ in where the map's UVs come from, and the generator
// reads the mode again to find out. For Normals, 16 means the vertex layers, 17 set A and 18 set
// B.
int twMeshMapMaker::RunGenerator(Call& call, int mode)
{
  using namespace twMeshMapMakerDetail;
  switch (mode) {
  case 2:
  case 3:
    return VertexColours(call, mode);
  case 4:
  case 5:
    return CornerColours(call, mode);
  case 6:
  case 8:
    return CarriedTexture(call, mode);
  case 9:
  case 10:
  case 11:
  case 12:
  case 13:
  case 14:
    return LayerBlend(call, mode);
  case 16:
  case 17:
  case 18:
    return Normals(call, mode);
  case 23:
  case 25:
    return Displacement(call, mode);
  case 50:
  case 51:
  case 52:
    return Outline(call, mode);
  default:
    return -1;
  }
}

// --- Helpers ------------------------------------------------------------------------------------

int twMeshMapMaker::NewMap(int width, int height)
{
  using namespace twMeshMapMakerDetail;
  tw2DImageMgr* images = app_->GetDataBaseMgr()->Get2DImageMgr();
  // The id is returned even when it is -1. Callers pass it through ImageOf, which turns a missing
  // image into null.
  const int id = images->CreateImage(4, width, height);
  // Drawing touches just the pixels under faces, so the image has to start from a known value
  // everywhere else.
  if (twImage* image = id == -1 ? nullptr : images->GetImage(id))
    image->Fill(0);
  return id;
}

// Gives null for a negative id, for an id with no image and for an image of another class, so one
// null test covers all three.
twImageImpl* twMeshMapMaker::ImageOf(int imageId)
{
  using namespace twMeshMapMakerDetail;
  tw2DImageMgr* images = app_->GetDataBaseMgr()->Get2DImageMgr();
  return imageId < 0 || !images->HasImage(imageId) ? nullptr : dynamic_cast<twImageImpl*>(images->GetImage(imageId));
}

void twMeshMapMaker::FillHoles(int imageId)
{
  using namespace twMeshMapMakerDetail;
  twTaskMgr* tasks = app_->GetTaskMgr();
  twHeldTaskData held(tasks, kEditRGBTask);
  auto* record = held.As<twTaskDataEditRGBImage>();
  // Without a record the map simply stays as it was drawn, and the caller is not told.
  if (!record)
    return;
  record->opCode = kFillHolesOperation;
  record->imageId = imageId;
  record->passes = kFillHolePasses;
  tasks->RunTaskDirect(kEditRGBTask, record);
}

// Runs the tag task twice with one record, clearing first and tagging second, so that faces tagged
// for one UV layer do not count as seam faces for the next. The tags describe one layer at a time,
// so this has to happen before that layer is drawn.
void twMeshMapMaker::TagSeamFaces(int uvAttribute)
{
  using namespace twMeshMapMakerDetail;
  twTaskMgr* tasks = app_->GetTaskMgr();
  twHeldTaskData held(tasks, kTagEditorTask);
  auto* record = held.As<twTaskDataTagEditor>();
  if (!record)
    return;
  record->targetKind = kMeshKind;
  record->opCode = kTagWalkSelectedMeshes;
  record->parameter = uvAttribute;
  record->tagKind = twTaskDataTagEditor::kClearSeamFaceTags;
  tasks->RunTaskDirect(kTagEditorTask, record);
  record->tagKind = twTaskDataTagEditor::kTagSeamFaces;
  tasks->RunTaskDirect(kTagEditorTask, record);
}

// Answers whether something still needs the image, trying the cheap tests before the walk over the
// meshes. One holder is enough, be it a source of this call, a registered user, an appearance slot
// or a point set layer.
bool twMeshMapMaker::IsImageHeld(int imageId)
{
  using namespace twMeshMapMakerDetail;
  if (sources_.count(imageId))
    return true;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  if (database->Get2DImageMgr()->GetNumImageUsers(imageId) > 0)
    return true;
  auto pointSetHolds = [imageId](twPointSet* points) {
    if (!points)
      return false;
    // The two ranges also cover the corner sets' own UV attributes, 352 for set A and 474 for set
    // B, so one check serves all three point sets of a mesh.
    for (int id = kLayerBase; id <= kLastColourLayer; ++id)
      if (points->GetLayerTextureId(id) == imageId)
        return true;
    for (int id = kFirstUVLayer; id <= kLastUVLayer; ++id)
      if (points->GetLayerTextureId(id) == imageId)
        return true;
    return false;
  };
  auto appearanceHolds = [imageId](twAppearance* appearance) {
    if (!appearance)
      return false;
    for (int slot = 0; slot < kAppearanceSlots; ++slot)
      if (appearance->GetTextureId(slot) == imageId)
        return true;
    return false;
  };
  twSurfaceMgr* managers[2] = {database->GetSurfaceMgr(),
                               dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(kConstrainedMeshKind))};
  for (int m = 0; m < 2; ++m) {
    twSurfaceMgr* meshes = managers[m];
    // The second manager is null when its kind has none or has one of another class. It may also
    // be the same object as the first, and then it is not walked again.
    if (!meshes || (m == 1 && meshes == managers[0]))
      continue;
    int index = -1;
    for (bool more = meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index)) {
      twTriMesh* mesh = meshes->GetMesh(index);
      if (!mesh)
        continue;
      if (appearanceHolds(mesh->GetAppearance()) || appearanceHolds(mesh->GetAppearance2()) ||
          pointSetHolds(mesh->GetPointSetSlot(0)) || pointSetHolds(mesh->GetExtraPointSetA()) ||
          pointSetHolds(mesh->GetExtraPointSetB()))
        return true;
    }
  }
  return false;
}

// Returns false both for an image that does not exist and for one still in use, so false does not
// mean that something went wrong.
bool twMeshMapMaker::ReleaseImageIfUnused(int imageId)
{
  using namespace twMeshMapMakerDetail;
  tw2DImageMgr* images = app_->GetDataBaseMgr()->Get2DImageMgr();
  if (imageId < 0 || !images->HasImage(imageId) || IsImageHeld(imageId))
    return false;
  return images->DeleteObject(imageId, false);
}

// Puts the map on all targets first and releases the former images afterwards. If layers 474 and
// 475 both showed image 5, releasing it after the first change would fail, because 475 would still
// hold it. When bindMaps_ is off, nothing is rebound and nothing is deleted.
void twMeshMapMaker::Bind(int map, const std::vector<Binding>& targets, bool releaseFormer)
{
  using namespace twMeshMapMakerDetail;
  if (!bindMaps_)
    return;
  // A set, so an image shared by several targets is released once.
  std::set<int> former;
  for (const Binding& target : targets) {
    if (!target.points)
      continue;
    const int old = target.points->GetLayerTextureId(target.attribute);
    if (old != -1 && old != map)
      former.insert(old);
    target.points->SetLayerTextureId(target.attribute, map);
  }
  if (releaseFormer)
    for (int old : former) {
      // Recorded whether or not the release succeeds, so replaced_ can also name images that still
      // exist because something else uses them.
      replaced_.insert(old);
      ReleaseImageIfUnused(old);
    }
}

// --- Drawing ------------------------------------------------------------------------------------

void twMeshMapMaker::DrawAt(Call& call, twImageImpl& image, int pixelMode, const float u[3], const float v[3],
                            twRasterVertex corners[3], const Rows& rows)
{
  using namespace twMeshMapMakerDetail;
  const float w = static_cast<float>(image.GetWidth());
  const float h = static_cast<float>(image.GetHeight());
  for (int k = 0; k < 3; ++k) {
    // Pixel centres lie on whole numbers, hence the half pixel. On a map 1024 wide, u = 0 lands at
    // -0.5 and u = 1 at 1023.5. Only the position is overwritten, so the corner values can serve
    // several copies of a face.
    corners[k].x = w * u[k] - 0.5f;
    corners[k].y = h * v[k] - 0.5f;
    corners[k].z = 0.0f;
  }
  // A null bands pointer marks the single pass over the whole image. Otherwise drawing is confined
  // to the rows of one band, which keeps threads off each other's pixels.
  if (rows.bands)
    image.RasterizeTriangleRows(*call.context, pixelMode, corners[0], corners[1], corners[2], rows.begin, rows.end);
  else
    image.RasterizeTriangle(*call.context, pixelMode, corners[0], corners[1], corners[2]);
}

// Turns one face into the triangles to draw for it, possibly none. An ordinary face yields itself
// plus its wrap copies; a seam face yields a version moved to one side of the seam and, except in
// mode 6, a second one for the other side. Faces over the length limit are dropped.
std::vector<twMeshMapMaker::UVTriangle> twMeshMapMaker::FaceCopies(int mode, bool seamFace, bool wrap,
                                                                    const float* rectangle, float lengthLimit,
                                                                    const UVTriangle& face)
{
  using namespace twMeshMapMakerDetail;
  Domain d;
  if (rectangle) {
    d.centreU = (rectangle[0] + rectangle[2]) * 0.5f;
    d.centreV = (rectangle[1] + rectangle[3]) * 0.5f;
    d.sizeU = rectangle[2] - rectangle[0];
    d.sizeV = rectangle[3] - rectangle[1];
    d.inRectangle = true;
  }
  std::vector<UVTriangle> copies;
  // A rectangle that fills the whole map has no room beside it for copies, and modes 6 and 50 do
  // without them.
  const bool wrapCopies = wrap && mode != 6 && mode != 50 && !(d.sizeU == 1.0f && d.sizeV == 1.0f);
  auto withWrapCopies = [&](const UVTriangle& first) {
    copies.push_back(first);
    if (!wrapCopies)
      return;
    // Copies go only along a direction in which the rectangle is narrower than the map. With a
    // size of 0.5 by 1, the offsets left are one width to the left and one to the right.
    const bool alongU = d.sizeU < 1.0f;
    const bool alongV = d.sizeV < 1.0f;
    for (int du = -1; du <= 1; ++du)
      for (int dv = -1; dv <= 1; ++dv) {
        if ((du == 0 && dv == 0) || (du != 0 && !alongU) || (dv != 0 && !alongV))
          continue;
        UVTriangle moved;
        for (int k = 0; k < 3; ++k) {
          moved.u[k] = first.u[k] + float(du) * d.sizeU;
          moved.v[k] = first.v[k] + float(dv) * d.sizeV;
        }
        // A copy with no corner in the map cannot touch it.
        if (TouchesUnitSquare(moved.u, moved.v))
          copies.push_back(moved);
      }
  };

  const bool blend = mode == 9 || mode == 12;
  if (!seamFace || !IsSeamMode(mode) || !d.inRectangle) {
    if (!TooLong(face.u, face.v, lengthLimit))
      withWrapCopies(face);
    return copies;
  }
  if (!wrap) {
    // Blends keep a seam face where it lies rather than leave a gap.
    if (blend && !TooLong(face.u, face.v, lengthLimit))
      copies.push_back(face);
    return copies;
  }
  // A carried texture skips this test because its seam face looks long until its corners have been
  // brought together. It is measured after the shift instead, and blends are measured both times.
  if (mode != 6 && TooLong(face.u, face.v, lengthLimit))
    return copies;
  const float* u = face.u;
  const float* v = face.v;
  // A face spanning more than half the rectangle is taken to cross the seam. With size 1 and u of
  // 0.05, 0.95 and 0.9 the span is 0.9, so the first copy gets 1.05, 0.95 and 0.9 and the second
  // gets 0.05, -0.05 and -0.1.
  const bool shiftU = std::max({u[0], u[1], u[2]}) - std::min({u[0], u[1], u[2]}) > d.sizeU * 0.5f;
  const bool shiftV = std::max({v[0], v[1], v[2]}) - std::min({v[0], v[1], v[2]}) > d.sizeV * 0.5f;
  UVTriangle first, second;
  for (int k = 0; k < 3; ++k) {
    first.u[k] = shiftU && u[k] < d.centreU ? u[k] + d.sizeU : u[k];
    first.v[k] = shiftV && v[k] < d.centreV ? v[k] + d.sizeV : v[k];
    second.u[k] = shiftU && u[k] > d.centreU ? u[k] - d.sizeU : u[k];
    second.v[k] = shiftV && v[k] > d.centreV ? v[k] - d.sizeV : v[k];
  }
  const bool testAfter = mode == 6 || blend;
  if (!(testAfter && TooLong(first.u, first.v, lengthLimit)))
    withWrapCopies(first);
  if (mode != 6 && !(blend && TooLong(second.u, second.v, lengthLimit)))
    copies.push_back(second);
  return copies;
}

// Collects once what does not change from face to face, before any thread starts. The bands then
// share the result without writing to it.
twMeshMapMaker::FaceScan twMeshMapMaker::ScanOf(const Call& call, int mode, const UVSource& uv)
{
  using namespace twMeshMapMakerDetail;
  FaceScan scan;
  twPointSet& vertices = *call.vertices;
  scan.vertexCount = vertices.GetNumElements();
  // A mask bit outside 0..30 turns the mask filter off, as does a mesh without the mask attribute.
  // Callers use -1 to ask for that.
  scan.masked = uv.maskBit >= 0 && uv.maskBit <= kHighestMaskBit && call.faces->HasAttribute(kFaceMasks);
  scan.seamLayer = uv.cornerAttribute == -1 && vertices.GetLayerValue(uv.uvAttribute) == 1;
  if (scan.seamLayer) {
    // The order is low u, low v, high u, high v, which FaceCopies relies on for the centre and
    // size.
    const std::array<float, 4> range = vertices.GetLayerRange(uv.uvAttribute);
    std::copy(range.begin(), range.end(), scan.range);
  }
  scan.skipSeamVertexFaces = mode == 8 && app_->GetBooleanFlag(kSkipSeamVertexFacesFlag);
  return scan;
}

// Returns false for a face that must be skipped. True can still come with an empty list, when the
// length limit or the seam rules leave nothing. DrawFaces calls it to find the bands and
// DrawFaceRows calls it again to draw, so it must give the same answer both times.
bool twMeshMapMaker::FaceCopiesAt(const Call& call, int mode, const UVSource& uv, const FaceScan& scan,
                                  float lengthLimit, int f, int vertex[3], std::vector<UVTriangle>& copies)
{
  using namespace twMeshMapMakerDetail;
  twTriSet& faces = *call.faces;
  twPointSet& vertices = *call.vertices;
  copies.clear();
  if (!faces.IsElementUsed(f) || faces.IsElementHidden(f))
    return false;
  // Each UV layer owns one bit of the face mask. For layer 476 the bit is 2, so a mask of 5
  // includes the face and a mask of 3 does not.
  if (scan.masked && ((static_cast<uint64_t>(faces.GetValueInt64(kFaceMasks, f)) >> uv.maskBit) & 1u) == 0)
    return false;
  if (scan.skipSeamVertexFaces && faces.TestElementFlagBit(f, kSeamVertexFaceBit))
    return false;
  const int* corner = faces.GetFaceVertices(f);
  if (!corner)
    return false;
  bool valid = true;
  for (int k = 0; k < 3; ++k) {
    vertex[k] = corner[k];
    // One bad vertex index drops the whole face, so the corner callbacks can use vertex[] without
    // checking it again.
    valid = valid && vertex[k] >= 0 && vertex[k] < scan.vertexCount;
  }
  if (!valid)
    return false;
  UVTriangle face;
  float* u = face.u;
  float* v = face.v;
  if (uv.cornerAttribute == -1) {
    for (int k = 0; k < 3 && valid; ++k)
      valid = ReadUV(vertices, uv.uvAttribute, vertex[k], &u[k], &v[k]);
  } else {
    // Corner indices come from whatever made them (a -1 is left by the
    // texture-coordinate task): every one is checked against the set.
    const twLong3* indices = faces.GetValueLong3(uv.cornerAttribute, f);
    valid = indices != nullptr;
    for (int k = 0; k < 3 && valid; ++k)
      valid = ReadUV(*uv.points, uv.uvAttribute, (*indices)[k], &u[k], &v[k]);
  }
  if (!valid)
    return false;
  // A face in a layer's rectangle may be drawn on both sides of its seam
  // and a rectangle's width or height away; elsewhere the face itself.
  if (scan.seamLayer)
    copies = FaceCopies(mode, faces.TestElementFlagBit(f, kSeamFaceBit), call.wrap, scan.range, lengthLimit, face);
  else if (!TooLong(u, v, lengthLimit))
    copies.push_back(face);
  return true;
}

void twMeshMapMaker::DrawFaces(Call& call, twImageImpl& image, int mode, int pixelMode, const UVSource& uv,
                               const FaceValues& values, float lengthLimit)
{
  const FaceScan scan = ScanOf(call, mode, uv);
  const int height = image.GetHeight();
  // A negative element count becomes zero, because the count is cast to an unsigned size below.
  const int faceCount = std::max(call.faces->GetNumElements(), 0);
  // A bit a band in the faces' band masks below.
  static_assert(twImageImpl::kMaxRasterThreads <= 8);
  // Capped at 8 because a face's bands are kept in one byte.
  const int bands = std::min(image.RasterBands(pixelMode, static_cast<size_t>(faceCount)), 8);
  if (bands <= 1) {
    DrawFaceRows(call, image, mode, pixelMode, uv, values, lengthLimit, scan, Rows{0, height, nullptr, 0});
    return;
  }
  // Every band sees the faces in their order and draws its own rows of
  // them: each pixel gets the same writes in the same order as in one
  // pass.  The bands each face's copies reach are found first, the faces
  // shared out between the threads, so that a band reads only its faces.
  const int rowsPerBand = (height + bands - 1) / bands;
  std::vector<uint8_t> reach(static_cast<size_t>(faceCount), 0);
  const auto findBands = [&](int part) {
    std::vector<UVTriangle> copies;
    int vertex[3];
    // The product is formed in 64 bits because faces times parts can exceed an int. Ten faces in
    // three parts split as 0..2, 3..5 and 6..9, so no face belongs to two threads and the writes
    // to reach need no lock.
    const int first = static_cast<int>(int64_t(faceCount) * part / bands);
    const int last = static_cast<int>(int64_t(faceCount) * (part + 1) / bands);
    const float h = static_cast<float>(height);
    for (int f = first; f < last; ++f) {
      if (!FaceCopiesAt(call, mode, uv, scan, lengthLimit, f, vertex, copies))
        continue;
      uint8_t bits = 0;
      for (const UVTriangle& copy : copies) {
        // A copy draws rows ceil(min y) .. ceil(max y) - 1, y = h v - 0.5
        // (one with a corner that is not finite draws none).
        const float low = h * std::min({copy.v[0], copy.v[1], copy.v[2]}) - 0.5f;
        const float high = h * std::max({copy.v[0], copy.v[1], copy.v[2]}) - 0.5f;
        // With 100 rows in bands of 25, a copy from y = 20.5 to 30.2 sets bits 0 and 1, giving 3.
        // The test may name a band the copy just misses, which costs time but changes no pixel.
        for (int b = 0; b < bands; ++b)
          if (low < float(std::min(height, (b + 1) * rowsPerBand)) && high > float(b * rowsPerBand) - 1.0f)
            bits = static_cast<uint8_t>(bits | (1u << b));
      }
      reach[size_t(f)] = bits;
    }
  };
  const auto drawBand = [&](int b) {
    const int begin = b * rowsPerBand;
    DrawFaceRows(call, image, mode, pixelMode, uv, values, lengthLimit, scan,
                 Rows{begin, std::min(height, begin + rowsPerBand), reach.data(), static_cast<uint8_t>(1u << b)});
  };
  // The first pass is joined completely before the second starts, since drawing reads the finished
  // reach array. This thread does part 0 itself, so there is one helper fewer than there are
  // bands. Reserving beforehand keeps the vector from reallocating while threads run.
  for (const auto& pass : {std::function<void(int)>(findBands), std::function<void(int)>(drawBand)}) {
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(bands - 1));
    for (int b = 1; b < bands; ++b) {
      try {
        helpers.emplace_back(pass, b);
      } catch (const std::system_error&) {
        // No thread to be had: this one does that part too.
        pass(b);
      }
    }
    pass(0);
    for (std::thread& helper : helpers)
      helper.join();
  }
  image.ReleaseTextures(-1);
}

void twMeshMapMaker::DrawFaceRows(Call& call, twImageImpl& image, int mode, int pixelMode, const UVSource& uv,
                                  const FaceValues& values, float lengthLimit, const FaceScan& scan,
                                  const Rows& rows)
{
  std::vector<UVTriangle> copies;
  int vertex[3];
  const int faceCount = call.faces->GetNumElements();
  for (int f = 0; f < faceCount; ++f) {
    // A band still walks the whole face list in ascending order and only skips faces that do not
    // reach it. That order decides the result wherever faces overlap.
    if (rows.bands && (rows.bands[f] & rows.bit) == 0)
      continue;
    if (!FaceCopiesAt(call, mode, uv, scan, lengthLimit, f, vertex, copies) || copies.empty())
      continue;
    twRasterVertex corners[3];
    // Asked for once per face, after the cheaper tests, and then shared by all its copies. A false
    // result drops the face.
    if (!values(f, vertex, corners))
      continue;
    for (const UVTriangle& copy : copies)
      DrawAt(call, image, pixelMode, copy.u, copy.v, corners, rows);
  }
}

// --- Generators ---------------------------------------------------------------------------------

int twMeshMapMaker::VertexColours(Call& call, int mode)
{
  using namespace twMeshMapMakerDetail;
  // A generator named directly arrives without its colour kind having been checked, so the
  // attribute is tested before an image is made.
  if (!call.vertices->HasAttribute(colorAttribute_))
    return -1;
  const int map = NewMap(call.width, call.height);
  twImageImpl* image = ImageOf(map);
  if (!image)
    return -1;
  // Mode 2 draws layer 474 alone over the full map, without tile scale or offset, while mode 3
  // assembles all vertex UV layers. On failure the new map is deleted, so no unused image stays
  // behind.
  if (mode == 2) {
    if (!call.vertices->HasAttribute(kFirstUVLayer) || !DrawLayerTile(call, *image, 2, kFirstUVLayer, 0)) {
      app_->GetDataBaseMgr()->Get2DImageMgr()->DeleteObject(map, false);
      return -1;
    }
  } else if (!DrawAtlas(call, map, mode)) {
    app_->GetDataBaseMgr()->Get2DImageMgr()->DeleteObject(map, false);
    return -1;
  }
  Bind(map, {{call.vertices, kFirstUVLayer}}, true);
  return map;
}

// Mode 4 draws into set A's layout and mode 5 into set B's. The colours come from the vertices but
// the positions from the corners, so a vertex shared by two faces can land in two places on the
// map.
int twMeshMapMaker::CornerColours(Call& call, int mode)
{
  using namespace twMeshMapMakerDetail;
  UVSource uv;
  if (!CornerUVs(call, mode == 4, &uv) || !call.vertices->HasAttribute(colorAttribute_))
    return -1;
  const int map = NewMap(call.width, call.height);
  twImageImpl* image = ImageOf(map);
  if (!image)
    return -1;
  twPointSet& vertices = *call.vertices;
  const int colours = colorAttribute_;
  DrawFaces(call, *image, mode, kPixelColour, uv, ColourValues(vertices, colours), call.maxUVLength);
  Bind(map, {{uv.points, uv.uvAttribute}}, true);
  return map;
}

// Redraws a texture seen through set A's coordinates into another layout: vertex layer 474 in mode
// 6, set B in mode 8. Set A supplies s and t for reading, and the other UVs say where to draw.
int twMeshMapMaker::CarriedTexture(Call& call, int mode)
{
  using namespace twMeshMapMakerDetail;
  tw2DImageMgr* images = app_->GetDataBaseMgr()->Get2DImageMgr();
  twPointSet* setA = call.setA;
  if (!setA || !setA->HasAttribute(kSetAUVs) || !call.faces->HasAttribute(kSetACorners))
    return -1;
  if (mode == 6 && !call.vertices->HasAttribute(kFirstUVLayer))
    return -1;
  if (mode == 8 && (!call.setB || !call.setB->HasAttribute(kSetBUVs) || !call.faces->HasAttribute(kSetBCorners)))
    return -1;
  // The source is looked for on set A first and then in the appearance's slot 0. Mode 8 finally
  // tries the first selected image, which it also attaches to set A.
  int source = setA->GetLayerTextureId(kSetAUVs);
  if (source == -1 || !images->HasImage(source)) {
    twAppearance* appearance = call.mesh->GetAppearance();
    source = appearance ? appearance->GetTextureId(0) : -1;
  }
  if ((source == -1 || !images->HasImage(source)) && mode == 8) {
    const std::list<int>* selection = images->GetSelectionList();
    source = selection && !selection->empty() ? selection->front() : -1;
    if (source != -1 && images->HasImage(source))
      setA->SetLayerTextureId(kSetAUVs, source);
  }
  if (source == -1 || !images->HasImage(source))
    return -1;
  const int map = NewMap(call.width, call.height);
  twImageImpl* image = ImageOf(map);
  if (!image)
    return -1;
  // Marks the source as held. It may be the very image that Bind displaces from layer 474, and it
  // must not be deleted for that.
  sources_.insert(source);
  call.context->SetSourceImage(source);
  twTriSet& faces = *call.faces;
  // Mode 8 passes a limit of 0, so long faces are kept, whereas mode 6 applies the caller's limit.
  // A face with a missing corner coordinate in set A is skipped.
  DrawFaces(call, *image, mode, kPixelCopy,
            mode == 6 ? UVSource{call.vertices, kFirstUVLayer, -1, -1}
                      : UVSource{call.setB, kSetBUVs, kSetBCorners, -1},
            [&faces, setA](int face, const int*, twRasterVertex* out) {
              const twLong3* indices = faces.GetValueLong3(kSetACorners, face);
              if (!indices)
                return false;
              for (int k = 0; k < 3; ++k) {
                float s = 0.0f, t = 0.0f;
                if (!ReadUV(*setA, kSetAUVs, (*indices)[k], &s, &t))
                  return false;
                out[k].s = WrapUnit(s);
                out[k].t = WrapUnit(t);
              }
              return true;
            },
            mode == 8 ? 0.0f : call.maxUVLength);
  call.context->SetSourceImage(-1);
  if (mode == 6) {
    FillHoles(map);
    Bind(map, {{call.vertices, kFirstUVLayer}}, true);
  } else {
    // Unlike mode 6, the image formerly on set B is neither released nor listed in replaced_.
    Bind(map, {{call.setB, kSetBUVs}}, false);
  }
  return map;
}

int twMeshMapMaker::LayerBlend(Call& call, int mode)
{
  using namespace twMeshMapMakerDetail;
  std::vector<int> layers;
  if (mode == 12 || mode == 13 || mode == 14) {
    // Modes 12 to 14 blend one layer, whose number comes from an application flag. Number 1 is
    // attribute 353 and 60 is 412; a number outside that span leaves the list empty, and the
    // result is -1.
    const int layer = app_->GetLongFlag(kCurrentLayerFlag);
    if (layer < 0)
      return -1;
    const int id = layer + kLayerBase;
    if (id >= kFirstColourLayer && id <= kLastColourLayer && call.vertices->HasAttribute(id))
      layers.push_back(id);
  } else {
    layers = layers_;
  }
  // Only layers whose image exists and has pixels are drawn.
  std::vector<int> drawn;
  for (int id : layers) {
    twImageImpl* source = ImageOf(call.vertices->GetLayerTextureId(id));
    if (source && !source->IsEmpty() && source->GetWidth() > 0)
      drawn.push_back(id);
  }
  if (drawn.empty())
    return -1;
  // DrawBlendLayers walks layers_, so the filtered list has to be stored before either drawing
  // path starts.
  layers_ = drawn;

  if (mode == 9 || mode == 12)
    return AtlasMap(call, mode);

  UVSource uv;
  if (!CornerUVs(call, mode == 10 || mode == 13, &uv))
    return -1;
  const int map = NewMap(call.width, call.height);
  twImageImpl* image = ImageOf(map);
  if (!image)
    return -1;
  DrawBlendLayers(call, *image, mode, uv);
  image->FreeFloatLayer(0);
  // The single-layer modes 13 and 14 leave the mesh's textures alone and just return the map.
  if (mode == 10 || mode == 11)
    Bind(map, {{uv.points, uv.uvAttribute}}, true);
  return map;
}

// Needs vertex normals in slot 0. No layer is rebound, so the caller receives the map as a
// separate image.
int twMeshMapMaker::Normals(Call& call, int mode)
{
  using namespace twMeshMapMakerDetail;
  if (!call.vertices->HasNormals(0))
    return -1;
  if (mode == 16)
    return AtlasMap(call, mode);
  UVSource uv;
  if (!CornerUVs(call, mode == 17, &uv))
    return -1;
  const int map = NewMap(call.width, call.height);
  twImageImpl* image = ImageOf(map);
  if (!image)
    return -1;
  DrawFaces(call, *image, mode, kPixelColour, uv, NormalValues(*call.vertices), call.maxUVLength);
  FillHoles(map);
  return map;
}

int twMeshMapMaker::Displacement(Call& call, int mode)
{
  using namespace twMeshMapMakerDetail;
  if (!call.vertices->HasAttribute(kDisplacement))
    return -1;
  UVSource uv;
  // Mode 25 uses set A whatever the UV kind. The other mode uses set A for kind 3 and set B for
  // the rest.
  if (!CornerUVs(call, mode == 25 || call.uvKind == 3, &uv))
    return -1;
  const int map = NewMap(call.width, call.height);
  twImageImpl* image = ImageOf(map);
  if (!image)
    return -1;
  // The image stores floats, so displacements go in unscaled and keep their sign. Pixels outside
  // the faces read 0, the same as a vertex without displacement.
  image->SetFloatMode(true);
  image->FillFloat(0.0f);
  twPointSet& vertices = *call.vertices;
  DrawFaces(call, *image, mode, kPixelValue, uv,
            [&vertices](int, const int* vertex, twRasterVertex* out) {
              for (int k = 0; k < 3; ++k)
                out[k].w = vertices.GetValueFloat(kDisplacement, vertex[k]);
              return true;
            },
            mode == 25 ? kShortUVLimit : call.maxUVLength);
  return map;
}

int twMeshMapMaker::Outline(Call& call, int mode)
{
  using namespace twMeshMapMakerDetail;
  UVSource uv;
  if (mode == 50) {
    if (!call.vertices->HasAttribute(kFirstUVLayer))
      return -1;
    // Mask bit 0 is the one DrawAtlas uses for layer 474, so both select the same faces.
    uv = {call.vertices, kFirstUVLayer, -1, 0};
  } else if (!CornerUVs(call, mode == 51, &uv)) {
    return -1;
  }
  const int map = NewMap(call.width, call.height);
  twImageImpl* image = ImageOf(map);
  if (!image)
    return -1;
  // Outlines need positions only, hence a callback that sets no values. The length limit applies
  // to vertex UVs, and corner sets are drawn without one.
  DrawFaces(call, *image, mode, kPixelOutline, uv, [](int, const int*, twRasterVertex*) { return true; },
            mode == 50 ? call.maxUVLength : 0.0f);
  return map;
}

// --- Atlas --------------------------------------------------------------------------------------

void twMeshMapMaker::DrawBlendLayers(Call& call, twImageImpl& image, int mode, const UVSource& uv)
{
  using namespace twMeshMapMakerDetail;
  // Every drawn colour layer through its own coordinates, weighted per
  // vertex, accumulated in float layer 0.
  image.AllocFloatLayer(0);
  twPointSet& vertices = *call.vertices;
  // The layers add up in the float layer, so it is allocated once before the loop. Recording each
  // source keeps a later Bind from deleting an image that was just blended.
  for (int id : layers_) {
    const int source = vertices.GetLayerTextureId(id);
    sources_.insert(source);
    call.context->SetSourceImage(source);
    const bool weighted = vertices.HasAttribute(id + kLayerWeightOffset);
    DrawFaces(call, image, mode, kPixelBlend, uv, LayerValues(vertices, id, weighted), call.maxUVLength);
  }
  call.context->SetSourceImage(-1);
}

// Serves the blends and normals drawn through vertex layers. It owns the map until it succeeds and
// deletes it if the mesh has no UV layer. Holes are filled once, on the assembled map.
int twMeshMapMaker::AtlasMap(Call& call, int mode)
{
  const int map = NewMap(call.width, call.height);
  if (!ImageOf(map))
    return -1;
  if (!DrawAtlas(call, map, mode)) {
    app_->GetDataBaseMgr()->Get2DImageMgr()->DeleteObject(map, false);
    return -1;
  }
  FillHoles(map);
  return map;
}

// Fills the UV source only if the point set, its coordinates and the faces' corner indices all
// exist. The last value, -1, switches the face mask off.
bool twMeshMapMaker::CornerUVs(const Call& call, bool setA, UVSource* uv)
{
  using namespace twMeshMapMakerDetail;
  twPointSet* set = setA ? call.setA : call.setB;
  const int uvAttribute = setA ? kSetAUVs : kSetBUVs;
  const int corners = setA ? kSetACorners : kSetBCorners;
  if (!set || !set->HasAttribute(uvAttribute) || !call.faces->HasAttribute(corners))
    return false;
  *uv = {set, uvAttribute, corners, -1};
  return true;
}

bool twMeshMapMaker::DrawLayerTile(Call& call, twImageImpl& tile, int mode, int uvAttribute, int maskBit)
{
  using namespace twMeshMapMakerDetail;
  twPointSet& vertices = *call.vertices;
  const UVSource uv{call.vertices, uvAttribute, -1, maskBit};
  if (mode == 2 || mode == 3) {
    const int colours = colorAttribute_;
    DrawFaces(call, tile, 2, kPixelColour, uv,
              ColourValues(vertices, colours),
              call.maxUVLength);
    // Colour tiles are filled one by one before they are pasted, because VertexColours does not
    // fill the assembled map as AtlasMap does.
    FillHoles(tile.GetIndex());
    return true;
  }
  if (mode == 16) {
    DrawFaces(call, tile, 16, kPixelColour, uv,
              NormalValues(vertices),
              call.maxUVLength);
    return true;
  }
  DrawBlendLayers(call, tile, mode, uv);
  if (mode == 12)
    for (int y = 0; y < tile.GetHeight(); ++y)
      for (int x = 0; x < tile.GetWidth(); ++x) {
        uint32_t word = 0;
        tile.GetPixelRGBA(&word, x, y, false);
        // The accumulated weight becomes the top byte of the pixel and the lower 24 bits stay. A
        // weight of 0.5 gives 127, and sums above 1 stop at 255.
        const float alpha = std::clamp(std::trunc(255.0f * tile.GetLayerValue(0, x, y)), 0.0f, 255.0f);
        tile.SetPixel32(x, y, (word & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24));
      }
  return true;
}

// Draws each vertex UV layer as a tile and pastes it at the layer's place in the map. It returns
// false only if the mesh has no such layer; a tile that cannot be created leaves its part of the
// map empty.
bool twMeshMapMaker::DrawAtlas(Call& call, int map, int mode)
{
  using namespace twMeshMapMakerDetail;
  tw2DImageMgr* images = app_->GetDataBaseMgr()->Get2DImageMgr();
  twPointSet& vertices = *call.vertices;
  std::vector<Binding> layerTargets;
  bool any = false;
  bool drawnAny = false;
  for (int id = kFirstUVLayer; id <= kLastUVLayer; ++id) {
    if (!vertices.HasAttribute(id))
      continue;
    any = true;
    const int k = id - kFirstUVLayer;
    TagSeamFaces(id);
    const float* scale = vertices.GetLayerScale(id);
    const float* offset = vertices.GetLayerOffset(id);
    // On a map 1024 wide, a scale of 0.5 and an offset of 0.5 give a tile 512 pixels wide that
    // starts at column 512. Fractions are cut off.
    const int tileWidth = static_cast<int>(std::trunc(float(call.width) * scale[0]));
    const int tileHeight = static_cast<int>(std::trunc(float(call.height) * scale[1]));
    const int originX = static_cast<int>(std::trunc(float(call.width) * offset[0]));
    const int originY = static_cast<int>(std::trunc(float(call.height) * offset[1]));
    // A colour or normal tile that covers the whole map, drawn first, is
    // drawn straight into the map: pasting it onto the empty map would
    // copy every pixel as drawn.
    twImageImpl* whole = ImageOf(map);
    if (!drawnAny && (mode == 2 || mode == 3 || mode == 16) && whole && tileWidth == whole->GetWidth() &&
        tileHeight == whole->GetHeight() && originX == 0 && originY == 0) {
      // Set here as well, so that a later tile of full size is pasted over this one and not drawn
      // directly into a map that already has content.
      drawnAny = true;
      DrawLayerTile(call, *whole, mode, id, k);
      continue;
    }
    const int tileId = NewMap(tileWidth, tileHeight);
    twImageImpl* tile = ImageOf(tileId);
    if (!tile)
      continue;
    drawnAny = true;
    DrawLayerTile(call, *tile, mode, id, k);
    images->PasteImage(false, tileId, map, originX, originY);
    // Deleted straight after pasting, so no more than one tile exists at a time.
    images->DeleteObject(tileId, false);
    if (mode == 9 || mode == 12)
      layerTargets.push_back({call.vertices, id});
  }
  if (!any)
    return false;
  // Binding waits until all tiles are in the map, and covers only the layers that were drawn. Mode
  // 9 releases the images it replaces, while mode 12 leaves them in place.
  if (!layerTargets.empty())
    Bind(map, layerTargets, mode == 9);
  return true;
}
