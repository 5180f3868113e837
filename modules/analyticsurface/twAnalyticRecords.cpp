/*
 * Saves planes and cylinders as tagged records and rebuilds them on load. Writing walks the
 * manager by index and copies each frame out; reading takes one tag at a time, fills a local frame
 * and only then creates an object and hands it to the manager. The reader's position is part of
 * the contract: on a foreign tag it is set back to where that tag began, while after a failed read
 * it stays wherever reading stopped.
 */
#include "twAnalyticRecords.h"

#include "twAnalyticCylinder.h"
#include "twAnalyticCylinderImpl.h"
#include "twAnalyticPlane.h"
#include "twAnalyticPlaneImpl.h"
#include "twAnalyticSurfaceMgr.h"
#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twCylinder3d.h"
#include "twPlane3d.h"
#include "twTypeCodes.h"

namespace {

bool WriteVec(twChunkWriter& out, const twVec3d& v) { return out.F64(v.x) && out.F64(v.y) && out.F64(v.z); }

bool ReadVec(twChunkReader& in, twVec3d& v) { return in.F64(v.x) && in.F64(v.y) && in.F64(v.z); }

// The layout adds up to kRecordSize: a 12-byte head, 4 for the index, 96 for four vectors, 48 for
// six extents, and 3 flag bytes with 5 of padding make 168. Adding or reordering a field here
// needs the same change in ReadFrame, and a new size breaks the check in ReadSection.
bool WriteRecord(twChunkWriter& out, uint32_t tag, int index, const twPlane3d& frame)
{
  const uint64_t start = out.BeginChunk(tag);
  out.I32(index);
  WriteVec(out, frame.origin);
  WriteVec(out, frame.normal);
  WriteVec(out, frame.uAxis);
  WriteVec(out, frame.vAxis);
  for (double extent : {frame.umin, frame.umax, frame.vmin, frame.vmax, frame.wmin, frame.wmax})
    out.F64(extent);
  out.U8(frame.symmetricU ? 1 : 0);
  out.U8(frame.symmetricV ? 1 : 0);
  out.U8(frame.symmetricW ? 1 : 0);
  out.Zeros(5);
  return out.EndChunk(start);
}

// Vectors and extents are read straight into the frame, so a failure leaves it partly filled;
// ReadSection then returns without using it.
bool ReadFrame(twChunkReader& in, twPlane3d& frame)
{
  uint8_t flags[3] = {};
  uint8_t padding[5];
  if (!ReadVec(in, frame.origin) || !ReadVec(in, frame.normal) || !ReadVec(in, frame.uAxis) ||
      !ReadVec(in, frame.vAxis))
    return false;
  for (double* extent : {&frame.umin, &frame.umax, &frame.vmin, &frame.vmax, &frame.wmin, &frame.wmax})
    if (!in.F64(*extent))
      return false;
  if (!in.Bytes(flags, 3) || !in.Bytes(padding, 5))
    return false;
  frame.symmetricU = flags[0] != 0;
  frame.symmetricV = flags[1] != 0;
  frame.symmetricW = flags[2] != 0;
  return true;
}

// The body is 96 bytes of vectors, 2 flags, 2 skipped, 16 of float extents and 4 skipped, 120 in
// all. Values wait in locals until the last skip succeeds, so a cut record leaves the frame as it
// was. No w extents or w flag are read.
bool ReadLegacyFrame(twChunkReader& in, twPlane3d& frame)
{
  twVec3d origin, ignoredNormal, u, v;
  uint8_t symmetric[2] = {};
  float extents[4] = {};  // umin, umax, vmin, vmax
  if (!ReadVec(in, origin) || !ReadVec(in, ignoredNormal) || !ReadVec(in, u) || !ReadVec(in, v) ||
      !in.Bytes(symmetric, 2) || !in.Skip(2))
    return false;
  for (float& extent : extents)
    if (!in.F32(extent))
      return false;
  if (!in.Skip(4))
    return false;
  frame.origin = origin;
  frame.SetAxes(u, v);
  // The flags go first: set after the extents, a symmetric flag would
  // mirror umin over the umax just read.
  frame.SetSymmetric(twPlane3d::kHandleSymmetricU, symmetric[0] != 0);
  frame.SetSymmetric(twPlane3d::kHandleSymmetricV, symmetric[1] != 0);
  frame.SetHandleValue(twPlane3d::kHandleUMax, extents[1]);
  frame.SetHandleValue(twPlane3d::kHandleUMin, extents[0]);
  frame.SetHandleValue(twPlane3d::kHandleVMax, extents[3]);
  frame.SetHandleValue(twPlane3d::kHandleVMin, extents[2]);
  return true;
}

// SetObject takes the new plane over and displaces what the index held. This path bypasses the
// manager's GetPlane, so the name and the creation post made there do not happen here.
void AddPlane(twApp* app, twAnalyticSurfaceMgr& manager, int index, const twPlane3d& frame)
{
  auto* plane = new twAnalyticPlaneImpl(app, twTypeCode::kAnalyticSurfaces, twTypeCode::kAnalyticSurfaces);
  plane->SetPlane3d(frame);
  manager.SetObject(index, static_cast<twAnalyticObject*>(plane));
}

void AddCylinder(twApp* app, twAnalyticSurfaceMgr& manager, int index, const twPlane3d& frame)
{
  auto* cylinder = new twAnalyticCylinderImpl(app, twTypeCode::kAnalyticSurfaces, twTypeCode::kAnalyticSurfaces);
  // The record has no angle range, so a loaded cylinder keeps the initial 0 to 360.
  cylinder->SetCylinder3d(twCylinder3d(frame));
  manager.SetObject(index, static_cast<twAnalyticCylinder*>(cylinder));
}

}  // namespace

bool twAnalyticRecords::WriteSection(twChunkWriter& out, twAnalyticSurfaceMgr& manager)
{
  if (manager.GetNumObjects() == 0)
    return true;
  const uint64_t section = out.BeginChunk(kTagSection);
  int index = -1;
  for (bool more = manager.GetFirstObjectIndex(&index); more; more = manager.GetNextObjectIndex(&index)) {
    twPlane3d frame;
    // The kind is tested before the getter is called, because GetPlane would replace an object of
    // another kind with a new plane. Kinds other than plane and cylinder get no record.
    if (manager.IsPlane(index)) {
      manager.GetPlane(index)->GetPlane3d(frame);
      WriteRecord(out, kTagPlane, index, frame);
    } else if (manager.IsCylinder(index)) {
      twCylinder3d cylinder;
      manager.GetCylinder(index)->GetCylinder3d(cylinder);
      WriteRecord(out, kTagCylinder, index, cylinder);
    }
  }
  return out.EndChunk(section) && out.Ok();
}

bool twAnalyticRecords::ReadSection(twChunkReader& in, twApp* app, twAnalyticSurfaceMgr& manager)
{
  for (;;) {
    // Kept so that Seek can give back the tag bytes already consumed when they belong to someone
    // else.
    const uint64_t start = in.Position();
    if (in.Remaining() == 0)
      return true;
    uint32_t tag = 0;
    if (!in.U32(tag)) {
      // A few stray bytes are no record of ours: they are the caller's.
      in.Seek(start);
      return true;
    }
    const bool ours =
        tag == kTagSection || tag == kTagPlane || tag == kTagLegacyPlane || tag == kTagCylinder;
    if (!ours) {
      in.Seek(start);
      return true;
    }
    uint32_t size = 0, third = 0;
    if (!in.U32(size) || !in.U32(third))
      return false;
    // The head is simply stepped over: its size is not used, and the records inside it are read by
    // the next turns of this loop.
    if (tag == kTagSection)
      continue;
    int32_t index = 0;
    if (!in.I32(index))
      return false;
    // The whole record is read before anything joins the scene, so a cut
    // record costs nothing but itself.
    twPlane3d frame;
    switch (tag) {
      case kTagPlane:
        // The size is compared first, so a record of another length is refused before any of its
        // frame is read.
        if (size != kRecordSize || !ReadFrame(in, frame))
          return false;
        AddPlane(app, manager, index, frame);
        break;
      case kTagLegacyPlane:
        if (!ReadLegacyFrame(in, frame))
          return false;
        AddPlane(app, manager, index, frame);
        break;
      default:
        if (!ReadFrame(in, frame))
          return false;
        AddCylinder(app, manager, index, frame);
        break;
    }
  }
}
