// Opening and saving native model files through a real application object
// whose Plugins folder holds the built twKernel module, so the records are
// read and written by the real point-set manager.

#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twObjectMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

}  // namespace
