#pragma once
// Analytic sections built field by field, little-endian, from the record
// layouts themselves, so that the writer and reader under test are checked
// against bytes they did not make.
//
//   AnalyticBytes file;
//   file.Section(12 + 168).Record(0xA0101, 3, plane);

#include "twPlane3d.h"

#include <cstdint>
#include <cstring>
#include <vector>

class AnalyticBytes {
public:
  std::vector<uint8_t> bytes;

  AnalyticBytes& U8(uint8_t v) { return Put(&v, 1); }
  AnalyticBytes& U32(uint32_t v) { return Put(&v, 4); }
  AnalyticBytes& I32(int32_t v) { return Put(&v, 4); }
  AnalyticBytes& F32(float v) { return Put(&v, 4); }
  AnalyticBytes& F64(double v) { return Put(&v, 8); }
  AnalyticBytes& Zeros(size_t n)
  {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  AnalyticBytes& Vec(const twVec3d& v) { return F64(v.x).F64(v.y).F64(v.z); }
  AnalyticBytes& Append(const std::vector<uint8_t>& more)
  {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }

  AnalyticBytes& Head(uint32_t tag, uint32_t size) { return U32(tag).U32(size).U32(0); }
  AnalyticBytes& Section(uint32_t size) { return Head(0xA0000, size); }
  // The 152-byte frame body: origin, normal, u, v, the six extents, the
  // three flags and five bytes of padding.
  AnalyticBytes& Frame(const twPlane3d& p)
  {
    Vec(p.origin).Vec(p.normal).Vec(p.uAxis).Vec(p.vAxis);
    F64(p.umin).F64(p.umax).F64(p.vmin).F64(p.vmax).F64(p.wmin).F64(p.wmax);
    return U8(p.symmetricU).U8(p.symmetricV).U8(p.symmetricW).Zeros(5);
  }
  AnalyticBytes& Record(uint32_t tag, int32_t index, const twPlane3d& frame, uint32_t size = 168)
  {
    return Head(tag, size).I32(index).Frame(frame);
  }
  // The older plane record: origin, a normal that is not read, u, v, the
  // two flags, two bytes, the float extents umin, umax, vmin, vmax and four
  // bytes.  Its size word is whatever the caller gives.
  struct Legacy {
    twVec3d origin, normal, u, v;
    bool symmetricU = false, symmetricV = false;
    float umin = -1, umax = 1, vmin = -1, vmax = 1;
  };
  AnalyticBytes& LegacyRecord(int32_t index, const Legacy& l, uint32_t size = 136)
  {
    Head(0xA0100, size).I32(index).Vec(l.origin).Vec(l.normal).Vec(l.u).Vec(l.v);
    U8(l.symmetricU).U8(l.symmetricV).Zeros(2);
    return F32(l.umin).F32(l.umax).F32(l.vmin).F32(l.vmax).Zeros(4);
  }

private:
  AnalyticBytes& Put(const void* data, size_t size)
  {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
    return *this;
  }
};
