#include "TaskHost.h"

#include "tw2DImageMgr.h"
#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twImage.h"
#include "twIndexedSet.h"
#include "twObjectMgr.h"
#include "twPickIndex.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTriangle3f.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kActiveView = -1;

using NumberFn = const twPickIndex* (*)(twObjectMgr*, int, int);

std::vector<std::string> WithViewModules(std::vector<std::string> modules)
{
  modules.insert(modules.begin(), {TW_IMAGE_PLUGIN, TW_TASK_VIEW_PLUGIN});
  return modules;
}

// Window position of a model point under the fixed front camera; depth
// grows away from the eye.
struct Screen {
  double x, y, depth;
};

Screen Project(const TaskViewSettings& view, const twVec3f& p)
{
  return {view.originX + view.pixelsPerUnit * p.x, view.originY + view.pixelsPerUnit * p.y, -p.z};
}

// Fills a triangle's pixels (sampled at their centres, edges included)
// where it is nearer than what the picture holds.
void FillTriangle(const Screen (&c)[3], int32_t id, int width, int height, std::vector<int32_t>& picture,
                  std::vector<double>& depth)
{
  const double area = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y);
  if (std::fabs(area) < 1e-12)
    return;
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({c[0].x, c[1].x, c[2].x}))));
  const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({c[0].x, c[1].x, c[2].x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({c[0].y, c[1].y, c[2].y}))));
  const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({c[0].y, c[1].y, c[2].y}))));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double w0 = ((c[1].x - px) * (c[2].y - py) - (c[2].x - px) * (c[1].y - py)) / area;
      const double w1 = ((c[2].x - px) * (c[0].y - py) - (c[0].x - px) * (c[2].y - py)) / area;
      const double w2 = 1.0 - w0 - w1;
      if (w0 < 0.0 || w1 < 0.0 || w2 < 0.0)
        continue;
      const double d = w0 * c[0].depth + w1 * c[1].depth + w2 * c[2].depth;
      const size_t at = static_cast<size_t>(y) * width + x;
      if (d < depth[at]) {
        depth[at] = d;
        picture[at] = id;
      }
    }
}

}  // namespace

TaskHost::TaskHost(int width, int height, const std::vector<std::string>& moreModules)
    : FileIOHost({}, WithViewModules(moreModules))
{
  view_ = reinterpret_cast<TaskViewSettings* (*)()>(ModuleExport("twTestTaskView.so", "GetTaskViewSettings"))();
  *view_ = TaskViewSettings{};
  App().GetDisplayMgr()->SetActiveView(0);
  Resize(width, height);
}

void TaskHost::Resize(int width, int height)
{
  width_ = width;
  height_ = height;
  App().GetDisplayMgr()->OnResize(0, width, height);
}

twTaskMgr* TaskHost::Tasks() { return App().GetTaskMgr(); }

twTaskData* TaskHost::NewRecord(int taskId)
{
  twTaskData* record = Tasks()->CreateTaskData(taskId);
  if (record)
    record->AddRef();
  return record;
}

bool TaskHost::Run(int taskId, twTaskData* record) { return Tasks()->RunTask(taskId, record); }

const twPickIndex* TaskHost::NumberMeshes(int channel, int mode)
{
  auto number = reinterpret_cast<NumberFn>(ModuleExport("twKernel.so", "NumberPickChannel"));
  return number(Database()->GetObjectMgr(0x12000000), channel, mode);
}

const twPickIndex* TaskHost::NumberPoints(int channel)
{
  auto number = reinterpret_cast<NumberFn>(ModuleExport("twKernel.so", "NumberPickChannel"));
  return number(Database()->GetObjectMgr(0x11000000), channel, 0);
}

void TaskHost::ShowPicture(int channel, const std::vector<int32_t>& values)
{
  tw2DImageMgr* images = Database()->Get2DImageMgr();
  images->SetViewImageValid(kActiveView, channel, true);
  twImage* image = images->GetMeshImage(kActiveView, channel);
  const size_t pixels = static_cast<size_t>(image->GetWidth()) * image->GetHeight();
  std::vector<int32_t> sized(pixels, -1);
  std::copy_n(values.begin(), std::min(pixels, values.size()), sized.begin());
  std::memcpy(image->GetPixels(), sized.data(), pixels * sizeof(int32_t));
}

void TaskHost::DrawMeshPicks(int channel, int mode)
{
  const twPickIndex* numbering = NumberMeshes(channel, mode);
  std::vector<int32_t> picture(static_cast<size_t>(width_) * height_, -1);
  std::vector<double> depth(picture.size(), std::numeric_limits<double>::infinity());
  for (const auto& [index, first] : numbering->FirstNumbers()) {
    twTriMesh* mesh = Meshes()->GetMesh(index);
    twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
    if (!faces)
      continue;
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      twTriangle3f triangle;
      if (!faces->IsElementUsed(f) || !mesh->GetFaceTriangle(f, triangle, 27))
        continue;
      const Screen corners[3] = {Project(*view_, triangle.p0), Project(*view_, triangle.p1),
                                 Project(*view_, triangle.p2)};
      FillTriangle(corners, first + f, width_, height_, picture, depth);
    }
  }
  ShowPicture(channel, picture);
}

void TaskHost::DrawPointPicks(int channel)
{
  const twPickIndex* numbering = NumberPoints(channel);
  std::vector<int32_t> picture(static_cast<size_t>(width_) * height_, -1);
  std::vector<double> depth(picture.size(), std::numeric_limits<double>::infinity());
  for (const auto& [index, first] : numbering->FirstNumbers()) {
    twPointSet* set = Points()->GetPointSet(index);
    if (!set)
      continue;
    for (int i = 0; i < set->GetNumElements(); ++i) {
      if (!set->IsElementUsed(i))
        continue;
      const Screen s = Project(*view_, *set->GetPoint(i));
      const int x = static_cast<int>(std::floor(s.x)), y = static_cast<int>(std::floor(s.y));
      if (x < 0 || y < 0 || x >= width_ || y >= height_)
        continue;
      const size_t at = static_cast<size_t>(y) * width_ + x;
      if (s.depth < depth[at]) {
        depth[at] = s.depth;
        picture[at] = first + i;
      }
    }
  }
  ShowPicture(channel, picture);
}

std::vector<int32_t> TaskHost::Picture(int channel)
{
  tw2DImageMgr* images = Database()->Get2DImageMgr();
  if (!images->HasMeshImage(kActiveView, channel))
    return {};
  twImage* image = images->GetMeshImage(kActiveView, channel);
  const auto* pixels = reinterpret_cast<const int32_t*>(image->GetPixels());
  return {pixels, pixels + static_cast<size_t>(image->GetWidth()) * image->GetHeight()};
}

void TaskHost::DropPictures() { Database()->Get2DImageMgr()->InvalidateMeshTextures(8); }
