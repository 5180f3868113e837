/*
 * Draws triangle meshes of three target kinds by sending functors over the surface manager's
 * faces, edges, vertices, meshes and holes, one walk for each layer of the picture. Draw is the
 * entry: ChooseKind turns the record's target kind into members (type code, polygon face, surface
 * and wire switches, colours), then the record's render style and the view flags pick the passes
 * that read those members. The selection updates paint into the front buffer between
 * BeginFrontBuffer and EndFrontBuffer, then call CountDown. Passes may leave the depth mask
 * changed, because Draw puts it back after them and switches the polygon offset off.
 */
#include "twTriMeshDefaultShader.h"

#include "theDebugAttachFunc.h"
#include "theDraw3DWireFrameEdgeFunc.h"
#include "theDrawAlignmentFilledFaceFunc.h"
#include "theDrawClipingNXPlaneFaceFunc.h"
#include "theDrawClipingNYPlaneFaceFunc.h"
#include "theDrawClipingNZPlaneFaceFunc.h"
#include "theDrawClipingPXPlaneFaceFunc.h"
#include "theDrawClipingPYPlaneFaceFunc.h"
#include "theDrawClipingPZPlaneFaceFunc.h"
#include "theDrawClipingPlaneFaceFunc.h"
#include "theDrawColorNXPlaneFaceFunc.h"
#include "theDrawColorNXTwoPlaneFaceFunc.h"
#include "theDrawColorNYPlaneFaceFunc.h"
#include "theDrawColorNYTwoPlaneFaceFunc.h"
#include "theDrawColorNZPlaneFaceFunc.h"
#include "theDrawColorNZTwoPlaneFaceFunc.h"
#include "theDrawColorPXPlaneFaceFunc.h"
#include "theDrawColorPXTwoPlaneFaceFunc.h"
#include "theDrawColorPYPlaneFaceFunc.h"
#include "theDrawColorPYTwoPlaneFaceFunc.h"
#include "theDrawColorPZPlaneFaceFunc.h"
#include "theDrawColorPZTwoPlaneFaceFunc.h"
#include "theDrawColorPlaneFaceFunc.h"
#include "theDrawColorPlaneFaceInsideOvalFunc.h"
#include "theDrawColorTwoPlaneFaceFunc.h"
#include "theDrawFaceBBoxHeightFalseColorFunc.h"
#include "theDrawFaceFloatFalseColorFunc.h"
#include "theDrawFaceFloatFalseColorRangeFunc.h"
#include "theDrawFaceInputLayerOpacityMosiacColorFunc.h"
#include "theDrawFaceLayerLong64MaskMosiacColorFunc.h"
#include "theDrawFaceLayerUCharFalseColorFunc.h"
#include "theDrawFaceNormalColorFunc.h"
#include "theDrawFaceNormalFunc.h"
#include "theDrawFacePartingColorFunc.h"
#include "theDrawFilledFaceFunc.h"
#include "theDrawHoleFaceCheckVisFunc.h"
#include "theDrawHoleFaceFunc.h"
#include "theDrawObjectSelectionFunc.h"
#include "theDrawPointOnPlaneFunc.h"
#include "theDrawWireFrameFaceFunc.h"
#include "thePointLockRenderFunc.h"
#include "thePointNormalRenderFunc.h"
#include "theRenderSelectedPointFunc.h"
#include "theResetRecentSelectionFunc.h"
#include "theTagFaceTempBitsFunc.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twFrontBuffer.h"
#include "twObjectMgrAdaptor.h"
#include "twPlane3f.h"
#include "twRenderCodes.h"
#include "twShaderDataTriMeshVisible.h"
#include "twSurfaceMgr.h"
#include "twTypeCodes.h"
#include "twVec4.h"
#include "twViewFlags.h"

#include <utility>

namespace {

// Tolerance of the parting colours: faces within it of perpendicular to
// the plane's normal are the ones a mould would scrape.
constexpr float kPartingTolerance = 0.1f;

// The type code the walks get for target kind 3; kinds 0 and 1 take theirs from twTypeCode.
constexpr int kKind3Meshes = 0x18000000;

// Face walk modes: every mesh, the selected meshes, the others (each the
// live, shown faces, seen in the active view where it keeps marks); every
// mesh regardless of view; the meshes of alignment tag 0 and 1; the
// selected faces; the recently selected and deselected faces.
constexpr int kWalkAll = 5;
constexpr int kWalkSelected = 21;
constexpr int kWalkUnselected = 28;
// Used by ClippingPass alone, which therefore ignores the walk mode Draw chose from the record's
// flags.
constexpr int kWalkEveryFace = 0;
constexpr int kWalkTag0 = 13;
constexpr int kWalkTag1 = 14;
// WireLines draws these over the lines of the whole walk, so a selected face gets its own line
// colour.
constexpr int kWalkSelectedFaces = 29;
// This mode and the next serve the front buffer updates. They have to be walked before CountDown
// resets the recent selection.
constexpr int kWalkNewlySelected = 33;
constexpr int kWalkNewlyDeselected = 37;
// Edge, vertex and mesh walks.
constexpr int kEdgesSelected = 10;
constexpr int kEdgesSeams = 4;
constexpr int kVerticesSelected = 16;
constexpr int kVerticesAll = 0;
constexpr int kMeshesAll = 0;
constexpr int kMeshesSelected = 1;

constexpr float kSeamColour[4] = {0, 0, 1, 1};
// First and second colour of the passes with one plane, in the order the functors take them.
constexpr float kOneSideColour[3] = {0, 0, 0.4f};
constexpr float kOtherSideColour[3] = {0.4f, 0, 0};
// First and second colour of TwoPlanePass, a little brighter than the pair for one plane.
constexpr float kBeyondColour[3] = {0, 0, 0.6f};
constexpr float kBetweenColour[3] = {0.6f, 0, 0};

// Builds the functor from the trailing arguments, sends it over the faces once and drops it, so a
// pointer among the arguments need only live as long as the call. `meshes` is used unchecked:
// callers test it for null first.
template <class Functor, class... Args>
void WalkFaces(twSurfaceMgr* meshes, int walkMode, int typeCode, Args&&... args)
{
  Functor functor(std::forward<Args>(args)...);
  meshes->ApplyFaceFunc(&functor, walkMode, 0, typeCode, nullptr, 1);
}

void CopyColour(float out[4], const twVec4f& colour)
{
  out[0] = colour.x;
  out[1] = colour.y;
  out[2] = colour.z;
  out[3] = colour.w;
}

// The current colour, put back when the pass leaves.
class SavedColour {
public:
  // Reading and restoring both need the GL context current, so an object of this class must not
  // outlive the draw that made it.
  SavedColour() { glGetFloatv(GL_CURRENT_COLOR, colour_); }
  ~SavedColour() { glColor4fv(colour_); }
  // A copy would put the colour back a second time, at the end of its own life.
  SavedColour(const SavedColour&) = delete;
  SavedColour& operator=(const SavedColour&) = delete;

private:
  float colour_[4];
};

}  // namespace

// --- Draw ---------------------------------------------------------------------------------------

bool twTriMeshDefaultShader::ChooseKind(int targetKind)
{
  // First decides whether the kind is drawn at all. A refusal returns before any member or GL
  // state is touched, so the members still describe the last kind drawn; the tagging at the end of
  // Draw relies on that. Kinds other than 0, 1 and 3 are refused.
  switch (targetKind) {
    case 0:
      if (!Flag(twViewFlag::kMeshesShown) || Flag(twViewFlag::kMeshesHidden))
        return false;
      break;
    case 1:
      if (!Flag(twViewFlag::kConstrainedShown))
        return false;
      break;
    case 3:
      if (!Flag(twViewFlag::kKind3Shown) || !Flag(twViewFlag::kKind3Surface))
        return false;
      break;
    default: return false;
  }

  // A starting state for the passes; Draw sets the shade model again from smooth_ when there is a
  // surface to fill.
  glEnable(GL_LIGHTING);
  glShadeModel(GL_SMOOTH);

  // Both flags give GL_FRONT_AND_BACK, one gives its own side. With neither, polygonFace_ stays as
  // it was.
  const bool front = Flag(twViewFlag::kFrontFaces), back = Flag(twViewFlag::kBackFaces);
  if (front && back)
    polygonFace_ = GL_FRONT_AND_BACK;
  else if (front)
    polygonFace_ = GL_FRONT;
  else if (back)
    polygonFace_ = GL_BACK;

  // The members outlive a draw, so each kind starts from these defaults. Kind 3, for one, never
  // sets drawLockMarks_ and would otherwise inherit the marks of a constrained mesh drawn before
  // it. wireAsEdges_ has no default here because each case below sets it.
  drawSurface_ = true;
  smooth_ = true;
  drawWire_ = false;
  wireDepthTest_ = false;
  drawLockMarks_ = false;
  faceWalkMode_ = kWalkAll;
  // Kinds 0 and 3 share the mesh colours; only kind 1 replaces both flag ids with its own.
  int wireColourFlag = twViewFlag::kMeshWireColour, selectionColourFlag = twViewFlag::kMeshSelectionColour;
  switch (targetKind) {
    case 0:
      targetTypeCode_ = twTypeCode::kMeshes;
      drawSurface_ = Flag(twViewFlag::kMeshSurface);
      smooth_ = Flag(twViewFlag::kSmoothMeshes);
      drawLockMarks_ = Flag(twViewFlag::kMeshLockMarks);
      drawWire_ = Flag(twViewFlag::kMeshWire);
      wireAsEdges_ = false;
      break;
    case 1:
      targetTypeCode_ = twTypeCode::kConstrainedMeshes;
      drawSurface_ = Flag(twViewFlag::kConstrainedFilled);
      smooth_ = Flag(twViewFlag::kConstrainedSmooth);
      drawLockMarks_ = Flag(twViewFlag::kLockMarks);
      drawWire_ = Flag(twViewFlag::kConstrainedWire);
      wireAsEdges_ = Flag(twViewFlag::kConstrainedWireAsEdges);
      wireColourFlag = twViewFlag::kConstrainedWireColour;
      selectionColourFlag = twViewFlag::kConstrainedSelectionColour;
      // Read where the wire is drawn without a surface and in the selection updates: when it is
      // false, they switch the depth test off first.
      wireDepthTest_ = true;
      break;
    default:
      targetTypeCode_ = kKind3Meshes;
      drawSurface_ = Flag(twViewFlag::kKind3Surface);
      smooth_ = Flag(twViewFlag::kKind3Smooth);
      drawWire_ = Flag(twViewFlag::kKind3Wire);
      wireAsEdges_ = false;
      wireDepthTest_ = true;
      break;
  }
  CopyColour(wireColour_, app_->GetVec4fFlag(wireColourFlag));
  CopyColour(selectionColour_, app_->GetVec4fFlag(selectionColourFlag));
  // A kind without its surface still shows: as a wire-frame over whatever
  // hides it.
  if (targetKind != 0 && !drawSurface_) {
    // Only kind 1 can get here: kind 3 was already refused above when its surface flag is off. The
    // depth test chosen for the kind is taken back, which is what lets the lines show through.
    drawWire_ = true;
    wireDepthTest_ = false;
  }
  return true;
}

// Runs one record: choose the kind, set up the fill state, pick the passes by render style, draw
// the holes, restore the GL state, tag the faces. The steps depend on that order, since the passes
// read what ChooseKind stored and the ordinary hole pass expects the depth mask and offset to be
// back.
void twTriMeshDefaultShader::Draw(twShaderData* data, int /*flags*/)
{
  // The display manager hands this shader its own records only; anything
  // else is drawn by nobody.
  auto* record = dynamic_cast<twShaderDataTriMeshVisible*>(data);
  // Testing app_ here lets the code below read flags through it without asking again.
  if (!record || !app_)
    return;

  // A refused kind does not end the draw: the passes and holes are skipped, but the tagging for
  // flagC still runs.
  const bool drawn = ChooseKind(record->targetKind);
  GLboolean depthMask = GL_TRUE;
  if (drawn) {
    // Read before any pass runs, because several of them switch depth writing and leave it so.
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    if (drawSurface_) {
      glShadeModel(smooth_ ? GL_SMOOTH : GL_FLAT);
      glPolygonMode(polygonFace_, GL_FILL);
      ApplyPolygonOffset();
    }
    // The depth mask has not been changed yet, so the offset is all there is to undo. Leaving here
    // also skips the holes and the tagging of flagC.
    if (!record->flagA && !record->flagB) {
      // Nothing to walk; the offset set up above must not reach the
      // records drawn after this one.
      glDisable(GL_POLYGON_OFFSET_FILL);
      return;
    }
    // flagA asks for the unselected faces and flagB for the selected ones: both give mode 5, flagB
    // alone 21, flagA alone 28. Passes that name a walk mode of their own do not follow this
    // choice.
    faceWalkMode_ = record->flagA && record->flagB ? kWalkAll : record->flagB ? kWalkSelected : kWalkUnselected;

    const bool colourPlane = Flag(twViewFlag::kColourPlane);
    const bool clipping = Flag(twViewFlag::kClippingPlane);
    twDisplayMgr* display = GetDisplayMgr();
    // Without a display manager the view is -1, which is then compared with the view flag of
    // display mode 8 like any other number.
    const int view = display ? display->GetActiveView() : -1;

    switch (record->renderStyle) {
      case 0:
        // Clipping wins over plane colouring when both flags are on. Each needs the plane object
        // to exist already; with the flag on but no plane, control falls through to the ordinary
        // display modes, so the meshes do not vanish.
        if (clipping && HasPlane(kPlaneId)) {
          ClippingPass(*record, 1);
          UnselectedFilledPass(*record);
        }
        else if (colourPlane && HasPlane(kPlaneId)) {
          // One plane, nine ways to show it. Modes 2 and 7 draw the unselected faces filled after
          // the plane colours; a mode outside 0 to 8 draws no surface.
          switch (app_->GetLongFlag(twViewFlag::kColourPlaneMode)) {
            case 0: ClippingPass(*record, 0); break;
            case 1: AxisPlaneColourPass(*record); break;
            case 2:
              AxisPlaneColourPass(*record);
              UnselectedFilledPass(*record);
              break;
            case 3: PlainFilledPass(*record); break;
            case 4: PointsOnPlanePass(*record); break;
            case 5: PartingPass(*record); break;
            case 6: PointsNearPlanePass(*record); break;
            case 7:
              TwoPlanePass(*record);
              UnselectedFilledPass(*record);
              break;
            case 8: OvalPass(*record); break;
            default: break;
          }
        }
        else {
          // Mode 8 differs from mode 0 only in the one view named by kSecondPositionsView; the
          // other views shade as usual. Modes without a case draw nothing here.
          switch (app_->GetLongFlag(twViewFlag::kDisplayMode)) {
            case 0: ShadedPass(*record); break;
            case 1: AlignmentPass(*record); break;
            case 8:
              if (view == app_->GetLongFlag(twViewFlag::kSecondPositionsView))
                ViewPass(*record);
              else
                ShadedPass(*record);
              break;
            default: break;
          }
        }
        break;
      // Needs no plane flag: the style itself asks for the two planes, and the pass draws nothing
      // when either is missing.
      case 1: TwoPlanePass(*record); break;
      case 2: ObjectSelectionPass(*record); break;
      case 3: FaceSelectionUpdate(*record); break;
      case 5: WireSelectionUpdate(*record); break;
      case 7: SelectionChangePass(*record, false); break;
      case 8: SelectionChangePass(*record, true); break;
      default: break;  // 4: the holes below; 6 and others: nothing
    }
  }

  // A record has one target kind, so at most one of these two is true, and kind 3 never draws
  // holes. Both need ChooseKind to have accepted the kind.
  const bool meshHoles = drawn && record->targetKind == 0 && Flag(twViewFlag::kMeshHolesShown);
  const bool constrainedHoles = drawn && record->targetKind == 1 && Flag(twViewFlag::kConstrainedHoles);
  // When neither kind draws its holes this reads the constrained flag, but the value then goes
  // unused.
  const bool markVertices =
      Flag(meshHoles ? twViewFlag::kMeshHoleVertices : twViewFlag::kConstrainedHoleVertices);
  // Style 4 draws the holes and no surface, straight into the front buffer. Constrained holes go
  // through the functor that checks visibility, which is why constrainedHoles is passed as the
  // last argument here and below.
  if (record->renderStyle == 4 && (meshHoles || constrainedHoles))
    FrontBufferHolePass(*record, markVertices, constrainedHoles);
  if (drawn) {
    // Puts back the mask read before the passes, whatever they left, so the holes below and the
    // next record start from it.
    glDepthMask(depthMask);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  // Every style but 4 gets its holes as the last layer, after the restored state.
  if (record->renderStyle != 4 && (meshHoles || constrainedHoles))
    HolePass(*record, markVertices, constrainedHoles);

  if (record->flagC) {
    // With a kind that is not drawn, the kind and walk of the last draw.
    if (twSurfaceMgr* meshes = SurfaceMgr()) {
      // Tagging does not depend on what was drawn: it runs for every render style, even one
      // without a pass, and uses the walk mode kept in the member rather than any mode a pass
      // chose for itself.
      theTagFaceTempBitsFunc tag(kTagBit);
      meshes->ApplyFaceFunc(&tag, faceWalkMode_, 0, targetTypeCode_, nullptr, 1);
    }
  }
}

// Shifts the depth of filled polygons by the factor and units of the flags, so that lines drawn on
// the same faces are not lost in them. Lines keep their own depth, since only the FILL offset is
// switched. A null app or a cleared flag switches the offset off, so one left by earlier drawing
// cannot carry over.
void twTriMeshDefaultShader::ApplyPolygonOffset(twApp* app)
{
  if (app && app->GetBooleanFlag(twViewFlag::kPolygonOffset)) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(app->GetFloatFlag(twViewFlag::kPolygonOffsetFactor),
                    app->GetFloatFlag(twViewFlag::kPolygonOffsetUnits));
  }
  else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

// --- Render style 0 -----------------------------------------------------------------------------

bool twTriMeshDefaultShader::WalkColourModeFunctor(const twShaderDataTriMeshVisible& record, int colourMode,
                                                   int walkMode)
{
  // Returns true when the colour mode has a functor of its own, false when the caller has to fill
  // the faces another way. Without a surface manager it also returns true, since a second attempt
  // would have nothing to walk either.
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes)
    return true;
  const int type = targetTypeCode_;
  switch (colourMode) {
    case 14: WalkFaces<theDrawFaceNormalColorFunc>(meshes, walkMode, type, true); return true;
    // Modes 17 and 18 run one functor on different attributes, and both pass on the record's
    // factor; the range modes below take no factor.
    case 17: WalkFaces<theDrawFaceFloatFalseColorFunc>(meshes, walkMode, type, 75, record.factor); return true;
    case 18: WalkFaces<theDrawFaceFloatFalseColorFunc>(meshes, walkMode, type, 31, record.factor); return true;
    case 28: WalkFaces<theDrawFaceFloatFalseColorRangeFunc>(meshes, walkMode, type, 52); return true;
    case 29: WalkFaces<theDrawFaceFloatFalseColorRangeFunc>(meshes, walkMode, type, 53); return true;
    case 30: WalkFaces<theDrawFaceFloatFalseColorRangeFunc>(meshes, walkMode, type, 54); return true;
    // Both modes read the same attribute: 56 holds bytes, not floats.
    case 31:
    case 32: WalkFaces<theDrawFaceFloatFalseColorRangeFunc>(meshes, walkMode, type, 55); return true;
    case 33: WalkFaces<theDrawFaceFloatFalseColorRangeFunc>(meshes, walkMode, type, 50); return true;
    case 40:
      WalkFaces<theDrawFaceLayerUCharFalseColorFunc>(meshes, walkMode, type, 413,
                                                     static_cast<int>(app_->GetLongFlag(twViewFlag::kUVLayerA)),
                                                     record.factor);
      return true;
    case 41: WalkFaces<theDrawFaceInputLayerOpacityMosiacColorFunc>(meshes, walkMode, type); return true;
    case 42: WalkFaces<theDrawFaceLayerLong64MaskMosiacColorFunc>(meshes, walkMode, type, 8); return true;
    case 44:
    case 45:
    // Modes 44, 45 and 46 reach the functor as 0, 1 and 2.
    case 46: WalkFaces<theDrawFaceBBoxHeightFalseColorFunc>(meshes, walkMode, type, colourMode - 44, true); return true;
    default: return false;
  }
}

void twTriMeshDefaultShader::WalkFilledFaces(int walkMode, bool showSelection)
{
  // The fallback for colour modes without a functor, and the fill used by the plane and selection
  // passes. Smoothing comes from the plain meshes' flag whatever the kind; the caller decides
  // whether selected faces stand out. Without a surface manager nothing is drawn.
  if (twSurfaceMgr* meshes = SurfaceMgr())
    WalkFaces<theDrawFilledFaceFunc>(meshes, walkMode, targetTypeCode_, GeometrySource(), polygonFace_, true,
                                     Flag(twViewFlag::kSmoothMeshes), showSelection);
}

void twTriMeshDefaultShader::WalkSelectedPoints(int typeCode)
{
  // The type code is a parameter because ObjectSelectionPass marks plain meshes even when the
  // record targets another kind.
  if (twSurfaceMgr* meshes = SurfaceMgr()) {
    theRenderSelectedPointFunc points(GeometrySource());
    meshes->ApplyPointFunc(&points, kVerticesSelected, 0, typeCode, nullptr, 1);
  }
}

void twTriMeshDefaultShader::WalkSelectionBoxes(int typeCode)
{
  if (twSurfaceMgr* meshes = SurfaceMgr()) {
    // The functor receives the shader itself as well as the geometry source. It lives on the stack
    // for this one walk.
    theDrawObjectSelectionFunc boxes(GeometrySource(), this);
    meshes->ApplyMeshFunc(&boxes, kMeshesSelected, typeCode, nullptr, 1);
  }
}

void twTriMeshDefaultShader::ShadedPass(const twShaderDataTriMeshVisible& record)
{
  // Builds the ordinary picture in layers: the filled surface with its wire on top, or the wire
  // alone when the surface is off, then lock marks, selection boxes and normals. AlignmentPass
  // also calls it, with the colour mode changed for the time of the call.
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes)
    return;
  const int source = GeometrySource();
  // Sources 0 and 1 are positions in space; any other is a UV layout. Light and lock marks only
  // make sense for the first two.
  const bool spatial = source == 0 || source == 1;
  if (drawSurface_) {
    // The UV layouts are flat pictures of the texture: no light falls on
    // them.
    if (spatial)
      glEnable(GL_LIGHTING);
    else
      glDisable(GL_LIGHTING);
    // Under lighting the current colour would otherwise be ignored. Tied to the ambient and
    // diffuse material, the colours the functors set show on the lit faces.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(polygonFace_, GL_AMBIENT_AND_DIFFUSE);
    const int colourMode = app_->GetLongFlag(twViewFlag::kMeshColourMode);
    // For example, mode 17 is drawn by its own functor and returns true, while mode 0 has no case,
    // returns false and is filled here with the selection shown.
    if (!WalkColourModeFunctor(record, colourMode, faceWalkMode_))
      WalkFilledFaces(faceWalkMode_, true);
    // Mode 33 colours the faces with attribute 50, and the lines are given the same number.
    if (colourMode == 33 && Flag(twViewFlag::kAttachLines)) {
      theDebugAttachFunc attach(50);
      SurfaceMgr()->ApplyPointFunc(&attach, kVerticesAll, 0, targetTypeCode_, nullptr, 1);
    }
    WalkSelectedPoints(targetTypeCode_);
    if (drawWire_) {
      // The lines test depth but should not write it. Nothing restores the mask in this pass,
      // because Draw does so once the passes are over.
      glDepthMask(GL_FALSE);
      WirePass(record, true);
    }
  }
  else if (drawWire_) {
    if (!wireDepthTest_)
      glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Only constrained meshes can have wireAsEdges_ set. Their lines are culled and drawn without
    // a depth test; the other way adds the selected points and boxes to the lines.
    if (wireAsEdges_)
      WirePass(record, false);
    else
      WireOverlayPass(record);
    // Switched on again whether or not it was switched off above, so the marks, boxes and normals
    // below are not drawn with the test left off.
    glEnable(GL_DEPTH_TEST);
  }

  // Plain meshes need two flags, their own kMeshLockMarks in drawLockMarks_ and the general
  // kLockMarks. For constrained meshes both conditions read kLockMarks, and kind 3 never has
  // marks.
  if (drawLockMarks_ && Flag(twViewFlag::kLockMarks) && spatial) {
    twDisplayMgr* display = GetDisplayMgr();
    twCamera* camera = display ? display->GetActiveCamera() : nullptr;
    // Without a camera the direction is straight down the negative z axis, where an untransformed
    // GL view looks.
    const twVec3d direction = camera ? camera->GetViewDirection() : twVec3d(0, 0, -1);
    const double towards[3] = {direction.x, direction.y, direction.z};
    thePointLockRenderFunc marks(source, towards);
    SurfaceMgr()->ApplyPointFunc(&marks, kVerticesAll, 0, targetTypeCode_, nullptr, 1);
  }
  WalkSelectionBoxes(targetTypeCode_);
  if (Flag(twViewFlag::kVertexNormals))
    VertexNormalPass(record);
  if (Flag(twViewFlag::kFaceNormals))
    FaceNormalPass(record);
}

void twTriMeshDefaultShader::WirePass(const twShaderDataTriMeshVisible& /*record*/, bool depthTest)
{
  // WireLines does not test the manager itself, so both of its callers must.
  if (SurfaceMgr())
    WireLines(true, depthTest);
}

void twTriMeshDefaultShader::WireOverlayPass(const twShaderDataTriMeshVisible& /*record*/)
{
  if (!SurfaceMgr())
    return;
  // Lines without culling but with the depth test, followed by the points and boxes of the
  // selection.
  WireLines(false, true);
  WalkSelectedPoints(targetTypeCode_);
  WalkSelectionBoxes(targetTypeCode_);
}

// Draws the lines from general to special, so that later colours cover earlier ones: the faces of
// the current walk, the selected faces again in the selection colour, the selected edges, then the
// seams. The surface manager must exist.
void twTriMeshDefaultShader::WireLines(bool cull, bool depthTest)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  const int source = GeometrySource();
  // Declared before BeginOverlay, so it is destroyed after EndOverlay and the old colour comes
  // back last.
  SavedColour colour;
  BeginOverlay(depthTest);
  WalkFaces<theDrawWireFrameFaceFunc>(meshes, faceWalkMode_, targetTypeCode_, source, wireColour_, cull, true);
  WalkFaces<theDrawWireFrameFaceFunc>(meshes, kWalkSelectedFaces, targetTypeCode_, source, selectionColour_, cull,
                                      true);
  float edgeColour[4];
  // Selected edges take the plain meshes' selection colour for every kind, while the faces above
  // use the colour ChooseKind picked for the kind.
  CopyColour(edgeColour, app_->GetVec4fFlag(twViewFlag::kMeshSelectionColour));
  theDraw3DWireFrameEdgeFunc selectedEdges(source, edgeColour);
  meshes->ApplyEdgeFunc(&selectedEdges, kEdgesSelected, 0, targetTypeCode_, nullptr, 1);
  // Seams are shown on the first geometry source alone, not on the second positions or in a UV
  // layout.
  if (source == 0) {
    theDraw3DWireFrameEdgeFunc seams(source, kSeamColour);
    meshes->ApplyEdgeFunc(&seams, kEdgesSeams, 0, targetTypeCode_, nullptr, 1);
  }
  EndOverlay();
}

void twTriMeshDefaultShader::AlignmentPass(const twShaderDataTriMeshVisible& record)
{
  // Each view of the alignment shows something different, so the active view is compared with the
  // three view flags in turn; if two flags name the same view, the first match wins. The two
  // single-mesh views walk by alignment tag and ignore the record's selection flags.
  twSurfaceMgr* meshes = SurfaceMgr();
  twDisplayMgr* display = GetDisplayMgr();
  if (!meshes || !display)
    return;
  const int view = display->GetActiveView();
  const int source = GeometrySource();
  const bool smooth = Flag(twViewFlag::kSmoothMeshes);
  if (view == app_->GetLongFlag(twViewFlag::kTransformView)) {
    // The moving mesh where it stands before the alignment moved it.
    WalkFaces<theDrawAlignmentFilledFaceFunc>(meshes, kWalkTag1, targetTypeCode_, source, polygonFace_, false, smooth,
                                              true);
  }
  else if (view == app_->GetLongFlag(twViewFlag::kStationaryView)) {
    WalkFaces<theDrawAlignmentFilledFaceFunc>(meshes, kWalkTag0, targetTypeCode_, source, polygonFace_, true, smooth,
                                              true);
  }
  else if (view == app_->GetLongFlag(twViewFlag::kAlignViewB)) {
    // The result view tells the meshes apart by their table colours; the
    // operator's colour mode comes back when it is drawn.
    const int colourMode = app_->GetLongFlag(twViewFlag::kMeshColourMode);
    // The flag is shared with the rest of the program, so it is changed for this one call and put
    // back straight after; no return may come between the two. Mode 38 has no case in
    // WalkColourModeFunctor, so ShadedPass reaches the filled-face functor.
    app_->SetLongFlag(twViewFlag::kMeshColourMode, twRenderCode::kPerObjectColours, true);
    ShadedPass(record);
    app_->SetLongFlag(twViewFlag::kMeshColourMode, colourMode, true);
  }
  else {
    ShadedPass(record);
  }
}

void twTriMeshDefaultShader::ViewPass(const twShaderDataTriMeshVisible& /*record*/)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes)
    return;
  // Sets the depth state itself instead of trusting what earlier drawing left; Draw restores the
  // mask afterwards.
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  SavedColour colour;
  // Draw sets the offset only for a kind with a surface, but the fill here does not ask for one,
  // so the offset is applied again.
  ApplyPolygonOffset();
  // Only these colour modes fill the faces; in any other mode the view shows the wire alone.
  // Source 1 is passed as a constant, so the second positions appear whatever geometry source the
  // flags hold.
  switch (app_->GetLongFlag(twViewFlag::kMeshColourMode)) {
    case 0:
    case 1:
    case 2:
    case 8:
    case twRenderCode::kPerObjectColours:
      WalkFaces<theDrawFilledFaceFunc>(meshes, faceWalkMode_, targetTypeCode_, 1, polygonFace_, true,
                                       Flag(twViewFlag::kSmoothMeshes), true);
      break;
    default: break;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Lines take the plain wire colour only while unlit. They are drawn even if the kind's wire is
  // switched off.
  glDisable(GL_LIGHTING);
  WalkFaces<theDrawWireFrameFaceFunc>(SurfaceMgr(), faceWalkMode_, targetTypeCode_, 1, wireColour_, false, true);
  glEnable(GL_LIGHTING);
}

void twTriMeshDefaultShader::UnselectedFilledPass(const twShaderDataTriMeshVisible& /*record*/)
{
  // Names its walk mode itself, so the selected faces stay out even when the record asks for both
  // groups.
  WalkFilledFaces(kWalkUnselected, true);
}

void twTriMeshDefaultShader::PlainFilledPass(const twShaderDataTriMeshVisible& /*record*/)
{
  // Covers all shown faces whatever the record's flags say, with the selection not marked.
  WalkFilledFaces(kWalkAll, false);
}

// Tells the axis planes from general ones: 1, 2, 3 for a normal along +x, +y, +z, then 4, 5, 6 for
// -x, -y, -z, and 0 for anything else. A normal of (0, -1, 0) gives 5; (0, 0.999, 0.04) gives 0
// and goes to the functors that take a whole plane.
int twTriMeshDefaultShader::AxisCode(const twPlane3f& plane)
{
  // Exact comparisons: a normal a little off an axis is a general plane,
  // and the axis functors would cut it at the wrong place.
  const twVec3f& n = plane.normal;
  if (n.x == 1.0f && n.y == 0.0f && n.z == 0.0f)
    return 1;
  if (n.x == 0.0f && n.y == 1.0f && n.z == 0.0f)
    return 2;
  if (n.x == 0.0f && n.y == 0.0f && n.z == 1.0f)
    return 3;
  if (n.x == -1.0f && n.y == 0.0f && n.z == 0.0f)
    return 4;
  if (n.x == 0.0f && n.y == -1.0f && n.z == 0.0f)
    return 5;
  if (n.x == 0.0f && n.y == 0.0f && n.z == -1.0f)
    return 6;
  return 0;
}

// Where an axis plane cuts its axis. Code 5 gives (5 - 1) % 3 = 1, so y is read, the same as for
// code 2. Code 0 gives -1, which lands in the default and returns z; the callers do not use the
// number then, because their general functor takes the plane itself.
float twTriMeshDefaultShader::AxisCoordinate(const twPlane3f& plane, int axisCode)
{
  switch ((axisCode - 1) % 3) {
    case 0: return plane.origin.x;
    case 1: return plane.origin.y;
    default: return plane.origin.z;
  }
}

void twTriMeshDefaultShader::ClippingPass(const twShaderDataTriMeshVisible& /*record*/, int option)
{
  // Cuts the meshes at the plane, with a functor of its own for each axis direction and one for
  // general planes. Every face is walked, selected or not. `option` only decides the functors'
  // last argument: Draw passes 1 for the clipping flag and 0 for colour plane mode 0.
  twSurfaceMgr* meshes = SurfaceMgr();
  twPlane3f plane;
  if (!meshes || !ReadPlane(plane))
    return;
  const int source = GeometrySource(), code = AxisCode(plane), type = targetTypeCode_;
  const float c = AxisCoordinate(plane, code);
  const bool mirror = option != 0;
  switch (code) {
    case 1: WalkFaces<theDrawClipingPXPlaneFaceFunc>(meshes, kWalkEveryFace, type, source, c, polygonFace_, mirror); break;
    case 2: WalkFaces<theDrawClipingPYPlaneFaceFunc>(meshes, kWalkEveryFace, type, source, c, polygonFace_, mirror); break;
    case 3: WalkFaces<theDrawClipingPZPlaneFaceFunc>(meshes, kWalkEveryFace, type, source, c, polygonFace_, mirror); break;
    case 4: WalkFaces<theDrawClipingNXPlaneFaceFunc>(meshes, kWalkEveryFace, type, source, c, polygonFace_, mirror); break;
    case 5: WalkFaces<theDrawClipingNYPlaneFaceFunc>(meshes, kWalkEveryFace, type, source, c, polygonFace_, mirror); break;
    case 6: WalkFaces<theDrawClipingNZPlaneFaceFunc>(meshes, kWalkEveryFace, type, source, c, polygonFace_, mirror); break;
    default:
      // The functor gets the address of the local plane, which lives until the walk is over.
      WalkFaces<theDrawClipingPlaneFaceFunc>(meshes, kWalkEveryFace, type, source, &plane, polygonFace_, mirror);
      break;
  }
}

void twTriMeshDefaultShader::AxisPlaneColourPass(const twShaderDataTriMeshVisible& /*record*/)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  twPlane3f plane;
  if (!meshes || !ReadPlane(plane))
    return;
  const int code = AxisCode(plane), type = targetTypeCode_;
  const float c = AxisCoordinate(plane, code);
  // The colours are handed over in the same order in all seven cases. The axis functors need only
  // the coordinate; the general one takes the plane, and takes it first.
  const float* a = kOneSideColour;
  const float* b = kOtherSideColour;
  switch (code) {
    case 1: WalkFaces<theDrawColorPXPlaneFaceFunc>(meshes, kWalkAll, type, a, b, c); break;
    case 2: WalkFaces<theDrawColorPYPlaneFaceFunc>(meshes, kWalkAll, type, a, b, c); break;
    case 3: WalkFaces<theDrawColorPZPlaneFaceFunc>(meshes, kWalkAll, type, a, b, c); break;
    case 4: WalkFaces<theDrawColorNXPlaneFaceFunc>(meshes, kWalkAll, type, a, b, c); break;
    case 5: WalkFaces<theDrawColorNYPlaneFaceFunc>(meshes, kWalkAll, type, a, b, c); break;
    case 6: WalkFaces<theDrawColorNZPlaneFaceFunc>(meshes, kWalkAll, type, a, b, c); break;
    default: WalkFaces<theDrawColorPlaneFaceFunc>(meshes, kWalkAll, type, plane, a, b); break;
  }
}

void twTriMeshDefaultShader::TwoPlanePass(const twShaderDataTriMeshVisible& /*record*/)
{
  // Draws nothing unless both planes exist. The walk follows faceWalkMode_, unlike the pass with
  // one plane, which covers all faces.
  twSurfaceMgr* meshes = SurfaceMgr();
  twPlane3f first, second;
  if (!meshes || !ReadPlane(first) || !ReadPlane(second, kSecondPlaneId))
    return;
  // The first plane's normal chooses; the second plane is taken parallel.
  const int code = AxisCode(first), type = targetTypeCode_, walk = faceWalkMode_;
  // Both coordinates are read along the first plane's axis. With a first normal of (0, 0, 1) and
  // origins at z = 2 and z = 5, the code is 3, c1 is 2 and c2 is 5, whatever the second normal
  // says.
  const float c1 = AxisCoordinate(first, code), c2 = AxisCoordinate(second, code);
  const float* a = kBeyondColour;
  const float* b = kBetweenColour;
  switch (code) {
    case 1: WalkFaces<theDrawColorPXTwoPlaneFaceFunc>(meshes, walk, type, a, b, c1, c2); break;
    case 2: WalkFaces<theDrawColorPYTwoPlaneFaceFunc>(meshes, walk, type, a, b, c1, c2); break;
    case 3: WalkFaces<theDrawColorPZTwoPlaneFaceFunc>(meshes, walk, type, a, b, c1, c2); break;
    case 4: WalkFaces<theDrawColorNXTwoPlaneFaceFunc>(meshes, walk, type, a, b, c1, c2); break;
    case 5: WalkFaces<theDrawColorNYTwoPlaneFaceFunc>(meshes, walk, type, a, b, c1, c2); break;
    case 6: WalkFaces<theDrawColorNZTwoPlaneFaceFunc>(meshes, walk, type, a, b, c1, c2); break;
    default: WalkFaces<theDrawColorTwoPlaneFaceFunc>(meshes, walk, type, first, second, a, b); break;
  }
}

void twTriMeshDefaultShader::PointsOnPlanePass(const twShaderDataTriMeshVisible& /*record*/)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  twPlane3f plane;
  if (!meshes || !ReadPlane(plane))
    return;
  glEnable(GL_COLOR_MATERIAL);
  glColor3f(1, 1, 1);
  glPointSize(1.0f);
  // The points are drawn unlit; both states are read before they are switched off, so that the
  // lines after the walk can return to them.
  const bool lighting = glIsEnabled(GL_LIGHTING);
  const bool colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  theDrawPointOnPlaneFunc onPlane(plane, app_->GetFloatFlag(twViewFlag::kSliceTolerance),
                                  Flag(twViewFlag::kSliceProjected));
  meshes->ApplyMeshFunc(&onPlane, kMeshesAll, targetTypeCode_, nullptr, 1);
  if (lighting)
    glEnable(GL_LIGHTING);
  if (colorMaterial)
    glEnable(GL_COLOR_MATERIAL);
}

void twTriMeshDefaultShader::OvalPass(const twShaderDataTriMeshVisible& /*record*/)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  twPlane3f plane;
  if (!meshes || !ReadPlane(plane))
    return;
  // Passes the plane by address, as ClippingPass does for a general plane; it only has to last for
  // this walk.
  WalkFaces<theDrawColorPlaneFaceInsideOvalFunc>(meshes, kWalkAll, targetTypeCode_, GeometrySource(), polygonFace_,
                                                 &plane);
}

// --- Selection updates --------------------------------------------------------------------------

bool twTriMeshDefaultShader::BeginFrontBuffer()
{
  // The colour material state is read before the front buffer is entered but stored only on
  // success, so a failed call leaves the saved value alone. After false, EndFrontBuffer must not
  // be called. There is one set of saved members, so the pair cannot be nested.
  const bool colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
  if (!twFrontBuffer::Begin(GetDisplayMgr(), &savedDrawBuffer_))
    return false;
  savedColorMaterial_ = colorMaterial;
  glEnable(GL_COLOR_MATERIAL);
  return true;
}

void twTriMeshDefaultShader::EndFrontBuffer()
{
  // Undoes BeginFrontBuffer in reverse: colour material first, while still in the front buffer,
  // then the draw buffer that was saved.
  if (!savedColorMaterial_)
    glDisable(GL_COLOR_MATERIAL);
  twFrontBuffer::End(GetDisplayMgr(), static_cast<unsigned>(savedDrawBuffer_));
}

// The test sees the value before the decrement. With param at 3, two calls bring it to 2 and 1 and
// return; the third finds 1, leaves 0 and resets. A param that starts at 0 or below never triggers
// the reset, and records without flagD are not counted.
void twTriMeshDefaultShader::CountDown(twShaderDataTriMeshVisible& record)
{
  if (!record.flagD)
    return;
  // Several records may show one change; the last of them forgets it.
  if (record.param-- != 1)
    return;
  // Must follow the drawing, because the walks over newly selected and deselected faces depend on
  // the marks this removes. Only meshes of the current kind are reset.
  if (twSurfaceMgr* meshes = SurfaceMgr()) {
    theResetRecentSelectionFunc reset;
    meshes->ApplyMeshFunc(&reset, kMeshesAll, targetTypeCode_, nullptr, 1);
  }
}

// Repaints just the faces whose selection changed, over the picture already on screen, instead of
// drawing the view anew. If the front buffer cannot be entered it returns before CountDown, so the
// record is not counted as shown.
void twTriMeshDefaultShader::FaceSelectionUpdate(twShaderDataTriMeshVisible& record)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes || !BeginFrontBuffer())
    return;
  glDepthMask(GL_FALSE);
  if (drawSurface_) {
    glEnable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMaterial(polygonFace_, GL_AMBIENT_AND_DIFFUSE);
    // Deselected faces go back to their plain look first; the newly selected ones follow with the
    // selection shown.
    WalkFilledFaces(kWalkNewlyDeselected, false);
    WalkFilledFaces(kWalkNewlySelected, true);
  }
  if (drawWire_) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_LIGHTING);
    if (!wireDepthTest_)
      glDisable(GL_DEPTH_TEST);
    const int source = GeometrySource();
    // Deselected faces get the ordinary wire colour again and the selected ones the selection
    // colour, so both directions of a change are covered.
    WalkFaces<theDrawWireFrameFaceFunc>(SurfaceMgr(), kWalkNewlyDeselected, targetTypeCode_, source, wireColour_,
                                        false, true);
    WalkFaces<theDrawWireFrameFaceFunc>(SurfaceMgr(), kWalkNewlySelected, targetTypeCode_, source, selectionColour_,
                                        false, true);
    glEnable(GL_LIGHTING);
  }
  EndFrontBuffer();
  CountDown(record);
}

// Unlike the update of faces, this redraws the lines of the whole current walk and then the
// selected edges over them. With the wire off it draws nothing, yet still counts the record down.
void twTriMeshDefaultShader::WireSelectionUpdate(twShaderDataTriMeshVisible& record)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes || !BeginFrontBuffer())
    return;
  if (!wireDepthTest_)
    glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  if (drawWire_) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_LIGHTING);
    const int source = GeometrySource();
    WalkFaces<theDrawWireFrameFaceFunc>(meshes, faceWalkMode_, targetTypeCode_, source, wireColour_, false, true);
    float edgeColour[4];
    CopyColour(edgeColour, app_->GetVec4fFlag(twViewFlag::kMeshSelectionColour));
    theDraw3DWireFrameEdgeFunc selectedEdges(source, edgeColour);
    SurfaceMgr()->ApplyEdgeFunc(&selectedEdges, kEdgesSelected, 0, targetTypeCode_, nullptr, 1);
    glEnable(GL_LIGHTING);
  }
  EndFrontBuffer();
  CountDown(record);
}

// Shared by render styles 7 and 8, which differ only in whether the repainted surface writes
// depth. It reads the plain meshes' surface and wire flags directly, not the switches ChooseKind
// set for the kind.
void twTriMeshDefaultShader::SelectionChangePass(twShaderDataTriMeshVisible& record, bool depthWrite)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes || !BeginFrontBuffer())
    return;
  glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
  // The faces are already in the picture at the same depth, so the repaint goes over them without
  // a test.
  glDisable(GL_DEPTH_TEST);
  glColorMaterial(polygonFace_, GL_AMBIENT_AND_DIFFUSE);
  if (Flag(twViewFlag::kMeshSurface)) {
    const int colourMode = app_->GetLongFlag(twViewFlag::kMeshColourMode);
    switch (colourMode) {
      // These modes have a functor for the changed faces, so both groups are drawn in their mode
      // colours instead of a plain fill.
      case 17: case 18: case 28: case 29: case 30: case 31: case 32: case 40: case 41: case 42:
        WalkColourModeFunctor(record, colourMode, kWalkNewlySelected);
        WalkColourModeFunctor(record, colourMode, kWalkNewlyDeselected);
        break;
      case 44: case 45: case 46:
        // The heights are coloured over the whole box: every face is drawn
        // again.
        WalkColourModeFunctor(record, colourMode, faceWalkMode_);
        break;
      case 0: case 1: case 2: case 8: case 12: case 13: case 14: case 33: case 37: case 38: case 39: case 43:
        // These modes show their own colours, not the selection's.
        WalkFilledFaces(kWalkNewlyDeselected, false);
        WalkFilledFaces(kWalkNewlySelected, false);
        break;
      // Reached by modes not listed above, such as 3: only here does the repaint show the newly
      // selected faces in their selected look.
      default:
        WalkFilledFaces(kWalkNewlyDeselected, false);
        WalkFilledFaces(kWalkNewlySelected, true);
        break;
    }
  }
  if (Flag(twViewFlag::kMeshWire)) {
    // Holds for style 8 too: the surface may have written depth, the lines do not.
    glDepthMask(GL_FALSE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_LIGHTING);
    WalkFaces<theDrawWireFrameFaceFunc>(SurfaceMgr(), kWalkNewlySelected, targetTypeCode_, GeometrySource(),
                                        wireColour_, false, true);
    glEnable(GL_LIGHTING);
  }
  EndFrontBuffer();
  // Off whatever EndFrontBuffer restored, so this pass always leaves colour material disabled.
  glDisable(GL_COLOR_MATERIAL);
  CountDown(record);
}

// Two ways to show selected objects. When the manager is an adaptor with a filled selection list,
// faces, points and boxes are drawn into the current buffer; otherwise only the boxes go on top of
// the picture, in the front buffer. Neither way counts the record down.
void twTriMeshDefaultShader::ObjectSelectionPass(const twShaderDataTriMeshVisible& /*record*/)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes)
    return;
  // The cast gives null for a manager of another class, which then takes the front buffer way
  // below.
  auto* adaptor = dynamic_cast<twObjectMgrAdaptor*>(meshes);
  if (adaptor && !adaptor->SelectedList().empty()) {
    // The newly selected meshes are plain meshes, whatever this record
    // draws.
    WalkFaces<theDrawFilledFaceFunc>(meshes, faceWalkMode_, twTypeCode::kMeshes, GeometrySource(), polygonFace_, true,
                                     Flag(twViewFlag::kSmoothMeshes), true);
    WalkSelectedPoints(twTypeCode::kMeshes);
    WalkSelectionBoxes(twTypeCode::kMeshes);
    return;
  }
  if (!BeginFrontBuffer())
    return;
  WalkSelectionBoxes(twTypeCode::kMeshes);
  EndFrontBuffer();
}

// --- Helpers and overlay passes -----------------------------------------------------------------

bool twTriMeshDefaultShader::Flag(int id) { return app_ && app_->GetBooleanFlag(id); }

// Gives null when the application, its database or the manager is missing, so every pass tests the
// result. The filter is state of the manager itself and is set at each call; fetching the manager
// here, not by another route, is what keeps hidden meshes out of a walk.
twSurfaceMgr* twTriMeshDefaultShader::SurfaceMgr()
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  // Hidden meshes are never drawn; selectable or not does not matter.
  if (meshes)
    meshes->SetTraversalFilter(true, true, false);
  return meshes;
}

// Looks the manager up afresh at each call and gives null when a link of the chain is missing;
// HasPlane turns that into a plain no.
twAnalyticSurfaceMgr* twTriMeshDefaultShader::AnalyticSurfaceMgr()
{
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  return database ? database->GetAnalyticSurfaceMgr() : nullptr;
}

bool twTriMeshDefaultShader::HasPlane(int id)
{
  twAnalyticSurfaceMgr* analytics = AnalyticSurfaceMgr();
  return analytics && analytics->HasPlane(id);
}

bool twTriMeshDefaultShader::ReadPlane(twPlane3f& plane, int id)
{
  // GetPlane would make the plane when it is missing; a drawing pass must
  // not add objects to the scene.
  if (!HasPlane(id))
    return false;
  // The manager needs no test here: HasPlane has just found the plane through it.
  twAnalyticPlane* object = AnalyticSurfaceMgr()->GetPlane(id);
  if (!object)
    return false;
  // `plane` is written only on success; a caller that gets false must not use it.
  object->GetPlane3f(plane);
  return true;
}

// Chooses the coordinates the functors draw: 0 and 1 are positions in space, other values UV
// layouts. Without an application it is 0.
int twTriMeshDefaultShader::GeometrySource() { return app_ ? app_->GetLongFlag(twViewFlag::kMeshGeometrySource) : 0; }

void twTriMeshDefaultShader::PartingPass(const twShaderDataTriMeshVisible& /*record*/)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  twPlane3f plane;
  if (!meshes || !ReadPlane(plane))
    return;
  // Saved because the functor changes it. Lighting is switched on below and simply left on.
  const bool colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  const float direction[3] = {plane.normal.x, plane.normal.y, plane.normal.z};
  theDrawFacePartingColorFunc parting(direction, kPartingTolerance);
  // The literal 5 is the value of kWalkAll: the shown faces, selected or not.
  meshes->ApplyFaceFunc(&parting, 5, 0, targetTypeCode_, nullptr, 1);
  // The parting colours switch colour material on and leave it so: the
  // pass puts back what it found, either way.
  if (colorMaterial)
    glEnable(GL_COLOR_MATERIAL);
  else
    glDisable(GL_COLOR_MATERIAL);
}

void twTriMeshDefaultShader::PointsNearPlanePass(const twShaderDataTriMeshVisible& /*record*/)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  twPlane3f plane;
  if (!meshes || !ReadPlane(plane))
    return;
  const bool lighting = glIsEnabled(GL_LIGHTING);
  const bool colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  // Uses the same functor and flags as PointsOnPlanePass, but sets no colour or point size of its
  // own.
  theDrawPointOnPlaneFunc nearPlane(plane, app_->GetFloatFlag(twViewFlag::kSliceTolerance),
                                    app_->GetBooleanFlag(twViewFlag::kSliceProjected));
  // The 0 is the value of kMeshesAll.
  meshes->ApplyMeshFunc(&nearPlane, 0, targetTypeCode_, nullptr, 1);
  if (!colorMaterial)
    glDisable(GL_COLOR_MATERIAL);
  if (lighting)
    glEnable(GL_LIGHTING);
}

// Draws the holes into whichever buffer is current: the two passes below differ only in what they
// set up around this call.
void twTriMeshDefaultShader::Holes(bool markVertices, bool checkVisibility)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes)
    return;
  // Constrained meshes draw their wire as edges without depth test; their
  // holes follow it.
  BeginOverlay(!wireAsEdges_);
  const int geometrySource = GeometrySource();
  // The functors take the same arguments and walk the same holes; only the first checks
  // visibility. Draw asks for it for constrained meshes.
  if (checkVisibility) {
    theDrawHoleFaceCheckVisFunc holes(markVertices, geometrySource);
    meshes->ApplyHoleFunc(&holes, 0, targetTypeCode_, nullptr, 1);
  }
  else {
    theDrawHoleFaceFunc holes(markVertices, geometrySource);
    meshes->ApplyHoleFunc(&holes, 0, targetTypeCode_, nullptr, 1);
  }
  EndOverlay();
}

void twTriMeshDefaultShader::FrontBufferHolePass(const twShaderDataTriMeshVisible& /*record*/, bool markVertices,
                                                 bool checkVisibility)
{
  // Onto the picture the view shows, whatever its surface; nothing when
  // there is no picture to draw on.
  if (!twFrontBuffer::Begin(GetDisplayMgr(), &savedDrawBuffer_))
    return;
  // Saved in the same members as BeginFrontBuffer uses, so this pass must not run inside that
  // pair. They are written only once the front buffer has been entered.
  savedColorMaterial_ = glIsEnabled(GL_COLOR_MATERIAL);
  glEnable(GL_COLOR_MATERIAL);
  Holes(markVertices, checkVisibility);
  if (!savedColorMaterial_)
    glDisable(GL_COLOR_MATERIAL);
  twFrontBuffer::End(GetDisplayMgr(), static_cast<unsigned>(savedDrawBuffer_));
}

void twTriMeshDefaultShader::HolePass(const twShaderDataTriMeshVisible& /*record*/, bool markVertices,
                                      bool checkVisibility)
{
  // Needs no state of its own, since Draw has restored the depth mask and offset by now.
  Holes(markVertices, checkVisibility);
}

// Draws the normals of faces or of vertices as the last layer of ShadedPass. Both walks cover the
// whole target kind and ignore the record's selection flags.
void twTriMeshDefaultShader::Normals(bool ofFaces)
{
  twSurfaceMgr* meshes = SurfaceMgr();
  if (!meshes)
    return;
  // White unlit lines; the colour of whatever is drawn next is left as it
  // was found.
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glDisable(GL_LIGHTING);
  glColor4f(1, 1, 1, 1);
  if (ofFaces) {
    theDrawFaceNormalFunc normals(GeometrySource(), 1.0f);
    meshes->ApplyFaceFunc(&normals, 5, 0, targetTypeCode_, nullptr, 1);
  }
  else {
    thePointNormalRenderFunc normals(GeometrySource(), 1.0f);
    meshes->ApplyPointFunc(&normals, 0, 0, targetTypeCode_, nullptr, 1);
  }
  glColor4fv(colour);
  // Switched on without asking what it was before, so after a UV layout, drawn unlit, lighting is
  // on again.
  glEnable(GL_LIGHTING);
}

void twTriMeshDefaultShader::VertexNormalPass(const twShaderDataTriMeshVisible& /*record*/) { Normals(false); }

void twTriMeshDefaultShader::FaceNormalPass(const twShaderDataTriMeshVisible& /*record*/) { Normals(true); }
