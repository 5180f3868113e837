#pragma once
// The pixel-format decision of the context creators, apart from any GL: it
// sees formats only as twGLFormat values, so tests drive it with made-up
// lists.
//
// Candidates are offered one at a time and the choice only moves towards
// more depth or more alpha at the same colour depth, or from a first
// choice below 24 colour bits up to 24 bits; ties keep the earlier
// choice, so the order in which a scan offers formats decides among
// equals.  Every 24-bit candidate with at least 24 depth bits is also
// remembered as a fallback for when the window refuses the choice.
// Colour bits here are red + green + blue, alpha apart.

#include "twGLContext.h"

#include <map>
#include <vector>

class twGLFormatChooser {
public:
  // Drawable, RGBA and OpenGL-capable on the target: a window needs a
  // double-buffered window format, an offscreen target a pbuffer format.
  static bool IsBaseCandidate(const twGLFormat& format, bool offscreen);
  // Software-rendered (generic or generic accelerated).
  static bool IsGeneric(const twGLFormat& format);
  static int ColorBits(const twGLFormat& format);

  void Offer(const twGLFormat& format);

  // Formats are given in index order (1..N), as twGLListFormats lists them.
  // The hardware scan runs only while nothing is chosen: accelerated
  // formats without overlay planes from the last index down, then
  // accelerated ones with them from the first index up, then generic ones
  // from the last index down; each pass runs only while the earlier ones
  // chose nothing.
  void ScanHardware(const std::vector<twGLFormat>& formats, bool offscreen);
  // One pass over the generic formats from the last index down, even when
  // accelerated formats exist.
  void ScanSoftware(const std::vector<twGLFormat>& formats, bool offscreen);

  // Fixes the choice to a format given by number (no fallbacks recorded).
  void Choose(const twGLFormat& format);

  bool HasChoice() const { return chosen_index_ != -1; }
  int ChosenIndex() const { return chosen_index_; }
  const twGLFormat& Chosen() const { return chosen_; }
  int ChosenColorBits() const { return chosen_color_bits_; }
  int ChosenDepthBits() const { return chosen_depth_bits_; }
  int ChosenAlphaBits() const { return chosen_alpha_bits_; }

  // 24 colour bits with at least 32 depth bits, and with 24 to 31.
  const std::map<int, twGLFormat>& DeepFallbacks() const { return deep_; }
  const std::map<int, twGLFormat>& ShallowFallbacks() const { return shallow_; }
  // The order in which a refused choice is replaced: every deep fallback,
  // then every shallow one, each in ascending index order.
  std::vector<int> FallbackOrder() const;

private:
  void Take(const twGLFormat& format);

  int chosen_index_ = -1;
  twGLFormat chosen_{};
  int chosen_color_bits_ = 0;
  int chosen_depth_bits_ = 0;
  int chosen_alpha_bits_ = 0;
  std::map<int, twGLFormat> deep_;
  std::map<int, twGLFormat> shallow_;
};
