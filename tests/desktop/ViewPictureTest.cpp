// The 3D view on the real kernel and modules, in a window of the virtual X
// server: an imported mesh shows where the fitted camera puts it, the
// navigation input and the view and display commands change what the X
// server shows.  Every picture is drawn on request through the view and
// read back from the X server; nothing waits on the view's timer.

#include "CCorvaneView.h"
#include "CKernelCalls.h"
#include "CPathRules.h"
#include "DesktopPicture.h"
#include "ScriptedDialogs.h"
#include "twApi.h"
#include "twImportExportData.h"
#include "twTaskApi.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <QApplication>
#include <QDir>
#include <QWheelEvent>
#include <QtTest>

#include <vector>

namespace {

constexpr int kWidth = 400, kHeight = 300;
constexpr int kGridShown = 0x1014B, kBackgroundMode = 0x20073, kBackgroundBottom = 0x60001,
              kBackgroundTop = 0x60002, kColourMode = 0x20071;

QRgb FlagColour(int id)
{
  const auto byte = [id](int c) { return static_cast<int>(std::lround(twApi_GetVec3fFlag(id, c) * 255)); };
  return qRgb(byte(0), byte(1), byte(2));
}

QString Scratch(const QString& name)
{
  return QDir(qEnvironmentVariable("CORVANE_TEST_SCRATCH", QDir::tempPath())).filePath(name);
}

}  // namespace

class ViewPictureTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase();
  void cleanupTestCase();
  void AnImportedMeshShowsOnTheKernelsBackground();
  void OrbitWheelAndAltDragMoveTheCamera();
  void TheEightViewButtonsFrameEightPictures();
  void DisplayModesChangeThePictureAndComeBack();
  void ScreenShotsHoldWhatTheViewShows();

private:
  // Draws the view now and reads what the X server shows of it.
  QImage Drawn()
  {
    view_->Redraw();
    glFinish();
    return DesktopPicture::Shown(*view_);
  }
  // Imports the fixture as the Import command does; every import ends by
  // fitting the cameras to the scene, which `frame` does again here for
  // the tests that are about something else.
  void ImportFixture(bool frame = true)
  {
    const QString path = Scratch("spiked.stl");
    QVERIFY(DesktopPicture::WriteSpikedBox(path));
    twImportExportData* record = twApi_GetImportData();
    QVERIFY(record);
    record->Reset();
    CPathRules::SetRecordPath(*record, path);
    // The import waits for its worker.
    QCOMPARE(twApi_ImportFile(record, 1), 1);
    QCOMPARE(twApi_IsTaskComplete(), 1);
    if (frame)
      QVERIFY(doFrameAllViews());
  }
  void Drag(Qt::MouseButton button, QPoint from, QPoint to)
  {
    QTest::mousePress(view_, button, {}, from);
    for (int step = 1; step <= 4; ++step)
      QTest::mouseMove(view_, from + (to - from) * step / 4);
    QTest::mouseRelease(view_, button, {}, to);
  }

  QWidget* window_ = nullptr;
  CCorvaneView* view_ = nullptr;
};

void ViewPictureTest::initTestCase()
{
  QVERIFY(twApi_SetUnicodePluginPath(L"" TW_TEST_BIN_DIR "/"));
  QVERIFY(twApi_Initialize(999));
  twApi_SetLongFlag(0x28003, 11);
  window_ = new QWidget;
  view_ = new CCorvaneView(CKernelCalls::Real(), window_);
  view_->setGeometry(0, 0, kWidth, kHeight);
  window_->resize(kWidth, kHeight);
  window_->show();
  QApplication::setActiveWindow(window_);
  // Frames drawn before the server maps the window are lost.
  QVERIFY(QTest::qWaitForWindowExposed(window_));
  QVERIFY(view_->OpenKernelDisplay(0, 0));
  view_->setFocus();
  // The floor grid reaches the corners; the background is what is
  // checked there.
  twApi_SetBooleanFlag(kGridShown, 0);
}

void ViewPictureTest::cleanupTestCase()
{
  delete window_;  // closes the display before its window goes
}

void ViewPictureTest::AnImportedMeshShowsOnTheKernelsBackground()
{
  const QImage empty = Drawn();
  QCOMPARE(empty.size(), QSize(kWidth, kHeight));
  ImportFixture(false);
  const QImage picture = Drawn();
  picture.save("/tmp/corvane-view-imported.png");

  // The kernel's own background, dark at the top and light at the bottom.
  QCOMPARE(twApi_GetLongFlag(kBackgroundMode), 1);
  const QRgb top = FlagColour(kBackgroundTop), bottom = FlagColour(kBackgroundBottom);
  for (QPoint corner : {QPoint(0, 0), QPoint(kWidth - 1, 0)})
    QVERIFY2(DesktopPicture::Near(picture.pixel(corner), top), qPrintable(QString::number(picture.pixel(corner), 16)));
  for (QPoint corner : {QPoint(0, kHeight - 1), QPoint(kWidth - 1, kHeight - 1)})
    QVERIFY2(DesktopPicture::Near(picture.pixel(corner), bottom),
             qPrintable(QString::number(picture.pixel(corner), 16)));

  // The mesh where the fitted camera projects its box centre and its
  // corners: each corner within a pixel of a mesh pixel.
  view_->Redraw();
  double centre[3];
  for (int k = 0; k < 3; ++k)
    centre[k] = (DesktopPicture::kBoxMin[k] + DesktopPicture::kBoxMax[k]) / 2;
  const QPointF middle = DesktopPicture::Project(centre);
  QVERIFY(QRectF(0, 0, kWidth, kHeight).contains(middle));
  QVERIFY(picture.pixel(middle.toPoint()) != empty.pixel(middle.toPoint()));
  for (int i = 0; i < 8; ++i) {
    double corner[3];
    DesktopPicture::BoxCorner(i, corner);
    const QPoint at = DesktopPicture::Project(corner).toPoint();
    bool mesh = false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const QPoint p = at + QPoint(dx, dy);
        mesh = mesh || (picture.valid(p) && picture.pixel(p) != empty.pixel(p));
      }
    QVERIFY2(mesh, qPrintable(QString("corner %1 at %2, %3").arg(i).arg(at.x()).arg(at.y())));
  }
  // Fitted: all of it inside the view, and not a speck.
  const QRect mesh = DesktopPicture::Changed(picture, empty);
  QVERIFY(QRect(1, 1, kWidth - 2, kHeight - 2).contains(mesh));
  QVERIFY(mesh.width() > kWidth / 3 || mesh.height() > kHeight / 3);
}

void ViewPictureTest::OrbitWheelAndAltDragMoveTheCamera()
{
  ImportFixture();
  view_->OnCommand(32774);
  QCOMPARE(twApi_GetCurrentToolID(), 0x1010);
  const QImage before = Drawn();
  Drag(Qt::LeftButton, {200, 150}, {260, 120});
  const QImage orbited = Drawn();
  QVERIFY(orbited != before);

  QWheelEvent wheel(QPointF(200, 150), view_->mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view_, &wheel);
  const QImage wheeled = Drawn();
  QVERIFY(wheeled != orbited);

  // Alt held: the kernel's camera tool takes the drag.
  view_->OnCommand(32771);
  Drag(Qt::LeftButton, {150, 150}, {210, 170});
  const QImage selecting = Drawn();
  QTest::keyPress(view_, Qt::Key_Alt);
  Drag(Qt::LeftButton, {150, 150}, {210, 170});
  QTest::keyRelease(view_, Qt::Key_Alt);
  const QImage altDragged = Drawn();
  QVERIFY(altDragged != selecting);
  altDragged.save("/tmp/corvane-view-alt-dragged.png");
}

void ViewPictureTest::TheEightViewButtonsFrameEightPictures()
{
  // Each view names itself and turns the axes in a corner: the mesh is
  // what differs from the same view of the empty scene.
  const int buttons[] = {32784, 32785, 32786, 32787, 32788, 32791, 32790, 32845};
  std::vector<QImage> empty;
  for (int id : buttons) {
    QVERIFY(view_->OnCommand(id));
    empty.push_back(Drawn());
  }
  ImportFixture();
  std::vector<QImage> pictures;
  for (int id : buttons) {
    QVERIFY(view_->OnCommand(id));
    const QImage picture = Drawn();
    picture.save(QString("/tmp/corvane-view-%1.png").arg(id));
    const QRect mesh = DesktopPicture::Changed(picture, empty[pictures.size()]);
    QVERIFY2(QRect(1, 1, kWidth - 2, kHeight - 2).contains(mesh), qPrintable(QString::number(id)));
    QVERIFY2(mesh.width() > kWidth / 3 || mesh.height() > kHeight / 3, qPrintable(QString::number(id)));
    pictures.push_back(picture);
  }
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j)
      QVERIFY2(pictures[i] != pictures[j], qPrintable(QString("%1 = %2").arg(buttons[i]).arg(buttons[j])));
}

void ViewPictureTest::DisplayModesChangeThePictureAndComeBack()
{
  ImportFixture();
  view_->OnCommand(32790);
  const int startColours = twApi_GetLongFlag(kColourMode);
  const QImage start = Drawn();
  for (int id : {32846, 32804, 32832}) {
    QVERIFY(view_->OnCommand(id));
    const QImage changed = Drawn();
    changed.save(QString("/tmp/corvane-view-mode-%1.png").arg(id));
    QVERIFY2(changed != start, qPrintable(QString::number(id)));
    QVERIFY(view_->OnCommand(id));
    QVERIFY2(Drawn() == start, qPrintable(QString::number(id)));
  }
  QCOMPARE(twApi_GetLongFlag(kColourMode), startColours);
}

void ViewPictureTest::ScreenShotsHoldWhatTheViewShows()
{
  ImportFixture();
  const QImage shown = Drawn();
  ScriptedDialogs dialogs;
  dialogs.files.push_back({true, Scratch("shot"), 1});
  dialogs.files.push_back({true, Scratch("shot"), 2});
  for (const char* name : {"shot.jpg", "shot.gif"}) {
    view_->OnCommand(32853);
    view_->Tick();
    QCoreApplication::sendPostedEvents(view_, QEvent::MetaCall);
    const QImage saved = QImage(Scratch(name)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved.size(), shown.size());
    // Both formats lose a little colour: the mean difference stays small,
    // and the mesh stands where it stood.
    qint64 difference = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QRgb a = shown.pixel(x, y), b = saved.pixel(x, y);
        difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
      }
    QVERIFY2(difference < 3 * 4 * qint64(kWidth) * kHeight, qPrintable(QString("%1: %2").arg(name).arg(difference)));
  }
  QVERIFY(dialogs.reports.isEmpty());
}

int main(int argc, char** argv)
{
  QApplication application(argc, argv);
  ViewPictureTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ViewPictureTest.moc"
