#pragma once
// The analytic primitives the interactive tools keep for themselves in the
// analytic-surface manager: the plane, cylinder, sphere and box that the
// plane, widget and projection tools show and edit, under the ids the tool
// flags name (long flags 0x27000, 0x27004, 0x27006, 0x27008) and the fixed
// ids of the tools (0x100000 the base plane of the brushes, 0x130000 and
// 0x130001 the planes of the displays, 0x150000 + n and 0x160000 + n the
// planes and 0x450000 + n the cylinders of the projection layers).  They
// are the tools' instruments, not the user's model: an export neither
// counts them as what the scene holds nor reports them as left out.

#include <array>

class twApp;

class twToolPrimitives {
public:
  // The ids the tool flags name now (the edited plane, cylinder, sphere and
  // clipping primitive); zeros without an app.
  static std::array<int, 4> NamedByFlags(twApp* app);
  // Whether the primitive under `index` is a tool's own (a null app knows
  // only the fixed ids).
  static bool Owns(twApp* app, int index);
};
