/*
 * Exercises the base database object: its defaults, its flag byte, its texts and the messages it
 * posts when its state changes. Each test builds an object on a fake kernel, changes it, then
 * reads the getters or the kernel's message queue. The fixture registers one manager, for kMeshes,
 * and a posted message carries that manager's type name. An object built with another manager's
 * code stays silent.
 */
#include "FakeKernel.h"
#include "twBasicObjectAdaptor.h"
#include "twTypeCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using twTypeCode::kMeshes;

// Counts the flag hooks, which the tests reach only through SetFlag1. The counters are public so
// that a test can tell a repeated call from a skipped one.
class FlaggedObject : public twBasicObjectAdaptor {
public:
  using twBasicObjectAdaptor::twBasicObjectAdaptor;
  void OnFlag1Set() override { ++sets; }
  void OnFlag1Cleared() override { ++clears; }
  int sets = 0, clears = 0;
};

class BasicObjectTest : public ::testing::Test {
protected:
  BasicObjectTest() { kernel.AddObjectMgr(kMeshes, L"Mesh"); }
  FakeKernel kernel;
};

TEST_F(BasicObjectTest, NewObjectDefaults)
{
  twBasicObjectAdaptor object(&kernel.app, kMeshes, kMeshes | 5);
  EXPECT_EQ(object.GetIndex(), -1);
  EXPECT_EQ(object.GetUserIndex(), -1);
  EXPECT_EQ(object.GetUserValue(), 0);
  // 0x19 has three bits set, 0x01, 0x08 and 0x10, and three of the state getters below read true.
  EXPECT_EQ(object.GetFlagByte(), 0x19);
  EXPECT_TRUE(object.GetFlag0());
  EXPECT_TRUE(object.IsVisible());
  EXPECT_TRUE(object.IsSelectable());
  EXPECT_FALSE(object.IsSelected());
  EXPECT_STREQ(object.GetName(), L"");
  EXPECT_STREQ(object.GetDescription(), L"");
  EXPECT_STREQ(object.GetAnnotation(), L"");
  // The default -1 index is replaced here. Index 3 comes back in the low bits of message word 1 as
  // kMeshes | 3.
  EXPECT_EQ(object.GetProperty(5), 0);
  EXPECT_TRUE(object.GetPropertyMap().empty()) << "reading a property does not insert it";
  EXPECT_EQ(object.GetTypeCode(), kMeshes);
  EXPECT_EQ(object.GetSubKind(), 5u);
  EXPECT_EQ(object.GetApp(), &kernel.app);
}

TEST_F(BasicObjectTest, StateChangesReportToTheManagersList)
{
  twBasicObjectAdaptor object(&kernel.app, kMeshes, kMeshes);
  object.SetIndex(3);
  // The rows share one object and depend on their order: "unlock" posts a message only because the
  // quiet row before it left the object locked.
  struct Row {
    const char* name;
    void (twBasicObject::*set)(bool, bool);
    bool on;
    bool notify;
    int sub_code;  // 0: no message
  } rows[] = {
      {"already visible", &twBasicObject::SetVisible, true, true, 0},
      {"hide", &twBasicObject::SetVisible, false, true, 1000},
      {"select", &twBasicObject::SetSelected, true, true, 1001},
      {"lock quietly", &twBasicObject::SetLocked, true, false, 0},
      {"unlock", &twBasicObject::SetLocked, false, true, 1002},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Drops the earlier rows' messages, so that the size check below counts this row's alone.
    kernel.app.messages.clear();
    (object.*row.set)(row.on, row.notify);
    if (row.sub_code == 0) {
      EXPECT_TRUE(kernel.app.messages.empty());
      continue;
    }
    ASSERT_EQ(kernel.app.messages.size(), 1u);
    const twMsg& m = kernel.app.messages.front();
    EXPECT_EQ(m.msgClass, 1);
    EXPECT_EQ(m.code, 40962);
    EXPECT_STREQ(static_cast<const wchar_t*>(m.GetPointer(0)), L"Mesh");
    EXPECT_EQ(static_cast<uint32_t>(m.GetInt(1)), kMeshes | 3);
    EXPECT_EQ(m.GetInt(2), row.sub_code);
    EXPECT_EQ(m.GetInt(3), row.on ? 1 : 0);
  }
  EXPECT_FALSE(object.IsVisible());
  EXPECT_TRUE(object.IsSelected());
  EXPECT_FALSE(object.IsLocked());
}

TEST_F(BasicObjectTest, PartObjectsChangeSilently)
{
  // A mesh's vertex set carries the mesh's kind, not its own manager's.
  twBasicObjectAdaptor part(&kernel.app, 0x11000000, kMeshes);
  // Both calls change a bit and ask for notification, so the empty queue comes neither from an
  // unchanged value nor from a quiet call.
  part.SetSelected(true, true);
  part.SetVisible(false, true);
  EXPECT_TRUE(part.IsSelected());
  EXPECT_TRUE(kernel.app.messages.empty());
}

TEST_F(BasicObjectTest, NamesKeep31Utf16Units)
{
  twBasicObjectAdaptor object(&kernel.app, kMeshes, kMeshes);
  // Of these 40 characters 31 stay: three full runs of ten digits and one more 0.
  object.SetName(L"0123456789012345678901234567890123456789");
  EXPECT_EQ(std::wstring(object.GetName()), L"0123456789012345678901234567890");
  // 30 units, then a character that needs two: it does not fit whole.
  object.SetName(L"012345678901234567890123456789\U0001F600");
  // 30 units plus a surrogate pair make 32, one too many. The whole pair is dropped, because half
  // of one would not be valid UTF-16.
  EXPECT_EQ(std::wstring(object.GetName()), L"012345678901234567890123456789");
  object.SetName(L"Scan \U0001F600");
  EXPECT_EQ(std::wstring(object.GetName()), L"Scan \U0001F600");
}

TEST_F(BasicObjectTest, AnnotationLines)
{
  // A newline goes in only when the old text is longer than one character and does not already end
  // in one.
  const struct {
    const char* name;
    const wchar_t* before;
    const wchar_t* appended;
    const wchar_t* after;
  } rows[] = {
      {"one character is ignored", L"", L"x", L""},
      {"first line", L"", L"ab", L"ab"},
      {"newline between lines", L"scan 1", L"scan 2", L"scan 1\nscan 2"},
      {"no second newline", L"scan 1\n", L"scan 2", L"scan 1\nscan 2"},
      {"one-character text joins directly", L"a", L"bc", L"abc"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    twBasicObjectAdaptor object(&kernel.app, kMeshes, kMeshes);
    object.SetAnnotation(row.before);
    object.AppendAnnotation(row.appended);
    EXPECT_STREQ(object.GetAnnotation(), row.after);
  }
}

TEST_F(BasicObjectTest, TextsFlagsAndProperties)
{
  FlaggedObject object(&kernel.app, kMeshes, kMeshes);
  object.SetDescription(L"left side");
  // Passes the object its own text, so the setter has to cope with a source that may be its own
  // storage. The null that follows must leave the text as it is.
  object.SetDescription(object.GetDescription());
  object.SetDescription(nullptr);
  EXPECT_STREQ(object.GetDescription(), L"left side");

  object.SetFlag1(true, false);
  object.SetFlag1(true, false);
  object.SetFlag1(false, false);
  EXPECT_EQ(object.sets, 2) << "hooks run even when the bit does not change";
  EXPECT_EQ(object.clears, 1);

  object.SetFlag6(true);
  object.SetFlag7(true);
  // Flag 1 ended cleared and adds nothing, so the byte is the default 0x19 plus 0x40 and 0x80,
  // which makes 0xD9.
  EXPECT_EQ(object.GetFlagByte(), 0x19 | 0x40 | 0x80);
  object.SetProperty(5, 42);
  EXPECT_EQ(object.GetProperty(5), 42);
  object.SetUserIndex(9, true);
  EXPECT_EQ(object.GetUserIndex(), 9);
}

}  // namespace
