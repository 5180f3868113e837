// The message pump on the real kernel: its rounds by the waiting count, the
// dispatcher's table of codes, and filed texts that outlive the kernel's
// string ring.
#include "StdoutText.h"
#include "CKernelCalls.h"
#include "CKernelMessagePump.h"

#include "twApi.h"
#include "twApp.h"

#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

twApp& StartKernel()
{
  twApi_SetUnicodePluginPath(L"" TW_TEST_BIN_DIR "/");
  CaptureStdout([] { QVERIFY(twApi_Initialize(999)); });
  return *twApi_GetApp(999);
}

void DrainKernel()
{
  while (twApi_GetNumMsg() > 0)
    twApi_GetMsg();
}

std::deque<CFiledMessage> TakeFiled()
{
  std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
  std::deque<CFiledMessage> filed;
  filed.swap(theKernelMessages[0]);
  return filed;
}

}  // namespace

class PumpTest : public QObject {
  Q_OBJECT
private slots:
  void RoundsTakeHundredsTensAndOnes();
  void DispatcherFilesTheScanPagesCodes();
  void FiledTextsOutliveTheKernelsRing();
  void StopEndsTheThread();
};

void PumpTest::RoundsTakeHundredsTensAndOnes()
{
  StartKernel();
  DrainKernel();
  // Notices are never merged into the newest queued record, so 250 stay 250.
  for (int i = 0; i < 250; ++i)
    twApi_SendMsg(twMsg::Ints(1, 124, i));
  QCOMPARE(twApi_GetNumMsg(), 250);

  CKernelMessagePump pump(CKernelCalls::Real());
  std::vector<int> rounds;
  for (int taken; (taken = pump.Round()) > 0;)
    rounds.push_back(taken);
  const std::vector<int> expected = {100, 100, 10, 10, 10, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  QCOMPARE(rounds, expected);
  QCOMPARE(twApi_GetNumMsg(), 0);
  // 124 (scan progress) is not the page's business.
  QVERIFY(TakeFiled().empty());

  // The boundaries: 101 and 11 waiting leave one for the next round.
  for (int i = 0; i < 101; ++i)
    twApi_SendMsg(twMsg::Ints(1, 124, i));
  QCOMPARE(pump.Round(), 100);
  QCOMPARE(pump.Round(), 1);
  for (int i = 0; i < 11; ++i)
    twApi_SendMsg(twMsg::Ints(1, 124, i));
  QCOMPARE(pump.Round(), 10);
  QCOMPARE(pump.Round(), 1);
  QCOMPARE(pump.Round(), 0);
}

void PumpTest::DispatcherFilesTheScanPagesCodes()
{
  struct Case {
    const char* name;
    twMsg msg;
    bool filed;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"bool flag", twMsg::Ints(1, 2, 0x10A00, 1), false, ""},
      {"colour mode", twMsg::Ints(1, 3, 0x20071, 38), false, ""},
      {"colour sub-mode", twMsg::Ints(1, 3, 0x20072, 1), false, ""},
      {"texture number", twMsg::Ints(1, 3, 0x20075, 1), false, ""},
      {"long 0x21008", twMsg::Ints(1, 3, 0x21008, 1), false, ""},
      {"long 0x21009", twMsg::Ints(1, 3, 0x21009, 1), false, ""},
      {"other long", twMsg::Ints(1, 3, 0x22002, 1), false, "Unhandeled Long Msg 139266\n"},
      {"float 0x42000", twMsg::Ints(1, 4, 0x42000), false, ""},
      {"float 0x44002", twMsg::Ints(1, 4, 0x44002), false, ""},
      {"float 0x4400F", twMsg::Ints(1, 4, 0x4400F), false, ""},
      {"other float", twMsg::Ints(1, 4, 0x40029), false, "Unhandeled Float Msg 262185\n"},
      {"93", twMsg::Ints(1, 93), true, ""},
      {"driver missing", twMsg::Ints(2, 119), true, ""},
      {"driver fault", twMsg::Ints(2, 120), true, ""},
      {"no port", twMsg::Ints(2, 121), true, ""},
      {"dump failed", twMsg::Ints(2, 122), true, ""},
      {"many scanners", twMsg::Ints(1, 123, 2), true, ""},
      {"scan line", twMsg::Ints(1, 124, 1, 2), false, ""},
      {"scanning", twMsg::Ints(1, 126), true, ""},
      {"finished", twMsg::Ints(1, 127, 2), true, ""},
      {"height", twMsg::Ints(1, 128, 7), true, ""},
      {"width min", twMsg::Ints(1, 129, 7), true, ""},
      {"width max", twMsg::Ints(1, 130, 7), true, ""},
      {"estimate", twMsg::Ints(0, 131, 7), false, ""},
      {"error", twMsg::Ints(1, 56, 1021), false, ""},
      {"deleted", twMsg::Ints(1, 0xA001, 0, 0x12000003), true, ""},
      {"changed state", twMsg::Ints(1, 0xA002, 0, 0x12000003), true, ""},
      {"scan started", twMsg::Ints(1, 0xA004), false, ""},
  };
  TakeFiled();
  for (const Case& c : cases) {
    const std::string printed = CaptureStdout([&] { CKernelMessagePump::FileKernelMessage(c.msg); });
    QVERIFY2(printed == c.printed, c.name);
    const std::deque<CFiledMessage> filed = TakeFiled();
    QVERIFY2(filed.size() == (c.filed ? 1u : 0u), c.name);
    if (c.filed) {
      QVERIFY2(filed[0].msg.code == c.msg.code && filed[0].msg.msgClass == c.msg.msgClass, c.name);
      QVERIFY2(filed[0].msg.GetInt(1) == c.msg.GetInt(1), c.name);
    }
  }
  // Filed in arrival order, under one key.
  CKernelMessagePump::FileKernelMessage(twMsg::Ints(1, 128, 1));
  CKernelMessagePump::FileKernelMessage(twMsg::Ints(1, 127, 0));
  std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
  QCOMPARE(theKernelMessages.size(), size_t(1));
  QCOMPARE(int(theKernelMessages[0].size()), 2);
  QCOMPARE(int(theKernelMessages[0].front().msg.code), 128);
}

void PumpTest::FiledTextsOutliveTheKernelsRing()
{
  twApp& app = StartKernel();
  DrainKernel();
  TakeFiled();

  // As the mesh manager posts them: pooled type name, and a pooled name
  // for a change of sub-code 1003.
  twMsg created(1, 0xA000);
  created.SetPointer(0, app.PoolString(L"Mesh"));
  created.SetInt(1, 0x12000001);
  twMsg renamed(1, 0xA002);
  renamed.SetPointer(0, app.PoolString(L"Mesh"));
  renamed.SetInt(1, 0x12000001);
  renamed.SetInt(2, 1003);
  renamed.SetPointer(3, app.PoolString(L"front frame"));
  twMsg shown(1, 0xA002);
  shown.SetPointer(0, app.PoolString(L"Mesh"));
  shown.SetInt(1, 0x12000001);
  shown.SetInt(2, 1000);
  shown.SetInt(3, 1);
  // The scanner's model text is 8-bit and lives in the scanner's store.
  std::string model = "ZNV-3 rev 2";
  twMsg found(1, 125);
  found.SetInt(0, 4);
  found.SetPointer(1, model.c_str());
  for (const twMsg& msg : {created, renamed, shown, found})
    twApi_SendMsg(msg);

  CKernelMessagePump pump(CKernelCalls::Real());
  while (pump.Round() > 0) {
  }
  // The ring comes round: every slot the messages pointed at is reused
  // (its old text freed), and the scanner's text changes.
  for (int i = 0; i < 5000; ++i)
    app.PoolString((L"later text " + std::to_wstring(i)).c_str());
  model.assign("overwritten");

  std::deque<CFiledMessage> filed = TakeFiled();
  QCOMPARE(int(filed.size()), 4);
  // Copies of the records keep the texts too.
  const std::deque<CFiledMessage> copies = filed;
  filed.clear();
  QCOMPARE(QString::fromWCharArray(static_cast<const wchar_t*>(copies[0].msg.GetPointer(0))), QString("Mesh"));
  QCOMPARE(copies[0].msg.GetInt(1), 0x12000001);
  QCOMPARE(QString::fromWCharArray(static_cast<const wchar_t*>(copies[1].msg.GetPointer(3))), QString("front frame"));
  QCOMPARE(copies[1].msg.GetInt(2), 1003);
  QCOMPARE(copies[2].msg.GetInt(3), 1);  // a state, not a text
  QCOMPARE(QString(static_cast<const char*>(copies[3].msg.GetPointer(1))), QString("ZNV-3 rev 2"));
  QCOMPARE(copies[3].msg.GetInt(0), 4);
}

void PumpTest::StopEndsTheThread()
{
  StartKernel();
  DrainKernel();
  TakeFiled();
  CKernelMessagePump pump(CKernelCalls::Real());
  pump.Start();
  twApi_SendMsg(twMsg::Ints(1, 127, 1));
  // Stop joins; the pause between rounds does not hold it (a hang here is
  // the fault).  Whatever the thread took before is filed, the rest waits.
  pump.Stop();
  const int filed = int(TakeFiled().size());
  QCOMPARE(filed + twApi_GetNumMsg(), 1);
  // A stopped pump starts again.
  pump.Start();
  pump.Stop();
}

QTEST_MAIN(PumpTest)
#include "PumpTest.moc"
