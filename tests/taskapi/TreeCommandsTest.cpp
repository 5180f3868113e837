// The object tree commands on the stand-in kernel.  The expected table is
// written from the command descriptions: every command edits the tree
// task's default record (task 6) and requests it; the record keeps its
// operation in a field of its own, so the header's code must stay as it
// was.  The name and the description arrive as UTF-8 and are stored
// decoded, terminated, with the units behind the terminator untouched.
//
// Then the cases a row cannot state: texts at the edge of the field, and
// the show and hide commands for kinds the tree task does nothing with.

#include "DefaultRecordTest.h"
#include "FamilyRows.h"
#include "twTaskApi.h"
#include "twTaskDataTreeUpdate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using familyrows::All;
using familyrows::Field;
using familyrows::Fields;
using familyrows::kKeep;
using familyrows::kNoRedraw;
using familyrows::kRedraw;
using familyrows::SeedHeader;

using Tree = twTaskDataTreeUpdate;

constexpr int kMesh = 0x12000003;
constexpr int kCloud = 0x11000001;

// Every field at a value no command writes; both texts filled to the end,
// so that a copy that writes past its terminator, or into the wrong text,
// shows.
void SeedTree(Tree& r)
{
  SeedHeader(r);
  r.operation = 77;
  r.objectId = 0x7E00007E;
  std::fill(std::begin(r.text1), std::end(r.text1), L'#');
  std::fill(std::begin(r.text), std::end(r.text), L'x');
}

Fields<Tree> TreeOperation(int32_t code) { return Field<Tree>(&Tree::operation, code); }

Fields<Tree> OnObject(int32_t code, int32_t objectId)
{
  return All<Tree>({TreeOperation(code), Field<Tree>(&Tree::objectId, objectId)});
}

// The text field as the command must leave it: the decoded characters and
// a terminator, whatever stood behind them kept.
Fields<Tree> TreeText(const std::wstring& text)
{
  return [=](RecordImage<Tree>& e) { e.SetText(&Tree::text, text); };
}

void CheckTreeRows(const std::vector<CommandRow<Tree>>& rows)
{
  for (const CommandRow<Tree>& row : rows)
    CheckCommandRow<Tree>(row, SeedTree);
}

TEST(TreeCommandsTest, OneObjectByItsId)
{
  CheckTreeRows({
      familyrows::Run<Tree>("doSetObjectSelect", [] { return doSetObjectSelect(kMesh); }, Tree::kTaskId, false, kKeep,
                            kRedraw, OnObject(0, kMesh)),
      familyrows::Run<Tree>("doSetObjectUnselect", [] { return doSetObjectUnselect(kCloud); }, Tree::kTaskId, false,
                            kKeep, kRedraw, OnObject(1, kCloud)),
      familyrows::Run<Tree>("doSetObjectLock", [] { return doSetObjectLock(kMesh); }, Tree::kTaskId, false, kKeep,
                            kNoRedraw, OnObject(2, kMesh)),
      familyrows::Run<Tree>("doSetObjectUnlock", [] { return doSetObjectUnlock(kCloud); }, Tree::kTaskId, false, kKeep,
                            kNoRedraw, OnObject(3, kCloud)),
      familyrows::Run<Tree>("doSetObjectDelete", [] { return doSetObjectDelete(kMesh); }, Tree::kTaskId, false, kKeep,
                            kRedraw, OnObject(9, kMesh)),
      familyrows::Run<Tree>("doDeleteObject", [] { return doDeleteObject(kCloud); }, Tree::kTaskId, false, kKeep,
                            kRedraw, OnObject(9, kCloud)),
      familyrows::Run<Tree>("doSetObjectVisible", [] { return doSetObjectVisible(kMesh); }, Tree::kTaskId, false, kKeep,
                            kRedraw, OnObject(10, kMesh)),
      familyrows::Run<Tree>("doSetObjectInvisible", [] { return doSetObjectInvisible(kCloud); }, Tree::kTaskId, false,
                            kKeep, kRedraw, OnObject(17, kCloud)),
      // An id that names no object is the tree task's business.
      familyrows::Run<Tree>("doSetObjectSelect(-1)", [] { return doSetObjectSelect(-1); }, Tree::kTaskId, false, kKeep,
                            kRedraw, OnObject(0, -1)),
  });
}

TEST(TreeCommandsTest, NameAndDescriptionAreDecodedIntoTheOneTextField)
{
  CheckTreeRows({
      familyrows::Run<Tree>("doSetObjectName Scan", [] { return doSetObjectName(kMesh, "Scan"); }, Tree::kTaskId, false,
                            kKeep, kRedraw, All<Tree>({OnObject(4, kMesh), TreeText(L"Scan")})),
      // Two bytes of UTF-8, one character.
      familyrows::Run<Tree>("doSetObjectName Scan é", [] { return doSetObjectName(kCloud, "Scan \xC3\xA9"); },
                            Tree::kTaskId, false, kKeep, kRedraw,
                            All<Tree>({OnObject(4, kCloud), TreeText(L"Scan \u00E9")})),
      // Outside the basic plane: one wide character, two UTF-16 units.
      familyrows::Run<Tree>("doSetObjectName with a pair", [] { return doSetObjectName(kMesh, "\xF0\x9F\x98\x80"); },
                            Tree::kTaskId, false, kKeep, kRedraw,
                            All<Tree>({OnObject(4, kMesh), TreeText(L"\U0001F600")})),
      familyrows::Run<Tree>("doSetObjectName empty", [] { return doSetObjectName(kMesh, ""); }, Tree::kTaskId, false,
                            kKeep, kRedraw, All<Tree>({OnObject(4, kMesh), TreeText(L"")})),
      // Malformed UTF-8 still names the object, with the replacement
      // character where the bytes made no sense.
      familyrows::Run<Tree>("doSetObjectName malformed", [] { return doSetObjectName(kMesh, "a\xC3"); }, Tree::kTaskId,
                            false, kKeep, kRedraw, All<Tree>({OnObject(4, kMesh), TreeText(L"a\uFFFD")})),
      familyrows::Run<Tree>("doSetObjectDescription",
                            [] { return doSetObjectDescription(kCloud, "left side, 30\xC2\xB0"); }, Tree::kTaskId,
                            false, kKeep, kRedraw, All<Tree>({OnObject(5, kCloud), TreeText(L"left side, 30\u00B0")})),
  });
}

TEST(TreeCommandsTest, ShowAndHideAllLeaveTheObjectIdAsItWas)
{
  struct Command {
    const char* name;
    bool (*call)(bool);
    int32_t operation;
  };
  const std::vector<Command> commands = {
      {"doSetShowAll", doSetShowAll, 11},
      {"doSetShowAllMesh", doSetShowAllMesh, 12},
      {"doSetShowAllPointCloud", doSetShowAllPointCloud, 13},
      {"doSetShowAllCurve", doSetShowAllCurve, 14},
      {"doSetHideAll", doSetHideAll, 18},
      {"doSetHideAllMesh", doSetHideAllMesh, 19},
      {"doSetHideAllPointCloud", doSetHideAllPointCloud, 20},
      {"doSetHideAllCurve", doSetHideAllCurve, 21},
  };
  std::vector<std::string> names;
  names.reserve(2 * commands.size());
  std::vector<CommandRow<Tree>> rows;
  for (const Command& c : commands)
    for (const bool redraw : {true, false}) {
      names.push_back(std::string(c.name) + (redraw ? "(true)" : "(false)"));
      rows.push_back(familyrows::Run<Tree>(names.back().c_str(), [c, redraw] { return c.call(redraw); }, Tree::kTaskId,
                                           false, kKeep, redraw ? kRedraw : kNoRedraw, TreeOperation(c.operation)));
    }
  CheckTreeRows(rows);
}

class TreeRecordTest : public DefaultRecordTest<Tree> {
protected:
  TreeRecordTest() : DefaultRecordTest(Tree::kTaskId, SeedTree) {}
};

// A text fits when its UTF-16 length is below the field's 1024 units,
// counted after decoding: a character outside the basic plane takes two,
// two or three UTF-8 bytes of one basic character take one.  A longer text
// is refused whole: nothing requested, and the record keeps its text, id
// and operation.
TEST_F(TreeRecordTest, ATextFitsWhenItsDecodedUtf16LengthIsBelowTheField)
{
  std::string pairs511, pairs512, eacute1023, eacute1024;
  for (int i = 0; i < 511; ++i)
    pairs511 += "\xF0\x9F\x98\x80";
  pairs512 = pairs511 + "\xF0\x9F\x98\x80";
  for (int i = 0; i < 1023; ++i)
    eacute1023 += "\xC3\xA9";
  eacute1024 = eacute1023 + "\xC3\xA9";
  struct Case {
    const char* name;
    std::string utf8;
    std::wstring stored;  // when it fits
    bool fits;
  };
  const std::vector<Case> cases = {
      {"1023 units", std::string(1023, 'n'), std::wstring(1023, L'n'), true},
      {"1024 units", std::string(1024, 'n'), {}, false},
      {"511 pairs", pairs511, std::wstring(511, L'\U0001F600'), true},
      {"512 pairs", pairs512, {}, false},
      {"1023 two-byte characters", eacute1023, std::wstring(1023, L'\u00E9'), true},
      {"1024 two-byte characters", eacute1024, {}, false},
  };
  for (const auto command : {doSetObjectName, doSetObjectDescription}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      Reseed();
      stub().calls.clear();
      const std::vector<uint8_t> before = Bytes();
      EXPECT_EQ(command(kMesh, c.utf8.c_str()), c.fits);
      if (c.fits) {
        EXPECT_EQ(std::wstring(defaults_.text), c.stored);
        EXPECT_EQ(defaults_.objectId, kMesh);
        EXPECT_EQ(stub().CallsOf("OnTaskRequest").size(), 1u);
      } else {
        EXPECT_TRUE(SameBytes(Bytes(), before));
        EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
      }
    }
  }
}

TEST_F(TreeRecordTest, NoTextIsRefusedAndTheRecordStays)
{
  const std::vector<uint8_t> before = Bytes();
  EXPECT_FALSE(doSetObjectName(kMesh, nullptr));
  EXPECT_FALSE(doSetObjectDescription(kMesh, nullptr));
  EXPECT_TRUE(SameBytes(Bytes(), before));
  EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
}

// The tree task does nothing for composite surfaces, images and primitives
// and would still report success: these commands answer false without
// asking the kernel anything, and the record stays.
TEST_F(TreeRecordTest, ShowAndHideOfKindsTheTreeTaskCannotWalkAnswerFalse)
{
  const std::vector<std::pair<const char*, bool (*)(bool)>> commands = {
      {"doSetShowAllPatch", doSetShowAllPatch},         {"doSetShowAllImage", doSetShowAllImage},
      {"doSetHideAllPatch", doSetHideAllPatch},         {"doSetShowAllPrimitive", doSetShowAllPrimitive},
      {"doSetHideAllPrimitive", doSetHideAllPrimitive}, {"doSetHideAllImage", doSetHideAllImage},
  };
  const std::vector<uint8_t> before = Bytes();
  for (const auto& [name, call] : commands)
    for (const bool redraw : {true, false}) {
      SCOPED_TRACE(name);
      EXPECT_FALSE(call(redraw));
      EXPECT_TRUE(stub().calls.empty()) << "the kernel is not asked";
      EXPECT_TRUE(SameBytes(Bytes(), before));
    }
}

TEST_F(TreeRecordTest, WithoutTheTaskOrWithAnotherRecordTheTextCommandsAnswerFalse)
{
  CheckRefusedWithoutItsRecord([] {
    EXPECT_FALSE(doSetObjectName(kMesh, "Scan"));
    EXPECT_FALSE(doSetObjectDescription(kMesh, "Scan"));
  });
}

}  // namespace
