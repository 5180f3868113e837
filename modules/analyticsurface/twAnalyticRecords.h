#pragma once
// The analytic section of the model file.  The section head (tag 0xA0000,
// the size of the section, 0) is followed by one 168-byte record per saved
// primitive: the 12-byte head, the int32 index under which the manager
// keeps the object, then the frame (origin, normal, u, v as three float64
// each; umin, umax, vmin, vmax, wmin, wmax as float64; the u, v and w
// symmetric flags as bytes; five zero bytes).  Planes are 0xA0101,
// cylinders 0xA0200.  Older files hold 0xA0100 planes: the index and a
// 120-byte body whose extents are float32 and whose normal is rebuilt from
// the axes.
//
// The section's records are read until a tag that is not one of them:
// the reader is left on that head for the document reader, which ends the
// document at a tag that belongs to no manager, so a stray record tag at
// the top level never reaches here.  A record that cannot be trusted (cut
// short, or a 0xA0101 whose size is not 168) makes nothing and fails the
// read.  Legacy and cylinder records are read by their fixed layouts, as
// files holding them always were: their size words are not consulted.

#include <cstdint>

class twApp;
class twAnalyticSurfaceMgr;
class twChunkReader;
class twChunkWriter;

class twAnalyticRecords {
public:
  static constexpr uint32_t kTagSection = 0xA0000;
  static constexpr uint32_t kTagLegacyPlane = 0xA0100;
  static constexpr uint32_t kTagPlane = 0xA0101;
  static constexpr uint32_t kTagCylinder = 0xA0200;
  static constexpr uint32_t kTagEnd = 1;
  static constexpr uint32_t kRecordSize = 168;
  static constexpr uint32_t kFrameBytes = 152;
  static constexpr uint32_t kLegacyBodyBytes = 120;

  // The section of every plane and cylinder in ascending index order;
  // nothing at all for a manager without objects.
  static bool WriteSection(twChunkWriter& out, twAnalyticSurfaceMgr& manager);
  // Section heads and records from the reader's position on, into the
  // manager under their indices (each replacing what the index held).
  // True at the end of the data, at the end marker (left for the caller)
  // and at any other tag (left for the caller).
  static bool ReadSection(twChunkReader& in, twApp* app, twAnalyticSurfaceMgr& manager);
};
