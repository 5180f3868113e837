#pragma once
// The control-mesh bake's two steps: rasterize meshes in their UV layout
// into a constrained-point file, then turn each recorded point into a map
// value through the database manager's surface-point queries.  Fillers
// read the file front to back; a file whose header does not match the
// image leaves the image cleared and answers false.

#include <list>

class twApp;
class twConstrainedPointFile;
class twRasterContext;

class twMapBakePasses {
public:
  explicit twMapBakePasses(twApp* app);

  // The selected control meshes (kind 0x1A000000) in selection order.
  static std::list<int> SelectedControlMeshes(twApp* app);

  // 0 none, 1 one vertex UV layer, 2 several (both read 474), 3 corner UVs
  // of set A, 4 corner UVs of set B.
  int GetUVKind(int mesh);
  bool RasterizeVertexUVPoints(twRasterContext& context, int mesh, int imageId, twConstrainedPointFile& file,
                               int uvAttribute, bool project);
  bool RasterizeCornerUVPoints(twRasterContext& context, int mesh, int imageId, twConstrainedPointFile& file,
                               int cornerAttribute, int uvAttribute, bool project);
  bool WriteBasePoints(twRasterContext& context, twConstrainedPointFile& base, int imageId);
  bool FillNormalMapFromPoints(twConstrainedPointFile& file, int imageId);
  bool FillColorMapFromPoints(twConstrainedPointFile& file, int imageId);
  bool FillLayerMapFromPoints(twConstrainedPointFile& file, int imageId, int layer);
  bool FillDisplacementFromPoints(twConstrainedPointFile& base, twConstrainedPointFile& level, int imageId,
                                  float* minimum, float* maximum);

private:
  twApp* app_;
};
