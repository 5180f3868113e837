#pragma once
// The point-cloud selection task (0x1001).  The record's selection mode
// says what is done:
//
//   1-3   whole clouds hit by a shape: unselect / select alone / add
//   4-6   single points hit by a shape: deselect / select alone / add
//   7, 8  clear the cloud selection / the point selection of every cloud
//   9, 10 invert the cloud selection (visible clouds) / the point selection
//         of every visible cloud
//   11    select the clouds linked to a selected cloud
//   12    select every visible cloud      13  select every locked cloud
//   14    select every point the view's pick picture shows
//   15    nothing (true)                  16  every second live point of
//                                             each visible cloud
//
// For modes 1-6 the operation code is the shape.  Whole clouds: 0 the pick
// picture's rectangle; 1 and 3 nothing (true); 2 builds the lasso's span
// table and answers false.  Points: 0 rectangle, 1 circle, 2 lasso through
// the model (every live point whose screen position falls in the shape,
// hidden behind others or not); 5 rectangle, 6 circle, 7 lasso of the pick
// picture (what the view shows, points facing away skipped for 6 and 7);
// 3 nothing (true).  Other shapes and modes answer false.
//
// Screen positions come from the active camera's window transform: of the
// points' positions, or with long flag 0x2007D at 2 of their scan-grid
// positions (any other value of the flag counts as 0).  Rectangles include
// their edges; circles and lasso spans exclude theirs.

#include "twBox.h"
#include "twMat4.h"
#include "twPointSetPointFunc.h"
#include "twPolygonClip.h"
#include "twTaskAdaptor.h"
#include "twVec3.h"

#include <cstdint>
#include <vector>

class twTaskDataPointCloudSelection;

class twTaskPointCloudSelection : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x1001;
  static constexpr int kScreenPositionFlag = 0x2007D;
  static constexpr int kScanCentreFlag = 0x6F000;
  // The lasso's span table has at least this many rows, more on a taller
  // view.
  static constexpr int kMinSpanRows = 2048;

  // Collects the live points of each cloud whose screen position falls
  // strictly inside a row's span of the lasso, then deselects (mode 4) or
  // selects (modes 5, 6, hidden points skipped) them together.
  class theCollectPointInLassoFunc : public twPointSetPointFunc {
  public:
    theCollectPointInLassoFunc(int selectionMode, const twPolygonSpan* spans, int rows, const twMat4d& toScreen);
    void Begin() override;
    void Apply(int pointIndex) override;
    void End() override;

  private:
    int selectionMode_;
    const twPolygonSpan* spans_;
    int rows_;
    twMat4d toScreen_;
    // Long flag 0x2007D as read for the current cloud, and the grid
    // attribute found there (0 for none).
    int positionMode_ = 0;
    int gridAttribute_ = 0;
    // The current cloud's positions and grid values.
    const twVec3f* positions_ = nullptr;
    const uint32_t* grid_ = nullptr;
    std::vector<int> collected_;
  };

  // A record made by its constructor; the default record is not copied.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Every field after the record's type, the lasso included; both must be
  // selection records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  // Rasterises the lasso into the span table, which grows to a view of
  // `viewHeight` rows and is kept for the next lasso; false, the table and
  // box left as they were, for an empty lasso.
  bool BuildLassoSpans(const std::vector<twVec2f>& lasso, int viewHeight);
  // The last lasso's bounding box and span table (empty before the first).
  const twBox2f& GetLassoBox() const { return lassoBox_; }
  const std::vector<twPolygonSpan>& GetLassoSpans() const { return lassoSpans_; }

private:

  twBox2f lassoBox_;
  std::vector<twPolygonSpan> lassoSpans_;
};
