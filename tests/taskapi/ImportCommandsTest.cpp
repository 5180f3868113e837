// The import options on the stand-in kernel: they edit the import request
// record the kernel hands out, and nothing else.

#include "twImportExportData.h"
#include "twStubKernel.h"
#include "twTaskApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

bool SameRecord(const twImportExportData& a, const twImportExportData& b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Value-initialised, so that the padding is zero and whole records compare
// by their bytes; such records are only ever changed field by field.
std::unique_ptr<twImportExportData> Fresh() { return std::make_unique<twImportExportData>(); }

// What a host might have set before: a path, a file type and options far
// from their start values.
void HostSettings(twImportExportData& r)
{
  const std::u16string path = u"/scans/part 7.vrd";
  std::copy(path.begin(), path.end(), r.path);
  r.fileType = 8202;
  r.asPointCloud = 1;
  r.asMesh = 0;
  r.deleteBadFaces = 1;
  r.binaryFormat = 0;
  r.badFaceAngle = 12.5f;
  r.textureMode = 1;
  r.skipLines = 3;
  r.gridColumns = 17;
  r.imageId = 4;
}

class ImportCommandsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    stub().Reset();
    Use(Fresh());
    HostSettings(*request_);
  }
  void TearDown() override { stub().Reset(); }
  static twStubKernel& stub() { return twStubKernel::Get(); }

  void Use(std::unique_ptr<twImportExportData> request)
  {
    request_ = std::move(request);
    stub().importData = request_.get();
  }

  // Only the import record is touched: one look-up, no task, no flag.
  void ExpectOnlyTheImportRecordWasAskedFor()
  {
    ASSERT_EQ(stub().calls.size(), 1u);
    EXPECT_EQ(stub().calls[0].function, "GetImportData");
  }

  std::unique_ptr<twImportExportData> request_;
};

// The host's path, file type and every other option go back to the start
// values; then meshes are built.
TEST_F(ImportCommandsTest, MeshOnlyClearsWhatTheHostSetAndAsksForMeshes)
{
  ASSERT_TRUE(doSetImportMeshOnly());
  const auto expected = Fresh();
  expected->asMesh = 1;
  EXPECT_TRUE(SameRecord(*request_, *expected));
  EXPECT_EQ(request_->path[0], 0) << "the path is cleared";
  ExpectOnlyTheImportRecordWasAskedFor();
}

// The other three change their one field and keep the rest as the host set
// it.
TEST_F(ImportCommandsTest, TheOtherOptionsChangeOneFieldAndKeepTheRest)
{
  struct Case {
    const char* name;
    std::function<bool()> call;
    std::function<void(twImportExportData&)> change;
  };
  const std::vector<Case> cases = {
      {"doSetImportMesh", doSetImportMesh, [](twImportExportData& r) { r.asMesh = 1; }},
      {"doSetImportTexturePerVertex", doSetImportTexturePerVertex, [](twImportExportData& r) { r.textureMode = 0; }},
      {"doSetImportTexturePerFace", doSetImportTexturePerFace, [](twImportExportData& r) { r.textureMode = 1; }},
  };
  for (const Case& c : cases) {
    for (const int startMode : {0, 1, 7}) {
      SCOPED_TRACE(std::string(c.name) + " from texture mode " + std::to_string(startMode));
      stub().calls.clear();
      Use(Fresh());
      HostSettings(*request_);
      request_->textureMode = startMode;
      ASSERT_TRUE(c.call());
      const auto expected = Fresh();
      HostSettings(*expected);
      expected->textureMode = startMode;
      c.change(*expected);
      EXPECT_TRUE(SameRecord(*request_, *expected));
      ExpectOnlyTheImportRecordWasAskedFor();
    }
  }
}

TEST_F(ImportCommandsTest, WithoutAnImportRecordEveryOptionAnswersFalse)
{
  stub().importData = nullptr;
  for (bool (*option)() : {doSetImportMeshOnly, doSetImportMesh, doSetImportTexturePerVertex, doSetImportTexturePerFace}) {
    stub().calls.clear();
    EXPECT_FALSE(option());
    ExpectOnlyTheImportRecordWasAskedFor();
  }
}

}  // namespace
