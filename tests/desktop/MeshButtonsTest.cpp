// The scan page's mesh buttons through the real main window, on the real
// kernel and the mesh, selection and decimation modules: a closed sphere
// imported from a file, selected with the mesh selection tool by a box in
// the view, is halved by "Decimate Selected Mesh" and stays a closed,
// consistent surface that the view draws lit; the joined frames of a
// simulated scan, imported from their STL, are halved as soundly.

#include "DesktopScene.h"
#include "CCorvaneApp.h"
#include "CCorvaneView.h"
#include "CKernelCalls.h"
#include "CMainFrame.h"
#include "CMaskDlg.h"
#include "DesktopPicture.h"
#include "MeshTopologyChecker.h"
#include "ScriptedDialogs.h"
#include "StdoutText.h"
#include "twScannedShape.h"

#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMsg.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <GL/gl.h>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int kDesktopApp = 999;
// Long enough for any machine; every wait ends as soon as its condition
// holds.
constexpr int kPatience = 120000;
constexpr int kImportCommand = 32839, kMeshSelectionCommand = 32852;
constexpr int kMeshSelectionTool = 0x3000;
constexpr int kFaceBrushCommand = 32848, kFaceBrushTool = 0x3023;
// The face brush's sphere radius, in model units.
constexpr int kBrushRadiusFlag = 0x44002;
constexpr int kStlFilter = 4;
constexpr int kGridShown = 0x1014B;
// The decimation task's face-count notice: {1, 0xF00, count}.
constexpr uint16_t kFaceCountNotice = 0xF00;

constexpr double kCentre[3] = {-6, 14, 9};
constexpr double kRadius = 20;

QString Scratch(const QString& name) { return QDir(qEnvironmentVariable("CORVANE_TEST_SCRATCH")).filePath(name); }

// An icosahedron split four times onto the sphere: 5,120 faces wound
// outwards, each corner written identically wherever it recurs so that
// the import joins them into one closed mesh.
bool WriteSphere(const QString& path, int& faceCount)
{
  using Point = std::array<double, 3>;
  const double g = (1 + std::sqrt(5.0)) / 2;
  std::vector<Point> points = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                               {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
  std::vector<std::array<int, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                           {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                           {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                           {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  const auto onSphere = [](Point p) {
    const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    return Point{p[0] / length, p[1] / length, p[2] / length};
  };
  for (Point& p : points)
    p = onSphere(p);
  for (int split = 0; split < 4; ++split) {
    std::map<std::pair<int, int>, int> middles;
    const auto middle = [&](int a, int b) {
      const auto key = std::minmax(a, b);
      const auto found = middles.find(key);
      if (found != middles.end())
        return found->second;
      const Point& p = points[size_t(a)];
      const Point& q = points[size_t(b)];
      points.push_back(onSphere({p[0] + q[0], p[1] + q[1], p[2] + q[2]}));
      return middles[key] = int(points.size()) - 1;
    };
    std::vector<std::array<int, 3>> finer;
    for (const auto& [a, b, c] : faces) {
      const int ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
      finer.insert(finer.end(), {{a, ab, ca}, {b, bc, ab}, {c, ca, bc}, {ab, bc, ca}});
    }
    faces = std::move(finer);
  }

  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  QTextStream out(&file);
  out.setRealNumberPrecision(9);
  out << "solid sphere\n";
  for (const auto& face : faces) {
    Point corner[3];
    for (int k = 0; k < 3; ++k)
      for (int axis = 0; axis < 3; ++axis)
        corner[k][size_t(axis)] = kCentre[axis] + kRadius * points[size_t(face[size_t(k)])][size_t(axis)];
    const Point outward = onSphere({corner[0][0] + corner[1][0] + corner[2][0] - 3 * kCentre[0],
                                    corner[0][1] + corner[1][1] + corner[2][1] - 3 * kCentre[1],
                                    corner[0][2] + corner[1][2] + corner[2][2] - 3 * kCentre[2]});
    out << "facet normal " << outward[0] << ' ' << outward[1] << ' ' << outward[2] << "\n outer loop\n";
    for (const Point& p : corner)
      out << "  vertex " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    out << " endloop\nendfacet\n";
  }
  out << "endsolid sphere\n";
  faceCount = int(faces.size());
  return out.status() == QTextStream::Ok;
}

using desktop_scene::EachMesh;
using desktop_scene::Surfaces;

std::set<int> SelectedMeshes()
{
  twApp* app = twApi_GetApp(kDesktopApp);
  app->LockBlock();
  const std::list<int>* listed = Surfaces()->GetSelectionList();
  std::set<int> selected = listed ? std::set<int>(listed->begin(), listed->end()) : std::set<int>();
  app->Unlock();
  return selected;
}

// What the pixels of a disc of the picture hold: their grey levels, the
// ones that are not grey, and the dark ones: a face turned away from the
// light gets the ambient term alone (an inside-out sphere shows a flat
// grey of 76), far below the sphere's lit side within 0.9 of its rim.
struct Shades {
  std::set<int> greys;
  int coloured = 0;
  int dark = 0;
  int pixels = 0;
  QString Describe() const
  {
    return QStringLiteral("%1 pixels, %2 grey levels from %3 to %4, %5 coloured, %6 dark")
        .arg(pixels)
        .arg(greys.size())
        .arg(greys.empty() ? -1 : *greys.begin())
        .arg(greys.empty() ? -1 : *greys.rbegin())
        .arg(coloured)
        .arg(dark);
  }
};
bool IsGrey(QRgb pixel)
{
  return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) - std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) <=
         6;
}
bool InDisc(int x, int y, QPointF centre, double radius)
{
  return std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) <= radius;
}
Shades ReadDisc(const QImage& picture, QPointF centre, double radius)
{
  Shades shades;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      if (!InDisc(x, y, centre, radius))
        continue;
      const QRgb pixel = picture.pixel(x, y);
      ++shades.pixels;
      if (std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 110)
        ++shades.dark;
      if (IsGrey(pixel))
        shades.greys.insert(qGray(pixel));
      else
        ++shades.coloured;
    }
  return shades;
}

// The disc's pixels that are grey in both pictures and differ.
int ChangedGreys(const QImage& a, const QImage& b, QPointF centre, double radius)
{
  int changed = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (InDisc(x, y, centre, radius) && IsGrey(a.pixel(x, y)) && IsGrey(b.pixel(x, y)) &&
          std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 2)
        ++changed;
  return changed;
}

}  // namespace

// Named rather than file-local: the test object holds one, and a member of
// a file-local type is a warning wherever this file is compiled in a batch.
namespace mesh_buttons_test {

// The real kernel; the pump's thread keeps the face counts the decimation
// task posts, the last of which comes from the tool's finishing pass once
// the background run has been handed back.
class NoticeCountingKernel : public CKernelCalls {
public:
  std::atomic<int> faceCountNotices{0};
  std::atomic<int> lastFaceCount{-1};

  twMsg GetMsg() override
  {
    const twMsg message = CKernelCalls::GetMsg();
    if (message.msgClass == twMsg::kNotice && message.code == kFaceCountNotice) {
      lastFaceCount = message.GetInt(0);
      ++faceCountNotices;
    }
    return message;
  }
};

}  // namespace mesh_buttons_test

class MeshButtonsTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void DecimateHalvesTheSelectedSphereAndKeepsItLit();
  void DecimateHalvesAnImportedOpenScan();
  void FaceBrushButtonBrushesFacesOfTheSphere();

private:
  // Draws the view now and reads what the X server shows of it; the
  // sphere's outline in that frame comes back too.
  QImage Drawn(QPointF& centre, double& rim);
  bool Until(const std::function<bool()>& done) { return QTest::qWaitFor(done, kPatience); }

  ScriptedDialogs* dialogs_ = nullptr;
  // Outlives the program, whose pump takes messages through it to the end.
  std::unique_ptr<mesh_buttons_test::NoticeCountingKernel> kernel_;
  std::unique_ptr<CCorvaneApp> app_;
};

void MeshButtonsTest::init()
{
  dialogs_ = new ScriptedDialogs;
  kernel_ = std::make_unique<mesh_buttons_test::NoticeCountingKernel>();
}

void MeshButtonsTest::cleanup()
{
  if (app_)
    app_->Shutdown();
  app_.reset();
  kernel_.reset();
  delete dialogs_;
  dialogs_ = nullptr;
}

QImage MeshButtonsTest::Drawn(QPointF& centre, double& rim)
{
  CCorvaneView* view = app_->MainFrame()->View();
  view->Redraw();
  glFinish();
  const QImage picture = DesktopPicture::Shown(*view);
  // The outline's radius: the farthest of the six axis points of the
  // sphere, whichever way the camera looks.
  centre = DesktopPicture::Project(kCentre);
  rim = 0;
  for (int axis = 0; axis < 3; ++axis)
    for (double side : {-kRadius, kRadius}) {
      double p[3] = {kCentre[0], kCentre[1], kCentre[2]};
      p[axis] += side;
      const QPointF shown = DesktopPicture::Project(p);
      rim = std::max(rim, std::hypot(shown.x() - centre.x(), shown.y() - centre.y()));
    }
  return picture;
}

void MeshButtonsTest::DecimateHalvesTheSelectedSphereAndKeepsItLit()
{
  app_ = std::make_unique<CCorvaneApp>(*kernel_);
  app_->SetProgramFolder(TW_TEST_BIN_DIR);
  QVERIFY(app_->InitInstance(false, {}));
  CMainFrame* frame = app_->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  auto* page = qobject_cast<CMaskDlg*>(app_->scanPage);
  QVERIFY(page);
  auto* decimate = page->findChild<QPushButton*>(QStringLiteral("1038"));
  QVERIFY(decimate);
  CCorvaneView* view = frame->View();
  // The floor grid would cross the sphere's disc.
  twApi_SetBooleanFlag(kGridShown, 0);

  const QString path = Scratch("sphere.stl");
  int written = 0;
  QVERIFY(WriteSphere(path, written));
  QCOMPARE(written, 5120);
  dialogs_->files = {{true, path, kStlFilter}};
  QVERIFY(frame->Action(kImportCommand));
  frame->Action(kImportCommand)->trigger();
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));
  int sphere = -1, faces = 0;
  EachMesh([&](int index, twTriMesh& mesh) {
    sphere = index;
    faces += mesh.GetTriSet()->GetNumLiveElements();
    const auto sound = CheckTopology(mesh);
    QVERIFY2(sound, sound.message());
  });
  QVERIFY(sphere >= 0);
  QCOMPARE(faces, written);

  // Chosen as the toolbar button chooses it; the page enables the button
  // for that tool only.
  QVERIFY(frame->Action(kMeshSelectionCommand));
  frame->Action(kMeshSelectionCommand)->trigger();
  QCOMPARE(twApi_GetCurrentToolID(), kMeshSelectionTool);
  QVERIFY(Until([&] { return decimate->isEnabled(); }));

  QPointF centre;
  double rim = 0;
  const QImage before = Drawn(centre, rim);
  before.save(Scratch("before.png"));
  QVERIFY2(rim > 40 && QRectF(view->rect()).contains(centre),
           qPrintable(QString("%1 %2, %3").arg(centre.x()).arg(centre.y()).arg(rim)));
  const Shades imported = ReadDisc(before, centre, rim * 0.9);
  QVERIFY2(imported.greys.size() >= 8 && imported.coloured == 0 && imported.dark == 0,
           qPrintable(imported.Describe()));

  // A box over the sphere's outline, kept inside the view, selects it.
  const QRect inside = view->rect().adjusted(2, 2, -2, -2);
  const auto within = [&](QPointF p) {
    return QPoint(std::clamp(int(p.x()), inside.left(), inside.right()),
                  std::clamp(int(p.y()), inside.top(), inside.bottom()));
  };
  const QPoint from = within(centre - QPointF(rim * 1.2, rim * 1.2));
  const QPoint to = within(centre + QPointF(rim * 1.2, rim * 1.2));
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 4; ++step)
    QTest::mouseMove(view, from + (to - from) * step / 4);
  QTest::mouseRelease(view, Qt::LeftButton, {}, to);
  QVERIFY(Until([&] { return twApi_IsTaskComplete() && SelectedMeshes() == std::set<int>{sphere}; }));

  const int notices = kernel_->faceCountNotices;
  QTest::mouseClick(decimate, Qt::LeftButton);
  // Done once the tool's finishing pass has posted its count: the
  // background run is over and its result is in the meshes the view reads.
  QVERIFY(Until([&] { return twApi_IsTaskComplete() && kernel_->faceCountNotices >= notices + 2; }));
  int after = 0, meshes = 0;
  EachMesh([&](int, twTriMesh& mesh) {
    ++meshes;
    after += mesh.GetTriSet()->GetNumLiveElements();
    const auto sound = CheckTopology(mesh);
    QVERIFY2(sound, sound.message());
  });
  QCOMPARE(meshes, 1);
  QVERIFY2(after == written / 2 || after == written / 2 - 1, qPrintable(QString::number(after)));

  const QImage decimated = Drawn(centre, rim);
  decimated.save(Scratch("decimated.png"));
  // The coarser surface shades differently: the picture is of the new mesh.
  const int changed = ChangedGreys(before, decimated, centre, rim * 0.9);
  const Shades lit = ReadDisc(decimated, centre, rim * 0.9);
  // The selected mesh's corner marks are the only colour over it, a few
  // thin lines.
  QVERIFY2(lit.greys.size() >= 8 && lit.coloured * 100 < lit.pixels && lit.dark == 0 && changed > 0,
           qPrintable(lit.Describe() + QStringLiteral(", %1 changed").arg(changed)));
  qInfo("%d faces imported, %d after decimation; before: %s; after: %s, %d changed", written, after,
        qPrintable(imported.Describe()), qPrintable(lit.Describe()), changed);
}

// A scan as a user meets it: the joined frames of the shared scan (open,
// in many pieces, with rims) imported from their STL, selected by a box
// over the whole scan and halved by the page's Decimate; the halved mesh
// passes the topology checker and keeps no face with its corners on one
// line.
void MeshButtonsTest::DecimateHalvesAnImportedOpenScan()
{
  const twScannedShape& scan = twScannedShape::Get();
  QVERIFY2(scan.Ok(), scan.Error().c_str());
  const twScannedShape::Summary joined = twScannedShape::Summarize(scan.Joined());

  app_ = std::make_unique<CCorvaneApp>(*kernel_);
  app_->SetProgramFolder(TW_TEST_BIN_DIR);
  QVERIFY(app_->InitInstance(false, {}));
  CMainFrame* frame = app_->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  auto* page = qobject_cast<CMaskDlg*>(app_->scanPage);
  QVERIFY(page);
  auto* decimate = page->findChild<QPushButton*>(QStringLiteral("1038"));
  QVERIFY(decimate);
  CCorvaneView* view = frame->View();
  twApi_SetBooleanFlag(kGridShown, 0);

  dialogs_->files = {{true, QString::fromStdString(scan.JoinedStl().string()), kStlFilter}};
  frame->Action(kImportCommand)->trigger();
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));
  std::set<int> imported;
  int faces = 0;
  EachMesh([&](int index, twTriMesh& mesh) {
    imported.insert(index);
    faces += mesh.GetTriSet()->GetNumLiveElements();
    const auto sound = CheckTopology(mesh);
    QVERIFY2(sound, sound.message());
  });
  QCOMPARE(imported.size(), size_t(1));
  // The import joins equal corners, and drops the few faces that then
  // repeat a corner.
  QVERIFY2(faces <= int(joined.faces) && faces * 100 > int(joined.faces) * 99, qPrintable(QString::number(faces)));

  frame->Action(kMeshSelectionCommand)->trigger();
  QCOMPARE(twApi_GetCurrentToolID(), kMeshSelectionTool);
  QVERIFY(Until([&] { return decimate->isEnabled(); }));

  // A box round the scan's bounding box as the view shows it.
  view->Redraw();
  const std::vector<float>& p = scan.Joined().positions;
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  for (size_t i = 0; i < p.size(); ++i) {
    lo[i % 3] = std::min(lo[i % 3], double(p[i]));
    hi[i % 3] = std::max(hi[i % 3], double(p[i]));
  }
  QRectF shown;
  for (int corner = 0; corner < 8; ++corner) {
    const double c[3] = {corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2]};
    const QPointF at = DesktopPicture::Project(c);
    shown = shown.isNull() ? QRectF(at, QSizeF(1, 1)) : shown.united(QRectF(at, QSizeF(1, 1)));
  }
  QVERIFY2(QRectF(view->rect()).intersects(shown), qPrintable(QString("%1 %2 %3 %4")
                                                                   .arg(shown.left())
                                                                   .arg(shown.top())
                                                                   .arg(shown.right())
                                                                   .arg(shown.bottom())));
  const QRect inside = view->rect().adjusted(2, 2, -2, -2);
  const auto within = [&](QPointF q) {
    return QPoint(std::clamp(int(q.x()), inside.left(), inside.right()),
                  std::clamp(int(q.y()), inside.top(), inside.bottom()));
  };
  const QPoint from = within(shown.topLeft() - QPointF(10, 10));
  const QPoint to = within(shown.bottomRight() + QPointF(10, 10));
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 4; ++step)
    QTest::mouseMove(view, from + (to - from) * step / 4);
  QTest::mouseRelease(view, Qt::LeftButton, {}, to);
  QVERIFY(Until([&] { return twApi_IsTaskComplete() && SelectedMeshes() == imported; }));

  const int notices = kernel_->faceCountNotices;
  QTest::mouseClick(decimate, Qt::LeftButton);
  QVERIFY(Until([&] { return twApi_IsTaskComplete() && kernel_->faceCountNotices >= notices + 2; }));
  int after = 0, meshes = 0;
  twScannedShape::Mesh halved;
  EachMesh([&](int, twTriMesh& mesh) {
    ++meshes;
    after += mesh.GetTriSet()->GetNumLiveElements();
    const auto sound = CheckTopology(mesh);
    QVERIFY2(sound, sound.message());
    twPointSet* vertices = mesh.GetPointSetSlot(0);
    twTriSet* set = mesh.GetTriSet();
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      const twVec3f& q = *vertices->GetPoint(v);
      halved.positions.insert(halved.positions.end(), {q.x, q.y, q.z});
    }
    for (int f = 0; f < set->GetNumElements(); ++f)
      if (set->IsElementUsed(f)) {
        const int* t = set->GetFaceVertices(f);
        halved.faces.insert(halved.faces.end(), {t[0], t[1], t[2]});
      }
  });
  QCOMPARE(meshes, 1);
  QVERIFY2(after == faces / 2 || after == faces / 2 - 1, qPrintable(QString::number(after)));
  const twScannedShape::Summary result = twScannedShape::Summarize(halved);
  QCOMPARE(result.doubledFaces, size_t(0));
  QCOMPARE(result.overfullEdges, size_t(0));
  QCOMPARE(result.repeatedCornerFaces, size_t(0));
  QCOMPARE(result.zeroAreaFaces, size_t(0));
  QVERIFY(result.boundaryEdges < joined.boundaryEdges);
  // No face with its corners nearly on one line.
  double least = 1.0;
  for (size_t f = 0; f < halved.FaceCount(); ++f) {
    double c[3][3];
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a)
        c[k][a] = halved.positions[3 * size_t(halved.faces[3 * f + k]) + a];
    double e[3][3], sides = 0;
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a) {
        e[k][a] = c[(k + 1) % 3][a] - c[k][a];
        sides += e[k][a] * e[k][a];
      }
    const double n[3] = {e[0][1] * e[1][2] - e[0][2] * e[1][1], e[0][2] * e[1][0] - e[0][0] * e[1][2],
                         e[0][0] * e[1][1] - e[0][1] * e[1][0]};
    least = std::min(least, sides > 0 ? 3.4641016151377544 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / sides
                                      : 0.0);
  }
  QVERIFY2(least >= 1e-3, qPrintable(QString::number(least)));
  qInfo("scan of %zu faces, %zu pieces and %zu rim edges written, %d faces imported; %d faces, %zu pieces and %zu rim edges after "
        "Decimate, least compactness %.4f",
        joined.faces, joined.pieces, joined.boundaryEdges, faces, after, result.pieces, result.boundaryEdges, least);
}

// The face brush button chooses its tool, which a stroke over the sphere
// turns into selected faces, drawn in the selection's colour where the
// stroke went; the button's failure line is not printed.
void MeshButtonsTest::FaceBrushButtonBrushesFacesOfTheSphere()
{
  app_ = std::make_unique<CCorvaneApp>(*kernel_);
  app_->SetProgramFolder(TW_TEST_BIN_DIR);
  QVERIFY(app_->InitInstance(false, {}));
  CMainFrame* frame = app_->MainFrame();
  QVERIFY(QTest::qWaitForWindowExposed(frame));
  CCorvaneView* view = frame->View();
  twApi_SetBooleanFlag(kGridShown, 0);
  twApi_SetFloatFlag(kBrushRadiusFlag, static_cast<float>(kRadius * 0.2));

  const QString path = Scratch("sphere.stl");
  int written = 0;
  QVERIFY(WriteSphere(path, written));
  dialogs_->files = {{true, path, kStlFilter}};
  QVERIFY(frame->Action(kImportCommand));
  frame->Action(kImportCommand)->trigger();
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));

  QVERIFY(frame->Action(kFaceBrushCommand));
  const std::string printed = CaptureStdout([&] { frame->Action(kFaceBrushCommand)->trigger(); });
  QCOMPARE(twApi_GetCurrentToolID(), kFaceBrushTool);
  QVERIFY2(printed.find("eToolMeshFaceBrush") == std::string::npos, printed.c_str());

  QPointF centre;
  double rim = 0;
  const QImage before = Drawn(centre, rim);
  QVERIFY2(rim > 40 && QRectF(view->rect()).contains(centre),
           qPrintable(QString("%1 %2, %3").arg(centre.x()).arg(centre.y()).arg(rim)));
  QCOMPARE(ReadDisc(before, centre, rim * 0.9).coloured, 0);

  const QPoint from = (centre - QPointF(rim * 0.3, 0)).toPoint();
  const QPoint to = (centre + QPointF(rim * 0.3, 0)).toPoint();
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 6; ++step)
    QTest::mouseMove(view, from + (to - from) * step / 6);
  QTest::mouseRelease(view, Qt::LeftButton, {}, to);

  int selected = 0;
  QVERIFY(Until([&] {
    twApp* app = twApi_GetApp(kDesktopApp);
    app->LockBlock();
    selected = Surfaces()->CountSelectedFaces();
    app->Unlock();
    return selected > 0;
  }));
  QVERIFY2(selected < written / 4, qPrintable(QString::number(selected)));

  const QImage brushed = Drawn(centre, rim);
  brushed.save(Scratch("brushed.png"));
  // The stroke's band is coloured; the sphere's rim, away from it, is not.
  const Shades band = ReadDisc(brushed, centre, rim * 0.25);
  QVERIFY2(band.coloured * 4 > band.pixels, qPrintable(band.Describe()));
  const Shades top = ReadDisc(brushed, centre - QPointF(0, rim * 0.7), rim * 0.15);
  QVERIFY2(top.coloured == 0, qPrintable(top.Describe()));
  qInfo("%d of %d faces brushed; band: %s", selected, written, qPrintable(band.Describe()));
}

QTEST_MAIN(MeshButtonsTest)
#include "MeshButtonsTest.moc"
