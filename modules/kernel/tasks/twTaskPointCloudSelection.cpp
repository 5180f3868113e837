// Point-cloud selection.  Two families of shapes: those read from the
// current view's point pick picture (layer 0), which select what the view
// shows, and those that project every live point of every visible cloud
// through the active camera, which select through the model.  The second
// family walks every slot of a cloud and tests its used flag: a cloud with
// deleted slots has live points beyond its live count.
//
// Pick reads go through twPickReader: a pixel outside the picture, a
// number no cloud owns or a cloud deleted since the picture was drawn read
// as empty; so does a point deleted since then.  A request that changes
// selections finds everything it needs (picture, camera, lasso) before it
// changes anything, so that a refused request leaves the scene as it was.

#include "twTaskPointCloudSelection.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twCamera.h"
#include "twCircle2f.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPickReader.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twTaskDataPointCloudSelection.h"
#include "twTypeCodes.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <set>

using twTypeCode::kPointSets;

namespace {

constexpr uint8_t kUsed = 0x01;
constexpr int kGridOfPoints = 40;
constexpr int kGrid = 39;

// Built when the module is loaded; commands edit it in place.
twTaskDataPointCloudSelection g_pointCloudSelectionDefaults;

// Long flag 0x2007D: 2 places points by their scan-grid position; every
// other value places them by their 3-D position.
int ScreenPositionMode(twApp* app)
{
  return app && app->GetLongFlag(twTaskPointCloudSelection::kScreenPositionFlag) == 2 ? 2 : 0;
}

// The cloud's grid attribute for grid placement: 40 before 39, 0 for none
// (its points are then placed by their 3-D position).
int GridAttribute(twPointSet& cloud, int positionMode)
{
  if (positionMode != 2)
    return 0;
  for (const int id : {kGridOfPoints, kGrid})
    if (cloud.HasAttribute(id))
      return id;
  return 0;
}

const uint32_t* GridValues(twPointSet& cloud, int gridAttribute)
{
  return gridAttribute ? static_cast<const uint32_t*>(cloud.GetAttributeData(gridAttribute)) : nullptr;
}

// Screen position of point i.  A grid value holds the scan line in one
// half and the place on the line in the other; x is the line in both
// layouts (attribute 39 keeps it high, 40 low).
twVec2d ProjectPoint(const twMat4d& toScreen, const twVec3f* positions, const uint32_t* grid, int gridAttribute,
                     int i)
{
  if (grid) {
    const double high = grid[i] >> 16, low = grid[i] & 0xFFFFu;
    return gridAttribute == kGrid ? ProjectToScreen(toScreen, {high, low, 0.0})
                                  : ProjectToScreen(toScreen, {low, high, 0.0});
  }
  const twVec3f& p = positions[i];
  return ProjectToScreen(toScreen, {p.x, p.y, p.z});
}

// The whole pixels of [lo, hi] that lie in 0 .. limit - 1: from trunc(lo)
// while <= hi.  Empty (first > last) when nothing does or a bound is NaN.
void WholePixelRange(double lo, double hi, int limit, int& first, int& last)
{
  first = 0;
  last = -1;
  if (!(lo <= hi) || limit <= 0 || hi < 0.0 || lo > limit - 1)
    return;
  first = lo <= 0.0 ? 0 : static_cast<int>(lo);
  last = hi >= limit - 1 ? limit - 1 : static_cast<int>(std::floor(hi));
}

class SelectionRun {
public:
  SelectionRun(twApp& app, twTaskPointCloudSelection& task, const twTaskDataPointCloudSelection& record)
      : app_(app), task_(task), record_(record), mode_(record.selectionMode)
  {
    database_ = app.GetDataBaseMgr();
    display_ = app.GetDisplayMgr();
    points_ = database_ ? database_->GetPointMgr() : nullptr;
    camera_ = display_ ? display_->GetActiveCamera() : nullptr;
  }

  bool Run()
  {
    if (!points_)
      return false;
    switch (mode_) {
      case 1:
      case 2:
      case 3: return ObjectShape();
      case 4:
      case 5:
      case 6: return PointShape();
      case 7: points_->ClearSelection(); return true;
      case 8: ForEachCloud(false, [](twPointSet& cloud, int) { cloud.ClearElementSelection(); }); return true;
      case 9: points_->InvertSelection(kPointSets, true); return true;
      case 10: ForEachCloud(true, [](twPointSet& cloud, int) { cloud.InvertElementSelection(); }); return true;
      case 11: SelectLinkedClouds(); return true;
      case 12: points_->SelectAllObjects(kPointSets, true); return true;
      case 13:
        ForEachCloud(false, [this](twPointSet& cloud, int index) {
          if (cloud.IsLocked())
            points_->SelectObject(index, true);
        });
        return true;
      case 14: return SelectShownPoints();
      case 15: return true;
      case 16: SelectEverySecondPoint(); return true;
      default: return false;
    }
  }

private:
  using Hits = std::map<int, std::vector<int>>;

  // Clouds of kind 0x11000000 in index order, only visible ones when asked.
  template <class Func>
  void ForEachCloud(bool visibleOnly, Func func)
  {
    int index = 0;
    for (bool more = points_->GetFirstObjectIndex(&index); more; more = points_->GetNextObjectIndex(&index)) {
      twPointSet* cloud = points_->GetPointSet(index);
      if (cloud && cloud->GetTypeCode() == kPointSets && (!visibleOnly || cloud->IsVisible()))
        func(*cloud, index);
    }
  }

  // The cloud a pick names, when it is still a visible point cloud and the
  // point is still live.
  twPointSet* PickedCloud(const twPickReader::Pick& pick)
  {
    twPointSet* cloud = points_->GetPointSet(pick.objectIndex);
    if (!cloud || !cloud->IsVisible() || cloud->GetTypeCode() != kPointSets || !cloud->IsElementUsed(pick.element))
      return nullptr;
    return cloud;
  }

  // Shapes 6 and 7 leave out points that face away from the eye, when the
  // cloud is placed by its 3-D positions and carries normals.
  bool FacesAway(twPointSet& cloud, int point)
  {
    if (ScreenPositionMode(&app_) != 0 || !cloud.HasNormals(0))
      return false;
    const twVec3f n = cloud.GetNormal(point, 0);
    const twVec3d d = camera_->GetViewDirection();
    return n.x * d.x + n.y * d.y + n.z * d.z > 0.0;
  }

  void ClearPointsForMode5()
  {
    if (mode_ == 5)
      ForEachCloud(false, [](twPointSet& cloud, int) { cloud.ClearElementSelection(); });
  }

  void ApplyToPoints(twPointSet& cloud, const std::vector<int>& hits)
  {
    if (hits.empty())
      return;
    if (mode_ == 4)
      cloud.DeselectElementList(hits);
    else
      cloud.SelectElementList(hits, true);
  }

  void ApplyToPoints(const Hits& hits)
  {
    for (const auto& [index, points] : hits)
      if (twPointSet* cloud = points_->GetPointSet(index))
        ApplyToPoints(*cloud, points);
  }

  // --- Whole clouds -----------------------------------------------------------------------------

  bool ObjectShape()
  {
    switch (record_.opCode) {
      case 0: return SelectCloudsInRectangle();
      case 1:
      case 3: return true;
      case 2:
        // Kept for the tools that draw the last lasso; clouds are not
        // selected by lasso.
        task_.BuildLassoSpans(record_.lasso, ViewHeight());
        return false;
      default: return false;
    }
  }

  bool SelectCloudsInRectangle()
  {
    const twPickReader reader = twPickReader::ForPoints(database_, twPickReader::kPointLayer);
    if (!reader.HasImage() || !camera_)
      return false;
    const twBox2d rect = camera_->ClipRectToViewport({record_.x0, record_.y0}, {record_.x1, record_.y1});
    int x0, x1, y0, y1;
    WholePixelRange(rect.min.x, rect.max.x, reader.GetWidth(), x0, x1);
    WholePixelRange(rect.min.y, rect.max.y, reader.GetHeight(), y0, y1);
    // In the order first seen: a cloud already handled is not asked again.
    std::vector<int> hit;
    std::set<int> seen;
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) {
        twPickReader::Pick pick;
        if (reader.Read(x, y, pick) && PickedCloud(pick) && seen.insert(pick.objectIndex).second)
          hit.push_back(pick.objectIndex);
      }
    if (mode_ == 2)
      points_->ClearSelection();
    for (const int index : hit) {
      if (mode_ == 1)
        points_->UnselectObject(index, true);
      else
        points_->SelectObject(index, true);
    }
    const int active = points_->GetActiveObjectIndex();
    if (twPointSet* cloud = active >= 0 ? points_->GetPointSet(active) : nullptr)
      app_.SetVec3fFlag(twTaskPointCloudSelection::kScanCentreFlag, *cloud->GetReferencePointA(), true);
    return true;
  }

  // --- Single points ------------------------------------------------------------------------------

  bool PointShape()
  {
    switch (record_.opCode) {
      case 0: return PointsInRectangle();
      case 1: return PointsInCircle();
      case 2: return PointsInLasso();
      case 3: return true;
      case 5: return ShownPointsInRectangle();
      case 6: return ShownPointsInCircle();
      case 7: return ShownPointsInLasso();
      default: return false;
    }
  }

  // Every live point of every visible cloud whose screen position passes
  // `inside`.
  template <class Inside>
  void SelectThroughModel(Inside inside)
  {
    const twMat4d toScreen = camera_->GetWindowTransform();
    const int positionMode = ScreenPositionMode(&app_);
    ClearPointsForMode5();
    std::vector<int> hits;
    ForEachCloud(true, [&](twPointSet& cloud, int) {
      const uint8_t* flags = cloud.GetAttributeArrayUChar(0);
      const twVec3f* positions = cloud.GetAttributeArrayVec3f(27);
      const int gridAttribute = GridAttribute(cloud, positionMode);
      const uint32_t* grid = GridValues(cloud, gridAttribute);
      if (!flags || (!positions && !grid))
        return;
      hits.clear();
      const int slots = cloud.GetNumElements();
      // Room for every slot at once: a list grown step by step over a
      // large cloud costs more than the walk itself.
      hits.reserve(size_t(slots));
      for (int i = 0; i < slots; ++i)
        if ((flags[i] & kUsed) && inside(ProjectPoint(toScreen, positions, grid, gridAttribute, i)))
          hits.push_back(i);
      ApplyToPoints(cloud, hits);
    });
  }

  bool PointsInRectangle()
  {
    if (!camera_)
      return false;
    // The camera orders the corners and cuts the rectangle to the view.
    const twBox2d rect = camera_->ClipRectToViewport({record_.x0, record_.y0}, {record_.x1, record_.y1});
    SelectThroughModel([&rect](const twVec2d& p) {
      return rect.min.x <= p.x && p.x <= rect.max.x && rect.min.y <= p.y && p.y <= rect.max.y;
    });
    return true;
  }

  bool PointsInCircle()
  {
    if (!camera_)
      return false;
    const twCircle2f circle({float(record_.x0), float(record_.y0)}, record_.radius);
    SelectThroughModel([&circle](const twVec2d& p) { return circle.Contains({float(p.x), float(p.y)}); });
    return true;
  }

  bool PointsInLasso()
  {
    if (!camera_ || !task_.BuildLassoSpans(record_.lasso, ViewHeight()))
      return false;
    const std::vector<twPolygonSpan>& spans = task_.GetLassoSpans();
    twTaskPointCloudSelection::theCollectPointInLassoFunc collect(mode_, spans.data(), int(spans.size()),
                                                                  camera_->GetWindowTransform());
    ClearPointsForMode5();
    points_->SetTraversalFilter(true, true, false);
    points_->ApplyPointSetPointFunc(&collect, 0, kPointSets, nullptr, 1);
    return true;
  }

  // Every pixel of the picture in [x0, x1] x [y0, y1] that `inside` takes
  // names a point; the points of visible clouds are collected per cloud.
  template <class Inside>
  Hits ShownPoints(const twPickReader& reader, int x0, int x1, int y0, int y1, bool skipFacingAway, Inside inside)
  {
    Hits hits;
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y) {
        twPickReader::Pick pick;
        if (!inside(x, y) || !reader.Read(x, y, pick))
          continue;
        twPointSet* cloud = PickedCloud(pick);
        if (cloud && !(skipFacingAway && FacesAway(*cloud, pick.element)))
          hits[pick.objectIndex].push_back(pick.element);
      }
    return hits;
  }

  void ApplyShown(const Hits& hits)
  {
    ClearPointsForMode5();
    ApplyToPoints(hits);
  }

  bool ShownPointsInRectangle()
  {
    const twPickReader reader = twPickReader::ForPoints(database_, twPickReader::kPointLayer);
    if (!reader.HasImage() || !camera_)
      return false;
    const twBox2d rect = camera_->ClipRectToViewport({record_.x0, record_.y0}, {record_.x1, record_.y1});
    int x0, x1, y0, y1;
    WholePixelRange(rect.min.x, rect.max.x, reader.GetWidth(), x0, x1);
    WholePixelRange(rect.min.y, rect.max.y, reader.GetHeight(), y0, y1);
    ApplyShown(ShownPoints(reader, x0, x1, y0, y1, false, [](int, int) { return true; }));
    return true;
  }

  bool ShownPointsInCircle()
  {
    const twPickReader reader = twPickReader::ForPoints(database_, twPickReader::kPointLayer);
    if (!reader.HasImage() || !camera_)
      return false;
    // The circle's square, cut to the picture: the part outside reads as
    // nothing, and the centre stays where it was asked.
    const double r = std::fabs(double(record_.radius));
    int x0, x1, y0, y1;
    WholePixelRange(std::ceil(record_.x0 - r), record_.x0 + r, reader.GetWidth(), x0, x1);
    WholePixelRange(std::ceil(record_.y0 - r), record_.y0 + r, reader.GetHeight(), y0, y1);
    const twCircle2f circle({float(record_.x0), float(record_.y0)}, record_.radius);
    ApplyShown(ShownPoints(reader, x0, x1, y0, y1, true,
                           [&circle](int x, int y) { return circle.Contains({float(x), float(y)}); }));
    return true;
  }

  bool ShownPointsInLasso()
  {
    const twPickReader reader = twPickReader::ForPoints(database_, twPickReader::kPointLayer);
    if (!reader.HasImage() || !camera_ || !task_.BuildLassoSpans(record_.lasso, ViewHeight()))
      return false;
    const std::vector<twPolygonSpan>& spans = task_.GetLassoSpans();
    const twBox2f& box = task_.GetLassoBox();
    int x0, x1, y0, y1;
    WholePixelRange(box.min.x, box.max.x, reader.GetWidth(), x0, x1);
    WholePixelRange(box.min.y, box.max.y, reader.GetHeight(), y0, y1);
    const int rows = int(spans.size());
    ApplyShown(ShownPoints(reader, x0, x1, y0, y1, true, [&spans, rows](int x, int y) {
      return y < rows && spans[y].min < x && x < spans[y].max;
    }));
    return true;
  }

  // --- Whole-scene modes ----------------------------------------------------------------------------

  void SelectLinkedClouds()
  {
    const std::list<int> selected = *points_->GetSelectionList();
    for (const int index : selected) {
      twPointSet* cloud = points_->GetPointSet(index);
      const std::set<int>* ids = cloud ? cloud->GetIds() : nullptr;
      if (!ids)
        continue;
      const std::set<int> partners = *ids;
      for (const int partner : partners)
        if (points_->GetPointSet(partner))
          points_->SelectObject(partner, true);
    }
  }

  bool SelectShownPoints()
  {
    const twPickReader reader = twPickReader::ForPoints(database_, twPickReader::kPointLayer);
    if (!reader.HasImage())
      return false;
    const int width = std::min(reader.GetWidth(), display_ ? display_->GetActiveViewWidth() : 0);
    const int height = std::min(reader.GetHeight(), display_ ? display_->GetActiveViewHeight() : 0);
    Hits hits;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        twPickReader::Pick pick;
        if (reader.Read(x, y, pick) && PickedCloud(pick))
          hits[pick.objectIndex].push_back(pick.element);
      }
    for (const auto& [index, points] : hits)
      points_->GetPointSet(index)->SelectElementList(points, true);
    return true;
  }

  void SelectEverySecondPoint()
  {
    ForEachCloud(true, [](twPointSet& cloud, int) {
      cloud.ClearElementSelection();
      std::vector<int> chosen;
      bool take = true;
      const int slots = cloud.GetNumElements();
      for (int i = 0; i < slots; ++i)
        if (cloud.IsElementUsed(i)) {
          if (take)
            chosen.push_back(i);
          take = !take;
        }
      if (!chosen.empty())
        cloud.SelectElementList(chosen, true);
    });
  }

  int ViewHeight() { return display_ ? display_->GetActiveViewHeight() : 0; }

  twApp& app_;
  twTaskPointCloudSelection& task_;
  const twTaskDataPointCloudSelection& record_;
  const int mode_;
  twDataBaseMgr* database_ = nullptr;
  twDisplayMgr* display_ = nullptr;
  twPointMgr* points_ = nullptr;
  twCamera* camera_ = nullptr;
};

}  // namespace

// --- The lasso functor ----------------------------------------------------------------------------------

twTaskPointCloudSelection::theCollectPointInLassoFunc::theCollectPointInLassoFunc(int selectionMode,
                                                                                  const twPolygonSpan* spans,
                                                                                  int rows, const twMat4d& toScreen)
    : selectionMode_(selectionMode), spans_(spans), rows_(rows), toScreen_(toScreen)
{
}

void twTaskPointCloudSelection::theCollectPointInLassoFunc::Begin()
{
  positionMode_ = ScreenPositionMode(app);
  gridAttribute_ = pointSet ? GridAttribute(*pointSet, positionMode_) : 0;
  positions_ = pointSet ? pointSet->GetAttributeArrayVec3f(27) : nullptr;
  grid_ = pointSet ? GridValues(*pointSet, gridAttribute_) : nullptr;
  collected_.clear();
}

void twTaskPointCloudSelection::theCollectPointInLassoFunc::Apply(int pointIndex)
{
  if (!positions_ && !grid_)
    return;
  const twVec2d p = ProjectPoint(toScreen_, positions_, grid_, gridAttribute_, pointIndex);
  // Compared as doubles, so that a position far off the view (or NaN)
  // never becomes an out-of-range row.
  if (!(p.y >= 0.0 && p.y < rows_))
    return;
  const twPolygonSpan& span = spans_[static_cast<int>(p.y)];
  const double column = std::floor(p.x);
  if (span.min < column && column < span.max)
    collected_.push_back(pointIndex);
}

void twTaskPointCloudSelection::theCollectPointInLassoFunc::End()
{
  if (!pointSet || collected_.empty())
    return;
  if (selectionMode_ == 4)
    pointSet->DeselectElementList(collected_);
  else if (selectionMode_ == 5 || selectionMode_ == 6)
    pointSet->SelectElementList(collected_, true);
}

// --- The task ---------------------------------------------------------------------------------------------

bool twTaskPointCloudSelection::BuildLassoSpans(const std::vector<twVec2f>& lasso, int viewHeight)
{
  if (lasso.empty())
    return false;
  const size_t rows = size_t(std::max(kMinSpanRows, viewHeight));
  if (lassoSpans_.size() < rows)
    lassoSpans_.resize(rows);
  lassoBox_ = twBox2f();
  for (const twVec2f& p : lasso)
    lassoBox_.Extend(p);
  RasterizePolygonSpans(lasso.data(), int(lasso.size()), lassoSpans_.data(), int(lassoSpans_.size()));
  return true;
}

twTaskData* twTaskPointCloudSelection::CreateTaskData() { return new twTaskDataPointCloudSelection; }

twTaskData* twTaskPointCloudSelection::GetDefaultTaskData() { return &g_pointCloudSelectionDefaults; }

void twTaskPointCloudSelection::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataPointCloudSelection*>(source);
  auto* to = dynamic_cast<twTaskDataPointCloudSelection*>(destination);
  if (!from || !to || from == to)
    return;
  // The header assignment leaves the reference count and the operation code.
  static_cast<twTaskData&>(*to) = *from;
  to->opCode = from->opCode;
  to->selectionMode = from->selectionMode;
  to->x0 = from->x0;
  to->y0 = from->y0;
  to->x1 = from->x1;
  to->y1 = from->y1;
  std::copy_n(from->unread, 3, to->unread);
  to->radius = from->radius;
  to->unreadWord = from->unreadWord;
  to->lasso = from->lasso;
  std::copy_n(from->unreadWords, 2, to->unreadWords);
}

bool twTaskPointCloudSelection::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataPointCloudSelection*>(data);
  if (!record || !GetApp())
    return false;
  try {
    return SelectionRun(*GetApp(), *this, *record).Run();
  } catch (...) {
    return false;
  }
}
