#pragma once
// What the kernel and the file-format modules tell the host about a file
// they read or wrote: notices {1, 56, number, ...}.  Every number but
// kFileIOMissing carries the file's path, pooled by the application, in
// word 1; kReadInPart carries the counts below in words 2 to 5.
//
// A host shows one dialog per file operation from these; the texts in
// twStatusLines are the kernel's own short forms.

#include "twApp.h"
#include "twImportExportData.h"
#include "twMsg.h"
#include "twSceneContents.h"
#include "twStringConv.h"

#include <cstdint>
#include <string>

namespace twFileNotice {

inline constexpr uint16_t kCode = 56;

inline constexpr int kFileIOMissing = 1017;  // no module reads or writes the type
inline constexpr int kCannotOpen = 1018;     // a model file that cannot be opened
inline constexpr int kMalformed = 1019;      // a damaged model file: what came before stays
inline constexpr int kWriteFailed = 1020;    // nothing written: an old file at the path is kept
inline constexpr int kImportFailed = 1021;   // the importer read nothing it could use
// The file was read, but not all of it: word 2 the elements loaded (points
// or facets), word 3 those dropped for a non-finite coordinate, word 4 the
// entries (lines, records) skipped as malformed, word 5 the count the file's
// own header promised, -1 when it states none or was read in full.
inline constexpr int kReadInPart = 1022;
// Export by what the chosen type of file can hold, or the request takes:
// word 2 the point clouds, word 3 the meshes (constrained ones included),
// word 4 the analytic surfaces of the scene that the file does not hold.
// kNotCarried: the file would hold none of what the scene holds, so
// nothing was written and an old file at the path is kept.  kLeftOut: the
// file was written with what it can hold, without these.
inline constexpr int kNotCarried = 1023;
inline constexpr int kLeftOut = 1024;

// Words of a kReadInPart notice.
struct PartialRead {
  int64_t loaded = 0;
  int64_t nonFinite = 0;
  int64_t malformed = 0;
  int64_t promised = -1;
  // True when there is anything to tell.
  bool Any() const { return nonFinite > 0 || malformed > 0 || (promised >= 0 && promised != loaded + nonFinite); }
};

inline int32_t Clamp(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

// Posts {1, 56, number, pooled path}.
inline void Post(twApp* app, int number, const std::wstring& path)
{
  if (!app)
    return;
  twMsg msg(twMsg::kNotice, kCode);
  msg.SetInt(0, number);
  msg.SetPointer(1, app->PoolString(path.c_str()));
  app->SendMsg(&msg);
}

// Posts {1, 56, kReadInPart, pooled path, loaded, non-finite, malformed,
// promised} when `read` has anything to tell.
inline void PostPartialRead(twApp* app, const std::wstring& path, const PartialRead& read)
{
  if (!app || !read.Any())
    return;
  twMsg msg(twMsg::kNotice, kCode);
  msg.SetInt(0, kReadInPart);
  msg.SetPointer(1, app->PoolString(path.c_str()));
  msg.SetInt(2, Clamp(read.loaded));
  msg.SetInt(3, Clamp(read.nonFinite));
  msg.SetInt(4, Clamp(read.malformed));
  msg.SetInt(5, Clamp(read.promised));
  app->SendMsg(&msg);
}

// Posts {1, 56, number, pooled path, point clouds, meshes, analytic
// surfaces} for kNotCarried and kLeftOut.
inline void PostNotCarried(twApp* app, int number, const std::wstring& path, int64_t pointClouds, int64_t meshes,
                           int64_t analyticSurfaces = 0)
{
  if (!app)
    return;
  twMsg msg(twMsg::kNotice, kCode);
  msg.SetInt(0, number);
  msg.SetPointer(1, app->PoolString(path.c_str()));
  msg.SetInt(2, Clamp(pointClouds));
  msg.SetInt(3, Clamp(meshes));
  msg.SetInt(4, Clamp(analyticSurfaces));
  app->SendMsg(&msg);
}

// The same with the counts of `what`.
inline void PostNotCarried(twApp* app, int number, const std::wstring& path, const twSceneContents& what)
{
  PostNotCarried(app, number, path, what.pointClouds, what.AllMeshes(), what.analyticSurfaces);
}

// For a handler that writes no file of any scene (a type that is only
// read): a scene that holds something hears that none of it was written.
inline void PostNoneWritten(twApp* app, const twImportExportData& request)
{
  if (!app)
    return;
  const twSceneContents held = twSceneContents::Of(app->GetDataBaseMgr());
  if (held.Any())
    PostNotCarried(app, kNotCarried, twUtf16ToWide(request.PathUnits()), held);
}

}  // namespace twFileNotice
