// The unit list turned between Preview Scan and Scan on the real main
// window: the real kernel, the scanner plug-in and the stand-in driver from
// the build's bin folder, the page's own buttons and list.  The frames of a
// scan after the switch must cover the shape as those of a scan that stays
// in the preview's unit do, and Reset to Default of the user options must
// give the preview's pitch in the unit the list shows.  The stand-in
// measures a barrel with a lug, lifted a little off its table, at pace 0;
// every wait ends on what the page shows.

#include "DesktopScene.h"
#include "CCorvaneApp.h"
#include "CKernelCalls.h"
#include "CMainFrame.h"
#include "CMaskDlg.h"
#include "LugBarrel.h"
#include "ScanPageState.h"
#include "ScannerStandIn.h"
#include "ScriptedDialogs.h"

#include "twApi.h"
#include "twPointSet.h"
#include "twTaskApi.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include <functional>
#include <numbers>

// Named rather than file-local: the test object holds them.
namespace scan_unit_switch_test {

// A box in inches.
struct Box {
  std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
  void Add(const std::array<double, 3>& p)
  {
    for (size_t k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
};

}  // namespace scan_unit_switch_test

namespace {

using desktop_scene::EachMesh;
using scan_unit_switch_test::Box;

constexpr int kPatience = 120000;
constexpr double kMmPerInch = 25.4;
constexpr int kInch = 0, kMillimetre = 1;  // entries of the unit list
constexpr int kPlanes = 4;

const char* const kStandIn =
    "reset=1;ports=COM1,COM2,COM3;scanners=COM3;firmware.COM3=310 ZNV-7;pace=0;noise=0;dropout=0;step=0";

QString Scratch(const QString& name) { return QDir(qEnvironmentVariable("CORVANE_TEST_SCRATCH")).filePath(name); }

// The lug barrel 0.05 inches above the table; its box comes back.
bool WriteLugBarrel(const QString& path, Box& box)
{
  return WriteLugBarrelStl(path, 0.05, [&](const std::array<double, 3>& p, double) { box.Add(p); });
}

// What a scan left in the scene, in inches.
struct Scanned {
  int frames = 0, faces = 0;
  Box box;
  float widthMin = 0, widthMax = 0;  // the last frame's width range
};

// The corners of a binary STL file, facet by facet; empty when the file is
// no whole binary STL.
std::vector<std::array<float, 3>> StlCorners(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  const QByteArray bytes = file.readAll();
  if (bytes.size() < 84)
    return {};
  uint32_t count = 0;
  std::memcpy(&count, bytes.constData() + 80, 4);
  if (bytes.size() != 84 + 50 * qint64(count))
    return {};
  std::vector<std::array<float, 3>> corners;
  for (uint32_t f = 0; f < count; ++f)
    for (int k = 0; k < 3; ++k) {
      std::array<float, 3> c;
      std::memcpy(c.data(), bytes.constData() + 84 + 50 * qint64(f) + 12 + 12 * k, 12);
      corners.push_back(c);
    }
  return corners;
}

// The first three numbers of every line of a point text file.
std::vector<std::array<double, 3>> TextPoints(const QString& path)
{
  QFile file(path);
  std::vector<std::array<double, 3>> points;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return points;
  while (!file.atEnd()) {
    const QList<QByteArray> words = file.readLine().simplified().split(' ');
    if (words.size() < 3)
      continue;
    std::array<double, 3> p;
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k)
      p[size_t(k)] = words[k].toDouble(&ok);
    if (ok)
      points.push_back(p);
  }
  return points;
}

// The lug barrel's text STL, written again as another program would write
// it in millimetres: a binary file, every corner x 25.4.
bool WriteBarrelInMillimetres(const QString& text, const QString& binary)
{
  QFile in(text);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
    return false;
  std::vector<float> corners;
  while (!in.atEnd()) {
    const QList<QByteArray> words = in.readLine().simplified().split(' ');
    if (words.size() == 4 && words[0] == "vertex")
      for (int k = 1; k <= 3; ++k)
        corners.push_back(float(words[k].toDouble() * kMmPerInch));
  }
  const auto facets = uint32_t(corners.size() / 9);
  QByteArray bytes(84, '\0');
  std::memcpy(bytes.data() + 80, &facets, 4);
  for (uint32_t f = 0; f < facets; ++f) {
    QByteArray record(50, '\0');
    std::memcpy(record.data() + 12, &corners[9 * size_t(f)], 36);
    bytes += record;
  }
  QFile out(binary);
  return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

// How far a point (in inches) lies from the lug barrel standing `lift`
// above the table: off its side, or off a lid.
double OffTheBarrel(const std::array<double, 3>& p, double lift)
{
  const double t = (p[1] - lift) / 2.6;
  const double phi = std::atan2(p[0], p[2]);
  const double d = std::remainder(phi - 0.6, 2 * std::numbers::pi) / 0.45;
  const double clamped = std::clamp(t, 0.0, 1.0);
  const double r = (0.9 + 0.35 * std::sin(std::numbers::pi * clamped)) * (1.0 + 0.45 * std::exp(-d * d));
  const double radial = std::hypot(p[0], p[2]);
  const double side = std::hypot(radial - r, 2.6 * (t - clamped));
  if (radial > r)
    return side;
  const double lid = std::min(std::abs(t), std::abs(t - 1)) * 2.6;
  return std::min(side, lid);
}

}  // namespace

class ScanUnitSwitchTest : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();
  void InchPreviewThenMillimetreScanCoversTheShape() { PreviewSwitchScan(kInch, kMillimetre); }
  void MillimetrePreviewThenInchScanCoversTheShape() { PreviewSwitchScan(kMillimetre, kInch); }
  void InchPreviewThenMillimetreResetGivesThePreviewsPitch() { PreviewSwitchReset(kInch, kMillimetre); }
  void MillimetrePreviewThenInchResetGivesThePreviewsPitch() { PreviewSwitchReset(kMillimetre, kInch); }
  void TheStartLeavesTheStoredPitchAsItStands();
  void InchScanExportsTheSameAfterTheSwitch() { ExportAcrossSwitch(kInch, kMillimetre); }
  void MillimetreScanExportsTheSameAfterTheSwitch() { ExportAcrossSwitch(kMillimetre, kInch); }
  void APreviewSwitchedThenAnImportExportsInOneUnit();

private:
  // The program started on the stand-in with a profile of the unit entry
  // `unit`, the planes and, when not empty, the stored "Pitch" text.
  void Start(int unit, const QString& pitch = {});
  // The unit list turned to `unit` as the keys turn it.
  void SelectUnit(int unit);
  // User Options, Change Allowed, Reset to Default, OK: the width and
  // height pitch the dialog showed after the reset.
  void ResetToDefault(float& width, float& height);
  // Preview in unit `from`, the list to `to`, Reset to Default.
  void PreviewSwitchReset(int from, int to);
  // Preview and Scan in unit `from`; then Preview again, the unit list to
  // `to`, Scan; the two scans held against each other and the shape.
  void PreviewSwitchScan(int from, int to);
  void Click(const char* id)
  {
    auto* button = page_->findChild<QPushButton*>(QString::fromLatin1(id));
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
  }
  bool UntilReady()
  {
    return QTest::qWaitFor([&] { return theScanState == eScanReady && !page_->m_bBusy; }, kPatience);
  }
  void PreviewAndScan(Scanned& scanned, int unit);
  // The page's Export to `name` in the scratch folder by filter index (2 STL,
  // 3 point text); the path written.
  QString Export(const char* name, int filter);
  // Scanned in `from`, exported as STL and point text, the unit list to
  // `to`, exported again: the same part in both.
  void ExportAcrossSwitch(int from, int to);

  ScriptedDialogs* dialogs_ = nullptr;
  ScannerStandIn* standIn_ = nullptr;
  CCorvaneApp* app_ = nullptr;
  CMaskDlg* page_ = nullptr;
  Box shape_;
};

void ScanUnitSwitchTest::init()
{
  dialogs_ = new ScriptedDialogs;
  standIn_ = new ScannerStandIn;
}

void ScanUnitSwitchTest::cleanup()
{
  if (app_) {
    if (theScanState == eScanPreviewing || theScanState == eScanScanning)
      app_->StopRunningScan();
    app_->Shutdown();
  }
  delete app_;
  app_ = nullptr;
  page_ = nullptr;
  delete standIn_;
  delete dialogs_;
}

// Preview Scan (the last scan's model is let go unsaved), then Scan, with
// the unit list turned to `unit` in between when it shows another.
void ScanUnitSwitchTest::PreviewAndScan(Scanned& scanned, int unit)
{
  Click("1016");
  QVERIFY(UntilReady());
  auto* units = page_->findChild<QComboBox*>(QStringLiteral("1010"));
  QVERIFY(units && units->isEnabled());
  if (units->currentIndex() != unit) {
    const float upper = page_->m_fUpperLimit;
    SelectUnit(unit);
    if (QTest::currentTestFailed())
      return;
    // The limits the preview found, carried into the new unit.
    const double expected = unit == kMillimetre ? upper * kMmPerInch : upper / kMmPerInch;
    QVERIFY2(std::abs(page_->m_fUpperLimit - expected) <= 0.002,
             qPrintable(QString("%1 -> %2").arg(upper).arg(page_->m_fUpperLimit)));
  }
  Click("1018");
  QVERIFY(UntilReady());
  QVERIFY(dialogs_->reports.isEmpty());

  const double toInch = unit == kMillimetre ? 1.0 / kMmPerInch : 1.0;
  scanned = {};
  EachMesh([&](int, twTriMesh& mesh) {
    const int faces = mesh.GetTriSet()->GetNumLiveElements();
    scanned.frames += faces > 0;
    scanned.faces += faces;
    twPointSet& points = *mesh.GetPointSetSlot(0);
    for (int i = 0; i < points.GetNumElements(); ++i)
      if (points.IsElementUsed(i)) {
        const twVec3f p = *points.GetPoint(i);
        scanned.box.Add({p.x * toInch, p.y * toInch, p.z * toInch});
      }
  });
  scanned.widthMin = float(page_->m_fWidthMin * toInch);
  scanned.widthMax = float(page_->m_fWidthMax * toInch);
}

void ScanUnitSwitchTest::Start(int unit, const QString& pitch)
{
  QVERIFY(standIn_->handle);
  QVERIFY(WriteLugBarrel(Scratch("barrel.stl"), shape_));
  QVERIFY(standIn_->Configure(QByteArray(kStandIn) + ";mesh=" + Scratch("barrel.stl").toUtf8()));
  QSettings stored(QStringLiteral("Tarnwick"), QStringLiteral("Corvane"));
  stored.clear();
  stored.setValue("UserPreference/UnitSelection", unit);
  stored.setValue("UserPreference/NumOfPlanes", kPlanes);
  if (!pitch.isEmpty())
    stored.setValue("UserPreference/Pitch", pitch);
  stored.sync();
  app_ = new CCorvaneApp(CKernelCalls::Real());
  app_->SetProgramFolder(TW_TEST_BIN_DIR);
  QVERIFY(app_->InitInstance(false, {}));
  QVERIFY(QTest::qWaitForWindowExposed(app_->MainFrame()));
  page_ = qobject_cast<CMaskDlg*>(app_->scanPage);
  QVERIFY(page_);
  QCOMPARE(isZnvUnitInch(), unit == kInch);
}

void ScanUnitSwitchTest::PreviewSwitchScan(int from, int to)
{
  Start(from);
  if (QTest::currentTestFailed())
    return;

  // The page picks its pitch in the unit of the preview, rounded to what
  // that unit shows: the measure is a scan that stays in that unit.
  Scanned switched, plain;
  PreviewAndScan(plain, from);
  if (QTest::currentTestFailed())
    return;
  PreviewAndScan(switched, to);
  if (QTest::currentTestFailed())
    return;
  std::printf("[figures] %s preview, %s scan: %d frames, %d faces, last frame %.3f..%.3f in; without the switch "
              "%d frames, %d faces, %.3f..%.3f in\n",
              from == kInch ? "inch" : "mm", to == kInch ? "inch" : "mm", switched.frames, switched.faces,
              switched.widthMin, switched.widthMax, plain.frames, plain.faces, plain.widthMin, plain.widthMax);

  QCOMPARE(plain.frames, kPlanes);
  QCOMPARE(switched.frames, kPlanes);
  QVERIFY2(std::abs(switched.faces - plain.faces) <= plain.faces / 33,
           qPrintable(QString("%1 faces after the switch, %2 without").arg(switched.faces).arg(plain.faces)));
  // Each frame as wide as the shape needs, to a width pitch.
  QVERIFY2(std::abs(switched.widthMin - plain.widthMin) <= 0.05 && std::abs(switched.widthMax - plain.widthMax) <= 0.05,
           qPrintable(QString("frame width %1..%2 after the switch, %3..%4 without")
                          .arg(switched.widthMin).arg(switched.widthMax).arg(plain.widthMin).arg(plain.widthMax)));
  // Around the shape, both scans reach its sides within two depth steps.
  for (size_t k = 0; k < 3; k += 2)
    for (const Scanned* scan : {&switched, &plain})
      QVERIFY2(std::abs(scan->box.lo[k] - shape_.lo[k]) <= 2.0 / 254 &&
                   std::abs(scan->box.hi[k] - shape_.hi[k]) <= 2.0 / 254,
               qPrintable(QString("axis %1: scanned %2..%3, shape %4..%5")
                              .arg(k).arg(scan->box.lo[k]).arg(scan->box.hi[k]).arg(shape_.lo[k]).arg(shape_.hi[k])));
}

void ScanUnitSwitchTest::SelectUnit(int unit)
{
  auto* units = page_->findChild<QComboBox*>(QStringLiteral("1010"));
  QVERIFY(units && units->isEnabled());
  QTest::keyClick(units, unit == kMillimetre ? Qt::Key_Down : Qt::Key_Up);
  QCOMPARE(units->currentIndex(), unit);
  QCOMPARE(isZnvUnitInch(), unit == kInch);
}

void ScanUnitSwitchTest::ResetToDefault(float& width, float& height)
{
  width = height = -1;
  bool answered = false;
  auto* options = page_->findChild<QPushButton*>(QStringLiteral("1020"));
  QVERIFY(options && options->isEnabled());
  // The dialog runs modally inside the click; the user acts once it shows.
  QTimer::singleShot(0, page_, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !QTest::qWaitForWindowExposed(dialog))
      return;
    const auto control = [&](const char* id) { return dialog->findChild<QWidget*>(QString::fromLatin1(id)); };
    auto* allowed = qobject_cast<QCheckBox*>(control("1025"));
    auto* reset = qobject_cast<QPushButton*>(control("1034"));
    auto* planes = qobject_cast<QLineEdit*>(control("1027"));
    auto* widthEdit = qobject_cast<QLineEdit*>(control("1014"));
    auto* heightEdit = qobject_cast<QLineEdit*>(control("1024"));
    auto* ok = qobject_cast<QPushButton*>(control("1"));
    if (allowed && reset && planes && widthEdit && heightEdit && ok) {
      // On the box itself: the check box is wider than its box and text.
      QTest::mouseClick(allowed, Qt::LeftButton, {}, QPoint(6, allowed->height() / 2));
      if (reset->isEnabled()) {
        QTest::mouseClick(reset, Qt::LeftButton);
        // The profile holds other planes than 5: the reset ran.
        answered = planes->text() == QLatin1String("5");
        width = widthEdit->text().toFloat();
        height = heightEdit->text().toFloat();
      }
    }
    if (answered)
      QTest::mouseClick(ok, Qt::LeftButton);
    else
      dialog->reject();
  });
  Click("1020");
  QVERIFY2(answered, "no User Options dialog whose Reset to Default ran");
}

// The pitch the preview chose, stored for Reset to Default, in the unit the
// list shows afterwards: the dialog shows it, OK gives it to the record.
void ScanUnitSwitchTest::PreviewSwitchReset(int from, int to)
{
  Start(from);
  if (QTest::currentTestFailed())
    return;
  Click("1016");
  QVERIFY(UntilReady());
  QSettings stored(QStringLiteral("Tarnwick"), QStringLiteral("Corvane"));
  const float previewPitch = stored.value("UserPreference/Pitch").toString().toFloat();
  QVERIFY(previewPitch > 0);
  QCOMPARE(previewPitch, doGetZnvHeightPitch());

  SelectUnit(to);
  if (QTest::currentTestFailed())
    return;
  const double scale = to == kMillimetre ? kMmPerInch : 1.0 / kMmPerInch;
  // The switch carried the record's pitch over from its steps (a tenth of
  // a millimetre here; an inch is shown to a thousandth): the preview's
  // pitch in the new unit, what Reset to Default must give back.
  const float expected = doGetZnvHeightPitch();
  QVERIFY2(std::abs(expected - previewPitch * scale) <= 0.03 * previewPitch * scale,
           qPrintable(QString("preview %1, after the switch %2").arg(previewPitch).arg(expected)));

  float width = 0, height = 0;
  ResetToDefault(width, height);
  if (QTest::currentTestFailed())
    return;
  std::printf("[figures] %s preview pitch %.4f; Reset to Default in %s shows %.4f and %.4f, expected %.4f\n",
              from == kInch ? "inch" : "mm", previewPitch, to == kInch ? "inch" : "mm", width, height, expected);
  QCOMPARE(width, expected);
  QCOMPARE(height, expected);
  // OK gave the record both: the next scan's pitch.
  QCOMPARE(doGetZnvWidthPitch(), expected);
  QCOMPARE(doGetZnvHeightPitch(), expected);
  // What the next start reads: the unit and the preview's pitch in it.
  stored.sync();
  QCOMPARE(stored.value("UserPreference/UnitSelection").toInt(), to);
  const double kept = stored.value("UserPreference/Pitch").toString().toDouble();
  QVERIFY2(std::abs(kept - previewPitch * scale) <= 1e-6 * previewPitch * scale, qPrintable(QString::number(kept)));
}

// A pitch stored by an earlier run is already in the stored unit: the
// start applies the unit and leaves the pitch as it stands.
void ScanUnitSwitchTest::TheStartLeavesTheStoredPitchAsItStands()
{
  Start(kMillimetre, QStringLiteral("0.50000000"));
  if (QTest::currentTestFailed())
    return;
  QCOMPARE(page_->findChild<QComboBox*>(QStringLiteral("1010"))->currentIndex(), kMillimetre);
  QSettings stored(QStringLiteral("Tarnwick"), QStringLiteral("Corvane"));
  QCOMPARE(stored.value("UserPreference/Pitch").toString(), QStringLiteral("0.50000000"));
  QCOMPARE(stored.value("UserPreference/UnitSelection").toInt(), kMillimetre);
}

QString ScanUnitSwitchTest::Export(const char* name, int filter)
{
  const QString path = Scratch(QString::fromLatin1(name));
  QFile::remove(path);
  dialogs_->files = {{true, path, filter}};
  Click("222");
  return path;
}

// The numbers in an STL file are millimetres whatever the scene's unit, so
// the files before and after the switch hold the same corners (exactly
// from inches to millimetres, to within float rounding back); point text
// is in the scene's unit, so after the switch every point is the point
// before it in the new unit, and none is left in the old one.
void ScanUnitSwitchTest::ExportAcrossSwitch(int from, int to)
{
  Start(from);
  if (QTest::currentTestFailed())
    return;
  Scanned scanned;
  PreviewAndScan(scanned, from);
  if (QTest::currentTestFailed())
    return;
  QCOMPARE(scanned.frames, kPlanes);
  const QString stlBefore = Export("before.stl", 2);
  const QString textBefore = Export("before.xyz", 3);
  SelectUnit(to);
  if (QTest::currentTestFailed())
    return;
  const QString stlAfter = Export("after.stl", 2);
  const QString textAfter = Export("after.xyz", 3);
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));

  const auto before = StlCorners(stlBefore), after = StlCorners(stlAfter);
  QVERIFY(!before.empty());
  QCOMPARE(after.size(), before.size());
  double worst = 0;
  for (size_t i = 0; i < before.size(); ++i)
    for (size_t k = 0; k < 3; ++k)
      worst = std::max(worst, std::abs(double(after[i][k]) - before[i][k]) / std::max(1.0, std::abs(double(before[i][k]))));
  if (from == kInch)
    QCOMPARE(worst, 0.0);
  QVERIFY2(worst <= 2.5e-7, qPrintable(QString("corners differ by %1").arg(worst)));

  const auto points = TextPoints(textBefore), moved = TextPoints(textAfter);
  QVERIFY(!points.empty());
  QCOMPARE(moved.size(), points.size());
  const double scale = to == kMillimetre ? kMmPerInch : 1.0 / kMmPerInch;
  double off = 0;
  for (size_t i = 0; i < points.size(); ++i)
    for (size_t k = 0; k < 3; ++k)
      off = std::max(off, std::abs(moved[i][k] - points[i][k] * scale));
  // Six decimals on both sides.
  QVERIFY2(off <= 1e-6 * (1 + kMmPerInch), qPrintable(QString("points off by %1").arg(off)));
  std::printf("[figures] %s scan, list to %s: %zu STL corners (largest change %.3g of a coordinate), %zu points "
              "(largest miss %.3g)\n",
              from == kInch ? "inch" : "mm", to == kInch ? "inch" : "mm", before.size(), worst, points.size(), off);
}

// The preview's outline stays in the scene when the unit changes before a
// file comes in: point text written then holds every point in the new
// unit, the outline's as much as the file's.
void ScanUnitSwitchTest::APreviewSwitchedThenAnImportExportsInOneUnit()
{
  constexpr double kLift = 0.05;
  constexpr int kImport = 32839, kStlImportFilter = 4;
  Start(kInch);
  if (QTest::currentTestFailed())
    return;
  Click("1016");
  QVERIFY(UntilReady());
  int outline = 0;
  EachMesh([&](int, twTriMesh& mesh) { outline += mesh.GetPointSetSlot(0)->GetNumLiveElements(); });
  QVERIFY(outline > 0);
  SelectUnit(kMillimetre);
  if (QTest::currentTestFailed())
    return;

  const QString peer = Scratch("barrel_mm.stl");
  QVERIFY(WriteBarrelInMillimetres(Scratch("barrel.stl"), peer));
  dialogs_->files = {{true, peer, kStlImportFilter}};
  QVERIFY(app_->OnCommand(kImport));
  QVERIFY(QTest::qWaitFor([] { return twApi_IsTaskComplete() != 0; }, kPatience));
  int held = 0;
  EachMesh([&](int, twTriMesh& mesh) { held += mesh.GetPointSetSlot(0)->GetNumLiveElements(); });
  QVERIFY(held > outline);

  const auto points = TextPoints(Export("one-unit.xyz", 3));
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));
  QCOMPARE(int(points.size()), held);
  double worst = 0;
  for (const auto& p : points)
    worst = std::max(worst, OffTheBarrel({p[0] / kMmPerInch, p[1] / kMmPerInch, p[2] / kMmPerInch}, kLift));
  std::printf("[figures] preview outline %d points, %d in all after the import; farthest off the barrel %.4f in\n",
              outline, held, worst);
  QVERIFY2(worst <= 0.02, qPrintable(QString("a point %1 in off the barrel").arg(worst)));
}

QTEST_MAIN(ScanUnitSwitchTest)
#include "ScanUnitSwitchTest.moc"
