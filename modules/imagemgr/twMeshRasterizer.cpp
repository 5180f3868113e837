/*
 * Turns faces or points whose pixel positions were computed beforehand into draw calls on a frame
 * buffer. The mesh path gathers raw attribute pointers into one MeshArrays, settles the mode and
 * texture once, then tests each face and hands three filled vertices to the buffer. Work that can
 * fail for the whole mesh is finished before the face loop, so the loop rejects single faces only.
 * The point path is a shorter loop over the same position attribute. Neither keeps state between
 * calls; results live in the buffer.
 */
#include "twMeshRasterizer.h"

#include "FB_Buffer.h"
#include "tw2DImageMgr.h"
#include "twAppearance.h"
#include "twAttributeTypes.h"
#include "twImage.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec2.h"
#include "twVec3.h"

#include <cstdint>

namespace twMeshRasterizerDetail {

constexpr int kPixelAttr = 21;
constexpr int kValueAttr = 75;
constexpr int kColourAttr = 33;
constexpr int kUVAttr = 352;
// Ids 27 and 40 are looked up on the face set, 21, 75, 33 and 352 on vertices, and 0 on faces as
// well as on points.
constexpr int kTriplesAttr = 27;
constexpr int kCornerUVAttr = 40;
constexpr int kFlagsAttr = 0;
constexpr uint8_t kUsed = 0x01;
constexpr uint8_t kHidden = 0x04;

// The arrays one drawing reads; every index into them is checked against
// the set's element count first.
struct MeshArrays {
  // The pointers are borrowed from the mesh's sets and not freed here. Null means the mesh lacks
  // that array.
  const twVec3f* pixel = nullptr;
  const float* value = nullptr;
  const TData32* colour = nullptr;
  const twVec2f* uv = nullptr;
  int vertexCount = 0;
  const twLong3* triples = nullptr;
  const uint8_t* faceFlags = nullptr;
  int faceCount = 0;
  const twVec2f* cornerUV = nullptr;
  // Three consecutive entries per face, each an index into cornerUV.
  const int* corners = nullptr;
  int cornerUVCount = 0;
};

bool Inside(const twVec3f& p, int width, int height)
{
  // Pixel centres lie on whole numbers, so a width of 640 accepts x from -0.5 to 639.5, both ends
  // included. A NaN coordinate fails the comparisons and is rejected.
  return p.x >= -0.5f && p.x <= float(width) - 0.5f && p.y >= -0.5f && p.y <= float(height) - 0.5f;
}

bool VertexOk(int v, int count) { return v >= 0 && v < count; }

// The mesh's texture in slot 0 when it names an image; null otherwise.
twImage* TextureOf(twTriMesh& mesh, tw2DImageMgr* images)
{
  twAppearance* appearance = mesh.GetAppearance();
  if (!images || !appearance)
    return nullptr;
  const int id = appearance->GetTextureId(0);
  if (id < 0 || !images->HasImage(id))
    return nullptr;
  twImage* image = images->GetImage(id);
  if (!image || image->GetWidth() < 1 || image->GetHeight() < 1 || !image->GetPixels())
    return nullptr;
  return image;
}

}  // namespace twMeshRasterizerDetail

int twMeshRasterizer::RasterizeMesh(FB_Buffer& buffer, twTriMesh& mesh, tw2DImageMgr* images, int mode, bool cullSign)
{
  using namespace twMeshRasterizerDetail;
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  twTriSet* faces = mesh.GetTriSet();
  MeshArrays m;
  if (vertices && vertices->HasAttribute(kPixelAttr))
    m.pixel = static_cast<const twVec3f*>(vertices->GetAttributeData(kPixelAttr));
  if (!m.pixel)
    return -1;
  // Cleared only once positions are known to exist: a -1 return leaves the old picture, while the
  // later 0 returns leave an empty one.
  buffer.Fill({FB_Buffer::kEmptyDepth, 0.0f, 0.0f, 0.0f, 0.0f});
  if (!faces || !faces->HasAttribute(kTriplesAttr))
    return 0;

  m.vertexCount = vertices->GetNumElements();
  m.faceCount = faces->GetNumElements();
  m.triples = static_cast<const twLong3*>(faces->GetAttributeData(kTriplesAttr));
  m.faceFlags = static_cast<const uint8_t*>(faces->GetAttributeData(kFlagsAttr));
  if (!m.triples || !m.faceFlags)
    return 0;
  if (vertices->HasAttribute(kValueAttr))
    m.value = static_cast<const float*>(vertices->GetAttributeData(kValueAttr));
  if (vertices->HasAttribute(kColourAttr))
    m.colour = static_cast<const TData32*>(vertices->GetAttributeData(kColourAttr));
  if (vertices->HasAttribute(kUVAttr))
    m.uv = static_cast<const twVec2f*>(vertices->GetAttributeData(kUVAttr));
  if (faces->HasAttribute(kCornerUVAttr)) {
    twPointSet* uvSet = nullptr;
    twVec2f* uv = nullptr;
    int* corners = nullptr;
    mesh.GetCornerUVSet(&uvSet, &uv, &corners);
    // The three are taken together or not at all, so testing m.corners alone later also vouches
    // for cornerUV and its count.
    if (uvSet && uv && corners) {
      m.cornerUV = uv;
      m.corners = corners;
      m.cornerUVCount = uvSet->GetNumElements();
    }
  }

  // The choice is final: if the chosen UV mode then finds no corner arrays or no texture, nothing
  // is drawn and depth is not tried instead.
  if (mode == kChoose)
    mode = m.colour ? kColour : m.uv ? kVertexUV : faces->HasAttribute(kCornerUVAttr) ? kCornerUV : kDepth;
  if (mode < kColour || mode > kDepth)
    return 0;
  if ((mode == kColour && !m.colour) || (mode == kVertexUV && !m.uv) || (mode == kCornerUV && !m.corners))
    return 0;
  twImage* texture = nullptr;
  if (mode == kVertexUV || mode == kCornerUV) {
    texture = TextureOf(mesh, images);
    if (!texture)
      return 0;
  }

  const int width = buffer.GetWidth();
  const int height = buffer.GetHeight();
  for (int f = 0; f < m.faceCount; ++f) {
    // Both bits are tested at once: flags 0x03 mask to 0x01 and draw, 0x05 stays 0x05 and is
    // skipped.
    if ((m.faceFlags[f] & (kUsed | kHidden)) != kUsed)
      continue;
    const twLong3& t = m.triples[f];
    if (!VertexOk(t[0], m.vertexCount) || !VertexOk(t[1], m.vertexCount) || !VertexOk(t[2], m.vertexCount))
      continue;
    const twVec3f* p[3] = {&m.pixel[t[0]], &m.pixel[t[1]], &m.pixel[t[2]]};
    if (!Inside(*p[0], width, height) || !Inside(*p[1], width, height) || !Inside(*p[2], width, height))
      continue;
    const int* uvIndex = nullptr;
    if (mode == kCornerUV) {
      // Widened before multiplying so that a large face index cannot overflow int.
      uvIndex = m.corners + size_t(f) * 3;
      if (!VertexOk(uvIndex[0], m.cornerUVCount) || !VertexOk(uvIndex[1], m.cornerUVCount) ||
          !VertexOk(uvIndex[2], m.cornerUVCount))
        continue;
    }

    // Twice the signed area. Corners (0,0), (4,0), (0,3) give (-4)(-3) - 0 = 12, a back face only
    // when cullSign is false. A zero area is never back.
    const float s = (p[0]->x - p[1]->x) * (p[0]->y - p[2]->y) - (p[0]->y - p[1]->y) * (p[0]->x - p[2]->x);
    const bool back = cullSign ? s < 0.0f : s > 0.0f;
    FB_Buffer::Vertex v[3];
    for (int k = 0; k < 3; ++k) {
      const int i = t[k];
      v[k].x = p[k]->x;
      v[k].y = p[k]->y;
      // Slot 0 carries depth and slot 1 the value; the slots from 2 on hold colour or UV,
      // depending on the mode.
      v[k].a[0] = p[k]->z;
      v[k].a[1] = back ? -1.0f : m.value ? m.value[i] : 0.0f;
      if (mode == kColour) {
        v[k].a[2] = float(m.colour[i].rgba.r);
        v[k].a[3] = float(m.colour[i].rgba.g);
        v[k].a[4] = float(m.colour[i].rgba.b);
      } else if (mode == kVertexUV) {
        v[k].a[2] = m.uv[i].x;
        v[k].a[3] = m.uv[i].y;
      } else if (mode == kCornerUV) {
        v[k].a[2] = m.cornerUV[uvIndex[k]].x;
        v[k].a[3] = m.cornerUV[uvIndex[k]].y;
      }
    }
    if (mode == kColour)
      buffer.DrawTriangleRGB(v[0], v[1], v[2]);
    else if (mode == kDepth)
      buffer.DrawTriangle(v[0], v[1], v[2]);
    else
      buffer.DrawTriangleUV(v[0], v[1], v[2], *texture);
  }
  // Has to wait for the last face, since a back face wiped earlier could no longer hide faces
  // drawn after it.
  buffer.ClearBackFaceHits();
  return 0;
}

int twMeshRasterizer::RasterizePointSet(FB_Buffer& buffer, twPointSet& points)
{
  using namespace twMeshRasterizerDetail;
  const twVec3f* pixel = nullptr;
  if (points.HasAttribute(kPixelAttr))
    pixel = static_cast<const twVec3f*>(points.GetAttributeData(kPixelAttr));
  const auto* flags = static_cast<const uint8_t*>(points.GetAttributeData(kFlagsAttr));
  if (!pixel || !flags)
    return -1;
  const int count = points.GetNumElements();
  const int width = buffer.GetWidth();
  const int height = buffer.GetHeight();
  for (int i = 0; i < count; ++i) {
    // Only the used bit counts here: a point with flags 0x05 is plotted, though a face with the
    // same flags would be skipped.
    if (!(flags[i] & kUsed) || !Inside(pixel[i], width, height))
      continue;
    buffer.Plot(pixel[i].x, pixel[i].y, pixel[i].z, 0.5f);
  }
  buffer.ClearBackFaceHits();
  return 0;
}
