#pragma once
// Bakes one map of a plain mesh from the mesh's own data (colours, colour
// layers, textures, normals, displacement values, UV outlines), drawn face
// by face in UV space: the map modes of tw2DImageMgrImpl::CreateMeshMap.
// The colour kind, colour attribute and layer list it settles on belong to
// the call.
//
// A map that becomes a texture replaces the image bound to its target
// attribute only once it is drawn, and the former image is deleted only
// when nothing holds it any more: not this call's source, not an
// appearance's texture, not another attribute's image, no image user.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class twApp;
class twImageImpl;
class twPointSet;
class twRasterContext;
class twTriMesh;
class twTriSet;
struct twRasterVertex;

class twMeshMapMaker {
public:
  // Requested map modes of the bakes; every other mode is a generator mode.
  static constexpr int kColourMap = 0;
  static constexpr int kLayerMap = 1;
  static constexpr int kNormalMap = 15;
  static constexpr int kDisplacementMap = 23;
  static constexpr int kOutlineMap = 49;

  explicit twMeshMapMaker(twApp* app);

  // The new image's id, -1 when no map is made.
  int CreateMeshMap(int mesh, int mode, int width, int height, const std::string& folder,
                    const std::string& prefix, bool save, bool wrap, float maxUVLength);
  // After CreateMeshMap: a map was made and asked to be saved, and the
  // write failed.
  bool SaveFailed() const { return saveFailed_; }
  // Off: the map is neither bound to an attribute nor does it replace one
  // (a caller that writes the map and deletes it at once).
  void SetBindMaps(bool on) { bindMaps_ = on; }

  // 0 none, 1 one vertex UV layer, 2 several (both read 474), 3 corner UVs
  // of set A, 4 corner UVs of set B; 0 for an index without a mesh.
  int GetUVKind(int mesh);
  // 0 nothing, 1 a texture through set A, 2 colour layers, 3 and 4 vertex
  // colours of attributes 34 and 33.  Settles the colour attribute and the
  // colour-layer list of this maker.
  int GetColorKind(int mesh, int uvKind);
  int ColorAttribute() const { return colorAttribute_; }
  const std::vector<int>& ColorLayers() const { return layers_; }
  // The generator mode a requested mode comes to for a mesh of these
  // kinds; -1 for none.
  static int ResolveMode(int requested, int uvKind, int colorKind);

  // One face of a vertex-UV generator in UV space, and the copies of it
  // that the generator draws: for a face that crosses the seam of its
  // layer's rectangle (null: the unit square) the copies on both sides
  // instead of the face, and, when wrapping, the copies a rectangle's width
  // or height away that touch the unit square; faces whose UV edges pass
  // lengthLimit (0 none) are left out.
  struct UVTriangle {
    float u[3] = {0.0f, 0.0f, 0.0f};
    float v[3] = {0.0f, 0.0f, 0.0f};
  };
  static std::vector<UVTriangle> FaceCopies(int mode, bool seamFace, bool wrap, const float* rectangle,
                                            float lengthLimit, const UVTriangle& face);

  // Deletes the image unless something still holds it (see above); true
  // when it was deleted.
  bool ReleaseImageIfUnused(int imageId);
  // After CreateMeshMap: the image was bound to a target the new map took
  // over, so the map replaces it.  Only such an image may go once the map
  // is also the mesh's texture; any other former texture is the user's.
  bool Replaced(int imageId) const { return replaced_.count(imageId) != 0; }

private:
  // What one generator works on.
  struct Call {
    int meshIndex = -1;
    twTriMesh* mesh = nullptr;
    twPointSet* vertices = nullptr;
    twTriSet* faces = nullptr;
    twPointSet* setA = nullptr;
    twPointSet* setB = nullptr;
    int uvKind = 0;
    int width = 0;
    int height = 0;
    bool wrap = true;
    float maxUVLength = 0.0f;
    twRasterContext* context = nullptr;
  };
  // Where a generator's UVs come from: a vertex UV layer, or the corner
  // indices of a face attribute into a UV point set.
  struct UVSource {
    twPointSet* points = nullptr;
    int uvAttribute = -1;
    int cornerAttribute = -1;  // -1: vertex UVs
    int maskBit = -1;          // face mask bit, -1 none
  };
  // Corner values of one face (its index and vertices); false skips the
  // face.
  using FaceValues = std::function<bool(int face, const int* vertices, twRasterVertex* corners)>;
  // A target attribute whose image a map replaces.
  struct Binding {
    twPointSet* points = nullptr;
    int attribute = -1;
  };

  int RunGenerator(Call& call, int mode);
  int NewMap(int width, int height);
  twImageImpl* ImageOf(int imageId);

  // The generators by their needs.
  int VertexColours(Call& call, int mode);
  int CornerColours(Call& call, int mode);
  int CarriedTexture(Call& call, int mode);
  int LayerBlend(Call& call, int mode);
  int Normals(Call& call, int mode);
  int Displacement(Call& call, int mode);
  int Outline(Call& call, int mode);

  // Draws every face of the UV source into the image with the values of
  // the generator mode; tile generators draw one layer.  Large maps of the
  // pixel modes that touch nothing but their pixels are drawn in
  // horizontal bands, one thread a band, each band every face in order.
  void DrawFaces(Call& call, twImageImpl& image, int mode, int pixelMode, const UVSource& uv,
                 const FaceValues& values, float lengthLimit);
  // What DrawFaces reads once for all its faces.
  struct FaceScan {
    int vertexCount = 0;
    bool masked = false;
    bool seamLayer = false;
    bool skipSeamVertexFaces = false;
    float range[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  };
  FaceScan ScanOf(const Call& call, int mode, const UVSource& uv);
  // The UV copies of face f that are drawn (none for a face left out) and
  // its vertices; false when the face is skipped whatever its values.
  static bool FaceCopiesAt(const Call& call, int mode, const UVSource& uv, const FaceScan& scan, float lengthLimit,
                           int f, int vertex[3], std::vector<UVTriangle>& copies);
  // Rows of the image one pass of DrawFaces draws: all (a pass of its own
  // releasing the textures a triangle at a time) or one band, whose faces
  // are those with the band's bit in `bands` (a bit a band, by face).
  struct Rows {
    int begin = 0;
    int end = 0;
    const uint8_t* bands = nullptr;
    uint8_t bit = 0;
  };
  void DrawFaceRows(Call& call, twImageImpl& image, int mode, int pixelMode, const UVSource& uv,
                    const FaceValues& values, float lengthLimit, const FaceScan& scan, const Rows& rows);
  void DrawAt(Call& call, twImageImpl& image, int pixelMode, const float u[3], const float v[3],
              twRasterVertex corners[3], const Rows& rows);
  // Every colour layer of the call blended into the image through the UVs.
  void DrawBlendLayers(Call& call, twImageImpl& image, int mode, const UVSource& uv);
  // A new map of the atlas of every vertex UV layer, holes filled; -1 and
  // nothing left behind when none is drawn.
  int AtlasMap(Call& call, int mode);
  // The corner UVs of set A or B, false when the mesh has not both the set's
  // coordinates and the faces' indices into it.
  static bool CornerUVs(const Call& call, bool setA, UVSource* uv);
  // Tiles of every vertex UV layer, pasted into the map.
  bool DrawAtlas(Call& call, int map, int mode);
  bool DrawLayerTile(Call& call, twImageImpl& tile, int mode, int uvAttribute, int maskBit);

  void FillHoles(int imageId);
  void TagSeamFaces(int uvAttribute);
  // Binds the map to the targets and lets go of what they held.
  void Bind(int map, const std::vector<Binding>& targets, bool releaseFormer);
  bool IsImageHeld(int imageId);

  twApp* app_;
  int colorAttribute_ = 33;
  std::vector<int> layers_;
  std::set<int> sources_;
  std::set<int> replaced_;
  bool bindMaps_ = true;
  bool saveFailed_ = false;
};
