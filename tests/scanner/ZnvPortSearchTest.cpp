// Binding the driver and finding the scanner, on a real kernel host with
// the stand-in driver told which ports exist and what answers on them.
// Each row runs one request that searches (port -1) and checks what the
// user sees: the answer, the messages and the connected port.

#include "ZnvScannerHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using znv_op::kCheck;

constexpr int kSelectPort = 23;

struct SearchRow {
  const char* name;
  const char* settings;
  bool connected;
  int port;           // port of the record after the search
  int found;          // scannersFound
  int scannerNotices;  // {1, 125}
  bool noPortNotice;   // {2, 121}
};

const SearchRow kSearchRows[] = {
    {"OneScanner", "ports=COM1,COM2,COM3;scanners=COM2", true, 2, 1, 1, false},
    {"NoPortAtAll", "ports=", false, -1, 0, 0, true},
    {"NoScannerOnAnyPort", "ports=COM1,COM2;scanners=", false, -1, 0, 0, true},
    {"ScannerWithoutFirmwareIsNotCounted", "ports=COM1,COM2;scanners=COM1,COM2;nofirm=COM2", true, 1, 1, 1, false},
    {"OnlyScannerWithoutFirmware", "ports=COM1;scanners=COM1;nofirm=COM1", false, -1, 0, 0, true},
    {"DeadPortIsSkipped", "ports=COM1,COM2;scanners=COM1,COM2;dead=COM1", true, 2, 1, 1, false},
};

class ZnvPortSearch : public testing::TestWithParam<SearchRow> {};

TEST_P(ZnvPortSearch, FindsWhatAnswers)
{
  const SearchRow& row = GetParam();
  ZnvScannerHost scanner(TW_ZNVDRV, std::string("reset=1;") + row.settings);
  EXPECT_EQ(scanner.Run(kCheck, [](auto& r) { r.port = -1; }), row.connected);
  const auto messages = scanner.TakeMessages();
  EXPECT_EQ(MessagesOf(messages, 1, 125).size(), size_t(row.scannerNotices));
  EXPECT_EQ(MessagesOf(messages, 2, 121).size(), row.noPortNotice ? 1u : 0u);
  EXPECT_TRUE(MessagesOf(messages, 2, 119).empty());
  EXPECT_EQ(scanner.LastRecord().scannersFound, row.found);
  EXPECT_EQ(scanner.LastRecord().port, row.port);
  EXPECT_NE(scanner.Printed().find("Leaving doInitializeTask"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Rows, ZnvPortSearch, testing::ValuesIn(kSearchRows),
                         [](const testing::TestParamInfo<SearchRow>& info) { return std::string(info.param.name); });

TEST(ZnvPortSearchTwoScanners, AskForPortUntilOneIsSelected)
{
  ZnvScannerHost scanner(TW_ZNVDRV, "reset=1;ports=COM1,COM3,COM5;scanners=COM3,COM5;"
                                    "firmware.COM3=105 ZNV-A;firmware.COM5=312 ZNV-B");
  auto search = [](auto& r) { r.port = -1; };
  ASSERT_TRUE(scanner.Run(kCheck, search));
  auto messages = scanner.TakeMessages();
  const auto found = MessagesOf(messages, 1, 125);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].GetInt(0), 3);
  EXPECT_EQ(found[1].GetInt(0), 5);
  const auto* modelA = static_cast<const char*>(found[0].GetPointer(1));
  const auto* modelB = static_cast<const char*>(found[1].GetPointer(1));
  EXPECT_STREQ(modelA, " ZNV-A");
  EXPECT_STREQ(modelB, " ZNV-B");
  const auto many = MessagesOf(messages, 1, 123);
  ASSERT_EQ(many.size(), 1u);
  EXPECT_EQ(many[0].GetInt(0), 2);
  EXPECT_EQ(scanner.LastRecord().scannersFound, 2);
  EXPECT_EQ(scanner.LastRecord().port, 5);

  // Still searching: every request asks again.
  EXPECT_TRUE(scanner.Run(kCheck, search));
  messages = scanner.TakeMessages();
  EXPECT_EQ(MessagesOf(messages, 1, 123).size(), 1u);

  // The texts of the first search outlive the later ones.
  EXPECT_STREQ(modelA, " ZNV-A");
  EXPECT_STREQ(modelB, " ZNV-B");

  EXPECT_TRUE(scanner.Run(kSelectPort, [](auto& r) { r.port = 3; }));
  EXPECT_NE(scanner.Printed().find("Select COM Port COM3 success"), std::string::npos);
  scanner.TakeMessages();
  EXPECT_TRUE(scanner.Run(kCheck, [](auto& r) { r.port = 3; }));
  messages = scanner.TakeMessages();
  EXPECT_TRUE(MessagesOf(messages, 1, 123).empty());
  EXPECT_EQ(scanner.Printed().find("Select COM Port"), std::string::npos);
}

// A port tried after the scanner's must not leave the driver there while
// the module counts the scanner as connected.
TEST(ZnvPortSearchMend, ConnectedPortIsSelectedAgainAfterSearch)
{
  ZnvScannerHost scanner(TW_ZNVDRV, "reset=1;ports=COM1,COM2,COM4;scanners=COM1,COM4;dead=COM4");
  ASSERT_TRUE(scanner.Run(kCheck, [](auto& r) { r.port = -1; }));
  EXPECT_EQ(scanner.LastRecord().port, 1);
  // The search itself puts the driver back on the scanner's port.
  EXPECT_EQ(scanner.Printed().find("Select COM Port"), std::string::npos) << scanner.Printed();
  scanner.TakeMessages();
  // The next request for that port finds it connected: no new search, no
  // selection.
  EXPECT_TRUE(scanner.Run(kCheck, [](auto& r) { r.port = 1; }));
  EXPECT_EQ(scanner.Printed().find("Try "), std::string::npos);
  EXPECT_EQ(scanner.Printed().find("Select COM Port"), std::string::npos);
  // And the driver talks to that port: a scan starts.
  EXPECT_TRUE(scanner.Run(3, [](auto& r) { r.port = 1; }));
  EXPECT_TRUE(scanner.Run(1, [](auto& r) { r.port = 1; }));
}

// Choosing a port whose scanner does not answer: a dead port keeps the
// scanner found before; one that answers without firmware loses the
// connection, so the next request searches again.
TEST(ZnvPortSelection, PortThatDoesNotAnswer)
{
  ZnvScannerHost scanner(TW_ZNVDRV, "reset=1;ports=COM1,COM2,COM3;scanners=COM1,COM2,COM3;dead=COM2;nofirm=COM3");
  ASSERT_TRUE(scanner.Run(kCheck, [](auto& r) { r.port = -1; }));
  EXPECT_EQ(scanner.LastRecord().port, 1);

  EXPECT_TRUE(scanner.Run(kSelectPort, [](auto& r) { r.port = 2; }));
  EXPECT_NE(scanner.Printed().find("Select COM Port COM2 failed!"), std::string::npos);

  EXPECT_FALSE(scanner.Run(kSelectPort, [](auto& r) { r.port = 3; }));
  EXPECT_NE(scanner.Printed().find("Select COM Port COM3 success"), std::string::npos);
  EXPECT_NE(scanner.Printed().find("Failed Getting ZVN firmware version"), std::string::npos);

  scanner.TakeMessages();
  EXPECT_TRUE(scanner.Run(kCheck, [](auto& r) { r.port = 1; }));
  EXPECT_NE(scanner.Printed().find("Try 3 COM Ports"), std::string::npos);
  EXPECT_EQ(MessagesOf(scanner.TakeMessages(), 1, 125).size(), 1u);
}

TEST(ZnvDriverBinding, MissingDriverOrProcedureIsReported)
{
  struct Case {
    const char* name;
    std::string driver;
    const char* printed;
  };
  for (const Case& c : {Case{"NoLibrary", "", "Can't find ZNV driver "},
                        Case{"NoGetViewStat", TW_ZNVDRV_NO_VIEWSTAT, "Loading "}}) {
    SCOPED_TRACE(c.name);
    ZnvScannerHost scanner(c.driver, "reset=1");
    EXPECT_FALSE(scanner.Run(kCheck, [](auto& r) { r.port = -1; }));
    const auto messages = scanner.TakeMessages();
    EXPECT_EQ(MessagesOf(messages, 2, 119).size(), 1u);
    EXPECT_TRUE(MessagesOf(messages, 2, 121).empty());
    EXPECT_NE(scanner.Printed().find(c.printed), std::string::npos) << scanner.Printed();
    EXPECT_NE(scanner.Printed().find("ZNVDrv.so"), std::string::npos);
  }
}

// Without a port list no scanner is bound, whatever was asked for: the
// request answers false and the fault is posted once, so that a host
// waiting for a preview's or a scan's start hears that none comes.
TEST(ZnvPortSearchFaults, PortListFaultsEndTheSearch)
{
  for (int op : {kCheck, znv_op::kPreview, znv_op::kStart}) {
    SCOPED_TRACE(op);
    ZnvScannerHost scanner(TW_ZNVDRV, "reset=1;error.GetIOPortName=-5");
    EXPECT_FALSE(scanner.Run(op, [](auto& r) {
      r.port = -1;
      r.scanKind = 1;
    }));
    EXPECT_NE(scanner.Printed().find("ZnvDrv: fnProcGetIOPortName crashed (1)"), std::string::npos);
    const auto messages = scanner.TakeMessages();
    EXPECT_EQ(MessagesOf(messages, 2, 120).size(), 1u);
    EXPECT_TRUE(MessagesOf(messages, 1, 0xA004).empty());
  }
}

TEST(ZnvPortSearchFaults, SelectFaultSkipsThePort)
{
  ZnvScannerHost scanner(TW_ZNVDRV, "reset=1;ports=COM1;scanners=COM1;error.SelectIOPort=-3");
  EXPECT_FALSE(scanner.Run(kCheck, [](auto& r) { r.port = -1; }));
  EXPECT_NE(scanner.Printed().find("ZnvDrv: fnProcSelectIOPort(COM1) crashed"), std::string::npos);
  EXPECT_EQ(MessagesOf(scanner.TakeMessages(), 2, 121).size(), 1u);
}

}  // namespace
