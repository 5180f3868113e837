// The view pictures of the image manager (Plugins/twImageMgr.so) in the
// real kernel with the real twBasic and twKernel: four offscreen views of
// different sizes, pictures filled, read from the window's back buffer and
// from an application framebuffer object, merged with a high-byte pass,
// made stale by the camera, the view size and the invalidating calls, and
// dropped.  A picture is checked word by word against the pattern that was
// painted (scissored clears, so every pixel is exact).

#include "DisplayHost.h"
#include "tw2DImageMgr.h"
#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDataBaseMgrImpl.h"
#include "twImage.h"
#include "twModelFile.h"
#include "twPlane3d.h"
#include "twShaderDataContext.h"
#include "twTaskDataCameraOp.h"
#include "twTaskMgr.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kViews = 4;  // the display manager's views
constexpr int kChannels = 7;
constexpr int kAll = 8;
constexpr uint32_t kEmpty = 0xFFFFFFFFu;
constexpr int kMovingPass = 0x10000002;

// A scissored rectangle of one colour; the word read back is the colour's
// RGB with red in the low byte and an opaque alpha on top.
struct Patch {
  int x, y, w, h;
  uint32_t rgb;
};

uint32_t WordOf(uint32_t rgb) { return 0xFF000000u | rgb; }

// Clears the bound draw buffer to white (nothing drawn) and paints the
// patches.
void Paint(const std::vector<Patch>& patches)
{
  glDisable(GL_SCISSOR_TEST);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  for (const Patch& p : patches) {
    glScissor(p.x, p.y, p.w, p.h);
    glClearColor((p.rgb & 0xFF) / 255.0f, ((p.rgb >> 8) & 0xFF) / 255.0f, ((p.rgb >> 16) & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
}

// The words a picture of that size should hold after Paint(patches).
std::vector<uint32_t> Expected(int width, int height, const std::vector<Patch>& patches)
{
  std::vector<uint32_t> words(size_t(width) * height, kEmpty);
  for (const Patch& p : patches)
    for (int y = p.y; y < p.y + p.h && y < height; ++y)
      for (int x = p.x; x < p.x + p.w && x < width; ++x)
        words[size_t(y) * width + x] = WordOf(p.rgb);
  return words;
}

std::vector<uint32_t> Words(twImage* image)
{
  std::vector<uint32_t> words(size_t(image->GetWidth()) * image->GetHeight());
  std::memcpy(words.data(), image->GetPixels(), words.size() * 4);
  return words;
}

// A picture of a view and channel that no other slot can be mistaken for.
std::vector<Patch> PatternOf(int view, int channel)
{
  const uint32_t id = uint32_t(view * kChannels + channel + 1);
  return {{1 + channel, 2 + view, 5, 3, id}, {10, 4, 7 + channel, 6, id << 8 | 0x40}, {0, 0, 2, 1, id << 16}};
}

// A framebuffer object with an RGBA8 colour buffer, bound for drawing and
// reading while it lives; the window's framebuffer comes back after it.
class AppFramebuffer {
public:
  AppFramebuffer(int width, int height)
  {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  ~AppFramebuffer()
  {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteFramebuffers(1, &framebuffer_);
  }
  bool complete() const { return complete_; }
  GLuint name() const { return framebuffer_; }

private:
  GLuint framebuffer_ = 0, colour_ = 0;
  bool complete_ = false;
};

class ViewPicturesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.started()) << host_.startOutput();
    display_ = host_.display();
    for (int view = 0; view < kViews; ++view) {
      ASSERT_TRUE(host_.Open(view, nullptr, 0, -2)) << host_.openOutput();
      // Sizes differ per view so that a picture made for one view never
      // fits another.
      ASSERT_TRUE(display_->OnResize(view, Width(view), Height(view)));
    }
    images_ = host_.app().GetDataBaseMgr()->Get2DImageMgr();
    ASSERT_NE(images_, nullptr);
    for (int view = 0; view < kViews; ++view)
      Frame(view);
  }

  static int Width(int view) { return 40 + 8 * view; }
  static int Height(int view) { return 24 + 4 * view; }

  // Makes the view active and current.
  void Use(int view)
  {
    display_->SetActiveView(view);
    display_->ActivateContext(view, nullptr);
  }
  // A frame of the view: the camera's matrices become the GL state.  The
  // pass drawn while the view moves makes no pick picture of its own, so
  // the pictures are the test's alone.
  void Frame(int view)
  {
    Use(view);
    twCamera* camera = display_->GetCamera(view);
    camera->SetFitRequest(false);
    display_->SetRedrawMode(kMovingPass);
    ASSERT_TRUE(display_->Redraw(view));
  }
  // Every picture slot of the four views filled and valid, each with its
  // own pattern.
  void CaptureAll()
  {
    for (int view = 0; view < kViews; ++view) {
      Frame(view);
      for (int channel = 0; channel < kChannels; ++channel) {
        Paint(PatternOf(view, channel));
        ASSERT_EQ(images_->CaptureMeshImage(view, channel, 0xFFFFFF), 0xFFFFFF);
      }
    }
  }
  // Valid marks of every slot as the views' own frames judge them, view by
  // view, channels as digits ("1111111 0000000 ...").
  std::string Validity()
  {
    std::string marks;
    for (int view = 0; view < kViews; ++view) {
      Use(view);
      if (view)
        marks += ' ';
      for (int channel = 0; channel < kChannels; ++channel)
        marks += images_->HasMeshImage(view, channel) ? '1' : '0';
    }
    return marks;
  }
  // Every slot still holds the pattern CaptureAll gave it.
  void ExpectAllPatternsKept()
  {
    for (int view = 0; view < kViews; ++view)
      for (int channel = 0; channel < kChannels; ++channel) {
        twImage* picture = images_->GetMeshImage(view, channel);
        ASSERT_NE(picture, nullptr) << view << "/" << channel;
        EXPECT_EQ(Words(picture), Expected(Width(view), Height(view), PatternOf(view, channel)))
            << view << "/" << channel;
      }
  }

  DisplayHost host_{DisplayHost::kProduct, 999, {TW_IMAGEMGR_PLUGIN}};
  twDisplayMgrImpl* display_ = nullptr;
  tw2DImageMgr* images_ = nullptr;
};

const std::string kAllValid = "1111111 1111111 1111111 1111111";
const std::string kNoneValid = "0000000 0000000 0000000 0000000";

TEST_F(ViewPicturesTest, TheModuleIsTheImageManagerOfTheKernel)
{
  EXPECT_EQ(images_->GetTypeCode(), 0x1C000000);
  EXPECT_STREQ(images_->GetTypeName(), L"Image");
  EXPECT_EQ(host_.app().GetDataBaseMgr()->GetObjectMgr(0x1C000000), static_cast<twObjectMgr*>(images_));
  EXPECT_EQ(images_->GetNumObjects(), 0);
}

TEST_F(ViewPicturesTest, FillMakesEveryViewAndChannelItsOwnValidPicture)
{
  EXPECT_EQ(Validity(), kNoneValid);
  for (int view = 0; view < kViews; ++view) {
    Use(view);
    for (int channel = 0; channel < kChannels; ++channel)
      images_->FillMeshImage(view, channel, view * kChannels + channel);
  }
  EXPECT_EQ(Validity(), kAllValid);
  for (int view = 0; view < kViews; ++view)
    for (int channel = 0; channel < kChannels; ++channel) {
      twImage* picture = images_->GetMeshImage(view, channel);
      ASSERT_NE(picture, nullptr);
      ASSERT_EQ(picture->GetWidth(), Width(view));
      ASSERT_EQ(picture->GetHeight(), Height(view));
      ASSERT_EQ(picture->GetNumChannels(), 4);
      const unsigned char* bytes = picture->GetPixels();
      const size_t count = size_t(Width(view)) * Height(view) * 4;
      const unsigned char value = static_cast<unsigned char>(view * kChannels + channel);
      EXPECT_EQ(std::count(bytes, bytes + count, value), static_cast<long>(count)) << view << "/" << channel;
    }
  // View -1 is the active one.
  Use(2);
  images_->FillMeshImage(-1, 3, 0xFF);
  EXPECT_EQ(Words(images_->GetMeshImage(2, 3)), std::vector<uint32_t>(size_t(Width(2)) * Height(2), kEmpty));
  EXPECT_EQ(images_->GetMeshImage(-1, 3), images_->GetMeshImage(2, 3));
}

TEST_F(ViewPicturesTest, CaptureReadsTheWindowsBackBufferOfEveryViewAndChannel)
{
  CaptureAll();
  EXPECT_EQ(Validity(), kAllValid);
  ExpectAllPatternsKept();
  for (int view = 0; view < kViews; ++view)
    EXPECT_EQ(images_->GetMeshImage(view, 0)->GetPickMask(), 0xFFFFFF);
}

TEST_F(ViewPicturesTest, CaptureReadsTheBoundReadFramebuffer)
{
  Frame(1);
  // The window's back buffer holds one pattern, the framebuffer object
  // another: the capture must take the one bound for reading.
  Paint(PatternOf(0, 0));
  {
    AppFramebuffer target(Width(1), Height(1));
    ASSERT_TRUE(target.complete());
    Paint(PatternOf(3, 6));
    EXPECT_EQ(images_->CaptureMeshImage(1, 4, 0xFFFF), 0xFFFF);
    // The capture leaves the application's framebuffer bound.
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), target.name());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  twImage* picture = images_->GetMeshImage(1, 4);
  EXPECT_EQ(Words(picture), Expected(Width(1), Height(1), PatternOf(3, 6)));
  EXPECT_EQ(picture->GetPickMask(), 0xFFFF);
  EXPECT_TRUE(images_->HasMeshImage(1, 4));
  // Back on the window, the back buffer is read again.
  images_->CaptureMeshImage(1, 4, 0xFFFFFF);
  EXPECT_EQ(Words(picture), Expected(Width(1), Height(1), PatternOf(0, 0)));
}

TEST_F(ViewPicturesTest, CaptureLeavesTheReadStateAsItFoundIt)
{
  Frame(0);
  Paint(PatternOf(0, 1));
  glReadBuffer(GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 7);
  glPixelTransferf(GL_RED_SCALE, 0.5f);
  images_->CaptureMeshImage(0, 1, 0xFFFFFF);
  // The odd pack state of the caller does not reach the picture ...
  EXPECT_EQ(Words(images_->GetMeshImage(0, 1)), Expected(Width(0), Height(0), PatternOf(0, 1)));
  // ... and the caller finds it unchanged.
  GLint value = 0;
  glGetIntegerv(GL_READ_BUFFER, &value);
  EXPECT_EQ(value, GL_FRONT);
  glGetIntegerv(GL_PACK_ALIGNMENT, &value);
  EXPECT_EQ(value, 1);
  glGetIntegerv(GL_PACK_ROW_LENGTH, &value);
  EXPECT_EQ(value, 7);
  GLfloat scale = 0;
  glGetFloatv(GL_RED_SCALE, &scale);
  EXPECT_EQ(scale, 0.5f);
  glPixelTransferf(GL_RED_SCALE, 1.0f);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
}

TEST_F(ViewPicturesTest, TheHighPassGivesNumbersTheirTopByte)
{
  const int w = Width(2), h = Height(2);
  for (int channel = 0; channel < kChannels; ++channel) {
    Frame(2);
    // Low pass: numbers 0x000010 and 0xABCDEF, the rest empty.
    const std::vector<Patch> low = {{0, 0, 10, 10, 0x000010}, {10, 0, 10, 10, 0xABCDEF}};
    Paint(low);
    images_->CaptureMeshImage(2, channel, 0xFFFFFF);
    // High pass (red holds the top byte, white is empty): over the first
    // patch 3, over the second 0x7F with bits above the mask set, and 5
    // where the low pass drew nothing.
    const std::vector<Patch> high = {{0, 0, 10, 5, 0x000003}, {10, 0, 10, 10, 0x0000FF}, {30, 0, 5, 5, 0x000005}};
    Paint(high);
    images_->MergeMeshImageHigh(2, channel, 127);

    std::vector<uint32_t> expected = Expected(w, h, low);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        uint32_t& word = expected[size_t(y) * w + x];
        if (x < 10)
          word = y < 5 ? 0x03000010u : 0x00000010u;
        else
          word = 0x7FABCDEFu;
      }
    twImage* picture = images_->GetMeshImage(2, channel);
    EXPECT_EQ(Words(picture), expected) << channel;
    EXPECT_EQ(picture->GetPickMask(), 0x7FFFFFFF);
    EXPECT_TRUE(images_->HasMeshImage(2, channel));
  }
}

TEST_F(ViewPicturesTest, APictureCountsOnlyUnderTheCameraAndSizeItWasMadeUnder)
{
  CaptureAll();
  EXPECT_EQ(Validity(), kAllValid);
  // Whatever matrices are current when asked (an overlay's, say), the
  // answer is the same.
  Use(0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 10, 0, 10, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  EXPECT_EQ(Validity(), kAllValid);

  // The camera of view 1 turns (as the camera task turns it: nobody
  // invalidates anything): stale at once, and after the frame that draws
  // it.
  twCamera* camera = display_->GetCamera(1);
  const twCameraState before = camera->GetState();
  camera->SetEye(before.eye.x + 1.0, before.eye.y + 2.0, before.eye.z);
  EXPECT_EQ(Validity(), "1111111 0000000 1111111 1111111");
  Frame(1);
  EXPECT_EQ(Validity(), "1111111 0000000 1111111 1111111");
  // Back where it was, the pictures show what the view shows again.
  camera->SetState(before);
  Frame(1);
  EXPECT_EQ(Validity(), kAllValid);

  // Marked valid under the turned camera, a picture counts there.
  camera->SetEye(before.eye.x, before.eye.y + 3.0, before.eye.z);
  Frame(1);
  images_->SetViewImageValid(1, 5, true);
  EXPECT_EQ(Validity(), "1111111 0000010 1111111 1111111");
  // ... and only there.
  camera->SetState(before);
  Frame(1);
  EXPECT_EQ(Validity(), "1111111 1111101 1111111 1111111");

  // A resize: the display manager drops the view's pictures, and the
  // pictures made anew are empty, at the new size, and invalid.
  ASSERT_TRUE(display_->OnResize(3, 50, 20));
  Frame(3);
  EXPECT_EQ(Validity(), "1111111 1111101 1111111 0000000");
  twImage* picture = images_->GetMeshImage(3, 6);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 50);
  EXPECT_EQ(picture->GetHeight(), 20);
  EXPECT_EQ(Words(picture), std::vector<uint32_t>(50 * 20, kEmpty));
  EXPECT_FALSE(images_->HasMeshImage(3, 6));
}

TEST_F(ViewPicturesTest, ADragTurnThroughTheCameraTaskMakesThePicturesStaleAtTheNextFrame)
{
  CaptureAll();
  Frame(2);
  const twCameraState before = display_->GetCamera(2)->GetState();
  // A mouse drag across view 2 as the navigation tools hand it to the
  // camera task: the turn is a drag rotation on top of eye, centre and up.
  twTaskMgr* tasks = host_.app().GetTaskMgr();
  auto* drag = dynamic_cast<twTaskDataCameraOp*>(tasks->CreateTaskData(0));
  ASSERT_NE(drag, nullptr);
  drag->AddRef();
  drag->opCode = twCameraOp::kRotate;
  drag->rotationStyle = 0;
  drag->rotationAxis = 0;
  drag->startX = 10, drag->startY = 10;
  drag->endX = 30, drag->endY = 20;
  EXPECT_TRUE(tasks->RunTaskDirect(0, drag));
  drag->Release();
  // The camera's parameters are untouched: the turn shows in the frame.
  const twCameraState after = display_->GetCamera(2)->GetState();
  EXPECT_EQ(after.eye, before.eye);
  EXPECT_EQ(after.center, before.center);
  Frame(2);
  EXPECT_EQ(Validity(), "1111111 1111111 0000000 1111111");
}

TEST_F(ViewPicturesTest, APictureOfAnotherSizeIsRemadeAndCountsAsInvalid)
{
  Frame(0);
  images_->FillMeshImage(0, 2, 7);
  twShaderDataContext* info = display_->GetViewInfo(0);
  // The view's record changes size without the display manager dropping
  // the pictures (as while a resize is under way).
  const int width = info->width;
  info->width = width + 3;
  EXPECT_FALSE(images_->HasMeshImage(0, 2));
  images_->FillMeshImage(0, 2, 9);
  EXPECT_EQ(images_->GetMeshImage(0, 2)->GetWidth(), width + 3);
  EXPECT_TRUE(images_->HasMeshImage(0, 2));
  info->width = width;
  EXPECT_FALSE(images_->HasMeshImage(0, 2));
}

// Which slots an invalidating call leaves valid, starting from all valid
// with view 2 active.
struct InvalidateCase {
  const char* name;
  void (*call)(tw2DImageMgr&);
  const char* validAfter;
};

const InvalidateCase kInvalidateCases[] = {
    {"one view, one channel", [](tw2DImageMgr& m) { m.InvalidateViewImage(1, 3); }, "1111111 1110111 1111111 1111111"},
    {"one view, all channels", [](tw2DImageMgr& m) { m.InvalidateViewImage(3, kAll); },
     "1111111 1111111 1111111 0000000"},
    {"the active view given as -1", [](tw2DImageMgr& m) { m.InvalidateViewImage(-1, 0); },
     "1111111 1111111 0111111 1111111"},
    {"active view, one channel", [](tw2DImageMgr& m) { m.InvalidateViewTextures(6); },
     "1111111 1111111 1111110 1111111"},
    {"active view, all channels", [](tw2DImageMgr& m) { m.InvalidateViewTextures(kAll); },
     "1111111 1111111 0000000 1111111"},
    {"active view by the mesh name", [](tw2DImageMgr& m) { m.InvalidateActiveMeshTextures(kAll); },
     "1111111 1111111 0000000 1111111"},
    {"active view by the image name", [](tw2DImageMgr& m) { m.InvalidateActiveViewImage(1); },
     "1111111 1111111 1011111 1111111"},
    {"every view, one channel", [](tw2DImageMgr& m) { m.InvalidateMeshTextures(4); },
     "1111011 1111011 1111011 1111011"},
    {"every view, all channels", [](tw2DImageMgr& m) { m.InvalidateViewImages(kAll); },
     "0000000 0000000 0000000 0000000"},
    {"marked invalid", [](tw2DImageMgr& m) { m.SetViewImageValid(0, 0, false); }, "0111111 1111111 1111111 1111111"},
    {"dropped", [](tw2DImageMgr& m) { m.DropCachedTexture(3, 2); }, "1111111 1111111 1111111 1101111"},
    {"dropped by the image name", [](tw2DImageMgr& m) { m.DeleteViewImage(-1, 5); },
     "1111111 1111111 1111101 1111111"},
    {"the manager cleared", [](tw2DImageMgr& m) { m.Clear(); }, "0000000 0000000 0000000 0000000"},
};

TEST_F(ViewPicturesTest, InvalidatingReachesExactlyTheNamedPictures)
{
  for (const InvalidateCase& c : kInvalidateCases) {
    SCOPED_TRACE(c.name);
    CaptureAll();
    Use(2);
    c.call(*images_);
    EXPECT_EQ(Validity(), c.validAfter);
  }
}

TEST_F(ViewPicturesTest, InvalidatingKeepsThePixelsWhileDroppingFreesThem)
{
  CaptureAll();
  images_->InvalidateMeshTextures(kAll);
  ExpectAllPatternsKept();
  twImage* picture = images_->GetMeshImage(1, 1);
  images_->SetViewImageValid(1, 1, true);
  EXPECT_EQ(picture->GetPickMask(), -1);
  images_->DropCachedTexture(1, 1);
  // Asked for again, the picture is new and empty: nothing drawn is no
  // pick number, not number 0.
  picture = images_->GetMeshImage(1, 1);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(Words(picture), std::vector<uint32_t>(size_t(Width(1)) * Height(1), kEmpty));
  EXPECT_FALSE(images_->HasMeshImage(1, 1));
}

TEST_F(ViewPicturesTest, TheKernelsOwnCallsInvalidateThePictures)
{
  CaptureAll();
  // Showing a view makes the active view's pictures stale ...
  Use(1);
  display_->OnShow(1, true);
  EXPECT_EQ(Validity(), "1111111 0000000 1111111 1111111");
  // ... a redraw that refreshes textures all of them.
  CaptureAll();
  Use(0);
  display_->Redraw(-3);
  EXPECT_EQ(Validity(), kNoneValid);
}

// Views and channels outside the tables, or views without a size.
struct OutsideCase {
  const char* name;
  int view, channel;
};

const OutsideCase kOutsideCases[] = {
    {"view 10", 10, 0},
    {"view -2", -2, 0},
    {"view INT_MAX", INT_MAX, 3},
    {"view INT_MIN", INT_MIN, 3},
    {"channel 7", 0, 7},
    {"channel 8 is no picture", 1, 8},
    {"channel -1", 2, -1},
    {"channel INT_MAX", 3, INT_MAX},
    {"a view the display does not have", 4, 0},
    {"the last view of the table", 9, 6},
};

TEST_F(ViewPicturesTest, ViewsAndChannelsOutsideTheTablesAnswerFalseAndTouchNothing)
{
  CaptureAll();
  Use(0);
  for (const OutsideCase& c : kOutsideCases) {
    SCOPED_TRACE(c.name);
    Paint(PatternOf(1, 1));
    EXPECT_FALSE(images_->HasMeshImage(c.view, c.channel));
    EXPECT_EQ(images_->GetMeshImage(c.view, c.channel), nullptr);
    images_->FillMeshImage(c.view, c.channel, 0);
    EXPECT_EQ(images_->CaptureMeshImage(c.view, c.channel, 0xFFFFFF), 0);
    images_->MergeMeshImageHigh(c.view, c.channel, 127);
    images_->SetViewImageValid(c.view, c.channel, true);
    EXPECT_FALSE(images_->HasMeshImage(c.view, c.channel));
    EXPECT_EQ(images_->GetMeshImage(c.view, c.channel), nullptr);
    images_->SetViewImageValid(c.view, c.channel, false);
    if (c.channel != kAll)
      images_->InvalidateViewImage(c.view, c.channel);
    images_->DropCachedTexture(c.view, c.channel);
  }
  // Channels that are neither a picture nor "all" invalidate nothing.
  for (int channel : {-1, 7, 9, INT_MAX}) {
    images_->InvalidateMeshTextures(channel);
    images_->InvalidateViewTextures(channel);
  }
  EXPECT_EQ(Validity(), kAllValid);
  ExpectAllPatternsKept();
}

TEST_F(ViewPicturesTest, ModelFilesAreWrittenAndReadAsWithoutTheModule)
{
  auto* database = dynamic_cast<twDataBaseMgrImpl*>(host_.app().GetDataBaseMgr());
  ASSERT_NE(database, nullptr);
  twAnalyticPlane* plane = database->GetAnalyticSurfaceMgr()->GetPlane(1);
  plane->SetPlane3d(twPlane3d::FromOriginAndAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  CaptureAll();

  std::map<int, twObjectMgr*> withoutImages = database->ObjectMgrs();
  ASSERT_EQ(withoutImages.erase(0x1C000000), 1u);
  const std::filesystem::path with = std::filesystem::path(host_.root()) / "with.twf";
  const std::filesystem::path without = std::filesystem::path(host_.root()) / "without.twf";
  ASSERT_EQ(twModelFile::Write(&host_.app(), database, database->ObjectMgrs(), with.wstring(), twModelFile::kTypeTWF,
                               false),
            twModelFile::Status::Ok);
  ASSERT_EQ(twModelFile::Write(&host_.app(), database, withoutImages, without.wstring(), twModelFile::kTypeTWF, false),
            twModelFile::Status::Ok);
  auto bytes = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_FALSE(bytes(with).empty());
  EXPECT_EQ(bytes(with), bytes(without));

  database->GetAnalyticSurfaceMgr()->Clear();
  ASSERT_EQ(twModelFile::Read(&host_.app(), database->ObjectMgrs(), with.wstring(), twModelFile::kTypeTWF),
            twModelFile::Status::Ok);
  EXPECT_TRUE(database->GetAnalyticSurfaceMgr()->IsPlane(1));
  // Reading a model touches no picture.
  EXPECT_EQ(Validity(), kAllValid);
}

}  // namespace
