#pragma once
// The point clouds of a frame (shader id 0x20000, render record
// twShaderDataPointCloud): every visible cloud drawn by the point-cloud
// functors in the view's colour mode; in the alignment layout each of its
// three views gets its own clouds; with the slice plane on, only the
// points near the plane.  A record asking for the selection update alone
// paints the points whose selection changed onto the picture the view
// shows, without a frame.
//
// A record of another class draws a normal frame.

#include "twShaderAdaptor.h"

#include <memory>

class theRenderPointCloudBaseFunc;
class twPlane3f;
class twPointMgr;
class twPointSet;
class twShaderData;

class twPointCloudDefaultShader : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0x20000;

  void Draw(twShaderData* data, int flags) override;

  // The walk every point-cloud shader makes: the visible clouds, in
  // ascending index, after the traversal filter (flag bit 0 as asked,
  // visible, selectable or not).
  static void WalkClouds(twPointMgr* points, theRenderPointCloudBaseFunc& functor, bool needFlag0);
  static twPointMgr* PointMgrOf(twApp* app);

protected:
  // The functors of a frame and of a selection update, for the transform
  // key; the volume shader draws with its own.
  virtual std::unique_ptr<theRenderPointCloudBaseFunc> MakeCloudFunc(int transformKey);
  virtual std::unique_ptr<theRenderPointCloudBaseFunc> MakeUpdateFunc(int transformKey);

  void DrawClouds(bool updateSelectionOnly);

private:
  void DrawAlignment();
  void DrawSlice();
  void DrawSlicePoints(twPointSet* points, const twPlane3f& plane);

  // The draw buffer found by the selection update, given back at its end.
  int savedDrawBuffer_ = 0;
};
