/*
 * Draws each point in a colour that encodes its number, so that the picture tells which point lies
 * under a pixel. Draw sets up the target and GL state, keeps the managers and the view in members
 * for the other methods, and picks the kind of walk. Pick numbers the points, captures the low
 * part of the numbers and, when they run too high, draws again and merges the top byte. DrawClouds
 * goes through the numbered clouds and DrawCloud sends one of them through the render cache.
 * Nothing is drawn while the image manager still has a picture.
 */
#include "twPointCloudIndexShader.h"

#include "tw2DImageMgr.h"
#include "twAlignmentField.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPickFramebuffer.h"
#include "twPickIndex.h"
#include "twPointMgrImpl.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twRenderCodes.h"
#include "twRenderKey.h"
#include "twShaderDataContext.h"
#include "twTriMeshSelectionShader.h"
#include "twTypeCodes.h"
#include "twViewFlags.h"

#include <GL/gl.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kChannel = 0;
// Above this the numbers need the second drawing.
constexpr int64_t kLowPointNumbers = 0xFFFFFE;

// A set that is no alignment field gives -1, which matches neither tag 1 nor tag 0, so the moving
// and stationary walks both leave it out.
int CloudAlignmentTag(twPointSet* set)
{
  auto* field = dynamic_cast<twAlignmentField*>(set);
  return field ? field->GetTag() : -1;
}

}  // namespace

void twPointCloudIndexShader::Draw(twShaderData*, int)
{
  if (!app_ || !app_->GetBooleanFlag(twViewFlag::kPointSetsShown))
    return;
  twDisplayMgr* display = GetDisplayMgr();
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  images_ = database ? database->Get2DImageMgr() : nullptr;
  points_ = database ? dynamic_cast<twPointMgrImpl*>(database->GetPointMgr()) : nullptr;
  // A valid picture serves until the image manager finds it stale.
  if (!display || !images_ || !points_ || images_->HasMeshImage(-1, kChannel))
    return;
  view_ = display->GetActiveView();
  twShaderDataContext* info = display->GetActiveViewInfo();

  // Everything the pick changes goes back as it was for the pass's later
  // records.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glFinish();
  // Bind is not called when the settings ask for the back buffer. When it is called and fails, the
  // window's framebuffer stays bound and the back buffer serves instead.
  const bool offscreen =
      !twTriMeshSelectionShader::GetSettings().backBuffer && twPickFramebuffer::Shared().Bind(display);
  if (!offscreen) {
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
  }
  // Anything that could change a pick colour on its way to the buffer.
  for (const GLenum capability : {GL_LIGHTING, GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_BLEND,
                                  GL_DITHER, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_COLOR_MATERIAL, GL_FOG,
                                  GL_COLOR_LOGIC_OP, GL_SCISSOR_TEST, GL_STENCIL_TEST})
    glDisable(capability);
  glShadeModel(GL_FLAT);
  glEnable(GL_DEPTH_TEST);
  // Needed by the clear below as well as by the drawing, since glClear leaves the depths alone
  // while the mask is off.
  glDepthMask(GL_TRUE);
  // The second drawing lands on the first one's depths.
  glDepthFunc(GL_LEQUAL);
  glPointSize(app_->GetFloatFlag(twViewFlag::kPointSize));
  // Rows read back are packed without padding. This is client state, put back by glPopClientAttrib
  // and not by glPopAttrib.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // White makes the background read as 0xFFFFFF in the three colour bytes. A point numbered
  // 0xFFFFFF would look the same, which is why the low drawing alone serves only up to 0xFFFFFE.
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // The window's own colour bits are tested even when the drawing is offscreen. On failure no
  // picture is captured, but the state is still put back below.
  if (!info || info->redBits != 8 || info->greenBits != 8 || info->blueBits != 8) {
    std::printf("Unsupported color depth, need 24 bits per color\n");
    std::fflush(stdout);
  } else {
    // The two alignment views come before the transform key. Any other view, in the alignment
    // layout too, goes by the key: 0 and 1 draw points, 2 draws the grid, and other keys draw
    // nothing.
    const int key = app_->GetLongFlag(twViewFlag::kPointTransformKey);
    if (app_->GetLongFlag(twViewFlag::kDisplayMode) == 1 && view_ == app_->GetLongFlag(twViewFlag::kTransformView))
      Pick(Walk::Moving, key);
    else if (app_->GetLongFlag(twViewFlag::kDisplayMode) == 1 &&
             view_ == app_->GetLongFlag(twViewFlag::kStationaryView))
      Pick(Walk::Stationary, key);
    else if (key == 0 || key == 1)
      Pick(Walk::Points, key);
    else if (key == 2)
      Pick(Walk::Grid, key);
  }

  // The attribute stack does not hold the framebuffer binding, so it is undone by hand, and before
  // glPopAttrib so that the saved draw and read buffers go back to the window's framebuffer.
  if (offscreen)
    twPickFramebuffer::Unbind();
  glPopClientAttrib();
  glPopAttrib();
  // Comes after Unbind, so that the window's depths are cleared and not those of the pick target.
  twPickFramebuffer::ClearWindowDepth();
}

void twPointCloudIndexShader::Pick(Walk walk, int transformKey)
{
  const int total = points_->BuildPickIndex(kChannel, view_);
  // With no points to number, the picture is filled with -1 and nothing is drawn.
  if (total <= 0) {
    images_->FillMeshImage(-1, kChannel, -1);
    return;
  }
  DrawClouds(walk, transformKey, false);
  // The capture must come before the second drawing, which paints over the same pixels with other
  // colours.
  images_->CaptureMeshImage(-1, kChannel, twRenderCode::kPickLowMask);
  // The sum is taken in 64 bits so that it cannot wrap. With an offset of 0, a total of 0xFFFFFE
  // needs one drawing and 0xFFFFFF needs two.
  if (int64_t(total) + twTriMeshSelectionShader::GetSettings().numberOffset > kLowPointNumbers) {
    DrawClouds(walk, transformKey, true);
    images_->MergeMeshImageHigh(-1, kChannel, twRenderCode::kPickHighMask);
  }
  points_->MarkPickedPoints(kChannel);
}

void twPointCloudIndexShader::DrawClouds(Walk walk, int transformKey, bool highByte)
{
  const twPickIndex* pick = points_->GetPickIndex(kChannel);
  if (!pick)
    return;
  // A copy: the map is the manager's.
  const std::map<int, int> firsts = pick->FirstNumbers();
  // Both drawings of a pick come through here with the same walk and key, so each point must keep
  // its number and place from the low drawing to the high one.
  for (const auto& [index, first] : firsts) {
    twPointSet* set = points_->GetPointSet(index);
    if (!set || !set->GetFlag0() || !set->IsVisible() || !set->IsSelectable() ||
        set->GetTypeCode() != twTypeCode::kPointSets || set->GetNumElements() == 0)
      continue;
    if ((walk == Walk::Moving && CloudAlignmentTag(set) != 1) ||
        (walk == Walk::Stationary && CloudAlignmentTag(set) != 0))
      continue;
    // The moving walk draws its clouds at their stored coordinates, under the view's matrix alone.
    const bool transformed = walk != Walk::Moving;
    if (transformed) {
      float m[16];
      set->GetTransform(m, transformKey);
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glMultMatrixf(m);
    }
    DrawCloud(set, index, static_cast<uint32_t>(first) + twTriMeshSelectionShader::GetSettings().numberOffset, walk,
              highByte);
    if (transformed) {
      glMatrixMode(GL_MODELVIEW);
      glPopMatrix();
    }
  }
}

void twPointCloudIndexShader::DrawCloud(twPointSet* set, int objectIndex, uint32_t first, Walk walk, bool highByte)
{
  const int count = set->GetNumElements();
  const auto* positions = static_cast<const float*>(set->GetAttributeData(twVertexAttr::kPositions));
  const int16_t* grid = nullptr;
  if (walk == Walk::Grid) {
    // The first of the two attributes that yields data wins; the second is looked at only if the
    // first gave none.
    for (const int id : {twRenderCode::kGridOfPoints, twRenderCode::kGrid})
      if (!grid && set->HasAttribute(id))
        grid = static_cast<const int16_t*>(set->GetAttributeData(id));
    if (!grid)
      return;
  } else if (!positions) {
    return;
  }
  const bool everySlot = set->HasNoDeletedElements();

  // The clip and threshold tests of the 3-D walk; the other walks draw
  // every live slot.
  int clipMode = 0;
  twBox3d box;
  const int16_t* values = nullptr;
  int threshold = 0;
  bool culling = false;
  twVec3d direction(0, 0, 0);
  if (walk == Walk::Points) {
    clipMode = app_->GetLongFlag(twViewFlag::kPointClipMode);
    // Box clipping holds only while the cloud's own box exists and is active; otherwise the cloud
    // is drawn unclipped.
    if (clipMode == 1) {
      twDataBaseMgr* database = app_->GetDataBaseMgr();
      twAnalyticSurfaceMgr* boxes = database ? database->GetAnalyticSurfaceMgr() : nullptr;
      const int id = objectIndex + twRenderCode::kOwnBoxBase;
      if (boxes && boxes->HasBox(id) && boxes->IsBoxActive(id))
        box = boxes->GetBox(id);
      else
        clipMode = 0;
    }
    if (set->HasAttribute(twRenderCode::kPointValues))
      values = static_cast<const int16_t*>(set->GetAttributeData(twRenderCode::kPointValues));
    // Without point values there is nothing to compare with the threshold, so the cloud is drawn
    // whole. This also keeps the test below from reading a null array.
    if (clipMode == 4 && !values)
      clipMode = 0;
    threshold = app_->GetLongFlag(twViewFlag::kPointThreshold);
    // Box clipping rules out the culling. The test comes after the mode may have fallen back to 0,
    // so a cloud whose box is inactive can still be culled.
    culling = app_->GetBooleanFlag(twViewFlag::kViewHalfCulling) && clipMode != 1;
    if (culling) {
      twCamera* camera = GetDisplayMgr()->GetActiveCamera();
      direction = camera ? camera->GetViewDirection() : twVec3d(0, 0, -1);
    }
    // A clip mode other than 0, 1 and 4 draws none of the cloud's points.
    if (clipMode != 0 && clipMode != 1 && clipMode != 4)
      return;
  }

  auto kept = [&](int i) {
    if (!everySlot && !set->IsElementUsed(i))
      return false;
    if (clipMode == 1) {
      const float* p = positions + 3 * static_cast<size_t>(i);
      // The bounds are inclusive, so a point on a face of the box is kept.
      return box.min.x <= p[0] && p[0] <= box.max.x && box.min.y <= p[1] && p[1] <= box.max.y &&
             box.min.z <= p[2] && p[2] <= box.max.z;
    }
    // The comparison is strict: with a threshold of 100, a value of 100 is dropped and 101 is
    // kept.
    return clipMode != 4 || threshold < values[i];
  };
  // Which points face along the view direction: chosen at every draw.
  std::function<bool(int)> facing;
  // The test is the sign of the dot product of position and view direction. With direction (0, 0,
  // -1), a point at z = -2 gives 2 and passes, while one at z = 3 gives -3 and is dropped.
  if (culling)
    facing = [positions, direction](int i) {
      const float* p = positions + 3 * static_cast<size_t>(i);
      return p[0] * direction.x + double(p[1]) * direction.y + double(p[2]) * direction.z > 0.0;
    };

  auto emit = [&](twGLSink& sink, const std::function<bool(int)>* filter) {
    sink.Begin(GL_POINTS);
    for (int i = 0; i < count; ++i) {
      if (!kept(i) || (filter && !(*filter)(i)))
        continue;
      // The number comes from the slot and not from a count of points sent, so skipped slots use
      // up numbers too. With first = 100 and slot 1 deleted, slots 0 and 2 are numbered 100 and
      // 102.
      const uint32_t number = first + uint32_t(i);
      // The lowest byte goes to red. Number 0x01020304 is sent as 04 03 02 01 in the low drawing
      // and as 01 00 00 00 in the high one.
      const uint8_t colour[4] = {highByte ? uint8_t(number >> 24) : uint8_t(number),
                                 highByte ? uint8_t(0) : uint8_t(number >> 8),
                                 highByte ? uint8_t(0) : uint8_t(number >> 16),
                                 highByte ? uint8_t(0) : uint8_t(number >> 24)};
      sink.Face(i);
      sink.Color4ubv(colour);
      // Grid coordinates are pairs of 16-bit integers, sent as floats in the plane z = 0.
      if (grid) {
        const float xy[2] = {float(grid[2 * size_t(i)]), float(grid[2 * size_t(i) + 1])};
        sink.Vertex2fv(xy);
      } else {
        sink.Vertex3fv(positions + 3 * size_t(i));
      }
    }
    sink.End();
  };

  // The style tells apart the drawings one cloud can have, by walk and by byte, and the serials
  // hold what its content depends on. The view direction is in neither: it is applied through the
  // filter passed at each draw, so turning the view does not change the key.
  twRenderKey style, serials;
  style.Add(walk).Add(highByte);
  serials.Add(set->GetChangeSerial()).Add(first).Add(clipMode).Add(threshold).Add(box);
  // The picture is drawn only when it went stale, often many frames apart:
  // the drawing lasts until the cloud changes or goes.
  twRenderCache::DrawLasting(GetDisplayMgr(), "twPointCloudIndexShader", set, style, serials, emit,
                             culling ? &facing : nullptr);
}
