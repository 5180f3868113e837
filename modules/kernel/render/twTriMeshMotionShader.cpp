/*
 * Draws the triangle meshes in a reduced form governed by motion flags: thinned vertex dots or
 * filled faces, plus constrained meshes, selection marks and holes. Draw is the entry point; it
 * reads the display mode, the active view and the visibility flags from the application and picks
 * the passes to run. Each pass sets the mesh manager's traversal filter and GL state, then hands a
 * short-lived functor to one of the manager's walks over a target kind. The passes use the
 * application without testing it, so they rely on the checks Draw makes first.
 */
#include "twTriMeshMotionShader.h"

#include "theDrawFilledFaceFunc.h"
#include "theDrawMotionHoleFaceFunc.h"
#include "theDrawObjectSelectionFunc.h"
#include "theDrawWireFrameFaceFunc.h"
#include "theMotionMeshPointRenderFunc.h"
#include "theRenderSelectedPointFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twRenderCodes.h"
#include "twShaderDataTriMeshMotion.h"
#include "twSurfaceMgr.h"
#include "twTriMeshDefaultShader.h"
#include "twTypeCodes.h"
#include "twVec4.h"
#include "twViewFlags.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

// Walk modes of the mesh manager.
constexpr int kEveryObject = 0, kSelectedObjects = 1, kTagZeroObjects = 5, kTagOneObjects = 6;
// Face walks have their own codes, separate from the object codes above: tag one is 12 in
// ApplyFaceFunc but 6 in ApplyMeshFunc, so a code must go to the matching kind of walk.
constexpr int kEveryFace = 0, kTagZeroFaces = 11, kTagOneFaces = 12, kSelectedFaces = 29;
constexpr int kSelectedVertices = 16;

// (skip, draw) by vertex share in per cent.
constexpr twTriMeshMotionShader::Thinning kThinning[101] = {
    {99, 1},  {99, 1},  {49, 1},  {97, 3},  {24, 1},  {19, 1},  {47, 3},  {93, 7},  {23, 2},  {91, 9},
    {9, 1},   {89, 11}, {22, 3},  {22, 3},  {17, 3},  {17, 3},  {21, 4},  {21, 4},  {21, 4},  {4, 1},
    {4, 1},   {79, 21}, {38, 11}, {77, 23}, {19, 6},  {3, 1},   {3, 1},   {73, 27}, {18, 7},  {71, 29},
    {7, 3},   {69, 31}, {17, 8},  {67, 33}, {33, 17}, {13, 7},  {16, 9},  {63, 37}, {31, 19}, {61, 39},
    {3, 2},   {59, 41}, {29, 21}, {57, 43}, {14, 11}, {11, 9},  {27, 23}, {53, 47}, {13, 12}, {51, 49},
    {1, 1},   {49, 51}, {48, 52}, {47, 53}, {46, 54}, {9, 11},  {44, 56}, {43, 57}, {42, 58}, {41, 59},
    {2, 3},   {39, 61}, {38, 62}, {37, 63}, {36, 64}, {7, 13},  {34, 66}, {33, 67}, {32, 68}, {31, 69},
    {3, 7},   {29, 71}, {28, 72}, {27, 73}, {26, 74}, {1, 3},   {24, 76}, {23, 77}, {22, 78}, {21, 79},
    {1, 4},   {19, 81}, {18, 82}, {17, 83}, {16, 84}, {3, 17},  {14, 86}, {13, 87}, {12, 88}, {11, 89},
    {1, 9},   {9, 91},  {2, 23},  {7, 93},  {3, 47},  {1, 19},  {1, 24},  {3, 97},  {1, 49},  {1, 99},
    {0, 1}};

}  // namespace

// The share is clamped to the table's 0 to 100, so -5 gives {99, 1} and 150 gives {0, 1}. The
// entries are small ratios that meet the share exactly or nearly: 75 gives {1, 3}, three of four,
// while 13 gives {22, 3}, which is 12 per cent. A share of 0 still yields one in a hundred, the
// same as 1.
twTriMeshMotionShader::Thinning twTriMeshMotionShader::ThinningOf(int share)
{
  return kThinning[std::clamp(share, 0, 100)];
}

// Returns null when either the application or its database manager is absent, which Draw treats as
// nothing to draw.
twSurfaceMgr* twTriMeshMotionShader::SurfaceMgr()
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  return database ? database->GetSurfaceMgr() : nullptr;
}

void twTriMeshMotionShader::Draw(twShaderData* data, int /*flags*/)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  twDisplayMgr* display = app_ ? app_->GetDisplayMgr() : nullptr;
  // The record serves only as a type check here; its contents are not read. A null record fails
  // the cast as well and ends the draw.
  if (!dynamic_cast<twShaderDataTriMeshMotion*>(data) || !meshes || !display)
    return;

  // Safe to dereference, since a non-null mesh manager can only have come through app_.
  twApp& app = *app_;
  const int source = app.GetLongFlag(twViewFlag::kMeshGeometrySource);
  const int displayMode = app.GetLongFlag(twViewFlag::kDisplayMode);
  const int view = display->GetActiveView();
  const bool secondPositionsView = view == app.GetLongFlag(twViewFlag::kSecondPositionsView);
  const bool overlay = app.GetBooleanFlag(twViewFlag::kConstrainedShown);

  // Filled constrained meshes take the place of everything else.
  if (overlay && app.GetBooleanFlag(twViewFlag::kConstrainedFilled)) {
    // This branch comes before the test of kMeshesShown, so filled constrained meshes appear even
    // when that flag is off. Display modes other than 0 and 8 draw nothing here, and the return
    // also skips the holes.
    if (displayMode == 0) {
      OverlayPass(meshes, source);
    } else if (displayMode == 8) {
      // The view of the second positions forces geometry source 1; other views keep the source
      // from the flag.
      const int viewSource = secondPositionsView ? 1 : source;
      ConstrainedPass(meshes, viewSource);
      OverlayPass(meshes, viewSource);
    }
    return;
  }
  if (!app.GetBooleanFlag(twViewFlag::kMeshesShown))
    return;

  if (displayMode == 0) {
    // Ordinary meshes are drawn in this mode only for sources 0 and 1, whereas the constrained
    // overlay below takes any source.
    if ((source == 0 || source == 1) && !app.GetBooleanFlag(twViewFlag::kMeshesHidden))
      PlainPass(meshes, source);
    if (overlay)
      OverlayPass(meshes, source);
  } else if (displayMode == 1) {
    if (view == app.GetLongFlag(twViewFlag::kAlignViewA)) {
      PlainPass(meshes, source);
    } else if (view == app.GetLongFlag(twViewFlag::kAlignViewB)) {
      const int colourMode = app.GetLongFlag(twViewFlag::kMeshColourMode);
      // PlainPass takes no colour mode, so the application's flag is switched for the duration of
      // this pass. It is put back straight afterwards because the flag is shared state and would
      // otherwise change later drawing.
      app.SetLongFlag(twViewFlag::kMeshColourMode, twRenderCode::kPerObjectColours, true);
      PlainPass(meshes, source);
      app.SetLongFlag(twViewFlag::kMeshColourMode, colourMode, true);
    } else if (view == app.GetLongFlag(twViewFlag::kTransformView)) {
      // The two remaining alignment views split the meshes by tag: tag 1 goes to the transform
      // view and tag 0 to the stationary one.
      TagPass(meshes, 1, source);
    } else if (view == app.GetLongFlag(twViewFlag::kStationaryView)) {
      TagPass(meshes, 0, source);
    }
  } else if (displayMode == 8) {
    const int viewSource = secondPositionsView ? 1 : source;
    ConstrainedPass(meshes, viewSource);
    if (overlay)
      OverlayPass(meshes, viewSource);
  }

  if (app.GetBooleanFlag(twViewFlag::kMeshHolesShown)) {
    meshes->SetTraversalFilter(true, true, false);
    theDrawMotionHoleFaceFunc holes(source, this);
    meshes->ApplyHoleFunc(&holes, 0, twTypeCode::kMeshes, nullptr, 1);
  }
}

// Draws either dots or filled faces, never both, then marks the selected objects in both cases.
void twTriMeshMotionShader::PlainPass(twSurfaceMgr* meshes, int source)
{
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  if (app_->GetBooleanFlag(twViewFlag::kMotionVertices)) {
    glPointSize(app_->GetFloatFlag(twViewFlag::kMotionPointSize));
    meshes->SetTraversalFilter(false, true, false);
    const Thinning thinning = ThinningOf(app_->GetLongFlag(twViewFlag::kMotionVertexShare));
    theMotionMeshPointRenderFunc points(source, GL_FRONT, thinning.skip, thinning.draw, false, true);
    meshes->ApplyMeshFunc(&points, kEveryObject, twTypeCode::kMeshes, nullptr, 1);
  } else {
    meshes->SetTraversalFilter(true, true, false);
    theDrawFilledFaceFunc faces(source, GL_FRONT, app_->GetBooleanFlag(twViewFlag::kSmoothMeshes), true);
    meshes->ApplyFaceFunc(&faces, kEveryFace, 0, twTypeCode::kMeshes, nullptr, 1);
  }
  // Set again because the vertex branch leaves a filter with a different first argument.
  meshes->SetTraversalFilter(true, true, false);
  theDrawObjectSelectionFunc boxes(source, this);
  meshes->ApplyMeshFunc(&boxes, kSelectedObjects, twTypeCode::kMeshes, nullptr, 1);
}

// Draws only the objects or faces carrying one tag; any tag other than 1 selects the tag-zero
// walks. Unlike PlainPass, it adds no selection marks.
void twTriMeshMotionShader::TagPass(twSurfaceMgr* meshes, int tag, int source)
{
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  if (app_->GetBooleanFlag(twViewFlag::kMotionVertices)) {
    glShadeModel(GL_FLAT);
    glPointSize(app_->GetFloatFlag(twViewFlag::kMotionPointSize));
    meshes->SetTraversalFilter(false, true, false);
    const Thinning thinning = ThinningOf(app_->GetLongFlag(twViewFlag::kMotionVertexShare));
    theMotionMeshPointRenderFunc points(source, GL_FRONT, thinning.skip, thinning.draw, true, false);
    meshes->ApplyMeshFunc(&points, tag == 1 ? kTagOneObjects : kTagZeroObjects, twTypeCode::kMeshes, nullptr, 1);
  } else {
    meshes->SetTraversalFilter(true, true, false);
    theDrawFilledFaceFunc faces(source, GL_FRONT, app_->GetBooleanFlag(twViewFlag::kSmoothMeshes), true);
    // Switched off for this pass only; the functor is local, so PlainPass keeps its own setting.
    faces.SetApplyTransform(false);
    meshes->ApplyFaceFunc(&faces, tag == 1 ? kTagOneFaces : kTagZeroFaces, 0, twTypeCode::kMeshes, nullptr, 1);
  }
}

void twTriMeshMotionShader::PolygonOffset() { twTriMeshDefaultShader::ApplyPolygonOffset(app_); }

// Fills the constrained meshes with polygon offset on, which shifts the depth of filled faces so
// that lines drawn later on the same surface do not fight with them. The offset is disabled at the
// end to keep it from later fills.
void twTriMeshMotionShader::ConstrainedPass(twSurfaceMgr* meshes, int source)
{
  meshes->SetTraversalFilter(true, true, false);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  PolygonOffset();
  theDrawFilledFaceFunc faces(source, GL_FRONT, app_->GetBooleanFlag(twViewFlag::kSmoothMeshes), true);
  meshes->ApplyFaceFunc(&faces, kEveryFace, 0, twTypeCode::kConstrainedMeshes, nullptr, 1);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// The two flags give four cases. Filled alone draws faces and selection marks; wired alone draws
// wires, selected vertices and marks; both together draw all of these. With neither set, the wires
// are still drawn, but without vertices or marks.
void twTriMeshMotionShader::OverlayPass(twSurfaceMgr* meshes, int source)
{
  meshes->SetTraversalFilter(true, true, false);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  const twVec4f wire = app_->GetVec4fFlag(twViewFlag::kConstrainedWireColour);
  const twVec4f selected = app_->GetVec4fFlag(twViewFlag::kConstrainedSelectionColour);
  const float wireColour[4] = {wire.x, wire.y, wire.z, wire.w};
  const float selectedColour[4] = {selected.x, selected.y, selected.z, selected.w};
  const bool filled = app_->GetBooleanFlag(twViewFlag::kConstrainedFilled);
  const bool wired = app_->GetBooleanFlag(twViewFlag::kConstrainedWire);

  if (filled) {
    PolygonOffset();
    theDrawFilledFaceFunc faces(source, GL_FRONT, app_->GetBooleanFlag(twViewFlag::kSmoothMeshes), true);
    meshes->ApplyFaceFunc(&faces, kEveryFace, 0, twTypeCode::kConstrainedMeshes, nullptr, 1);
    theDrawObjectSelectionFunc boxes(source, this);
    meshes->ApplyMeshFunc(&boxes, kSelectedObjects, twTypeCode::kConstrainedMeshes, nullptr, 1);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  if (wired || !filled) {
    // Lighting is off so that the lines show their given colours unshaded. It is enabled
    // unconditionally at the end, whatever its state was on entry.
    glDisable(GL_LIGHTING);
    // Despite its name, this functor walks every face, selected ones included; the selected faces
    // are then walked a second time in their own colour.
    theDrawWireFrameFaceFunc unselected(source, wireColour, false, true);
    meshes->ApplyFaceFunc(&unselected, kEveryFace, 0, twTypeCode::kConstrainedMeshes, nullptr, 1);
    theDrawWireFrameFaceFunc selectedFaces(source, selectedColour, false, true);
    meshes->ApplyFaceFunc(&selectedFaces, kSelectedFaces, 0, twTypeCode::kConstrainedMeshes, nullptr, 1);
    if (wired) {
      theRenderSelectedPointFunc points(source);
      meshes->ApplyPointFunc(&points, kSelectedVertices, 0, twTypeCode::kConstrainedMeshes, nullptr, 1);
      theDrawObjectSelectionFunc boxes(source, this);
      meshes->ApplyMeshFunc(&boxes, kSelectedObjects, twTypeCode::kConstrainedMeshes, nullptr, 1);
    }
    glEnable(GL_LIGHTING);
  }
}
