// The plane display button through the real main window, on the real
// kernel and modules: a box imported from a file and selected in the view
// gets the plane around it; a double click on the model puts the plane
// through the clicked point; "Plane cut" deletes the side the plane faces
// and "Flip plane" turns the plane over.  On a scan's frames, imported
// from the raw scan file as meshes of their own, every cut (at the top
// where the plane first stands, through a double-clicked point, and
// flipped) leaves the kept side as it was, nothing past the plane and no
// face without area.  Without a plane shown the buttons change nothing and
// say why.

#include "DesktopScene.h"
#include "CCorvaneApp.h"
#include "CCorvaneView.h"
#include "CKernelCalls.h"
#include "CMainFrame.h"
#include "CMaskDlg.h"
#include "DesktopPicture.h"
#include "PlaneCutOracle.h"
#include "ScriptedDialogs.h"
#include "twScannedShape.h"

#include "twAnalyticPlane.h"
#include "twAnalyticSurfaceMgr.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPlane3d.h"
#include "twPlane3f.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>

// Named: a member of a file-local type is a warning in a batch.
namespace plane_display_test {

constexpr int kPatience = 120000;
constexpr int kImportCommand = 32839, kPlaneDisplayCommand = 32849;
constexpr int kPlaneDisplayTool = 0x6001;
constexpr int kStlFilter = 4, kVrdFilter = 2;
constexpr int kGridShown = 0x1014B;
constexpr int kFlagPlaneId = 0x27000, kActivePlane = 0x130000;

// The box (0,0,0)-(2,4,10), two triangles a side wound outwards.
bool WriteBox(const QString& path)
{
  const double lo[3] = {0, 0, 0}, hi[3] = {2, 4, 10};
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  QTextStream out(&file);
  out << "solid box\n";
  const auto corner = [&](int i) {
    return std::array<double, 3>{(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]};
  };
  // Each side as four corners counter-clockwise seen from outside.
  const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& s : sides)
    for (const auto& tri : {std::array<int, 3>{s[0], s[1], s[2]}, std::array<int, 3>{s[0], s[2], s[3]}}) {
      out << "facet normal 0 0 0\n outer loop\n";
      for (int k : tri) {
        const auto p = corner(k);
        out << "  vertex " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
      }
      out << " endloop\nendfacet\n";
    }
  out << "endsolid box\n";
  return out.status() == QTextStream::Ok;
}

twApp* App() { return twApi_GetApp(desktop_scene::kDesktopApp); }

// The highest y of the scene's meshes and their number of vertices.
double HighestY(int& vertices)
{
  double highest = -1e20;
  vertices = 0;
  desktop_scene::EachMesh([&](int, twTriMesh& mesh) {
    twPointSet* points = mesh.GetPointSetSlot(0);
    for (int v = 0; v < points->GetNumElements(); ++v)
      if (points->IsElementUsed(v)) {
        highest = std::max(highest, double(points->GetPoint(v)->y));
        ++vertices;
      }
  });
  return highest;
}

// Every mesh's faces where it is placed, and a number that moves whenever
// any of the meshes changes.
struct SceneFaces {
  std::map<int, std::vector<PlaneCutOracle::Corners>> faces;
  uint64_t serials = 0;
  size_t count = 0;
};

SceneFaces ReadFaces()
{
  SceneFaces scene;
  desktop_scene::EachMesh([&](int index, twTriMesh& mesh) {
    scene.faces[index] = PlaneCutOracle::PlacedFaces(&mesh);
    scene.count += scene.faces[index].size();
    scene.serials += mesh.GetChangeSerial();
  });
  return scene;
}

// What a cut with the plane, deleting its positive side, left on every
// mesh against the faces before; empty when every cut is clean.
QString CutFaults(const SceneFaces& before, const twPlane3f& plane)
{
  QString faults;
  desktop_scene::EachMesh([&](int index, twTriMesh& mesh) {
    const auto was = before.faces.find(index);
    if (was == before.faces.end())
      return;
    const std::string found = PlaneCutOracle::CleanCutFaults(&mesh, was->second, plane, 1, 1e-5);
    if (!found.empty())
      faults += QStringLiteral("mesh %1: %2\n").arg(index).arg(QString::fromStdString(found));
  });
  return faults;
}

std::set<int> SelectedMeshes()
{
  twApp* app = App();
  app->LockBlock();
  const std::list<int>* listed = desktop_scene::Surfaces()->GetSelectionList();
  std::set<int> selected = listed ? std::set<int>(listed->begin(), listed->end()) : std::set<int>();
  app->Unlock();
  return selected;
}

}  // namespace plane_display_test

class PlaneDisplayTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void PlaneDisplayCutsAndFlipsThePlaneAroundTheSelection();
  void CutsOnAScansFramesKeepTheKeptSide();
  void WithoutAPlaneTheButtonsChangeNothingAndSayWhy();

private:
  bool Until(const std::function<bool()>& done) { return QTest::qWaitFor(done, plane_display_test::kPatience); }

  // The main window on the real kernel, its view and the page's plane
  // buttons; the grid off.
  void Start();
  // The box imported from its file and the plane display entered; the
  // box's mesh index.
  int ImportTheBoxAndShowThePlaneDisplay();

  CMainFrame* frame_ = nullptr;
  CCorvaneView* view_ = nullptr;
  QPushButton* planeCut_ = nullptr;
  QPushButton* flipPlane_ = nullptr;

  ScriptedDialogs* dialogs_ = nullptr;
  std::unique_ptr<CKernelCalls> kernel_;
  std::unique_ptr<CCorvaneApp> app_;
};

void PlaneDisplayTest::init()
{
  dialogs_ = new ScriptedDialogs;
  kernel_ = std::make_unique<CKernelCalls>();
}

void PlaneDisplayTest::cleanup()
{
  if (app_)
    app_->Shutdown();
  app_.reset();
  kernel_.reset();
  delete dialogs_;
  dialogs_ = nullptr;
}

void PlaneDisplayTest::Start()
{
  using namespace plane_display_test;
  app_ = std::make_unique<CCorvaneApp>(*kernel_);
  app_->SetProgramFolder(TW_TEST_BIN_DIR);
  QVERIFY(app_->InitInstance(false, {}));
  frame_ = app_->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame_));
  auto* page = qobject_cast<CMaskDlg*>(app_->scanPage);
  QVERIFY(page);
  planeCut_ = page->findChild<QPushButton*>(QStringLiteral("1039"));
  flipPlane_ = page->findChild<QPushButton*>(QStringLiteral("1040"));
  QVERIFY(planeCut_ && flipPlane_);
  view_ = frame_->View();
  twApi_SetBooleanFlag(kGridShown, 0);
}

int PlaneDisplayTest::ImportTheBoxAndShowThePlaneDisplay()
{
  using namespace plane_display_test;
  int box = -1;
  const QString path = QDir(qEnvironmentVariable("CORVANE_TEST_SCRATCH")).filePath("box.stl");
  [&] {
    QVERIFY(WriteBox(path));
    dialogs_->files = {{true, path, kStlFilter}};
    QVERIFY(frame_->Action(kImportCommand));
    frame_->Action(kImportCommand)->trigger();
    QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));
    desktop_scene::EachMesh([&](int index, twTriMesh&) { box = index; });
    QVERIFY(box >= 0);
    QVERIFY(frame_->Action(kPlaneDisplayCommand));
    frame_->Action(kPlaneDisplayCommand)->trigger();
    QCOMPARE(twApi_GetCurrentToolID(), kPlaneDisplayTool);
    QVERIFY(Until([&] { return planeCut_->isEnabled() && flipPlane_->isEnabled(); }));
  }();
  return box;
}

void PlaneDisplayTest::PlaneDisplayCutsAndFlipsThePlaneAroundTheSelection()
{
  using namespace plane_display_test;
  Start();
  if (QTest::currentTestFailed())
    return;

  const int box = ImportTheBoxAndShowThePlaneDisplay();
  if (QTest::currentTestFailed())
    return;

  // A box drawn around the model selects it, and the plane comes to it:
  // XZ (the button's choice), on the box's top face.
  view_->Redraw();
  const double front[3] = {1, 2, 10};
  const QPoint onBox = DesktopPicture::Project(front).toPoint();
  QVERIFY(view_->rect().contains(onBox));
  QRectF around(DesktopPicture::Project(front), QSizeF(0, 0));
  for (int i = 0; i < 8; ++i) {
    const double corner[3] = {(i & 1) ? 2.0 : 0.0, (i & 2) ? 4.0 : 0.0, (i & 4) ? 10.0 : 0.0};
    const QPointF p = DesktopPicture::Project(corner);
    around = around.united(QRectF(p, QSizeF(1, 1)));
  }
  const QRect inside = view_->rect().adjusted(2, 2, -2, -2);
  const QRect band = around.toAlignedRect().adjusted(-10, -10, 10, 10).intersected(inside);
  QTest::mousePress(view_, Qt::LeftButton, {}, band.topLeft());
  for (int step = 1; step <= 4; ++step)
    QTest::mouseMove(view_, band.topLeft() + (band.bottomRight() - band.topLeft()) * step / 4);
  QTest::mouseRelease(view_, Qt::LeftButton, {}, band.bottomRight());
  QVERIFY(Until([&] { return twApi_IsTaskComplete() && SelectedMeshes() == std::set<int>{box}; }));
  twPlane3d plane;
  QVERIFY(Until([&] { return desktop_scene::ReadPlane(plane); }));
  QCOMPARE(App()->GetLongFlag(kFlagPlaneId), kActivePlane);
  QVERIFY2(std::abs(plane.normal.y - 1) < 1e-6, qPrintable(QString::number(plane.normal.y)));
  QVERIFY(std::abs(plane.origin.x - 1) < 1e-5 && std::abs(plane.origin.y - 4) < 1e-5 &&
          std::abs(plane.origin.z - 5) < 1e-5);

  // A double click on the face puts the plane through the point clicked,
  // along its normal: half way up the box.
  // As the window system delivers a double click: a click, then the
  // second press as a double-click event and its release.
  QTest::mouseClick(view_, Qt::LeftButton, {}, onBox);
  QTest::mouseDClick(view_, Qt::LeftButton, {}, onBox);
  QTest::mouseRelease(view_, Qt::LeftButton, {}, onBox);
  QVERIFY(Until([&] { return desktop_scene::ReadPlane(plane) && std::abs(plane.origin.y - 2) < 0.05; }));
  const double cutAt = plane.origin.y;

  int verticesBefore = 0;
  QCOMPARE(HighestY(verticesBefore), 4.0);
  QTest::mouseClick(planeCut_, Qt::LeftButton);
  int vertices = 0;
  QVERIFY(Until([&] { return twApi_IsTaskComplete() && std::abs(HighestY(vertices) - cutAt) < 1e-4; }));
  QVERIFY2(vertices > 0, "the lower side stays");

  const twPlane3d beforeFlip = plane;
  QTest::mouseClick(flipPlane_, Qt::LeftButton);
  QVERIFY(Until([&] { return desktop_scene::ReadPlane(plane) && plane.normal.y < -0.999; }));
  QVERIFY(std::abs(plane.origin.y - beforeFlip.origin.y) < 1e-9);
  QCOMPARE(twApi_GetCurrentToolID(), kPlaneDisplayTool);
}

void PlaneDisplayTest::CutsOnAScansFramesKeepTheKeptSide()
{
  using namespace plane_display_test;
  const twScannedShape& scan = twScannedShape::Get();
  QVERIFY2(scan.Ok(), scan.Error().c_str());
  Start();
  if (QTest::currentTestFailed())
    return;

  // The raw scan file: each frame a mesh of its own.
  dialogs_->files = {{true, QString::fromStdWString(scan.VrdPath().wstring()), kVrdFilter}};
  QVERIFY(frame_->Action(kImportCommand));
  frame_->Action(kImportCommand)->trigger();
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));
  QVERIFY(Until([&] { return twApi_IsTaskComplete() && ReadFaces().faces.size() == scan.Frames().size(); }));

  QVERIFY(frame_->Action(kPlaneDisplayCommand));
  frame_->Action(kPlaneDisplayCommand)->trigger();
  QCOMPARE(twApi_GetCurrentToolID(), kPlaneDisplayTool);
  QVERIFY(Until([&] { return planeCut_->isEnabled() && flipPlane_->isEnabled(); }));

  // A band drawn over the whole view selects every frame, and the plane
  // stands on the top of their box, facing up.
  view_->Redraw();
  const QRect inside = view_->rect().adjusted(2, 2, -2, -2);
  QTest::mousePress(view_, Qt::LeftButton, {}, inside.topLeft());
  for (int step = 1; step <= 4; ++step)
    QTest::mouseMove(view_, inside.topLeft() + (inside.bottomRight() - inside.topLeft()) * step / 4);
  QTest::mouseRelease(view_, Qt::LeftButton, {}, inside.bottomRight());
  QVERIFY(Until([&] { return twApi_IsTaskComplete() && SelectedMeshes().size() == scan.Frames().size(); }));
  twPlane3d plane;
  QVERIFY(Until([&] { return desktop_scene::ReadPlane(plane); }));
  int vertices = 0;
  const double top = HighestY(vertices);
  QVERIFY2(std::abs(plane.origin.y - top) < 1e-5 && plane.normal.y > 0.999999,
           qPrintable(QString("plane at %1, top %2").arg(plane.origin.y).arg(top)));

  // Each cut as the button runs it, waited for until every mesh was
  // rebuilt; the faces checked against those before.  The plane is read
  // just before the click, which takes it as it stands.  The first click
  // of a double click selects the frame_ under it, and the plane's
  // rectangle is fitted to that frame's box: the cut still reaches every
  // frame_, so the faces are held to a plane without edges.
  const auto cut = [&] {
    const SceneFaces before = ReadFaces();
    twPlane3f with;
    QVERIFY(desktop_scene::ReadPlane(with));
    with.umin = with.vmin = -1e30f;
    with.umax = with.vmax = 1e30f;
    QTest::mouseClick(planeCut_, Qt::LeftButton);
    QVERIFY(Until([&] { return twApi_IsTaskComplete() && ReadFaces().serials != before.serials; }));
    const QString faults = CutFaults(before, with);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
  };

  // Touching the top, facing up: nothing is above it.
  const size_t facesAtFirst = ReadFaces().count;
  cut();
  QCOMPARE(ReadFaces().count, facesAtFirst);

  // A double click on the front of the frames, half way up, puts the plane
  // through the clicked point; the cut takes what is above.
  const twScannedShape::Mesh& joined = scan.Joined();
  double low = 1e20;
  for (size_t v = 0; v < joined.VertexCount(); ++v)
    low = std::min(low, double(joined.positions[3 * v + 1]));
  const double middle = 0.5 * (low + top);
  const twVec3d eye = twVec3d(1, 0.6, 1);  // roughly where the view looks from
  size_t best = 0;
  double bestScore = -1e20;
  for (size_t v = 0; v < joined.VertexCount(); ++v) {
    const float* p = &joined.positions[3 * v];
    if (std::abs(p[1] - middle) > 0.1 * (top - low))
      continue;
    const double score = p[0] * eye.x + p[2] * eye.z;
    if (score > bestScore)
      bestScore = score, best = v;
  }
  const double onFrame[3] = {joined.positions[3 * best], joined.positions[3 * best + 1],
                             joined.positions[3 * best + 2]};
  view_->Redraw();
  const QPoint clicked = DesktopPicture::Project(onFrame).toPoint();
  QVERIFY(view_->rect().contains(clicked));
  QTest::mouseDClick(view_, Qt::LeftButton, {}, clicked);
  QVERIFY(Until([&] { return desktop_scene::ReadPlane(plane) && plane.origin.y < top - 0.2 * (top - low); }));
  cut();
  QVERIFY(ReadFaces().count > 0);

  // Flipped, the same plane now faces down: the cut takes everything
  // below it.
  QTest::mouseClick(flipPlane_, Qt::LeftButton);
  QVERIFY(Until([&] { return desktop_scene::ReadPlane(plane) && plane.normal.y < -0.999; }));
  cut();
}

// The plane display entered on a model nobody has clicked shows no plane.
// Plane cut, Flip plane and Plane cut again change nothing: not the
// model, not the picture (no half of it hidden behind a plane nobody
// placed), and no plane is made; each click says why in the status bar.
// A double click on the model then places the plane through the point, and
// the cut works as it always did; exporting the cut model as STL shows no
// warning about the plane, which is the tool's and not the model's.
void PlaneDisplayTest::WithoutAPlaneTheButtonsChangeNothingAndSayWhy()
{
  using namespace plane_display_test;
  constexpr int kExportCommand = 32836, kStlExportFilter = 2;
  Start();
  if (QTest::currentTestFailed())
    return;

  ImportTheBoxAndShowThePlaneDisplay();
  if (QTest::currentTestFailed())
    return;

  view_->Redraw();
  const QImage shown = DesktopPicture::Shown(*view_);
  const SceneFaces before = ReadFaces();
  twPlane3d plane;
  QVERIFY(!desktop_scene::ReadPlane(plane));
  for (QPushButton* button : {planeCut_, flipPlane_, planeCut_}) {
    frame_->statusBar()->clearMessage();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(Until([] { return twApi_IsTaskComplete() != 0; }));
    const QString said = frame_->statusBar()->currentMessage();
    QVERIFY2(said.contains(button->text()) && said.contains("no plane is shown") &&
                 said.contains("Click on the model to display the plane first"),
             qPrintable(said));
  }
  const SceneFaces after = ReadFaces();
  QCOMPARE(after.count, before.count);
  QCOMPARE(after.serials, before.serials);
  QVERIFY2(!desktop_scene::ReadPlane(plane), "a plane nobody placed was made");
  view_->Redraw();
  const QImage still = DesktopPicture::Shown(*view_);
  QVERIFY2(DesktopPicture::Changed(still, shown).isEmpty(), "the picture of the model changed");

  // A double click on the front of the box, half way up: the first click
  // selects the box and shows the plane on its top, the second puts the
  // plane through the point.  The cut takes what is above.
  const double front[3] = {1, 2, 10};
  const QPoint onBox = DesktopPicture::Project(front).toPoint();
  QVERIFY(view_->rect().contains(onBox));
  // As the window system delivers a double click: a click, then the
  // second press as a double-click event and its release.
  QTest::mouseClick(view_, Qt::LeftButton, {}, onBox);
  QTest::mouseDClick(view_, Qt::LeftButton, {}, onBox);
  QTest::mouseRelease(view_, Qt::LeftButton, {}, onBox);
  QVERIFY(Until([&] { return desktop_scene::ReadPlane(plane) && std::abs(plane.origin.y - 2) < 0.05; }));
  const double cutAt = plane.origin.y;
  QTest::mouseClick(planeCut_, Qt::LeftButton);
  int vertices = 0;
  QVERIFY(Until([&] { return twApi_IsTaskComplete() && std::abs(HighestY(vertices) - cutAt) < 1e-4; }));
  QVERIFY(vertices > 0);

  const QString exported = QDir(qEnvironmentVariable("CORVANE_TEST_SCRATCH")).filePath("cut.stl");
  dialogs_->files = {{true, exported, kStlExportFilter}};
  QVERIFY(app_->OnCommand(kExportCommand));
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));
  QFile file(exported);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QVERIFY(file.size() > 84);
}

QTEST_MAIN(PlaneDisplayTest)
#include "PlaneDisplayTest.moc"
