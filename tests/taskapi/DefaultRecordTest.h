#pragma once
// A fixture for the commands whose cases a row cannot state (text copied
// into arrays, one element of an array, answers read back, sequences): the
// seeded default record of one task on the stand-in kernel, counted, with
// its bytes for comparing; and the check that such commands answer false,
// ask nothing and change nothing without their record or with a record of
// another class in its place.
//
//   class QuickLoopTest : public DefaultRecordTest<Quick> {
//   protected:
//     QuickLoopTest() : DefaultRecordTest(kQuickTask, SeedQuick) {}
//   };

#include "CountedRecord.h"
#include "RecordImage.h"
#include "StubKernelTest.h"
#include "twStubKernel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

template <class Record>
class DefaultRecordTest : public StubKernelTest {
protected:
  DefaultRecordTest(int task, void (*seed)(Record&)) : task_(task), seed_(seed) {}

  void SetUp() override
  {
    StubKernelTest::SetUp();
    seed_(defaults_);
    stub().defaultRecords[task_] = &defaults_;
  }

  // The default record seeded again, as each case of a table wants it.
  void Reseed() { seed_(defaults_); }

  std::vector<uint8_t> Bytes() const { return RecordImage<Record>(defaults_).bytes(); }

  // The record's bytes with `size` bytes of `data` at `place`, a place
  // inside the default record.
  std::vector<uint8_t> With(const void* place, const void* data, size_t size) const
  {
    std::vector<uint8_t> bytes = Bytes();
    const auto offset = static_cast<const unsigned char*>(place) - reinterpret_cast<const unsigned char*>(&defaults_);
    std::memcpy(bytes.data() + offset, data, size);
    return bytes;
  }

  // The rule every text option keeps, for the array `field` of N units in
  // the default record: a text fits when its UTF-16 length is below N, a
  // character outside the basic plane counting two.  A text that fits is
  // stored with its terminator and nothing else; one that does not, or
  // none, is refused whole and the stored text stays.  With `get`, a text
  // that fits also reads back as given.
  template <size_t N>
  void CheckTextRule(const char* name, const std::function<bool(const wchar_t*)>& set, const char16_t (&field)[N],
                     const std::function<const wchar_t*()>& get = nullptr)
  {
    constexpr wchar_t kPair = L'\U0001F600';
    const std::wstring pairs((N - 1) / 2, kPair);
    const struct {
      const char* name;
      std::wstring text;
      bool fits;
    } cases[] = {
        {"N-1 units", std::wstring(N - 1, L'a'), true},
        {"N units", std::wstring(N, L'a'), false},
        {"N-3 units and a pair", std::wstring(N - 3, L'a') + kPair, true},
        {"N-2 units and a pair", std::wstring(N - 2, L'a') + kPair, false},
        {"pairs filling N-1 units", pairs + std::wstring((N - 1) % 2, L'x'), true},
        {"pairs filling N units and more", pairs + kPair, false},
        {"empty", L"", true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << name << ", " << c.name << " (N = " << N << ")");
      Reseed();
      ASSERT_TRUE(set(L"kept"));
      std::u16string units;
      for (const wchar_t w : c.text)
        if (w > 0xFFFF)
          units += {static_cast<char16_t>(0xD800 + ((w - 0x10000) >> 10)),
                    static_cast<char16_t>(0xDC00 + ((w - 0x10000) & 0x3FF))};
        else
          units += static_cast<char16_t>(w);
      const std::vector<uint8_t> expected =
          c.fits ? With(field, units.c_str(), (units.size() + 1) * sizeof(char16_t)) : Bytes();
      EXPECT_EQ(set(c.text.c_str()), c.fits);
      EXPECT_TRUE(SameBytes(Bytes(), expected));
      if (c.fits && get) {
        EXPECT_EQ(std::wstring(get()), c.text);
      }
    }
    SCOPED_TRACE(::testing::Message() << name << ", no text");
    const std::vector<uint8_t> kept = Bytes();
    EXPECT_FALSE(set(nullptr));
    EXPECT_TRUE(SameBytes(Bytes(), kept));
  }

  // `commands` states that each command answers false; it runs once with no
  // record for the task and once with a record of another class, which
  // must stay as it was and never be held.
  void CheckRefusedWithoutItsRecord(const std::function<void()>& commands)
  {
    {
      SCOPED_TRACE("task missing");
      stub().defaultRecords.clear();
      commands();
      EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
    }
    {
      SCOPED_TRACE("record of another class");
      RecordLedger foreignLedger;
      CountedRecord<twTaskDataForeign> foreign(foreignLedger);
      const RecordImage<twTaskDataForeign> foreignBefore(foreign);
      stub().defaultRecords[task_] = &foreign;
      commands();
      EXPECT_TRUE(SameBytes(RecordImage<twTaskDataForeign>(foreign).bytes(), foreignBefore.bytes()));
      EXPECT_EQ(foreignLedger.addRefs + foreignLedger.releases + foreignLedger.deletes, 0);
      EXPECT_TRUE(stub().CallsOf("OnTaskRequest").empty());
      stub().defaultRecords.clear();
    }
  }

  RecordLedger ledger_;
  CountedRecord<Record> defaults_{ledger_};

private:
  const int task_;
  void (*seed_)(Record&);
};
