// The scanner control tool's live scan line on a real X11 window under
// Xvfb: one update of the tool draws the newest line of a growing scan
// mesh onto the shown picture, and nothing else of the window changes (no
// frame is drawn for it).

#include "DisplayHost.h"
#include "X11Window.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twLine3.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTool.h"
#include "twToolMgr.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <X11/Xlib.h>

namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr int kScannerTool = 0x3012;
constexpr int kGridPlace = 39;
constexpr int kPositions = 27;
constexpr unsigned long kYellow = 0xFFFF00;

// Packs each pixel as 0xRRGGBB, so (255, 255, 0) becomes 0xFFFF00 and compares directly with
// kYellow. Entries the picture has no bytes for keep ~0ul, which no packed colour equals.
std::vector<unsigned long> Screenshot(X11Window& window)
{
  const Picture shown = window.Shown(kWidth, kHeight);
  std::vector<unsigned long> pixels(size_t(kWidth) * kHeight, ~0ul);
  for (size_t i = 0; i < pixels.size() && 3 * i + 2 < shown.rgb.size(); ++i)
    pixels[i] = (unsigned long)shown.rgb[3 * i] << 16 | shown.rgb[3 * i + 1] << 8 | shown.rgb[3 * i + 2];
  return pixels;
}

// Takes a screenshot before and after a single OnUpdate of the tool, with no Redraw between them,
// so that a difference can be put down to that call.
TEST(ScannerLineX11Test, TheNewestScanLineShowsOnTheWindowWithoutAFrame)
{
  if (!X11Window::Connection())
    GTEST_SKIP() << "no X server (run under xvfb-run)";
  X11Window window(kWidth, kHeight);
  DisplayHost host(DisplayHost::kProduct, 999, {TW_IMAGEMGR_PLUGIN, TW_MESH_PLUGIN});
  ASSERT_TRUE(host.started());
  ASSERT_TRUE(host.Open(0, window.display(), window.id()));
  twDisplayMgrImpl* display = host.display();
  display->ActivateContext(0, window.display());
  twToolMgr* tools = host.app().GetToolMgr();
  ASSERT_TRUE(tools->SetTool(kScannerTool, true, 0));
  // The one frame the test asks for; both screenshots are compared on top of it.
  ASSERT_TRUE(display->Redraw(0));

  // A growing scan mesh with one line across the middle of the view, in
  // front of the camera's centre.
  twCamera* camera = display->GetActiveCamera();
  ASSERT_NE(camera, nullptr);
  const double* eye = camera->GetEye();
  const double* centre = camera->GetCenter();
  // Distance from eye to centre, used below as the length to go along each ray, which puts the
  // line about as deep as the point the camera looks at.
  const double depth = std::sqrt((centre[0] - eye[0]) * (centre[0] - eye[0]) + (centre[1] - eye[1]) * (centre[1] - eye[1]) +
                                 (centre[2] - eye[2]) * (centre[2] - eye[2]));
  twSurfaceMgr* meshes = host.app().GetDataBaseMgr()->GetSurfaceMgr();
  ASSERT_NE(meshes, nullptr);
  twTriMesh* mesh = meshes->CreateMesh(meshes->GetNewObjectIndex(), 0x12000000, L"scan", L"test scan");
  ASSERT_NE(mesh, nullptr);
  mesh->SetFlag0(false, true);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->SetGridKind(0);
  vertices->CreateAttribute(kPositions);
  vertices->CreateAttribute(kGridPlace);
  // Columns 0, 1 and 2 go through window x 20, 80 and 140 at y 60, and each vertex stores its
  // column as its grid place.
  for (int column = 0; column < 3; ++column) {
    const twLine3d ray = camera->Unproject(float(20 + 60 * column), float(kHeight / 2));
    const twVec3d p = ray.origin + ray.direction * depth;
    const twVec3f point(float(p.x), float(p.y), float(p.z));
    const int i = vertices->AddElement();
    vertices->SetPointV(i, &point);
    const uint32_t place = uint32_t(column);
    vertices->SetAttributeElement(kGridPlace, i, &place);
  }
  // Taken once the mesh is complete, so the zero count also shows that filling it put no yellow on
  // the window.
  const std::vector<unsigned long> frame = Screenshot(window);
  ASSERT_EQ(std::count(frame.begin(), frame.end(), kYellow), 0);

  tools->GetCurrentTool()->OnUpdate();
  const std::vector<unsigned long> shown = Screenshot(window);
  int yellow = 0, changed = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    yellow += shown[i] == kYellow;
    // Yellow pixels are left out, so this counts pixels that turned into some other colour.
    changed += shown[i] != frame[i] && shown[i] != kYellow;
  }
  // The span is about 120 pixels; a bound of 100 leaves room at the ends.
  EXPECT_GE(yellow, 100) << "the line from x 20 to 140";
  EXPECT_EQ(changed, 0) << "the rest is the frame, pixel for pixel";
  int middle = 0;
  // Rows 58 to 62: equality with the total means no yellow lies outside this band.
  for (int y = kHeight / 2 - 2; y <= kHeight / 2 + 2; ++y)
    for (int x = 0; x < kWidth; ++x)
      middle += shown[size_t(y) * kWidth + x] == kYellow;
  EXPECT_EQ(middle, yellow) << "the line lies where it projects";
  EXPECT_TRUE(display->CloseDisplay(0));
}

}  // namespace
