/*
 * Renders face numbers as colours and has the result kept as an index picture. Draw looks up the
 * managers, prepares the GL state and picks a pass; a pass settles the numbering, fills in a Walk,
 * and DrawMeshes and DrawMesh carry it out mesh by mesh. The passes read surfaces_, images_ and
 * view_ as Draw left them, so they cannot run on their own. Within a pass the order is fixed:
 * numbers before drawing, capture before the framebuffer is unbound, and marking of visible faces
 * last.
 */
#include "twTriMeshSelectionShader.h"

#include "tw2DImageMgr.h"
#include "twAlignmentField.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twCamera.h"
#include "twComplexObjectAdaptor.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMeshDrawArrays.h"
#include "twPickIndex.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twRenderCodes.h"
#include "twRenderKey.h"
#include "twShaderDataContext.h"
#include "twShaderDataTriMeshIndex.h"
#include "twSurfaceMgrImpl.h"
#include "twTriangle3f.h"
#include "twTriMesh.h"
#include "twTriMeshDefaultShader.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twVec2.h"
#include "twViewFlags.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

constexpr uint32_t kCompositeKind = 0x18000000;

constexpr int kBackFacesCulled = 0x10113;
constexpr int kSecondPositionsView = 0x2008B, kPerViewMeshView = 0x2008C;

// The largest total whose numbers fit in red, green and blue. Above it FacePass adds a second
// drawing, while the other passes draw nothing and capture no picture.
constexpr int64_t kLowNumbers = 0xFFFFFF;

// Element flags of faces.
constexpr uint8_t kUsed = 0x01, kHidden = 0x04;
constexpr int kFaceNormals = 29;
constexpr int kFlags = 0, kFaceVertices = 27;

// Kinds 2 and 3 share channel 3, and Draw asks for an existing picture by channel alone, so a
// picture made for one also counts for the other.
int ChannelOf(int kind)
{
  switch (kind) {
    case 1: return 2;
    case 2:
    case 3: return 3;
    default: return 1;
  }
}

// What an object draws changed; changes of its element selection alone
// do not count where the object can tell them apart.
uint64_t ContentSerial(twComplexObject* object)
{
  auto* own = dynamic_cast<twComplexObjectAdaptor*>(object);
  return own ? own->GetContentSerial() : object->GetChangeSerial();
}

// The -1 of a mesh without an alignment field matches neither tag 0 nor tag 1, which keeps such a
// mesh out of every tag-filtered walk.
int MeshAlignmentTag(twTriMesh* mesh)
{
  auto* field = dynamic_cast<twAlignmentField*>(mesh);
  return field ? field->GetTag() : -1;
}

}  // namespace

// One instance serves all shaders. Number and DrawMeshes each read the offset for themselves, so
// it must not change during a draw.
twTriMeshSelectionShader::Settings& twTriMeshSelectionShader::GetSettings()
{
  static Settings settings;
  return settings;
}

// --- Draw -----------------------------------------------------------------------------------------

void twTriMeshSelectionShader::Draw(twShaderData* data, int)
{
  auto* record = dynamic_cast<twShaderDataTriMeshIndex*>(data);
  if (!record)
    return;
  switch (record->targetKind) {
    case 0: typeCode_ = twTypeCode::kMeshes; break;
    case 1: typeCode_ = twTypeCode::kConstrainedMeshes; break;
    case 3: typeCode_ = kCompositeKind; break;
    default: break;
  }
  const int channel = ChannelOf(record->targetKind);

  // A missing app_ leaves all the managers null and ends in the early return below, which is why
  // the passes use app_ without testing it.
  twDisplayMgr* display = app_ ? app_->GetDisplayMgr() : nullptr;
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  images_ = database ? database->Get2DImageMgr() : nullptr;
  surfaces_ = database ? dynamic_cast<twSurfaceMgrImpl*>(database->GetSurfaceMgr()) : nullptr;
  // A valid picture stays as it is; without an image manager there is
  // nowhere to keep one.  Either way the frame's visible records must not
  // meet the depth of an older frame.
  if (!display || !images_ || !surfaces_ || images_->HasMeshImage(-1, channel)) {
    twPickFramebuffer::ClearWindowDepth();
    return;
  }
  view_ = display->GetActiveView();

  // The pass's later records set up only what they need and take the rest
  // as the frame left it: everything the pick changes (lighting, polygon
  // offset, colour material, shading, pixel store) goes back as it was.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  // Pixel store settings are client state, which glPushAttrib does not save, so the alignments set
  // in SetUpState need this second stack.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  // The back buffer is used on request or when Bind fails. Reading and drawing are then both
  // directed to it, so that what is read back is what was drawn.
  const bool offscreen = !GetSettings().backBuffer && twPickFramebuffer::Shared().Bind(display);
  if (!offscreen) {
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
  }
  SetUpState();

  twShaderDataContext* info = display->GetActiveViewInfo();
  const int red = info ? info->redBits : 0, green = info ? info->greenBits : 0, blue = info ? info->blueBits : 0;
  // A number is stored as whole colour bytes, so a channel with fewer than 8 bits would lose its
  // low bits. Without view information the three sizes are 0 and the pick is refused too; the
  // state is still restored below.
  if (red != 8 || green != 8 || blue != 8) {
    std::printf("Unsupported color mode (%d %d %d), contact TWI for support request\n", red, green, blue);
  }
  else if (app_->GetBooleanFlag(kBackFacesCulled)) {
    // With this flag on, the record's pick mode is not consulted. Culling has to be enabled here
    // because SetUpState has just switched it off.
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    Dispatch(*record, channel);
    glDisable(GL_CULL_FACE);
  }
  else {
    switch (record->pickMode) {
      case 0: Dispatch(*record, channel); break;
      case 1: VisibleFacePass(channel); break;
      // Modes 2 and 4 leave no face out by its element flags: hidden and
      // deleted slots are never drawn anyway.
      case 2: AnglePass(*record, channel, false); break;
      case 3:
      case 4: AnglePass(*record, channel, true); break;
      default: break;
    }
  }

  // Popped on the window's framebuffer: its draw buffer is what was saved.
  if (offscreen)
    twPickFramebuffer::Unbind();
  glPopClientAttrib();
  glPopAttrib();
  twPickFramebuffer::ClearWindowDepth();
}

// Ends by clearing the current draw buffer, so the target must be bound first. It restores nothing
// itself and relies on the attribute stacks pushed by Draw.
void twTriMeshSelectionShader::SetUpState()
{
  glDepthFunc(GL_LEQUAL);
  glClearDepth(1.0);
  // Rows are packed without padding: at GL's default alignment of 4, a row of 5 three-byte pixels
  // would take 16 bytes instead of 15.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Anything that could change a pick colour on its way to the buffer.
  static constexpr GLenum kOff[] = {
      GL_LIGHTING, GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_POLYGON_STIPPLE, GL_LINE_STIPPLE,
      GL_CULL_FACE, GL_BLEND, GL_DITHER, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_COLOR_MATERIAL, GL_FOG,
      GL_COLOR_LOGIC_OP, GL_MAP1_COLOR_4, GL_MAP1_INDEX, GL_MAP1_NORMAL, GL_MAP1_TEXTURE_COORD_1,
      GL_MAP1_TEXTURE_COORD_2, GL_MAP1_TEXTURE_COORD_3, GL_MAP1_TEXTURE_COORD_4, GL_MAP1_VERTEX_3,
      GL_MAP1_VERTEX_4, GL_MAP2_COLOR_4, GL_MAP2_INDEX, GL_MAP2_NORMAL, GL_MAP2_TEXTURE_COORD_1,
      GL_MAP2_TEXTURE_COORD_2, GL_MAP2_TEXTURE_COORD_3, GL_MAP2_TEXTURE_COORD_4, GL_MAP2_VERTEX_3,
      GL_MAP2_VERTEX_4, GL_NORMALIZE, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
      GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
  // Scissoring in particular must be off before the clear below, because glClear touches only the
  // scissor box.
  for (const GLenum capability : kOff)
    glDisable(capability);
  glFinish();
  // Flat shading gives each pixel of a triangle the same colour bytes; interpolation could round
  // them to another face's number.
  glShadeModel(GL_FLAT);
  glEnable(GL_DEPTH_TEST);
  // glClear leaves the depth buffer alone while depth writes are masked, so this has to come
  // before it.
  glDepthMask(GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  ApplyPolygonOffset();
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void twTriMeshSelectionShader::ApplyPolygonOffset() { twTriMeshDefaultShader::ApplyPolygonOffset(app_); }

// --- Passes ---------------------------------------------------------------------------------------

void twTriMeshSelectionShader::Dispatch(const twShaderDataTriMeshIndex& record, int channel)
{
  const int source = app_->GetLongFlag(twViewFlag::kMeshGeometrySource);
  const bool front = record.pickFlag;
  // Some combinations draw and capture nothing: mode 0 with a source other than 0, 1, 5 or 6, and
  // mode 8 with a target kind other than 0 or 1. Modes without a case draw all faces and ignore
  // the record's front-facing flag.
  switch (app_->GetLongFlag(twViewFlag::kDisplayMode)) {
    case 0:
      if (source == 0 || source == 1)
        FacePass(record, channel, true, false, front);
      else if (source == 5 || source == 6)
        TexturePass(record, channel, source == 5 ? 1 : 2);
      break;
    case 1:
      // These two views draw with transforms and without a filter; in mode 1 the remaining views
      // show meshes untransformed, chosen by alignment tag.
      if (view_ == app_->GetLongFlag(twViewFlag::kAlignViewA) || view_ == app_->GetLongFlag(twViewFlag::kAlignViewB))
        FacePass(record, channel, true, false, front);
      else
        FacePass(record, channel, false, true, front);
      break;
    case 8:
      if (record.targetKind == 0) {
        if (view_ == app_->GetLongFlag(kPerViewMeshView))
          FacePass(record, channel, true, false, front);
      }
      else if (record.targetKind == 1) {
        ConstrainedPass(record, channel);
      }
      break;
    default: FacePass(record, channel, true, false, false); break;
  }
}

// Renumbers the channel, so the index must be fetched after this call. The sum is made in 64 bits
// because the offset alone can fill 32. For example, 1000 numbers with an offset of 16777000 give
// 16778000, which is above kLowNumbers and makes FacePass draw twice.
int64_t twTriMeshSelectionShader::Number(const twShaderDataTriMeshIndex& record, int channel, bool fillWhenEmpty)
{
  const int total = surfaces_->BuildPickIndex(channel, record.targetKind, view_);
  if (total <= 0) {
    if (fillWhenEmpty)
      images_->FillMeshImage(-1, channel, -1);
    return 0;
  }
  return total + int64_t(GetSettings().numberOffset);
}

void twTriMeshSelectionShader::Capture(int channel)
{
  images_->CaptureMeshImage(-1, channel, twRenderCode::kPickLowMask);
  surfaces_->MarkVisibleIndices(channel);
}

void twTriMeshSelectionShader::FacePass(const twShaderDataTriMeshIndex& record, int channel, bool transforms,
                                        bool tagFilter, bool frontFacing)
{
  const int64_t total = Number(record, channel, true);
  if (total == 0)
    return;
  Walk walk;
  walk.transforms = transforms;
  walk.tagFilter = tagFilter;
  walk.test = frontFacing ? FaceTest::FrontFacing : FaceTest::None;
  // Above the limit no normals attribute is created, and the test asks the mesh for each face's
  // normal instead.
  walk.makeNormals = frontFacing && total <= kLowNumbers;
  DrawMeshes(channel, walk);
  // The low bytes must be taken before the second drawing paints over them. Capture is not used
  // here because it would mark faces before the high byte is merged in.
  images_->CaptureMeshImage(-1, channel, twRenderCode::kPickLowMask);
  if (total > kLowNumbers) {
    // The same faces again, over themselves (the depth test passes equal
    // depths), now with the top byte.
    walk.highByte = true;
    DrawMeshes(channel, walk);
    images_->MergeMeshImageHigh(-1, channel, twRenderCode::kPickHighMask);
  }
  surfaces_->MarkVisibleIndices(channel);
}

// Does not call Number: it draws with the numbering already in the channel, whose marks tell which
// faces were seen. Without such a numbering it captures nothing.
void twTriMeshSelectionShader::VisibleFacePass(int channel)
{
  const twPickIndex* pick = surfaces_->GetPickIndex(channel);
  if (!pick || pick->Total() + int64_t(GetSettings().numberOffset) > kLowNumbers)
    return;
  Walk walk;
  walk.test = FaceTest::SeenBefore;
  DrawMeshes(channel, walk);
  Capture(channel);
}

void twTriMeshSelectionShader::AnglePass(const twShaderDataTriMeshIndex& record, int channel, bool angleTest)
{
  const int64_t total = Number(record, channel, true);
  if (total == 0 || total > kLowNumbers)
    return;
  Walk walk;
  if (angleTest) {
    walk.test = FaceTest::Angle;
    // An angle of 60 gives a limit of 0.5, so a face with a unit normal passes when it is tilted
    // less than 60 degrees from the viewing axis, whichever side it shows.
    walk.cosLimit = std::cos(double(record.angle) * M_PI / 180.0);
  }
  DrawMeshes(channel, walk);
  Capture(channel);
}

void twTriMeshSelectionShader::ConstrainedPass(const twShaderDataTriMeshIndex& record, int channel)
{
  const int64_t total = Number(record, channel, true);
  if (total == 0 || total > kLowNumbers)
    return;
  Walk walk;
  walk.kind = twTypeCode::kConstrainedMeshes;
  walk.secondPositionsView = app_->GetLongFlag(kSecondPositionsView);
  DrawMeshes(channel, walk);
  Capture(channel);
}

void twTriMeshSelectionShader::TexturePass(const twShaderDataTriMeshIndex& record, int channel, int uvSet)
{
  // An empty channel is not filled with -1 here, unlike in the other passes that call Number.
  const int64_t total = Number(record, channel, false);
  if (total == 0 || total > kLowNumbers)
    return;
  Walk walk;
  // UVs are drawn directly as flat coordinates, so a mesh's placement in space must not move them.
  walk.transforms = false;
  walk.kind = typeCode_;
  walk.uvSet = uvSet;
  DrawMeshes(channel, walk);
  Capture(channel);
}

// --- Meshes ---------------------------------------------------------------------------------------

void twTriMeshSelectionShader::DrawMeshes(int channel, const Walk& walk)
{
  const twPickIndex* pick = surfaces_->GetPickIndex(channel);
  if (!pick)
    return;
  const int source = app_->GetLongFlag(twViewFlag::kMeshGeometrySource);
  const int transformView = app_->GetLongFlag(twViewFlag::kTransformView);
  const int stationaryView = app_->GetLongFlag(twViewFlag::kStationaryView);
  twCamera* camera = app_->GetDisplayMgr()->GetActiveCamera();
  const twVec3d direction = camera ? camera->GetViewDirection() : twVec3d(0, 0, -1);

  // A copy: nothing in the walk may renumber the channel, but the map is
  // the manager's.
  const std::map<int, int> firsts = pick->FirstNumbers();
  for (const auto& [index, first] : firsts) {
    twTriMesh* mesh = surfaces_->FindMesh(index);
    // A mesh left out here keeps its range of numbers, so the numbers of the others do not depend
    // on what is shown.
    if (!mesh || !mesh->GetFlag0() || !mesh->IsVisible() || !mesh->GetTriSet())
      continue;
    if (walk.kind && mesh->GetKind() != walk.kind)
      continue;
    if (walk.tagFilter) {
      const int tag = MeshAlignmentTag(mesh);
      if (!((view_ == transformView && tag == 1) || (view_ == stationaryView && tag == 0)))
        continue;
    }
    twTriSet* faces = mesh->GetTriSet();

    std::function<bool(int)> test;
    switch (walk.test) {
      case FaceTest::None: break;
      case FaceTest::FrontFacing:
      case FaceTest::Angle: {
        if (walk.makeNormals)
          EnsureFaceNormals(mesh);
        // Fetched after EnsureFaceNormals, which may just have created the attribute.
        const auto* normals = static_cast<const twVec3f*>(faces->GetAttributeData(kFaceNormals));
        const bool front = walk.test == FaceTest::FrontFacing;
        const double limit = walk.cosLimit;
        test = [mesh, normals, front, limit, direction](int f) {
          const twVec3f n = normals ? normals[f] : mesh->GetFaceNormal(f);
          // With the view direction (0, 0, -1), a normal of (0, 0, 1) gives d = -1 and the face
          // counts as front-facing. A face seen exactly edge-on gives 0 and is dropped.
          const double d = direction.x * n.x + direction.y * n.y + direction.z * n.z;
          // The viewing axis is the negated direction: |n . axis| = |d|.
          return front ? d < 0.0 : std::fabs(d) > limit;
        };
        break;
      }
      case FaceTest::SeenBefore: {
        // A mesh without marks is left out whole; the continue acts on the loop over the meshes,
        // not on the switch.
        const unsigned char* marks = surfaces_->GetPickBase(channel, index);
        if (!marks)
          continue;
        const int length = surfaces_->GetPickLength(channel, index);
        // Each of the views 0 to 7 owns one bit of a mark, so view 3 tests 8. Any other view gets
        // 0, which no face can match.
        const unsigned char bit = view_ >= 0 && view_ < 8 ? static_cast<unsigned char>(1u << view_) : 0;
        // Slots beyond the marked length have no mark to read and count as unseen.
        test = [marks, length, bit](int f) { return f < length && (marks[f] & bit) != 0; };
        break;
      }
    }

    // PushTransform leaves a matrix on the stack, so the pop after the drawing must stay under the
    // same condition.
    if (walk.transforms)
      twMeshDrawArrays::PushTransform(mesh, source);
    const uint32_t base = static_cast<uint32_t>(first) + GetSettings().numberOffset;
    DrawMesh(mesh, base, walk, test ? &test : nullptr);
    if (walk.transforms)
      glPopMatrix();
  }
}

void twTriMeshSelectionShader::DrawMesh(twTriMesh* mesh, uint32_t first, const Walk& walk,
                                        const std::function<bool(int)>* test)
{
  twTriSet* faces = mesh->GetTriSet();
  const auto* flags = static_cast<const uint8_t*>(faces->GetAttributeData(kFlags));
  const int count = faces->GetNumElements();
  if (!flags || count <= 0)
    return;

  // The corners: three positions of the vertex set by the face's vertex
  // triple, or three flat UVs of a corner-UV set by its corner triple.
  twPointSet* points = nullptr;
  const float* xyz = nullptr;
  const twVec2f* uv = nullptr;
  const int* corners = nullptr;
  int attribute = twVertexAttr::kPositions;
  if (walk.uvSet) {
    twVec2f* uvs = nullptr;
    int* cornerUVs = nullptr;
    if (walk.uvSet == 1)
      mesh->GetCornerUVSet(&points, &uvs, &cornerUVs);
    else
      mesh->GetCornerUVSet2(&points, &uvs, &cornerUVs);
    uv = uvs;
    corners = cornerUVs;
    if (!uv || !corners || !points)
      return;
  }
  else {
    points = mesh->GetPointSetSlot(0);
    if (!points)
      return;
    if (walk.secondPositionsView >= 0 && view_ == walk.secondPositionsView)
      attribute = twRenderCode::kSecondPositions;
    xyz = static_cast<const float*>(points->GetAttributeData(attribute));
    corners = static_cast<const int*>(faces->GetAttributeData(kFaceVertices));
    if (!xyz || !corners)
      return;
  }
  const int pointCount = points->GetNumElements();
  // Texture space draws every used slot, hidden ones too: the layout shows
  // the whole mesh.  A deleted slot's corners may name stale entries and
  // are never read.
  const uint8_t mask = walk.uvSet ? kUsed : uint8_t(kUsed | kHidden);

  // What this reads must be covered by the style or serials below, or a kept drawing would go
  // stale. The filter is exempt because it is applied at every draw.
  auto emit = [&](twGLSink& sink, const std::function<bool(int)>* filter) {
    sink.Begin(GL_TRIANGLES);
    for (int f = 0; f < count; ++f) {
      // For positions, a used and hidden face (0x05) fails and a plain used one (0x01) passes; in
      // texture space the mask ignores the hidden bit and both pass.
      if ((flags[f] & mask) != kUsed)
        continue;
      const int* c = corners + 3 * size_t(f);
      if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] >= pointCount || c[1] >= pointCount || c[2] >= pointCount)
        continue;
      if (filter && !(*filter)(f))
        continue;
      const uint32_t number = first + uint32_t(f);
      // Number 70000 is 0x011170 and gives the bytes 112, 17, 1, 0. In the second drawing,
      // 0x01020304 gives 1, 0, 0, 0.
      const uint8_t colour[4] = {
          walk.highByte ? uint8_t(number >> 24) : uint8_t(number), walk.highByte ? uint8_t(0) : uint8_t(number >> 8),
          walk.highByte ? uint8_t(0) : uint8_t(number >> 16), walk.highByte ? uint8_t(0) : uint8_t(number >> 24)};
      sink.Face(f);
      sink.Color4ubv(colour);
      for (int k = 0; k < 3; ++k) {
        if (uv)
          sink.Vertex2fv(&uv[c[k]].x);
        else
          sink.Vertex3fv(xyz + 3 * size_t(c[k]));
      }
    }
    sink.End();
  };

  twRenderKey style, serials;
  // The style keeps the low and high drawings, the UV sets and the two position attributes apart
  // for one mesh. The first number belongs to the serials, since renumbering changes every colour.
  style.Add(walk.highByte).Add(walk.uvSet).Add(attribute);
  // The numbers do not show what is selected: a selection alone (every
  // tool clears its own when the user leaves it) keeps the drawing.
  serials.Add(ContentSerial(mesh)).Add(ContentSerial(faces)).Add(ContentSerial(points)).Add(first);
  // The picture is drawn only when it went stale, often many frames apart:
  // the drawing lasts until the mesh changes or goes, not two frames.
  twRenderCache::DrawLasting(app_->GetDisplayMgr(), "twTriMeshSelectionShader", static_cast<const void*>(mesh), style,
                             serials, emit, test);
}

void twTriMeshSelectionShader::EnsureFaceNormals(twTriMesh* mesh)
{
  twTriSet* faces = mesh->GetTriSet();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // Normals that already exist are left as they are, even if outdated. When the attribute cannot
  // be made, the caller falls back to the mesh's own face normals.
  if (faces->HasAttribute(kFaceNormals) || !vertices || !faces->CreateAttribute(kFaceNormals))
    return;
  auto* normals = static_cast<twVec3f*>(faces->GetAttributeData(kFaceNormals));
  const auto* flags = static_cast<const uint8_t*>(faces->GetAttributeData(kFlags));
  const auto* xyz = static_cast<const twVec3f*>(vertices->GetAttributeData(twVertexAttr::kPositions));
  const auto* corners = static_cast<const int*>(faces->GetAttributeData(kFaceVertices));
  if (!normals || !flags || !xyz || !corners)
    return;
  const int count = faces->GetNumElements(), vertexCount = vertices->GetNumElements();
  for (int f = 0; f < count; ++f) {
    const int* c = corners + 3 * size_t(f);
    // Hidden faces get a normal as well, as only the used bit is tested. The corner check comes
    // before the positions are read because deleted slots may hold stale indices.
    if (!(flags[f] & kUsed) || c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] >= vertexCount || c[1] >= vertexCount ||
        c[2] >= vertexCount)
      continue;
    // A degenerate triangle's normal is (0, 0, 1).
    normals[f] = twTriangle3f{xyz[c[0]], xyz[c[1]], xyz[c[2]]}.GetNormal();
  }
  // Comes before DrawMesh reads the serials, so the drawing is recorded under the face set's new
  // state.
  faces->MarkChanged();
}
