// The real main window on the real kernel and modules: a point cloud
// imported from point text goes out through every filter of File Export,
// or the user is told why it cannot; and the window manager's close of a
// window whose model is modified asks what File Exit asks, with its
// outcomes.
#include "CCorvaneApp.h"
#include "CKernelCalls.h"
#include "CMainFrame.h"
#include "TetrahedronStl.h"
#include "CloudPoints.h"
#include "ScriptedDialogs.h"

#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <X11/Xlib.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kDesktopApp = 999;
constexpr int kNew = 57600, kImport = 32839, kExport = 32836;
constexpr int kModified = 0x10A00;
const char* const kSaveQuestion = "Do you want to save the current model?";

QString Scratch(const QString& name) { return QDir(qEnvironmentVariable("CORVANE_TEST_SCRATCH")).filePath(name); }

bool WriteFile(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A scan-like sheet of `count` points from a fixed seed, "x y z" lines.
QByteArray GeneratedCloud(int count)
{
  std::mt19937 random(5);
  std::uniform_real_distribution<double> across(-40.0, 40.0);
  QByteArray text;
  for (int i = 0; i < count; ++i) {
    const double x = across(random), y = across(random), z = 6.0 * std::sin(x / 9.0) + 0.01 * y;
    text += QByteArray::number(x, 'f', 4) + ' ' + QByteArray::number(y, 'f', 4) + ' ' + QByteArray::number(z, 'f', 4) +
            '\n';
  }
  return text;
}

// The points of the scene's point clouds, in order.
std::vector<twVec3f> CloudPoints()
{
  return ::CloudPoints(*twApi_GetApp(kDesktopApp)->GetDataBaseMgr()->GetPointMgr());
}

// Equal up to what "%f" keeps of a float.
bool SamePoints(const std::vector<twVec3f>& a, const std::vector<twVec3f>& b)
{
  if (a.size() != b.size())
    return false;
  auto near = [](float p, float q) { return std::fabs(p - q) <= 5e-7f + std::fabs(p) * 1.2e-7f; };
  for (size_t i = 0; i < a.size(); ++i)
    if (!near(a[i].x, b[i].x) || !near(a[i].y, b[i].y) || !near(a[i].z, b[i].z))
      return false;
  return true;
}

int Meshes() { return twApi_GetApp(kDesktopApp)->GetDataBaseMgr()->GetSurfaceMgr()->GetNumObjects(); }

bool LayoutSaved()
{
  QSettings settings("Tarnwick", "Corvane");
  return settings.contains("CommandBars") || settings.contains("NormalLayout");
}

// What the window manager sends when the user clicks the close button.
void CloseAsTheWindowManager(QWidget& window)
{
  Display* display = XOpenDisplay(nullptr);
  QVERIFY(display);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = Window(window.winId());
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, Window(window.winId()), False, NoEventMask, &event);
  XCloseDisplay(display);
}

// The program's own question box in place of the scripted answer: the
// user answers it with the keyboard and the mouse.
class RealQuestions : public ScriptedDialogs {
public:
  Answer AskYesNo(QWidget* parent, const QString& question) override
  {
    questions << question;
    return CUserDialogs::AskYesNo(parent, question);
  }
};

// Acts on the question box once it is up (it runs modally inside the
// command that asks).
void WhenAsked(const std::function<void(QMessageBox&)>& act)
{
  auto* watch = new QTimer;
  watch->setInterval(10);
  QObject::connect(watch, &QTimer::timeout, [watch, act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
      return;
    watch->stop();
    watch->deleteLater();
    act(*box);
  });
  watch->start();
}

}  // namespace

class ExportAndCloseTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void ACloudGoesOutByEveryFilterOrTheUserIsTold();
  void TheWindowManagersCloseAsksAsFileExit();
  void EscapeNeitherSavesNorDiscards();

private:
  ScriptedDialogs* dialogs_ = nullptr;
  std::unique_ptr<CCorvaneApp> app_;
};

void ExportAndCloseTest::init()
{
  dialogs_ = new ScriptedDialogs;
  app_ = std::make_unique<CCorvaneApp>(CKernelCalls::Real());
  app_->SetProgramFolder(TW_TEST_BIN_DIR);
  QVERIFY(app_->InitInstance(false, {}));
  QVERIFY(QTest::qWaitForWindowExposed(app_->MainFrame()));
}

void ExportAndCloseTest::cleanup()
{
  app_->Shutdown();
  app_.reset();
  delete dialogs_;
  dialogs_ = nullptr;
}

void ExportAndCloseTest::ACloudGoesOutByEveryFilterOrTheUserIsTold()
{
  const QString source = Scratch("scan-points.xyz");
  QVERIFY(WriteFile(source, GeneratedCloud(3000)));
  dialogs_->files = {{true, source, 5}};
  QVERIFY(app_->OnCommand(kImport));
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));
  const std::vector<twVec3f> imported = CloudPoints();
  QCOMPARE(int(imported.size()), 3000);
  QCOMPARE(Meshes(), 0);

  struct Case {
    const char* name;
    int filter;
    const char* file;
    bool written;
    const char* told;  // in the report when not written
  };
  const Case cases[] = {
      {"model file", 1, "cloud.twf", true, nullptr},
      {"point-cloud text", 3, "cloud.xyz", true, nullptr},
      {"STL", 2, "cloud.stl", false, "cannot hold the point cloud"},
  };
  const QByteArray old = "the user's older file";
  for (const Case& c : cases) {
    const QString path = Scratch(c.file);
    QVERIFY2(WriteFile(path, old), c.name);
    dialogs_->reports.clear();
    dialogs_->files = {{true, path, c.filter}};
    QVERIFY2(app_->OnCommand(kExport), c.name);
    if (!c.written) {
      QVERIFY2(dialogs_->reports.size() == 1, c.name);
      const QString report = dialogs_->reports[0];
      QVERIFY2(report.contains(path) && report.contains("could not be exported") && report.contains(c.told),
               qPrintable(report));
      QVERIFY2(ReadFile(path) == old, c.name);
      QVERIFY2(SamePoints(CloudPoints(), imported), c.name);
      continue;
    }
    QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));
    QVERIFY2(ReadFile(path) != old, c.name);
    // Back after New: the same points.
    dialogs_->answers = {CUserDialogs::No};
    QVERIFY2(app_->OnCommand(kNew), c.name);
    QVERIFY2(CloudPoints().empty(), c.name);
    dialogs_->files = {{true, path, c.filter == 1 ? 1 : 5}};
    QVERIFY2(app_->OnCommand(kImport), c.name);
    QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));
    QVERIFY2(SamePoints(CloudPoints(), imported), c.name);
  }

  // A mesh beside the cloud: STL writes the mesh and tells that the cloud
  // is not in the file.
  QVERIFY(WriteFile(Scratch("tetra.stl"), TetrahedronStl()));
  QVERIFY(app_->ImportPath(Scratch("tetra.stl")));
  dialogs_->reports.clear();
  dialogs_->files = {{true, Scratch("both.stl"), 2}};
  QVERIFY(app_->OnCommand(kExport));
  QCOMPARE(ReadFile(Scratch("both.stl")).size(), 84 + 4 * 50);
  QCOMPARE(dialogs_->reports.size(), 1);
  QVERIFY2(dialogs_->reports[0].contains("with a warning") &&
               dialogs_->reports[0].contains("does not hold the point cloud"),
           qPrintable(dialogs_->reports[0]));
}

void ExportAndCloseTest::TheWindowManagersCloseAsksAsFileExit()
{
  CMainFrame* frame = app_->MainFrame();
  QVERIFY(WriteFile(Scratch("tetra.stl"), TetrahedronStl()));
  QVERIFY(app_->ImportPath(Scratch("tetra.stl")));
  QCOMPARE(Meshes(), 1);
  QVERIFY(twApi_GetBooleanFlag(kModified));

  // Each close is handled once the window system has delivered it: the
  // question is asked, or the window goes.
  auto closeAndWait = [&](qsizetype askedBefore) {
    CloseAsTheWindowManager(*frame);
    while (dialogs_->questions.size() == askedBefore && frame->isVisible())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  };

  struct Case {
    const char* name;
    CUserDialogs::Answer answer;
    std::deque<ScriptedDialogs::FileChoice> files;
    bool closes;
  };
  const Case cases[] = {
      {"Yes, export dialog cancelled", CUserDialogs::Yes, {{false, "", 1}}, false},
      {"Yes, export fails", CUserDialogs::Yes, {{true, Scratch("no-such-folder/model"), 2}}, false},
      {"No", CUserDialogs::No, {}, true},
  };
  for (const Case& c : cases) {
    const qsizetype asked = dialogs_->questions.size();
    dialogs_->answers = {c.answer};
    dialogs_->files = c.files;
    dialogs_->reports.clear();
    closeAndWait(asked);
    QVERIFY2(dialogs_->questions.size() == asked + 1, c.name);
    QVERIFY2(dialogs_->questions.last() == kSaveQuestion, c.name);
    QVERIFY2(dialogs_->files.empty(), c.name);
    QVERIFY2(frame->isVisible() == !c.closes, c.name);
    // The model stays as it was, still modified, until the program goes.
    QVERIFY2(Meshes() == 1 && twApi_GetBooleanFlag(kModified), c.name);
    // Only a close that happens stores the layout, as the close box does.
    QVERIFY2(LayoutSaved() == c.closes, c.name);
  }
}

// "Do you want to save the current model?" is answered by Yes or No only:
// Escape and closing the box leave it up, with the model and the window
// as they were, after File New and after the window manager's close alike.
// No then goes on as it always did.
void ExportAndCloseTest::EscapeNeitherSavesNorDiscards()
{
  RealQuestions user;
  CMainFrame* frame = app_->MainFrame();
  QVERIFY(WriteFile(Scratch("tetra.stl"), TetrahedronStl()));
  struct Seen {
    QString text;
    bool afterEscape = false, afterClose = false, modelKept = false;
  };
  const auto backOutThenNo = [frame](Seen& seen) {
    WhenAsked([&seen, frame](QMessageBox& box) {
      seen.text = box.text();
      QTest::keyClick(&box, Qt::Key_Escape);
      seen.afterEscape = box.isVisible();
      box.close();
      seen.afterClose = box.isVisible();
      seen.modelKept = Meshes() == 1 && twApi_GetBooleanFlag(kModified) && frame->isVisible();
      if (QAbstractButton* no = box.button(QMessageBox::No))
        QTest::mouseClick(no, Qt::LeftButton);
    });
  };

  QVERIFY(app_->ImportPath(Scratch("tetra.stl")));
  QCOMPARE(Meshes(), 1);
  Seen onNew;
  backOutThenNo(onNew);
  QVERIFY(app_->OnCommand(kNew));
  QCOMPARE(onNew.text, QString(kSaveQuestion));
  QVERIFY2(onNew.afterEscape, "Escape answered the question");
  QVERIFY2(onNew.afterClose, "closing the box answered the question");
  QVERIFY(onNew.modelKept);
  QCOMPARE(Meshes(), 0);

  QVERIFY(app_->ImportPath(Scratch("tetra.stl")));
  QCOMPARE(Meshes(), 1);
  Seen onClose;
  backOutThenNo(onClose);
  CloseAsTheWindowManager(*frame);
  QVERIFY(QTest::qWaitFor([&] { return !frame->isVisible(); }, 60000));
  QCOMPARE(onClose.text, QString(kSaveQuestion));
  QVERIFY2(onClose.afterEscape, "Escape answered the question");
  QVERIFY2(onClose.afterClose, "closing the box answered the question");
  QVERIFY(onClose.modelKept);
}

QTEST_MAIN(ExportAndCloseTest)
#include "ExportAndCloseTest.moc"
