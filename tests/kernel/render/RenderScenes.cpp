/*
 * Builds the test scenes: a flat grid as mesh 0, and steps that add colours, masks, normals,
 * texture coordinates or other attributes to it. Most steps find the mesh through Mesh and so need
 * Grid or BareGrid to have run first; FloatValues and InputLayers lay the grid themselves. Several
 * steps also set application flags, which stay in force after the step returns, so the caller has
 * to restore them between scenes. The values follow from the vertex or face index, which makes
 * each run produce the same data.
 */
#include "RenderScenes.h"

#include "twAlignmentField.h"
#include "twAppearance.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec2.h"
#include "twViewFlags.h"

#include <cmath>
#include <cstring>
#include <limits>

void RenderScenes::Grid(RenderHost& host) { host.AddGrid(0, {kCorner, kCorner, 0}, kSize, kSquares, true); }
void RenderScenes::BareGrid(RenderHost& host) { host.AddGrid(0, {kCorner, kCorner, 0}, kSize, kSquares, false); }

twTriMesh* RenderScenes::Mesh(RenderHost& host) { return host.meshes()->GetMesh(0); }

twVec3d RenderScenes::FaceCentre(int face)
{
  const double cell = kSize / kSquares;
  // Faces are numbered two per square, along a row and then up. Face 5 is thus the upper half of
  // square 2, with its centre at one third across and two thirds up.
  const int square = face / 2, i = square % kSquares, j = square / kSquares;
  // The lower-right face lies below the diagonal, the other above.
  const double u = face % 2 == 0 ? 2.0 / 3.0 : 1.0 / 3.0, v = face % 2 == 0 ? 1.0 / 3.0 : 2.0 / 3.0;
  return {kCorner + cell * (i + u), kCorner + cell * (j + v), 0.0};
}

void RenderScenes::SelectAndLock(RenderHost& host)
{
  twTriSet* faces = Mesh(host)->GetTriSet();
  faces->SelectElement(5, false);
  faces->SetElementLocked(10, true);
  // Face 14 is both selected and locked, while 5 is just selected and 10 just locked, so the
  // drawing has to decide which colour wins.
  faces->SelectElement(14, false);
  faces->SetElementLocked(14, true);
}

void RenderScenes::VertexColours(RenderHost& host)
{
  twPointSet* vertices = Mesh(host)->GetPointSetSlot(0);
  if (!vertices->HasAttribute(33))
    vertices->CreateAttribute(33);
  auto* rgba = static_cast<uint8_t*>(vertices->GetAttributeData(33));
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    // Each channel follows its own rule, so neighbouring vertices differ: vertex 3 gets 57, 179
    // and 159. Vertex 0 breaks the green rule with 230.
    rgba[4 * v] = uint8_t(30 + 9 * v);
    rgba[4 * v + 1] = uint8_t(v == 0 ? 230 : 200 - 7 * v);
    rgba[4 * v + 2] = uint8_t((v * 53) % 256);
    rgba[4 * v + 3] = 255;
  }
  vertices->MarkChanged();
}

void RenderScenes::FaceColours(RenderHost& host)
{
  twTriSet* faces = Mesh(host)->GetTriSet();
  faces->CreateAttribute(32);
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const uint8_t rgba[4] = {uint8_t(8 * f), uint8_t(250 - 6 * f), uint8_t(f % 2 ? 230 : 40), 255};
    // Copies the four bytes as they lie in memory, so their order stays red, green, blue, alpha
    // whatever the byte order of an int.
    int packed = 0;
    std::memcpy(&packed, rgba, 4);
    faces->SetFaceAttr32(f, &packed);
  }
  faces->SelectElement(3, false);
}

void RenderScenes::ColourIndex(RenderHost& host)
{
  twTriSet* faces = Mesh(host)->GetTriSet();
  faces->CreateAttribute(4);
  for (int f = 0; f < faces->GetNumElements(); ++f)
    faces->SetValueUShort(4, f, uint16_t(f % 3 == 0 ? 0 : f));
  SelectAndLock(host);
}

void RenderScenes::LayerMasks(RenderHost& host)
{
  twTriSet* faces = Mesh(host)->GetTriSet();
  faces->CreateAttribute(8);
  // The six masks repeat over the faces: all layers, none, one, two, a bit above 32, and another
  // single one. With layer 5 current, face 2 holds its bit and face 3 does not; with layer 3 it is
  // the other way round. The ull suffix is needed for the shift by 40, which would overflow an
  // int.
  const uint64_t masks[] = {~0ull, 0ull, 1ull << 5, (1ull << 3) | (1ull << 7), 1ull << 40, 1ull << 2};
  for (int f = 0; f < faces->GetNumElements(); ++f)
    faces->SetValueInt64(8, f, int64_t(masks[f % 6]));
  faces->SelectElement(4, false);
  host.app().SetBooleanFlag(twViewFlag::kDimOtherLayers, true, false);
  host.app().SetLongFlag(twViewFlag::kUVLayerB, 5, false);
}

// Mesh 0 must also be a twAlignmentField, because the cast gives null for any other mesh.
void RenderScenes::Tag0(RenderHost& host) { dynamic_cast<twAlignmentField*>(Mesh(host))->SetTag(0); }
void RenderScenes::Tag1(RenderHost& host) { dynamic_cast<twAlignmentField*>(Mesh(host))->SetTag(1); }

void RenderScenes::SecondPositions(RenderHost& host)
{
  twPointSet* vertices = Mesh(host)->GetPointSetSlot(0);
  vertices->CreateAttribute(28);
  vertices->CreateAttribute(36);
  const twVec3f up(0, 0, 1);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    vertices->SetValueVec3f(28, v, twVec3f(p.x + 0.3f, p.y + 0.2f, p.z));
    vertices->SetValueVec3f(36, v, up);
  }
}

void RenderScenes::Transform(RenderHost& host)
{
  const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, -0.15f, 0, 1};
  Mesh(host)->SetTransform(0, shift);
}

void RenderScenes::WrappedUVLayer(RenderHost& host)
{
  twTriMesh* mesh = Mesh(host);
  mesh->GetAppearance()->SetTextureId(0, 1);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(352);
  const int side = kSquares + 1;
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    // u runs from 0.55 past 1, wrapped back into [0, 1).
    const float u = std::fmod(0.55f + 0.15f * float(v % side), 1.0f), w = 0.1f + 0.2f * float(v / side);
    vertices->SetValueVec2f(352, v, twVec2f(u, w));
  }
  vertices->SetLayerValue(352, 1);
  const float rect[4] = {0, 0, 1, 1};
  vertices->SetLayerRange(352, rect);
  twTriSet* faces = mesh->GetTriSet();
  // Marks one face in four, so flagged and unflagged faces appear in the same picture.
  for (int f = 0; f < faces->GetNumElements(); f += 4)
    faces->SetElementFlagBit(f, 5);
  host.app().SetLongFlag(twViewFlag::kMeshColourSubMode, 4, false);
  host.app().SetLongFlag(twViewFlag::kUVLayerA, 0, false);
}

void RenderScenes::FloatValues(RenderHost& host)
{
  Grid(host);
  twPointSet* vertices = Mesh(host)->GetPointSetSlot(0);
  vertices->CreateAttribute(31);
  const int n = vertices->GetNumElements();
  for (int v = 0; v < n; ++v)
    vertices->SetValueFloat(31, v, v == 7 ? std::numeric_limits<float>::quiet_NaN() : -1.3f + 2.6f * v / (n - 1));
  vertices->SetAttributeParamFloat(31, 4, 0.1f);
  vertices->SetAttributeParamFloat(31, 5, 0.4f);
}

void RenderScenes::LeaningNormals(RenderHost& host)
{
  twPointSet* vertices = Mesh(host)->GetPointSetSlot(0);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    twVec3f n(0.2f * float(v % 5 - 2), 0.15f * float(v / 5 - 2), 1.0f);
    n.Normalize();
    vertices->SetNormal(v, &n);
  }
}

void RenderScenes::InputLayers(RenderHost& host)
{
  Grid(host);
  twPointSet* vertices = Mesh(host)->GetPointSetSlot(0);
  const int layers[] = {2, 5, 28};
  for (int k : layers) {
    vertices->CreateAttribute(413 + k);
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      // Layer 2 on the left columns, 5 on the right ones, 28 on the top row.
      const int column = v % (kSquares + 1), row = v / (kSquares + 1);
      const bool in = k == 2 ? column <= 2 : k == 5 ? column >= 2 : row == kSquares;
      // The + 1 keeps a covered vertex from storing 0, which marks a vertex outside the layer. The
      // values are 81, 201 and, since 1120 % 256 = 96, 97 for layer 28. Column 2 belongs to both
      // layer 2 and layer 5, so there is an overlap to draw.
      vertices->SetValueUChar(413 + k, v, uint8_t(in ? 40 * k % 256 + 1 : 0));
    }
  }
  host.app().SetLongFlag(twViewFlag::kUVLayerA, 5, false);
}

void RenderScenes::Bumps(RenderHost& host)
{
  twTriMesh* mesh = Mesh(host);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    vertices->SetPointXYZ(v, p.x, p.y, 0.9f * std::sin(2.1f * p.x) * std::cos(1.7f * p.y));
  }
  // The heights have just changed, so the normals are computed again from the new shape.
  mesh->UpdateNormals(false, false, false);
}

void RenderScenes::Tolerance(RenderHost& host) { dynamic_cast<twAlignmentField*>(Mesh(host))->SetTolerance(0.3f); }

void RenderScenes::Colours(RenderProbeRecord& record)
{
  const float a[4] = {0.8f, 0.2f, 0.1f, 1.0f}, b[4] = {0.1f, 0.3f, 0.9f, 1.0f};
  // The colours take slots 0 to 7, so callers put their plane values from slot 8 on.
  std::copy(a, a + 4, record.floats);
  std::copy(b, b + 4, record.floats + 4);
}
