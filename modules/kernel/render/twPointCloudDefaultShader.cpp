/*
 * Draws the point clouds of a view by one of three routes, which Draw picks from the application's
 * flags: the alignment layout first, then the slice, then the ordinary clouds. The alignment and
 * ordinary routes set the point size and colour material, build a functor for the transform key
 * and hand it to WalkClouds, which has the point manager apply it to the clouds that pass its
 * filter. The slice route walks the clouds itself and sends their points directly. Only the
 * ordinary route heeds a request to update the selection alone.
 */
#include "twPointCloudDefaultShader.h"

#include "theRenderPointCloudAlignmentResultFunc.h"
#include "theRenderPointCloudAlignmentStationaryFunc.h"
#include "theRenderPointCloudAlignmentTransformFunc.h"
#include "theRenderPointCloudFunc.h"
#include "theRenderPointSelectionUpdateFunc.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twFrontBuffer.h"
#include "twPlane3f.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twRenderCodes.h"
#include "twShaderDataPointCloud.h"
#include "twTypeCodes.h"
#include "twViewFlags.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Puts a long flag back, with its message, however the walk between ends.
class LongFlagRestorer {
public:
  // The old value is read in the initialiser list, before the body overwrites it.
  LongFlagRestorer(twApp& app, int flag, int value) : app_(app), flag_(flag), saved_(app.GetLongFlag(flag))
  {
    app_.SetLongFlag(flag_, value, true);
  }
  ~LongFlagRestorer() { app_.SetLongFlag(flag_, saved_, true); }
  LongFlagRestorer(const LongFlagRestorer&) = delete;
  LongFlagRestorer& operator=(const LongFlagRestorer&) = delete;

private:
  twApp& app_;
  int flag_;
  int saved_;
};

}  // namespace

twPointMgr* twPointCloudDefaultShader::PointMgrOf(twApp* app)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  return database ? database->GetPointMgr() : nullptr;
}

void twPointCloudDefaultShader::WalkClouds(twPointMgr* points, theRenderPointCloudBaseFunc& functor, bool needFlag0)
{
  if (!points)
    return;
  points->SetTraversalFilter(needFlag0, true, false);
  points->ApplyPointSetFunc(&functor, 1, twTypeCode::kPointSets, nullptr, 1);
}

void twPointCloudDefaultShader::Draw(twShaderData* data, int)
{
  if (!app_ || !app_->GetBooleanFlag(twViewFlag::kPointSetsShown))
    return;
  // The cast gives null for a record of another class, and the last call then asks for a full
  // drawing.
  auto* record = dynamic_cast<twShaderDataPointCloud*>(data);
  if (app_->GetLongFlag(twViewFlag::kDisplayMode) == 1) {
    DrawAlignment();
    return;
  }
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twAnalyticSurfaceMgr* analytics = database ? database->GetAnalyticSurfaceMgr() : nullptr;
  // Both conditions are needed: an active slice plane without the slice view still draws whole
  // clouds.
  if (analytics && analytics->IsPlaneActive(twViewFlag::kSlicePlane) &&
      app_->GetBooleanFlag(twViewFlag::kSliceView)) {
    DrawSlice();
    return;
  }
  DrawClouds(record && record->updateSelectionOnly != 0);
}

std::unique_ptr<theRenderPointCloudBaseFunc> twPointCloudDefaultShader::MakeCloudFunc(int transformKey)
{
  return std::make_unique<theRenderPointCloudFunc>(transformKey, this, 100, true);
}

std::unique_ptr<theRenderPointCloudBaseFunc> twPointCloudDefaultShader::MakeUpdateFunc(int transformKey)
{
  return std::make_unique<theRenderPointSelectionUpdateFunc>(transformKey, this, 100, true);
}

void twPointCloudDefaultShader::DrawClouds(bool updateSelectionOnly)
{
  const float size = app_->GetFloatFlag(twViewFlag::kPointSize);
  const int key = app_->GetLongFlag(twViewFlag::kPointTransformKey);
  twPointMgr* points = PointMgrOf(app_);
  if (!points)
    return;

  if (!updateSelectionOnly) {
    glEnable(GL_COLOR_MATERIAL);
    glPointSize(size);
    // The temporary functor lives to the end of this full statement, so it outlasts the walk that
    // uses it.
    WalkClouds(points, *MakeCloudFunc(key), true);
    return;
  }
  // Onto the picture the view shows, whatever its surface; nothing when
  // there is no picture to draw on.
  if (!twFrontBuffer::Begin(GetDisplayMgr(), &savedDrawBuffer_))
    return;
  glEnable(GL_COLOR_MATERIAL);
  glPointSize(size);
  // Commands issued earlier are completed before the update is painted, and the second glFinish
  // completes the update before End gives the draw buffer back.
  glFinish();
  WalkClouds(points, *MakeUpdateFunc(key), true);
  glFinish();
  // Reached only after a successful Begin, which was handed the saved draw buffer to fill in;
  // every path past Begin must come through here.
  twFrontBuffer::End(GetDisplayMgr(), static_cast<unsigned>(savedDrawBuffer_));
}

void twPointCloudDefaultShader::DrawAlignment()
{
  const float size = app_->GetFloatFlag(twViewFlag::kPointSize);
  const int key = app_->GetLongFlag(twViewFlag::kPointTransformKey);
  twDisplayMgr* display = GetDisplayMgr();
  twPointMgr* points = PointMgrOf(app_);
  if (!display || !points)
    return;
  glEnable(GL_COLOR_MATERIAL);
  glPointSize(size);
  const int view = display->GetActiveView();

  // The active view chooses the functor. A view that is none of the three named ones gets the
  // result functor too, but with the colour mode left as it stands.
  if (view == app_->GetLongFlag(twViewFlag::kTransformView)) {
    theRenderPointCloudAlignmentTransformFunc moving(key, this, 100, true);
    WalkClouds(points, moving, true);
  } else if (view == app_->GetLongFlag(twViewFlag::kStationaryView)) {
    theRenderPointCloudAlignmentStationaryFunc stationary(key, this, 100, true);
    WalkClouds(points, stationary, true);
  } else if (view == app_->GetLongFlag(twViewFlag::kResultView)) {
    // Declared before the functor, so the mode is already set when the functor is built and goes
    // back only after the functor is destroyed at the end of this branch.
    const LongFlagRestorer colours(*app_, twViewFlag::kMeshColourMode, twRenderCode::kPerObjectColours);
    theRenderPointCloudAlignmentResultFunc result(key, this, 100, true);
    WalkClouds(points, result, true);
  } else {
    theRenderPointCloudAlignmentResultFunc result(key, this, 100, true);
    WalkClouds(points, result, true);
  }
}

// Walks the clouds by index instead of through WalkClouds, so the tests for flag 0, visibility,
// type and emptiness are made here for each set.
void twPointCloudDefaultShader::DrawSlice()
{
  const float size = app_->GetFloatFlag(twViewFlag::kPointSize);
  const int key = app_->GetLongFlag(twViewFlag::kPointTransformKey);
  glEnable(GL_COLOR_MATERIAL);
  glPointSize(size);

  twDataBaseMgr* database = app_->GetDataBaseMgr();
  twAnalyticSurfaceMgr* analytics = database ? database->GetAnalyticSurfaceMgr() : nullptr;
  twAnalyticPlane* slicePlane = analytics ? analytics->GetPlane(twViewFlag::kSlicePlane) : nullptr;
  twPointMgr* points = database ? database->GetPointMgr() : nullptr;
  if (!slicePlane || !points)
    return;
  twPlane3f plane;
  slicePlane->GetPlane3f(plane);

  int index = 0;
  for (bool more = points->GetFirstObjectIndex(&index); more; more = points->GetNextObjectIndex(&index)) {
    twPointSet* set = points->GetPointSet(index);
    if (!set || !set->GetFlag0() || !set->IsVisible() || set->GetTypeCode() != twTypeCode::kPointSets ||
        set->GetNumElements() == 0)
      continue;
    float m[16];
    set->GetTransform(m, key);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Multiplied onto the view's matrix between push and pop, so that one cloud's transform does
    // not carry over to the next.
    glMultMatrixf(m);
    static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* colour = kWhite;
    if (app_->GetLongFlag(twViewFlag::kMeshColourMode) == twRenderCode::kPerObjectColours)
      colour = database->GetDefaultColor(index);
    // glColor4fv reads four floats, so the array chosen above must hold an alpha value as well.
    glColor4fv(colour);
    if (app_->GetBooleanFlag(twViewFlag::kSliceView))
      DrawSlicePoints(set, plane);
    // glPopMatrix acts on the stack of the current matrix mode, so the mode is named again first.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
}

void twPointCloudDefaultShader::DrawSlicePoints(twPointSet* set, const twPlane3f& plane)
{
  // Both switches are read before they are turned off, since only one that was on may be turned on
  // again at the end. With lighting off, the points show the current colour set by DrawSlice as it
  // is.
  const bool lighting = glIsEnabled(GL_LIGHTING);
  const bool colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
  const bool project = app_->GetBooleanFlag(twViewFlag::kSliceProjected);
  const float tolerance = app_->GetFloatFlag(twViewFlag::kSliceTolerance);
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);

  const auto* positions = static_cast<const twVec3f*>(set->GetAttributeData(twVertexAttr::kPositions));
  const int count = set->GetNumElements();
  // A set without deleted elements spares the test of each slot in the loop.
  const bool everySlot = set->HasNoDeletedElements();
  if (positions) {
    glBegin(GL_POINTS);
    for (int i = 0; i < count; ++i) {
      if (!everySlot && !set->IsElementUsed(i))
        continue;
      const twVec3f& p = positions[i];
      // The negated comparison also drops a point whose distance is not a number. The limit is
      // exclusive: with a tolerance of 0.5, a point 0.4 away on either side is drawn and one 0.5
      // away is not, while a tolerance of 0 draws nothing.
      if (!(std::abs(plane.SignedDistance(p)) < tolerance))
        continue;
      // Projection moves only the drawn position; the distance test has already used the stored
      // one.
      const twVec3f shown = project ? plane.Project(p) : p;
      glVertex3f(shown.x, shown.y, shown.z);
    }
    glEnd();
  }

  if (colourMaterial)
    glEnable(GL_COLOR_MATERIAL);
  if (lighting)
    glEnable(GL_LIGHTING);
}
