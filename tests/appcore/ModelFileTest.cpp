// Opening and saving native model files through a real application object
// whose Plugins folder holds the built twKernel module, so the records are
// read and written by the real point-set manager.

#include "FakeKernel.h"
#include "twAppImpl.h"
#include "twChunkReader.h"
#include "twDataBaseMgr.h"
#include "twImportExportData.h"
#include "twModelFile.h"
#include "twObjectMgr.h"
#include "twPointMgr.h"
#include "twElementSet.h"
#include "twPointSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<char>;

Bytes ReadBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes)
{
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

uint32_t WordAt(const Bytes& bytes, size_t offset)
{
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

void AppendWords(Bytes& bytes, std::initializer_list<uint32_t> words)
{
  for (uint32_t w : words)
    bytes.insert(bytes.end(), reinterpret_cast<const char*>(&w), reinterpret_cast<const char*>(&w) + 4);
}

struct ModelError {
  int number;
  std::wstring path;
};

class ModelFileTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/twModelFileXXXXXX";
    root_ = mkdtemp(pattern);
    std::ofstream(root_ / "libtwAppCore.so") << "x";
    fs::create_directory(root_ / "Plugins");
    fs::copy_file(TW_KERNEL_PLUGIN, root_ / "Plugins/twKernel.so");
    fs::create_directory(root_ / "models");
    testing::internal::CaptureStdout();
    app_ = std::make_unique<twAppImpl>(999, root_.wstring().c_str());
    const bool initialized = app_->Initialize();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(initialized);
    manager_ = app_->GetDataBaseMgr()->GetObjectMgr(0x11000000);
    ASSERT_NE(manager_, nullptr);
    points_ = dynamic_cast<twPointMgr*>(manager_);
    ASSERT_NE(points_, nullptr);
  }
  void TearDown() override
  {
    if (app_)
      app_->ClearAll();
    app_.reset();
    fs::remove_all(root_);
  }

  fs::path Model(const char* name) const { return root_ / "models" / name; }

  // Point i of a cloud is (base + i, 2i, -i).
  twPointSet* AddCloud(int index, const wchar_t* name, int count, float base)
  {
    twPointSet* set = points_->CreatePointSet({index, 0x11000000, name, nullptr});
    set->CreateAttribute(27);  // positions
    for (int i = 0; i < count; ++i)
      set->SetPointXYZ(set->AddElement(), base + float(i), 2.0f * float(i), -float(i));
    return set;
  }

  bool Save(const fs::path& path) { return app_->SaveUnicodeFile(path.wstring().c_str()); }
  // Merges the file into the scene as a host does: through the import
  // record, on the worker thread, waiting for it.
  bool Import(const fs::path& path, int fileType = 0)
  {
    twImportExportData request;
    const std::u16string units = path.u16string();
    std::copy(units.begin(), units.end(), request.path);
    request.fileType = fileType;
    const bool started = app_->ImportFile(&request, true);
    app_->OnTimer(0);
    return started;
  }
  // The names of the point clouds by index.
  std::map<int, std::wstring> Clouds()
  {
    std::map<int, std::wstring> clouds;
    int index = -1;
    for (bool more = manager_->GetFirstObjectIndex(&index); more; more = manager_->GetNextObjectIndex(&index))
      clouds[index] = points_->GetPointSet(index)->GetName();
    return clouds;
  }
  bool Load(const fs::path& path) { return app_->LoadUnicodeFile(path.wstring().c_str()); }

  // Drains the queue, answering the model-file errors {1, 56, number, path}.
  std::vector<ModelError> TakeErrors()
  {
    std::vector<ModelError> errors;
    twMsg msg;
    while (app_->GetMsg(&msg))
      if (msg.msgClass == 1 && msg.code == 56 && msg.GetInt(0) >= 1018 && msg.GetInt(0) <= 1020)
        errors.push_back({msg.GetInt(0), static_cast<const wchar_t*>(msg.GetPointer(1))});
    return errors;
  }

  void ExpectCloud(int index, const wchar_t* name, const std::vector<twVec3f>& expected)
  {
    SCOPED_TRACE(index);
    twPointSet* set = points_->GetPointSet(index);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->GetName(), name);
    ASSERT_EQ(set->GetNumElements(), int(expected.size()));
    ASSERT_EQ(set->GetNumLiveElements(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
      const twVec3f* p = set->GetPoint(int(i));
      EXPECT_EQ(p->x, expected[i].x) << i;
      EXPECT_EQ(p->y, expected[i].y) << i;
      EXPECT_EQ(p->z, expected[i].z) << i;
    }
  }

  static std::vector<twVec3f> Line(int count, float base)
  {
    std::vector<twVec3f> out;
    for (int i = 0; i < count; ++i)
      out.push_back({base + float(i), 2.0f * float(i), -float(i)});
    return out;
  }

  fs::path root_;
  std::unique_ptr<twAppImpl> app_;
  twObjectMgr* manager_ = nullptr;
  twPointMgr* points_ = nullptr;
};

TEST_F(ModelFileTest, APointCloudSceneSurvivesSaveClearAndLoad)
{
  AddCloud(1, L"front scan", 5, 0.0f);
  AddCloud(4, L"back scan", 3, 100.0f);
  const fs::path path = Model("scene.twf");
  ASSERT_TRUE(Save(path));

  app_->ClearAll();
  ASSERT_EQ(manager_->GetNumObjects(), 0);
  ASSERT_TRUE(Load(path));
  app_->OnTimer(0);  // joins the finished worker

  EXPECT_EQ(manager_->GetNumObjects(), 2);
  ExpectCloud(1, L"front scan", Line(5, 0.0f));
  ExpectCloud(4, L"back scan", Line(3, 100.0f));
  EXPECT_TRUE(TakeErrors().empty());
  EXPECT_FALSE(app_->IsBusy());

  twDataBaseMgr* database = app_->GetDataBaseMgr();
  EXPECT_EQ(std::wstring(database->GetLoadedFolder()), (root_ / "models").wstring());
  EXPECT_STREQ(database->GetLoadedBaseName(), L"scene");
  EXPECT_STREQ(database->GetLoadedExtension(), L"twf");

  // Saved again, the loaded scene gives the same bytes.
  const fs::path again = Model("again.twf");
  ASSERT_TRUE(Save(again));
  EXPECT_EQ(ReadBytes(again), ReadBytes(path));
}

// The file keeps no selection: the loaded cloud comes back with nothing
// selected, its selection set agreeing with its flags, and saving it again
// gives the same bytes.
TEST_F(ModelFileTest, ASelectionIsNotKeptAndTheSceneSavesToTheSameBytes)
{
  twPointSet* cloud = AddCloud(2, L"selected", 200, 0.0f);
  const std::vector<int> chosen = {0, 3, 64, 65, 127, 199};
  cloud->SelectElementList(chosen, false);
  const fs::path path = Model("selected.twf");
  ASSERT_TRUE(Save(path));

  app_->ClearAll();
  ASSERT_TRUE(Load(path));
  app_->OnTimer(0);
  twPointSet* loaded = points_->GetPointSet(2);
  ASSERT_NE(loaded, nullptr);
  std::vector<int> flagged, listed;
  for (int i = 0; i < loaded->GetNumElements(); ++i)
    if (loaded->IsElementSelected(i))
      flagged.push_back(i);
  if (const twElementSet* set = loaded->GetSelectedElements())
    listed = set->ToVector();
  EXPECT_EQ(flagged, listed) << "the set and the flags agree";
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(loaded->GetNumSelectedElements(), int(listed.size()));

  const fs::path again = Model("selected-again.twf");
  ASSERT_TRUE(Save(again));
  EXPECT_EQ(ReadBytes(again), ReadBytes(path));
}

TEST_F(ModelFileTest, AnEmptySceneIsTheHeaderBeginMarkerAndUnitChunk)
{
  app_->SetLongFlag(0x26000, 3, false);
  const fs::path path = Model("empty.twf");
  ASSERT_TRUE(Save(path));
  const Bytes bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 36u);
  const uint32_t expected[] = {0x1234ABCD, 0x20000, 0x10, 12, 0, 2, 16, 0, 3};
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(WordAt(bytes, 4 * i), expected[i]) << i;

  // A point cloud without live points writes nothing either.
  twPointSet* hollow = AddCloud(2, L"hollow", 2, 0.0f);
  hollow->DeleteElement(0);
  hollow->DeleteElement(1);
  ASSERT_TRUE(Save(path));
  EXPECT_EQ(ReadBytes(path).size(), 36u);

  app_->ClearAll();
  app_->SetLongFlag(0x26000, 0, false);
  ASSERT_TRUE(Load(path));
  EXPECT_EQ(manager_->GetNumObjects(), 0);
  EXPECT_EQ(app_->GetLongFlag(0x26000), 3);
}

TEST_F(ModelFileTest, DeletedPointsAreLeftOutAndTheRestComeBackRenumbered)
{
  twPointSet* set = AddCloud(1, L"ten", 10, 0.0f);
  for (int i : {2, 5, 7})
    ASSERT_TRUE(set->DeleteElement(i));
  const fs::path path = Model("holes.twf");
  ASSERT_TRUE(Save(path));
  app_->ClearAll();
  ASSERT_TRUE(Load(path));

  std::vector<twVec3f> expected;
  for (int i : {0, 1, 3, 4, 6, 8, 9})
    expected.push_back({float(i), 2.0f * float(i), -float(i)});
  ExpectCloud(1, L"ten", expected);
}

TEST_F(ModelFileTest, SavingOverAFileKeepsThePreviousOneAsBak)
{
  const fs::path path = Model("keep.twf");
  AddCloud(1, L"first", 4, 0.0f);
  ASSERT_TRUE(Save(path));
  const Bytes first = ReadBytes(path);
  AddCloud(2, L"second", 6, 10.0f);
  ASSERT_TRUE(Save(path));

  EXPECT_EQ(ReadBytes(Model("keep.twf.bak")), first);
  EXPECT_GT(ReadBytes(path).size(), first.size());
  // Nothing but the model and its backup is left in the folder.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(root_ / "models"))
    entries += entry.path().filename() == "keep.twf" || entry.path().filename() == "keep.twf.bak" ? 1 : 100;
  EXPECT_EQ(entries, 2);
}

TEST_F(ModelFileTest, AFailedSaveAnswersFalseKeepsTheTargetAndQueuesTheError)
{
  AddCloud(1, L"cloud", 3, 0.0f);
  // Places that even root cannot write a model to.
  fs::create_directories(Model("folder.twf") / "inside");
  std::ofstream(Model("folder.twf") / "inside" / "note") << "mine";
  const fs::path cases[] = {
      Model("missing-folder/model.twf"),  // its folder does not exist
      "/proc/tw-model-file-test.twf",     // a file system that takes no new files
      Model("folder.twf"),                // a folder is never replaced by a model
  };
  for (const fs::path& path : cases) {
    SCOPED_TRACE(path.string());
    TakeErrors();
    EXPECT_FALSE(Save(path));
    const std::vector<ModelError> errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, 1020);
    EXPECT_EQ(errors[0].path, path.wstring());
    EXPECT_FALSE(app_->IsBusy());
  }
  EXPECT_FALSE(fs::exists(Model("missing-folder")));
  EXPECT_TRUE(fs::is_directory(Model("folder.twf")));
  EXPECT_EQ(ReadBytes(Model("folder.twf") / "inside" / "note"), Bytes({'m', 'i', 'n', 'e'}));
  EXPECT_FALSE(fs::exists(Model("folder.twf.bak")));
  // No temporary file stays behind.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(root_ / "models"))
    (void)entry, ++entries;
  EXPECT_EQ(entries, 1);
}

// A file whose first record is whole and whose second is damaged or not
// ours: the first comes in, the second does not, the scene's own object
// stays as it was, and only a damaged file is reported.
TEST_F(ModelFileTest, ADamagedOrForeignTailKeepsWhatWasReadBefore)
{
  AddCloud(1, L"A", 5, 0.0f);
  const fs::path onlyA = Model("a.twf");
  ASSERT_TRUE(Save(onlyA));
  AddCloud(2, L"B", 4, 50.0f);
  const fs::path both = Model("ab.twf");
  ASSERT_TRUE(Save(both));
  const Bytes a = ReadBytes(onlyA);
  const Bytes ab = ReadBytes(both);
  ASSERT_GT(ab.size(), a.size() + 40);
  const Bytes recordB(ab.begin() + std::ptrdiff_t(a.size()), ab.end());

  struct Case {
    const char* name;
    Bytes bytes;
    bool damaged;
  };
  std::vector<Case> cases;
  cases.push_back({"file ends after the first record", a, false});
  cases.push_back({"cut inside the second record's points", Bytes(ab.begin(), ab.end() - 7), true});
  cases.push_back({"cut inside the second record's head", Bytes(ab.begin(), ab.begin() + std::ptrdiff_t(a.size() + 6)),
                   true});
  {
    Bytes foreign = a;
    AppendWords(foreign, {0x777000, 16, 0, 42});
    foreign.insert(foreign.end(), recordB.begin(), recordB.end());
    cases.push_back({"unknown tag before the second record", foreign, false});
  }
  {
    Bytes tiny = a;
    AppendWords(tiny, {0x10002, 4, 0});
    cases.push_back({"record head whose size cannot move forward", tiny, true});
  }
  {
    Bytes huge = a;
    AppendWords(huge, {0x10002, 20, 0, 2, 0x7FFFFFF});
    cases.push_back({"record announcing more points than the file holds", huge, true});
  }
  {
    Bytes user = a;
    AppendWords(user, {0xff000000, 0xFFFFFF00, 1});
    cases.push_back({"user chunk running past the end", user, true});
  }
  // A position that is not finite: the second record's positions chunk
  // with one coordinate replaced.
  // Chunks stand at any byte (text records have even lengths only).
  size_t positions = a.size();
  while (positions + 8 <= ab.size() && (WordAt(ab, positions) != 0x10010 || WordAt(ab, positions + 4) != 12 + 48))
    ++positions;
  ASSERT_LE(positions + 12 + 48, ab.size()) << "the second record's positions";
  const struct {
    const char* name;
    size_t coordinate;
    uint32_t bits;
  } poisons[] = {{"a NaN x in the second record", 0, 0x7FC00000u},
                 {"an infinite y in the second record", 4, 0x7F800000u},
                 {"a negative infinite z in the last point", 11, 0xFF800000u}};
  for (const auto& poison : poisons) {
    Bytes bad = ab;
    std::memcpy(bad.data() + positions + 12 + 4 * poison.coordinate, &poison.bits, 4);
    cases.push_back({poison.name, bad, true});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app_->ClearAll();
    AddCloud(7, L"kept", 2, -9.0f);
    const fs::path path = Model("damaged.twf");
    WriteBytes(path, c.bytes);
    TakeErrors();
    ASSERT_TRUE(Load(path));
    app_->OnTimer(0);

    EXPECT_EQ(manager_->GetNumObjects(), 2);
    ExpectCloud(1, L"A", Line(5, 0.0f));
    EXPECT_EQ(points_->GetPointSet(2), nullptr);
    ExpectCloud(7, L"kept", Line(2, -9.0f));
    const std::vector<ModelError> errors = TakeErrors();
    if (c.damaged) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].number, 1019);
      EXPECT_EQ(errors[0].path, path.wstring());
    } else {
      EXPECT_TRUE(errors.empty());
    }
    EXPECT_FALSE(app_->IsBusy());
  }
}

TEST_F(ModelFileTest, OpeningAMissingFileReportsItAndChangesNothing)
{
  AddCloud(3, L"kept", 2, 0.0f);
  TakeErrors();
  const fs::path path = Model("absent.twf");
  ASSERT_TRUE(Load(path));
  const std::vector<ModelError> errors = TakeErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].number, 1018);
  EXPECT_EQ(errors[0].path, path.wstring());
  EXPECT_EQ(manager_->GetNumObjects(), 1);
  ExpectCloud(3, L"kept", Line(2, 0.0f));

  // An extension that is no model file is refused before any work.
  EXPECT_FALSE(Load(Model("picture.jpg")));
}

// Merging keeps every object of the scene and adds the file's clouds: an
// index the scene already uses moves to a free one, a free one is kept.
// The scene keeps its unit.
TEST_F(ModelFileTest, ImportingASavedSceneAddsItsCloudsAndKeepsTheScene)
{
  app_->SetLongFlag(0x26000, 3, false);
  AddCloud(1, L"A", 5, 0.0f);
  AddCloud(4, L"B", 3, 100.0f);
  const fs::path path = Model("scene.twf");
  ASSERT_TRUE(Save(path));
  app_->ClearAll();
  app_->SetLongFlag(0x26000, 7, false);
  AddCloud(1, L"kept", 2, -9.0f);
  TakeErrors();

  ASSERT_TRUE(Import(path));
  std::map<int, std::wstring> clouds = Clouds();
  ASSERT_EQ(clouds.size(), 3u);
  ExpectCloud(1, L"kept", Line(2, -9.0f));
  ExpectCloud(4, L"B", Line(3, 100.0f));
  int movedA = -1;
  for (const auto& [index, name] : clouds)
    if (name == L"A")
      movedA = index;
  ASSERT_NE(movedA, -1);
  EXPECT_NE(movedA, 1);
  ExpectCloud(movedA, L"A", Line(5, 0.0f));
  EXPECT_EQ(app_->GetLongFlag(0x26000), 7);
  EXPECT_TRUE(TakeErrors().empty());
  EXPECT_FALSE(app_->IsBusy());

  // A second merge of the same file collides with both and adds both again.
  ASSERT_TRUE(Import(path));
  clouds = Clouds();
  ASSERT_EQ(clouds.size(), 5u);
  std::map<std::wstring, int> names;
  for (const auto& [index, name] : clouds)
    ++names[name];
  EXPECT_EQ(names, (std::map<std::wstring, int>{{L"A", 2}, {L"B", 2}, {L"kept", 1}}));
  ExpectCloud(1, L"kept", Line(2, -9.0f));
}

// The same document bytes under every native extension, opened into an
// empty scene and merged into one: which are read, which refused, and
// whether the file's unit replaces the scene's.
TEST_F(ModelFileTest, EachNativeExtensionOpensAndMergesAsItsTypeSays)
{
  app_->SetLongFlag(0x26000, 3, false);
  AddCloud(2, L"A", 4, 0.0f);
  AddCloud(6, L"B", 2, 50.0f);
  const fs::path saved = Model("saved.twf");
  ASSERT_TRUE(Save(saved));
  const Bytes bytes = ReadBytes(saved);

  struct Case {
    const char* extension;
    bool opens;           // LoadUnicodeFile accepts it
    bool openReads;       // and the clouds come in
    bool mergeReads;      // ImportFile brings the clouds in
    bool mergeTakesUnit;  // and applies the file's unit
  };
  const Case cases[] = {
      {"twf", true, true, true, false},  {"twm", true, true, true, false},  {"TWM", true, true, true, false},
      {"tws", false, false, true, true}, {"twt", false, false, true, true}, {"twa", true, true, true, true},
      {"twb", true, true, true, true},   {"twd", true, false, false, false}, {"twc", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const fs::path path = Model((std::string("model.") + c.extension).c_str());
    WriteBytes(path, bytes);

    app_->ClearAll();
    app_->SetLongFlag(0x26000, 0, false);
    EXPECT_EQ(Load(path), c.opens);
    app_->OnTimer(0);
    EXPECT_EQ(manager_->GetNumObjects(), c.openReads ? 2 : 0);
    if (c.openReads) {
      ExpectCloud(2, L"A", Line(4, 0.0f));
      EXPECT_EQ(app_->GetLongFlag(0x26000), 3);
    }

    app_->ClearAll();
    app_->SetLongFlag(0x26000, 9, false);
    AddCloud(2, L"kept", 1, -1.0f);
    TakeErrors();
    ASSERT_TRUE(Import(path));
    EXPECT_EQ(manager_->GetNumObjects(), c.mergeReads ? 3 : 1);
    ExpectCloud(2, L"kept", Line(1, -1.0f));
    if (c.mergeReads)
      ExpectCloud(6, L"B", Line(2, 50.0f));
    EXPECT_EQ(app_->GetLongFlag(0x26000), c.mergeTakesUnit ? 3 : 9);
    EXPECT_TRUE(TakeErrors().empty());
    EXPECT_FALSE(app_->IsBusy());
  }
}

// A merge skips a file it cannot open without a word; a damaged file is
// reported and keeps the records before the damage.
TEST_F(ModelFileTest, AMergeSkipsAMissingFileAndReportsADamagedOne)
{
  AddCloud(1, L"A", 3, 0.0f);
  ASSERT_TRUE(Save(Model("a.twf")));
  Bytes damaged = ReadBytes(Model("a.twf"));
  AppendWords(damaged, {0x10002, 20, 0, 2, 0x7FFFFFF});
  WriteBytes(Model("damaged.twf"), damaged);
  app_->ClearAll();
  AddCloud(5, L"kept", 2, 0.0f);

  struct Case {
    const char* name;
    int error;
    size_t clouds;
  };
  for (const Case& c : {Case{"absent.twf", 0, 1}, Case{"damaged.twf", 1019, 2}}) {
    SCOPED_TRACE(c.name);
    TakeErrors();
    const fs::path path = Model(c.name);
    ASSERT_TRUE(Import(path));
    const std::vector<ModelError> errors = TakeErrors();
    ASSERT_EQ(errors.size(), c.error ? 1u : 0u);
    if (c.error) {
      EXPECT_EQ(errors[0].number, c.error);
      EXPECT_EQ(errors[0].path, path.wstring());
    }
    EXPECT_EQ(Clouds().size(), c.clouds);
    ExpectCloud(5, L"kept", Line(2, 0.0f));
    EXPECT_FALSE(app_->IsBusy());
  }
}

// The mesh-only type is written by the kernel but never read by it: an
// import of it goes to the file-format modules, of which none is here.
TEST_F(ModelFileTest, ImportingTheMeshOnlyTypeAsksTheFileFormatModules)
{
  AddCloud(1, L"A", 3, 0.0f);
  ASSERT_TRUE(Save(Model("a.twf")));
  app_->ClearAll();
  TakeErrors();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(Import(Model("a.twf"), 11));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(manager_->GetNumObjects(), 0);
  bool missingModule = false;
  twMsg msg;
  while (app_->GetMsg(&msg))
    missingModule = missingModule || (msg.msgClass == 1 && msg.code == 56 && msg.GetInt(0) == 1017);
  EXPECT_TRUE(missingModule);
}

// Records the arguments each Load gets and consumes the record.
class RecordingMgr : public FakeObjectMgr {
public:
  struct Call {
    int fileType;
    int* word;
    int mode;
  };
  using FakeObjectMgr::FakeObjectMgr;
  std::vector<Call> calls;
  bool Load(const wchar_t*, twChunkReader* in, int fileType, int* word, uint32_t, bool, int mode, int) override
  {
    calls.push_back({fileType, word, mode});
    twChunkHead head;
    return in->ReadHead(head) == twChunkReader::Head::Ok && in->Seek(head.End());
  }
};

// A merge tells the managers of linked objects (meshes here) by file type
// 25 and mode -1; point sets read it as an open, and a mesh file merges
// like an open.  Every manager gets the caller's word.
TEST(ModelFileMergeArguments, OnlyLinkedObjectsOfAMergedDocumentGetTheMergeArguments)
{
  FakeKernel kernel;
  RecordingMgr points(0x11000000, L"Point");
  RecordingMgr meshes(0x12000000, L"Mesh");
  const std::map<int, twObjectMgr*> managers = {{0x11000000, &points}, {0x12000000, &meshes}};
  Bytes file;
  AppendWords(file, {0x1234ABCD, 0x20000, 0x10, 12, 0, 2, 16, 0, 3});
  AppendWords(file, {0x10002, 16, 0, 0});
  // A top-level user chunk: skipped by the newest layout, the end of an
  // older one.
  AppendWords(file, {0xff000000, 16, 0, 0});
  AppendWords(file, {0x20000, 16, 0, 0});

  struct Case {
    const char* name;
    int fileType;
    bool merge;
    int meshType;  // 0: the mesh is not read
    int meshMode;  // the mesh manager's seventh argument
  };
  const Case cases[] = {
      {"open TWF", 1, false, 1, 0},
      {"merge TWA", 2, true, 0, 0},
      // A merged mesh is told the file's unit (3, from the unit chunk) in
      // place of the merge mode, to scale itself into the scene.
      {"merge TWF", 1, true, 25, 3},
      {"merge TWM", 24, true, 25, 3},
      {"merge TWS", 6, true, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    points.calls.clear();
    meshes.calls.clear();
    int word = 0;
    twModelFile::ReadOptions options;
    options.merge = c.merge;
    options.word = &word;
    ASSERT_EQ(twModelFile::ReadMemory(&kernel.app, managers, file.data(), file.size(), L"/m/a.twf", c.fileType,
                                      options),
              twModelFile::Status::Ok);
    ASSERT_EQ(points.calls.size(), 1u);
    const int plainType = c.fileType == 24 ? 1 : c.fileType;
    EXPECT_EQ(points.calls[0].fileType, plainType);
    EXPECT_EQ(points.calls[0].mode, 0);
    EXPECT_EQ(points.calls[0].word, &word);
    ASSERT_EQ(meshes.calls.size(), c.meshType ? 1u : 0u);
    if (c.meshType) {
      EXPECT_EQ(meshes.calls[0].fileType, c.meshType);
      EXPECT_EQ(meshes.calls[0].mode, c.meshMode);
      EXPECT_EQ(meshes.calls[0].word, &word);
    }
  }
}

}  // namespace
