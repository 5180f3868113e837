// Document reader and writer of the native model file.
//
// Reader: header (its magic only becomes a flag for the managers, a foreign
// magic is still read), the begin marker, then one top-level chunk after
// another.  The loop peeks at each head and either handles it here (unit,
// padding word, skipped user chunk, user-manager section head) or rewinds
// and hands the record to its manager, which must leave the reader after
// the record.  A manager that answers true without moving ends the walk,
// so no record can make the loop spin.
//
// Writer: everything goes through twSafeFileWriter, to an exclusively
// created temporary file in the target's folder (same file system, so the
// final rename is atomic).  Only a complete, flushed file is renamed over
// the target; the old target is first hard-linked (or, failing that,
// renamed) to "<path>.bak".

#include "twModelFile.h"

#include "twApp.h"
#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twCurveMgr.h"
#include "twDataBaseMgr.h"
#include "twFileUtil.h"
#include "twMsg.h"
#include "twObjectMgr.h"
#include "twObjectRecords.h"
#include "twSafeFileWriter.h"
#include "twSceneContents.h"
#include "twStringConv.h"

#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPointMgr = 0x11000000;
constexpr int kMeshMgr = 0x12000000;
constexpr int kCurveMgr = 0x13000000;
constexpr int kCompSurfaceMgr = 0x14000000;
constexpr int kPatchMgr = 0x15000000;
constexpr int kMarkerMgr = 0x16000000;
constexpr int kConstrainedMeshKind = 0x1A000000;
constexpr int kAnalyticSurfaceMgr = 0x1B000000;
constexpr int kUserMgrBase = static_cast<int>(0x80000000u);

constexpr uint32_t kTagPointSet = 0x10002;
constexpr uint32_t kTagMesh = 0x20000;
constexpr uint32_t kTagConstrainedMesh = 0x3a000;
constexpr uint32_t kTagMarker = 0x40000;
constexpr uint32_t kTagMarker2 = 0x41000;
constexpr uint32_t kTagCurve = 0x50000;
constexpr uint32_t kTagPatch = 0x60000;
constexpr uint32_t kTagCompSurface = 0x70000;
constexpr uint32_t kTagAnalyticSurfaces = 0xa0000;
constexpr uint32_t kTagUserSectionFirst = 0xe0000;
constexpr uint32_t kTagUserSectionLast = 0xea000;
constexpr int kUnitFlag = 0x26000;
constexpr int kMeshOnlyFlag = 0x28003;

twObjectMgr* Find(const std::map<int, twObjectMgr*>& managers, int typeCode)
{
  const auto it = managers.find(typeCode);
  return it == managers.end() ? nullptr : it->second;
}

// The newest layout, shared by the mesh files: every record kind, user
// chunks and user sections.
bool ReadsEverything(int fileType)
{
  return fileType == twModelFile::kTypeTWF || fileType == twModelFile::kTypeTWS || fileType == twModelFile::kTypeTWT;
}

// Managers whose objects refer to others by index and so must know that
// they join a scene rather than start one.
bool TakesMergeArguments(int owner)
{
  return owner == kMeshMgr || owner == kMarkerMgr || owner == kCurveMgr || owner == kPatchMgr ||
         owner == kCompSurfaceMgr;
}

// The manager that reads a record tag in a file of `fileType`; 0 when the
// tag is not a record of that file type.
int OwnerOf(uint32_t tag, int fileType)
{
  switch (tag) {
    case kTagPointSet: return kPointMgr;
    case kTagMesh: return kMeshMgr;
    case kTagMarker:
    case kTagMarker2: return kMarkerMgr;
    case kTagAnalyticSurfaces: return kAnalyticSurfaceMgr;
    default: break;
  }
  const bool newest = ReadsEverything(fileType);
  if (tag == kTagCurve && fileType != twModelFile::kTypeTWA)
    return kCurveMgr;
  if (!newest)
    return 0;
  switch (tag) {
    case kTagConstrainedMesh: return kMeshMgr;
    case kTagPatch: return kPatchMgr;
    case kTagCompSurface: return kCompSurfaceMgr;
    default: return 0;
  }
}

struct FileCloser {
  void operator()(FILE* file) const
  {
    if (file)
      std::fclose(file);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Walks the records of an open file; false when the file is malformed.
bool ReadRecords(twApp* app, const std::map<int, twObjectMgr*>& managers, const std::wstring& path, int fileType,
                 twChunkReader& in, const twObjectRecords::FileHeader& header, const twModelFile::ReadOptions& options)
{
  int ownWord = 0;
  int* word = options.word ? options.word : &ownWord;
  // Merging a document keeps the scene's unit and tells the managers of
  // linked objects; a mesh file merges like an open.
  const bool merging = options.merge && fileType == twModelFile::kTypeTWF;
  // The unit the file was written in (-1 until its unit chunk): a mesh
  // merged into a scene of another unit is scaled by its manager.
  int fileUnit = -1;
  for (;;) {
    const uint64_t start = in.Position();
    twChunkHead head;
    switch (in.ReadHead(head)) {
      case twChunkReader::Head::End: return true;
      case twChunkReader::Head::Bad: return false;
      case twChunkReader::Head::Ok: break;
    }
    if (fileType == twModelFile::kTypeTWD) {
      if (!in.Seek(head.End()))
        return false;
      continue;
    }
    if (head.tag == twObjectRecords::kTagUnit) {
      uint32_t unit = 0;
      if (head.size < 16 || !in.U32(unit) || !in.Seek(head.End()))
        return false;
      fileUnit = static_cast<int>(unit);
      if (app && !merging)
        app->SetLongFlag(kUnitFlag, static_cast<int32_t>(unit), true);
      continue;
    }
    if (head.tag == twObjectRecords::kTagSkipWord) {
      // Its size word is not trusted: the chunk is the head and one word.
      if (!in.Seek(start + 16))
        return false;
      continue;
    }
    if (head.tag == twObjectRecords::kTagBegin)
      continue;
    if (ReadsEverything(fileType) && head.tag == twObjectRecords::kTagUser) {
      if (!in.Seek(head.End()))
        return false;
      continue;
    }

    twObjectMgr* manager = nullptr;
    int owner = 0;
    if (ReadsEverything(fileType) && head.tag >= kTagUserSectionFirst && head.tag <= kTagUserSectionLast) {
      // The section head is ours; the user manager reads what follows it.
      manager = Find(managers, kUserMgrBase + static_cast<int>(head.tag - kTagUserSectionFirst));
      if (!manager || !in.Seek(start + 12))
        return true;
    } else {
      owner = OwnerOf(head.tag, fileType);
      manager = owner ? Find(managers, owner) : nullptr;
      // A tag we do not own (or whose manager is absent) ends the reading.
      if (!manager) {
        in.Seek(start);
        return true;
      }
      in.Seek(start);
    }
    if (app)
      app->SetProgress(100);
    const uint64_t before = in.Position();
    const bool mergeArguments = merging && TakesMergeArguments(owner);
    const int typeArgument = mergeArguments ? twModelFile::kMergeFileType : fileType;
    // The mesh manager takes the file's unit where the others take the
    // merge mode.
    const int modeArgument = !mergeArguments ? 0 : owner == kMeshMgr ? fileUnit : twModelFile::kMergeMode;
    bool loaded = false;
    try {
      loaded = manager->Load(path.c_str(), &in, typeArgument, word, header.version, header.MagicOk(), modeArgument,
                             100);
    } catch (...) {
      loaded = false;
    }
    if (!loaded)
      return false;
    if (in.Position() == before)
      return true;
  }
}

bool WriteSection(twObjectMgr* manager, const std::wstring& path, twChunkWriter& out, int kind, int fileType,
                  int counters[3], int from, int to, bool selectedOnly)
{
  if (!manager)
    return true;
  try {
    return manager->Save(path.c_str(), &out, kind, fileType, &counters[0], &counters[1], &counters[2], from, to,
                         selectedOnly) &&
           out.Ok();
  } catch (...) {
    return false;
  }
}

bool WriteSections(const std::map<int, twObjectMgr*>& managers, const std::wstring& path, twChunkWriter& out,
                   int fileType, bool sel)
{
  int c[3] = {0, 0, 0};
  auto section = [&](int code, int kind, int from, int to, bool selected) {
    return WriteSection(Find(managers, code), path, out, kind, fileType, c, from, to, selected);
  };
  switch (fileType) {
    case twModelFile::kTypeTWF:
    case twModelFile::kTypeTWA: {
      if (!section(kAnalyticSurfaceMgr, kMeshMgr, 0, 1, sel) || !section(kPointMgr, kMeshMgr, 0, 40, sel) ||
          !section(kMeshMgr, kMeshMgr, 0, 40, sel) || !section(kCurveMgr, fileType, 40, 60, false) ||
          !section(kPatchMgr, fileType, 60, 80, false) || !section(kCompSurfaceMgr, fileType, 80, 100, false) ||
          !section(kMeshMgr, kConstrainedMeshKind, 0, 40, sel) || !section(kMarkerMgr, fileType, 40, 40, false))
        return false;
      // User managers in ascending type code, each behind its section head.
      for (const auto& [code, manager] : managers) {
        const uint32_t ucode = static_cast<uint32_t>(code);
        if (ucode < 0x80000000u || !manager)
          continue;
        const uint64_t head = out.BeginChunk(kTagUserSectionFirst + (ucode - 0x80000000u));
        if (!out.EndChunk(head) || !section(code, fileType, 40, 50, false))
          return false;
      }
      return true;
    }
    case twModelFile::kTypeTWS:
    case twModelFile::kTypeTWT:
      return section(kAnalyticSurfaceMgr, kMeshMgr, 0, 1, sel) && section(kMeshMgr, kMeshMgr, 0, 40, sel) &&
             section(kMarkerMgr, fileType, 40, 40, false);
    case twModelFile::kTypeMeshOnly:
      // The host's own model file: its meshes, and the point clouds a user
      // imported beside them, which would otherwise be lost without a word.
      // Point records go first, as in the full file; a scene of meshes only
      // writes the same bytes as ever.
      return section(kPointMgr, kMeshMgr, 0, 40, sel) && section(kMeshMgr, kMeshMgr, 0, 40, sel);
    default: return false;
  }
}

}  // namespace

int twModelFile::NativeFileType(const std::wstring& path)
{
  std::string ext;
  for (const wchar_t* c = twGetFileExtension(path.c_str()); *c; ++c)
    ext += static_cast<char>(std::towupper(static_cast<wint_t>(*c)));
  for (const NativeExtension& native : kNativeExtensions)
    if (ext == native.text)
      return native.type;
  return 0;
}

void twModelFile::PostError(twApp* app, int number, const std::wstring& path)
{
  twFileNotice::Post(app, number, path);
}

namespace {

void UpdateCurves(const std::map<int, twObjectMgr*>& managers)
{
  if (auto* curves = dynamic_cast<twCurveMgr*>(Find(managers, kCurveMgr)))
    curves->UpdateCurves();
}

// A type the reader accepts after TWM became TWF; false for the others.
bool Readable(int& fileType)
{
  if (fileType == twModelFile::kTypeTWM)
    fileType = twModelFile::kTypeTWF;
  return fileType >= twModelFile::kTypeTWF && fileType <= twModelFile::kTypeTWT;
}

twModelFile::Status ReadDocument(twApp* app, const std::map<int, twObjectMgr*>& managers, const std::wstring& path,
                                 int fileType, twChunkReader& in, const twModelFile::ReadOptions& options)
{
  twObjectRecords::FileHeader header;
  if (!twObjectRecords::ReadFileHeader(in, header))
    return twModelFile::Status::Malformed;
  const bool ok = ReadRecords(app, managers, path, fileType, in, header, options);
  // The curves read refer to one another through their end nodes; the
  // manager ties them up once all are in.  TWA files hold no curves.
  if (fileType == twModelFile::kTypeTWF || fileType == twModelFile::kTypeTWB || fileType == twModelFile::kTypeTWS ||
      fileType == twModelFile::kTypeTWT)
    UpdateCurves(managers);
  if (fileType == twModelFile::kTypeTWA || fileType == twModelFile::kTypeTWB) {
    // The older files hold no patches or composite surfaces, and TWA no
    // curves: whatever such objects the scene held are stale.
    std::vector<int> stale = {kPatchMgr, kCompSurfaceMgr};
    if (fileType == twModelFile::kTypeTWA)
      stale.push_back(kCurveMgr);
    for (int code : stale)
      if (twObjectMgr* manager = Find(managers, code))
        manager->Clear();
  }
  if (app)
    app->SetProgress(100);
  return ok ? twModelFile::Status::Ok : twModelFile::Status::Malformed;
}

}  // namespace

twModelFile::Status twModelFile::Read(twApp* app, const std::map<int, twObjectMgr*>& managers,
                                      const std::wstring& path, int fileType, const ReadOptions& options)
{
  if (!Readable(fileType))
    return Status::CannotOpen;
  if (fileType == kTypeTWC)
    return Status::Ok;
  FilePtr file(std::fopen(twWideToUtf8(path).c_str(), "rb"));
  if (!file)
    return Status::CannotOpen;
  twChunkReader in(file.get());
  return ReadDocument(app, managers, path, fileType, in, options);
}

twModelFile::Status twModelFile::Read(twApp* app, const std::map<int, twObjectMgr*>& managers,
                                      const std::wstring& path, int fileType)
{
  return Read(app, managers, path, fileType, ReadOptions());
}

twModelFile::Status twModelFile::ReadMemory(twApp* app, const std::map<int, twObjectMgr*>& managers,
                                            const void* data, size_t size, const std::wstring& path, int fileType,
                                            const ReadOptions& options)
{
  if (!Readable(fileType))
    return Status::CannotOpen;
  if (fileType == kTypeTWC)
    return Status::Ok;
  twChunkReader in(data, size);
  return ReadDocument(app, managers, path, fileType, in, options);
}

namespace {

// The part of what the scene holds that a file of the type carries: the
// full file all of it, TWS and TWT meshes and analytic surfaces, the
// host's own file clouds and meshes, the other types nothing.
twSceneContents CarriedBy(int fileType, const twSceneContents& held)
{
  twSceneContents carried;
  switch (fileType) {
    case twModelFile::kTypeTWF:
    case twModelFile::kTypeTWA: return held;
    case twModelFile::kTypeTWS:
    case twModelFile::kTypeTWT:
      carried.meshes = held.meshes;
      carried.analyticSurfaces = held.analyticSurfaces;
      return carried;
    case twModelFile::kTypeMeshOnly:
      carried.pointClouds = held.pointClouds;
      carried.meshes = held.meshes;
      return carried;
    default: return carried;
  }
}

twSceneContents Without(twSceneContents held, const twSceneContents& carried)
{
  held.pointClouds -= carried.pointClouds;
  held.meshes -= carried.meshes;
  held.constrainedMeshes -= carried.constrainedMeshes;
  held.analyticSurfaces -= carried.analyticSurfaces;
  return held;
}

}  // namespace

twModelFile::Status twModelFile::Write(twApp* app, twDataBaseMgr* database,
                                       const std::map<int, twObjectMgr*>& managers, const std::wstring& path,
                                       int fileType, bool selectedOnly)
{
  if (fileType == kTypeTWF && app) {
    // The host selects the mesh-only writer through this flag.
    const int32_t chosen = app->GetLongFlag(kMeshOnlyFlag);
    if (chosen == kTypeMeshOnly || chosen == kTypeTWA)
      fileType = chosen;
  }
  // A file that would hold none of what the scene holds must not pass for
  // the model: nothing is written, the old file stays, and the host hears
  // what the scene holds.
  const twSceneContents held = twSceneContents::Of(database);
  const twSceneContents taken = selectedOnly ? twSceneContents::Of(database, true) : held;
  const twSceneContents carried = CarriedBy(fileType, taken);
  if (held.Any() && !carried.Any()) {
    twFileNotice::PostNotCarried(app, twFileNotice::kNotCarried, path, held);
    return Status::NotCarried;
  }
  const twSceneContents leftOut = Without(taken, carried);
  // The other native types are never written: no file, so no success.
  if (fileType != kTypeTWF && fileType != kTypeTWA && fileType != kTypeTWS && fileType != kTypeTWT &&
      fileType != kTypeMeshOnly)
    return Status::WriteFailed;

  // Curves are brought up to date before they are written.
  UpdateCurves(managers);
  twSafeFileWriter file;
  if (!file.Open(twWideToUtf8(path), twSafeFileWriter::Backup::KeepPrevious))
    return Status::CannotOpen;
  bool ok = true;
  {
    twChunkWriter out(file.File());
    if (database)
      database->NumberAllElements();
    ok = twObjectRecords::WriteFileStart(out, static_cast<uint32_t>(app ? app->GetLongFlag(kUnitFlag) : 0)) &&
         WriteSections(managers, path, out, fileType, selectedOnly) && out.Ok();
    if (database)
      database->ClearElementNumbers();
  }
  // Unless committed, the temporary goes with `file` and the target stays.
  if (!ok || !file.Commit())
    return Status::WriteFailed;
  if (leftOut.Any())
    twFileNotice::PostNotCarried(app, twFileNotice::kLeftOut, path, leftOut);
  return Status::Ok;
}
