#pragma once
// Colour conversions shared by the kernel and the plug-ins: hue in degrees
// (0 <= hue < 360), saturation and value in 0..1.  A colour without a hue
// (black, and every grey where the three channels are equal) reports hue -1,
// so a hue comparison can never match it by accident.

#include "twAttributeTypes.h"

// r, g, b in 0..1.
void RGBToHSV(float r, float g, float b, float* hue, float* saturation, float* value);

// The way back, r, g, b in 0..1 for saturation and value in 0..1.  A hue
// outside 0..360 (the "no hue" -1 included) lands in the last sector;
// saturation 0 gives the grey (value, value, value) whatever the hue.
void HsvToRgb(float hue, float saturation, float value, float* r, float* g, float* b);

// Hue of a stored byte colour (red, green, blue scaled by 1/255), -1 when it
// has none.  The alpha byte is ignored.
float ColourHue(const TData32& colour);

// Distance of two hues on the colour circle (359 and 1 degrees are 2 apart);
// +infinity when either has no hue, so "closer than" tests reject it.
float HueDistance(float a, float b);
