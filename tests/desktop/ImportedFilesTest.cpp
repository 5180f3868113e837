// Files imported and exported through the real main window, on the real
// kernel and file-format modules: a point cloud shows its points in the
// view the import fitted, and what the kernel and its modules say about a
// file (the notices {1, 56, ...}) reaches the user in one dialog per
// operation, naming the file, and standard error, whichever thread took
// the notices off the kernel's queue.
#include "CCorvaneApp.h"
#include "CCorvaneView.h"
#include "CKernelCalls.h"
#include "CKernelMessagePump.h"
#include "CMainFrame.h"
#include "DesktopPicture.h"
#include "ScriptedDialogs.h"
#include "StdoutText.h"

#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twFileNotices.h"
#include "twPointMgr.h"
#include "twPointSet.h"

#include <GL/gl.h>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr int kDesktopApp = 999;
constexpr int kImport = 32839, kExport = 32836;
constexpr int kScannerTool = 0x3012;
constexpr int kPointColour = 0x64000, kPointSize = 0x43106, kPointSetsShown = 0x10100, kGridShown = 0x1014B;

QString Scratch(const QString& name) { return QDir(qEnvironmentVariable("CORVANE_TEST_SCRATCH")).filePath(name); }

bool WriteText(const QString& path, const QByteArray& text)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// `count` points spread evenly over a sphere (a Fibonacci lattice), one
// "x y z" line each.
constexpr double kCentre[3] = {12, -7, 30};
constexpr double kRadius = 25;
QByteArray SphereLines(int count)
{
  QByteArray text;
  const double turn = std::numbers::pi * (3 - std::sqrt(5.0));
  for (int i = 0; i < count; ++i) {
    const double z = 1 - 2 * (i + 0.5) / count;
    const double r = std::sqrt(1 - z * z);
    const double p[3] = {kCentre[0] + kRadius * r * std::cos(turn * i), kCentre[1] + kRadius * r * std::sin(turn * i),
                         kCentre[2] + kRadius * z};
    text += QByteArray::number(p[0], 'f', 4) + ' ' + QByteArray::number(p[1], 'f', 4) + ' ' +
            QByteArray::number(p[2], 'f', 4) + '\n';
  }
  return text;
}

int Points()
{
  twPointMgr* points = twApi_GetApp(kDesktopApp)->GetDataBaseMgr()->GetPointMgr();
  int total = 0, index = 0;
  for (bool more = points->GetFirstObjectIndex(&index); more; more = points->GetNextObjectIndex(&index))
    if (twPointSet* set = points->GetPointSet(index))
      total += set->GetNumLiveElements();
  return total;
}

}  // namespace

// Named rather than file-local: the test object holds one, and a member of
// a file-local type is a warning wherever this file is compiled in a batch.
namespace imported_files_test {

// A notice as a module posts it, the path pooled by the application.
struct Posted {
  int number;
  QString path;
  twFileNotice::PartialRead read;
};

// The real kernel, with notices posted after an import or export returns,
// as a module that found something would have posted them.  With
// `pumpTakes`, the request returns only once the program's pump thread has
// taken them off the kernel's queue, so the operation decides on notices
// the other thread filed.
class NoticingKernel : public CKernelCalls {
public:
  std::vector<Posted> posts;
  bool pumpTakes = false;

  bool ImportFile(twImportExportData* record, int flag) override
  {
    const bool read = CKernelCalls::ImportFile(record, flag);
    PostAll();
    return read;
  }
  bool ExportFile(twImportExportData* record) override
  {
    const bool written = CKernelCalls::ExportFile(record);
    PostAll();
    return written;
  }
  twMsg GetMsg() override
  {
    ++taken_;
    return CKernelCalls::GetMsg();
  }

private:
  void PostAll()
  {
    twApp* app = twApi_GetApp(kDesktopApp);
    int64_t through = 0;
    {
      // The pump takes the kernel's messages in order under this lock:
      // once it has taken as many as are queued now, ours are among them.
      std::lock_guard<std::recursive_mutex> hold(theKernelMessageLock);
      for (const Posted& post : posts) {
        if (post.number == twFileNotice::kReadInPart) {
          twFileNotice::PostPartialRead(app, post.path.toStdWString(), post.read);
        } else if (post.number == twFileNotice::kFileIOMissing) {
          const twMsg missing = twMsg::Ints(twMsg::kNotice, twFileNotice::kCode, post.number);
          app->SendMsg(&missing);
        } else {
          twFileNotice::Post(app, post.number, post.path.toStdWString());
        }
      }
      through = taken_ + twApi_GetNumMsg();
    }
    posts.clear();
    // The pump's rounds come on their own; this waits for the one that
    // reaches our notices, however long that takes.
    while (pumpTakes && taken_ < through)
      std::this_thread::yield();
  }

  std::atomic<int64_t> taken_{0};
};

}  // namespace imported_files_test

class ImportedFilesTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void APointCloudShowsItsPointsInTheFittedView();
  void HostileFilesGiveOneDialogNamingTheFile();
  void NoticesInTheKernelsQueueDecideTheOperation();
  void NoticesThePumpTookDecideTheOperation();

private:
  // The program started on `kernel` as main() starts it, or an application
  // object without window and pump.
  void Start(CKernelCalls& kernel, bool window);
  // Runs the table of notices posted during operations.
  void CheckNoticeTable(imported_files_test::NoticingKernel& kernel);

  ScriptedDialogs* dialogs_ = nullptr;
  // Outlives the program, whose pump takes messages through it to the end.
  std::unique_ptr<imported_files_test::NoticingKernel> kernel_;
  std::unique_ptr<CCorvaneApp> app_;
};

void ImportedFilesTest::init()
{
  dialogs_ = new ScriptedDialogs;
  kernel_ = std::make_unique<imported_files_test::NoticingKernel>();
}

void ImportedFilesTest::cleanup()
{
  if (app_)
    app_->Shutdown();
  app_.reset();
  kernel_.reset();
  delete dialogs_;
  dialogs_ = nullptr;
}

void ImportedFilesTest::Start(CKernelCalls& kernel, bool window)
{
  app_ = std::make_unique<CCorvaneApp>(kernel);
  app_->SetProgramFolder(TW_TEST_BIN_DIR);
  if (!window) {
    twApi_SetUnicodePluginPath(L"" TW_TEST_BIN_DIR "/");
    QVERIFY(twApi_Initialize(kDesktopApp));
    return;
  }
  QVERIFY(app_->InitInstance(false, {}));
  QVERIFY(QTest::qWaitForWindowExposed(app_->MainFrame()));
}

void ImportedFilesTest::APointCloudShowsItsPointsInTheFittedView()
{
  Start(CKernelCalls::Real(), true);
  CCorvaneView* view = app_->MainFrame()->View();
  QVERIFY(view);
  // The floor grid's lines lie in front of part of the cloud: with it off
  // every point that is drawn can be seen.
  twApi_SetBooleanFlag(kGridShown, 0);
  view->Redraw();
  glFinish();
  const QImage empty = DesktopPicture::Shown(*view);

  const QString path = Scratch("sphere.xyz");
  QVERIFY(WriteText(path, SphereLines(2000)));
  dialogs_->files = {{true, path, 5}};
  QVERIFY(app_->OnCommand(kImport));
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join('\n')));
  QCOMPARE(Points(), 2000);
  // The tool the scan page chose at start-up is the one current after the
  // import: the cloud must show in its picture.
  QCOMPARE(twApi_GetCurrentToolID(), kScannerTool);
  QVERIFY(twApi_GetBooleanFlag(kPointSetsShown));
  QCOMPARE(twApi_GetFloatFlag(kPointSize), 1.0f);

  view->Redraw();
  glFinish();
  const QImage picture = DesktopPicture::Shown(*view);
  picture.save(Scratch("sphere.png"));
  // Where the fitted camera puts the sphere, from the matrices of the frame
  // just drawn: its centre inside the view, its outline within it.
  const QPointF centre = DesktopPicture::Project(kCentre);
  // The outline's radius: the farthest of the six axis points of the
  // sphere, whichever way the camera looks.
  double rimLength = 0;
  for (int axis = 0; axis < 3; ++axis)
    for (double side : {-kRadius, kRadius}) {
      double rim[3] = {kCentre[0], kCentre[1], kCentre[2]};
      rim[axis] += side;
      const QPointF shown = DesktopPicture::Project(rim);
      rimLength = std::max(rimLength, std::hypot(shown.x() - centre.x(), shown.y() - centre.y()));
    }
  QVERIFY2(picture.rect().contains(centre.toPoint()), qPrintable(QString("%1 %2").arg(centre.x()).arg(centre.y())));
  QVERIFY2(rimLength > 20, qPrintable(QString::number(rimLength)));

  // The points are drawn unlit in the plain colour (no normals, no colours
  // in the file); the pixels of that colour that were not there before lie
  // on the sphere's disc and fill it, not a corner of it.
  const QRgb colour = qRgb(int(std::lround(twApi_GetVec3fFlag(kPointColour, 0) * 255)),
                           int(std::lround(twApi_GetVec3fFlag(kPointColour, 1) * 255)),
                           int(std::lround(twApi_GetVec3fFlag(kPointColour, 2) * 255)));
  int onDisc = 0, offDisc = 0;
  QRect spread;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      if (!DesktopPicture::Near(picture.pixel(x, y), colour) || picture.pixel(x, y) == empty.pixel(x, y))
        continue;
      // The projection of a sphere is nearly a disc of the rim's distance.
      if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) <= rimLength * 1.15 + 2) {
        ++onDisc;
        spread |= QRect(x, y, 1, 1);
      } else {
        ++offDisc;
      }
    }
  // Points of the near and far side may fall on one pixel; most do not.
  QVERIFY2(onDisc >= 1000, qPrintable(QString("%1 point pixels").arg(onDisc)));
  QCOMPARE(offDisc, 0);
  QVERIFY2(spread.width() > rimLength && spread.height() > rimLength,
           qPrintable(QString("%1 x %2 of %3").arg(spread.width()).arg(spread.height()).arg(2 * rimLength)));
}

void ImportedFilesTest::HostileFilesGiveOneDialogNamingTheFile()
{
  Start(CKernelCalls::Real(), true);
  const QByteArray sphere = SphereLines(50);
  // An ASCII STL of two facets, the second with a corner at "nan".
  const QByteArray stl = "solid hostile\n"
                         "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 10 0 0\n  vertex 0 10 0\n"
                         " endloop\nendfacet\n"
                         "facet normal 0 0 1\n outer loop\n  vertex 0 0 5\n  vertex nan 0 5\n  vertex 0 10 5\n"
                         " endloop\nendfacet\n"
                         "endsolid hostile\n";
  struct Case {
    const char* name;
    QString file;
    QByteArray text;
    bool imported;
    QStringList told;  // besides the file's name
  };
  const Case cases[] = {
      {"nothing usable", "words.xyz", "no numbers here\nnor here\n", false, {"could not be imported", "not valid"}},
      {"a point at nan", "nan.xyz", sphere + "1 2 nan\n", true,
       {"was imported, but not all of it",
        "50 points loaded; 1 point dropped for a coordinate that is not a finite number."}},
      {"a facet at nan", "nan.stl", stl, true,
       {"was imported, but not all of it", "1 facet loaded; 1 facet dropped for a coordinate that is not a finite"}},
  };
  for (const Case& c : cases) {
    const QString path = Scratch(c.file);
    QVERIFY(WriteText(path, c.text));
    dialogs_->reports.clear();
    bool imported = false;
    const std::string err = CaptureStream(2, stderr, [&] { imported = app_->ImportPath(path); });
    QVERIFY2(imported == c.imported, c.name);
    QVERIFY2(dialogs_->reports.size() == 1, qPrintable(QString(c.name) + ": " + dialogs_->reports.join(" | ")));
    const QString report = dialogs_->reports[0];
    QVERIFY2(report.contains(path), qPrintable(report));
    for (const QString& words : c.told) {
      QVERIFY2(report.contains(words), qPrintable(QString(c.name) + ": " + report));
      QVERIFY2(QString::fromStdString(err).contains(words), qPrintable(QString(c.name) + ": " + err.c_str()));
    }
  }
}

void ImportedFilesTest::CheckNoticeTable(imported_files_test::NoticingKernel& kernel)
{
  const QString cloud = Scratch("cloud.xyz");
  QVERIFY(WriteText(cloud, SphereLines(40)));
  twFileNotice::PartialRead partial;
  partial.loaded = 1998;
  partial.nonFinite = 1;
  partial.malformed = 1;
  partial.promised = 2000;
  twFileNotice::PartialRead promisedMore;
  promisedMore.loaded = 1;
  promisedMore.promised = 3;
  const QString model = Scratch("model.twf");
  struct Case {
    const char* name;
    bool exporting;
    QString path;
    std::vector<imported_files_test::Posted> posts;
    bool succeeds;
    QStringList told;  // each line as shown, the headline first
  };
  const Case cases[] = {
      {"read in part",
       false,
       cloud,
       {{twFileNotice::kReadInPart, cloud, partial}},
       true,
       {"The file \"" + cloud + "\" was imported, but not all of it.",
        "Only part of the file was read: 1,998 points loaded; 1 point dropped for a coordinate that is not a finite "
        "number; 1 line skipped as unreadable; the file's header promised 2,000 points."}},
      {"a module found nothing usable after all",
       false,
       cloud,
       {{twFileNotice::kImportFailed, cloud, {}}},
       false,
       {"The file \"" + cloud + "\" could not be imported.", "Nothing in it could be used: the file is not valid."}},
      {"no module and another file",
       false,
       cloud,
       {{twFileNotice::kFileIOMissing, "", {}},
        {twFileNotice::kReadInPart, Scratch("part.stl"), promisedMore},
        {twFileNotice::kCannotOpen, Scratch("texture.png"), {}}},
       false,
       {"The file \"" + cloud + "\" could not be imported.", "No installed module reads this type of file.",
        "\"" + Scratch("part.stl") +
            "\": Only part of the file was read: 1 facet loaded; the file's header promised 3 facets.",
        "\"" + Scratch("texture.png") + "\": The file cannot be opened."}},
      {"an old file kept",
       true,
       model,
       {{twFileNotice::kWriteFailed, model, {}}},
       false,
       {"The model could not be exported to \"" + model + "\".",
        "The file cannot be written; any file already at that path is kept unchanged."}},
      {"a damaged model file", false, model, {{twFileNotice::kMalformed, model, {}}}, false,
       {"The file \"" + model + "\" could not be imported.",
        "The file is damaged: what came before the damage was read, nothing after it."}},
  };
  for (const Case& c : cases) {
    dialogs_->reports.clear();
    kernel.posts = c.posts;
    bool succeeded = false;
    const std::string err = CaptureStream(2, stderr, [&] {
      succeeded = c.exporting ? app_->ExportPath(c.path, 1) : app_->ImportPath(c.path);
    });
    QVERIFY2(succeeded == c.succeeds, c.name);
    QVERIFY2(dialogs_->reports.size() == 1, qPrintable(QString(c.name) + ": " + dialogs_->reports.join(" | ")));
    QVERIFY2(dialogs_->reports[0] == c.told.join('\n'), qPrintable(QString(c.name) + ": " + dialogs_->reports[0]));
    for (const QString& line : c.told)
      QVERIFY2(QString::fromStdString(err).contains("Corvane: " + line + "\n"),
               qPrintable(QString(c.name) + ": " + err.c_str()));
  }
  // A notice that arrives while no operation runs is no operation's: it
  // goes to standard error only, and the next operation is told nothing.
  dialogs_->reports.clear();
  bool imported = false;
  const std::string err = CaptureStream(2, stderr, [&] {
    twFileNotice::Post(twApi_GetApp(kDesktopApp), twFileNotice::kWriteFailed, Scratch("scan.vrd").toStdWString());
    imported = app_->ImportPath(cloud);
  });
  QVERIFY(imported);
  QVERIFY2(QString::fromStdString(err).contains(Scratch("scan.vrd") + "\": The file cannot be written"), err.c_str());
  QVERIFY2(dialogs_->reports.isEmpty(), qPrintable(dialogs_->reports.join(" | ")));
}

void ImportedFilesTest::NoticesInTheKernelsQueueDecideTheOperation()
{
  // No pump: every notice is still in the kernel's queue when the
  // operation decides.
  Start(*kernel_, false);
  CheckNoticeTable(*kernel_);
}

void ImportedFilesTest::NoticesThePumpTookDecideTheOperation()
{
  kernel_->pumpTakes = true;
  Start(*kernel_, true);
  CheckNoticeTable(*kernel_);
}

QTEST_MAIN(ImportedFilesTest)
#include "ImportedFilesTest.moc"
