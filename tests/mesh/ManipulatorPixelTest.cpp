// What the widget tools draw, read back from the view (front orthographic
// view of the sphere and the box, flat background): each widget drawn about
// its centre in its axes' colours; while the translation widget is dragged
// the sphere is drawn at its moved place by the pass of moving meshes; after
// the drop the sphere's outline lies within a pixel of the outline of the
// sphere moved by the translate task (0x2023) by the same offset; the
// non-linear tool's rubber line shows while dragging and its erase gives
// back the picture as it was.
//
// With TW_RENDER_TEST_PICTURES naming a folder, the pictures are kept there
// as PPM files for a person to look at.

#include "ManipulatorScene.h"
#include "Picture.h"
#include "twCamera.h"
#include "twCameraState.h"
#include "twDisplayMgr.h"
#include "twTaskDataTranslateMesh.h"
#include "twTaskMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace manipulator_pixel_test {

constexpr int kWidth = MeshToolHost::kWidth, kHeight = MeshToolHost::kHeight;

class ManipulatorPixelTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(scene.SetUp(ManipulatorScene::kTranslateTool));
    camera = scene.app->GetDisplayMgr()->GetActiveCamera()->GetState();
  }

  // A transform request with wait asks every camera to frame the scene
  // again: the pictures compared are taken through the camera of the start.
  void KeepCamera()
  {
    twCamera* active = scene.app->GetDisplayMgr()->GetActiveCamera();
    active->SetState(camera);
    active->SetFitRequest(false);
  }
  bool Redraw()
  {
    KeepCamera();
    return scene.host.Redraw();
  }

  // The view as drawn now.  `At` takes window pixels, y down from 1 at the
  // top row, as MeshToolHost::Changed counts them.
  Picture Read(const char* keepAs)
  {
    const Picture picture = Picture::Read(kWidth, kHeight);
    picture.Keep(keepAs);
    return picture;
  }
  static Pixel At(const Picture& p, double x, double y)
  {
    return p.At(int(std::lround(x)), kHeight - int(std::lround(y)));
  }
  Pixel Background(const Picture& p) { return p.At(2, 2); }

  // The sphere's pixels in a row: the first and last pixel, from the left,
  // that are not the background, within [x0, x1].
  std::pair<int, int> Span(const Picture& p, double y, int x0, int x1)
  {
    const Pixel background = Background(p);
    int first = -1, last = -1;
    for (int x = x0; x <= x1; ++x)
      if (At(p, x, y) != background) {
        if (first < 0)
          first = x;
        last = x;
      }
    return {first, last};
  }

  // The box of the pixels left of x1 that are not the background, the
  // corner marks of the view (axis and label below y 400) left out.
  struct Extent {
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
  };
  Extent Drawn(const Picture& p, int x1)
  {
    const Pixel background = Background(p);
    Extent e;
    for (int y = 1; y < 400; ++y)
      for (int x = 0; x < x1; ++x)
        if (At(p, x, y) != background) {
          e.left = std::min(e.left, x);
          e.right = std::max(e.right, x);
          e.top = std::min(e.top, y);
          e.bottom = std::max(e.bottom, y);
        }
    return e;
  }

  void EnterWithSphere(int tool)
  {
    ASSERT_TRUE(scene.host.SetTool(0));
    scene.Select(scene.sphere);
    ASSERT_TRUE(scene.host.SetTool(tool));
  }

  ManipulatorScene scene;
  twCameraState camera;
};

// Pixels within a pixel of `p` whose red (or green, blue) stands out of the
// other two: where a handle or ring of that colour is drawn.
int Tinted(const Picture& picture, const Picture& plain, double x, double y, int channel)
{
  int found = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      const Pixel a = picture.At(int(std::lround(x)) + dx, kHeight - int(std::lround(y)) + dy);
      const Pixel b = plain.At(int(std::lround(x)) + dx, kHeight - int(std::lround(y)) + dy);
      const int gain = (a[channel] - b[channel]) - ((a[(channel + 1) % 3] - b[(channel + 1) % 3]) +
                                                     (a[(channel + 2) % 3] - b[(channel + 2) % 3])) / 2;
      found += gain > 40;
    }
  return found;
}

TEST_F(ManipulatorPixelTest, EachWidgetIsDrawnAboutItsCentreInItsAxesColours)
{
  const struct {
    const char* name;
    int tool, widget;
    // Offsets from the centre in window pixels and the channel expected.
    std::vector<std::pair<twVec2d, int>> marks;
  } rows[] = {
      {"translation", ManipulatorScene::kTranslateTool, 0, {{{40, 0}, 0}, {{0, -40}, 1}}},
      {"rotation", ManipulatorScene::kRotateTool, 1,
       {{{60 * std::cos(0.7), -60 * std::sin(0.7)}, 2}, {{0, -30}, 0}, {{30, 0}, 1}}},
      {"scale", ManipulatorScene::kScaleTool, 2, {{{40, 0}, 0}, {{75, 0}, 0}, {{0, -40}, 1}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EnterWithSphere(row.tool);
    ASSERT_TRUE(scene.Shown(row.widget));
    ASSERT_TRUE(Redraw());
    const Picture drawn = Read((std::string("widget-") + row.name).c_str());
    scene.Widget(row.widget)->GetWidgetData()->shown = false;
    ASSERT_TRUE(Redraw());
    const Picture plain = Read((std::string("widget-hidden-") + row.name).c_str());
    scene.Widget(row.widget)->GetWidgetData()->shown = true;

    const twVec2d o = scene.WidgetWindow(row.widget);
    for (const auto& [offset, channel] : row.marks)
      EXPECT_GT(Tinted(drawn, plain, o.x + offset.x, o.y + offset.y, channel), 0)
          << "at (" << offset.x << ", " << offset.y << ") channel " << channel;
    const MeshToolHost::ChangedPixels changed = MeshToolHost::Changed(drawn.rgb, plain.rgb);
    EXPECT_GT(changed.count, 50);
    EXPECT_GE(changed.left, o.x - 90);
    EXPECT_LE(changed.right, o.x + 90);
    EXPECT_GE(changed.top, o.y - 90);
    EXPECT_LE(changed.bottom, o.y + 90);
  }
}

// While the x handle is dragged 50 pixels, the frames of the drag show the
// sphere 50 pixels to the right (a row below the handles).
TEST_F(ManipulatorPixelTest, WhileDraggingTheSphereIsDrawnWhereItWillBe)
{
  EnterWithSphere(ManipulatorScene::kTranslateTool);
  ASSERT_TRUE(Redraw());
  // What is drawn left of the box: the sphere, its selection marks and the
  // widget.
  const int boxLeft = int(scene.Window(scene.boxLow).x) - 20;
  const Picture before = Read("drag-before");
  const Extent was = Drawn(before, boxLeft);

  const twVec2d o = scene.WidgetWindow(0);
  scene.host.Press(MeshToolHost::kLeft, float(o.x + 40), float(o.y));
  for (int i = 1; i <= 10; ++i)
    scene.host.Drag(float(o.x + 40 + 5 * i), float(o.y));
  const Picture during = Read("drag-during");
  const Extent is = Drawn(during, boxLeft);
  EXPECT_NEAR(is.left, was.left + 50, 1);
  EXPECT_NEAR(is.right, was.right + 50, 1);
  EXPECT_NEAR(is.top, was.top, 1);
  EXPECT_NEAR(is.bottom, was.bottom, 1);
  scene.host.Release(MeshToolHost::kLeft, float(o.x + 90), float(o.y));
}

// The outline of the sphere moved by the tool lies within a pixel of the
// outline of the sphere moved by the translate task by the same offset.
TEST_F(ManipulatorPixelTest, AfterTheDropTheSphereIsWhereTheTranslateTaskPutsIt)
{
  const double offset = 50 * scene.Unit();
  const auto translateSelection = [&](double dx) {
    twTaskData* record = scene.app->GetTaskMgr()->CreateTaskData(twTaskDataTranslateMesh::kTaskId);
    ASSERT_NE(record, nullptr);
    record->AddRef();
    auto* translate = dynamic_cast<twTaskDataTranslateMesh*>(record);
    translate->opCode = 0;
    translate->frameSource = 1;
    translate->offset = twVec3f(float(dx), 0, 0);
    EXPECT_EQ(twApi_OnTaskRequest(twTaskDataTranslateMesh::kTaskId, record, 1), 1);
    record->Release();
    scene.host.Click(MeshToolHost::kMiddle, 5, 5);
  };
  // The reference: there by the task, and back.
  EnterWithSphere(ManipulatorScene::kTranslateTool);
  translateSelection(offset);
  ASSERT_TRUE(Redraw());
  const Picture byTask = Read("drop-by-task");
  EnterWithSphere(ManipulatorScene::kTranslateTool);
  translateSelection(-offset);

  EnterWithSphere(ManipulatorScene::kTranslateTool);
  ASSERT_TRUE(Redraw());
  const twVec2d o = scene.WidgetWindow(0);
  scene.host.Press(MeshToolHost::kLeft, float(o.x + 40), float(o.y));
  for (int i = 1; i <= 10; ++i)
    scene.host.Drag(float(o.x + 40 + 5 * i), float(o.y));
  scene.host.Release(MeshToolHost::kLeft, float(o.x + 90), float(o.y));
  scene.host.Click(MeshToolHost::kMiddle, 5, 5);
  ASSERT_TRUE(Redraw());
  const Picture byTool = Read("drop-by-tool");

  const Pixel background = Background(byTool);
  const auto covered = [&](const Picture& p, int x, int y) { return p.At(x, y) != background; };
  int outside = 0, differing = 0;
  for (int y = 1; y < kHeight - 1; ++y)
    for (int x = 1; x < kWidth - 1; ++x) {
      const bool a = covered(byTool, x, y);
      if (a == covered(byTask, x, y))
        continue;
      ++differing;
      bool near = false;
      for (int dx = -1; dx <= 1 && !near; ++dx)
        for (int dy = -1; dy <= 1 && !near; ++dy)
          near = covered(byTask, x + dx, y + dy) == a;
      outside += !near;
    }
  EXPECT_EQ(outside, 0) << differing << " pixels differ";
  EXPECT_GT(Span(byTool, scene.Window(scene.sphereCentre).y, 5, kWidth / 2).first, 0);
}

// The non-linear tool's rubber line: drawn from the press to the cursor
// while the left button is held; a release more than 20 pixels left runs
// nothing, and its erase gives back the picture as it was.
TEST_F(ManipulatorPixelTest, TheRubberLineShowsWhileDraggingAndGoesWithTheRelease)
{
  ASSERT_TRUE(scene.host.SetTool(0x3072));
  ASSERT_TRUE(Redraw());
  const Picture before = Read("line-before");
  const float x0 = 320, y0 = 420;  // below the meshes
  scene.host.Press(MeshToolHost::kLeft, x0, y0);
  for (int i = 1; i <= 30; ++i)
    scene.host.Drag(x0 - float(i), y0);
  const Picture during = Read("line-during");
  const MeshToolHost::ChangedPixels line = MeshToolHost::Changed(before.rgb, during.rgb);
  EXPECT_GE(line.count, 25);
  EXPECT_NEAR(line.left, x0 - 30, 1);
  EXPECT_NEAR(line.right, x0, 1);
  EXPECT_NEAR(line.top, y0, 1);
  EXPECT_NEAR(line.bottom, y0, 1);
  scene.host.Release(MeshToolHost::kLeft, x0 - 30, y0);
  const Picture after = Read("line-after");
  EXPECT_EQ(after.Differences(before), 0);
  EXPECT_TRUE(scene.Under(scene.Positions(scene.sphere), scene.sphereAtStart, twMat4d())) << "nothing ran";
}

}  // namespace manipulator_pixel_test
