// File New, Import and Export of the application object on the real kernel
// and file-format modules: how an export names its file and moves the raw
// scan, models that come back equal, and bad input that is reported while
// the scene stays as it was.
#include "CCorvaneApp.h"
#include "CExportNaming.h"
#include "CKernelCalls.h"
#include "CPathRules.h"
#include "TetrahedronStl.h"
#include "ScriptedDialogs.h"

#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kModified = 0x10A00;
const char* const kSaveQuestion = "Do you want to save the current model?";

// CORVANE_TEST_SCRATCH must be set; without it the names would land in the root folder.
QString Scratch(const QString& name) { return QString(qgetenv("CORVANE_TEST_SCRATCH")) + "/" + name; }

// A QVERIFY that fails in a helper returns from the helper only: the failure is recorded, but the
// calling test runs on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A missing file reads the same as an empty one, so tests that need the difference ask
// QFile::exists as well.
QByteArray ReadFile(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A binary STL of a tetrahedron with no symmetry, so that any change of a
// vertex shows in the file written back.
void WriteTetrahedron(const QString& path) { WriteFile(path, TetrahedronStl()); }

// Tests that use the application object call this first. The plug-in path is set ahead of
// twApi_Initialize, and the long flag after it.
void StartKernel()
{
  std::fflush(stdout);
  // The wide empty literal makes the whole joined literal wide, including the narrow folder macro.
  twApi_SetUnicodePluginPath(L"" TW_TEST_BIN_DIR "/");
  QVERIFY(twApi_Initialize(999));
  // As the program sets it: TWF exports carry the meshes.
  twApi_SetLongFlag(0x28003, 11);
}

int Meshes() { return twApi_GetApp(999)->GetDataBaseMgr()->GetSurfaceMgr()->GetNumObjects(); }
bool Modified() { return twApi_GetBooleanFlag(kModified) != 0; }

}  // namespace

// There is no init() or cleanup(): each slot builds what it needs on its own stack, and the slots
// that need the kernel start it themselves. The scratch folder is shared between them, so inputs
// such as tetra.stl are written anew by each slot that imports them.
class FileCommandsTest : public QObject {
  Q_OBJECT
private slots:
  void ExportNamesByFilterAndTypedExtension();
  void RawScanFollowsOnlyASuccessfulExport();
  void ExportedModelsComeBackEqualAfterNew();
  void BadInputIsReportedAndNothingIsLost();
  void AFileNamedByTheExtensionIsReplacedOnlyAfterAsking();
  void DialogsOfferTheFiltersAndCancelDoesNothing();
  void NewKeepsTheModelWhenItsExportIsCancelled();
  void RawScanMovesAcrossFileSystems();
};

// Naming works on strings alone, so neither the kernel nor the /d folders are needed.
void FileCommandsTest::ExportNamesByFilterAndTypedExtension()
{
  struct Case {
    const char* name;
    QString chosen;
    int filter;
    bool known;
    QString path, base;
    int type;
    bool added;
  };
  // An extension counts only if it belongs to the chosen filter, whatever its case. "/d/model.stl"
  // under filter 1 therefore becomes "/d/model.stl.twf" with base "/d/model.stl", while
  // "/d/Part.STL" under filter 2 stays as typed with base "/d/Part". The file type is 4097 only
  // for point-cloud text whose extension was added; typed as "cloud.Xyz" it is 0.
  const Case cases[] = {
      {"twf typed bare", "/d/model", 1, true, "/d/model.twf", "/d/model", 0, true},
      {"twf typed", "/d/model.twf", 1, true, "/d/model.twf", "/d/model", 0, false},
      {"twf other extension", "/d/model.stl", 1, true, "/d/model.stl.twf", "/d/model.stl", 0, true},
      {"stl in capitals", "/d/Part.STL", 2, true, "/d/Part.STL", "/d/Part", 0, false},
      {"stl typed bare", "/d/part", 2, true, "/d/part.stl", "/d/part", 0, true},
      {"xyz typed bare", "/d/cloud", 3, true, "/d/cloud.xyz", "/d/cloud", 4097, true},
      {"xyz typed mixed case", "/d/cloud.Xyz", 3, true, "/d/cloud.Xyz", "/d/cloud", 0, false},
      {"dot in a folder only", "/d.v2/model", 1, true, "/d.v2/model.twf", "/d.v2/model", 0, true},
      {"no 3dm writer", "/d/model", 4, false, "", "", 0, false},
      {"no filter", "/d/model", 0, false, "", "", 0, false},
  };
  for (const Case& c : cases) {
    const CExportNaming::Target t = CExportNaming::Name(c.chosen, c.filter);
    QVERIFY2(t.known == c.known, c.name);
    // The remaining columns of an unknown filter are fillers and are not compared.
    if (!c.known)
      continue;
    QVERIFY2(t.path == c.path, qPrintable(QString(c.name) + ": " + t.path));
    QVERIFY2(t.base == c.base, qPrintable(QString(c.name) + ": " + t.base));
    QVERIFY2(t.fileType == c.type, c.name);
    QVERIFY2(t.extensionAdded == c.added, c.name);
    // Every export writes meshes; point-cloud text writes the point clouds too.
    QVERIFY2(t.asMesh && t.asPointCloud == (c.filter == 3), c.name);
  }
}

// The scan may move only when keeping is on, the export succeeded and no file has the target name.
// Each row but the first two breaks one of these conditions.
void FileCommandsTest::RawScanFollowsOnlyASuccessfulExport()
{
  StartKernel();
  ScriptedDialogs dialogs;
  CCorvaneApp app(CKernelCalls::Real());
  WriteTetrahedron(Scratch("tetra.stl"));
  QVERIFY(app.ImportPath(Scratch("tetra.stl")));
  const QString scan = Scratch("scan.vrd");
  // Tells the kernel which file is the raw scan; the exports below are not given its path.
  QVERIFY(doSetZnvDumpFileName(scan.toStdWString().c_str()));

  struct Case {
    const char* name;
    bool keep;
    QString chosen;
    int filter;
    const char* existingTarget;  // content of a file already at the target
    bool exported;
    QString scanGoesTo;  // empty: the scan stays
  };
  // The "out" folder has to exist for the good rows, and "no-such-folder" must never be created,
  // or the failing row would succeed.
  QVERIFY(QDir().mkpath(Scratch("out")));
  const Case cases[] = {
      {"kept, typed bare", true, Scratch("out/front"), 1, nullptr, true, Scratch("out/front.vrd")},
      {"kept, stl in capitals", true, Scratch("out/Side.STL"), 2, nullptr, true, Scratch("out/Side.vrd")},
      {"not kept", false, Scratch("out/back"), 1, nullptr, true, ""},
      {"export fails", true, Scratch("no-such-folder/top"), 2, nullptr, false, ""},
      {"target exists", true, Scratch("out/left"), 2, "someone else's scan", true, ""},
  };
  for (const Case& c : cases) {
    // Written again for each row, since a row that moves the scan leaves none for the next.
    WriteFile(scan, "raw scan");
    dialogs.reports.clear();
    QVERIFY(doSetZNVAutoSaveInOriginalFileFormat(c.keep));
    // The scan takes the base name of the export: "out/Side.STL" has base "out/Side", so the
    // target is "out/Side.vrd".
    const QString target = CExportNaming::Name(c.chosen, c.filter).base + ".vrd";
    if (c.existingTarget)
      WriteFile(target, c.existingTarget);
    QVERIFY2(app.ExportPath(c.chosen, c.filter) == c.exported, c.name);
    if (c.scanGoesTo.isEmpty()) {
      QVERIFY2(ReadFile(scan) == "raw scan", c.name);
      // Where nothing was at the target, the empty read shows that no stray copy was made;
      // otherwise the older content must still be there.
      QVERIFY2(ReadFile(target) == (c.existingTarget ? QByteArray(c.existingTarget) : QByteArray()), c.name);
    } else {
      QVERIFY2(!QFile::exists(scan), c.name);
      QVERIFY2(ReadFile(c.scanGoesTo) == "raw scan", c.name);
    }
    // A failed export and a kept target are told; the rest is silent.
    QVERIFY2(dialogs.reports.size() == ((!c.exported || c.existingTarget) ? 1 : 0), c.name);
    if (!c.exported)
      QVERIFY2(dialogs.reports[0].contains("cannot be written"), c.name);
  }
}

// Equality is judged on exported bytes: first.stl is the reference, and the model read back from
// either format must export to the same file.
void FileCommandsTest::ExportedModelsComeBackEqualAfterNew()
{
  StartKernel();
  ScriptedDialogs dialogs;
  CCorvaneApp app(CKernelCalls::Real());
  WriteTetrahedron(Scratch("tetra.stl"));
  QVERIFY(!Modified());
  QVERIFY(app.ImportPath(Scratch("tetra.stl")));
  QCOMPARE(Meshes(), 1);
  QVERIFY(Modified());
  QVERIFY(app.ExportPath(Scratch("first"), 2));
  QVERIFY(app.ExportPath(Scratch("model"), 1));
  const QByteArray first = ReadFile(Scratch("first.stl"));
  // A binary STL starts with an 80-byte header and a 4-byte facet count, so more than 84 bytes
  // means that facets were written.
  QVERIFY(first.size() > 84);

  for (const char* format : {"model.twf", "first.stl"}) {
    // The question is expected although the model was just exported: an export does not clear the
    // modified flag.
    dialogs.answers = {CUserDialogs::No};
    QVERIFY(app.OnCommand(57600));  // New
    QCOMPARE(dialogs.questions.size(), 1);
    // Taking the question off the list lets the next pass count from zero again.
    QCOMPARE(dialogs.questions.takeFirst(), QString(kSaveQuestion));
    QCOMPARE(Meshes(), 0);
    QVERIFY(!Modified());

    QVERIFY(app.ImportPath(Scratch(format)));
    QCOMPARE(Meshes(), 1);
    // With its extension typed, again.stl is replaced in the second pass without a question.
    QVERIFY(app.ExportPath(Scratch("again.stl"), 2));
    QVERIFY2(ReadFile(Scratch("again.stl")) == first, format);
  }
  QVERIFY(dialogs.reports.isEmpty());
}

void FileCommandsTest::BadInputIsReportedAndNothingIsLost()
{
  StartKernel();
  ScriptedDialogs dialogs;
  CCorvaneApp app(CKernelCalls::Real());
  WriteTetrahedron(Scratch("tetra.stl"));
  QVERIFY(app.ImportPath(Scratch("tetra.stl")));
  // An import sets the flag, so it is cleared by hand here; if it is set later, a failed import
  // has touched the scene's state.
  twApi_SetBooleanFlag(kModified, 0);

  // Too short for a binary STL, and no "solid ... facet" text.
  WriteFile(Scratch("garbage.stl"), "this is not a model\n");
  WriteFile(Scratch("notes.doc"), "not a model");
  QVERIFY(QDir().mkpath(Scratch("folder.stl")));
  const QString tooLong = Scratch(QString(1100, 'n') + ".stl");
  // Fewer than 1024 characters but more than 1024 UTF-16 units: the record
  // counts units.
  QString wideName;
  // This character lies above U+FFFF and takes two UTF-16 units, so 520 of them make 1040 units
  // but only 520 characters.
  for (int i = 0; i < 520; ++i)
    wideName += QString::fromUcs4(U"\U0001D49C", 1);
  const QString tooWide = Scratch(wideName + ".stl");
  // Guards the fixture itself: a very long scratch path would push the character count over the
  // limit too, and the row would no longer tell the two ways of counting apart.
  QVERIFY(tooWide.toUcs4().size() < CPathRules::kMaxPathUnits && tooWide.size() > CPathRules::kMaxPathUnits);
  struct Case {
    const char* name;
    QString path;
    const char* reason;
  };
  const Case imports[] = {
      {"garbage stl", Scratch("garbage.stl"), "not valid"},
      {"missing file", Scratch("missing.stl"), "cannot be read"},
      {"a folder", Scratch("folder.stl"), "cannot be read"},
      {"unknown extension", Scratch("notes.doc"), "type is not known"},
      {"path over 1024", tooLong, "longer than 1024"},
      {"path over 1024 units", tooWide, "longer than 1024"},
  };
  for (const Case& c : imports) {
    dialogs.reports.clear();
    QVERIFY2(!app.ImportPath(c.path), c.name);
    QVERIFY2(dialogs.reports.size() == 1, c.name);
    QVERIFY2(dialogs.reports[0].contains(c.path) && dialogs.reports[0].contains(c.reason),
             qPrintable(QString(c.name) + ": " + dialogs.reports.value(0)));
    QVERIFY2(Meshes() == 1, c.name);
    QVERIFY2(!Modified(), c.name);
  }

  // A plain file where the path needs a folder makes the export fail even though that part of the
  // path exists.
  WriteFile(Scratch("plain-file"), "a file, not a folder");
  const Case exports[] = {
      {"missing folder", Scratch("no-such-folder/model.stl"), "cannot be written"},
      {"a file as folder", Scratch("plain-file/model.stl"), "cannot be written"},
      {"path over 1024", tooLong, "longer than 1024"},
      {"path over 1024 units", tooWide, "longer than 1024"},
  };
  for (const Case& c : exports) {
    dialogs.reports.clear();
    QVERIFY2(!app.ExportPath(c.path, 2), c.name);
    QVERIFY2(dialogs.reports.size() == 1, c.name);
    QVERIFY2(dialogs.reports[0].contains(c.path) && dialogs.reports[0].contains(c.reason),
             qPrintable(QString(c.name) + ": " + dialogs.reports.value(0)));
    // A refused export must not leave an empty or partial file behind.
    QVERIFY2(!QFile::exists(c.path), c.name);
    QVERIFY2(Meshes() == 1, c.name);
  }
  // The longest path a request takes is still taken (in folders, as a file
  // name has at most 255 bytes).
  QString folder = Scratch("deep");
  // Each round adds 201 units, so the loop ends with 50 to 250 units left below the limit. After
  // the slash that leaves a file name of 49 to 249 characters, within the 255 bytes allowed.
  while (folder.size() < CPathRules::kMaxPathUnits - 250)
    folder += "/" + QString(200, 'd');
  QVERIFY(QDir().mkpath(folder));
  // The 5 stands for the slash and ".stl", so the path ends exactly on the limit.
  const QString fits = folder + "/" + QString(CPathRules::kMaxPathUnits - folder.size() - 5, 'f') + ".stl";
  QCOMPARE(int(fits.size()), CPathRules::kMaxPathUnits);
  dialogs.reports.clear();
  QVERIFY(app.ExportPath(fits, 2));
  QVERIFY(app.ImportPath(fits));
  // An import adds to the scene, so the tetrahedron now stands there twice.
  QCOMPARE(Meshes(), 2);
  QVERIFY(dialogs.reports.isEmpty());
}

void FileCommandsTest::AFileNamedByTheExtensionIsReplacedOnlyAfterAsking()
{
  StartKernel();
  ScriptedDialogs dialogs;
  CCorvaneApp app(CKernelCalls::Real());
  WriteTetrahedron(Scratch("tetra.stl"));
  QVERIFY(app.ImportPath(Scratch("tetra.stl")));
  const QString existing = Scratch("kept.stl");
  WriteFile(existing, "an older file");

  dialogs.answers = {CUserDialogs::No};
  // The name is typed bare, so the save dialog could not know that kept.stl would be hit; the
  // program has to ask. No makes the export return false.
  QVERIFY(!app.ExportPath(Scratch("kept"), 2));
  QCOMPARE(dialogs.questions.size(), 1);
  QVERIFY(dialogs.questions[0].contains(existing));
  QCOMPARE(ReadFile(existing), QByteArray("an older file"));

  dialogs.answers = {CUserDialogs::Yes};
  QVERIFY(app.ExportPath(Scratch("kept"), 2));
  QCOMPARE(dialogs.questions.size(), 2);
  QVERIFY(app.ExportPath(Scratch("reference.stl"), 2));
  // The same scene written to a fresh name gives the same bytes, so nothing of the older content
  // is left.
  QCOMPARE(ReadFile(existing), ReadFile(Scratch("reference.stl")));

  // Typed with its extension, the name was the dialog's to ask about.
  QVERIFY(app.ExportPath(existing, 2));
  QCOMPARE(dialogs.questions.size(), 2);
}

void FileCommandsTest::DialogsOfferTheFiltersAndCancelDoesNothing()
{
  StartKernel();
  ScriptedDialogs dialogs;
  CCorvaneApp app(CKernelCalls::Real());
  // With no file scripted the dialog counts as cancelled. OnCommand still returns true, so its
  // result alone does not show that a model was read or written.
  QVERIFY(app.OnCommand(32839));  // Import, cancelled
  QVERIFY(app.OnCommand(32836));  // Export, cancelled
  QCOMPARE(dialogs.openFilters, QStringList{"TWF Files (*.twf)|*.twf|VRD Files (*.vrd)|*.vrd|VRP Files (*.vrp)|*.vrp|"
                                            "STL Files (*.stl)|*.stl|Point Cloud Files (*.xyz)|*.xyz||"});
  QCOMPARE(dialogs.saveFilters,
           QStringList{"TWF Files (*.twf)|*.twf|STL Files (*.stl)|*.stl|Point Cloud Files (*.xyz)|*.xyz||"});
  QCOMPARE(Meshes(), 0);
  QVERIFY(dialogs.reports.isEmpty());

  WriteTetrahedron(Scratch("tetra.stl"));
  // Filter numbers count from 1 in each dialog's own list: STL is 4 here but 2 when exporting, and
  // point-cloud text is 3 in the export below but 5 when importing.
  dialogs.files = {{true, Scratch("tetra.stl"), 4}};
  QVERIFY(app.OnCommand(32839));
  QCOMPARE(Meshes(), 1);
  dialogs.files = {{true, Scratch("points"), 3}};
  QVERIFY(app.OnCommand(32836));
  QVERIFY(QFile::exists(Scratch("points.xyz")));
  QVERIFY(dialogs.reports.isEmpty());
}

// PromptSaveAndClear returns true only when the scene may go. The steps build on each other: the
// model must survive the first two calls for the third to have something to save.
void FileCommandsTest::NewKeepsTheModelWhenItsExportIsCancelled()
{
  StartKernel();
  ScriptedDialogs dialogs;
  CCorvaneApp app(CKernelCalls::Real());
  WriteTetrahedron(Scratch("tetra.stl"));
  QVERIFY(app.ImportPath(Scratch("tetra.stl")));

  // Yes, then the export dialog cancelled: the model stays.
  dialogs.answers = {CUserDialogs::Yes};
  // No file is scripted, which cancels the export dialog that follows the Yes.
  QVERIFY(!app.PromptSaveAndClear());
  QCOMPARE(Meshes(), 1);
  QVERIFY(Modified());
  // Yes, then an export that fails: the model stays too.
  dialogs.answers = {CUserDialogs::Yes};
  dialogs.files = {{true, Scratch("no-such-folder/model"), 2}};
  QVERIFY(!app.PromptSaveAndClear());
  QCOMPARE(Meshes(), 1);
  // Yes and an export that succeeds: written, then cleared.
  dialogs.answers = {CUserDialogs::Yes};
  dialogs.files = {{true, Scratch("saved"), 2}};
  QVERIFY(app.PromptSaveAndClear());
  QVERIFY(QFile::exists(Scratch("saved.stl")));
  QCOMPARE(Meshes(), 0);
  // Unmodified: no question.
  const qsizetype asked = dialogs.questions.size();
  // The clear before this left the scene unmodified, so the call succeeds without an answer being
  // scripted.
  QVERIFY(app.PromptSaveAndClear());
  QCOMPARE(dialogs.questions.size(), asked);
}

// A plain rename fails between file systems, so this checks that the scan still arrives whole and
// leaves its old place. It calls the move directly and needs no kernel.
void FileCommandsTest::RawScanMovesAcrossFileSystems()
{
  // Memory-backed /dev/shm is another file system than the scratch folder.
  QTemporaryDir elsewhere("/dev/shm/corvane-scan-XXXXXX");
  // Where /dev/shm is missing or is the same file system as the scratch folder, the test would
  // prove nothing, so it is skipped.
  if (!elsewhere.isValid() || QStorageInfo(elsewhere.path()) == QStorageInfo(Scratch("")))
    QSKIP("no second file system at hand");
  const QString scan = elsewhere.filePath("scan.vrd");
  WriteFile(scan, "raw scan");

  WriteFile(Scratch("taken.vrd"), "another scan");
  // The target is given without its extension: "taken" stands for taken.vrd. A refused move leaves
  // both files as they were.
  QCOMPARE(CExportNaming::MoveRawScan(true, scan, Scratch("taken")), CExportNaming::Move::TargetExists);
  QCOMPARE(ReadFile(scan), QByteArray("raw scan"));
  QCOMPARE(ReadFile(Scratch("taken.vrd")), QByteArray("another scan"));

  QCOMPARE(CExportNaming::MoveRawScan(true, scan, Scratch("model")), CExportNaming::Move::Moved);
  QVERIFY(!QFile::exists(scan));
  QCOMPARE(ReadFile(Scratch("model.vrd")), QByteArray("raw scan"));
  // By now the scan is gone and model.vrd exists, so this also fixes the order of the checks: a
  // missing scan is reported ahead of a taken target.
  QCOMPARE(CExportNaming::MoveRawScan(true, scan, Scratch("model")), CExportNaming::Move::NoScanFile);
}

QTEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
