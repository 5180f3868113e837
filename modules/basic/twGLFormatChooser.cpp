/*
 * Picks one pixel format from a list and remembers substitutes for it. The two scans filter the
 * formats and pass the survivors to Offer, which compares them with the current choice and
 * replaces it through Take. The choice and both fallback maps persist between calls, so an earlier
 * scan limits what a later one can still change.
 */
#include "twGLFormatChooser.h"

bool twGLFormatChooser::IsBaseCandidate(const twGLFormat& format, bool offscreen)
{
  if (!format.supportOpenGL || !format.rgba)
    return false;
  return offscreen ? format.drawToBitmap : format.drawToWindow && format.doubleBuffer;
}

bool twGLFormatChooser::IsGeneric(const twGLFormat& format) { return format.generic || format.genericAccelerated; }

int twGLFormatChooser::ColorBits(const twGLFormat& format)
{
  return format.redBits + format.greenBits + format.blueBits;
}

void twGLFormatChooser::Take(const twGLFormat& format)
{
  chosen_index_ = format.index;
  chosen_ = format;
  chosen_color_bits_ = ColorBits(format);
  chosen_depth_bits_ = format.depthBits;
  chosen_alpha_bits_ = format.alphaBits;
}

void twGLFormatChooser::Offer(const twGLFormat& format)
{
  const int color = ColorBits(format);
  const int depth = format.depthBits;
  // A choice of 16 colour bits and 32 depth bits yields to 24 and 16, because colour outranks
  // depth, but not to 24 and 8. A first choice of 30 colour bits stays against 24.
  if (!HasChoice()) {
    Take(format);
  } else if (color > chosen_color_bits_) {
    // Upwards only to 24 bits, and never to a format whose depth buffer
    // is too shallow to draw a scene with.
    if (color <= 24 && depth > 8)
      Take(format);
  } else if (color == chosen_color_bits_) {
    if (depth > chosen_depth_bits_ || (depth == chosen_depth_bits_ && format.alphaBits > chosen_alpha_bits_))
      Take(format);
  }

  // Runs whether or not the format was taken, so the choice itself can be among the fallbacks.
  if (color == 24) {
    if (depth >= 32)
      deep_[format.index] = format;
    else if (depth >= 24)
      shallow_[format.index] = format;
  }
}

void twGLFormatChooser::ScanHardware(const std::vector<twGLFormat>& formats, bool offscreen)
{
  if (HasChoice())
    return;
  for (auto it = formats.rbegin(); it != formats.rend(); ++it)
    if (IsBaseCandidate(*it, offscreen) && !IsGeneric(*it) && it->overlayPlanes == 0 && it->underlayPlanes == 0)
      Offer(*it);
  if (HasChoice())
    return;
  for (const twGLFormat& format : formats)
    if (IsBaseCandidate(format, offscreen) && !IsGeneric(format))
      Offer(format);
  if (HasChoice())
    return;
  ScanSoftware(formats, offscreen);
}

void twGLFormatChooser::ScanSoftware(const std::vector<twGLFormat>& formats, bool offscreen)
{
  // There is no HasChoice guard here: a generic format replaces an existing choice when it beats
  // it in Offer.
  for (auto it = formats.rbegin(); it != formats.rend(); ++it)
    if (IsBaseCandidate(*it, offscreen) && IsGeneric(*it))
      Offer(*it);
}

void twGLFormatChooser::Choose(const twGLFormat& format) { Take(format); }

std::vector<int> twGLFormatChooser::FallbackOrder() const
{
  std::vector<int> order;
  order.reserve(deep_.size() + shallow_.size());
  for (const auto& [index, format] : deep_)
    order.push_back(index);
  for (const auto& [index, format] : shallow_)
    order.push_back(index);
  return order;
}
