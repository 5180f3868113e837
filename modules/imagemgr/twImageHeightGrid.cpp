/*
 * Turns an image into a mesh by sampling it at evenly spaced points and using the brightness as
 * height. Build first checks the grid and the image, then creates the mesh, describes the grid to
 * its point set, adds the vertices that Vertex computes and finally triangulates them. The
 * attributes are created before the vertex loop because the loop writes into them, and the derived
 * mesh data is rebuilt only once the triangles exist.
 */
#include "twImageHeightGrid.h"

#include "twApp.h"
#include "twAppearance.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <algorithm>
#include <cmath>

namespace twImageHeightGridDetail {

constexpr int kMeshKind = 0x12000000;
constexpr int kPositions = 27;
constexpr int kGridPlaces = 39;
constexpr int kTextureUVs = 352;

}  // namespace twImageHeightGridDetail

bool twImageHeightGrid::IsValid(const Grid& grid)
{
  if (grid.columns < kMinSide || grid.columns > kMaxSide || grid.rows < kMinSide || grid.rows > kMaxSide)
    return false;
  // The product is formed in 64 bits because 65535 x 65535 is 4,294,836,225, more than an int
  // holds. A 4096 x 4096 grid meets the limit exactly and passes.
  if (int64_t(grid.columns) * int64_t(grid.rows) > kMaxPoints)
    return false;
  // A grid of no extent, or one whose corners cannot be represented, is no
  // surface to build.
  return std::isfinite(grid.size) && std::isfinite(grid.height) && grid.size > 0.0f;
}

void twImageHeightGrid::Vertex(twImage& image, const Grid& grid, int column, int row, twVec3f& position,
                               twVec2f& uv)
{
  // Dividing by the count less one puts the first column at 0 and the last at exactly 1; the
  // minimum of 2 per side keeps the divisor from being 0.
  const float u = float(column) / float(grid.columns - 1);
  const float v = float(row) / float(grid.rows - 1);
  uint32_t colour = 0;
  image.SampleRGBAUV(&colour, u, v, 0, false);
  const int value = std::max({int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)});
  const float aspect = float(image.GetHeight()) / float(image.GetWidth());
  // With size 1000, an image of 400 x 200 pixels spans 1000 in x and 500 in y. With height 100, a
  // brightness of 51 lifts its vertex by 20.
  position = twVec3f(u * grid.size, v * grid.size * aspect, float(value) * grid.height / 255.0f);
  uv = twVec2f(u, v);
}

int twImageHeightGrid::Build(twApp* app, int imageIndex, twImage& image, const Grid& grid, const wchar_t* name)
{
  // An image of zero width would make Vertex divide by zero when it forms the aspect.
  if (!app || !IsValid(grid) || image.GetWidth() < 1 || image.GetHeight() < 1)
    return -1;
  twSurfaceMgr* meshes = app->GetDataBaseMgr() ? app->GetDataBaseMgr()->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return -1;
  const int index = meshes->GetNewObjectIndex();
  twTriMesh* mesh = meshes->CreateMesh(index, twImageHeightGridDetail::kMeshKind, name, name);
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  if (!vertices)
    return -1;
  if (twAppearance* appearance = mesh->GetAppearance())
    appearance->SetTextureId(0, imageIndex);
  vertices->SetCapacityScaled(uint32_t(grid.columns) * uint32_t(grid.rows), 1.0f);
  vertices->SetGridColumns(grid.columns);
  vertices->SetGridRows(grid.rows);
  vertices->SetGridKind(0);
  vertices->SetGridStep(0);
  vertices->CreateAttribute(twImageHeightGridDetail::kPositions);
  vertices->CreateAttribute(twImageHeightGridDetail::kGridPlaces);
  vertices->CreateAttribute(twImageHeightGridDetail::kTextureUVs);
  vertices->SetLayerTextureId(twImageHeightGridDetail::kTextureUVs, imageIndex);
  // Vertices are added row by row with the column running fastest, in keeping with the column and
  // row counts set above.
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      twVec3f position;
      twVec2f uv;
      Vertex(image, grid, column, row, position, uv);
      const int i = vertices->AddElement();
      vertices->SetPointV(i, &position);
      const int32_t place = column + row * 65536;
      vertices->SetAttributeElement(twImageHeightGridDetail::kGridPlaces, i, &place);
      vertices->SetAttributeElement(twImageHeightGridDetail::kTextureUVs, i, &uv);
    }
  }
  const double along[3] = {1.0, 0.0, 0.0};
  mesh->TriangulateRangeGrid(false, along, -1.0, 0.017453292519943295, 10.0, false);
  app->SetProgress(30);
  if (twAppearance* appearance = mesh->GetAppearance())
    appearance->SetTextureId(0, imageIndex);
  mesh->BuildTopology(0, 30, 100);
  mesh->Compact(false);
  mesh->ResetBoundingBox();
  mesh->ResetTransforms();
  mesh->ResetMatrices();
  mesh->ResetVectors();
  mesh->SetFlag0(true, true);
  return index;
}
