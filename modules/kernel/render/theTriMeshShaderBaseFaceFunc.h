#pragma once
// The common base of the filled-face functors of the mesh shaders: per
// mesh it prepares materials, the colour mode's colours and the texture
// (Begin of a derived functor calls SetupColors, SetupAlignmentColors or
// SetupConstrainedColors, then BeginFaces), and it offers the per-face
// colour helpers and the vertex emitters that the derived functors' Apply
// choose from (EmitFilledFace makes the usual choice).
//
// The set-up talks to GL directly (it runs every draw); the emitters talk
// to gl(), so that what they emit may be kept (twCachedFaceFunc).
//
// Every table the emitters index is guarded: a corner index outside its UV
// point set, or a vertex beyond a UV array, reads the coordinate (0, 0);
// a layer outside 0..63 has no bit.  A colour state of -1 means that GL's
// current colour is not one of the face colours (an emitter sent vertex or
// face colours), so the next face colour is sent whatever it is; the
// recorded and the direct drawing then agree even when a view skips faces.

#include "twCachedFaceFunc.h"
#include "twPlane3d.h"
#include "twVec2.h"

#include <GL/gl.h>

#include <cstdint>

class tw2DImageMgr;
class twAppearance;
class twDataBaseMgr;
class twDisplayMgr;
class twPointSet;
class twTriMesh;

class theTriMeshShaderBaseFaceFunc : public twCachedFaceFunc {
public:
  theTriMeshShaderBaseFaceFunc(int geometrySource, GLenum polygonFace, bool smooth, bool showSelection);

  // Binds the texture image for the prepared UVs.
  virtual bool BindTexture();
  // Binds built-in texture number long flag 0x20075.
  virtual bool BindBuiltInTexture();
  virtual bool SetupVertexUVLayerB();
  virtual bool SetupVertexUVLayerA();
  virtual bool SetupCornerUVSetA();
  virtual bool SetupCornerUVSetB();
  // Per-mesh pointers and the object transform.
  virtual void Prepare();
  virtual void SetupColors();
  virtual void SetupAlignmentColors();
  virtual void SetupConstrainedColors();
  // Undoes the GL state of the set-up.
  virtual void RestoreState();

  // Per-face colour helpers: glColor only when the face class changes.
  void SelectFaceColor(int face);
  void SelectFaceByteColor(int face);
  void SelectLayerFaceColor(int face);

  // The emitter the set-up calls for: by geometry source, vertex colours,
  // face data, texture and UVs.  withFaceData false leaves face colours and
  // colour indices aside; reflectionWithoutUVs false counts a bound texture
  // without UVs as no texture.
  void EmitFilledFace(int face, bool withFaceData = true, bool reflectionWithoutUVs = true);

  // The vertex emitters, each for one face.
  void Plain(int face, bool smooth);
  void VertexColorSmooth(int face);
  void VertexColorFlat(int face);
  void FaceColorSmooth(int face);
  void FaceColorFlat(int face);
  void ColorIndex(int face, bool smooth);
  void LayerMosaic(int face, bool smooth);
  void TexCornerColorSmooth(int face);
  void TexCornerColorFlat(int face);
  void TexCornerSmooth(int face);
  void TexCornerFlat(int face);
  void TexVertexColorFlat(int face);
  void TexVertexColorSmooth(int face);
  void TexVertexColorTwice(int face);
  void TexSmooth(int face);
  void TexFlat(int face);
  void TexLayerSmooth(int face);
  void TexLayerFlat(int face);
  void TexClampedSmooth(int face);
  void TexClampedFlat(int face);
  void UVLayout(int face);
  void Reflection(int face);

  // The wrap fix of three UVs by the wrap record.
  void WrapFix(twVec2f uv[3]) const;

protected:
  // What the set-up decided, for the key of a kept drawing.
  void AddKey(twRenderKey& key) override;
  // The arrays the emitters name by index.
  twGLVertexArrays VertexArrays() const;
  // Whether this set-up's drawing may be kept: not with reflection
  // coordinates, which follow the eye.
  bool Cacheable() const;
  // Whether Apply can draw anything with this set-up (positions for
  // sources 0 and 1, a textured corner layout for 5 and 6).
  bool HasGeometry() const;

  // After the set-up: the texture switch, the object transform pushed when
  // asked, the drawing opened and its triangles begun.  EndFaces closes
  // them and undoes the set-up.
  void BeginFaces(bool pushTransform);
  void EndFaces(bool popTransform);

  // Emits the face normal: the normalised edge cross product of the
  // positions in use; nothing when it has length 0.
  void FaceNormal(int face);
  // Smooth emitters: the face normal once when the vertex set has no
  // normals of the kind, else nothing (VertexNormal sends them).
  void SmoothNormals(int face);
  void VertexNormal(int v);
  // The walk over a face's corners that every emitter makes: the normals
  // of Smooth or flat drawing, and before each corner's normal whatever
  // perCorner(k) sends for corner k (texture coordinate, colour).
  // CornerRun is the walk without the face normal or SmoothNormals first.
  template <bool Smooth, class PerCorner>
  void Corners(int face, const int* v, PerCorner perCorner)
  {
    if constexpr (Smooth)
      SmoothNormals(face);
    else
      FaceNormal(face);
    CornerRun<Smooth>(v, perCorner);
  }
  template <bool Smooth, class PerCorner>
  void CornerRun(const int* v, PerCorner perCorner)
  {
    for (int k = 0; k < 3; ++k) {
      perCorner(k);
      if constexpr (Smooth)
        VertexNormal(v[k]);
      gl().VertexAt(v[k]);
    }
  }
  // The coordinate at an index of the UV array in use; (0, 0) outside it.
  twVec2f UVAt(int index) const;
  // Wrap fix (wrapping faces) and UV transform, as the per-vertex emitters
  // apply them.
  void AdjustUVs(int face, twVec2f uv[3]) const;

  // The database, display and image managers of the application.
  void TakeManagers();
  // Forgets the colour, UV, layer and face-attribute arrays of the last
  // mesh.
  void ClearColourArrays();
  // The colour set-ups of SetupColors and SetupAlignmentColors.
  void SelectGeometry();
  // Shade model, materials and colour material, as every set-up starts.
  void ShadingAndMaterials();
  // The per-vertex or per-face colours of a colour mode; true (and no face
  // colour state) when the mesh has them.
  bool TakeVertexColours(int attribute);
  bool TakeFaceColours();
  bool SetupTextureSource(int subMode);
  void SetSideColors(const float diffuse[4]);
  void SideColors();
  void CommonColors();
  void DefaultColors();
  void AlignmentColors();
  // The alignment tag colours; false for a tag other than 0 and 1.
  bool TagColors(int tag);
  void Materials();
  void LightTwoSided();
  void SendStartColor();
  void ReadObjectTransform();

  // Flags of the application (false / 0 without one).
  bool BoolFlag(int id) const;
  int LongFlag(int id) const;
  float FloatFlag(int id) const;
  int ActiveView() const;
  int AlignmentTag() const;
  // The appearance the set-up reads: the mesh's, or the constraining
  // mesh's; GL's default material when there is none.
  const float* Ambient(int side) const;
  const float* Diffuse(int side) const;
  int TextureSlot(int slot) const;
  bool BindImage(int imageId);

  twDataBaseMgr* databaseMgr_ = nullptr;
  twDisplayMgr* displayMgr_ = nullptr;
  tw2DImageMgr* imageMgr_ = nullptr;
  twAppearance* appearance_ = nullptr;

  // Which colour was last passed to GL: 0-3 C0-C3, 4-7 the byte face
  // colours, 8 a computed colour, -1 none of them.
  int colorState_ = 3;
  const float* positions_ = nullptr;       // 3 per vertex; null for UV geometry
  const uint8_t* vertexColors_ = nullptr;  // attribute 33 (or 34)
  bool hasNormals_ = false;
  int normalKind_ = 0;
  const int32_t* faceColors_ = nullptr;          // face attribute 32
  const uint16_t* faceColorIndex_ = nullptr;     // face attribute 4
  float objectTransform_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool transformIsIdentity_ = true;
  const twVec2f* texCoords_ = nullptr;
  // Entries of texCoords_, and the UV point set they belong to (null for
  // vertex layers, which live in the vertex set).
  int uvCount_ = 0;
  twPointSet* uvPointSet_ = nullptr;
  const uint8_t* vertexLayerMask_ = nullptr;     // attribute 413 + k
  const int32_t* cornerUVIndex_ = nullptr;       // 3 per face: face attribute 40 or 41
  bool dimOtherLayers_ = false;
  int currentLayer_ = -1;
  const uint64_t* faceLayerMasks_ = nullptr;     // face attribute 8
  uint8_t byteFaceColors_[4][4] = {{200, 100, 200, 255}, {200, 100, 100, 255}, {100, 100, 200, 255},
                                   {100, 100, 100, 255}};
  float faceColors4_[4][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
  bool smooth_;
  GLenum polygonFace_;
  bool showSelection_;
  bool showLock_ = true;
  uint8_t layerAlpha_ = 255;
  int imageId_ = -1;
  bool textureBound_ = false;
  int wrapMode_ = 0;
  // u threshold, v threshold, u period, v period, u0, v0, u1, v1.
  float wrap_[8] = {0.5f, 0.5f, 0, 0, 0, 0, 0, 0};
  bool reflectionMapping_ = false;
  double eyePoint_[3] = {0, 0, 0};
  twPlane3d mappingPlane_;
  int geometrySource_;
  int constrainingMeshId_ = -1;
  twTriMesh* constrainingMesh_ = nullptr;
  twPointSet* constrainingVertexSet_ = nullptr;
  bool uvTransformOn_ = false;
  float uvScale_[2] = {1, 1};
  float uvOffset_[2] = {0, 0};
  uint64_t layerBit_ = 0;

private:
  // Corner UVs of set A or B (second).
  bool SetupCornerUVSet(bool second);
  // Wrap mode and wrap rectangle of a UV layer attribute.
  void ReadLayerWrap(int id);
  // 0 selected and locked, 1 selected, 2 locked, 3 other.
  int FaceClass(int face) const;

  // The emitters' shared bodies, by smooth or flat and by what each corner
  // carries.
  template <bool Smooth>
  void VertexColor(int face);
  void FaceColor(int face, bool smooth);
  template <bool Smooth, bool VertexColours>
  void TexIndexed(int face, const int32_t* uvIndex);
  template <bool Smooth>
  void TexVertexUVs(int face);
  template <bool Smooth>
  void TexLayer(int face);
  template <bool Smooth>
  void TexClamped(int face);
  // The vertex's colour with another alpha.
  void ColourWithAlpha(int v, uint8_t alpha);
  // The face's three indices into the corner UVs.
  const int32_t* CornerUVIndex(int face) const;
};
