/*
 * Draws a point cloud, in 3-D or as a 2-D grid, by colour mode, clipping, density, picking and
 * culling. Setup must run first for each cloud: it loads the flags, arrays and colours that the
 * other methods share, and ApplyPickMask follows it. The draw methods then choose loops, and
 * RunLoop sends the points that pass the tests to the current sink. Whole clouds go through a kept
 * drawing, with the selection in a second one; selection changes are drawn without opening one. A
 * sink supplied from outside replaces both ways.
 */
#include "theRenderPointCloudBaseFunc.h"

#include "theDrawObjectSelectionFunc.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twCamera.h"
#include "twColorTable.h"
#include "twComplexObjectAdaptor.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMeshDrawArrays.h"
#include "twPointMgrImpl.h"
#include "twPointSet.h"
#include "twRenderCodes.h"
#include "twShaderAdaptor.h"
#include "twViewFlags.h"
#include "twXformf.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

theRenderPointCloudBaseFunc::theRenderPointCloudBaseFunc(int transformKey, twShaderAdaptor* shader, int density,
                                                         bool usePickMask)
    : shader_(shader), density_(density), transformKey_(transformKey), usePickMask_(usePickMask)
{
}

// Needs app and pointSet, which are used without a test. It overwrites the current colour, so a
// tint has to be set after it.
void theRenderPointCloudBaseFunc::Setup(int objectIndex)
{
  clipMode_ = app->GetLongFlag(twViewFlag::kPointClipMode);
  threshold_ = app->GetLongFlag(twViewFlag::kPointThreshold);

  bool boxFound = false;
  twDataBaseMgr* database = app->GetDataBaseMgr();
  if (IsVolumeView() || app->GetBooleanFlag(twViewFlag::kClipBoxesLookedUp)) {
    twAnalyticSurfaceMgr* boxes = database ? database->GetAnalyticSurfaceMgr() : nullptr;
    auto qualifies = [boxes](int id) { return boxes && boxes->HasBox(id) && boxes->IsBoxActive(id); };
    int id = objectIndex + twRenderCode::kOwnBoxBase;
    // The object's own box comes first. Outside the volume view a shared box may stand in for it;
    // in the volume view the own box is the sole candidate.
    if (!qualifies(id) && !IsVolumeView())
      id = app->GetLongFlag(twViewFlag::kSharedClipBox);
    if (qualifies(id)) {
      clipBox_ = boxes->GetBox(id);
      boxFound = true;
    }
  }
  if (!boxFound) {
    clipBox_ = twBox3d();
    // Box clipping without a box would reject every point, so it is switched off. The value
    // clipping of mode 4 needs no box and stays.
    if (clipMode_ == 1)
      clipMode_ = 0;
  }

  cullingOn_ = app->GetBooleanFlag(twViewFlag::kViewHalfCulling);
  twDisplayMgr* display = app->GetDisplayMgr();
  if (twCamera* camera = display ? display->GetActiveCamera() : nullptr) {
    const twVec3d d = camera->GetViewDirection();
    viewDirection_[0] = d.x;
    viewDirection_[1] = d.y;
    viewDirection_[2] = d.z;
  }

  colourMode_ = app->GetLongFlag(twViewFlag::kMeshColourMode);
  colourTable_ = nullptr;
  if (colourMode_ == 12)
    colourTable_ = app->GetColorLUT(twColorTable::kGreyScale);
  else if (colourMode_ == 13 || (colourMode_ >= 44 && colourMode_ <= 46))
    colourTable_ = app->GetColorLUT(twColorTable::kRGBFalseColor);

  // Mode 38 takes the object's own default colour, also as material for lit points. Without a
  // database it falls back to the flag colour.
  if (colourMode_ == 38 && database) {
    std::memcpy(currentColour_, database->GetDefaultColor(objectIndex), sizeof currentColour_);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, currentColour_);
  } else {
    const twVec3f c = app->GetVec3fFlag(twViewFlag::kPointColour);
    currentColour_[0] = c.x;
    currentColour_[1] = c.y;
    currentColour_[2] = c.z;
    currentColour_[3] = 1.0f;
  }
  glColor4fv(currentColour_);

  count_ = pointSet->GetNumElements();
  positions_ = twMeshDrawArrays::Positions(pointSet, 0);
  values_ = pointSet->HasAttribute(twRenderCode::kPointValues)
                ? pointSet->GetAttributeArrayShort(twRenderCode::kPointValues)
                : nullptr;
  colours_ = pointSet->HasAttribute(twVertexAttr::kColours) ? pointSet->GetAttributeArrayUChar(twVertexAttr::kColours)
                                                            : nullptr;
  hasNormals_ = pointSet->HasNormals(0);
  arrays_ = twMeshDrawArrays::Of(pointSet);
  // ColorAt reads colours by index from these arrays, so they are filled in before any sink
  // receives them.
  arrays_.colours = colours_;
  direct_.SetArrays(arrays_);
  // The direct sink serves until OpenDrawing switches to the kept one.
  sink_ = ownSink_ ? ownSink_ : &direct_;
  if (ownSink_)
    ownSink_->SetArrays(arrays_);

  if (colourMode_ >= 44 && colourMode_ <= 46) {
    // Modes 44, 45 and 46 stand for axes 0, 1 and 2. A box from 10 to 20 along the axis gives a
    // scale of 409.5, so a coordinate of 15 becomes 2047.5, half of the 4095 range.
    axis_ = colourMode_ - 44;
    twBox3f box;
    pointSet->GetBoundingBox(box, 0);
    boxMin_ = box.min[axis_];
    // A flat axis makes the scale infinite; CoordinateIndex turns what
    // follows from it into entry 0.
    scale_ = 4095.0f / (box.max[axis_] - box.min[axis_]);
    twXformf xf;
    pointSet->GetTransform(xf.m, 0);
    transformed_ = !xf.IsIdentity();
    std::memcpy(transform_, xf.m, sizeof transform_);
  }
}

void theRenderPointCloudBaseFunc::ApplyPickMask(int objectIndex)
{
  // Cleared first: null marks mean that no point is masked, which is also the result when the
  // manager is of another type.
  pickBytes_ = nullptr;
  pickCount_ = 0;
  if (!usePickMask_)
    return;
  twDisplayMgr* display = app->GetDisplayMgr();
  // One bit for each view: active view 2 tests the bit of value 4.
  pickBit_ = static_cast<uint8_t>(1u << (display ? display->GetActiveView() : 0));
  if (auto* points = dynamic_cast<twPointMgrImpl*>(manager)) {
    pickBytes_ = points->GetPickMarks(0, objectIndex);
    pickCount_ = pickBytes_ ? points->GetPickMarkCount(0, objectIndex) : 0;
  }
}

// Leaves the model-view matrix pushed; the caller must pop it after drawing.
void theRenderPointCloudBaseFunc::PushObjectTransform()
{
  float m[16];
  pointSet->GetTransform(m, transformKey_);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(m);
}

// Maps the colour mode to a family of loops, then draws the cloud and its selection. A mode whose
// data is missing, such as table mode without values or normal mode without normals, falls back to
// the plain family. Expects the object's transform on the stack.
void theRenderPointCloudBaseFunc::DrawPoints(bool drawExtras)
{
  enum class Family { Plain, Table, Normal, Coordinate, Own };
  Family family = Family::Own;
  const int mode = colourMode_;
  if (mode == 0 || mode == 38)
    family = Family::Plain;
  else if (mode == 12 || mode == 13)
    family = values_ ? Family::Table : Family::Plain;
  else if (mode == 14)
    family = hasNormals_ ? Family::Normal : Family::Plain;
  else if (mode >= 44 && mode <= 46)
    family = Family::Coordinate;
  else if (!colours_)
    family = Family::Plain;

  // Coordinate colours are drawn unlit, so that shading does not alter the table's colours.
  const bool lit = hasNormals_ && family != Family::Coordinate;
  if (lit)
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);

  const bool culled = cullingOn_;
  static const twElementSet kNone;
  const twElementSet* selected = pointSet->GetSelectedElements();
  // RunLoop takes a null set as every point, so a missing selection must become an empty set or
  // the whole cloud would turn red.
  if (!selected)
    selected = &kNone;
  // Every point, then the selected ones again: two drawings, so that a
  // new selection leaves the drawing of the whole set as it is.
  OpenDrawing("points", false);
  switch (family) {
  case Family::Plain:
  case Family::Table:
    // The pick mask belongs to the unculled plain and table loops; with culling on it is not
    // applied.
    RunLoop({lit, culled, !culled, Clip::Standard}, family == Family::Plain ? Colour::Current : Colour::Table, nullptr);
    OverlayDrawing("points");
    RunLoop({lit && !culled, culled, false, Clip::Standard}, Colour::Red, selected);
    break;
  case Family::Normal:
    if (!culled) {
      // Unculled normal colours ignore clipping altogether, while their overlay still obeys it.
      RunLoop({true, false, false, Clip::None}, Colour::Normal, nullptr);
      OverlayDrawing("points");
      RunLoop({true, false, false, Clip::Overlay}, Colour::NormalOverlay, selected);
    } else {
      RunLoop({true, true, false, Clip::CulledOnly}, Colour::Normal, nullptr);
      OverlayDrawing("points");
      RunLoop({false, true, false, Clip::Standard}, Colour::Red, selected);
    }
    break;
  case Family::Coordinate:
    RunLoop({false, false, false, Clip::Standard}, Colour::Coordinate, nullptr);
    OverlayDrawing("points");
    // In the volume view coordinate colours get no red overlay, so this second drawing stays
    // empty.
    if (!IsVolumeView())
      RunLoop({false, false, false, Clip::Standard}, Colour::Red, selected);
    break;
  case Family::Own:
    // Lit points without values skip clipping when not culled; unlit ones, or those with values,
    // take the standard test.
    if (!culled)
      RunLoop({lit, false, false, lit && !values_ ? Clip::None : Clip::Standard}, Colour::Own, nullptr);
    else
      RunLoop({lit, true, false, Clip::CulledOnly}, Colour::Own, nullptr);
    OverlayDrawing("points");
    RunLoop({false, culled, false, Clip::Overlay}, Colour::OwnOverlay, selected);
    break;
  }
  CloseDrawing();

  // The clip box has priority: the selection box is drawn when there is no clip box and the caller
  // asked for extras.
  if (!clipBox_.IsEmpty()) {
    glLineWidth(1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
    twShaderAdaptor::DrawWireBox(clipBox_);
  } else if (drawExtras) {
    DrawSelectionCorners();
  }
}

// Repaints over the existing picture the points whose selection just changed: deselected ones in
// their normal style, then selected ones highlighted. No drawing is opened, so the points go to
// the sink that Setup chose. A set that does not record changes draws nothing.
void theRenderPointCloudBaseFunc::DrawSelectionChanges()
{
  auto* changes = dynamic_cast<twComplexObjectAdaptor*>(pointSet);
  if (!changes)
    return;
  const twElementSet* deselected = changes->RecentlyDeselected();
  const twElementSet* selected = changes->RecentlySelected();
  static const twElementSet kNone;
  // As in DrawPoints, null would mean every point, so it is replaced by an empty set.
  if (!deselected)
    deselected = &kNone;
  if (!selected)
    selected = &kNone;

  const int mode = colourMode_;
  // Without values the table modes drop to the plain branch, as the table colours index the
  // values.
  const bool table = (mode == 12 || mode == 13) && values_;
  auto light = [](bool on) {
    if (on)
      glEnable(GL_LIGHTING);
    else
      glDisable(GL_LIGHTING);
  };

  if (IsVolumeView()) {
    light(false);
    if (table) {
      RunLoop({false, false, false, Clip::Change}, Colour::Table, deselected);
      RunLoop({false, false, false, Clip::Standard}, Colour::Red, selected);
    } else if (mode == 0 || mode == 38) {
      RunLoop({false, false, false, Clip::Standard}, Colour::Red, selected);
    } else if (colours_) {
      RunLoop({false, false, false, Clip::Change}, Colour::Own, deselected);
      RunLoop({false, false, false, Clip::Highlight}, Colour::OwnOverlay, selected);
    } else {
      RunLoop({hasNormals_, false, false, Clip::Change}, Colour::Current, deselected);
      RunLoop({hasNormals_, false, false, Clip::Standard}, Colour::Red, selected);
    }
    return;
  }

  if (table) {
    light(false);
    RunLoop({false, false, false, Clip::Change}, Colour::Table, deselected);
    RunLoop({false, false, false, Clip::Standard}, Colour::Red, selected);
  } else if (mode == 14 && hasNormals_) {
    light(true);
    RunLoop({true, false, false, Clip::Change}, Colour::Normal, deselected);
    RunLoop({true, false, false, Clip::Highlight}, Colour::NormalOverlay, selected);
  } else if (mode >= 44 && mode <= 46) {
    light(false);
    RunLoop({false, false, false, Clip::Standard}, Colour::Coordinate, deselected);
    RunLoop({false, false, false, Clip::Standard}, Colour::Red, selected);
  } else if (mode != 0 && mode != 38 && mode != 12 && mode != 13 && mode != 14 && colours_) {
    light(hasNormals_);
    RunLoop({false, false, false, Clip::Change}, Colour::Own, deselected);
    RunLoop({false, false, false, Clip::Highlight}, Colour::OwnOverlay, selected);
  } else {
    light(hasNormals_);
    RunLoop({hasNormals_, false, false, Clip::Change}, Colour::Current, deselected);
    RunLoop({hasNormals_, false, false, Clip::Standard}, Colour::Red, selected);
  }
}

// Draws the selection changes of one cloud, from set-up to matrix pop. Transform keys other than 0
// and 2 draw nothing, though Setup has by then already changed the current colour.
void theRenderPointCloudBaseFunc::DrawChangesOfObject(int objectIndex)
{
  Setup(objectIndex);
  ApplyPickMask(objectIndex);
  if (transformKey_ != 0 && transformKey_ != 2)
    return;
  if (IsGridDrawing()) {
    DrawGridSelectionChanges();
    return;
  }
  PushObjectTransform();
  DrawSelectionChanges();
  DrawSelectionCorners();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void theRenderPointCloudBaseFunc::DrawSelectionCorners()
{
  if (pointSet->IsSelected())
    theDrawObjectSelectionFunc::DrawSelectionBox(pointSet, transformKey_, shader_);
}

// The full drawing of one cloud, with the same order and the same limit on transform keys as
// DrawChangesOfObject. The grid branch returns before any matrix is pushed, so it needs no pop.
void theRenderPointCloudBaseFunc::DrawObject(int objectIndex)
{
  Setup(objectIndex);
  ApplyPickMask(objectIndex);
  if (transformKey_ != 0 && transformKey_ != 2)
    return;
  if (IsGridDrawing()) {
    DrawGridPoints();
    return;
  }
  PushObjectTransform();
  DrawPoints(true);
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

const int16_t* theRenderPointCloudBaseFunc::GridCoordinates()
{
  // Attribute 40 wins over 39 when the set has both. Null makes the grid loops in RunLoop return
  // at once.
  for (int id : {40, 39})
    if (pointSet->HasAttribute(id))
      return pointSet->GetAttributeArrayShort(id);
  return nullptr;
}

// Draws the cloud flat at its grid coordinates, in whatever matrix the caller has set, with no
// object transform and no lighting.
void theRenderPointCloudBaseFunc::DrawGridPoints()
{
  glDisable(GL_LIGHTING);
  grid_ = GridCoordinates();
  static const twElementSet kNone;
  const twElementSet* selected = pointSet->GetSelectedElements();
  if (!selected)
    selected = &kNone;
  // There is no box in the grid view: clip modes 0 and 1 alike.
  const Loop all{false, false, false, Clip::Change, true};
  const Loop highlight{false, false, false, Clip::Highlight, true};
  Loop plain = all;
  // The plain style is the one grid loop that obeys the pick mask.
  plain.pickMask = true;
  const int mode = colourMode_;
  const bool table = (mode == 12 || mode == 13) && values_;
  const bool plainMode = mode == 0 || mode == 38 || mode == 12 || mode == 13;
  OpenDrawing("grid", false);
  if (table) {
    RunLoop(all, Colour::Table, nullptr);
    OverlayDrawing("grid");
    RunLoop(all, Colour::TableOverlay, selected);
  } else if (plainMode || (!IsVolumeView() && mode != 14 && !(mode >= 44 && mode <= 46) && !colours_)) {
    RunLoop(plain, Colour::Current, nullptr);
    OverlayDrawing("grid");
    RunLoop(all, Colour::Red, selected);
  } else if (IsVolumeView()) {
    // The volume view's grid knows only the plain and table modes.
  } else if (mode == 14) {
    RunLoop(all, Colour::Normal, nullptr);
    OverlayDrawing("grid");
    RunLoop(highlight, Colour::NormalOverlay, selected);
  } else if (mode >= 44 && mode <= 46) {
    RunLoop(all, Colour::Coordinate, nullptr);
    OverlayDrawing("grid");
    RunLoop(all, Colour::Red, selected);
  } else {
    RunLoop(all, Colour::Own, nullptr);
    OverlayDrawing("grid");
    RunLoop(highlight, Colour::OwnOverlay, selected);
  }
  CloseDrawing();
  DrawSelectionCorners();
}

// The grid counterpart of DrawSelectionChanges: deselected points first, then selected ones, with
// no drawing opened.
void theRenderPointCloudBaseFunc::DrawGridSelectionChanges()
{
  glDisable(GL_LIGHTING);
  grid_ = GridCoordinates();
  auto* changes = dynamic_cast<twComplexObjectAdaptor*>(pointSet);
  if (!changes)
    return;
  static const twElementSet kNone;
  const twElementSet* deselected = changes->RecentlyDeselected() ? changes->RecentlyDeselected() : &kNone;
  const twElementSet* selected = changes->RecentlySelected() ? changes->RecentlySelected() : &kNone;
  const Loop all{false, false, false, Clip::Change, true};
  const Loop highlight{false, false, false, Clip::Highlight, true};
  // The red loops keep the box test of the 3-D changes.
  const Loop red{false, false, false, Clip::Standard, true};
  const int mode = colourMode_;
  const bool table = (mode == 12 || mode == 13) && values_;
  const bool plainMode = mode == 0 || mode == 38 || mode == 12 || mode == 13;
  if (table) {
    RunLoop(all, Colour::Table, deselected);
    RunLoop(all, Colour::TableOverlay, selected);
  } else if (plainMode) {
    RunLoop(all, Colour::Current, deselected);
    RunLoop(red, Colour::Red, selected);
  } else if (IsVolumeView()) {
    // The volume view's grid knows only the plain and table modes.
  } else if (mode == 14) {
    RunLoop(all, Colour::Normal, deselected);
    RunLoop(highlight, Colour::NormalOverlay, selected);
  } else if (colours_) {
    RunLoop(all, Colour::Own, deselected);
    RunLoop(highlight, Colour::OwnOverlay, selected);
  } else {
    RunLoop(all, Colour::Current, deselected);
    RunLoop(red, Colour::Red, selected);
  }
}

bool theRenderPointCloudBaseFunc::IsGridDrawing()
{
  return transformKey_ == 2 && (pointSet->HasAttribute(39) || pointSet->HasAttribute(40));
}

// Ends the drawing of the whole set and starts that of the selection. Every path that opens a
// drawing must still call CloseDrawing once at its end.
void theRenderPointCloudBaseFunc::OverlayDrawing(const char* what)
{
  CloseDrawing();
  OpenDrawing(what, true);
}

void theRenderPointCloudBaseFunc::OpenDrawing(const char* what, bool selected)
{
  tagging_ = false;
  // Cleared for each drawing; RunLoop sets them again when a loop asks for the pick mask or for
  // culling.
  maskedLoops_ = culledLoops_ = false;
  if (ownSink_) {
    sink_ = ownSink_;
    return;
  }
  // Everything the loops' output depends on, apart from the set itself
  // (its serial) and the per-frame tests (the tags).
  twRenderKey key;
  key.AddText(what)
      .Add(selected)
      .Add(IsVolumeView())
      .Add(colourMode_)
      .Add(colourTable_)
      .Add(clipMode_)
      .Add(threshold_)
      .Add(density_)
      .Add(transformKey_)
      .Add(cullingOn_)
      .Add(currentColour_);
  // The box enters the key while it clips, so moving a box that has no effect does not spoil a
  // kept drawing.
  if (clipMode_ == 1)
    key.Add(clipBox_);
  cached_.Open(app, "theRenderPointCloudBaseFunc", std::move(key), pointSet, arrays_, selected);
  sink_ = &cached_.Sink();
  // While recording, points carry tags and the tests that change per frame are put off to
  // CloseDrawing.
  tagging_ = cached_.IsRecording();
}

void theRenderPointCloudBaseFunc::CloseDrawing()
{
  if (ownSink_)
    return;
  // Hands over this frame's pick marks and view direction, so a kept drawing can follow the camera
  // and the picks without being recorded again.
  twCachedPointDraw::FrameTests tests;
  tests.pickBytes = maskedLoops_ ? pickBytes_ : nullptr;
  tests.pickCount = pickCount_;
  tests.pickBit = pickBit_;
  tests.culling = culledLoops_;
  tests.positions = positions_;
  std::copy(viewDirection_, viewDirection_ + 3, tests.direction);
  cached_.Close(tests);
  // Back to the direct sink, so that a later loop outside any drawing does not write to the closed
  // one.
  sink_ = &direct_;
  tagging_ = false;
}

// Changes both the GL colour and the stored one. The stored copy matters because RunLoop emits it
// and the key of the kept drawing includes it.
void theRenderPointCloudBaseFunc::SetCurrentColour(const float rgba[4])
{
  std::memcpy(currentColour_, rgba, sizeof currentColour_);
  glColor4fv(currentColour_);
}

bool theRenderPointCloudBaseFunc::ActiveViewIs(int viewFlag)
{
  twDisplayMgr* display = app->GetDisplayMgr();
  // Without a display manager no view counts as active, so the alignment functors draw nothing.
  return display && display->GetActiveView() == app->GetLongFlag(viewFlag);
}

// Mode 0 passes every point, mode 1 tests the box, mode 4 tests the point's value, and any other
// mode rejects unless the loop asks for no clipping. The loop's clip style decides which of these
// tests really apply.
bool theRenderPointCloudBaseFunc::PassesClip(const Loop& loop, int i) const
{
  auto inBox = [this, i] {
    if (!positions_)
      return false;
    const float* p = positions_ + 3 * static_cast<size_t>(i);
    // The bounds are inclusive, and the position is compared as stored, without the object's
    // transform.
    return clipBox_.min.x <= p[0] && p[0] <= clipBox_.max.x && clipBox_.min.y <= p[1] && p[1] <= clipBox_.max.y &&
           clipBox_.min.z <= p[2] && p[2] <= clipBox_.max.z;
  };
  if (loop.clip == Clip::None || clipMode_ == 0)
    return true;
  if (loop.clip == Clip::Change || loop.clip == Clip::Highlight) {
    // Change and highlight loops ignore the box.
    if (clipMode_ == 1)
      return true;
    if (clipMode_ != 4)
      return false;
    if (!values_)
      return true;
    // Highlighted points need just a non-zero value, the others one above the threshold: with a
    // threshold of 100, a value of 100 fails and 101 passes.
    return loop.clip == Clip::Highlight ? values_[i] != 0 : threshold_ < values_[i];
  }
  if (clipMode_ != 1 && clipMode_ != 4)
    return false;
  if (clipMode_ == 1) {
    // These loops leave out the box test, as do culled overlays, but still obey the value test of
    // mode 4.
    if (loop.clip == Clip::CulledOnly || (loop.clip == Clip::Overlay && loop.culled))
      return true;
    return inBox();
  }
  // Without values there is nothing to compare, so each point passes.
  if (!values_)
    return true;
  if (loop.clip == Clip::Overlay)
    return values_[i] != 0;
  return threshold_ < values_[i];
}

// Picks the table entry for a point's coordinate along the chosen axis. Grid loops can run without
// positions, and then take entry 0.
int theRenderPointCloudBaseFunc::CoordinateIndex(int i) const
{
  if (!positions_)
    return 0;
  twVec3f p(positions_[3 * static_cast<size_t>(i)], positions_[3 * static_cast<size_t>(i) + 1],
            positions_[3 * static_cast<size_t>(i) + 2]);
  // The transform is applied before scaling; an identity is skipped to save the work for each
  // point.
  if (transformed_) {
    twXformf xf;
    std::memcpy(xf.m, transform_, sizeof transform_);
    p = xf.TransformPoint(p);
  }
  const float scaled = (p[axis_] - boxMin_) * scale_;
  // Infinite as well as NaN: a flat box axis, a point at infinity.
  return std::isfinite(scaled) ? twColorTable::Index(scaled) : 0;
}

void theRenderPointCloudBaseFunc::EmitColour(Colour colour, int i)
{
  switch (colour) {
  // Nothing to do for each point: RunLoop sets these two colours once before the loop.
  case Colour::Current:
  case Colour::Red:
    break;
  case Colour::Table:
  case Colour::TableOverlay:
  case Colour::Coordinate: {
    const int index =
        colour == Colour::Coordinate ? CoordinateIndex(i) : twColorTable::Index(static_cast<float>(values_[i]));
    const float* e = twColorTable::Entry(colourTable_, index);
    // The overlay raises red to full and keeps green and blue, so a selected point still shows
    // something of its table colour.
    sink_->Color3f(colour == Colour::TableOverlay ? 1.0f : e[0], e[1], e[2]);
    break;
  }
  case Colour::Normal:
  case Colour::NormalOverlay: {
    // The grid view asks for normal colours of sets without normals,
    // whose normal storage does not exist: they take a zero normal.
    const twVec3f n = hasNormals_ ? pointSet->GetNormal(i, 0) : twVec3f(0.0f, 0.0f, 0.0f);
    // Maps each component from -1 to 1 onto 0 to 1: a normal of (0, 0, 1) gives (0.5, 0.5, 1). The
    // overlay sets red to 1.
    sink_->Color3f(colour == Colour::Normal ? (n.x + 1.0f) / 2.0f : 1.0f, (n.y + 1.0f) / 2.0f, (n.z + 1.0f) / 2.0f);
    break;
  }
  case Colour::Own:
    sink_->ColorAt(i);
    break;
  case Colour::OwnOverlay: {
    uint8_t c[4];
    // Works on a copy, so the set's stored colours stay unchanged when red is raised to 255.
    std::memcpy(c, colours_ + 4 * static_cast<size_t>(i), 4);
    c[0] = 255;
    sink_->Color4ubv(c);
    break;
  }
  }
}

// Sends the points that pass the loop's tests to the sink. A null set means every point of the
// cloud, an empty one means none. The order of the tests matters: density counts come before mask,
// clipping and culling.
void theRenderPointCloudBaseFunc::RunLoop(const Loop& loop, Colour colour, const twElementSet* elements)
{
  if ((loop.grid ? !grid_ : !positions_) || (elements && elements->empty()))
    return;
  // A kept drawing is filtered at draw time only by the tests its loops
  // would apply: most styles need no per-point choice at all.
  maskedLoops_ |= loop.pickMask && density_ == 100;
  culledLoops_ |= loop.culled;
  // Checked after the two flags are gathered, since CloseDrawing needs them even when no point is
  // emitted.
  if (!MustEmit())
    return;

  if (colour == Colour::Current)
    sink_->Color4fv(currentColour_);
  else if (colour == Colour::Red)
    sink_->Color3f(1.0f, 0.0f, 0.0f);
  const float share = static_cast<float>(density_) / 100.0f;
  // The pick mask applies at full density alone; a thinned cloud ignores it.
  const bool masked = loop.pickMask && density_ == 100;
  // During recording the mask and culling must not drop points, as the result would be frozen into
  // the kept drawing.
  const bool mask = masked && pickBytes_ && !tagging_;
  const bool culled = loop.culled && !tagging_;
  int walked = 0;
  int kept = 0;
  sink_->Begin(GL_POINTS);
  auto visit = [&](int i) {
    // Guards against set members that lie outside the cloud or name deleted points.
    if (i < 0 || i >= count_ || !pointSet->IsElementUsed(i))
      return;
    const int w = walked++;
    // Keeps a point while the kept share lies below the wanted one. At density 50, points 0, 3, 5
    // and 7 are kept: at 2 the share is 1/2 and not below 0.5, at 3 it is 1/3. The first point
    // walked is kept at any density.
    if (density_ < 100 && w != 0 && !(static_cast<double>(kept) / w < static_cast<double>(share)))
      return;
    // Counted before the other tests, so clipping and masking do not change which points the
    // thinning picks.
    ++kept;
    // Points added since the last pick have no mark yet: they are drawn.
    if (mask && i < pickCount_ && !(pickBytes_[i] & pickBit_))
      return;
    if (!PassesClip(loop, i))
      return;
    const float* p = positions_ + 3 * static_cast<size_t>(i);
    // Keeps the points on the side of the origin that the viewing direction points to. The
    // negation also drops NaN and a point exactly on the dividing plane.
    if (culled && p &&
        !(p[0] * viewDirection_[0] + double(p[1]) * viewDirection_[1] + double(p[2]) * viewDirection_[2] > 0.0))
      return;
    if (tagging_)
      sink_->Face(twCachedPointDraw::Tag(i, masked, loop.culled));
    // Colour and normal go out before the vertex, because a vertex takes the attributes current at
    // that moment.
    EmitColour(colour, i);
    if (loop.lit)
      sink_->NormalAt(i);
    if (loop.grid) {
      // Two shorts per point: point 3 reads entries 6 and 7.
      const float xy[2] = {static_cast<float>(grid_[2 * static_cast<size_t>(i)]),
                           static_cast<float>(grid_[2 * static_cast<size_t>(i) + 1])};
      sink_->Vertex2fv(xy);
    } else {
      sink_->VertexAt(i);
    }
  };
  if (elements) {
    for (int i : *elements)
      visit(i);
  } else {
    for (int i = 0; i < count_; ++i)
      visit(i);
  }
  sink_->End();
}
