// Tessellation of the analytic primitives.
//
// Every kind is a grid of U x V cells over its two parameters; each cell
// becomes two triangles paired as a quad whose diagonal is the third edge
// (corner 2 to corner 0) of both, as subdivision and the quad tools expect.
// A sphere's first and last row of cells meet at its poles: there each cell
// is one triangle (a cap), unpaired.  Triangles are counter-clockwise seen
// from the side the frame's normal points to (plane) or from outside
// (cylinder, sphere), for a right-handed frame.
//
// Texture coordinates run from 1 to 0 along the first parameter and from 0
// to 1 along the second.  The plane keeps them on its vertices (UV layer
// 0); the cylinder and the sphere close around their axis, where one
// vertex needs two coordinates, so they get a UV point set of their own
// (set A) with (U + 1) x (V + 1) points and three corner indices per face.
//
// Everything is sized once and written straight into the attribute arrays.

#include "twAnalyticTessellator.h"

#include "twAnalyticCylinder.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSphere.h"
#include "twApp.h"
#include "twCylinder3d.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSphere3d.h"
#include "twSurfaceMgr.h"
#include "twTaskDataReverseOrientation.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr int kMeshKind = 0x12000000;
constexpr int kReverseOrientationTask = 0x2021;
constexpr int kReverseOneMesh = 1;

constexpr int kPositions = 27;
constexpr int kFaceVertices = 27;
constexpr int kQuadLinks = 36;
constexpr int kCornerUVs = 40;
constexpr int kUVLayer0 = 352;

constexpr double kPi = 3.141592653589793;

enum class Shape { Plane, Cylinder, Sphere };

// The grid of one tessellation: cells and the element counts they make.
struct Grid {
  Shape shape;
  int u = 0;
  int v = 0;
  int vertices = 0;
  int faces = 0;
  // Points of the UV set; 0 when the coordinates sit on the vertices.
  int uvPoints = 0;
};

// The grid for the asked resolution, clamped up to the smallest that makes
// a proper surface; false above the cap.
bool MakeGrid(Shape shape, int u, int v, Grid& grid)
{
  const int minU = shape == Shape::Plane ? 1 : 3;
  const int minV = shape == Shape::Sphere ? 2 : 1;
  grid.shape = shape;
  grid.u = std::max(u, minU);
  grid.v = std::max(v, minV);
  if (int64_t(grid.u) * grid.v > twAnalyticTessellator::kMaxCells)
    return false;
  const int U = grid.u, V = grid.v;
  switch (shape) {
    case Shape::Plane:
      grid.vertices = (U + 1) * (V + 1);
      grid.faces = 2 * U * V;
      break;
    case Shape::Cylinder:
      grid.vertices = U * (V + 1);
      grid.faces = 2 * U * V;
      grid.uvPoints = (U + 1) * (V + 1);
      break;
    case Shape::Sphere:
      grid.vertices = 2 + (V - 1) * U;
      grid.faces = 2 * U * (V - 1);
      grid.uvPoints = (U + 1) * (V + 1);
      break;
  }
  return true;
}

// Parameter i of n steps from `first` to `last`, landing on both ends
// exactly.
double Step(double first, double last, int i, int n) { return i == n ? last : first + i * (last - first) / n; }

twVec2f GridUV(int column, int row, const Grid& grid)
{
  return {static_cast<float>(1.0 - double(column) / grid.u), static_cast<float>(double(row) / grid.v)};
}

// The arrays of the new mesh being written.
struct Target {
  twVec3f* positions;
  twLong3* faces;
  twTriSet* faceSet;
  twVec2f* uvs;
  twLong3* corners;
  int face = 0;

  void Face(int a, int b, int c, int ua = 0, int ub = 0, int uc = 0)
  {
    faces[face] = twLong3{{a, b, c}};
    if (corners)
      corners[face] = twLong3{{ua, ub, uc}};
    ++face;
  }
  // The two triangles of a cell: (p, q, r) and (r, s, p), sharing the
  // diagonal r-p as their third edge, paired as a quad.
  void Cell(int p, int q, int r, int s, int up = 0, int uq = 0, int ur = 0, int us = 0)
  {
    Face(p, q, r, up, uq, ur);
    Face(r, s, p, ur, us, up);
    faceSet->SetQuadPartners(face - 2, face - 1);
  }
};

void FillPlane(const twPlane3d& frame, const Grid& grid, Target& out)
{
  const int U = grid.u, V = grid.v, W = U + 1;
  for (int r = 0; r <= V; ++r) {
    const double t = Step(frame.vmax, frame.vmin, r, V);
    for (int c = 0; c <= U; ++c) {
      const double s = Step(frame.umin, frame.umax, c, U);
      out.positions[r * W + c] = twVec3f(frame.Evaluate(s, t));
      out.uvs[r * W + c] = GridUV(c, r, grid);
    }
  }
  for (int r = 0; r < V; ++r)
    for (int c = 0; c < U; ++c) {
      const int f = r * W + c;
      out.Cell(f + 1, f, f + W, f + W + 1);
    }
}

void FillCylinder(const twCylinder3d& cylinder, const Grid& grid, Target& out)
{
  const int U = grid.u, V = grid.v;
  for (int r = 0; r <= V; ++r) {
    const double h = Step(cylinder.wmax, cylinder.wmin, r, V);
    for (int c = 0; c < U; ++c)
      out.positions[r * U + c] = twVec3f(cylinder.Evaluate(c * 2.0 * kPi / U, h));
  }
  for (int r = 0; r <= V; ++r)
    for (int c = 0; c <= U; ++c)
      out.uvs[r * (U + 1) + c] = GridUV(c, r, grid);
  for (int r = 0; r < V; ++r)
    for (int c = 0; c < U; ++c) {
      const int next = (c + 1) % U;
      const int a = r * (U + 1) + c, b = a + U + 1;
      out.Cell(r * U + next, r * U + c, (r + 1) * U + c, (r + 1) * U + next, a + 1, a, b, b + 1);
    }
}

void FillSphere(const twSphere3d& sphere, const Grid& grid, Target& out)
{
  const int U = grid.u, V = grid.v;
  out.positions[0] = twVec3f(sphere.Evaluate(0.0, 0.0));
  out.positions[1] = twVec3f(sphere.Evaluate(0.0, kPi));
  for (int j = 1; j < V; ++j)
    for (int k = 0; k < U; ++k)
      out.positions[2 + (j - 1) * U + k] = twVec3f(sphere.Evaluate(k * 2.0 * kPi / U, j * kPi / V));
  for (int j = 0; j <= V; ++j)
    for (int k = 0; k <= U; ++k)
      out.uvs[j * (U + 1) + k] = GridUV(k, j, grid);

  // Caps first, then the bands between the rings from the top down.
  for (int k = 0; k < U; ++k)
    out.Face(0, 2 + k, 2 + (k + 1) % U, k, k + U + 1, k + U + 2);
  const int last = 2 + (V - 2) * U;
  for (int k = 0; k < U; ++k) {
    const int q = (U + 1) * (V - 1) + k;
    out.Face(1, last + (k + 1) % U, last + k, V * (U + 1) + k, q + 1, q);
  }
  for (int j = 0; j + 2 < V; ++j)
    for (int k = 0; k < U; ++k) {
      const int o = 2 + j * U + k, next = 2 + j * U + (k + 1) % U;
      const int q = k + (j + 1) * (U + 1);
      out.Cell(next, o, o + U, next + U, q + 1, q, q + U + 1, q + U + 2);
    }
}

// Turns the sphere's new mesh inside out through the reverse-orientation
// task, for a viewer inside it.  No module of the system may offer that
// task: then the mesh stays as made.
void ReverseOrientation(twApp& app, int meshIndex)
{
  twTaskMgr* tasks = app.GetTaskMgr();
  twTaskData* data = tasks ? tasks->CreateTaskData(kReverseOrientationTask) : nullptr;
  if (!data)
    return;
  data->AddRef();
  // The record names its mesh in 16 bits: a larger index would turn some
  // other mesh inside out.
  auto* record = dynamic_cast<twTaskDataReverseOrientation*>(data);
  if (record && meshIndex <= std::numeric_limits<int16_t>::max()) {
    record->opCode = kReverseOneMesh;
    record->meshIndex = static_cast<int16_t>(meshIndex);
    tasks->RunTaskDirect(kReverseOrientationTask, record);
  }
  data->Release();
}

}  // namespace

int twAnalyticTessellator::CreateMesh(twAnalyticObject& object)
{
  Shape shape;
  if (dynamic_cast<twAnalyticPlane*>(&object))
    shape = Shape::Plane;
  else if (dynamic_cast<twAnalyticCylinder*>(&object))
    shape = Shape::Cylinder;
  else if (dynamic_cast<twAnalyticSphere*>(&object))
    shape = Shape::Sphere;
  else
    return -1;

  int u = 0, v = 0;
  object.GetResolution(&u, &v);
  Grid grid;
  if (!MakeGrid(shape, u, v, grid))
    return -1;

  twApp* app = object.GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  twPointMgr* points = database ? database->GetPointMgr() : nullptr;
  if (!meshes || (grid.uvPoints > 0 && !points))
    return -1;

  const int index = meshes->GetNewObjectIndex();
  twTriMesh* mesh = meshes->CreateMesh(index, kMeshKind, nullptr, nullptr);
  twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  if (!vertices || !faces) {
    if (mesh)
      meshes->DeleteObject(index, false);
    return -1;
  }

  vertices->SetNumElements(static_cast<uint32_t>(grid.vertices));
  vertices->CreateAttribute(kPositions);
  faces->SetNumElements(static_cast<uint32_t>(grid.faces));
  faces->CreateAttribute(kFaceVertices);
  faces->CreateAttribute(kQuadLinks);
  faces->FillAttribute(kQuadLinks, 0xFF);

  Target out{vertices->GetAttributeArrayVec3f(kPositions),
             static_cast<twLong3*>(faces->GetAttributeData(kFaceVertices)), faces, nullptr, nullptr};
  twPointSet* uvSet = nullptr;
  if (grid.uvPoints == 0) {
    vertices->CreateAttribute(kUVLayer0);
    out.uvs = vertices->GetAttributeArrayVec2f(kUVLayer0);
  } else {
    const int uvIndex = points->GetNewObjectIndex();
    uvSet = points->CreatePointSet({uvIndex, kMeshKind, nullptr, nullptr});
    if (!uvSet) {
      meshes->DeleteObject(index, false);
      return -1;
    }
    uvSet->SetNumElements(static_cast<uint32_t>(grid.uvPoints));
    uvSet->CreateAttribute(kUVLayer0);
    mesh->SetExtraPointSetA(uvIndex);
    faces->CreateAttribute(kCornerUVs);
    out.uvs = uvSet->GetAttributeArrayVec2f(kUVLayer0);
    out.corners = static_cast<twLong3*>(faces->GetAttributeData(kCornerUVs));
  }

  switch (shape) {
    case Shape::Plane: {
      twPlane3d frame;
      dynamic_cast<twAnalyticPlane&>(object).GetPlane3d(frame);
      FillPlane(frame, grid, out);
      break;
    }
    case Shape::Cylinder: {
      twCylinder3d cylinder;
      dynamic_cast<twAnalyticCylinder&>(object).GetCylinder3d(cylinder);
      FillCylinder(cylinder, grid, out);
      break;
    }
    case Shape::Sphere: {
      twSphere3d sphere;
      dynamic_cast<twAnalyticSphere&>(object).GetSphere3d(sphere);
      FillSphere(sphere, grid, out);
      break;
    }
  }
  // The grid went straight into the arrays.
  vertices->MarkChanged();
  faces->MarkChanged();
  if (uvSet)
    uvSet->MarkChanged();

  mesh->BuildTopology(0, 30, 100);
  mesh->Compact(true);
  mesh->ResetBoundingBox();
  mesh->ResetTransforms();
  mesh->ResetMatrices();
  mesh->ResetVectors();
  mesh->SetFlag0(true, true);

  if (shape == Shape::Sphere && object.IsReversed())
    ReverseOrientation(*app, index);
  return index;
}
