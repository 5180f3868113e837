// Set-up and emitters of the filled-face functors.  Begin of a derived
// functor runs one of the three colour set-ups, which decide per mesh what
// the faces need (positions, vertex or face colours, UVs and their
// corner indices, layer masks, the face colours C0..C3 and whether a
// texture is bound); Apply then only looks up and emits.
//
// Tints: a selected or locked face drawn in its own colour is pushed
// towards red (selected), blue (locked) or magenta (both); a channel
// already near full is lowered by 35 instead of raised, so the tint stays
// visible on white.

#include "theTriMeshShaderBaseFaceFunc.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twAlignmentField.h"
#include "twAttributeIds.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twImage.h"
#include "twLine3.h"
#include "twMeshMaterials.h"
#include "twPointSet.h"
#include "twRenderCodes.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twVec3.h"
#include "twVec4.h"
#include "twViewFlags.h"
#include "twXformf.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Vertex attributes.
constexpr int kSecondVertexColours = 34;
// Base of a run of attribute ids: layer n of the first kind of vertex UVs is looked up under 352 +
// n, so layer 3 is 355.
constexpr int kLayerUVsA = 352;
// Layers of the second kind count from here in the same way; their scale and offset are read under
// the same id as their wrap.
constexpr int kLayerUVsB = 474;
// Face attributes.
constexpr int kFaceColourIndex = 4;
// One 64-bit word per face, with bit n set when the face belongs to layer n.
constexpr int kFaceLayerMasks = 8;
// Four colour bytes per face, packed into one int32_t.
constexpr int kFaceColours = 32;
// Face element flag bit of faces whose texture coordinates wrap.
constexpr int kWrapBit = 5;

// Colour slots are numbered as FaceClass returns them: 0 selected and locked, 1 selected, 2
// locked, 3 neither. These three serve slots 0 to 2 where the application's colours are not used.
constexpr float kSelectedAndLocked[4] = {1, 0, 1, 1};
constexpr float kSelected[4] = {1, 0, 0, 1};
constexpr float kLocked[4] = {0, 0, 1, 1};
constexpr float kTag0[4] = {0.5f, 0, 0.5f, 0.5f};
constexpr float kTag1[4] = {0, 0.5f, 0, 0.5f};
// For a face that is in several layers and so has no single layer colour to show.
constexpr float kLayerMix[4] = {1, 1, 0, 1};
// Multiplies all four channels, alpha included, of a face outside the current layer.
constexpr float kDim = 0.3f;

// GL's own material, for a mesh without an appearance.
constexpr float kDefaultAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
constexpr float kDefaultDiffuse[4] = {0.8f, 0.8f, 0.8f, 1};

// Near-full channels are lowered, the others left: see the file note.
constexpr int kFullByte = 220;
// A byte is lowered only when above 220, so the smallest result is 221 - 35 = 186 and the
// subtraction cannot wrap below zero.
constexpr int kTintByte = 35;
// The same limits on the 0 to 1 scale, so that byte and float colours tint alike.
constexpr float kFullFloat = 220.0f / 255.0f;
constexpr float kTintFloat = 35.0f / 255.0f;

// Layers outside 0 to 63 give an empty mask, since shifting by a negative count or by 64 and more
// is undefined; a face mask tested against 0 matches nothing. Layer 5 gives 32.
uint64_t LayerBit(int layer) { return layer >= 0 && layer < 64 ? uint64_t(1) << layer : 0; }

void Copy4(float out[4], const float in[4]) { std::memcpy(out, in, 4 * sizeof(float)); }

// One rule for byte and float colours: full is the channel's top value.
template <class T>
void Tint(T c[4], bool selected, bool locked, T full, T nearFull, T tint)
{
  // Byte arithmetic is promoted to int, hence the cast back to T. A channel at or below the limit
  // stays as it is.
  auto lower = [&](T& x) {
    if (x > nearFull)
      x = static_cast<T>(x - tint);
  };
  // White bytes (255, 255, 255) become (255, 220, 255) when selected and locked, (255, 220, 220)
  // when selected and (220, 220, 255) when locked. Alpha is not touched.
  if (selected && locked) {
    c[0] = full;
    lower(c[1]);
    c[2] = full;
  }
  else if (selected) {
    c[0] = full;
    lower(c[1]);
    lower(c[2]);
  }
  else if (locked) {
    lower(c[0]);
    lower(c[1]);
    c[2] = full;
  }
}

void TintBytes(uint8_t c[4], bool selected, bool locked)
{
  // T is given explicitly because the limits are ints, and deducing it from both them and the byte
  // array would conflict.
  Tint<uint8_t>(c, selected, locked, 255, kFullByte, kTintByte);
}

void TintFloats(float c[4], bool selected, bool locked) { Tint(c, selected, locked, 1.0f, kFullFloat, kTintFloat); }

// The borders count as inside, so a coordinate of exactly 1 passes; a NaN fails its comparison and
// counts as outside.
bool InUnitSquare(const twVec2f& uv) { return uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1; }

}  // namespace

theTriMeshShaderBaseFaceFunc::theTriMeshShaderBaseFaceFunc(int geometrySource, GLenum polygonFace, bool smooth,
                                                           bool showSelection)
    : smooth_(smooth), polygonFace_(polygonFace), showSelection_(showSelection), geometrySource_(geometrySource)
{
}

// --- Application and appearance -------------------------------------------------------------------

bool theTriMeshShaderBaseFaceFunc::BoolFlag(int id) const { return app && app->GetBooleanFlag(id); }
// Without an application a colour mode reads as 0, which takes the default case of the set-ups,
// and a layer flag names layer 0.
int theTriMeshShaderBaseFaceFunc::LongFlag(int id) const { return app ? app->GetLongFlag(id) : 0; }
float theTriMeshShaderBaseFaceFunc::FloatFlag(int id) const { return app ? app->GetFloatFlag(id) : 0.0f; }
// Relies on displayMgr_, so TakeManagers must have run for the current mesh; -1 stands for no
// display manager.
int theTriMeshShaderBaseFaceFunc::ActiveView() const { return displayMgr_ ? displayMgr_->GetActiveView() : -1; }

int theTriMeshShaderBaseFaceFunc::AlignmentTag() const
{
  // The cast gives null both for a null mesh and for a mesh of another type; the resulting -1 is a
  // tag that TagColors refuses.
  auto* field = dynamic_cast<twAlignmentField*>(mesh);
  return field ? field->GetTag() : -1;
}

// Side 0 serves the front faces and side 1 the back ones; without an appearance both sides share
// one default.
const float* theTriMeshShaderBaseFaceFunc::Ambient(int side) const
{
  return appearance_ ? appearance_->GetAmbient(side) : kDefaultAmbient;
}
const float* theTriMeshShaderBaseFaceFunc::Diffuse(int side) const
{
  return appearance_ ? appearance_->GetDiffuse(side) : kDefaultDiffuse;
}
int theTriMeshShaderBaseFaceFunc::TextureSlot(int slot) const
{
  return appearance_ ? appearance_->GetTextureId(slot) : -1;
}

// Refuses the unset id -1 before asking the manager, so callers need not test for it. It does not
// touch textureBound_: a caller that relies on the outcome has to store it.
bool theTriMeshShaderBaseFaceFunc::BindImage(int imageId)
{
  return imageId != -1 && imageMgr_ && imageMgr_->BindImageTexture(ActiveView(), imageId);
}

// --- Texture operations ---------------------------------------------------------------------------

bool theTriMeshShaderBaseFaceFunc::BindTexture()
{
  // A texture is of no use without coordinates, so a set-up must store texCoords_ before it calls
  // this.
  if (!texCoords_)
    return false;
  // The built-in texture, when shown, takes precedence over the image the set-up chose and
  // replaces imageId_.
  if (BoolFlag(twViewFlag::kBuiltInTextureShown))
    return BindBuiltInTexture();
  textureBound_ = false;
  // An unset image falls back first to the appearance's slot 0, then to the first image of the
  // image manager's selection.
  if (imageId_ == -1) {
    imageId_ = TextureSlot(0);
    if (imageId_ == -1 && imageMgr_)
      if (const std::list<int>* selected = imageMgr_->GetSelectionList(); selected && !selected->empty())
        imageId_ = selected->front();
  }
  if (imageId_ == -1)
    return false;
  textureBound_ = BindImage(imageId_);
  // An image that fails to bind gets one more try with the appearance's slot 0, unless that was
  // the one that failed. If image 7 fails and slot 0 holds 3, imageId_ becomes 3.
  if (!textureBound_ && TextureSlot(0) != imageId_) {
    imageId_ = TextureSlot(0);
    textureBound_ = BindImage(imageId_);
  }
  return textureBound_;
}

// Asks for no texture coordinates, because reflection mapping binds this texture and computes its
// coordinates itself.
bool theTriMeshShaderBaseFaceFunc::BindBuiltInTexture()
{
  imageId_ = LongFlag(twViewFlag::kBuiltInTexture);
  textureBound_ = imageMgr_ && imageMgr_->BindBuiltInTexture(ActiveView(), imageId_);
  return textureBound_;
}

// The result tells whether coordinates were found, not whether a texture was bound, so the search
// in SetupTextureSource stops at the first source with UVs even when its image cannot be bound.
bool theTriMeshShaderBaseFaceFunc::SetupCornerUVSet(bool second)
{
  wrapMode_ = 0;
  // A mask left by another source would send a set without a corner table to the layered emitters.
  vertexLayerMask_ = nullptr;
  twPointSet* set = nullptr;
  twVec2f* uv = nullptr;
  int* corners = nullptr;
  // The mesh returns the set's image id and hands out the arrays through the pointers, which start
  // as null so that an array not supplied reads as absent.
  imageId_ = !mesh   ? -1
             : second ? mesh->GetCornerUVSet2(&set, &uv, &corners)
                      : mesh->GetCornerUVSet(&set, &uv, &corners);
  texCoords_ = uv;
  // Without a corner table the second set pairs its points with the
  // vertices; UVAt keeps vertices beyond it at (0, 0).
  cornerUVIndex_ = uv ? corners : nullptr;
  uvPointSet_ = uv ? set : nullptr;
  // This is the bound UVAt checks. Without the point set the length is unknown, so a count of 0
  // turns each lookup into (0, 0).
  uvCount_ = uv && set ? set->GetNumElements() : 0;
  // Has to follow the assignments above: BindTexture gives up without texCoords_ and starts its
  // search from imageId_.
  BindTexture();
  return texCoords_ != nullptr;
}

bool theTriMeshShaderBaseFaceFunc::SetupCornerUVSetA() { return SetupCornerUVSet(false); }
bool theTriMeshShaderBaseFaceFunc::SetupCornerUVSetB() { return SetupCornerUVSet(true); }

// Slots 4 to 7 of wrap_ take the layer's range as stored, and slots 2 and 3 its width and height,
// which WrapFix uses as periods. A range of (0, 0, 1, 2) gives the periods 1 and 2. Slots 0 and 1,
// the thresholds, are left alone.
void theTriMeshShaderBaseFaceFunc::ReadLayerWrap(int id)
{
  wrapMode_ = vertexSet->GetLayerValue(id);
  const std::array<float, 4> rect = vertexSet->GetLayerRange(id);
  std::copy(rect.begin(), rect.end(), wrap_ + 4);
  wrap_[2] = rect[2] - rect[0];
  wrap_[3] = rect[3] - rect[1];
}

bool theTriMeshShaderBaseFaceFunc::SetupVertexUVLayerA()
{
  const int layer = LongFlag(twViewFlag::kUVLayerA);
  // A negative flag means no layer is chosen; nothing has been changed yet, and an automatic
  // search moves on to the next source.
  if (layer < 0)
    return false;
  twVec2f* uv = nullptr;
  void* inLayer = nullptr;
  int image = mesh ? mesh->GetVertexUVLayer(layer, &uv, &inLayer) : -1;
  texCoords_ = uv;
  cornerUVIndex_ = nullptr;
  uvPointSet_ = nullptr;
  // These UVs are stored one per vertex, so the vertex count bounds them and the vertex number is
  // the index.
  uvCount_ = uv && vertexSet ? vertexSet->GetNumElements() : 0;
  // One byte per vertex, nonzero for a vertex in the layer; TexLayer tests it at the three corners
  // of a face.
  vertexLayerMask_ = uv ? static_cast<const uint8_t*>(inLayer) : nullptr;
  if (uv)
    ReadLayerWrap(kLayerUVsA + layer);
  if (image == -1 && layer == 0)
    image = TextureSlot(0);
  imageId_ = image;
  BindImage(image);
  BindTexture();
  return texCoords_ != nullptr;
}

bool theTriMeshShaderBaseFaceFunc::SetupVertexUVLayerB()
{
  const int layer = LongFlag(twViewFlag::kUVLayerB);
  if (layer < 0)
    return false;
  // SelectLayerFaceColor and LayerMosaic test a face's mask against this bit.
  layerBit_ = LayerBit(layer);
  twVec2f* uv = nullptr;
  const int image = mesh ? mesh->GetVertexUVLayer2(layer, &uv, nullptr) : -1;
  texCoords_ = uv;
  cornerUVIndex_ = nullptr;
  vertexLayerMask_ = nullptr;
  uvPointSet_ = nullptr;
  uvCount_ = uv && vertexSet ? vertexSet->GetNumElements() : 0;
  if (uv) {
    const int id = kLayerUVsB + layer;
    currentLayer_ = layer;
    // The masks are fetched only along with UVs. When they are present, EmitFilledFace chooses the
    // clamped emitters for a textured mesh and LayerMosaic for an untextured one.
    faceLayerMasks_ = faceSet ? static_cast<const uint64_t*>(faceSet->GetAttributeData(kFaceLayerMasks)) : nullptr;
    const float* scale = vertexSet->GetLayerScale(id);
    const float* offset = vertexSet->GetLayerOffset(id);
    uvScale_[0] = scale[0], uvScale_[1] = scale[1];
    uvOffset_[0] = offset[0], uvOffset_[1] = offset[1];
    // The exact comparison merely spares AdjustUVs the work of an identity map. With scale 2 and
    // offset 0.5, a u of 0.25 becomes 1.0.
    uvTransformOn_ = uvScale_[0] != 1 || uvScale_[1] != 1 || uvOffset_[0] != 0 || uvOffset_[1] != 0;
    ReadLayerWrap(id);
  }
  imageId_ = image;
  BindTexture();
  return texCoords_ != nullptr;
}

// --- Per-mesh preparation ---------------------------------------------------------------------------

void theTriMeshShaderBaseFaceFunc::ReadObjectTransform()
{
  twXformf transform;
  if (mesh)
    mesh->GetTransform(transform.m, geometrySource_);
  std::memcpy(objectTransform_, transform.m, sizeof(objectTransform_));
  // Lets BeginFaces leave out the multiplication; the matrix is still pushed, so that EndFaces can
  // pop it in either case.
  transformIsIdentity_ = transform.IsIdentity();
}

// The image manager is reached through the database manager, so the order matters. Any of the
// three may end up null, and the code that uses them tests for that.
void theTriMeshShaderBaseFaceFunc::TakeManagers()
{
  databaseMgr_ = app ? app->GetDataBaseMgr() : nullptr;
  displayMgr_ = app ? app->GetDisplayMgr() : nullptr;
  imageMgr_ = databaseMgr_ ? databaseMgr_->Get2DImageMgr() : nullptr;
}

// EmitFilledFace chooses its emitter by which of these arrays are set, so null means that a source
// is not in use. A pointer kept from another mesh would be indexed with the wrong face and vertex
// numbers.
void theTriMeshShaderBaseFaceFunc::ClearColourArrays()
{
  vertexColors_ = nullptr;
  faceColors_ = nullptr;
  faceColorIndex_ = nullptr;
  texCoords_ = nullptr;
  uvCount_ = 0;
  uvPointSet_ = nullptr;
  vertexLayerMask_ = nullptr;
  cornerUVIndex_ = nullptr;
  faceLayerMasks_ = nullptr;
}

// Has to come first in a colour set-up: the later steps use the managers and the appearance found
// here, and write their results into the fields cleared here.
void theTriMeshShaderBaseFaceFunc::Prepare()
{
  TakeManagers();
  appearance_ = mesh ? mesh->GetAppearance() : nullptr;
  ClearColourArrays();
  reflectionMapping_ = false;
  textureBound_ = false;
  currentLayer_ = -1;
  // What the texture and layer set-ups read or decide belongs to one mesh:
  // the next mesh of the walk must not inherit a wrap, transform or image.
  imageId_ = -1;
  wrapMode_ = 0;
  // The thresholds in slots 0 and 1 stay, since no layer set-up writes them.
  std::fill(wrap_ + 2, wrap_ + 8, 0.0f);
  uvTransformOn_ = false;
  uvScale_[0] = uvScale_[1] = 1;
  uvOffset_[0] = uvOffset_[1] = 0;
  layerBit_ = 0;
  dimOtherLayers_ = false;
  // These go into the cache key, where values left from another mesh would tie this mesh's drawing
  // to it.
  constrainingMeshId_ = -1;
  constrainingMesh_ = nullptr;
  constrainingVertexSet_ = nullptr;
  ReadObjectTransform();
}

void theTriMeshShaderBaseFaceFunc::SelectGeometry()
{
  positions_ = nullptr;
  hasNormals_ = false;
  normalKind_ = 0;
  // The UV layouts draw no 3-D positions and leave here with positions_ null; HasGeometry judges
  // them by their UV data instead.
  if (!vertexSet || (geometrySource_ != 0 && geometrySource_ != 1))
    return;
  // The source number doubles as the kind of normal, so positions and normals of the same geometry
  // are used together.
  normalKind_ = geometrySource_;
  positions_ = static_cast<const float*>(
      vertexSet->GetAttributeData(geometrySource_ == 0 ? twVertexAttr::kPositions : twRenderCode::kSecondPositions));
  hasNormals_ = vertexSet->HasNormals(normalKind_);
}

// --- Colours ------------------------------------------------------------------------------------------

void theTriMeshShaderBaseFaceFunc::LightTwoSided() { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1); }

void theTriMeshShaderBaseFaceFunc::Materials() { twMeshMaterials::Apply(app, polygonFace_, appearance_); }

void theTriMeshShaderBaseFaceFunc::ShadingAndMaterials()
{
  glShadeModel(smooth_ ? GL_SMOOTH : GL_FLAT);
  Materials();
  glEnable(GL_COLOR_MATERIAL);
  // Makes the current colour stand for the ambient and diffuse material of the drawn side, so the
  // emitters can colour lit faces with colour calls alone.
  glColorMaterial(polygonFace_, GL_AMBIENT_AND_DIFFUSE);
}

// Fills the slots that FaceClass picks from. The selection and lock colours are the application's,
// with red and a pale blue when there is none, while the combined state has a fixed magenta.
void theTriMeshShaderBaseFaceFunc::SetSideColors(const float diffuse[4])
{
  Copy4(faceColors4_[0], kSelectedAndLocked);
  const twVec4f selected = app ? app->GetVec4fFlag(twViewFlag::kMeshSelectionColour) : twVec4f(1, 0, 0, 1);
  const twVec4f locked = app ? app->GetVec4fFlag(twViewFlag::kMeshLockColour) : twVec4f(0.7f, 0.7f, 1, 1);
  const float c1[4] = {selected.x, selected.y, selected.z, selected.w};
  const float c2[4] = {locked.x, locked.y, locked.z, locked.w};
  Copy4(faceColors4_[1], c1);
  Copy4(faceColors4_[2], c2);
  Copy4(faceColors4_[3], diffuse);
}

void theTriMeshShaderBaseFaceFunc::SideColors()
{
  if (polygonFace_ == GL_FRONT_AND_BACK)
    LightTwoSided();
  // Only a drawing of back faces alone takes the diffuse colour of side 1; two-sided drawing uses
  // the front's.
  SetSideColors(Diffuse(polygonFace_ == GL_BACK ? 1 : 0));
}

// Returns false without writing anything for a tag other than 0 and 1, so callers use it as the
// test and then go on to their own colours. Selection and lock have fixed colours here, not the
// application's.
bool theTriMeshShaderBaseFaceFunc::TagColors(int tag)
{
  if (tag != 0 && tag != 1)
    return false;
  Copy4(faceColors4_[0], kSelectedAndLocked);
  Copy4(faceColors4_[1], kSelected);
  Copy4(faceColors4_[2], kLocked);
  Copy4(faceColors4_[3], tag == 0 ? kTag0 : kTag1);
  return true;
}

void theTriMeshShaderBaseFaceFunc::DefaultColors()
{
  // Tags colour the front faces only; back and two-sided drawing use the side colours whatever the
  // tag is.
  if (polygonFace_ == GL_FRONT && TagColors(AlignmentTag()))
    return;
  SideColors();
}

void theTriMeshShaderBaseFaceFunc::CommonColors()
{
  glEnable(GL_COLOR_MATERIAL);
  switch (polygonFace_) {
    case GL_FRONT: {
      const int tag = AlignmentTag();
      if (tag == 0 || tag == 1) {
        TagColors(tag);
        // A textured mesh shows its diffuse colour in slot 3 instead of the tag's; slots 0 to 2
        // stay as TagColors set them.
        if (textureBound_ && texCoords_) {
          glMaterialfv(GL_FRONT, GL_AMBIENT, Ambient(0));
          glMaterialfv(GL_FRONT, GL_DIFFUSE, Diffuse(0));
          Copy4(faceColors4_[3], Diffuse(0));
        }
        else {
          glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, faceColors4_[3]);
        }
      }
      else {
        glMaterialfv(GL_FRONT, GL_AMBIENT, Ambient(0));
        glMaterialfv(GL_FRONT, GL_DIFFUSE, Diffuse(0));
        SideColors();
      }
      break;
    }
    case GL_BACK:
      glMaterialfv(GL_BACK, GL_AMBIENT, Ambient(1));
      glMaterialfv(GL_BACK, GL_DIFFUSE, Diffuse(1));
      SideColors();
      break;
    case GL_FRONT_AND_BACK:
      LightTwoSided();
      glMaterialfv(GL_FRONT, GL_AMBIENT, Ambient(0));
      glMaterialfv(GL_FRONT, GL_DIFFUSE, Diffuse(0));
      glMaterialfv(GL_BACK, GL_AMBIENT, Ambient(1));
      glMaterialfv(GL_BACK, GL_DIFFUSE, Diffuse(1));
      SideColors();
      break;
    default:
      SideColors();
      break;
  }
}

// Differs from CommonColors for front faces only: a tagged mesh keeps its tag colour here even
// when a texture is bound.
void theTriMeshShaderBaseFaceFunc::AlignmentColors()
{
  glEnable(GL_COLOR_MATERIAL);
  if (polygonFace_ != GL_FRONT) {
    CommonColors();
    return;
  }
  if (TagColors(AlignmentTag())) {
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, faceColors4_[3]);
  }
  else {
    glMaterialfv(GL_FRONT, GL_AMBIENT, Ambient(0));
    glMaterialfv(GL_FRONT, GL_DIFFUSE, Diffuse(0));
    SideColors();
  }
}

bool theTriMeshShaderBaseFaceFunc::SetupTextureSource(int subMode)
{
  // Sub-modes 2 to 5 name one source. Any other value tries the sources in the order below and
  // stops at the first that has UVs, so the second corner set wins over the first, and corner sets
  // win over vertex layers.
  switch (subMode) {
    case 2: return SetupCornerUVSetA();
    case 3: return SetupCornerUVSetB();
    case 4: return SetupVertexUVLayerA();
    case 5: return SetupVertexUVLayerB();
    default:
      return SetupCornerUVSetB() || SetupCornerUVSetA() || SetupVertexUVLayerA() || SetupVertexUVLayerB();
  }
}

// colorState_ records which slot is GL's current colour, so the two are set together; otherwise
// SelectFaceColor could skip a colour that was never sent. Slot 3 must be filled before the call.
void theTriMeshShaderBaseFaceFunc::SendStartColor()
{
  colorState_ = 3;
  glColor4fv(faceColors4_[3]);
}

// On success the set-up returns at once and sends no start colour. On failure colorState_ is
// unchanged and the set-up goes on to the material colours.
bool theTriMeshShaderBaseFaceFunc::TakeVertexColours(int attribute)
{
  vertexColors_ = vertexSet ? static_cast<const uint8_t*>(vertexSet->GetAttributeData(attribute)) : nullptr;
  if (!vertexColors_)
    return false;
  // Every vertex carries its colour: no face colour is sent.
  colorState_ = -1;
  return true;
}

bool theTriMeshShaderBaseFaceFunc::TakeFaceColours()
{
  faceColors_ = faceSet ? static_cast<const int32_t*>(faceSet->GetAttributeData(kFaceColours)) : nullptr;
  if (!faceColors_)
    return false;
  // FaceColor sends a colour for each face, so no slot is current; -1 equals none of the states
  // that the selectors compare with.
  colorState_ = -1;
  return true;
}

void theTriMeshShaderBaseFaceFunc::SetupColors()
{
  Prepare();
  SelectGeometry();
  ShadingAndMaterials();

  // Modes 1, 15 and 37 fall back to the material colours when the mesh lacks their attribute, so
  // that it is still drawn.
  switch (LongFlag(twViewFlag::kMeshColourMode)) {
    case 1:
    case 15:
      if (TakeVertexColours(LongFlag(twViewFlag::kMeshColourMode) == 1 ? twVertexAttr::kColours : kSecondVertexColours))
        return;
      CommonColors();
      break;
    case 2:
      // The result can be ignored: without UVs textureBound_ stays false, and the faces are drawn
      // in the side colours alone.
      SetupTextureSource(LongFlag(twViewFlag::kMeshColourSubMode));
      SideColors();
      break;
    case 7: {
      // The first layer's UVs are read straight from the vertex set, one per vertex, without a
      // layer mask or wrap.
      if (vertexSet && vertexSet->HasAttribute(kLayerUVsA)) {
        texCoords_ = vertexSet->GetAttributeArrayVec2f(kLayerUVsA);
        uvCount_ = vertexSet->GetNumElements();
      }
      const int image = TextureSlot(4);
      twImage* picture = imageMgr_ && image != -1 ? imageMgr_->GetImage(image) : nullptr;
      if (picture) {
        imageId_ = image;
        BindTexture();
        // The image's four parameters go into four consecutive application flags. app cannot be
        // null here, because the image manager was reached through it.
        for (int k = 0; k < 4; ++k)
          app->SetFloatFlag(twViewFlag::kImageParameter + k, picture->GetFloatParameter(k), false);
      }
      SideColors();
      break;
    }
    case 8: {
      // No UV array is set in this mode. A bound texture without UVs is what leads EmitFilledFace
      // to Reflection, provided its caller allows that.
      reflectionMapping_ = true;
      BindBuiltInTexture();
      // The plane z = 0 through the origin; Reflection takes a corner's texture coordinate from
      // the point where the reflected line meets it.
      mappingPlane_ = twPlane3d(twVec3d(0, 0, 0), twVec3d(0, 0, 1));
      twCamera* camera = displayMgr_ ? displayMgr_->GetActiveCamera() : nullptr;
      if (const double* eye = camera ? camera->GetEye() : nullptr)
        std::copy(eye, eye + 3, eyePoint_);
      CommonColors();
      break;
    }
    case 16:
      CommonColors();
      break;
    case 37:
      if (TakeFaceColours())
        return;
      CommonColors();
      break;
    case 38:
      Copy4(faceColors4_[0], kSelectedAndLocked);
      Copy4(faceColors4_[1], kSelected);
      Copy4(faceColors4_[2], kLocked);
      // Unmarked faces take the database's default colour for the mesh's index, or the front
      // diffuse colour when there is no database or mesh.
      Copy4(faceColors4_[3], databaseMgr_ && mesh ? databaseMgr_->GetDefaultColor(mesh->GetIndex()) : Diffuse(0));
      if (polygonFace_ == GL_FRONT_AND_BACK)
        LightTwoSided();
      break;
    case 39:
      faceColorIndex_ = faceSet ? static_cast<const uint16_t*>(faceSet->GetAttributeData(kFaceColourIndex)) : nullptr;
      CommonColors();
      break;
    case 43:
      // Without the attribute the masks stay null, and the faces are drawn in the plain slot
      // colours.
      if (faceSet && faceSet->HasAttribute(kFaceLayerMasks)) {
        dimOtherLayers_ = BoolFlag(twViewFlag::kDimOtherLayers);
        currentLayer_ = LongFlag(twViewFlag::kUVLayerB);
        faceLayerMasks_ = static_cast<const uint64_t*>(faceSet->GetAttributeData(kFaceLayerMasks));
      }
      layerBit_ = LayerBit(LongFlag(twViewFlag::kUVLayerB));
      CommonColors();
      break;
    default:
      DefaultColors();
      break;
  }
  // Has to wait for the switch, which fills slot 3.
  SendStartColor();
}

void theTriMeshShaderBaseFaceFunc::SetupAlignmentColors()
{
  Prepare();
  SelectGeometry();
  ShadingAndMaterials();

  switch (LongFlag(twViewFlag::kMeshColourMode)) {
    case 1:
      if (TakeVertexColours(twVertexAttr::kColours))
        return;
      AlignmentColors();
      break;
    case 2: {
      const int subMode = LongFlag(twViewFlag::kMeshColourSubMode);
      const bool found = SetupTextureSource(subMode);
      // The side colours are used only when a source named by the sub-mode supplied UVs. A mesh
      // whose UVs came from the automatic search still shows its tag colours.
      if (found && subMode >= 2 && subMode <= 5) {
        SideColors();
      }
      else if (!TagColors(AlignmentTag())) {
        SetSideColors(Diffuse(0));
      }
      break;
    }
    case 37:
      if (TakeFaceColours())
        return;
      AlignmentColors();
      break;
    default:
      AlignmentColors();
      break;
  }
  SendStartColor();
}

// A mesh constrained to another borrows that mesh's appearance and texture, while its positions
// and transform stay its own.
void theTriMeshShaderBaseFaceFunc::SetupConstrainedColors()
{
  TakeManagers();
  twSurfaceMgr* meshes = databaseMgr_ ? databaseMgr_->GetSurfaceMgr() : nullptr;
  imageId_ = -1;
  constrainingMeshId_ = -1;
  constrainingMesh_ = nullptr;
  constrainingVertexSet_ = nullptr;
  textureBound_ = false;

  if (mesh && mesh->GetTypeCode() == twTypeCode::kConstrainedMeshes && vertexSet &&
      vertexSet->HasAttribute(twVertexAttr::kConstrainedPoints)) {
    constrainingMeshId_ = mesh->GetConstraintMeshId(twVertexAttr::kConstrainedPoints);
    // An id that names no mesh (the constraining mesh was deleted) leaves
    // the mesh in its own appearance.
    constrainingMesh_ = constrainingMeshId_ != -1 && meshes ? meshes->GetMesh(constrainingMeshId_) : nullptr;
    if (constrainingMesh_) {
      twAppearance* look = constrainingMesh_->GetAppearance();
      imageId_ = look ? look->GetTextureId(0) : -1;
      constrainingVertexSet_ = constrainingMesh_->GetPointSetSlot(0);
    }
  }
  positions_ = geometrySource_ == 0 && vertexSet
                   ? static_cast<const float*>(vertexSet->GetAttributeData(twVertexAttr::kPositions))
                   : nullptr;
  // With hasNormals_ false the shared emitters light each face by its face normal.
  hasNormals_ = false;
  normalKind_ = 0;
  // The pushed transform is the mesh's own, as with the other set-ups.
  ReadObjectTransform();

  // Settled before the three calls below, which take the materials and the diffuse colour from it.
  appearance_ = constrainingMesh_ ? constrainingMesh_->GetAppearance() : (mesh ? mesh->GetAppearance() : nullptr);
  ShadingAndMaterials();
  SideColors();
  SendStartColor();
  ClearColourArrays();

  if (BoolFlag(twViewFlag::kBuiltInTextureShown)) {
    BindBuiltInTexture();
    return;
  }
  // With no image from the constraining mesh, the texture of this mesh's own first layer of the
  // second kind is used.
  if (imageId_ == -1 && vertexSet && vertexSet->HasAttribute(kLayerUVsB))
    imageId_ = vertexSet->GetLayerTextureId(kLayerUVsB);
  // BindTexture would give up here, because texCoords_ has just been cleared with the other
  // arrays.
  textureBound_ = BindImage(imageId_);
}

// The light model is reset only for two-sided drawing, the one case in which the set-ups change
// it. Colour tracking and blending are switched off outright, not put back to an earlier state.
void theTriMeshShaderBaseFaceFunc::RestoreState()
{
  if (polygonFace_ == GL_FRONT_AND_BACK)
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_BLEND);
}

// --- The drawing around the faces ------------------------------------------------------------------

twGLVertexArrays theTriMeshShaderBaseFaceFunc::VertexArrays() const
{
  // Gathers what a colour set-up has chosen, so the set-up must be complete before BeginFaces
  // hands this to OpenDrawing.
  twGLVertexArrays arrays;
  arrays.positions = positions_;
  arrays.normalSource = hasNormals_ ? vertexSet : nullptr;
  arrays.normalKind = normalKind_;
  arrays.colours = vertexColors_;
  arrays.count = vertexSet ? vertexSet->GetNumElements() : 0;
  return arrays;
}

// Reflected texture coordinates depend on the eye, which can move while the mesh stays unchanged,
// so a kept drawing would go stale.
bool theTriMeshShaderBaseFaceFunc::Cacheable() const { return !reflectionMapping_; }

bool theTriMeshShaderBaseFaceFunc::HasGeometry() const
{
  if (geometrySource_ == 0 || geometrySource_ == 1)
    return positions_ != nullptr;
  // UVLayout reads the corner table for each face without testing it, so the table is required
  // here along with the coordinates and a bound texture. Source numbers other than these four draw
  // nothing.
  if (geometrySource_ == 5 || geometrySource_ == 6)
    return textureBound_ && texCoords_ && cornerUVIndex_;
  return false;
}

// pushTransform has to match the popTransform later given to EndFaces, or the matrix stack is left
// unbalanced.
void theTriMeshShaderBaseFaceFunc::BeginFaces(bool pushTransform)
{
  // A bound texture counts only if coordinates will come from somewhere, either the UV array or
  // the reflection.
  if (textureBound_ && (texCoords_ || reflectionMapping_))
    glEnable(GL_TEXTURE_2D);
  else
    glDisable(GL_TEXTURE_2D);
  if (pushTransform) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (!transformIsIdentity_)
      glMultMatrixf(objectTransform_);
  }
  // Enables and matrix calls are not allowed between glBegin and glEnd, so the state is set before
  // the drawing is opened; EndFaces likewise closes it before changing any.
  OpenDrawing(VertexArrays(), Cacheable());
  gl().Begin(GL_TRIANGLES);
}

void theTriMeshShaderBaseFaceFunc::EndFaces(bool popTransform)
{
  gl().End();
  CloseDrawing();
  glDisable(GL_TEXTURE_2D);
  RestoreState();
  if (popTransform) {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
}

// A field that an emitter reads and a set-up can change belongs in this key; if one were left out,
// a drawing kept from before the change could be replayed.
void theTriMeshShaderBaseFaceFunc::AddKey(twRenderKey& key)
{
  // Arrays are keyed by address. The UV set, the constraining mesh and its vertex set also add
  // their change serial, which catches edits made in place, with 0 standing for an absent object.
  key.Add(geometrySource_)
      .Add(smooth_)
      .Add(showSelection_)
      .Add(showLock_)
      .Add(layerAlpha_)
      .AddBytes(faceColors4_, sizeof(faceColors4_))
      .AddBytes(byteFaceColors_, sizeof(byteFaceColors_))
      .Add(colorState_)
      .Add(positions_)
      .Add(hasNormals_)
      .Add(normalKind_)
      .Add(vertexColors_)
      .Add(faceColors_)
      .Add(faceColorIndex_)
      .Add(texCoords_)
      .Add(uvCount_)
      .Add(cornerUVIndex_)
      .Add(vertexLayerMask_)
      .Add(faceLayerMasks_)
      .Add(dimOtherLayers_)
      .Add(currentLayer_)
      .Add(layerBit_)
      .Add(textureBound_)
      .Add(wrapMode_)
      .AddBytes(wrap_, sizeof(wrap_))
      .Add(uvTransformOn_)
      .AddBytes(uvScale_, sizeof(uvScale_))
      .AddBytes(uvOffset_, sizeof(uvOffset_))
      .Add(reflectionMapping_)
      .AddBytes(eyePoint_, sizeof(eyePoint_))
      .Add(mappingPlane_.origin)
      .Add(mappingPlane_.normal)
      .Add(mappingPlane_.uAxis)
      .Add(mappingPlane_.vAxis)
      .Add(mappingPlane_.umin)
      .Add(mappingPlane_.umax)
      .Add(mappingPlane_.vmin)
      .Add(mappingPlane_.vmax)
      .Add(databaseMgr_)
      .Add(uvPointSet_)
      .Add(uvPointSet_ ? uvPointSet_->GetChangeSerial() : uint64_t(0))
      .Add(constrainingMesh_)
      .Add(constrainingMesh_ ? constrainingMesh_->GetChangeSerial() : uint64_t(0))
      .Add(constrainingVertexSet_)
      .Add(constrainingVertexSet_ ? constrainingVertexSet_->GetChangeSerial() : uint64_t(0));
}

// --- Per-face colours --------------------------------------------------------------------------------

int theTriMeshShaderBaseFaceFunc::FaceClass(int face) const
{
  // A mark whose display is switched off counts as absent: a face both selected and locked gives
  // 0, but 1 when showLock_ is off.
  const bool selected = showSelection_ && faceSet->IsElementSelected(face);
  const bool locked = showLock_ && faceSet->IsElementLocked(face);
  return selected ? (locked ? 0 : 1) : (locked ? 2 : 3);
}

void theTriMeshShaderBaseFaceFunc::SelectFaceColor(int face)
{
  const int state = FaceClass(face);
  // A run of faces in the same state sends its colour once. This works only because emitters that
  // send another colour set colorState_ to a value that matches no slot.
  if (state == colorState_)
    return;
  colorState_ = state;
  gl().Color4fv(faceColors4_[state]);
}

void theTriMeshShaderBaseFaceFunc::SelectFaceByteColor(int face)
{
  // States 4 to 7 stand for byte slots 0 to 3, which keeps the two tables apart in colorState_. An
  // unmarked face gives 4 + 3 = 7 and takes byte slot 3.
  const int state = 4 + FaceClass(face);
  if (state == colorState_)
    return;
  colorState_ = state;
  gl().Color4ubv(byteFaceColors_[state - 4]);
}

void theTriMeshShaderBaseFaceFunc::SelectLayerFaceColor(int face)
{
  // With the selection display off no colour is sent, and the faces keep the current one.
  if (!showSelection_)
    return;
  const bool selected = faceSet->IsElementSelected(face);
  const bool inLayer = faceLayerMasks_ && (faceLayerMasks_[face] & layerBit_) != 0;
  // Faces in the current layer use the float slots and the others the byte slots, so a selected
  // face outside the layer gives 5 and takes byte slot 1. Locks play no part here.
  const int state = inLayer ? (selected ? 1 : 3) : (selected ? 5 : 7);
  if (state == colorState_)
    return;
  colorState_ = state;
  if (state < 4)
    gl().Color4fv(faceColors4_[state]);
  else
    gl().Color4ubv(byteFaceColors_[state - 4]);
}

// --- The emitter choice ------------------------------------------------------------------------------

void theTriMeshShaderBaseFaceFunc::EmitFilledFace(int face, bool withFaceData, bool reflectionWithoutUVs)
{
  // The order of the tests below is the precedence when a mesh has several sources: vertex
  // colours, face colours, colour indices, layer masks without a texture, then the kinds of UVs.
  if (!faceSet || !HasGeometry())
    return;
  if (geometrySource_ == 5 || geometrySource_ == 6) {
    UVLayout(face);
    return;
  }
  const bool uvs = texCoords_ != nullptr;
  // A bound texture without UVs counts only if the caller allows reflection; otherwise the face is
  // drawn untextured.
  const bool textured = textureBound_ && (uvs || reflectionWithoutUVs);
  const bool smooth = smooth_;

  if (vertexColors_) {
    if (!textured) {
      smooth ? VertexColorSmooth(face) : VertexColorFlat(face);
    }
    else if (uvs) {
      // Needed by TexVertexColorTwice, whose first pass sends no colour of its own; the other
      // emitters here replace it at each corner.
      SelectFaceColor(face);
      if (cornerUVIndex_)
        smooth ? TexCornerColorSmooth(face) : TexCornerColorFlat(face);
      else if (vertexLayerMask_)
        smooth ? TexVertexColorTwice(face) : TexVertexColorFlat(face);
      else
        smooth ? TexVertexColorSmooth(face) : TexVertexColorFlat(face);
    }
    else {
      // Reflection works with the slot colours, so the vertex colours are not shown in this case.
      Reflection(face);
    }
    return;
  }
  if (withFaceData && faceColors_) {
    smooth ? FaceColorSmooth(face) : FaceColorFlat(face);
  }
  else if (withFaceData && faceColorIndex_) {
    ColorIndex(face, smooth);
  }
  else if (faceLayerMasks_ && !textured) {
    LayerMosaic(face, smooth);
  }
  else if (!textured) {
    SelectFaceColor(face);
    Plain(face, smooth);
  }
  else if (uvs && cornerUVIndex_) {
    SelectFaceColor(face);
    smooth ? TexCornerSmooth(face) : TexCornerFlat(face);
  }
  else if (uvs && faceLayerMasks_) {
    SelectLayerFaceColor(face);
    smooth ? TexClampedSmooth(face) : TexClampedFlat(face);
  }
  else if (uvs && vertexLayerMask_) {
    // No colour is chosen here because TexLayer picks it from the vertex mask.
    smooth ? TexLayerSmooth(face) : TexLayerFlat(face);
  }
  else if (uvs) {
    SelectFaceColor(face);
    smooth ? TexSmooth(face) : TexFlat(face);
  }
  else {
    Reflection(face);
  }
}

// --- Normals and UVs ---------------------------------------------------------------------------------

void theTriMeshShaderBaseFaceFunc::FaceNormal(int face)
{
  const int* v = faceSet->GetFaceVertices(face);
  auto at = [&](int k) {
    const float* p = positions_ + 3 * static_cast<size_t>(v[k]);
    return twVec3f(p[0], p[1], p[2]);
  };
  // The mesh's own face cross product, over the positions being drawn.
  const twVec3f p0 = at(0), p1 = at(1), p2 = at(2);
  // The corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give (-1, 1, 0) x (-1, 0, 0) = (0, 0, 1), so a
  // counter-clockwise face points towards the viewer.
  const twVec3f n = (p2 - p1).Cross(p0 - p1);
  const float length = n.Length();
  // Written as a negation so that NaN is caught too. A degenerate face sends no normal and keeps
  // the current one instead of dividing by zero.
  if (!(length > 0) || !std::isfinite(length))
    return;
  const float unit[3] = {n.x / length, n.y / length, n.z / length};
  gl().Normal3fv(unit);
}

void theTriMeshShaderBaseFaceFunc::SmoothNormals(int face)
{
  // Without normals of the kind a vertex would read (1, 0, 0): the face
  // normal lights the face as drawn.
  if (!hasNormals_)
    FaceNormal(face);
}

void theTriMeshShaderBaseFaceFunc::VertexNormal(int v)
{
  // Without vertex normals nothing is sent, and the face normal from SmoothNormals stays current
  // for all three corners.
  if (hasNormals_)
    gl().NormalAt(v);
}

twVec2f theTriMeshShaderBaseFaceFunc::UVAt(int index) const
{
  // An index outside the set, negative ones included, gives (0, 0) instead of a read beyond the
  // array.
  if (!texCoords_ || index < 0 || index >= uvCount_)
    return twVec2f(0.0f, 0.0f);
  return texCoords_[index];
}

void theTriMeshShaderBaseFaceFunc::WrapFix(twVec2f uv[3]) const
{
  const float uThreshold = wrap_[0], vThreshold = wrap_[1], uPeriod = wrap_[2], vPeriod = wrap_[3];
  // The extremes are copies taken before any corner is moved, so the shifts below cannot affect
  // the test.
  const auto [uMin, uMax] = std::minmax({uv[0].x, uv[1].x, uv[2].x});
  const auto [vMin, vMax] = std::minmax({uv[0].y, uv[1].y, uv[2].y});
  if (uMax - uMin > uThreshold)
    for (int k = 0; k < 3; ++k)
      if (uv[k].x < uThreshold)
        uv[k].x += uPeriod;
  if (vMax - vMin > vThreshold)
    for (int k = 0; k < 3; ++k)
      if (uv[k].y < vThreshold)
        uv[k].y += vPeriod;
}

void theTriMeshShaderBaseFaceFunc::AdjustUVs(int face, twVec2f uv[3]) const
{
  // The wrap comes before the scale and offset because its periods are measured in the layer's
  // stored range. Only faces flagged as wrapping are corrected.
  if (wrapMode_ == 1 && faceSet->TestElementFlagBit(face, kWrapBit))
    WrapFix(uv);
  if (uvTransformOn_)
    for (int k = 0; k < 3; ++k)
      uv[k] = twVec2f(uv[k].x * uvScale_[0] + uvOffset_[0], uv[k].y * uvScale_[1] + uvOffset_[1]);
}

// --- Emitters ------------------------------------------------------------------------------------------
//
// Every emitter is one walk over the face's corners (Corners): smooth ones
// send a vertex normal at each corner, flat ones the face normal first;
// what an emitter adds before each corner's normal (texture coordinate,
// colour) is all that tells them apart.

void theTriMeshShaderBaseFaceFunc::Plain(int face, bool smooth)
{
  const int* v = faceSet->GetFaceVertices(face);
  // Nothing is added at the corners: the face takes the current colour, which the caller must have
  // sent.
  const auto nothing = [](int) {};
  if (smooth)
    Corners<true>(face, v, nothing);
  else
    Corners<false>(face, v, nothing);
}

template <bool Smooth>
void theTriMeshShaderBaseFaceFunc::VertexColor(int face)
{
  const int* v = faceSet->GetFaceVertices(face);
  const bool selected = showSelection_ && faceSet->IsElementSelected(face);
  // Flat faces show the selection alone, as a full red channel.
  const bool locked = Smooth && showLock_ && faceSet->IsElementLocked(face);
  Corners<Smooth>(face, v, [&](int k) {
    if (!selected && !locked) {
      // An unmarked face takes its colours by vertex number. A marked one needs an altered copy,
      // because the mesh's own array must not change.
      gl().ColorAt(v[k]);
      return;
    }
    uint8_t c[4];
    std::memcpy(c, vertexColors_ + 4 * static_cast<size_t>(v[k]), 4);
    // For a selected face the colour (100, 240, 240) becomes (255, 205, 205) when smooth and (255,
    // 240, 240) when flat.
    if constexpr (Smooth)
      TintBytes(c, selected, locked);
    else
      c[0] = 255;
    gl().Color4ubv(c);
  });
  // The current colour is now a vertex's and matches no slot, so the next face drawn in a slot
  // colour has to send it.
  colorState_ = -1;
}

void theTriMeshShaderBaseFaceFunc::VertexColorSmooth(int face) { VertexColor<true>(face); }
void theTriMeshShaderBaseFaceFunc::VertexColorFlat(int face) { VertexColor<false>(face); }

void theTriMeshShaderBaseFaceFunc::FaceColor(int face, bool smooth)
{
  uint8_t c[4];
  // Takes the packed word apart in memory order, the order in which Color4ubv reads the bytes, and
  // leaves the mesh's word untinted.
  std::memcpy(c, faceColors_ + face, 4);
  TintBytes(c, showSelection_ && faceSet->IsElementSelected(face), showLock_ && faceSet->IsElementLocked(face));
  gl().Color4ubv(c);
  colorState_ = -1;
  Plain(face, smooth);
}

void theTriMeshShaderBaseFaceFunc::FaceColorSmooth(int face) { FaceColor(face, true); }
void theTriMeshShaderBaseFaceFunc::FaceColorFlat(int face) { FaceColor(face, false); }

void theTriMeshShaderBaseFaceFunc::ColorIndex(int face, bool smooth)
{
  const int index = faceColorIndex_[face];
  // Index 0 is treated as no colour of its own, and the face is drawn like one without indices.
  if (index == 0 || !databaseMgr_) {
    SelectFaceColor(face);
    Plain(face, smooth);
    return;
  }
  float c[4];
  Copy4(c, databaseMgr_->GetDefaultColor(index));
  TintFloats(c, showSelection_ && faceSet->IsElementSelected(face), showLock_ && faceSet->IsElementLocked(face));
  // 8 lies outside the slot states 0 to 7, so the next slot colour is sent again.
  colorState_ = 8;
  gl().Color4fv(c);
  Plain(face, smooth);
}

void theTriMeshShaderBaseFaceFunc::LayerMosaic(int face, bool smooth)
{
  const uint64_t mask = faceLayerMasks_[face];
  if (mask == 0 || mask == ~uint64_t(0)) {
    // A face of no layer, or of all (unassigned): the plain face colours.
    colorState_ = 3;
    // Slot 3 is sent whatever was current; SelectFaceColor then replaces it only if the face is
    // marked.
    gl().Color4fv(faceColors4_[3]);
    SelectFaceColor(face);
    Plain(face, smooth);
    return;
  }
  const bool inCurrent = (mask & layerBit_) != 0;
  float c[4];
  // With a single bit set, its position is the layer number and serves as the colour index: mask 8
  // gives colour 3.
  if (std::has_single_bit(mask))
    Copy4(c, databaseMgr_ ? databaseMgr_->GetDefaultColor(std::countr_zero(mask)) : faceColors4_[3]);
  else
    Copy4(c, kLayerMix);
  TintFloats(c, showSelection_ && faceSet->IsElementSelected(face), showLock_ && faceSet->IsElementLocked(face));
  // Dimming follows the tint, so a marked face outside the current layer is darkened as well: a
  // full red channel of 1 becomes 0.3.
  if (dimOtherLayers_ && !inCurrent)
    for (float& x : c)
      x *= kDim;
  colorState_ = 8;
  gl().Color4fv(c);
  Plain(face, smooth);
}

void theTriMeshShaderBaseFaceFunc::ColourWithAlpha(int v, uint8_t alpha)
{
  uint8_t c[4];
  std::memcpy(c, vertexColors_ + 4 * static_cast<size_t>(v), 4);
  // The caller's alpha replaces the one stored with the vertex.
  c[3] = alpha;
  gl().Color4ubv(c);
}

// uvIndex holds three entries for this face alone: its slice of the corner table or, for UVs
// stored per vertex, its own vertex numbers. The UVs are sent as stored, without AdjustUVs.
template <bool Smooth, bool VertexColours>
void theTriMeshShaderBaseFaceFunc::TexIndexed(int face, const int32_t* uvIndex)
{
  const int* v = faceSet->GetFaceVertices(face);
  Corners<Smooth>(face, v, [&](int k) {
    const twVec2f uv = UVAt(uvIndex[k]);
    gl().TexCoord2f(uv.x, uv.y);
    if constexpr (VertexColours)
      gl().ColorAt(v[k]);
  });
  if constexpr (VertexColours)
    colorState_ = -1;
}

const int32_t* theTriMeshShaderBaseFaceFunc::CornerUVIndex(int face) const
{
  // The table has three entries per face, so face 10 starts at entry 30. The cast makes the
  // product a size_t, which large face numbers would overflow as an int.
  return cornerUVIndex_ + 3 * static_cast<size_t>(face);
}

void theTriMeshShaderBaseFaceFunc::TexCornerColorSmooth(int face) { TexIndexed<true, true>(face, CornerUVIndex(face)); }
void theTriMeshShaderBaseFaceFunc::TexCornerColorFlat(int face) { TexIndexed<false, true>(face, CornerUVIndex(face)); }
void theTriMeshShaderBaseFaceFunc::TexCornerSmooth(int face) { TexIndexed<true, false>(face, CornerUVIndex(face)); }
void theTriMeshShaderBaseFaceFunc::TexCornerFlat(int face) { TexIndexed<false, false>(face, CornerUVIndex(face)); }

void theTriMeshShaderBaseFaceFunc::TexVertexColorFlat(int face)
{
  TexIndexed<false, true>(face, faceSet->GetFaceVertices(face));
}

void theTriMeshShaderBaseFaceFunc::TexVertexColorSmooth(int face)
{
  const int* v = faceSet->GetFaceVertices(face);
  Corners<true>(face, v, [&](int k) {
    const twVec2f uv = UVAt(v[k]);
    gl().TexCoord2f(uv.x, uv.y);
    // The flat variant sends the stored colour unchanged; here layerAlpha_ replaces its alpha at
    // each corner.
    ColourWithAlpha(v[k], layerAlpha_);
  });
  colorState_ = -1;
}

void theTriMeshShaderBaseFaceFunc::TexVertexColorTwice(int face)
{
  const int* v = faceSet->GetFaceVertices(face);
  // The face is sent twice within the same run of triangles: first textured in the slot colour,
  // then in its vertex colours at full alpha.
  TexIndexed<true, false>(face, v);
  // The second pass keeps the normals the first one set up.
  CornerRun<true>(v, [&](int k) { ColourWithAlpha(v[k], 255); });
  colorState_ = -1;
}

template <bool Smooth>
void theTriMeshShaderBaseFaceFunc::TexVertexUVs(int face)
{
  const int* v = faceSet->GetFaceVertices(face);
  // All three UVs are gathered before any is sent, since WrapFix can recognise a seam only from
  // the whole face. The mesh's own UVs stay unchanged.
  twVec2f uv[3] = {UVAt(v[0]), UVAt(v[1]), UVAt(v[2])};
  AdjustUVs(face, uv);
  Corners<Smooth>(face, v, [&](int k) { gl().TexCoord2f(uv[k].x, uv[k].y); });
}

void theTriMeshShaderBaseFaceFunc::TexSmooth(int face) { TexVertexUVs<true>(face); }
void theTriMeshShaderBaseFaceFunc::TexFlat(int face) { TexVertexUVs<false>(face); }

template <bool Smooth>
void theTriMeshShaderBaseFaceFunc::TexLayer(int face)
{
  const int* v = faceSet->GetFaceVertices(face);
  // A face belongs to the layer only if all three vertices do; the flags 1, 1, 0 already give it
  // the byte colours.
  if (vertexLayerMask_[v[0]] && vertexLayerMask_[v[1]] && vertexLayerMask_[v[2]])
    SelectFaceColor(face);
  else
    SelectFaceByteColor(face);
  TexVertexUVs<Smooth>(face);
}

void theTriMeshShaderBaseFaceFunc::TexLayerSmooth(int face) { TexLayer<true>(face); }
void theTriMeshShaderBaseFaceFunc::TexLayerFlat(int face) { TexLayer<false>(face); }

template <bool Smooth>
void theTriMeshShaderBaseFaceFunc::TexClamped(int face)
{
  const int* v = faceSet->GetFaceVertices(face);
  const twVec2f uv[3] = {UVAt(v[0]), UVAt(v[1]), UVAt(v[2])};
  // The test uses the stored UVs, before any wrap, scale or offset. One corner at (1.2, 0.5) is
  // enough to put the whole face outside.
  if (InUnitSquare(uv[0]) && InUnitSquare(uv[1]) && InUnitSquare(uv[2])) {
    TexVertexUVs<Smooth>(face);
    return;
  }
  // A single coordinate for all corners keeps the image from being spread over a face outside the
  // unit square.
  gl().TexCoord2f(0, 0);
  Corners<Smooth>(face, v, [](int) {});
}

void theTriMeshShaderBaseFaceFunc::TexClampedSmooth(int face) { TexClamped<true>(face); }
void theTriMeshShaderBaseFaceFunc::TexClampedFlat(int face) { TexClamped<false>(face); }

void theTriMeshShaderBaseFaceFunc::UVLayout(int face)
{
  SelectFaceColor(face);
  const int32_t* corners = CornerUVIndex(face);
  // The UV serves as both texture coordinate and 2-D position, so the faces lie flat over the
  // matching part of the image. No normals are sent.
  for (int k = 0; k < 3; ++k) {
    const twVec2f uv = UVAt(corners[k]);
    const float xy[2] = {uv.x, uv.y};
    gl().TexCoord2f(uv.x, uv.y);
    gl().Vertex2fv(xy);
  }
}

void theTriMeshShaderBaseFaceFunc::Reflection(int face)
{
  SelectFaceColor(face);
  const int* v = faceSet->GetFaceVertices(face);
  twVec3d faceNormal(0, 0, 0);
  if (!hasNormals_) {
    auto at = [&](int k) {
      const float* p = positions_ + 3 * static_cast<size_t>(v[k]);
      return twVec3d(p[0], p[1], p[2]);
    };
    const twVec3d n = (at(2) - at(1)).Cross(at(0) - at(1));
    const double length = n.Length();
    // A degenerate face keeps the zero normal, which makes the reflected direction below simply
    // -e.
    if (length > 0 && std::isfinite(length))
      faceNormal = n * (1.0 / length);
  }
  const twVec3d eye(eyePoint_[0], eyePoint_[1], eyePoint_[2]);
  for (int k = 0; k < 3; ++k) {
    const float* q = positions_ + 3 * static_cast<size_t>(v[k]);
    const twVec3d p(q[0], q[1], q[2]);
    twVec3d n = faceNormal;
    if (hasNormals_) {
      const twVec3f f = vertexSet->GetNormal(v[k], normalKind_);
      n = twVec3d(f.x, f.y, f.z);
    }
    const twVec3d e = (eye - p).Normalized();
    // Mirrors the direction to the eye about the normal, which must have length 1 for this to
    // hold. With n = (0, 0, 1) and e = (0.6, 0, 0.8), the dot product is 0.8 and r is (-0.6, 0,
    // 0.8).
    const twVec3d r = n * (2.0 * n.Dot(e)) - e;
    const twLine3d line = twLine3d::FromPointAndDirection(p, r);
    // A reflected ray parallel to the mapping plane never meets it: the
    // corner takes the texture's origin.
    double st[2] = {0.0, 0.0};
    double t = 0.0;
    if (mappingPlane_.IntersectLine(line, t)) {
      const twVec2d tc = mappingPlane_.GetTexCoords(line.PointAt(t));
      st[0] = tc.x;
      st[1] = tc.y;
    }
    const double normal[3] = {n.x, n.y, n.z};
    const double position[3] = {p.x, p.y, p.z};
    // GL attaches the current coordinate and normal to a vertex at the moment it is sent, so the
    // position goes last.
    gl().TexCoord2dv(st);
    gl().Normal3dv(normal);
    gl().Vertex3dv(position);
  }
}
