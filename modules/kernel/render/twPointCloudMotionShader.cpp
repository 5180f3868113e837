/*
 * Draws the point clouds thinned while the view moves. Draw checks that point sets are shown, then
 * picks one of two paths: the alignment layout's moving or stationary view goes to DrawAlignment,
 * any other view to DrawClouds. Both read the transform key, point share and point size afresh,
 * build a functor with them and hand it to the default shader's static walk over the clouds.
 */
#include "twPointCloudMotionShader.h"

#include "theRenderPointCloudAlignmentStationaryFunc.h"
#include "theRenderPointCloudAlignmentTransformFunc.h"
#include "theRenderPointCloudFunc.h"
#include "twApp.h"
#include "twDisplayMgr.h"
#include "twPointCloudDefaultShader.h"
#include "twViewFlags.h"

#include <GL/gl.h>

void twPointCloudMotionShader::Draw(twShaderData*, int)
{
  if (!app_ || !app_->GetBooleanFlag(twViewFlag::kPointSetsShown))
    return;
  twDisplayMgr* display = GetDisplayMgr();
  const int view = display ? display->GetActiveView() : -1;
  // Display mode 1 alone is not enough: with the transform view at 2 and the stationary view at 3,
  // view 1 still falls through to DrawClouds.
  if (app_->GetLongFlag(twViewFlag::kDisplayMode) == 1 &&
      (view == app_->GetLongFlag(twViewFlag::kTransformView) ||
       view == app_->GetLongFlag(twViewFlag::kStationaryView))) {
    DrawAlignment(view);
    return;
  }
  DrawClouds();
}

void twPointCloudMotionShader::DrawClouds()
{
  const int key = app_->GetLongFlag(twViewFlag::kPointTransformKey);
  const int density = app_->GetLongFlag(twViewFlag::kMotionPointShare);
  const float size = app_->GetFloatFlag(twViewFlag::kPointSize);
  // Read before the disable below, since afterwards the caller's setting could no longer be told.
  const bool lighting = glIsEnabled(GL_LIGHTING);
  const bool colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glPointSize(size);
  theRenderPointCloudFunc clouds(key, this, density, false);
  twPointCloudDefaultShader::WalkClouds(twPointCloudDefaultShader::PointMgrOf(app_), clouds, false);
  if (!colourMaterial)
    glDisable(GL_COLOR_MATERIAL);
  // Back as found, both ways: a cloud with normals switches lighting on,
  // and the records after this one draw unlit when it was off.
  if (lighting)
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);
}

void twPointCloudMotionShader::DrawAlignment(int view)
{
  const int key = app_->GetLongFlag(twViewFlag::kPointTransformKey);
  const int density = app_->GetLongFlag(twViewFlag::kMotionPointShare);
  const float size = app_->GetFloatFlag(twViewFlag::kPointSize);
  const bool colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
  glEnable(GL_COLOR_MATERIAL);
  glPointSize(size);
  twPointMgr* points = twPointCloudDefaultShader::PointMgrOf(app_);
  // Tested first, so if both flags name the same view, it draws the moving clouds.
  if (view == app_->GetLongFlag(twViewFlag::kTransformView)) {
    theRenderPointCloudAlignmentTransformFunc moving(key, this, density, false);
    twPointCloudDefaultShader::WalkClouds(points, moving, false);
  } else {
    theRenderPointCloudAlignmentStationaryFunc stationary(key, this, density, false);
    twPointCloudDefaultShader::WalkClouds(points, stationary, false);
  }
  if (!colourMaterial)
    glDisable(GL_COLOR_MATERIAL);
}
