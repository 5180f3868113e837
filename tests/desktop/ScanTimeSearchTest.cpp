// Scan times and pitches on a scanner record that keeps pitches down to a
// finest 0.1 and estimates 6000 s / pitch: the three pitches, the search for
// a typed time, and the spin.
#include "StdoutText.h"
#include "CKernelWait.h"
#include "CScanPreferences.h"
#include "CScanTimeSearch.h"
#include "ScanPageState.h"
#include "ScannerRecordDouble.h"

#include <QSettings>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Coarsest 10 (upper limit 1000), finest 0.1: 10 to 1000 minutes.
CScanTimeSearch::Times Range() { return {10, 1000, 19}; }

}  // namespace

class ScanTimeSearchTest : public QObject {
  Q_OBJECT

private slots:
  void init()
  {
    theScanState = eScanReady;
    // The record answers at once; the waits only ask.
    CKernelWait::Replace(
        [](const std::function<bool()>& done) {
          while (!done()) {
          }
        },
        [](int) {});
  }

  void ThreePitchesPrintAndKeepTheMiddle()
  {
    ScannerRecordDouble record;
    CScanTimeSearch search(record);
    CScanTimeSearch::Times times;
    std::string printed = CaptureStdout([&] { times = search.ThreePitches(1000.0f, true); });
    QCOMPARE(QString::fromStdString(printed), QStringLiteral("*******dymax = 10.000000\n*******dymax = 10.000000\n"
                                                             "********dymin = 0.100000\n"
                                                             "********dyuser = 5.050000\n"));
    QCOMPARE(times.shortest, 10);
    QCOMPARE(times.longest, 1000);
    QCOMPARE(times.chosen, 19);  // 1188 s at 5.05
    QCOMPARE(record.heightPitch, 5.05f);
    QCOMPARE(record.widthPitch, 5.05f);

    // The end of a preview prints nothing and keeps the middle pitch.
    QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Corvane")).remove(QStringLiteral("UserPreference/Pitch"));
    printed = CaptureStdout([&] { times = search.AfterPreview(500.0f); });
    QVERIFY(printed.empty());
    QCOMPARE(CScanPreferences::ProfileText(QStringLiteral("Pitch")),
             QString::asprintf("%.8f", static_cast<double>((5.0f + 0.1f) / 2.0f)));
  }

  void ATypedTimeChoosesTheCoarsestPitchThatFits_data()
  {
    QTest::addColumn<int>("typed");
    QTest::newRow("11") << 11;
    QTest::newRow("50") << 50;
    QTest::newRow("100") << 100;
    QTest::newRow("500") << 500;
    QTest::newRow("999") << 999;
  }
  void ATypedTimeChoosesTheCoarsestPitchThatFits()
  {
    QFETCH(int, typed);
    ScannerRecordDouble record;
    record.heightPitch = 5.05f;
    CScanTimeSearch search(record);
    int shown = search.TypedTime(typed, Range());
    // One pitch asked for the finest, seven halvings from 9.9 to 0.077,
    // and the chosen one set again.
    QCOMPARE(record.heightPitchSets, 1 + 7 + 1);
    QVERIFY2(record.EstimateSeconds() <= typed * 60, qPrintable(QString::number(record.EstimateSeconds())));
    QCOMPARE(shown, record.EstimateSeconds() / 60);
    QCOMPARE(record.widthPitch, record.heightPitch);
    // Within one step of the search's width: a finer pitch by the stop
    // width would no longer fit.
    QVERIFY(6000.0 / (record.heightPitch - 0.11f) >= typed * 60 - 1);
    QCOMPARE(record.calls.first(), QStringLiteral("SetTool 12306"));
  }

  void TimesAtTheEndsTakeTheEndPitches_data()
  {
    QTest::addColumn<int>("typed");
    QTest::addColumn<float>("pitch");
    QTest::addColumn<int>("shown");
    QTest::newRow("shortest") << 10 << 10.0f << 10;
    QTest::newRow("below shortest") << 3 << 10.0f << 10;
    QTest::newRow("longest") << 1000 << 0.1f << 1000;
    QTest::newRow("above longest") << 5000 << 0.1f << 1000;
  }
  void TimesAtTheEndsTakeTheEndPitches()
  {
    QFETCH(int, typed);
    QFETCH(float, pitch);
    QFETCH(int, shown);
    ScannerRecordDouble record;
    record.heightPitch = record.widthPitch = 5.05f;
    CScanTimeSearch search(record);
    QCOMPARE(search.TypedTime(typed, Range()), shown);
    QCOMPARE(record.heightPitch, pitch);
    QCOMPARE(record.widthPitch, pitch);
  }

  void NothingMovesBeforeAPreviewOrWithoutAChange()
  {
    ScannerRecordDouble record;
    record.heightPitch = record.widthPitch = 5.05f;
    CScanTimeSearch search(record);
    theScanState = eScanIdle;
    QCOMPARE(search.TypedTime(100, Range()), 19);
    theScanState = eScanReady;
    QCOMPARE(search.TypedTime(19, Range()), 19);
    QCOMPARE(record.heightPitchSets, 0);
    QCOMPARE(record.heightPitch, 5.05f);
    QCOMPARE(record.widthPitch, 5.05f);
  }

  void ASearchOnARecordThatRoundsEnds()
  {
    // Pitches kept only in whole steps of 1 above 1: the middle of a
    // narrow interval comes back as one of its ends.
    struct Rounding : ScannerRecordDouble {
      float SetZnvHeightPitch(float length) override
      {
        ++heightPitchSets;
        heightPitch = length >= 1.0f ? std::floor(length) : Keep(length);
        return heightPitch;
      }
    } record;
    CScanTimeSearch search(record);
    int shown = search.TypedTime(11, Range());
    QVERIFY(record.heightPitchSets < 100);
    QVERIFY(record.EstimateSeconds() <= 11 * 60);
    QCOMPARE(shown, record.EstimateSeconds() / 60);
  }

  void TheSpinStepsAndResetsBelowTheShortest()
  {
    ScannerRecordDouble record;
    record.heightPitch = record.widthPitch = 5.0f;
    CScanTimeSearch search(record);
    CScanTimeSearch::Times times = Range();
    QVERIFY(search.Spin(-1, times));
    QCOMPARE(record.heightPitch, 4.0f);
    QCOMPARE(record.widthPitch, 4.0f);
    QCOMPARE(times.chosen, 25);

    // 10 + 1 is coarser than the shortest time allows: back to 10.
    record.heightPitch = record.widthPitch = 10.0f;
    QVERIFY(search.Spin(1, times));
    QCOMPARE(times.chosen, 10);
    QCOMPARE(record.heightPitch, 10.0f);
    QCOMPARE(record.widthPitch, 10.0f);
  }

  void ASecondSpinNoticeIsIgnored()
  {
    ScannerRecordDouble record;
    record.heightPitch = record.widthPitch = 5.0f;
    CScanTimeSearch search(record);
    CScanTimeSearch::Times times = Range();
    bool inner = true;
    record.onAdjust = [&] {
      CScanTimeSearch::Times other = Range();
      inner = search.Spin(-1, other);
    };
    QVERIFY(search.Spin(-1, times));
    QVERIFY(!inner);
    QCOMPARE(record.calls.count(QStringLiteral("HeightPitchAdjust -1")), 1);
    QCOMPARE(record.heightPitch, 4.0f);
    // The guard is free again afterwards.
    record.onAdjust = nullptr;
    QVERIFY(search.Spin(-1, times));
    QCOMPARE(record.heightPitch, 3.0f);
  }
};

QTEST_MAIN(ScanTimeSearchTest)
#include "ScanTimeSearchTest.moc"
