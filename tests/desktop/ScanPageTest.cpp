// Scans taken through the real main window: the scan page's buttons on the
// real kernel, the scanner plug-in and the stand-in driver from the build's
// bin folder, the kernel's messages carried by the program's own pump.
// The stand-in measures a block standing on its table at pace 0; in step
// mode it holds every line until the test lets it go, so each check waits
// on what the program shows, never on how fast it runs.

#include "DesktopScene.h"
#include "CCorvaneApp.h"
#include "CCorvaneView.h"
#include "CKernelMessagePump.h"
#include "CKernelCalls.h"
#include "CMainFrame.h"
#include "CMaskDlg.h"
#include "DesktopPicture.h"
#include "FileSizeLimit.h"
#include "LugBarrel.h"
#include "ScanPageState.h"
#include "ScannerStandIn.h"
#include "ScriptedDialogs.h"

#include "twAlignmentField.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTaskDataOstrelZnvControl.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <GL/gl.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <array>
#include <functional>
#include <map>
#include <numbers>
#include <mutex>
#include <set>
#include <vector>

namespace {

constexpr int kDesktopApp = 999;
// Long enough for any machine; the waits end as soon as the page shows
// what they wait for.
constexpr int kPatience = 120000;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr int kStlMergeTolerance = 0x46000;

const char* const kStandIn =
    "reset=1;ports=COM1,COM2,COM3;scanners=COM3;firmware.COM3=310 ZNV-7;pace=0;noise=0;dropout=0;step=0";
// The block's top, in inches.  A preview stops at its first line without
// points, so the object stands on the table (the built-in vase leaves a
// gap there, which would end a preview at once).
constexpr double kBlockTop = 3.0;

QString Scratch(const QString& name) { return QDir(qEnvironmentVariable("CORVANE_TEST_SCRATCH")).filePath(name); }

}  // namespace

// Named rather than file-local: the test object holds one, and a member of
// a file-local type is a warning wherever this file is compiled as part of
// a batch.
namespace scan_page_test {

// Where each frame of the scene stands: its stored positions, its pending
// transform (key 0) and its alignment transform, bit for bit.
struct FramePlace {
  std::vector<std::array<float, 3>> positions;
  std::array<float, 16> pending{}, placement{};
  bool operator==(const FramePlace&) const = default;
};
using FramePlaces = std::map<int, FramePlace>;

// The real kernel, with the scan page's alignment step written down: the
// frames as they stand when the page makes the global-align tool current
// (before it asks for the alignment), and what the one-button command
// answers.
class AlignmentWatch : public CKernelCalls {
public:
  static constexpr int kGlobalAlignTool = 0x300B;

  bool SetTool(int tool) override
  {
    if (tool == kGlobalAlignTool)
      before = Places();
    return CKernelCalls::SetTool(tool);
  }
  bool OneButtonGlobalAlignMerge2(bool callerSwitch, int callerValue) override
  {
    answers.push_back(CKernelCalls::OneButtonGlobalAlignMerge2(callerSwitch, callerValue));
    return answers.back();
  }

  static FramePlaces Places();

  FramePlaces before;
  std::vector<bool> answers;
};

}  // namespace scan_page_test

namespace {

using desktop_scene::EachMesh;
using desktop_scene::Surfaces;

int SceneFaces()
{
  int faces = 0;
  EachMesh([&](int, twTriMesh& mesh) { faces += mesh.GetTriSet()->GetNumLiveElements(); });
  return faces;
}

// For each of the planar frames' `positions` evenly round the table, the
// meshes whose points lie on the side that faced the sensor there: one
// each when every frame is in the scene once.
std::vector<int> FramesFacing(int positions)
{
  std::vector<int> facing(size_t(positions), 0);
  EachMesh([&](int, twTriMesh& mesh) {
    if (mesh.GetTriSet()->GetNumLiveElements() == 0)
      return;
    double mx = 0, mz = 0;
    twPointSet& points = *mesh.GetPointSetSlot(0);
    for (int i = 0; i < points.GetNumElements(); ++i)
      if (points.IsElementUsed(i)) {
        mx += points.GetPoint(i)->x;
        mz += points.GetPoint(i)->z;
      }
    for (int k = 0; k < positions; ++k) {
      const double angle = 2 * std::numbers::pi * k / positions;
      facing[size_t(k)] += (mx * std::sin(angle) + mz * std::cos(angle)) / std::hypot(mx, mz) > 0.7;
    }
  });
  return facing;
}

// The scan lines of a mesh, lowest first: its points by height.
std::vector<std::vector<twVec3f>> Lines(twTriMesh& mesh)
{
  std::map<long, std::vector<twVec3f>> rows;
  twPointSet& points = *mesh.GetPointSetSlot(0);
  for (int i = 0; i < points.GetNumElements(); ++i)
    if (points.IsElementUsed(i))
      rows[std::lround(points.GetPoint(i)->y * 1000.0)].push_back(*points.GetPoint(i));
  std::vector<std::vector<twVec3f>> lines;
  for (auto& [height, row] : rows)
    lines.push_back(std::move(row));
  return lines;
}

// The lines of the newest mesh with points, the one a scan grows; false
// while there is none.
bool LiveLines(std::vector<std::vector<twVec3f>>& lines, int* meshIndex = nullptr)
{
  lines.clear();
  int newest = -1;
  EachMesh([&](int index, twTriMesh& mesh) {
    std::vector<std::vector<twVec3f>> mine = Lines(mesh);
    if (!mine.empty() && index > newest) {
      newest = index;
      lines = std::move(mine);
    }
  });
  if (meshIndex)
    *meshIndex = newest;
  return !lines.empty();
}

// An ASCII STL of a block 2 x 2 inches wide on the turntable's axis, from
// just below the table up to kBlockTop, turned by 30 degrees so that no
// side lies along the sensor's rays.
bool WriteBlock(const QString& path)
{
  const double lo[3] = {-1, -0.5, -1}, hi[3] = {1, kBlockTop, 1};
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  auto corner = [&](int i) {
    const double x = i & 1 ? hi[0] : lo[0], y = i & 2 ? hi[1] : lo[1], z = i & 4 ? hi[2] : lo[2];
    return QString("%1 %2 %3").arg(c * x + s * z).arg(y).arg(-s * x + c * z);
  };
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  QByteArray text = "solid block\n";
  for (const auto& f : faces) {
    const std::array<std::array<int, 3>, 2> halves = {{{f[0], f[1], f[2]}, {f[0], f[2], f[3]}}};
    for (const auto& t : halves) {
      text += "facet normal 0 0 0\n outer loop\n";
      for (int k : t)
        text += "  vertex " + corner(k).toLatin1() + "\n";
      text += " endloop\nendfacet\n";
    }
  }
  text += "endsolid block\n";
  return file.write(text) == text.size();
}

// A barrel 2.6 inches high whose cross-section bulges into a smooth lug on
// one side, off every axis, standing `lift` above the table; its box and
// widest radius come back.
struct Shape {
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
  double radius = 0;
};
bool WriteLugBarrel(const QString& path, double lift, Shape& shape)
{
  return WriteLugBarrelStl(path, lift, [&](const std::array<double, 3>& p, double r) {
    for (int k = 0; k < 3; ++k) {
      shape.lo[k] = std::min(shape.lo[k], p[size_t(k)]);
      shape.hi[k] = std::max(shape.hi[k], p[size_t(k)]);
    }
    shape.radius = std::max(shape.radius, r);
  });
}

}  // namespace

scan_page_test::FramePlaces scan_page_test::AlignmentWatch::Places()
{
  FramePlaces places;
  EachMesh([&](int index, twTriMesh& mesh) {
    FramePlace& place = places[index];
    twPointSet& points = *mesh.GetPointSetSlot(0);
    for (int i = 0; i < points.GetNumElements(); ++i)
      if (points.IsElementUsed(i)) {
        const twVec3f p = *points.GetPoint(i);
        place.positions.push_back({p.x, p.y, p.z});
      }
    mesh.GetTransform(place.pending.data(), 0);
    if (auto* field = dynamic_cast<twAlignmentField*>(&mesh))
      field->GetTransform(place.placement.data());
  });
  return places;
}

namespace {

QByteArray ReadFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the program (this process) still has the file open.
bool OpenHere(const QString& path)
{
  const QString wanted = QFileInfo(path).canonicalFilePath();
  for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System))
    if (fd.isSymLink() && QFileInfo(fd.symLinkTarget()).canonicalFilePath() == wanted)
      return true;
  return false;
}

}  // namespace

class ScanPageTest : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();
  void AScanFromTheSearchToTheExport();
  void PreviewThenScanLeaveTheFramesOnTheShape();
  void APreviewThatSeesNothingKeepsTheLimits();
  void WithoutTheDumpTheLiveFramesStay();
  void ScannerFaultsEndInABoxWithPreviewReady();
  void ADisconnectMidScanKeepsTheFramesInTheScene();
  void ADisconnectMidScanReadsTheFramesBackFromTheDump();
  void ARefusedNextFrameReadsTheScannedFrameBack();
  void AFullDiskThenARefusedFrameAreToldInOneBox();
  void AMissingDriverIsTold();
  void AfterAPlanarScanTheAlignmentWaitsForAMergeTask();
  void StopAfterTheFirstFrameKeepsItInTheScene();
  void StopAfterTheFirstFrameReadsItBackFromTheDump();
  void StopBeforeTheFirstLineLeavesNothingToReadBack();
  void AFullDiskMidScanLosesNoFrameAndIsToldOnce();
  void AFullDiskThenStopLosesNoFrameAndIsToldOnce();
  void AScanThatCannotStartLeavesThePageUsable();
  void ADriverThatCannotListItsPortsIsTold();

private:
  // Starts the program on `folder` with the stand-in set to `settings`
  // and the stored choices `preferences`.
  void Start(const QString& folder, const char* settings, const QStringList& preferences,
             CKernelCalls& kernel = CKernelCalls::Real());
  template <typename Control>
  Control* Find(const char* id)
  {
    return page_->findChild<Control*>(QString::fromLatin1(id));
  }
  void Click(const char* id)
  {
    auto* button = Find<QPushButton>(id);
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
  }
  bool Until(const std::function<bool()>& done) { return QTest::qWaitFor(done, kPatience); }
  int State() const { return int(theScanState.load()); }
  // Everything the kernel posted has reached the page and been handled.
  static bool AllMessagesHandled()
  {
    std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
    return twApi_GetNumMsg() == 0 && theKernelMessages.empty();
  }
  // "ready port preview", 1 for enabled.
  QString Groups()
  {
    return QStringLiteral("%1%2%3")
        .arg(Find<QPushButton>("1018")->isEnabled())
        .arg(Find<QComboBox>("1009")->isEnabled())
        .arg(Find<QPushButton>("1016")->isEnabled());
  }
  // Search, then a preview of the block; the page ends ready.
  void SearchAndPreview(bool watchTheStates);
  // The program on the build's bin folder, then SearchAndPreview.
  void StartReady(const QStringList& preferences, bool watchTheStates, CKernelCalls& kernel = CKernelCalls::Real())
  {
    Start(TW_TEST_BIN_DIR, kStandIn, preferences, kernel);
    if (!QTest::currentTestFailed())
      SearchAndPreview(watchTheStates);
  }
  // The whole scan from Scan to the page's end-of-scan handling; marks the
  // live frame after `held` lines (its description) and gives back its
  // index.
  void ScanMarkingTheLiveFrame(int held, int& liveIndex);
  // Marks the live frame (its description), lets the rest of the scan
  // come and waits for the page to be ready again.
  void MarkAndFinish(int liveIndex);
  // A scan whose device goes silent after 20 lines, given up with Stop.
  void DisconnectMidScan(bool deleteDumped);
  // Preview, Scan of three planes, Stop once the first frame has ended.
  void StopAfterTheFirstFrame(bool deleteDumped);
  // Scan of three planes with the dumped frames deleted, the disk full from
  // the second frame's sixth line on; the scan runs to its end, or is
  // stopped in its third frame.
  void FullDiskInTheSecondFrame(bool stopInTheThird);

  ScriptedDialogs* dialogs_ = nullptr;
  ScannerStandIn* standIn_ = nullptr;
  CCorvaneApp* app_ = nullptr;
  CMaskDlg* page_ = nullptr;
  scan_page_test::AlignmentWatch* watch_ = nullptr;
};

void ScanPageTest::init()
{
  dialogs_ = new ScriptedDialogs;
  standIn_ = new ScannerStandIn;
}

void ScanPageTest::cleanup()
{
  // A failed test may leave the stand-in holding a scan: it is let go and
  // stopped as the program's quit would.
  if (standIn_->handle) {
    standIn_->Configure("step=0");
    standIn_->Step(1 << 20);
  }
  if (app_) {
    if (State() == eScanPreviewing || State() == eScanScanning)
      app_->StopRunningScan();
    app_->Shutdown();
  }
  delete app_;
  app_ = nullptr;
  page_ = nullptr;
  delete watch_;
  watch_ = nullptr;
  delete standIn_;
  delete dialogs_;
}

void ScanPageTest::Start(const QString& folder, const char* settings, const QStringList& preferences,
                         CKernelCalls& kernel)
{
  QVERIFY(standIn_->handle);
  QVERIFY(WriteBlock(Scratch("block.stl")));
  QVERIFY(standIn_->Configure((QByteArray(settings) + ";mesh=" + Scratch("block.stl").toUtf8()).constData()));
  QSettings stored(QStringLiteral("Tarnwick"), QStringLiteral("Corvane"));
  stored.clear();
  for (const QString& pair : preferences)
    stored.setValue("UserPreference/" + pair.section('=', 0, 0), pair.section('=', 1));
  stored.sync();
  app_ = new CCorvaneApp(kernel);
  app_->SetProgramFolder(folder);
  QVERIFY(app_->InitInstance(false, {}));
  QVERIFY(QTest::qWaitForWindowExposed(app_->MainFrame()));
  page_ = qobject_cast<CMaskDlg*>(app_->scanPage);
  QVERIFY(page_);
  QVERIFY(page_->isVisible());
  QCOMPARE(Find<QComboBox>("1009")->itemText(0), QStringLiteral("Search ZNV"));
  QCOMPARE(State(), 0);
}

void ScanPageTest::SearchAndPreview(bool watchTheStates)
{
  if (watchTheStates)
    QVERIFY(standIn_->Configure("step=1"));
  Click("1016");
  // One scanner answered: the preview started at the same press.
  QCOMPARE(State(), 2);
  QVERIFY(page_->m_bBusy);
  QVERIFY2(Until([&] { return Find<QComboBox>("1009")->itemText(0) == QStringLiteral("COM3: ZNV-7"); }),
           qPrintable(Find<QComboBox>("1009")->itemText(0)));
  QCOMPARE(Find<QComboBox>("1009")->itemData(0).toInt(), 3);
  QCOMPARE(Find<QComboBox>("1009")->currentIndex(), 0);
  if (watchTheStates) {
    QVERIFY(Until([&] { return State() == 4; }));
    QCOMPARE(Groups(), QStringLiteral("000"));
    QCOMPARE(Find<QLabel>("1022")->text(), QStringLiteral("***"));
    standIn_->Step(1 << 20);
    QVERIFY(standIn_->Configure("step=0"));
  }
  QVERIFY(Until([&] { return State() == 1; }));
  QVERIFY(Until([&] { return !page_->m_bBusy; }));
  QCOMPARE(Groups(), QStringLiteral("111"));
  // The upper limit is the block's top as the preview found it, in inches.
  const float upper = Find<QLineEdit>("1014")->text().toFloat();
  QVERIFY2(upper >= kBlockTop && upper <= kBlockTop + 0.5, qPrintable(Find<QLineEdit>("1014")->text()));
  QCOMPARE(page_->m_fUpperLimit, doGetZnvHeightMax());
  // The time range of the three pitches, and a time chosen inside it.
  bool shortOk = false, longOk = false;
  const int shortest = Find<QLabel>("1022")->text().toInt(&shortOk);
  const int longest = Find<QLabel>("1023")->text().toInt(&longOk);
  QVERIFY(shortOk && longOk);
  QVERIFY2(0 <= shortest && shortest < longest, qPrintable(QString("%1 %2").arg(shortest).arg(longest)));
  const int chosen = Find<QLineEdit>("1017")->text().toInt();
  QVERIFY(shortest <= chosen && chosen <= longest);

  // Scans start an inch up: every line then has points.
  QLineEdit* lower = Find<QLineEdit>("1015");
  lower->setText(QStringLiteral("1"));
  emit lower->editingFinished();
  QCOMPARE(page_->m_fLowerLimit, 1.0f);
  QCOMPARE(doGetZnvHeightMin(), 1.0f);
}

void ScanPageTest::ScanMarkingTheLiveFrame(int held, int& liveIndex)
{
  QVERIFY(standIn_->Configure("step=1"));
  Click("1018");
  QCOMPARE(State(), 5);
  QCOMPARE(Groups(), QStringLiteral("000"));
  QVERIFY(Until([&] { return State() == 7; }));
  std::vector<std::vector<twVec3f>> lines;
  standIn_->Step(held);
  QVERIFY(Until([&] { return LiveLines(lines, &liveIndex) && lines.size() == size_t(held); }));
  MarkAndFinish(liveIndex);
}

void ScanPageTest::MarkAndFinish(int liveIndex)
{
  EachMesh([&](int index, twTriMesh&) {
    if (index == liveIndex)
      Surfaces()->SetObjectDescription(index, L"live frame");
  });
  standIn_->Step(1 << 20);
  QVERIFY(standIn_->Configure("step=0"));
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QCOMPARE(Groups(), QStringLiteral("111"));
}

void ScanPageTest::AScanFromTheSearchToTheExport()
{
  // Two planes; the raw scan is kept and the live frames give way to it.
  StartReady({"NumOfPlanes=2", "DumpVRDFlag=1"}, true);
  if (QTest::currentTestFailed())
    return;

  QVERIFY(standIn_->Configure("step=1"));
  Click("1018");
  QCOMPARE(State(), 5);
  QVERIFY(Until([&] { return State() == 7; }));

  // Held after a few lines; the scene is drawn once, which wipes what the
  // scanner tool drew, and the view's matrices are read from that frame.
  // From then on the tool draws the frame's lines afresh, one per update.
  std::vector<std::vector<twVec3f>> lines;
  int liveIndex = -1;
  standIn_->Step(12);
  QVERIFY(Until([&] { return LiveLines(lines, &liveIndex) && lines.size() == 12; }));
  CCorvaneView* view = app_->MainFrame()->View();
  view->Redraw();
  glFinish();
  // One more line: the tool draws it onto the shown picture, no frame.
  standIn_->Step(1);
  QVERIFY(Until([&] { return LiveLines(lines) && lines.size() == 13; }));
  const std::vector<twVec3f> newest = lines.back();
  std::vector<QPoint> where;
  for (const twVec3f& p : newest) {
    const double at[3] = {p.x, p.y, p.z};
    where.push_back(DesktopPicture::Project(at).toPoint());
  }
  QVERIFY(where.size() >= 2);
  QImage shown;
  const auto yellowAlongTheLine = [&] {
    shown = DesktopPicture::Shown(*view);
    int hits = 0;
    for (const QPoint& q : where) {
      bool yellow = false;
      for (int dy = -2; dy <= 2 && !yellow; ++dy)
        for (int dx = -2; dx <= 2 && !yellow; ++dx)
          if (shown.rect().contains(q + QPoint(dx, dy)))
            yellow = DesktopPicture::Near(shown.pixel(q + QPoint(dx, dy)), kYellow, 40);
      hits += yellow;
    }
    return hits * 10 >= int(where.size()) * 8;
  };
  QVERIFY2(Until(yellowAlongTheLine), "the newest scan line is not drawn in yellow where it projects");
  // Yellow shows nowhere but on the frame's lines.
  std::vector<QPoint> onLines;
  for (const auto& line : lines)
    for (const twVec3f& p : line) {
      const double at[3] = {p.x, p.y, p.z};
      onLines.push_back(DesktopPicture::Project(at).toPoint());
    }
  int strayYellow = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      if (!DesktopPicture::Near(shown.pixel(x, y), kYellow, 40))
        continue;
      bool nearLine = false;
      for (size_t i = 0; i < onLines.size() && !nearLine; ++i)
        nearLine = std::abs(onLines[i].y() - y) <= 3 && std::abs(onLines[i].x() - x) <= 6;
      strayYellow += !nearLine;
    }
  QCOMPARE(strayYellow, 0);

  // The rest of both planes.
  MarkAndFinish(liveIndex);
  if (QTest::currentTestFailed())
    return;
  QVERIFY(dialogs_->reports.isEmpty());

  // Read back from the dump: the live frames are gone, the dump's are in.
  const QString dump = QString::fromWCharArray(doGetZNVDumpFileName());
  QVERIFY(QFile::exists(dump));
  int frames = 0;
  bool liveStayed = false;
  EachMesh([&](int index, twTriMesh& mesh) {
    frames += mesh.GetTriSet()->GetNumLiveElements() > 0;
    const wchar_t* text = Surfaces()->GetObjectDescription(index);
    liveStayed = liveStayed || (text && std::wstring(text) == L"live frame");
  });
  QCOMPARE(frames, 2);
  QVERIFY(!liveStayed);

  // The frames are drawn: where their points project the picture is not
  // the background of that row.
  view->Redraw();
  glFinish();
  std::vector<QPoint> points;
  EachMesh([&](int, twTriMesh& mesh) {
    for (const auto& line : Lines(mesh))
      for (size_t i = 0; i < line.size(); i += 7) {
        const double at[3] = {line[i].x, line[i].y, line[i].z};
        points.push_back(DesktopPicture::Project(at).toPoint());
      }
  });
  const QImage finished = DesktopPicture::Shown(*view);
  int drawn = 0, inside = 0;
  for (const QPoint& q : points) {
    if (!finished.rect().contains(q))
      continue;
    ++inside;
    drawn += !DesktopPicture::Near(finished.pixel(q), finished.pixel(1, q.y()), 6);
  }
  QVERIFY(inside > 50);
  QVERIFY2(drawn * 10 >= inside * 8, qPrintable(QString("%1 of %2").arg(drawn).arg(inside)));

  // Export to STL: the file holds the scene's faces and the raw scan moves
  // beside it.
  const int faces = SceneFaces();
  QVERIFY(faces > 0);
  dialogs_->files.push_back({true, Scratch("model"), 2});
  Click("222");
  QVERIFY(QFile::exists(Scratch("model.stl")));
  QVERIFY(!QFile::exists(dump));
  QVERIFY(ReadFile(Scratch("model.vrd")).size() > 0);
  const QByteArray stl = ReadFile(Scratch("model.stl"));
  QVERIFY(stl.size() >= 84);
  quint32 facets = 0;
  std::memcpy(&facets, stl.constData() + 80, 4);
  QCOMPARE(int(facets), faces);
  QCOMPARE(stl.size(), 84 + 50 * qsizetype(facets));
  // Read back facet for facet: the import's welding, which would join the
  // frames' points closer than its tolerance, is off.
  const float weld = twApi_GetFloatFlag(kStlMergeTolerance);
  twApi_SetFloatFlag(kStlMergeTolerance, 0.0f);
  QVERIFY(app_->ImportPath(Scratch("model.stl")));
  twApi_SetFloatFlag(kStlMergeTolerance, weld);
  QCOMPARE(SceneFaces(), 2 * faces);

  // The same name again: the program asks before it replaces the file.
  const QByteArray written = ReadFile(Scratch("model.stl"));
  dialogs_->files.push_back({true, Scratch("model"), 2});
  dialogs_->answers = {CUserDialogs::No};
  Click("222");
  QCOMPARE(dialogs_->questions.size(), 1);
  QVERIFY(dialogs_->questions[0].contains(Scratch("model.stl")));
  QCOMPARE(ReadFile(Scratch("model.stl")), written);
}

// The default options from Preview to the end of the scan, on a shape
// lifted a little off the table: the preview's limits bound the shape, and
// the frames the user is left with (read back from the dump) lie on it in
// one frame, so that together they fill the shape's box.
void ScanPageTest::PreviewThenScanLeaveTheFramesOnTheShape()
{
  Start(TW_TEST_BIN_DIR, kStandIn, {});
  if (QTest::currentTestFailed())
    return;
  Shape shape;
  QVERIFY(WriteLugBarrel(Scratch("barrel.stl"), 0.05, shape));
  QVERIFY(standIn_->Configure(("mesh=" + Scratch("barrel.stl")).toUtf8().constData()));
  Click("1016");
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QVERIFY(dialogs_->reports.isEmpty());
  // The top within the preview's two lines of half an inch above the
  // shape's, the widths outside its widest radius.
  QVERIFY2(page_->m_fUpperLimit >= shape.hi[1] && page_->m_fUpperLimit <= shape.hi[1] + 1.0,
           qPrintable(QString::number(page_->m_fUpperLimit)));
  QVERIFY(page_->m_fWidthMin <= -shape.radius && page_->m_fWidthMax >= shape.radius);
  QCOMPARE(doGetZnvHeightMax(), page_->m_fUpperLimit);

  Click("1018");
  QCOMPARE(State(), 5);
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QVERIFY(dialogs_->reports.isEmpty());
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
  int frames = 0;
  // The frames are lit and exported by their faces' winding and their
  // vertex normals: on the barrel's side both must point away from its
  // axis (the turntable's, y), or the scan comes out inside out.
  int sideFaces = 0, outwardFaces = 0, sideVertices = 0, outwardNormals = 0;
  const auto side = [&](const twVec3f& p) { return p.y > shape.lo[1] + 0.3 && p.y < shape.hi[1] - 0.3; };
  EachMesh([&](int, twTriMesh& mesh) {
    frames += mesh.GetTriSet()->GetNumLiveElements() > 0;
    twPointSet& points = *mesh.GetPointSetSlot(0);
    twTriSet& faces = *mesh.GetTriSet();
    for (int f = 0; f < faces.GetNumElements(); ++f) {
      const int* t = faces.IsElementUsed(f) ? faces.GetFaceVertices(f) : nullptr;
      if (!t || !side(*points.GetPoint(t[0])))
        continue;
      const twVec3f a = *points.GetPoint(t[0]), u = *points.GetPoint(t[1]) - a, v = *points.GetPoint(t[2]) - a;
      ++sideFaces;
      outwardFaces += (u.x * v.y - u.y * v.x) * a.z + (u.y * v.z - u.z * v.y) * a.x > 0.0f;
    }
    const bool normals = points.HasNormals(0);
    for (int i = 0; i < points.GetNumElements(); ++i) {
      if (!points.IsElementUsed(i))
        continue;
      const twVec3f p = *points.GetPoint(i);
      if (normals && side(p)) {
        const twVec3f n = points.GetNormal(i, 0);
        ++sideVertices;
        outwardNormals += n.x * p.x + n.z * p.z > 0.0f;
      }
      const double at[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], at[k]);
        hi[k] = std::max(hi[k], at[k]);
      }
    }
  });
  QCOMPARE(frames, 5);
  QVERIFY2(sideFaces > 0 && outwardFaces >= 0.98 * sideFaces,
           qPrintable(QString("%1 of %2 side faces face outward").arg(outwardFaces).arg(sideFaces)));
  QVERIFY2(sideVertices > 0 && outwardNormals >= 0.98 * sideVertices,
           qPrintable(QString("%1 of %2 side normals point outward").arg(outwardNormals).arg(sideVertices)));
  // Across, within two depth steps; up, within two of the scan's height
  // pitches, the highest and lowest lines lying inside the shape's ends.
  const double across = 2.0 / 254.0, up = 2.0 * doGetZnvHeightPitch() + across;
  for (int k = 0; k < 3; ++k) {
    const double tolerance = k == 1 ? up : across;
    QVERIFY2(std::abs(lo[k] - shape.lo[k]) <= tolerance && std::abs(hi[k] - shape.hi[k]) <= tolerance,
             qPrintable(QString("axis %1: scanned %2..%3, shape %4..%5")
                            .arg(k).arg(lo[k]).arg(hi[k]).arg(shape.lo[k]).arg(shape.hi[k])));
  }
}

// A preview that never meets the object (above the scanner's height range
// here) tells the user and leaves the limits as they were.
void ScanPageTest::APreviewThatSeesNothingKeepsTheLimits()
{
  Start(TW_TEST_BIN_DIR, kStandIn, {});
  if (QTest::currentTestFailed())
    return;
  Shape shape;
  QVERIFY(WriteLugBarrel(Scratch("barrel.stl"), 9.0, shape));
  QVERIFY(standIn_->Configure(("mesh=" + Scratch("barrel.stl")).toUtf8().constData()));
  Click("1016");
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  const float upper = page_->m_fUpperLimit;
  QVERIFY(upper > 7.0f);
  QCOMPARE(page_->m_fWidthMin, -1000.0f);
  QCOMPARE(page_->m_fWidthMax, 1000.0f);
  QCOMPARE(dialogs_->reports.size(), 1);
  QVERIFY(dialogs_->reports[0].contains(QStringLiteral("no object seen")));
  QCOMPARE(doGetZnvHeightMax(), upper);
}

void ScanPageTest::WithoutTheDumpTheLiveFramesStay()
{
  StartReady({"NumOfPlanes=2", "DumpVRDFlag=0"}, false);
  if (QTest::currentTestFailed())
    return;
  int liveIndex = -1;
  ScanMarkingTheLiveFrame(8, liveIndex);
  if (QTest::currentTestFailed())
    return;
  int frames = 0;
  bool liveStayed = false;
  EachMesh([&](int index, twTriMesh& mesh) {
    frames += mesh.GetTriSet()->GetNumLiveElements() > 0;
    const wchar_t* text = Surfaces()->GetObjectDescription(index);
    liveStayed = liveStayed || (index == liveIndex && text && std::wstring(text) == L"live frame");
  });
  QCOMPARE(frames, 2);
  QVERIFY(liveStayed);
  QVERIFY(dialogs_->reports.isEmpty());
  // A second scan needs no second preview.
  ScanMarkingTheLiveFrame(4, liveIndex);
  if (QTest::currentTestFailed())
    return;
}

void ScanPageTest::ScannerFaultsEndInABoxWithPreviewReady()
{
  Start(TW_TEST_BIN_DIR, "reset=1;ports=COM1,COM2;scanners=;pace=0", {"NumOfPlanes=2"});
  const QString initFailed = QStringLiteral("Ostrel ZNV scanner initialization failed.");

  // No scanner answers the search (121).
  Click("1016");
  QVERIFY(Until([&] { return dialogs_->reports.size() == 1; }));
  QCOMPARE(dialogs_->reports[0], initFailed);
  QCOMPARE(State(), 0);
  QVERIFY(Until([&] { return !page_->m_bBusy; }));
  QCOMPARE(Groups(), QStringLiteral("001"));

  // Two scanners (125, 125, 123): both listed, the operator picks one.
  QVERIFY(standIn_->Configure("reset=1;ports=COM1,COM2,COM4;scanners=COM2,COM4;pace=0"));
  Click("1016");
  QComboBox* ports = Find<QComboBox>("1009");
  QVERIFY(Until([&] { return ports->count() == 3 && ports->isEnabled(); }));
  QCOMPARE(State(), 0);
  QCOMPARE(Groups(), QStringLiteral("011"));
  QVERIFY(!page_->m_bBusy);
  QSet<int> listed{ports->itemData(0).toInt(), ports->itemData(1).toInt()};
  QCOMPARE(listed, (QSet<int>{2, 4}));
  QCOMPARE(ports->itemText(2), QStringLiteral("Search ZNV"));
  QCOMPARE(dialogs_->reports.size(), 1);

  // The picked scanner fails at its first driver call of the preview (120).
  const int picked = ports->findData(4);
  ports->setCurrentIndex(picked);
  emit ports->activated(picked);
  QVERIFY(standIn_->Configure("error.SetScanParam=-5"));
  Click("1016");
  QVERIFY(Until([&] { return dialogs_->reports.size() == 2; }));
  QCOMPARE(dialogs_->reports[1], initFailed);
  QVERIFY(Until([&] { return State() == 0 && !page_->m_bBusy && Find<QPushButton>("1016")->isEnabled(); }));

  // With the fault gone, the same port previews.
  QVERIFY(standIn_->Configure("error.SetScanParam=0"));
  Click("1016");
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QCOMPARE(dialogs_->reports.size(), 2);
}

// The device falls silent after 20 lines of the first of two frames and
// the operator gives up on it with Stop: the page is idle with the one
// fault told, and the lines that came are in the scene: the live frame, or
// with the dumped frames deleted (which took it out of the scene), the
// frame read back from the raw scan file the scanner closed at the fault.
void ScanPageTest::DisconnectMidScan(bool deleteDumped)
{
  StartReady({"NumOfPlanes=2"}, false);
  if (QTest::currentTestFailed())
    return;
  QVERIFY(doSetZnvDeleteDumppedModel(deleteDumped));
  QVERIFY(standIn_->Configure("disconnect=20"));
  Click("1018");
  std::vector<std::vector<twVec3f>> lines;
  QVERIFY(Until([&] { return State() == 7 && LiveLines(lines) && lines.size() == 20; }));
  // The device has gone silent; the operator gives up on it.
  Click("1019");
  QVERIFY(Until([&] {
    std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
    return theKernelMessages.empty() && State() == 0 && !page_->m_bBusy;
  }));
  QCOMPARE(dialogs_->reports, QStringList{QStringLiteral("Ostrel ZNV scanner initialization failed.")});
  QCOMPARE(Groups(), QStringLiteral("001"));
  std::vector<std::vector<twVec3f>> kept;
  int keptIndex = -1;
  QVERIFY(LiveLines(kept, &keptIndex));
  QCOMPARE(kept.size(), size_t(20));
  int frames = 0;
  EachMesh([&](int, twTriMesh& mesh) { frames += mesh.GetTriSet()->GetNumLiveElements() > 0; });
  QCOMPARE(frames, 1);
  const QString dump = QString::fromWCharArray(doGetZNVDumpFileName());
  const wchar_t* from = Surfaces()->GetObjectDescription(keptIndex);
  QCOMPARE(from && QString::fromWCharArray(from) == dump, deleteDumped);
}

void ScanPageTest::ADisconnectMidScanKeepsTheFramesInTheScene() { DisconnectMidScan(false); }

void ScanPageTest::ADisconnectMidScanReadsTheFramesBackFromTheDump() { DisconnectMidScan(true); }

// A scan of three planes with the dumped frames deleted whose scanner
// refuses to start the second frame (its parameters, then the start
// itself): no finish comes, the page goes idle with the one fault told,
// and the first frame, which left the scene for the raw scan file, is read
// back into the scene from it.  A preview and a scan afterwards run as
// always.
void ScanPageTest::ARefusedNextFrameReadsTheScannedFrameBack()
{
  StartReady({"NumOfPlanes=3", "DumpVRDFlag=1"}, false);
  if (QTest::currentTestFailed())
    return;
  QVERIFY(isZnvDeleteDumppedModel());
  const QString initFailed = QStringLiteral("Ostrel ZNV scanner initialization failed.");
  for (const char* refusal : {"error.SetScanParam=-5", "error.DoScanning=-5"}) {
    const qsizetype told = dialogs_->reports.size();
    QVERIFY(standIn_->Configure("step=1"));
    Click("1018");
    QVERIFY(Until([&] { return State() == 7; }));
    // The first frame is under way; the scanner will refuse the next.
    QVERIFY(standIn_->Configure(refusal));
    standIn_->Step(1 << 20);
    QVERIFY2(Until([&] { return State() == 0 && !page_->m_bBusy && AllMessagesHandled(); }), refusal);
    QCOMPARE(dialogs_->reports.size(), told + 1);
    QCOMPARE(dialogs_->reports.back(), initFailed);
    QCOMPARE(Groups(), QStringLiteral("001"));
    const QString dump = QString::fromWCharArray(doGetZNVDumpFileName());
    QVERIFY2(QFile::exists(dump), qPrintable(dump));
    QVERIFY2(!OpenHere(dump), "the raw scan file is left open after the scan ended");
    QCOMPARE(FramesFacing(3), (std::vector<int>{1, 0, 0}));
    int readBack = 0;
    EachMesh([&](int index, twTriMesh& mesh) {
      const wchar_t* from = Surfaces()->GetObjectDescription(index);
      readBack += mesh.GetTriSet()->GetNumLiveElements() > 0 && from && QString::fromWCharArray(from) == dump;
    });
    QCOMPARE(readBack, 1);

    // The fault gone, a preview (the scene cleared at its save question)
    // makes the page ready again.
    QVERIFY(standIn_->Configure("error.SetScanParam=0;error.DoScanning=0;step=0"));
    Click("1016");
    QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
    QCOMPARE(SceneFaces(), 0);
  }
  const qsizetype told = dialogs_->reports.size();
  Click("1018");
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QCOMPARE(dialogs_->reports.size(), told);
  QCOMPARE(FramesFacing(3), (std::vector<int>{1, 1, 1}));
}

// The disk fills in the first of three frames, with the dumped frames
// deleted, and then the scanner refuses to start the second: the first
// frame never reached the raw scan file and stays in the scene, and the
// user hears of the fault and of the incomplete file in one box.
void ScanPageTest::AFullDiskThenARefusedFrameAreToldInOneBox()
{
  StartReady({"NumOfPlanes=3", "DumpVRDFlag=1"}, false);
  if (QTest::currentTestFailed())
    return;
  const auto* scanner = static_cast<const twTaskDataOstrelZnvControl*>(twApi_GetDefaultTaskData(0x8036));
  QVERIFY(scanner);
  QVERIFY(standIn_->Configure("step=1"));
  Click("1018");
  QVERIFY(Until([&] { return State() == 7; }));
  std::vector<std::vector<twVec3f>> lines;
  standIn_->Step(5);
  QVERIFY(Until([&] { return LiveLines(lines) && lines.size() == 5; }));
  const QString dump = QString::fromWCharArray(doGetZNVDumpFileName());
  {
    FileSizeLimit full(rlim_t(QFileInfo(dump).size() + 64));
    QVERIFY(standIn_->Configure("error.SetScanParam=-5"));
    standIn_->Step(1 << 20);
    // The scanner tool counts the next frame in the turn that asks for it.
    QVERIFY(Until([&] { return scanner->frameIndex == 1; }));
  }
  QVERIFY(Until([&] { return State() == 0 && !page_->m_bBusy && AllMessagesHandled(); }));
  QCOMPARE(Groups(), QStringLiteral("001"));
  QCOMPARE(dialogs_->reports.size(), 1);
  const QString told = dialogs_->reports[0];
  QVERIFY2(told.startsWith(QStringLiteral("Ostrel ZNV scanner initialization failed.\n")) &&
               told.contains(QStringLiteral("incomplete")) && told.contains(dump),
           qPrintable(told));
  QCOMPARE(FramesFacing(3), (std::vector<int>{1, 0, 0}));
  QVERIFY(!OpenHere(dump));
}

void ScanPageTest::AMissingDriverIsTold()
{
  // The program's folder without the driver: everything else links back
  // to the build's.
  const QString folder = Scratch("program");
  QVERIFY(QDir().mkpath(folder));
  for (const QFileInfo& entry : QDir(TW_TEST_BIN_DIR).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
    if (entry.fileName() != QStringLiteral("ZNVDrv.so"))
      QVERIFY(QFile::link(entry.absoluteFilePath(), QDir(folder).filePath(entry.fileName())));
  Start(folder, kStandIn, {});
  if (QTest::currentTestFailed())
    return;
  Click("1016");
  QVERIFY(Until([&] { return dialogs_->reports.size() == 1; }));
  QCOMPARE(dialogs_->reports[0], QStringLiteral("Ostrel ZNV scanner driver not found"));
  QVERIFY(Until([&] { return State() == 0 && !page_->m_bBusy; }));
  QCOMPARE(Groups(), QStringLiteral("001"));
}

// The end of a scan hands the frames to the global alignment: the page
// makes the global-align tool current and asks for the one-button
// alignment, which answers false because no module registers the merge
// task it needs (the alignment module is there).  Nothing is aligned: the
// frames stand where the scan left them, also after the tool's loop has
// had its turns.
void ScanPageTest::AfterAPlanarScanTheAlignmentWaitsForAMergeTask()
{
  // The program calls its kernel until cleanup() has shut it down.
  watch_ = new scan_page_test::AlignmentWatch;
  scan_page_test::AlignmentWatch& watch = *watch_;
  StartReady({"NumOfPlanes=2", "DumpVRDFlag=0"}, false, watch);
  if (QTest::currentTestFailed())
    return;
  QVERIFY(twApi_GetDefaultTaskData(0x201C));
  QVERIFY(!twApi_GetDefaultTaskData(0x201D));
  Click("1018");
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QVERIFY(dialogs_->reports.isEmpty());

  QCOMPARE(twApi_GetCurrentToolID(), scan_page_test::AlignmentWatch::kGlobalAlignTool);
  QCOMPARE(watch.answers.size(), size_t(1));
  QVERIFY(!watch.answers[0]);
  int frames = 0;
  for (const auto& [index, place] : watch.before)
    frames += !place.positions.empty();
  QCOMPARE(frames, 2);
  // The tool's loop acts on every tenth update: thirty give it three turns.
  for (int tick = 0; tick < 30; ++tick)
    twApi_OnTimer(0);
  QVERIFY(!twApi_GetBooleanFlag(0x1100A));
  QVERIFY(scan_page_test::AlignmentWatch::Places() == watch.before);
}

// Preview, Scan of three planes, and Stop once the first frame has ended:
// in the pause before the next frame, where no frame runs and the device
// sends no finish of its own (or, on a machine slow enough to have started
// the next frame by then, in that frame before its first line).  The page
// is ready again, the frame scanned is in the scene (the live frame, or
// with the dumped frames deleted, the frame read back from the raw scan
// file) beside what the user had there, and Preview and Scan work again.
void ScanPageTest::StopAfterTheFirstFrame(bool deleteDumped)
{
  constexpr int kFrameStop = 0x1A006;
  constexpr int kNextFrame = 0x1A007;
  StartReady({"NumOfPlanes=3", deleteDumped ? "DumpVRDFlag=1" : "DumpVRDFlag=0"}, false);
  if (QTest::currentTestFailed())
    return;
  QCOMPARE(bool(isZnvDeleteDumppedModel()), deleteDumped);
  // A model of the user's beside the scan, which the Stop must leave alone.
  std::set<int> before;
  EachMesh([&](int index, twTriMesh&) { before.insert(index); });
  QVERIFY(app_->ImportPath(Scratch("block.stl")));
  int block = -1, blockFaces = 0;
  EachMesh([&](int index, twTriMesh& mesh) {
    if (!before.count(index)) {
      block = index;
      blockFaces = mesh.GetTriSet()->GetNumLiveElements();
    }
  });
  QVERIFY(blockFaces > 0);
  QVERIFY(standIn_->Configure("step=1"));
  Click("1018");
  QVERIFY(Until([&] { return State() == 7; }));
  std::vector<std::vector<twVec3f>> lines;
  standIn_->Step(4);
  QVERIFY(Until([&] { return LiveLines(lines) && lines.size() == 4; }));
  // The rest of the first frame; each frame's start takes back the lines
  // left over, so the next frame gets none.
  standIn_->Step(1 << 20);
  const auto growing = [] {
    bool any = false;
    EachMesh([&](int, twTriMesh& mesh) { any = any || !mesh.GetFlag0(); });
    return any;
  };
  QVERIFY(Until([&] { return !growing() && !twApi_GetBooleanFlag(kFrameStop); }));
  const bool betweenFrames = twApi_GetBooleanFlag(kNextFrame);
  Click("1019");
  QCOMPARE(State(), 6);
  QVERIFY2(Until([&] { return State() == 1 && !page_->m_bBusy; }),
           qPrintable(QString("state %1 after a Stop %2").arg(State()).arg(betweenFrames ? "between frames" : "in a frame")));
  QCOMPARE(Groups(), QStringLiteral("111"));
  QVERIFY(Find<QPushButton>("1020")->isEnabled());
  QVERIFY(Find<QPushButton>("222")->isEnabled());
  QVERIFY(!twApi_GetBooleanFlag(kNextFrame));
  QVERIFY(dialogs_->reports.isEmpty());

  // The user's model as it was, and the first frame once.
  int frames = 0, faces = 0;
  bool blockStayed = false;
  EachMesh([&](int index, twTriMesh& mesh) {
    const int live = mesh.GetTriSet()->GetNumLiveElements();
    if (index == block) {
      blockStayed = live == blockFaces;
      return;
    }
    frames += live > 0;
    faces += live;
  });
  QVERIFY(blockStayed);
  QCOMPARE(frames, 1);
  QVERIFY(faces > 100);
  const QString dump = QString::fromWCharArray(doGetZNVDumpFileName());
  QCOMPARE(QFile::exists(dump), deleteDumped);
  // And in the view: what it shows is the scene as a redraw draws it (the
  // frame, and none of the scanner's yellow lines left over).  The view
  // draws what changed on its next tick, which a slow machine may not have
  // reached yet: that tick is taken here.
  CCorvaneView* view = app_->MainFrame()->View();
  view->Tick();
  glFinish();
  const QImage shown = DesktopPicture::Shown(*view);
  view->Redraw();
  glFinish();
  QVERIFY(DesktopPicture::Shown(*view) == shown);

  // Preview and Scan again, the stand-in running free: all three frames.
  QVERIFY(standIn_->Configure("step=0"));
  Click("1016");
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QCOMPARE(dialogs_->questions.size(), 1);  // the save question of Preview, answered No
  Click("1018");
  QCOMPARE(State(), 5);
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QCOMPARE(Groups(), QStringLiteral("111"));
  frames = 0;
  EachMesh([&](int, twTriMesh& mesh) { frames += mesh.GetTriSet()->GetNumLiveElements() > 0; });
  QCOMPARE(frames, 3);
  QVERIFY(dialogs_->reports.isEmpty());
}

void ScanPageTest::StopAfterTheFirstFrameKeepsItInTheScene() { StopAfterTheFirstFrame(false); }

void ScanPageTest::StopAfterTheFirstFrameReadsItBackFromTheDump() { StopAfterTheFirstFrame(true); }

// Stop at once after Scan, before the scanner sends a line: nothing was
// scanned, the raw scan file holds no frame, and the page is ready again
// without a word about reading it back.
void ScanPageTest::StopBeforeTheFirstLineLeavesNothingToReadBack()
{
  StartReady({"NumOfPlanes=3", "DumpVRDFlag=1"}, false);
  if (QTest::currentTestFailed())
    return;
  QVERIFY(standIn_->Configure("step=1"));
  Click("1018");
  QVERIFY(Until([&] { return State() == 7; }));
  Click("1019");
  QCOMPARE(State(), 6);
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QCOMPARE(Groups(), QStringLiteral("111"));
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join(" | ")));
  QCOMPARE(SceneFaces(), 0);
}

// The disk fills in the middle of the second of three frames, with the
// dumped frames deleted: the raw scan file keeps the first frame, the
// second and third exist only in the scene.  The end of the scan (or a
// Stop in the third frame) must not throw them away: the frames the file
// lacks stay, the file's frame is read back beside them, so every frame is
// in the scene once, and the user is told once that the file is
// incomplete and where it is.  The next scan, with room on the disk, ends
// as always: its frames read back in place of the scene, without a word.
void ScanPageTest::FullDiskInTheSecondFrame(bool stopInTheThird)
{
  StartReady({"NumOfPlanes=3", "DumpVRDFlag=1"}, false);
  if (QTest::currentTestFailed())
    return;
  QVERIFY(isZnvDeleteDumppedModel());
  // The scanner tool counts the frames in the record the page set up; it
  // starts the next frame in the same turn that counts it, and that start
  // takes back the lines the stand-in was let go for the frame before.
  const auto* scanner = static_cast<const twTaskDataOstrelZnvControl*>(twApi_GetDefaultTaskData(0x8036));
  QVERIFY(scanner);
  QVERIFY(standIn_->Configure("step=1"));
  Click("1018");
  QVERIFY(Until([&] { return State() == 7; }));
  standIn_->Step(1 << 20);
  QVERIFY(Until([&] { return scanner->frameIndex == 1; }));
  const QString dump = QString::fromWCharArray(doGetZNVDumpFileName());
  QVERIFY(QFile::exists(dump));
  std::vector<std::vector<twVec3f>> lines;
  standIn_->Step(5);
  QVERIFY(Until([&] { return LiveLines(lines) && lines.size() == 5; }));
  {
    FileSizeLimit full(rlim_t(QFileInfo(dump).size() + 64));
    standIn_->Step(1 << 20);
    QVERIFY(Until([&] { return scanner->frameIndex == 2; }));
  }
  if (stopInTheThird) {
    standIn_->Step(6);
    int third = -1;
    QVERIFY(Until([&] { return LiveLines(lines, &third) && lines.size() == 6; }));
    Click("1019");
    QCOMPARE(State(), 6);
  } else {
    standIn_->Step(1 << 20);
  }
  QVERIFY(standIn_->Configure("step=0"));
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QCOMPARE(Groups(), QStringLiteral("111"));

  QCOMPARE(FramesFacing(3), (std::vector<int>{1, 1, 1}));
  QCOMPARE(dialogs_->reports.size(), 1);
  const QString told = dialogs_->reports[0];
  QVERIFY2(told.contains(dump) && told.contains(QStringLiteral("incomplete")), qPrintable(told));
  QVERIFY(QFile::exists(dump));
  if (stopInTheThird)
    return;

  Click("1018");
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QCOMPARE(dialogs_->reports.size(), 1);
  QCOMPARE(FramesFacing(3), (std::vector<int>{1, 1, 1}));
  const QString next = QString::fromWCharArray(doGetZNVDumpFileName());
  QVERIFY(next != dump);
  int frames = 0;
  EachMesh([&](int index, twTriMesh& mesh) {
    const wchar_t* from = Surfaces()->GetObjectDescription(index);
    frames += mesh.GetTriSet()->GetNumLiveElements() > 0 && from && QString::fromWCharArray(from) == next;
  });
  QCOMPARE(frames, 3);
}

void ScanPageTest::AFullDiskMidScanLosesNoFrameAndIsToldOnce() { FullDiskInTheSecondFrame(false); }

void ScanPageTest::AFullDiskThenStopLosesNoFrameAndIsToldOnce() { FullDiskInTheSecondFrame(true); }

// Scan pressed, and the scan cannot start: the raw scan file cannot be
// created (its folder lies under a plain file, or the disk is full), or the
// driver refuses the frame's parameters or the start itself.  No scan runs and no start is
// reported, so the page must not wait for one: it is usable again, not
// busy, and the user is told once.  A file that cannot be made leaves the
// scanner ready for another Scan; a refusing driver is a scanner fault,
// after which a preview comes first.  With the faults gone the scan runs.
void ScanPageTest::AScanThatCannotStartLeavesThePageUsable()
{
  StartReady({"NumOfPlanes=2", "DumpVRDFlag=1"}, false);
  if (QTest::currentTestFailed())
    return;
  const std::wstring folder = doGetZnvFilePath();
  QFile plain(Scratch("plain"));
  QVERIFY(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QString unmakeable = Scratch("plain/scans");
  QVERIFY(doSetZnvFilePath(unmakeable.toStdWString().c_str()));
  const auto scanThatCannotStart = [&] {
    const qsizetype told = dialogs_->reports.size();
    // The start is refused within the request: all it posts is queued
    // when the click returns.
    Click("1018");
    QVERIFY(Until(AllMessagesHandled));
    QCOMPARE(dialogs_->reports.size(), told + 1);
    QVERIFY(!page_->m_bBusy);
    QCOMPARE(page_->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(SceneFaces(), 0);
  };
  scanThatCannotStart();
  if (QTest::currentTestFailed())
    return;
  QVERIFY2(dialogs_->reports.back().contains(unmakeable), qPrintable(dialogs_->reports.back()));
  QCOMPARE(State(), 1);
  QCOMPARE(Groups(), QStringLiteral("111"));

  // The folder put right, but the disk full: the file is made, its first
  // lines cannot be written, and it is taken back.
  QVERIFY(doSetZnvFilePath(folder.c_str()));
  const QStringList before = QDir(QString::fromStdWString(folder)).entryList(QDir::Files);
  {
    FileSizeLimit full(16);
    scanThatCannotStart();
  }
  if (QTest::currentTestFailed())
    return;
  QVERIFY2(dialogs_->reports.back().contains(QString::fromStdWString(folder)), qPrintable(dialogs_->reports.back()));
  QCOMPARE(State(), 1);
  QCOMPARE(Groups(), QStringLiteral("111"));
  QCOMPARE(QDir(QString::fromStdWString(folder)).entryList(QDir::Files), before);

  // The disk has room again; the driver refuses, first the frame's
  // parameters, then the start: the scanner's fault, told as such.
  for (const char* refusal : {"error.SetScanParam=-5", "error.DoScanning=-5"}) {
    QVERIFY(standIn_->Configure(refusal));
    scanThatCannotStart();
    if (QTest::currentTestFailed())
      return;
    QCOMPARE(dialogs_->reports.back(), QStringLiteral("Ostrel ZNV scanner initialization failed."));
    QCOMPARE(State(), 0);
    QCOMPARE(Groups(), QStringLiteral("001"));
    QVERIFY(standIn_->Configure("error.SetScanParam=0;error.DoScanning=0"));
    Click("1016");
    QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  }

  const qsizetype told = dialogs_->reports.size();
  Click("1018");
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QCOMPARE(dialogs_->reports.size(), told);
  int frames = 0;
  EachMesh([&](int, twTriMesh& mesh) { frames += mesh.GetTriSet()->GetNumLiveElements() > 0; });
  QCOMPARE(frames, 2);
}

// The driver cannot even list its serial ports: no search runs, so none
// can report that it found nothing.  The user is told once all the same,
// and Preview works again once the driver does.
void ScanPageTest::ADriverThatCannotListItsPortsIsTold()
{
  Start(TW_TEST_BIN_DIR, kStandIn, {});
  if (QTest::currentTestFailed())
    return;
  QVERIFY(standIn_->Configure("error.GetIOPortName=-5"));
  Click("1016");
  QVERIFY(Until(AllMessagesHandled));
  QCOMPARE(dialogs_->reports, QStringList{QStringLiteral("Ostrel ZNV scanner initialization failed.")});
  QCOMPARE(State(), 0);
  QVERIFY(!page_->m_bBusy);
  QCOMPARE(Groups(), QStringLiteral("001"));

  QVERIFY(standIn_->Configure("error.GetIOPortName=0"));
  Click("1016");
  QVERIFY(Until([&] { return State() == 1 && !page_->m_bBusy; }));
  QCOMPARE(dialogs_->reports.size(), 1);
}

QTEST_MAIN(ScanPageTest)
#include "ScanPageTest.moc"
