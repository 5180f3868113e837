/*
 * Draws the flat overlays on top of a rendered frame and then ends the frame. Draw packs the
 * application, display, image manager and view size into one SwapFrame, and the overlay functions
 * read it together with the application's flags to decide whether and where they draw. An optional
 * capture of the picture comes first, then the panels, thumbnail, monitor images and legend share
 * one twOverlay2D, and the frame is finished after that object is gone. Nothing is kept here
 * between calls: the content comes from flags, images and the record passed in.
 */
#include "twFrameSwapShader.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twFrontBuffer.h"
#include "twImage.h"
#include "twOverlay2D.h"
#include "twShaderDataFrameSwap.h"

#include <GL/gl.h>

#include <charconv>
#include <string>

namespace {

constexpr int kLeftPanelFlag = 0x10158;
constexpr int kRightPanelFlag = 0x10159;
constexpr int kLeftLinesFlag = 0x50000;
constexpr int kRightLinesFlag = 0x51000;
constexpr int kPanelLines = 10;
constexpr int kThumbnailFlag = 0x20074;
constexpr int kMonitorShownFlag = 0x1015C;   // + k
constexpr int kMonitorViewFlag = 0x20000;    // + k
constexpr int kMonitorPixelsFlag = 0x10172;  // + k
constexpr int kLegendFlag = 0x19009;
constexpr int kLegendMinFlag = 0x4B00A, kLegendMaxFlag = 0x4B00B;
constexpr int kLegendMeanFlag = 0x4B00C, kLegendStdFlag = 0x4B00D;
constexpr int kLegendTexture = 6;

// Built once per Draw, so that the overlays of one frame are laid out against the same view size.
// The size is held as float because the layout arithmetic is done in float.
struct SwapFrame {
  twApp* app;
  twDisplayMgr* display;
  tw2DImageMgr* images;  // null without the image module
  float width, height;
};

void White() { glColor4f(1.0f, 1.0f, 1.0f, 1.0f); }

// Lines are placed by their flag's index, so an unset flag leaves a gap;
// the box is sized by the number of lines that are set.
void DrawPanel(const SwapFrame& f, twOverlay2D& overlay, int firstFlag, float textX, float boxLeft, float boxRight,
               float outlineLeft, float outlineRight)
{
  int count = 0;
  for (int j = 0; j < kPanelLines; ++j)
    count += f.app->GetStringFlag(firstFlag + j) != nullptr;
  if (count == 0)
    return;
  overlay.Start();
  const float top = f.height;
  // The first line sits 25 below the top and each further one 15 lower. With a height of 600 and
  // three lines set, bottom is 545, the text goes to 575, 560 and 545, and the black box spans 543
  // to 587.
  const float bottom = top - 25.0f - (count - 1) * 15.0f;
  glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
  twOverlay2D::FillRect2D(boxLeft, bottom - 2.0f, boxRight, top - 13.0f);
  White();
  // A line's index may exceed the count (a gap above it); the ten flags
  // are the panel's, the id after them belongs to something else.
  for (int j = 0; j <= count && j < kPanelLines; ++j)
    if (const wchar_t* line = f.app->GetStringFlag(firstFlag + j))
      twOverlay2D::DrawText2D(twOverlay2D::FontBytes(line), textX, top - 25.0f - 15.0f * j);
  twOverlay2D::OutlineRect2D(outlineLeft, bottom - 5.0f, outlineRight, top - 10.0f);
}

void DrawTextPanels(const SwapFrame& f, twOverlay2D& overlay)
{
  const float w = f.width;
  // The right panel is placed from the view's width and the left one from x = 0, so both keep
  // their width when the view is resized.
  if (f.app->GetBooleanFlag(kRightPanelFlag))
    DrawPanel(f, overlay, kRightLinesFlag, w - 200.0f, w - 202.0f, w - 13.0f, w - 205.0f, w - 10.0f);
  if (f.app->GetBooleanFlag(kLeftPanelFlag))
    DrawPanel(f, overlay, kLeftLinesFlag, 15.0f, 13.0f, 192.0f, 10.0f, 195.0f);
}

// Pixels are drawn by the image's own layout: RGB or RGBA rows.
bool DrawPixels(twImage& image)
{
  const int channels = image.GetNumChannels();
  const unsigned char* pixels = image.GetPixels();
  if ((channels != 3 && channels != 4) || !pixels || image.GetWidth() <= 0 || image.GetHeight() <= 0)
    return false;
  // Rows are read without padding. Under GL's default alignment of 4, an RGB image 5 pixels wide
  // would be read as 16 bytes a row instead of 15, and the picture would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glDrawPixels(image.GetWidth(), image.GetHeight(), channels == 3 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return true;
}

void DrawImageThumbnail(const SwapFrame& f, twOverlay2D& overlay)
{
  const int id = f.app->GetLongFlag(kThumbnailFlag);
  // -1 means that no thumbnail is selected; an id the manager has no image for ends just as
  // quietly below.
  if (id == -1 || !f.images)
    return;
  twImage* image = f.images->GetImage(id);
  if (!image)
    return;
  overlay.Start();
  White();
  const auto iw = static_cast<float>(image->GetWidth()), ih = static_cast<float>(image->GetHeight());
  // The frame lies one pixel outside the picture on the left and bottom. For a 100-pixel-wide
  // image in a view 800 wide it runs from x = 694 to 795, while the pixels start at 695.
  twOverlay2D::OutlineRect2D(f.width - iw - 6.0f, 5.0f, f.width - 5.0f, ih + 6.0f);
  glRasterPos2f(f.width - iw - 5.0f, 6.0f);
  DrawPixels(*image);
}

void DrawMonitorImage(const SwapFrame& f, twOverlay2D& overlay, int k)
{
  // The flags of monitor image k are found by adding k to each base, and the image appears in just
  // the one view whose number its view flag holds.
  if (!f.app->GetBooleanFlag(kMonitorShownFlag + k) || f.display->GetActiveView() != f.app->GetLongFlag(kMonitorViewFlag + k))
    return;
  overlay.Start();
  White();
  twImage* image = f.images ? f.images->GetMonitorImage(k) : nullptr;
  if (!image)
    return;
  const int iw = image->GetWidth(), ih = image->GetHeight();
  // Centres the image, dropping any half pixel. A 320-pixel image in a view 800 wide gives x0 =
  // 240, an outline from 240 to 561 and pixels from 241, which leaves the outline visible around
  // them.
  const int x0 = static_cast<int>((f.width - iw) / 2.0f);
  const int y0 = static_cast<int>((f.height - ih) / 2.0f);
  twOverlay2D::OutlineRect2D(static_cast<float>(x0), static_cast<float>(y0), f.width - x0 + 1.0f,
                             static_cast<float>(y0 + ih + 1));
  twOverlay2D::DrawText2D("monitor", f.width / 2.0f - 3.0f, 5.0f);
  if (f.app->GetBooleanFlag(kMonitorPixelsFlag + k)) {
    glRasterPos2f(x0 + 1.0f, y0 + 1.0f);
    DrawPixels(*image);
  }
}

// "%1.4e" without the locale: the host may have set a decimal comma.
std::string Scientific(const char* label, float value)
{
  // Four decimals and an exponent need far fewer than 32 characters, so the conversion cannot run
  // out of room. 1234.5 with the label "mean:" becomes "mean:1.2345e+03".
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, static_cast<double>(value),
                                    std::chars_format::scientific, 4);
  return std::string(label) + std::string(digits, result.ptr);
}

void DrawColorLegend(const SwapFrame& f, twOverlay2D& overlay)
{
  if (!f.app->GetBooleanFlag(kLegendFlag))
    return;
  overlay.Start();
  const float mean = f.app->GetFloatFlag(kLegendMeanFlag), deviation = f.app->GetFloatFlag(kLegendStdFlag);
  const float low = f.app->GetFloatFlag(kLegendMinFlag), high = f.app->GetFloatFlag(kLegendMaxFlag);
  // Written as a negated comparison so that a NaN limit is turned away along with an empty or
  // reversed range. The scale further down divides by this difference.
  if (!(high - low > 0.0f))
    return;
  const float w = f.width, h = f.height;
  // Without an image manager or the texture the bar is still drawn, as a plain quad with the same
  // ticks and labels.
  const bool textured = f.images && f.images->BindBuiltInTexture(f.display->GetActiveView(), kLegendTexture);
  if (textured)
    glEnable(GL_TEXTURE_2D);
  // The first texture coordinate runs up the bar, 0 at the bottom for the minimum and 1 at the top
  // for the maximum, matching the value scale of the ticks.
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(w - 140.0f, 30.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(w - 120.0f, 30.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(w - 120.0f, h - 30.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(w - 140.0f, h - 30.0f);
  glEnd();
  if (textured)
    glDisable(GL_TEXTURE_2D);
  glLineWidth(1.0f);
  // Maps a value to a height on the bar, which leaves 30 free at both ends. With h = 660 and a
  // range of 0 to 10 the scale is 60, so a mean of 4 lands at 270 and a deviation of 1 puts the
  // other ticks at 210 and 330.
  const float scale = (h - 60.0f) / (high - low);
  const float atMean = (mean - low) * scale + 30.0f;
  const float below = (mean - deviation - low) * scale + 30.0f;
  const float above = (mean + deviation - low) * scale + 30.0f;
  glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
  glBegin(GL_LINES);
  for (const float y : {atMean, below, above}) {
    glVertex2f(w - 140.0f, y);
    glVertex2f(w - 120.0f, y);
  }
  glEnd();
  White();
  twOverlay2D::DrawText2D(Scientific("mean:", mean), w - 115.0f, atMean - 2.0f);
  // Both deviation labels print the deviation itself, not the value at their tick; the tick's
  // position shows mean minus or plus deviation.
  twOverlay2D::DrawText2D(Scientific("-std:", deviation), w - 115.0f, below - 2.0f);
  twOverlay2D::DrawText2D(Scientific("+std:", deviation), w - 115.0f, above - 2.0f);
  twOverlay2D::DrawText2D(Scientific("min:", low), w - 115.0f, 28.0f);
  twOverlay2D::DrawText2D(Scientific("max:", high), w - 115.0f, h - 32.0f);
}

}  // namespace

void twFrameSwapShader::Draw(twShaderData* data, int)
{
  twDisplayMgr* display = GetDisplayMgr();
  if (!app_ || !display)
    return;
  // A null record or one of another type gives null here; the frame is then not captured, but its
  // buffers are still swapped.
  auto* record = dynamic_cast<twShaderDataFrameSwap*>(data);
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  const SwapFrame frame{app_, display, database ? database->Get2DImageMgr() : nullptr,
                    static_cast<float>(display->GetActiveViewWidth()),
                    static_cast<float>(display->GetActiveViewHeight())};

  // The layer is captured before any overlay lands on the picture.
  if (record && record->useImage && frame.images)
    frame.images->CaptureViewImage(-1, record->imageLayer, record->imageArg);

  {
    // The inner block ends the overlay object's life before the frame is finished, so whatever its
    // destructor does happens ahead of the swap.
    twOverlay2D overlay(display);
    DrawTextPanels(frame, overlay);
    DrawImageThumbnail(frame, overlay);
    DrawMonitorImage(frame, overlay, 1);
    DrawMonitorImage(frame, overlay, 2);
    DrawColorLegend(frame, overlay);
  }

  // Overlays drawn before the next frame start from this one.
  twFrontBuffer::FinishFrame(display, !record || record->swapBuffers);
  // Waits until GL has carried out all commands issued so far, so the pass returns with the
  // frame's drawing complete.
  glFinish();
  // Reads and drops one pending error flag, so that a later error check does not take it for its
  // own.
  glGetError();
}
