/*
 * Exercises the message queue on its own, without an application object: how records are merged,
 * ordered, turned into text and kept valid. A record has a class (0 status, 1 notice, 2 error), a
 * code and numbered argument slots. The second argument of Send selects text mode, in which status
 * and error records rewrite one of three status lines instead of being queued.
 */
#include "twMessageQueue.h"
#include "twStringPool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The queue is built from the lock and the pool, so both must be declared before it; they are then
// constructed first and destroyed last.
class MessageQueueTest : public ::testing::Test {
protected:
  twNamedMutex lock{L"twAppMsgTest"};
  twStringPool pool;
  twMessageQueue queue{lock, pool};

  static twMsg Status(uint16_t code) { return twMsg(0, code); }
};

TEST_F(MessageQueueTest, StatusRecordsOfOneCodeCoalesce)
{
  twMsg a = Status(15);
  a.SetFloat(0, 1.0f);
  twMsg b = Status(15);
  b.SetFloat(0, 2.0f);
  EXPECT_TRUE(queue.Send(a, false));
  EXPECT_FALSE(queue.Send(b, false)) << "a coalesced record does not call the host back";
  EXPECT_EQ(queue.Count(), 1);
  twMsg out;
  ASSERT_TRUE(queue.Take(&out));
  EXPECT_EQ(out.GetFloat(0), 2.0f) << "the newer record wins";

  EXPECT_TRUE(queue.Send(Status(15), false));
  EXPECT_TRUE(queue.Send(Status(16), false));
  // Same code as the status record just before it, so only the class keeps the two apart.
  EXPECT_TRUE(queue.Send(twMsg(1, 16), false)) << "a notice never coalesces";
  EXPECT_EQ(queue.Count(), 3);
}

TEST_F(MessageQueueTest, TakeAndPeekKeepOrderAndZeroOnEmpty)
{
  queue.Send(twMsg::Ints(1, 2, 0x10A00, 1), false);
  queue.Send(twMsg::Ints(2, 56, 5401), false);
  twMsg out;
  ASSERT_TRUE(queue.Peek(&out));
  EXPECT_EQ(out.code, 2);
  EXPECT_EQ(queue.Count(), 2);
  ASSERT_TRUE(queue.Take(&out));
  EXPECT_EQ(out.GetInt(0), 0x10A00);
  ASSERT_TRUE(queue.Take(&out));
  EXPECT_EQ(out.msgClass, 2);
  EXPECT_EQ(out.GetInt(0), 5401);
  EXPECT_STREQ(queue.StatusText(2), "") << "outside text mode no status line changes";

  // Slot 5 is dirtied first, so the zero found after the failed Take must have been written by it.
  out.SetInt(5, 77);
  EXPECT_FALSE(queue.Take(&out));
  EXPECT_EQ(out.msgClass, 0);
  EXPECT_EQ(out.GetInt(5), 0) << "an empty queue hands out a zeroed record";
  EXPECT_FALSE(queue.Peek(&out));
}

TEST_F(MessageQueueTest, TextModeTurnsStatusAndErrorsIntoLines)
{
  // Slots 0, 1 and 2 hold the mesh, face and vertex numbers that the text shows in that order.
  twMsg mesh = twMsg::Ints(0, 34, 2, 500);
  mesh.SetInt(2, 250);
  EXPECT_TRUE(queue.Send(mesh, true));
  EXPECT_STREQ(queue.StatusText(1), "Mesh=2 Face=500, Vert=250");
  EXPECT_EQ(queue.Count(), 0) << "status records are not queued in text mode";

  queue.Send(twMsg::Ints(2, 56, 5401), true);
  EXPECT_STREQ(queue.StatusText(2), "Halvik H9 Not connect");
  EXPECT_EQ(queue.Count(), 0);

  // Notice 0 empties all three lines, yet unlike the records above it still goes into the queue.
  queue.Send(twMsg(1, 0), true);
  EXPECT_STREQ(queue.StatusText(0), "");
  EXPECT_STREQ(queue.StatusText(1), "");
  EXPECT_STREQ(queue.StatusText(2), "");
  EXPECT_EQ(queue.Count(), 1) << "the clearing notice is queued once";
  EXPECT_EQ(queue.StatusText(7), queue.StatusText(0));
}

TEST_F(MessageQueueTest, StatusTexts)
{
  auto floats = [](uint16_t code, std::initializer_list<float> values) {
    twMsg m(0, code);
    int i = 0;
    for (float v : values)
      m.SetFloat(i++, v);
    return m;
  };
  twMsg progress = twMsg::Ints(0, 124, 2, 40);
  progress.SetInt(2, 200);
  progress.SetInt(3, 3);
  twMsg converged = twMsg::Ints(0, 78, 4);
  // Slots 1 to 5 get 0.5, 1.0, 1.5, 2.0 and 2.5, all different, so a swapped pair of statistics
  // would show in the text.
  for (int i = 1; i <= 5; ++i)
    converged.SetFloat(i, 0.5f * i);
  converged.SetInt(6, 1200);
  converged.SetInt(7, -1);
  twMsg hours = twMsg::Ints(0, 131, 1, 2);
  hours.SetInt(2, 3);
  // Slot 0 is overwritten with the integer -1, while slot 1 keeps 2.5.
  twMsg curve = floats(40, {0, 2.5f});
  curve.SetInt(0, -1);

  const struct {
    const char* name;
    twMsg msg;
    int line;
    const char* text;
  } rows[] = {
      {"coordinates", floats(15, {1.5f, -2, 0.25f}), 0, "X=1.500000 Y=-2.000000 Z=0.250000"},
      {"frame progress", progress, 1, "Process frame 3, scan line 40 of 200"},
      {"alignment converged", converged, 1,
       "Mesh 4 converged, RMSE=0.500000, Mean=1.000000, Min=1.500000, Max=2.000000, STD=2.500000 on 1200 pairs"},
      {"estimated hours", hours, 1, "Estimated Time 1 Hr 2 Min 3 Sec"},
      {"scan finished", twMsg(0, 127), 1, "Znv Scan finished successfully"},
      {"negative curve leaves the line", curve, 1, "Znv Scan finished successfully"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    queue.Send(row.msg, true);
    EXPECT_STREQ(queue.StatusText(row.line), row.text);
  }
}

TEST_F(MessageQueueTest, QueuedNamesStayValidUntilTaken)
{
  const wchar_t* name = pool.Pool(L"Mesh_12");
  twMsg created = twMsg::Ints(1, 0xA000);
  created.SetPointer(1, name);
  queue.Send(created, false);
  // Pools three times as many strings as there are slots, so a queued record relying on an
  // unprotected slot would no longer read "Mesh_12".
  for (size_t i = 0; i < 3 * twStringPool::kSlots; ++i)
    pool.Pool(L"busy sender");
  twMsg out;
  ASSERT_TRUE(queue.Take(&out));
  EXPECT_STREQ(static_cast<const wchar_t*>(out.GetPointer(1)), L"Mesh_12");
}

}  // namespace
