#pragma once
// Numbers that more than one shader or functor of the render module reads
// the same way: point-set attributes beyond the ones every module shares
// (twAttributeIds.h), a value of the colour mode, the ids of the clouds'
// own clip boxes, and how the picking shaders split a pick number.

namespace twRenderCode {

// Point-set attributes.
inline constexpr int kSecondPositions = 28;  // twVec3f: the positions of geometry source 1
inline constexpr int kPointValues = 86;      // int16: a scanned point's value, for the threshold clips
// int16 pairs: a scanned point's place in its scan grid, in either
// attribute; 40 is looked for first.
inline constexpr int kGridOfPoints = 40;
inline constexpr int kGrid = 39;

// The colour mode (twViewFlag::kMeshColourMode) that draws every object in
// its own colour of the default colour table, as the result view of the
// alignment shows them.
inline constexpr int kPerObjectColours = 38;

// The analytic box with this id plus a cloud's object index is the cloud's
// own clip box.
inline constexpr int kOwnBoxBase = 0x250000;

// The bits of a pick number that the picture of the first drawing keeps,
// and those (bits 24-30) that the red byte of the second drawing holds:
// numbers stay positive.
inline constexpr int kPickLowMask = 0xFFFFFF;
inline constexpr int kPickHighMask = 127;

}  // namespace twRenderCode
