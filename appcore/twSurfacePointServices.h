#pragma once
// The database manager's services on surface points: a picked place named
// by a ConstrainedPoint record, turned into geometry without the caller
// knowing which manager owns the object.  Kinds: 0 and 110 an explicit
// position (x, y, z in the three words after the object), 1 a mesh vertex,
// 2 a point on a mesh edge, 3 a point in a mesh face, 4 none, 5 a curve
// element, 8 a point of a point set.
//
// Every service looks its object up afresh (the mesh in the surface
// manager, the point set in the point manager) and answers false, or
// leaves the record as it was, for a missing manager, object or element;
// it never reads an element that is not in use.  Positions and normals
// are in the object's own coordinates unless the caller asks for its
// transform.

#include "ConstrainedPoint.h"
#include "twVec2.h"
#include "twVec3.h"

#include <set>

class twDataBaseMgr;
class twImage;
class twPointSet;
class twTriMesh;

class twSurfacePointServices {
public:
  explicit twSurfacePointServices(twDataBaseMgr& database) : database_(database) {}
  virtual ~twSurfacePointServices() = default;
  twSurfacePointServices(const twSurfacePointServices&) = delete;
  twSurfacePointServices& operator=(const twSurfacePointServices&) = delete;

  // --- Validity, position, normals, faces ------------------------------------------------------
  bool IsSurfacePointValid(const ConstrainedPoint* p);
  bool MapSurfacePointObject(ConstrainedPoint* p);
  bool MakeSurfacePointExplicit(ConstrainedPoint* p, bool applyTransform);
  bool GetPickPosition(const ConstrainedPoint* p, float out[3], int posAttr, bool applyTransform);
  bool GetSurfacePointNormal(const ConstrainedPoint* p, float out[3], bool applyTransform);
  bool GetSurfacePointNormalSum(const ConstrainedPoint* p, float out[3], bool applyTransform);
  bool GetSurfacePointAreaNormal(const ConstrainedPoint* p, int rings, float out[3], bool applyTransform);
  // The faces (never hole ids) the point touches; the set is reused by the
  // next call.
  const std::set<int>* GetFacesAtSurfacePoint(const ConstrainedPoint* p);
  void SetFaceFlagAtPoint(const ConstrainedPoint* p, int bit);
  ConstrainedPoint InterpolateSurfacePoints(const ConstrainedPoint& a, const ConstrainedPoint& b, float t);
  void NumberSurfacePoint(ConstrainedPoint* p);

  // --- Texture coordinates and colour ----------------------------------------------------------
  bool GetSurfacePointUV2(const ConstrainedPoint* p, float uv[2], int layer);
  bool GetSurfacePointUV(const ConstrainedPoint* p, float uv[2], bool primary, bool checkLayerMask, int layer);
  bool GetTriangleUVs(const ConstrainedPoint* p, float uv[6], bool primary, bool checkLayerMask, int layer);
  bool GetSurfacePointColor(const ConstrainedPoint* p, unsigned char rgba[4], int source, int layer);

protected:
  // The image of the image manager under the id; null when there is none.
  virtual twImage* FindImage(int imageId);

private:
  // The vertices a mesh point blends and their weights: one vertex, the two
  // ends of an edge (t, 1 − t) or the three corners of a face (u, v,
  // 1 − u − v).  Its rule combines UVs, weights and colours alike.
  struct Blend {
    int count = 0;
    int vertex[3] = {};
    float weight[3] = {};

    // The blend of a per-vertex array of coordinates.
    twVec2f Mix(const twVec2f* values) const
    {
      twVec2f mixed(0.0f, 0.0f);
      for (int i = 0; i < count; ++i)
        mixed += weight[i] * values[vertex[i]];
      return mixed;
    }
  };
  enum class NormalKind { kInterpolated, kSum, kArea };

  // The mesh of a kind 1-3 point, null when its manager or mesh is missing.
  twTriMesh* MeshOf(const ConstrainedPoint& p);
  twPointSet* PointSetOf(const ConstrainedPoint& p);
  // The mesh of a point whose elements are all in use, and its blend.
  twTriMesh* LiveMeshPoint(const ConstrainedPoint* p, Blend& blend);
  bool Normal(const ConstrainedPoint* p, float out[3], bool applyTransform, NormalKind kind, int rings);
  // The faces of a kind 1-3 point, inserted into `out`.
  void CollectFaces(const ConstrainedPoint& p, std::set<int>& out);

  bool PrimaryUV(twTriMesh* mesh, const ConstrainedPoint& p, const Blend& blend, twVec2f& uv);
  bool CornerUV(twTriMesh* mesh, const ConstrainedPoint& p, twVec2f& uv);
  bool SecondaryUV(twTriMesh* mesh, const ConstrainedPoint& p, const Blend& blend, bool checkLayerMask, int layer,
                   twVec2f& uv);

  // The image painted on the layer of the vertices; -1 when the layer has
  // no image, no coordinates, no weights or an image no one holds.
  int PaintedLayerImage(twPointSet& vertices, int layer);
  bool AllLayersColour(twTriMesh* mesh, const Blend& blend, unsigned char rgba[4]);
  bool LayerColour(twTriMesh* mesh, const Blend& blend, int layer, bool edgeForm, unsigned char rgba[4]);
  bool MaterialColour(twTriMesh* mesh, const Blend& blend, unsigned char rgba[4]);
  bool MaterialCornerColour(twTriMesh* mesh, const ConstrainedPoint& p, unsigned char rgba[4]);
  bool VertexColour(twTriMesh* mesh, const Blend& blend, unsigned char rgba[4]);
  // The colour of the image at (u, v), both clamped to 0..1.
  // The image's colour at uv by its own sampler (twImage::GetColorAtUV):
  // painted layers sample with flag 1, material textures and the edge form
  // of a layer with 0.  False when there is no such image.
  static constexpr int kLayerSampling = 1, kMaterialSampling = 0;
  bool Sample(int imageId, const twVec2f& uv, int flag, unsigned char rgba[4]);

  twDataBaseMgr& database_;
  std::set<int> faceScratch_;
};
