#pragma once
// Element types of attribute arrays that are not plain numbers or vectors.
// Their sizes are the bytes an element occupies in an array and in model
// files, so each one is asserted.  The remaining element types are char
// (signed on this target), unsigned char, short, unsigned short, int32_t,
// uint32_t, float, int64_t, twVec2f, twVec3f and ConstrainedPoint.

#include "ConstrainedPoint.h"

#include <cstdint>

// Eight flag bits of an element (element flags, user flags).  A type of its
// own so that flag arrays are told apart from unsigned-byte arrays.
struct Flag8 {
  uint8_t bits = 0;
};
static_assert(sizeof(Flag8) == 1);

// Four bytes read either as one word or byte by byte.  Colours are stored as
// red, green, blue, alpha in that byte order, so on this little-endian target
// red is the low byte of the word.
union TData32 {
  struct Rgba {
    uint8_t r, g, b, a;
  };
  uint32_t word = 0;
  Rgba rgba;
};
static_assert(sizeof(TData32) == 4);

// A surface point with three more words: integers of its owner's choosing,
// or the point's position (the surface-point searches take candidates so).
struct ConstrainedPointEx {
  ConstrainedPoint point;
  union {
    int32_t extra[3] = {0, 0, 0};
    float position[3];
  };
};
static_assert(sizeof(ConstrainedPointEx) == 32);

// An error quadric in double precision: the ten coefficients of a symmetric
// 4×4 matrix behind a 32-bit value.  The four bytes after the value are a
// named field so that a default quadric is zero in every byte it writes.
struct twQuadric3d {
  int32_t value = 0;
  uint32_t reserved = 0;
  double q[10] = {};
};
static_assert(sizeof(twQuadric3d) == 88);

// Three signed / unsigned 32-bit integers (faces keep vertex-index triples).
struct twLong3 {
  int32_t v[3] = {0, 0, 0};

  int32_t& operator[](int k) { return v[k]; }
  int32_t operator[](int k) const { return v[k]; }
};
static_assert(sizeof(twLong3) == 12);

struct twULong3 {
  uint32_t v[3] = {0, 0, 0};

  uint32_t& operator[](int k) { return v[k]; }
  uint32_t operator[](int k) const { return v[k]; }
};
static_assert(sizeof(twULong3) == 12);
