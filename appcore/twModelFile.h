#pragma once
// The native model file as a whole document: the reader walks the top-level
// chunks and hands each object record to the manager that owns its tag; the
// writer lays down the header, asks every manager for its section in a
// fixed order, and only then replaces the user's file.
//
// Reading never throws and never loops: every step either moves forward
// through a bounded chunk reader or ends the walk.  A tag nobody owns ends
// the walk cleanly (a newer file simply has more than we understand); a
// record that cannot be trusted ends it as malformed, keeping what was read
// before it.
//
// Writing goes to a fresh temporary file beside the target, created
// exclusively, which replaces the target by rename only once it is complete
// and flushed.  The previous file survives as "<path>.bak"; a save that
// fails anywhere leaves the target as it was.

#include "twFileNotices.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class twApp;
class twDataBaseMgr;
class twObjectMgr;

class twModelFile {
public:
  // Native file types (by extension); 0 for any other extension.
  static constexpr int kTypeTWF = 1;
  static constexpr int kTypeTWA = 2;
  static constexpr int kTypeTWB = 3;
  static constexpr int kTypeTWC = 4;
  static constexpr int kTypeTWD = 5;
  static constexpr int kTypeTWS = 6;
  static constexpr int kTypeTWT = 7;
  static constexpr int kTypeMeshOnly = 11;
  static constexpr int kTypeTWM = 24;

  // The kernel's own extensions (upper case) and their file types: the one
  // table the model file and the database manager's extension lookup share.
  struct NativeExtension {
    const char* text;
    int type;
  };
  static constexpr NativeExtension kNativeExtensions[] = {
      {"TWF", kTypeTWF}, {"TWA", kTypeTWA}, {"TWB", kTypeTWB}, {"TWC", kTypeTWC},
      {"TWD", kTypeTWD}, {"TWS", kTypeTWS}, {"TWT", kTypeTWT}, {"TWM", kTypeTWM}};

  // Kernel error numbers posted as {1, 56, number, pooled path}.
  static constexpr int kErrorCannotOpen = twFileNotice::kCannotOpen;
  static constexpr int kErrorMalformed = twFileNotice::kMalformed;
  static constexpr int kErrorSaveFailed = twFileNotice::kWriteFailed;

  // NotCarried: the type holds none of what the scene holds; nothing was
  // written (the host has been told: twFileNotice::kNotCarried).
  enum class Status { Ok, CannotOpen, Malformed, WriteFailed, NotCarried };

  // Case-insensitive; "TWM" answers kTypeTWM.
  static int NativeFileType(const std::wstring& path);

  // How a read meets the scene.  A merge adds the file's objects to what
  // is there: the unit stays the scene's, and the managers of meshes,
  // constrained meshes, markers, curves, patches and composite surfaces
  // are told so by kMergeFileType and kMergeMode in place of the file type
  // and 0.  Point sets, analytic surfaces and user sections read a merge
  // as an open (their records carry nothing the scene could clash with:
  // a taken index moves to a free one).
  static constexpr int kMergeFileType = 25;
  static constexpr int kMergeMode = -1;
  struct ReadOptions {
    bool merge = false;
    // The request's word handed to every manager (null: a private one).
    int* word = nullptr;
  };

  // Reads the file into the registered managers (keyed by type code).
  // Types 1 and 24, and the mesh files 6 and 7, read every record kind; 2
  // and 3 the older subsets; 4 reads nothing and 5 walks its chunks without
  // reading them.  The unit chunk sets the long flag 0x26000 unless merging
  // a type-1 file.
  static Status Read(twApp* app, const std::map<int, twObjectMgr*>& managers, const std::wstring& path,
                     int fileType, const ReadOptions& options);
  // An open (no merge).
  static Status Read(twApp* app, const std::map<int, twObjectMgr*>& managers, const std::wstring& path,
                     int fileType);
  // The same over a file image in memory; `path` only names the model (its
  // folder is where side files are looked up).
  static Status ReadMemory(twApp* app, const std::map<int, twObjectMgr*>& managers, const void* data, size_t size,
                           const std::wstring& path, int fileType, const ReadOptions& options);

  // Writes the sections of fileType (1, 2, 6, 7 or 11) and replaces `path`
  // with the result, keeping the previous file as "<path>.bak".
  // `database` numbers the elements for the records that refer to them,
  // and tells what the scene holds: a type that would write none of it
  // (TWS or TWT of clouds alone, 11 of analytic surfaces alone, and 3 to 5,
  // which write nothing, of anything) leaves the path alone and answers
  // NotCarried; one that writes some of it tells what it left out
  // (twFileNotice::kLeftOut).  Types 3 to 5 of an empty scene answer
  // WriteFailed: no file is made.
  static Status Write(twApp* app, twDataBaseMgr* database, const std::map<int, twObjectMgr*>& managers,
                      const std::wstring& path, int fileType, bool selectedOnly);

  // Posts {1, 56, number} with the pooled path.
  static void PostError(twApp* app, int number, const std::wstring& path);
};
