// The image manager with image objects in the real kernel: the built
// twImageMgr module in a scratch plug-in root beside the real twBasic and
// twKernel.  Creation and refused sizes, unknown ids, built-in textures,
// rotation, resizing, pasting, selection with tag numbers, users,
// ReplaceImage, and GL textures per view and context on offscreen views.

#include "ConstrainedPoint.h"
#include "DisplayHost.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twImagePickSource.h"
#include "twImageSurface.h"
#include "twMsg.h"
#include "twShaderDataContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace image_mgr_test {

constexpr int kTagFlag = 0x10D0A;
constexpr int kTagNumberFlag = 0x27002;

uint32_t Rgba(int r, int g, int b, int a) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }

class ImageMgrTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host_.started()) << host_.startOutput();
    images_ = host_.app().GetDataBaseMgr()->Get2DImageMgr();
    ASSERT_NE(images_, nullptr);
  }

  // A 4-channel image whose word at (x, y) is x + 100 y.
  int Numbered(int width, int height)
  {
    const int id = images_->CreateImage(4, width, height);
    twImage* image = images_->GetImage(id);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image->SetPixelInt(x, y, x + 100 * y);
    return id;
  }

  void OpenViews(int count)
  {
    for (int view = 0; view < count; ++view) {
      ASSERT_TRUE(host_.Open(view, nullptr, 0, -2)) << host_.openOutput();
      ASSERT_TRUE(host_.display()->OnResize(view, 32, 24));
    }
  }
  void Use(int view)
  {
    host_.display()->SetActiveView(view);
    host_.display()->ActivateContext(view, nullptr);
  }
  // Deleted image events (40961) waiting in the queue, by object id.
  std::vector<int> DeletedEvents()
  {
    std::vector<int> ids;
    twMsg msg;
    while (host_.app().GetMsg(&msg))
      if (msg.code == 40961)
        ids.push_back(msg.GetInt(1));
    return ids;
  }

  DisplayHost host_{DisplayHost::kProduct, 999, {TW_IMAGEMGR_PLUGIN}};
  tw2DImageMgr* images_ = nullptr;
};

TEST_F(ImageMgrTest, CreateImageRefusesWhatCannotBeAnImage)
{
  struct Row {
    int channels, width, height;
    bool made;
  };
  const Row rows[] = {{4, 8, 8, true}, {3, 1, 1, true}, {1, 8, 8, false}, {2, 8, 8, false}, {5, 8, 8, false},
                      {4, 0, 8, false}, {4, 8, -1, false}, {4, 1 << 16, 1 << 16, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.channels) + " " + std::to_string(row.width) + "x" + std::to_string(row.height));
    const int before = images_->GetNumObjects();
    const int id = images_->CreateImage(row.channels, row.width, row.height);
    EXPECT_EQ(id != -1, row.made);
    EXPECT_EQ(images_->GetNumObjects(), before + (row.made ? 1 : 0));
    if (row.made) {
      EXPECT_EQ(images_->GetImage(id)->GetChannels(), row.channels);
      EXPECT_EQ(images_->GetImage(id)->GetWidth(), row.width);
    }
  }
}

TEST_F(ImageMgrTest, UnknownIdsChangeNothing)
{
  const int id = Numbered(4, 4);
  const int unknown = id + 50;
  EXPECT_EQ(images_->GetImage(unknown), nullptr);
  EXPECT_FALSE(images_->HasImage(unknown));
  EXPECT_EQ(images_->CopyImage(unknown, true), -1);
  EXPECT_EQ(images_->ReplaceImage(unknown, id), -1);
  EXPECT_EQ(images_->ReplaceImage(id, unknown), -1);
  EXPECT_EQ(images_->ResizeImage(unknown, 2, 2), -1);
  EXPECT_EQ(images_->RotateImage(unknown, 90.0), -1);
  EXPECT_EQ(images_->ApplyGamma(unknown, 2.0f), -1);
  EXPECT_EQ(images_->FlipImage(unknown, true), -1);
  EXPECT_EQ(images_->LevelImage(unknown, 10, 240), -1);
  EXPECT_EQ(images_->StretchGreyRange(unknown), -1);
  EXPECT_EQ(images_->PasteImage(false, unknown, id, 0, 0), -1);
  EXPECT_EQ(images_->GetNumImageUsers(unknown), 0);
  images_->AddImageUser(unknown, 1);
  images_->RemoveImageUser(unknown, 1);
  EXPECT_FALSE(images_->DeleteObject(unknown, false));
  EXPECT_FALSE(images_->BindImageTexture(0, unknown));
  EXPECT_EQ(images_->FindImageByPath(L"/no/such/file.png"), -1);
  EXPECT_EQ(images_->GetNumObjects(), 1);
  EXPECT_EQ(images_->GetImage(id)->GetPixelInt(3, 3), 303);
}

TEST_F(ImageMgrTest, CopyKeepsPixelsNameAndMode)
{
  const int rgb = images_->CreateImage(3, 2, 1);
  twImage* source = images_->GetImage(rgb);
  source->SetPixelRGBA(1, 0, 10, 20, 30, 0);
  source->SetName(L"source");
  source->SetAnnotation(L"/a/source.png");
  const int copy = images_->CopyImage(rgb, false);
  const int rgba = images_->CopyImage(rgb, true);
  ASSERT_NE(copy, -1);
  ASSERT_NE(rgba, -1);
  EXPECT_EQ(images_->GetImage(copy)->GetChannels(), 3);
  EXPECT_EQ(images_->GetImage(rgba)->GetChannels(), 4);
  EXPECT_EQ(images_->GetImage(rgba)->GetPixelInt(1, 0), static_cast<int>(Rgba(10, 20, 30, 255)));
  EXPECT_STREQ(images_->GetImage(copy)->GetName(), L"source");
  // The copies carry the path too: the first by index is found.
  EXPECT_EQ(images_->FindImageByPath(L"/a/source.png"), rgb);
  EXPECT_EQ(images_->FindImageByPath(L"source"), -1);
}

TEST_F(ImageMgrTest, BuiltInTextures)
{
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    twImage* board = images_->GetBuiltInTexture(index);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(images_->GetBuiltInTexture(index), board);
    EXPECT_EQ(board->GetWidth(), 128 << index);
    EXPECT_EQ(board->GetHeight(), 128 << index);
    EXPECT_EQ(static_cast<uint32_t>(board->GetPixelInt(0, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(board->GetPixelInt(8, 0)), 0xFF000000u);
    EXPECT_EQ(static_cast<uint32_t>(board->GetPixelInt(0, 8)), 0xFF000000u);
    EXPECT_EQ(static_cast<uint32_t>(board->GetPixelInt(8, 8)), 0xFFFFFFFFu);
  }
  // The patterns live in the plug-in root's Texture folder; without them
  // the 128-pixel board stands in and nothing is kept under 4 or 5.
  EXPECT_EQ(images_->GetBuiltInTexture(4), images_->GetBuiltInTexture(0));
  EXPECT_EQ(images_->GetBuiltInTexture(5), images_->GetBuiltInTexture(0));
  std::filesystem::create_directories(host_.root() + "/Texture");
  for (const char* name : {"TestPatternNumber.tif", "TestPatternAZ.tif"})
    std::filesystem::copy_file(std::string(TW_TEXTURE_DIR) + "/" + name, host_.root() + "/Texture/" + name);
  twImage* numbers = images_->GetBuiltInTexture(4);
  twImage* letters = images_->GetBuiltInTexture(5);
  ASSERT_NE(numbers, nullptr);
  ASSERT_NE(letters, nullptr);
  if (numbers != images_->GetBuiltInTexture(0)) {
    // Read through the image-file layer: the patterns are 512 pixels.
    EXPECT_EQ(numbers->GetWidth(), 512);
    EXPECT_EQ(letters->GetWidth(), 512);
    EXPECT_NE(numbers, letters);
  }
  // Built-in textures are no objects of the manager.
  EXPECT_EQ(images_->GetNumObjects(), 0);

  const twVec3f* table = host_.app().GetColorLUT(0x80008);
  twImage* falseColour = images_->GetBuiltInTexture(6);
  if (table) {
    ASSERT_NE(falseColour, nullptr);
    EXPECT_EQ(falseColour->GetWidth(), 4096);
    EXPECT_EQ(falseColour->GetHeight(), 1);
    uint32_t word = 0;
    falseColour->GetPixelRGBA(&word, 4095, 0, false);
    EXPECT_EQ(word, Rgba(int(table[4095].x * 255), int(table[4095].y * 255), int(table[4095].z * 255), 255));
  } else {
    EXPECT_EQ(falseColour, nullptr);
  }
  EXPECT_EQ(images_->GetBuiltInTexture(7), nullptr);
  EXPECT_EQ(images_->GetBuiltInTexture(-1), nullptr);
}

TEST_F(ImageMgrTest, Rotation)
{
  // 3 x 2, word x + 100 y.
  struct Row {
    double degrees;
    int width, height;
    std::vector<int> words;  // row by row from row 0
  };
  const Row rows[] = {
      {180.0, 3, 2, {102, 101, 100, 2, 1, 0}},
      {-180.0, 3, 2, {102, 101, 100, 2, 1, 0}},
      // Counterclockwise with row 0 at the bottom: (x, y) -> (h-1-y, x).
      {90.0, 2, 3, {100, 0, 101, 1, 102, 2}},
      // (x, y) -> (y, w-1-x).
      {-90.0, 2, 3, {2, 102, 1, 101, 0, 100}},
      {45.0, 3, 2, {0, 1, 2, 100, 101, 102}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.degrees);
    const int id = Numbered(3, 2);
    EXPECT_EQ(images_->RotateImage(id, row.degrees), -1);
    twImage* image = images_->GetImage(id);
    ASSERT_EQ(image->GetWidth(), row.width);
    ASSERT_EQ(image->GetHeight(), row.height);
    std::vector<int> words;
    for (int y = 0; y < row.height; ++y)
      for (int x = 0; x < row.width; ++x)
        words.push_back(image->GetPixelInt(x, y));
    EXPECT_EQ(words, row.words);
  }
}

TEST_F(ImageMgrTest, ResizeTakesBlocksOrSamples)
{
  const int source = Numbered(8, 8);
  const int quarter = images_->ResizeImage(source, 2, 2);
  ASSERT_NE(quarter, -1);
  EXPECT_EQ(images_->GetImage(quarter)->GetPixelInt(1, 1), 404);
  EXPECT_EQ(images_->GetImage(quarter)->GetPixelInt(1, 0), 4);
  const int odd = images_->ResizeImage(source, 3, 3);
  ASSERT_NE(odd, -1);
  // Bilinear at (x / 3, y / 3) of the source's extent: x = 1 -> 7/3.
  EXPECT_EQ(images_->GetImage(odd)->GetPixelInt(1, 0), 2);
  EXPECT_EQ(images_->ResizeImage(source, 0, 3), -1);
}

TEST_F(ImageMgrTest, PasteKeepsInsideTheTarget)
{
  const int source = Numbered(3, 3);
  const int target = images_->CreateImage(4, 4, 4);
  images_->GetImage(target)->Fill(0);
  EXPECT_EQ(images_->PasteImage(true, source, target, 0, 0), -1);
  EXPECT_EQ(images_->GetImage(target)->GetPixelInt(0, 0), 0);
  images_->PasteImage(false, source, target, -2, 2);
  twImage* t = images_->GetImage(target);
  EXPECT_EQ(t->GetPixelInt(0, 2), 2);
  EXPECT_EQ(t->GetPixelInt(0, 3), 102);
  EXPECT_EQ(t->GetPixelInt(1, 2), 0);
  EXPECT_EQ(t->GetPixelInt(0, 1), 0);
}

TEST_F(ImageMgrTest, GammaOnFourChannelsOnly)
{
  const int id = images_->CreateImage(4, 1, 1);
  images_->GetImage(id)->SetPixelRGBA(0, 0, 64, 64, 64, 7);
  EXPECT_EQ(images_->ApplyGamma(id, 2.0f), id);
  EXPECT_EQ(images_->GetImage(id)->GetPixelInt(0, 0), static_cast<int>(Rgba(128, 128, 128, 7)));
  images_->GetImage(id)->SetFloatMode(true);
  EXPECT_EQ(images_->ApplyGamma(id, 2.0f), -1);
}

TEST_F(ImageMgrTest, SelectionTagsOneImageAtATime)
{
  host_.app().SetBooleanFlag(kTagFlag, true, false);
  std::vector<int> ids;
  for (int i = 0; i < 61; ++i)
    ids.push_back(images_->CreateImage(4, 1, 1));
  for (int i = 0; i < 61; ++i) {
    images_->SelectObject(ids[size_t(i)], true);
    ASSERT_EQ(images_->GetSelectionList()->size(), 1u);
    EXPECT_EQ(images_->GetSelectionList()->front(), ids[size_t(i)]);
    // Tags 1..60 each once; the 61st image finds none free.
    EXPECT_EQ(images_->GetImage(ids[size_t(i)])->GetTagNumber(), i < 60 ? i + 1 : -1);
    EXPECT_EQ(host_.app().GetLongFlag(kTagNumberFlag), i < 60 ? i + 1 : -1);
  }
  int selected = 0;
  for (int id : ids)
    selected += images_->GetImage(id)->IsSelected() ? 1 : 0;
  EXPECT_EQ(selected, 1);
  // An image keeps its tag when selected again; deleting a tagged image
  // frees its number.
  images_->SelectObject(ids[4], true);
  EXPECT_EQ(images_->GetImage(ids[4])->GetTagNumber(), 5);
  EXPECT_TRUE(images_->DeleteObject(ids[4], false));
  EXPECT_TRUE(images_->GetSelectionList()->empty());
  images_->SelectObject(ids[60], true);
  EXPECT_EQ(images_->GetImage(ids[60])->GetTagNumber(), 5);
  images_->ClearSelection();
  EXPECT_TRUE(images_->GetSelectionList()->empty());
  EXPECT_FALSE(images_->GetImage(ids[60])->IsSelected());
}

TEST_F(ImageMgrTest, UsersAndReplacement)
{
  const int a = Numbered(2, 2);
  const int b = Numbered(3, 3);
  images_->AddImageUser(a, 10);
  images_->AddImageUser(a, 11);
  EXPECT_EQ(images_->GetNumImageUsers(a), 2);
  images_->RemoveImageUser(a, 10);
  EXPECT_TRUE(images_->HasImage(a));
  images_->RemoveImageUser(a, 11);
  EXPECT_FALSE(images_->HasImage(a));

  // ReplaceImage: the source under both indices, the former target gone.
  const int target = Numbered(4, 4);
  EXPECT_EQ(images_->ReplaceImage(target, b), b);
  EXPECT_EQ(images_->GetImage(target), images_->GetImage(b));
  EXPECT_EQ(images_->GetImage(target)->GetWidth(), 3);
  DeletedEvents();
  // Both indices deleted: each goes, the image is destroyed once (the
  // sanitizer build sees a second destruction).
  EXPECT_TRUE(images_->DeleteObject(target, false));
  EXPECT_TRUE(images_->HasImage(b));
  EXPECT_EQ(images_->GetImage(b)->GetPixelInt(2, 2), 202);
  EXPECT_TRUE(images_->DeleteObject(b, false));
  EXPECT_FALSE(images_->HasImage(b));
  EXPECT_EQ(DeletedEvents(), (std::vector<int>{0x1C000000 | target, 0x1C000000 | b}));

  // Shared again, then the whole manager cleared: one destruction.
  const int c = Numbered(2, 2);
  const int d = Numbered(2, 2);
  images_->ReplaceImage(c, d);
  images_->Clear();
  EXPECT_EQ(images_->GetNumObjects(), 0);
  EXPECT_EQ(DeletedEvents().size(), 2u);
}

TEST_F(ImageMgrTest, ScratchImagesAreKeptPerKey)
{
  twImage* first = images_->GetScratchImage(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetWidth(), 320);
  EXPECT_EQ(first->GetHeight(), 240);
  EXPECT_EQ(first->GetChannels(), 4);
  EXPECT_EQ(images_->GetMonitorImage(1), first);
  EXPECT_NE(images_->GetScratchImage(2), first);
  EXPECT_NE(images_->GetScratchImage2(1), first);
  images_->Clear();
  EXPECT_EQ(images_->GetScratchImage(1), first);
}

// A texture name belongs to its view's context: the other view binds its
// own, a closed and reopened view gets a fresh one while the other keeps
// its texture, and an edit releases every view's texture.
TEST_F(ImageMgrTest, TexturesPerViewAndContext)
{
  OpenViews(2);
  const int id = images_->CreateImage(4, 4, 4);
  twImage* image = images_->GetImage(id);
  image->Fill(200);
  Use(0);
  ASSERT_TRUE(images_->BindImageTexture(0, id));
  const unsigned first0 = image->GetTexture(0);
  EXPECT_NE(first0, 0u);
  EXPECT_EQ(glIsTexture(first0), GL_TRUE);
  Use(1);
  ASSERT_TRUE(images_->BindImageTexture(1, id));
  const unsigned first1 = image->GetTexture(1);
  EXPECT_EQ(glIsTexture(first1), GL_TRUE);

  // View 0 closed and reopened: its old name is forgotten, a new texture
  // made in the new context; view 1's stays.
  ASSERT_TRUE(host_.display()->CloseDisplay(0));
  ASSERT_TRUE(host_.Open(0, nullptr, 0, -2));
  ASSERT_TRUE(host_.display()->OnResize(0, 32, 24));
  Use(0);
  ASSERT_TRUE(images_->BindImageTexture(0, id));
  const unsigned second0 = image->GetTexture(0);
  EXPECT_EQ(glIsTexture(second0), GL_TRUE);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), second0);
  Use(1);
  EXPECT_EQ(image->GetTexture(1), first1);
  EXPECT_EQ(glIsTexture(first1), GL_TRUE);

  // An edit releases both; each view deletes its own name at its timer.
  images_->ApplyGamma(id, 2.0f);
  host_.display()->OnTimer(1);
  Use(1);
  EXPECT_EQ(glIsTexture(first1), GL_FALSE);
  Use(0);
  EXPECT_EQ(glIsTexture(second0), GL_TRUE);
  host_.display()->OnTimer(0);
  Use(0);
  EXPECT_EQ(glIsTexture(second0), GL_FALSE);
}

TEST_F(ImageMgrTest, DepthPictureFollowsTheView)
{
  OpenViews(1);
  Use(0);
  twImage* depth = images_->GetViewDepthImage(0, 2);
  ASSERT_NE(depth, nullptr);
  EXPECT_TRUE(depth->IsFloatMode());
  EXPECT_EQ(depth->GetWidth(), 32);
  EXPECT_EQ(images_->GetViewDepthImage(-1, 2), depth);
  glClearDepth(0.25);
  glClear(GL_DEPTH_BUFFER_BIT);
  ASSERT_TRUE(depth->ReadDepthBuffer());
  EXPECT_NEAR(depth->GetPixelFloat(5, 5), 0.25f, 1e-4f);
  ASSERT_TRUE(host_.display()->OnResize(0, 16, 8));
  twImage* resized = images_->GetViewDepthImage(0, 2);
  ASSERT_NE(resized, nullptr);
  EXPECT_EQ(resized->GetWidth(), 16);
  EXPECT_EQ(images_->GetViewDepthImage(0, 7), nullptr);
}

// The view picture drawn back into the view, as pixels and as a textured
// quad (bool flag 0x10004).
TEST_F(ImageMgrTest, DrawViewImageShowsThePicture)
{
  OpenViews(1);
  for (bool quad : {false, true}) {
    SCOPED_TRACE(quad);
    host_.app().SetBooleanFlag(0x10004, quad, false);
    Use(0);
    ASSERT_EQ(images_->ClearViewImage(0, 3, 0), 0);
    twImage* picture = images_->GetViewImage(0, 3);
    ASSERT_NE(picture, nullptr);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x)
        picture->SetPixelRGBA(x, y, x < 16 ? 255 : 0, y < 12 ? 255 : 0, 0, 255);
    picture->ReleaseTextures(-1);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    images_->DrawViewImage(0, 3);
    glFinish();
    EXPECT_EQ(DisplayHost::ReadPixel(4, 4), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(DisplayHost::ReadPixel(28, 4), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(DisplayHost::ReadPixel(4, 20), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(DisplayHost::ReadPixel(28, 20), (std::array<int, 3>{0, 0, 0}));
  }
}

// The read-back sizes the image to the view with 4 channels.
TEST_F(ImageMgrTest, ReadColorBufferTakesTheViewsSize)
{
  OpenViews(1);
  Use(0);
  const int id = images_->CreateImage(3, 5, 5);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  twImage* image = images_->GetImage(id);
  ASSERT_TRUE(image->ReadColorBuffer(1));
  EXPECT_EQ(image->GetWidth(), 32);
  EXPECT_EQ(image->GetHeight(), 24);
  EXPECT_EQ(image->GetChannels(), 4);
  EXPECT_EQ(static_cast<uint32_t>(image->GetPixelInt(31, 23)), Rgba(0, 255, 0, 255));
}

// Explicit points per pixel of row 0 (none where absent), measured against
// the plane z = 0 with normal +z: the distance is -z.
class RowPicks : public twImagePickSource {
public:
  explicit RowPicks(std::map<int, float> zByColumn) : z_(std::move(zByColumn)) {}
  bool GetPickRecord(int x, int, ConstrainedPoint* out) override
  {
    const auto it = z_.find(x);
    if (it == z_.end())
      return false;
    *out = ConstrainedPoint::Explicit({0.0f, 0.0f, it->second});
    return true;
  }

private:
  std::map<int, float> z_;
};

class GroundPlane : public twImageSurface {
public:
  bool Evaluate(float, float, float point[3], float normal[3]) override
  {
    point[0] = point[1] = point[2] = 0.0f;
    normal[0] = normal[1] = 0.0f;
    normal[2] = 1.0f;
    return true;
  }
};

// The distance map: |d| up to |minimum| is 0, from |maximum| on 1, between
// a ramp, negatives mirrored (then held to black as grey); a pixel without
// a point is 0 whatever the range.
TEST_F(ImageMgrTest, SurfaceDistanceMapRangesTheDistances)
{
  const int id = images_->CreateImage(4, 5, 1);
  twImage* image = images_->GetImage(id);
  image->Fill(77);
  // Distances 1, 3, 2.75, -2.5 and none: minimum -2.5, maximum 3.
  RowPicks picks({{0, -1.0f}, {1, -3.0f}, {2, -2.75f}, {3, 2.5f}});
  GroundPlane plane;
  image->BuildSurfaceDistanceMap(&picks, &plane, 3, 0, 100);
  EXPECT_FALSE(image->IsFloatMode());
  const int grey[] = {0, 255, 127, 0, 0};
  for (int x = 0; x < 5; ++x) {
    uint32_t word = 0;
    image->GetPixelRGBA(&word, x, 0, false);
    EXPECT_EQ(word, Rgba(grey[x], grey[x], grey[x], 255)) << x;
  }
  // Other modes change nothing.
  image->Fill(77);
  image->BuildSurfaceDistanceMap(&picks, &plane, 2, 0, 100);
  EXPECT_EQ(image->GetPixelInt(0, 0), 0x4D4D4D4D);
}

}  // namespace image_mgr_test
