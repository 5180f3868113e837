#pragma once
// A corner of a triangle drawn into a map in UV space.  Callers place UV
// (u, v) at x = width * u - 0.5, y = height * v - 0.5, so that pixel (i, j)
// is sampled at its centre.  Everything past x, y is interpolated affinely
// over the triangle.

struct twRasterVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;  // carried along, read by no pixel mode
  float w = 0.0f;  // weight or value
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;  // 0..255
  float s = 0.0f;
  float t = 0.0f;
};
