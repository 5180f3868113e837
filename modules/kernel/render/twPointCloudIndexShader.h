#pragma once
// The point picking shader (shader id 0x20001, render record
// twShaderDataPointCloudIndex, not read): every pickable point of the
// visible clouds drawn with its pick number as colour (bytes least
// significant first: red, green, blue, alpha) on white, taken by the image
// manager as the active view's index picture of pick channel 0, and the
// point manager told which points the view showed.
//
// Pick numbers: the point manager numbers the clouds one after another
// (BuildPickIndex); slot i of a cloud with first number b is b + i,
// deleted slots included, so no deletion shifts the numbers after it.
// Above 0xFFFFFE numbers a second drawing over the first (equal depths
// pass) carries bits 24-31 in red, merged into the picture as its high
// bits.
//
// The drawing goes to the framebuffer object the mesh picking draws into
// (the window's back buffer when there is none, with the same bytes); the
// window's depth is left cleared on every path.  Per cloud and drawing,
// the points and their pick colours are recorded once into twRenderCache;
// the view-half culling chooses among them at every draw.

#include "twShaderAdaptor.h"

#include <cstdint>
#include <functional>

class tw2DImageMgr;
class twPointMgrImpl;
class twPointSet;

class twPointCloudIndexShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0x20001;

  void Draw(twShaderData* data, int flags) override;

private:
  // What one walk draws.
  enum class Walk : uint8_t { Points, Grid, Moving, Stationary };

  // The channel's numbering, a walk of one or two drawings, the capture
  // and the marks.
  void Pick(Walk walk, int transformKey);
  void DrawClouds(Walk walk, int transformKey, bool highByte);
  void DrawCloud(twPointSet* set, int objectIndex, uint32_t first, Walk walk, bool highByte);

  twPointMgrImpl* points_ = nullptr;
  tw2DImageMgr* images_ = nullptr;
  int view_ = -1;
};
