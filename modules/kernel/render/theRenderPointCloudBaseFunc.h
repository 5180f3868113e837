#pragma once
// What the point-cloud functors share: the per-set reading of the view
// flags (colour mode, clip box or threshold, view-half culling), the
// per-point filters and the draw loops of the 3-D and scan-grid views, each
// followed by an overlay that draws the selected points again, and the
// loops that repaint the points whose selection changed.
//
// The loops emit through a twGLSink: a point's own data by index
// (VertexAt, NormalAt, ColorAt), computed colours as plain calls, so that
// what a loop drew can be recorded and drawn again.  Lighting and the
// box outline are GL state and drawing around the loops, not part of them.
//
// Deleted slots are never drawn, and the density walk counts only live
// points: a set thinned to a share looks the same before and after points
// elsewhere in it are deleted.

#include "twBox.h"
#include "twElementSet.h"
#include "twCachedPointDraw.h"
#include "twGLSink.h"
#include "twPointSetFunc.h"

#include <cstdint>
#include <set>

class twShaderAdaptor;

class theRenderPointCloudBaseFunc : public twPointSetFunc {
public:
  theRenderPointCloudBaseFunc(int transformKey, twShaderAdaptor* shader, int density, bool usePickMask);

  // Where the loops send their points, bypassing the drawing cache; null
  // gives them back to the cache (or to GL directly when it is off).
  void SetSink(twGLSink* sink) { ownSink_ = sink; }

  // Reads the flags, the clip box, the view direction and the colour
  // table for the set, and sets the current colour.
  void Setup(int objectIndex);
  // The set's mark bytes of the active view in pick channel 0, when the
  // functor uses them.
  void ApplyPickMask(int objectIndex);
  // glMultMatrixf of the set's transform under the transform key, onto a
  // pushed modelview matrix.
  void PushObjectTransform();
  // The main pass of the colour mode and its overlay of the selected
  // points; then the clip box outline or, when drawExtras, the selection
  // corners.
  void DrawPoints(bool drawExtras);
  void DrawSelectionCorners();
  // The points whose selection changed since the changes were last
  // cleared: the deselected ones in their normal colour, the selected ones
  // highlighted.  The change sets are left as they are.
  void DrawSelectionChanges();
  // The scan-grid view: every point at its grid coordinates (attribute 40,
  // else 39), unlit, with its overlay and the selection corners; and the
  // selection changes there.  No matrix is pushed.
  void DrawGridPoints();
  void DrawGridSelectionChanges();

protected:
  // Set-up, pick marks and the drawing of the transform key: the 3-D view
  // (0) and the scan-grid view (2) draw, other keys nothing.
  void DrawObject(int objectIndex);
  // Whether the set is drawn on its scan grid: transform key 2 and grid
  // coordinates.
  bool IsGridDrawing();
  // The colour of the plain modes from here on, replacing the one Setup
  // chose.
  void SetCurrentColour(const float rgba[4]);
  // Whether the active view is the one a view flag names.
  bool ActiveViewIs(int viewFlag);
  // Set-up, pick marks and the selection changes in the transform key's
  // view, with the selection corners.
  void DrawChangesOfObject(int objectIndex);

  // The volume view's twin: only the set's own clip box counts (the shared
  // box and the look-up flag belong to the 3-D view), the coordinate
  // colours end without the overlay, the grid knows only the plain and
  // table modes, and the selection changes are drawn unlit in colours of
  // its own.
  virtual bool IsVolumeView() const { return false; }

  twShaderAdaptor* shader_;
  int colourMode_ = 0;
  int density_;
  int transformKey_;
  bool usePickMask_;
  const uint8_t* pickBytes_ = nullptr;
  int pickCount_ = 0;
  uint8_t pickBit_ = 0;
  bool cullingOn_ = false;
  int clipMode_ = 0;
  int threshold_ = 0;
  twBox3d clipBox_;
  double viewDirection_[3] = {0, 0, 0};
  const twVec3f* colourTable_ = nullptr;
  // The plain modes' colour, RGBA.
  float currentColour_[4] = {1, 1, 1, 1};

private:
  // How a loop applies the clip filter: as stated, not at all, or as the
  // loops with their own exceptions do.
  // The selection changes and the grid (which has no box) are drawn whole
  // in clip modes 0 and 1 (Change); their highlighted own and normal
  // colours hide only value 0 in clip mode 4 (Highlight).
  enum class Clip : uint8_t { Standard, None, CulledOnly, Overlay, Change, Highlight };
  struct Loop {
    bool lit = false;
    bool culled = false;
    bool pickMask = false;
    Clip clip = Clip::Standard;
    bool grid = false;
  };
  enum class Colour : uint8_t { Current, Table, Normal, Own, Coordinate, Red, NormalOverlay, OwnOverlay, TableOverlay };
  // Grid coordinates of the set, or null.
  const int16_t* GridCoordinates();

  // Walks the live slots, or the live ones among `elements` when given
  // (nothing when they are empty).
  void RunLoop(const Loop& loop, Colour colour, const twElementSet* elements);
  bool PassesClip(const Loop& loop, int i) const;
  void EmitColour(Colour colour, int i);
  int CoordinateIndex(int i) const;
  const int16_t* grid_ = nullptr;

  // The loops of one drawing (the 3-D main pass and overlay, or the
  // grid's) kept in the drawing cache; the selection changes, drawn
  // seldom and straight onto the shown picture, are not.
  // `selected`: the drawing of the selected points, kept under the
  // set's whole serial; the others are kept under its content serial.
  void OpenDrawing(const char* what, bool selected);
  void CloseDrawing();
  // From the drawing of every point to that of the selected ones.
  void OverlayDrawing(const char* what);
  bool MustEmit() const { return ownSink_ || cached_.MustEmit(); }

  twCachedPointDraw cached_;
  twGLSink* ownSink_ = nullptr;
  // Where the loops emit: the test's sink, the cache's, or GL.
  twGLSink* sink_ = nullptr;
  twGLDirectSink direct_;
  twGLVertexArrays arrays_;
  // Whether the loops leave the per-frame tests to the recording's tags.
  bool tagging_ = false;
  // Whether a loop of the drawing applies the pick marks, the culling.
  bool maskedLoops_ = false;
  bool culledLoops_ = false;

  // The set's arrays, as Setup found them.
  const float* positions_ = nullptr;
  const int16_t* values_ = nullptr;
  const uint8_t* colours_ = nullptr;
  bool hasNormals_ = false;
  int count_ = 0;
  // Coordinate colour: the axis, the box and the transform.
  int axis_ = 0;
  float boxMin_ = 0.0f;
  float scale_ = 0.0f;
  float transform_[16] = {};
  bool transformed_ = false;
};
