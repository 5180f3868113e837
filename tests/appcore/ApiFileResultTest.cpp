// File loads through the C interface on the built modules, as the desktop
// program makes them: the answer is what was read (not that a worker
// started), the model counts as modified only when something came in, and
// whatever came in is framed by every camera.
#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twImportExportData.h"
#include "twSurfaceMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Modified() reads this flag, and the tests clear it by hand to stand for a model that has just
// been saved.
constexpr int kModified = 0x10A00;

// The kernel outlives a single test in this process, so a test that judges queued notices or fit
// requests must first put them in a known state itself.
class ApiFileResultTest : public testing::Test {
protected:
  void SetUp() override
  {
    const std::string root = std::string(TW_TEST_BIN_DIR) + "/";
    // Each byte is widened on its own, which gives the right path only while the build directory's
    // name is plain ASCII. The path is set before twApi_Initialize because start-up uses it.
    twApi_SetUnicodePluginPath(std::wstring(root.begin(), root.end()).c_str());
    testing::internal::CaptureStdout();
    ASSERT_EQ(twApi_Initialize(999), 1);
    testing::internal::GetCapturedStdout();
    // One kernel per process: every test starts on an empty scene.
    twApi_ClearAll();
    // mkdtemp replaces the X's in place, so this must be a writable array. Afterwards it holds the
    // real folder name, which is copied into folder_.
    char pattern[] = "/tmp/tw-api-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  // GoogleTest calls this even when an assertion ended SetUp early. folder_ may then still be
  // empty, and removing an empty path does nothing.
  void TearDown() override { fs::remove_all(folder_); }

  fs::path File(const char* name) const { return folder_ / name; }

  static void Write(const fs::path& path, const std::string& bytes)
  {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before a loader opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A binary STL of one tetrahedron.
  static void WriteTetrahedron(const fs::path& path)
  {
    // The corner order makes each normal point outward by the right-hand rule. Face {0, 2, 1}
    // gives (0, 20, 0) x (30, 0, 0) = (0, 0, -600), which faces down from the base.
    const float v[4][3] = {{0, 0, 0}, {30, 0, 0}, {0, 20, 0}, {0, 0, 10}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    // Binary STL is an 80-byte header, a 4-byte count and 50 bytes for each triangle, here 80 + 4
    // + 4 * 50 = 284 bytes. A header of zeros also cannot be taken for text STL, which starts with
    // "solid".
    std::string bytes(80, '\0');
    // Copies four bytes in the machine's own order. STL is little-endian, so this fits
    // little-endian hosts.
    auto put = [&](const void* p) { bytes.append(static_cast<const char*>(p), 4); };
    const uint32_t count = 4;
    put(&count);
    for (const auto& f : faces) {
      const float n = 0;
      for (int i = 0; i < 3; ++i)
        put(&n);
      for (int corner : f)
        for (float c : v[corner])
          put(&c);
      // The two-byte attribute field that closes each 50-byte triangle record, after 12 floats of
      // 4 bytes.
      bytes.append(2, '\0');
    }
    Write(path, bytes);
  }

  // Runs one import and returns the interface's own answer. With flag 1 the file is read on the
  // worker, with 0 in the caller's thread.
  static int Import(const fs::path& path, int flag = 1)
  {
    // The record belongs to the interface, so it is reset before each use to keep fields of an
    // earlier import from leaking into this one.
    twImportExportData* record = twApi_GetImportData();
    record->Reset();
    record->asMesh = 1;
    const std::u16string units = path.u16string();
    // std::copy writes no terminating zero and checks no length. The path must fit the record, and
    // its end relies on Reset having cleared the buffer.
    std::copy(units.begin(), units.end(), record->path);
    testing::internal::CaptureStdout();
    const int answer = twApi_ImportFile(record, flag);
    testing::internal::GetCapturedStdout();
    return answer;
  }
  static int Meshes() { return twApi_GetApp(999)->GetDataBaseMgr()->GetSurfaceMgr()->GetNumObjects(); }
  static bool Modified() { return twApi_GetBooleanFlag(kModified) != 0; }
  static std::vector<twCamera*> Cameras()
  {
    // Views without a camera are left out. The result can therefore be empty, and a loop over it
    // would then check nothing.
    std::vector<twCamera*> cameras;
    for (int view = 0; view < 4; ++view)
      if (twCamera* camera = twApi_GetApp(999)->GetDisplayMgr()->GetCamera(view))
        cameras.push_back(camera);
    return cameras;
  }
  // The failure notices the kernel queued: {1, 56, number}.
  static std::vector<int> Errors()
  {
    // Drains the whole queue and drops messages with other codes, so a second call in a row finds
    // nothing from before the first.
    std::vector<int> errors;
    while (twApi_GetNumMsg() > 0) {
      const twMsg msg = twApi_GetMsg();
      if (msg.code == 56)
        errors.push_back(msg.GetInt(0));
    }
    return errors;
  }

  fs::path folder_;
};

TEST_F(ApiFileResultTest, ImportAnswersWhatWasReadAndFitsEveryCamera)
{
  WriteTetrahedron(File("tetra.stl"));
  Write(File("garbage.stl"), "this is not a model\n");  // neither binary nor text STL
  Write(File("notes.doc"), "a letter");

  struct Case {
    const char* name;
    fs::path path;
    int flag;
    int answer;
    int meshes;
    bool modified;
    bool error;  // a failure notice is queued
  };
  // An unknown extension answers 0 like the other failures but queues no notice, hence the
  // separate error column.
  const Case cases[] = {
      {"stl on the worker", File("tetra.stl"), 1, 1, 1, true, false},
      {"stl in the caller's thread", File("tetra.stl"), 0, 1, 1, true, false},
      {"garbage stl", File("garbage.stl"), 1, 0, 0, false, true},
      {"missing file", File("missing.stl"), 1, 0, 0, false, true},
      {"unknown extension", File("notes.doc"), 1, 0, 0, false, false},
  };
  // Without a camera the framing checks below would pass without testing anything.
  ASSERT_FALSE(Cameras().empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twApi_ClearAll();
    // Called only to empty the queue, so that the notices counted after the import are its own.
    Errors();
    ASSERT_FALSE(Modified());
    // Done after the clear and before the import, so a request found later was made by the import.
    for (twCamera* camera : Cameras())
      camera->SetFitRequest(false);
    EXPECT_EQ(Import(c.path, c.flag), c.answer);
    EXPECT_EQ(Meshes(), c.meshes);
    EXPECT_EQ(Modified(), c.modified);
    EXPECT_EQ(!Errors().empty(), c.error);
    // What came in is framed, by a non-native reader as by a merge; nothing
    // coming in leaves the views alone.
    for (twCamera* camera : Cameras())
      EXPECT_EQ(camera->IsFitRequested(), c.meshes > 0);
  }
}

TEST_F(ApiFileResultTest, AFailedLoadLeavesTheModelAndTheViewsAsTheyWere)
{
  WriteTetrahedron(File("tetra.stl"));
  Write(File("garbage.stl"), "this is not a model\n");
  Write(File("garbage.twf"), "not a model file either");
  // One real mesh comes in first. Every failing case below must leave the count at exactly 1,
  // neither emptied nor added to.
  ASSERT_EQ(Import(File("tetra.stl")), 1);
  ASSERT_EQ(Meshes(), 1);

  struct Case {
    const char* name;
    fs::path path;
    bool open;  // twApi_LoadUnicodeFile, else twApi_ImportFile
  };
  const Case cases[] = {
      {"garbage stl", File("garbage.stl"), false},
      {"missing stl", File("missing.stl"), false},
      {"garbage twf merged", File("garbage.twf"), false},
      {"missing twf opened", File("missing.twf"), true},
      {"garbage twf opened", File("garbage.twf"), true},
  };
  // The cases share one scene with no clear between them, so damage done by one case also shows in
  // those after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The user's view of a saved model.
    twApi_SetBooleanFlag(kModified, 0);
    for (twCamera* camera : Cameras())
      camera->SetFitRequest(false);
    int answer = 0;
    // Opening replaces the scene while importing merges into it, so a failed open must not have
    // emptied the scene by the time it gives up.
    if (c.open) {
      testing::internal::CaptureStdout();
      answer = twApi_LoadUnicodeFile(c.path.wstring().c_str());
      testing::internal::GetCapturedStdout();
    } else {
      answer = Import(c.path);
    }
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(Meshes(), 1);
    EXPECT_FALSE(Modified());
    for (twCamera* camera : Cameras())
      EXPECT_FALSE(camera->IsFitRequested());
  }
}

TEST_F(ApiFileResultTest, OpenAnswersWhatWasReadAndMarksOnlyWhatCameIn)
{
  WriteTetrahedron(File("tetra.stl"));
  ASSERT_EQ(Import(File("tetra.stl")), 1);
  testing::internal::CaptureStdout();
  ASSERT_EQ(twApi_SaveUnicodeFile(File("model.twf").wstring().c_str()), 1);
  testing::internal::GetCapturedStdout();

  struct Case {
    const char* name;
    fs::path path;
    int answer;
    int meshes;
    bool modified;
  };
  // tetra.stl was imported successfully above, so its 0 here comes from the open call refusing
  // that type, not from a bad file.
  const Case cases[] = {
      {"saved model", File("model.twf"), 1, 1, true},
      {"missing model", File("missing.twf"), 0, 0, false},
      {"not a model type", File("tetra.stl"), 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the scene that was just saved, so the one mesh counted for model.twf must have come
    // from the file.
    twApi_ClearAll();
    ASSERT_FALSE(Modified());
    testing::internal::CaptureStdout();
    EXPECT_EQ(twApi_LoadUnicodeFile(c.path.wstring().c_str()), c.answer);
    // The checks below describe the state after one timer call, for failed opens as well as for
    // the good one.
    twApi_OnTimer(0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Meshes(), c.meshes);
    EXPECT_EQ(Modified(), c.modified);
  }
}

}  // namespace
