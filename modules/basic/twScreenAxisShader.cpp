/*
 * Draws the axis triad in the lower left corner of a view, then a view label or the host's status
 * lines, and on request a long line through the scene. The triad and texts are drawn in window
 * pixels between Begin2DOverlay and End2DOverlay, and the line follows once the scene matrices are
 * back. Draw saves lighting, colour material and line width first and restores them last; in
 * between, lighting is off so that plain glColor3f colours show.
 */
#include "twScreenAxisShader.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twOverlay2D.h"
#include "twShaderDataScreenAxis.h"
#include "twViewFlags.h"

#include <GL/gl.h>

namespace {

constexpr int kCadHost = 100;
constexpr float kOrigin = 20.0f;  // the triad's origin, in window pixels
constexpr float kAxisLength = 15.0f;
// Equal to kOrigin, so a label straight to the left or down lands at 0, on the edge of the view.
// Any farther and its raster position would be clipped, and the text would not appear.
constexpr float kLabelDistance = 20.0f;

enum Axis { kX, kY, kZ };
// The values index dx and dy in DrawFixedTriad, so their order must match those arrays.
enum Direction { kRight, kUp, kLeft, kDown };

struct FixedAxis {
  Axis axis;
  Direction direction;
};

void AxisColour(Axis axis) { glColor3f(axis == kX ? 1.0f : 0.0f, axis == kY ? 1.0f : 0.0f, axis == kZ ? 1.0f : 0.0f); }

void AxisLine(float x, float y)
{
  glBegin(GL_LINES);
  glVertex2f(kOrigin, kOrigin);
  glVertex2f(x, y);
  glEnd();
}

// The two world axes that lie in the screen of an axis view (types 2-7),
// as they point with y up (the first table) or z up.
void DrawFixedTriad(int viewType, bool yUp)
{
  // Rows follow view types 2 to 7, which ViewLabel names top, bottom, front, back, left and right.
  // Type 5 with y up takes row 3: x to the left, y up.
  static constexpr FixedAxis kYUpAxes[6][2] = {
      {{kX, kRight}, {kZ, kDown}}, {{kX, kRight}, {kZ, kUp}}, {{kX, kRight}, {kY, kUp}},
      {{kX, kLeft}, {kY, kUp}},    {{kZ, kRight}, {kY, kUp}}, {{kZ, kLeft}, {kY, kUp}}};
  static constexpr FixedAxis kZUpAxes[6][2] = {
      {{kX, kRight}, {kY, kUp}}, {{kX, kLeft}, {kY, kUp}}, {{kX, kRight}, {kZ, kUp}},
      {{kX, kLeft}, {kZ, kUp}},  {{kY, kLeft}, {kZ, kUp}}, {{kY, kRight}, {kZ, kUp}}};
  static constexpr const char* kNames[3] = {"x", "y", "z"};
  const FixedAxis* axes = (yUp ? kYUpAxes : kZUpAxes)[viewType - 2];
  for (int i = 0; i < 2; ++i) {
    const float dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    const Direction d = axes[i].direction;
    AxisColour(axes[i].axis);
    // For kLeft dx is -1, so the line runs from (20, 20) to (5, 20) and the label goes to (0, 20).
    AxisLine(kOrigin + kAxisLength * dx[d], kOrigin + kAxisLength * dy[d]);
    twOverlay2D::DrawText2D(kNames[axes[i].axis], kOrigin + kLabelDistance * dx[d],
                            kOrigin + kLabelDistance * dy[d]);
  }
}

// The world axes turned as the camera turns them (rotation only).
void DrawTurnedTriad(const twMat4d& modelView)
{
  static constexpr const char* kNames[3] = {"X", "Y", "Z"};
  for (int axis = kX; axis <= kZ; ++axis) {
    twVec3d e(0, 0, 0);
    e[axis] = 1.0;
    // Only x and y of the turned axis are used, so one that points straight at the viewer shrinks
    // to nothing, with its label at the origin.
    const twVec3d end = modelView.RotateVector(e * double(kAxisLength));
    const twVec3d label = modelView.RotateVector(e * double(kLabelDistance));
    AxisColour(static_cast<Axis>(axis));
    AxisLine(static_cast<float>(kOrigin + end.x), static_cast<float>(kOrigin + end.y));
    twOverlay2D::DrawText2D(kNames[axis], static_cast<float>(kOrigin + label.x),
                            static_cast<float>(kOrigin + label.y));
  }
}

// The host's status lines on a white strip: both in a single view, one
// each in views 2 and 3 of the four-view layout, none elsewhere.
void DrawHostStatus(twApp* app, twDisplayMgr* display, float width)
{
  const int views = display->GetNumVisibleViews(), view = display->GetActiveView();
  const bool first = views == 1 || (views == 4 && view == 2);
  const bool second = views == 1 || (views == 4 && view == 3);
  if (!first && !second)
    return;
  const bool depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  GLboolean depthMask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glColor3f(1.0f, 1.0f, 1.0f);
  twOverlay2D::FillRect2D(0.0f, 0.0f, width, 13.0f);
  glColor3f(0.0f, 0.0f, 0.0f);
  if (first)
    twOverlay2D::DrawText2D(app->GetStatusText(0), 6.0f, 1.0f);
  if (second)
    twOverlay2D::DrawText2D(app->GetStatusText(1), 0.35f * width + 5.0f, 1.0f);
  if (depthTest)
    glEnable(GL_DEPTH_TEST);
  glDepthMask(depthMask);
}

}  // namespace

const char* twScreenAxisShader::ViewLabel(twApp* app, int viewId, int viewType)
{
  static constexpr const char* kViewTypes[8] = {"persp", "ortho", "top", "bottom", "front", "back", "left", "right"};
  const int mode = app->GetLongFlag(twViewFlag::kDisplayMode);
  // The special names apply when a display mode is set and the view is neither of the two align
  // views; those keep the label of their view type. A null result makes Draw print no label.
  if (mode != 0 && viewId != app->GetLongFlag(twViewFlag::kAlignViewA) &&
      viewId != app->GetLongFlag(twViewFlag::kAlignViewB)) {
    if (mode == 1) {
      if (viewId == app->GetLongFlag(twViewFlag::kTransformView))
        return "transform";
      if (viewId == app->GetLongFlag(twViewFlag::kStationaryView))
        return "stationary";
      return "undefined!!!";
    }
    if (mode == 8) {
      static constexpr const char* kWholeScene[4] = {"persp", "persp", "target", "source"};
      return viewId >= 0 && viewId < 4 ? kWholeScene[viewId] : "undefined!!!";
    }
    return nullptr;
  }
  return viewType >= 0 && viewType < 8 ? kViewTypes[viewType] : nullptr;
}

void twScreenAxisShader::Draw(twShaderData* data, int)
{
  twDisplayMgr* display = GetDisplayMgr();
  twCamera* camera = display ? display->GetActiveCamera() : nullptr;
  if (!camera)
    return;
  const auto* record = dynamic_cast<const twShaderDataScreenAxis*>(data);
  const auto width = static_cast<float>(display->GetActiveViewWidth());
  const int viewType = camera->GetViewType();

  twOverlay2D::Begin2DOverlay(display);
  const bool lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
  const bool colorMaterial = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
  GLfloat lineWidth = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &lineWidth);
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glLineWidth(1.0f);

  if (twCamera::IsAxisView(viewType))
    DrawFixedTriad(viewType, app_->GetBooleanFlag(twViewFlag::kYUp));
  else if (viewType == 0 || viewType == 1)
    DrawTurnedTriad(camera->GetModelViewMatrix());

  // A missing record, or one of another type, gives the 0.7 grey here and no axis line below.
  const float grey = record && record->drawMode ? 1.0f : 0.7f;
  glColor3f(grey, grey, grey);
  if (app_->GetAppType() == kCadHost)
    DrawHostStatus(app_, display, width);
  else if (const char* label = ViewLabel(app_, display->GetActiveView(), viewType))
    twOverlay2D::DrawText2D(label, width / 2.0f - 3.0f, 15.0f);
  // Must come before the axis line, whose points are scene positions: under the pixel projection
  // they would land in the wrong place.
  twOverlay2D::End2DOverlay();

  if (record && record->flagA) {
    const twVec3f p = app_->GetVec3fFlag(twViewFlag::kAxisLinePoint);
    const twVec3f d = app_->GetVec3fFlag(twViewFlag::kAxisLineDirection);
    // With p = (0,0,0) and d = (0,0,1) the line runs from z = -100 to z = 100; a longer d
    // stretches it.
    const twVec3f a = p - d * 100.0f, b = p + d * 100.0f;
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
    glEnd();
  }

  if (lighting)
    glEnable(GL_LIGHTING);
  if (colorMaterial)
    glEnable(GL_COLOR_MATERIAL);
  glLineWidth(lineWidth);
}
