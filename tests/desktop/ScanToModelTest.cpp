// The road from a scan to a model, walked as a new user walks it on the
// real main window: the real kernel and modules, the scanner plug-in and
// the stand-in driver measuring the shared scan's shape.  Preview in inches,
// the unit list turned to millimetres, Scan in planar frames at five table
// angles, User Options cancelled, the mesh selection tool and a box over the
// model, Decimate, a tool switch and a page click at once, every hole
// selected and filled, the plane display, a double click that places the
// plane, Plane cut.  After every step each mesh is sound (the topology
// checker; no face without area, no repeated corner, no doubled face, no
// new edge of three faces) and the view shows the model shaded.  The last
// picture is saved where the test prints.

#include "DesktopPicture.h"
#include "DesktopScene.h"
#include "CCorvaneApp.h"
#include "CCorvaneView.h"
#include "CKernelCalls.h"
#include "CMainFrame.h"
#include "CMaskDlg.h"
#include "MeshTopologyChecker.h"
#include "PlaneCutOracle.h"
#include "ScanPageState.h"
#include "ScannerStandIn.h"
#include "ScriptedDialogs.h"
#include "twScannedShape.h"

#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPlane3d.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <GL/gl.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <list>
#include <set>

namespace {

constexpr int kPatience = 120000;
constexpr int kInch = 0, kMillimetre = 1;  // entries of the unit list
constexpr int kPlanes = 5;
constexpr int kZoomAll = 32775;
constexpr int kGridShown = 0x1014B;
constexpr int kMeshSelectionCommand = 32852, kMeshSelectionTool = 0x3000;
constexpr int kHoleFillerCommand = 32802, kHoleFillerTool = 0x309A;
constexpr int kPlaneDisplayCommand = 32849, kPlaneDisplayTool = 0x6001;

const char* const kStandIn =
    "reset=1;ports=COM1,COM2,COM3;scanners=COM3;firmware.COM3=310 ZNV-7;pace=0;noise=0;dropout=0;step=0";

twApp* App() { return twApi_GetApp(desktop_scene::kDesktopApp); }

std::set<int> SelectedMeshes()
{
  App()->LockBlock();
  const std::list<int>* listed = desktop_scene::Surfaces()->GetSelectionList();
  std::set<int> selected = listed ? std::set<int>(listed->begin(), listed->end()) : std::set<int>();
  App()->Unlock();
  return selected;
}

// What the scene holds after a step, summed over its meshes.
struct Figures {
  int meshes = 0;
  size_t faces = 0, pieces = 0, rims = 0;
  size_t zeroArea = 0, repeated = 0, doubled = 0, overfull = 0;
  uint64_t serials = 0;
  QString unsound;  // what the topology checker said, empty when sound
  twVec3f lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};  // placed
  std::vector<PlaneCutOracle::Corners> placed;
};

Figures ReadScene()
{
  Figures figures;
  desktop_scene::EachMesh([&](int index, twTriMesh& mesh) {
    ++figures.meshes;
    figures.serials += mesh.GetChangeSerial();
    const auto sound = CheckTopology(mesh);
    if (!sound)
      figures.unsound += QStringLiteral("mesh %1: %2\n").arg(index).arg(QString::fromStdString(sound.message()));
    twScannedShape::Mesh arrays;
    twPointSet* vertices = mesh.GetPointSetSlot(0);
    twTriSet* set = mesh.GetTriSet();
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      const twVec3f& q = *vertices->GetPoint(v);
      arrays.positions.insert(arrays.positions.end(), {q.x, q.y, q.z});
    }
    for (int f = 0; f < set->GetNumElements(); ++f)
      if (set->IsElementUsed(f)) {
        const int* t = set->GetFaceVertices(f);
        arrays.faces.insert(arrays.faces.end(), {t[0], t[1], t[2]});
      }
    const twScannedShape::Summary summary = twScannedShape::Summarize(arrays);
    figures.faces += summary.faces;
    figures.pieces += summary.pieces;
    figures.rims += summary.boundaryEdges;
    figures.zeroArea += summary.zeroAreaFaces;
    figures.repeated += summary.repeatedCornerFaces;
    figures.doubled += summary.doubledFaces;
    figures.overfull += summary.overfullEdges;
    for (const PlaneCutOracle::Corners& face : PlaneCutOracle::PlacedFaces(&mesh)) {
      figures.placed.push_back(face);
      for (const twVec3f& c : face) {
        figures.lo = twVec3f(std::min(figures.lo.x, c.x), std::min(figures.lo.y, c.y), std::min(figures.lo.z, c.z));
        figures.hi = twVec3f(std::max(figures.hi.x, c.x), std::max(figures.hi.y, c.y), std::max(figures.hi.z, c.z));
      }
    }
  });
  return figures;
}

// What the model's pixels hold against the empty view: how many there are,
// the distinct levels of the grey ones (the model is drawn grey; a lit
// surface shades through many, one seen unlit shows a single flat grey)
// and the black ones.
struct Shading {
  int pixels = 0, black = 0;
  std::set<int> levels;
  QString Describe() const
  {
    return QStringLiteral("%1 model pixels, %2 grey levels, %3 black").arg(pixels).arg(levels.size()).arg(black);
  }
  bool Lit() const { return pixels >= 2000 && levels.size() >= 16 && black * 50 < pixels; }
};

Shading ReadShading(const QImage& picture, const QImage& empty)
{
  Shading shading;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb p = picture.pixel(x, y), b = empty.pixel(x, y);
      if (DesktopPicture::Near(p, b, 24))
        continue;
      ++shading.pixels;
      const int high = std::max({qRed(p), qGreen(p), qBlue(p)}), low = std::min({qRed(p), qGreen(p), qBlue(p)});
      if (high < 30)
        ++shading.black;
      else if (high - low <= 6)
        shading.levels.insert(qGray(p));
    }
  return shading;
}

}  // namespace

class ScanToModelTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void FromTheScanToACutModel();

private:
  void Click(const char* id)
  {
    auto* button = Button(id);
    QVERIFY2(button && button->isEnabled(), id);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  QPushButton* Button(const char* id) { return page_->findChild<QPushButton*>(QString::fromLatin1(id)); }
  QString Status() { return frame_->statusBar()->currentMessage(); }
  bool Until(const std::function<bool()>& done) { return QTest::qWaitFor(done, kPatience); }
  bool UntilReady()
  {
    return Until([&] { return theScanState == eScanReady && !page_->m_bBusy && twApi_IsTaskComplete(); });
  }
  void Switch(int command, int tool)
  {
    frame_->Action(command)->trigger();
    QCOMPARE(twApi_GetCurrentToolID(), tool);
  }
  // A band dragged from corner to corner of the view.
  void BoxOverEverything();
  // The view framed and drawn now, as the X server shows it.
  QImage Drawn();
  // The scene and the picture after a step, checked and printed.
  Figures Checked(const char* step, const Figures* before = nullptr);

  ScriptedDialogs* dialogs_ = nullptr;
  ScannerStandIn* standIn_ = nullptr;
  CCorvaneApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  CMaskDlg* page_ = nullptr;
  QImage empty_;
  size_t scannedOverfull_ = 0;
};

void ScanToModelTest::init()
{
  dialogs_ = new ScriptedDialogs;
  standIn_ = new ScannerStandIn;
}

void ScanToModelTest::cleanup()
{
  if (app_) {
    if (theScanState == eScanPreviewing || theScanState == eScanScanning)
      app_->StopRunningScan();
    app_->Shutdown();
  }
  delete app_;
  app_ = nullptr;
  delete standIn_;
  delete dialogs_;
}

void ScanToModelTest::BoxOverEverything()
{
  CCorvaneView* view = frame_->View();
  view->Redraw();
  const QRect inside = view->rect().adjusted(3, 3, -4, -4);
  QTest::mousePress(view, Qt::LeftButton, {}, inside.topLeft());
  for (int step = 1; step <= 4; ++step)
    QTest::mouseMove(view, inside.topLeft() + (inside.bottomRight() - inside.topLeft()) * step / 4);
  QTest::mouseRelease(view, Qt::LeftButton, {}, inside.bottomRight());
}

QImage ScanToModelTest::Drawn()
{
  CCorvaneView* view = frame_->View();
  frame_->RunCommand(kZoomAll);
  view->Redraw();
  glFinish();
  return DesktopPicture::Shown(*view);
}

Figures ScanToModelTest::Checked(const char* step, const Figures* before)
{
  const Figures now = ReadScene();
  const Shading shading = ReadShading(Drawn(), empty_);
  std::printf("[figures] %-34s %d meshes, %zu faces, %zu pieces, %zu rim edges; %zu edges of three faces; %s\n", step,
              now.meshes, now.faces, now.pieces, now.rims, now.overfull, qPrintable(shading.Describe()));
  std::fflush(stdout);
  const QString where = QString::fromLatin1(step) + QStringLiteral(": ");
  [&] {
    QVERIFY2(now.unsound.isEmpty(), qPrintable(where + now.unsound));
    QVERIFY2(now.zeroArea == 0 && now.repeated == 0 && now.doubled == 0,
             qPrintable(where + QStringLiteral("%1 faces without area, %2 with a repeated corner, %3 doubled")
                                    .arg(now.zeroArea)
                                    .arg(now.repeated)
                                    .arg(now.doubled)));
    QVERIFY2(now.overfull <= (before ? before->overfull : scannedOverfull_),
             qPrintable(where + QStringLiteral("%1 edges of three faces, %2 before")
                                    .arg(now.overfull)
                                    .arg(before ? before->overfull : scannedOverfull_)));
    QVERIFY2(shading.Lit(), qPrintable(where + shading.Describe()));
  }();
  return now;
}

void ScanToModelTest::FromTheScanToACutModel()
{
  const QString shape = QDir(qEnvironmentVariable("CORVANE_TEST_SCRATCH")).filePath("shape.stl");
  QVERIFY(twScannedShape::WriteBinaryStl(shape.toStdString(), twScannedShape::MakeShape()));
  QVERIFY(standIn_->handle);
  QVERIFY(standIn_->Configure(QByteArray(kStandIn) + ";mesh=" + shape.toUtf8()));
  QSettings stored(QStringLiteral("Tarnwick"), QStringLiteral("Corvane"));
  stored.clear();
  stored.setValue("UserPreference/UnitSelection", kInch);
  stored.setValue("UserPreference/NumOfPlanes", kPlanes);
  stored.sync();

  app_ = new CCorvaneApp(CKernelCalls::Real());
  app_->SetProgramFolder(TW_TEST_BIN_DIR);
  QVERIFY(app_->InitInstance(false, {}));
  frame_ = app_->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame_));
  page_ = qobject_cast<CMaskDlg*>(app_->scanPage);
  QVERIFY(page_);
  twApi_SetBooleanFlag(kGridShown, 0);
  empty_ = Drawn();

  // Preview in inches, the unit list turned to millimetres, Scan.
  auto* units = page_->findChild<QComboBox*>(QStringLiteral("1010"));
  QVERIFY(units);
  QCOMPARE(units->currentIndex(), kInch);
  Click("1016");
  QVERIFY(UntilReady());
  QVERIFY(units->isEnabled());
  QTest::keyClick(units, Qt::Key_Down);
  QCOMPARE(units->currentIndex(), kMillimetre);
  QVERIFY(!isZnvUnitInch());
  Click("1018");
  QVERIFY(UntilReady());
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));
  // The frames stay in the scene, each a mesh of its own.
  Figures scanned = ReadScene();
  QCOMPARE(scanned.meshes, kPlanes);
  QVERIFY(scanned.faces > 1000);
  // What the scan itself gives is the measure for what the edits may add.
  scannedOverfull_ = scanned.overfull;
  scanned = Checked("scan (inch preview, mm scan)");
  if (QTest::currentTestFailed())
    return;

  // User Options, Cancel.
  bool cancelled = false;
  auto* poll = new QTimer(this);
  poll->setInterval(10);
  connect(poll, &QTimer::timeout, this, [&, poll] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible())
      return;
    poll->stop();
    poll->deleteLater();
    dialog->reject();
    cancelled = true;
  });
  poll->start();
  Click("1020");
  QVERIFY(Until([&] { return cancelled && twApi_IsTaskComplete(); }));
  const Figures options = Checked("User Options, Cancel", &scanned);
  if (QTest::currentTestFailed())
    return;
  QCOMPARE(options.faces, scanned.faces);

  // The mesh selection tool and a box over the model.
  Switch(kMeshSelectionCommand, kMeshSelectionTool);
  BoxOverEverything();
  QVERIFY2(Until([&] { return twApi_IsTaskComplete() && int(SelectedMeshes().size()) == kPlanes; }),
           qPrintable(QStringLiteral("%1 meshes selected").arg(SelectedMeshes().size())));
  const Figures selected = Checked("selection tool, box", &options);
  if (QTest::currentTestFailed())
    return;

  // Decimate.
  Click("1038");
  QVERIFY2(Until([&] { return twApi_IsTaskComplete() && ReadScene().faces < selected.faces; }), qPrintable(Status()));
  const Figures decimated = Checked("Decimate", &selected);
  if (QTest::currentTestFailed())
    return;
  QVERIFY2(decimated.faces <= selected.faces * 6 / 10, qPrintable(QString::number(decimated.faces)));

  // The hole filler's button and Decimate clicked before the window could
  // answer either: the click meets the new tool's page, where Decimate is
  // off, and the user is told which tool it needs.
  frame_->statusBar()->clearMessage();
  QMetaObject::invokeMethod(frame_->Action(kHoleFillerCommand), &QAction::trigger, Qt::QueuedConnection);
  {
    QPushButton* decimate = Button("1038");
    const QPointF at = QPointF(decimate->rect().center());
    const QPointF global = decimate->mapToGlobal(at);
    QCoreApplication::postEvent(decimate, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(decimate, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                          Qt::NoButton, Qt::NoModifier));
  }
  QVERIFY(Until([&] {
    return twApi_GetCurrentToolID() == kHoleFillerTool && twApi_IsTaskComplete() &&
           (!Status().isEmpty() || ReadScene().serials != decimated.serials);
  }));
  std::printf("[figures] switch and click at once: told \"%s\"\n", qPrintable(Status()));
  const Figures atOnce = Checked("hole filler and Decimate at once", &decimated);
  if (QTest::currentTestFailed())
    return;
  QVERIFY2(atOnce.serials != decimated.serials || Status().contains(QStringLiteral("Decimate Selected Mesh")),
           qPrintable(Status()));

  // No hole selected yet: Fill hole and Cap Hole change nothing and say
  // why.
  const Figures unfilled = ReadScene();
  for (const char* button : {"1041", "1042"}) {
    frame_->statusBar()->clearMessage();
    Click(button);
    QVERIFY(Until([&] { return twApi_IsTaskComplete() && !Status().isEmpty(); }));
    QVERIFY2(Status().contains(QStringLiteral("no hole is selected")), qPrintable(Status()));
  }
  QCOMPARE(ReadScene().faces, unfilled.faces);
  QCOMPARE(ReadScene().rims, unfilled.rims);

  // Every hole selected by a band over the whole view, then Fill hole.
  BoxOverEverything();
  QVERIFY(Until([&] { return twApi_IsTaskComplete(); }));
  Click("1041");
  QVERIFY2(Until([&] { return twApi_IsTaskComplete() && ReadScene().serials != atOnce.serials; }),
           qPrintable(Status()));
  const Figures filled = Checked("holes selected, Fill hole", &atOnce);
  if (QTest::currentTestFailed())
    return;
  QVERIFY2(filled.rims < atOnce.rims, qPrintable(QStringLiteral("%1 rim edges, %2 before").arg(filled.rims).arg(atOnce.rims)));

  // The plane display, a band that selects the model, a double click half
  // way up that places the plane, Plane cut.
  Switch(kPlaneDisplayCommand, kPlaneDisplayTool);
  QVERIFY(Until([&] { return Button("1039")->isEnabled(); }));
  BoxOverEverything();
  QVERIFY(Until([&] { return twApi_IsTaskComplete() && int(SelectedMeshes().size()) == filled.meshes; }));
  twPlane3d plane;
  QVERIFY(Until([&] { return desktop_scene::ReadPlane(plane); }));
  const double top = plane.origin.y;
  const Figures planed = Checked("plane display, band", &filled);
  if (QTest::currentTestFailed())
    return;
  // The face nearest the view's middle among those half way up.
  const double middle = 0.5 * (planed.lo.y + planed.hi.y);
  CCorvaneView* view = frame_->View();
  const QImage shown = Drawn();
  const QPointF centre(view->width() / 2.0, view->height() / 2.0);
  QPoint clicked(-1, -1);
  double nearest = 1e30;
  for (const PlaneCutOracle::Corners& face : planed.placed) {
    const double c[3] = {(face[0].x + face[1].x + face[2].x) / 3.0, (face[0].y + face[1].y + face[2].y) / 3.0,
                         (face[0].z + face[1].z + face[2].z) / 3.0};
    if (std::abs(c[1] - middle) > 0.05 * (planed.hi.y - planed.lo.y))
      continue;
    const QPoint at = DesktopPicture::Project(c).toPoint();
    if (!view->rect().contains(at) || DesktopPicture::Near(shown.pixel(at), empty_.pixel(at), 24))
      continue;
    const double d = std::hypot(at.x() - centre.x(), at.y() - centre.y());
    if (d < nearest)
      nearest = d, clicked = at;
  }
  QVERIFY(view->rect().contains(clicked));
  QTest::mouseDClick(view, Qt::LeftButton, {}, clicked);
  QVERIFY(Until([&] { return desktop_scene::ReadPlane(plane) && plane.origin.y < top - 0.2 * (planed.hi.y - planed.lo.y); }));
  std::printf("[figures] plane placed at y = %.3f (model %.3f to %.3f)\n", plane.origin.y, planed.lo.y, planed.hi.y);
  Click("1039");
  QVERIFY2(Until([&] { return twApi_IsTaskComplete() && ReadScene().serials != planed.serials; }),
           qPrintable(Status()));
  const Figures cut = Checked("double click, Plane cut", &planed);
  if (QTest::currentTestFailed())
    return;
  QVERIFY2(cut.faces < planed.faces && cut.faces > 0, qPrintable(QString::number(cut.faces)));

  const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("corvane-scan-to-model.png"));
  QVERIFY(Drawn().save(path));
  std::printf("[figures] screenshot: %s\n", qPrintable(path));
}

QTEST_MAIN(ScanToModelTest)
#include "ScanToModelTest.moc"
