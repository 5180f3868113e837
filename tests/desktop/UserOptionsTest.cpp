// The stored scan choices and the "User Options" dialog, on a scanner record
// that keeps what it is given: loading at start, the dialog's immediate
// edits, OK, Cancel and Reset to Default, and what the profile holds after.
#include "CScanPreferences.h"
#include "CUserOptions.h"
#include "ScannerRecordDouble.h"

#include "twFileSystem.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

namespace {

// Opens the profile the code under test writes to; the tests below find the dialog's keys here.
// QSettings cannot be copied, so returning it by value relies on the object being built in place
// at the caller. Instances for one pair of names in a process see each other's changes at once, so
// a test can read a value right after the dialog stored it.
QSettings Profile() { return QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Corvane")); }

// Removes what this pair of names stores for the running user, not just the keys a test wrote, so
// the tests belong on a settings location of their own.
void ClearProfile()
{
  QSettings settings = Profile();
  settings.clear();
  settings.sync();
}

// Looks a control up by its object name, which in this dialog is a number written as text, and by
// its class: a control of another class counts as missing. qFatal ends the program, so callers use
// the result without a null check.
template <class Control>
Control* Find(QWidget& dialog, const char* id)
{
  auto* control = dialog.findChild<Control*>(QString::fromLatin1(id));
  if (!control)
    qFatal("no control %s", id);
  return control;
}

// Replaces the text of an edit as typing over its selected text does, one
// key at a time.
void Type(QLineEdit* edit, const QString& text)
{
  // The edit changes with each key, so a dialog that follows the typing sees the partial texts
  // too: "25" arrives as "2" and then as "25".
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

}  // namespace

// Qt Test runs the private slots as tests, except init, which it calls before them, and the slots
// ending in _data, which supply the rows for the slot of the same name. Results are read from the
// record double, from the dialog's controls or from the profile.
class UserOptionsTest : public QObject {
  Q_OBJECT

private slots:
  // Runs before each data row as well, so the keys one row stored cannot reach the next.
  void init() { ClearProfile(); }

  void AFirstStartLoadsTheDefaults()
  {
    ScannerRecordDouble record;
    // The return value is the unit selection. A missing key gives 0, which is inch; the test of
    // the stored unit gets 1 and 2 back the same way.
    QCOMPARE(CScanPreferences::LoadScanPreferences(record), 0);
    QCOMPARE(record.planes, 5);
    QVERIFY(record.keepScanFile);
    QVERIFY(record.deleteDumpedModel);
    QVERIFY(record.deleteFloater);
    QVERIFY(record.deleteBadFace);
    QCOMPARE(record.faceAngle, 75.0f);
    QCOMPARE(record.aspectRatio, 4.0f);
    QVERIFY(record.unitInch);
    // The dump goes to this user's scan folder, never to a shared one.
    QString folder = QString::fromWCharArray(record.filePath.c_str());
    QCOMPARE(folder, QString::fromStdString(twScanDumpFolder()));
    QVERIFY(folder.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    QCOMPARE(QString::fromWCharArray(record.baseName.c_str()), QStringLiteral("znvscan"));
    // The list is compared whole, so an extra, missing or reordered call fails. The first five
    // calls depend on the unit; the last one is sent even when the unit is unknown.
    QCOMPARE(record.calls, (QStringList{QStringLiteral("Long 26000 9"), QStringLiteral("Vec3f 60017 0 1 0"),
                                        QStringLiteral("Vec3f 60016 10 6 10"), QStringLiteral("Float 40029 16"),
                                        QStringLiteral("UnitInch 1"), QStringLiteral("Bool 10002 0")}));
  }

  void StoredChoicesReachTheRecord_data()
  {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Numbers that do not read as positive ones take their defaults.
    QTest::newRow("planes 12") << "NumOfPlanes" << "12" << "planes 12";
    QTest::newRow("planes 0") << "NumOfPlanes" << "0" << "planes 5";
    QTest::newRow("planes -3") << "NumOfPlanes" << "-3" << "planes 5";
    QTest::newRow("planes abc") << "NumOfPlanes" << "abc" << "planes 5";
    QTest::newRow("angle 30.5") << "FaceAngle" << "30.50" << "angle 30.5";
    QTest::newRow("angle abc") << "FaceAngle" << "abc" << "angle 75";
    QTest::newRow("angle -5") << "FaceAngle" << "-5.00" << "angle 75";
    QTest::newRow("ratio 0") << "AspectRatio" << "0.00" << "ratio 4";
    QTest::newRow("ratio 2.5") << "AspectRatio" << "2.50" << "ratio 2.5";
    // One key drives two fields of the record, and a number other than 0 counts as on, as the row
    // with 7 shows.
    QTest::newRow("dump off") << "DumpVRDFlag" << "0" << "dump 0 0";
    QTest::newRow("dump 7") << "DumpVRDFlag" << "7" << "dump 1 1";
    QTest::newRow("floater off") << "DeleteFloaterFlag" << "0" << "floater 0";
    QTest::newRow("bad face off") << "DeleteBadFaceFlag" << "0" << "badface 0";
  }
  void StoredChoicesReachTheRecord()
  {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    CScanPreferences::WriteProfileText(key, stored);
    ScannerRecordDouble record;
    CScanPreferences::LoadScanPreferences(record);
    QString got;
    // The first word of the expected text picks the field. Booleans are formatted as 1 or 0 and
    // floats in their shortest form, so 75.0 compares as "75".
    if (expected.startsWith(QLatin1String("planes")))
      got = QStringLiteral("planes %1").arg(record.planes);
    else if (expected.startsWith(QLatin1String("angle")))
      got = QStringLiteral("angle %1").arg(record.faceAngle);
    else if (expected.startsWith(QLatin1String("ratio")))
      got = QStringLiteral("ratio %1").arg(record.aspectRatio);
    else if (expected.startsWith(QLatin1String("dump")))
      got = QStringLiteral("dump %1 %2").arg(record.keepScanFile).arg(record.deleteDumpedModel);
    else if (expected.startsWith(QLatin1String("floater")))
      got = QStringLiteral("floater %1").arg(record.deleteFloater);
    else
      got = QStringLiteral("badface %1").arg(record.deleteBadFace);
    QCOMPARE(got, expected);
  }

  // The selection comes back as stored even when it names no known unit, but then the five calls
  // that depend on the unit are left out.
  void TheStoredUnitIsAppliedOnlyWhenKnown()
  {
    CScanPreferences::WriteProfileInt(QStringLiteral("UnitSelection"), 1);
    ScannerRecordDouble mm;
    QCOMPARE(CScanPreferences::LoadScanPreferences(mm), 1);
    QCOMPARE(mm.calls.mid(0, 5), (QStringList{QStringLiteral("Long 26000 3"), QStringLiteral("Vec3f 60017 0 25 0"),
                                              QStringLiteral("Vec3f 60016 250 150 250"),
                                              QStringLiteral("Float 40029 23"), QStringLiteral("UnitInch 0")}));
    CScanPreferences::WriteProfileInt(QStringLiteral("UnitSelection"), 2);
    ScannerRecordDouble other;
    QCOMPARE(CScanPreferences::LoadScanPreferences(other), 2);
    QCOMPARE(other.calls, QStringList{QStringLiteral("Bool 10002 0")});
  }

  // "Pitch" is read in the unit "UnitSelection" names, whichever run
  // stored it: the unit list converts it along when it changes the unit.
  void TheUnitListCarriesTheStoredPitchIntoItsUnit_data()
  {
    QTest::addColumn<QString>("unit");  // stored "UnitSelection", empty when missing
    QTest::addColumn<QString>("pitch");  // stored "Pitch", empty when missing
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("expected");  // "Pitch" afterwards, empty when missing
    // Changing the unit multiplies or divides by 25.4 and writes eight decimals: 0.016 inch
    // becomes 0.40640000 mm, and 0.5 mm becomes 0.5 / 25.4 = 0.01968504 inch.
    QTest::newRow("inch to mm") << "0" << "0.01600000" << 1 << "0.40640000";
    QTest::newRow("mm to inch") << "1" << "0.50000000" << 0 << "0.01968504";
    QTest::newRow("no unit stored is inch") << "" << "0.02000000" << 1 << "0.50800000";
    QTest::newRow("an unknown unit is inch") << "2" << "0.02000000" << 1 << "0.50800000";
    QTest::newRow("unknown unit to inch") << "2" << "0.02000000" << 0 << "0.02000000";
    // The stored text has one decimal, so a needless rewrite would show as 0.50000000.
    QTest::newRow("the same unit again") << "1" << "0.5" << 1 << "0.5";
    QTest::newRow("no pitch") << "0" << "" << 1 << "";
    QTest::newRow("no number") << "0" << "abc" << 1 << "abc";
    QTest::newRow("zero") << "1" << "0.00000000" << 0 << "0.00000000";
  }
  void TheUnitListCarriesTheStoredPitchIntoItsUnit()
  {
    QFETCH(QString, unit);
    QFETCH(QString, pitch);
    QFETCH(int, selected);
    QFETCH(QString, expected);
    // An empty column stands for a missing key, so nothing is written; an empty text stored
    // instead would be another case.
    if (!unit.isEmpty())
      CScanPreferences::WriteProfileText(QStringLiteral("UnitSelection"), unit);
    if (!pitch.isEmpty())
      CScanPreferences::WriteProfileText(QStringLiteral("Pitch"), pitch);
    CScanPreferences::WriteUnitSelection(selected);
    // The default of -1 matches no row's selection, so a key that was not written cannot pass.
    QCOMPARE(CScanPreferences::ProfileInt(QStringLiteral("UnitSelection"), -1), selected);
    QCOMPARE(CScanPreferences::ProfileText(QStringLiteral("Pitch")), expected);
    // A missing pitch and an empty one both read as an empty text above, so it takes this line to
    // notice a key made where there was none.
    QCOMPARE(Profile().contains("UserPreference/Pitch"), !expected.isEmpty());
  }

  // Turned to and fro, the stored text does not creep away from the
  // preview's pitch in its "%.8f" digits.
  void TheStoredPitchSurvivesTurnsOfTheUnitList()
  {
    CScanPreferences::WriteProfileText(QStringLiteral("Pitch"), QStringLiteral("0.01600000"));
    // One turn takes 0.01600000 to 0.40640000 and back. Rounding to eight decimals must land on
    // the same digits each time, or a small error would add up over the fifty turns.
    for (int turn = 0; turn < 50; ++turn) {
      CScanPreferences::WriteUnitSelection(1);
      CScanPreferences::WriteUnitSelection(0);
    }
    QCOMPARE(CScanPreferences::ProfileText(QStringLiteral("Pitch")), QStringLiteral("0.01600000"));
  }

  void OkWritesEachKeyInItsFormatAndItReadsBack()
  {
    ScannerRecordDouble record;
    record.planes = 5;
    record.heightPitch = record.widthPitch = 2.0f;
    record.deleteFloater = record.deleteBadFace = record.keepScanFile = true;
    CUserOptions dialog(record);
    dialog.show();
    // Comes first because it enables the controls used below; they are off when the dialog opens.
    Find<QCheckBox>(dialog, "1025")->click();
    Type(Find<QLineEdit>(dialog, "1027"), QStringLiteral("7"));
    Find<QCheckBox>(dialog, "1032")->setChecked(false);
    Find<QCheckBox>(dialog, "1012")->setChecked(false);
    Find<QLineEdit>(dialog, "1013")->setText(QStringLiteral("60.3"));
    Find<QLineEdit>(dialog, "1015")->setText(QStringLiteral("3"));
    QTest::mouseClick(Find<QPushButton>(dialog, "1"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    QSettings settings = Profile();
    QCOMPARE(settings.value("UserPreference/NumOfPlanes").toString(), QStringLiteral("7"));
    QCOMPARE(settings.value("UserPreference/DumpVRDFlag").toString(), QStringLiteral("0"));
    QCOMPARE(settings.value("UserPreference/DeleteFloaterFlag").toString(), QStringLiteral("1"));
    QCOMPARE(settings.value("UserPreference/DeleteBadFaceFlag").toString(), QStringLiteral("0"));
    // Decimals are stored with two places, so "60.3" becomes "60.30" and "3" becomes "3.00".
    QCOMPARE(settings.value("UserPreference/FaceAngle").toString(), QStringLiteral("60.30"));
    QCOMPARE(settings.value("UserPreference/AspectRatio").toString(), QStringLiteral("3.00"));

    // The times of the coarsest (10), finest (0.1) and kept pitch (2).
    QCOMPARE(dialog.m_fTimeMin, 10.0f);
    // The three times fit 100 divided by the pitch: 100 / 10 = 10, 100 / 0.1 = 1000 and 100 / 2 =
    // 50. The finest pitch therefore gives the largest time.
    QCOMPARE(dialog.m_fTimeMax, 1000.0f);
    QCOMPARE(dialog.m_fTimeCurrent, 50.0f);
    QCOMPARE(record.heightPitch, 2.0f);
    QCOMPARE(record.widthPitch, 2.0f);

    // A second record, filled from the profile alone, shows that what OK wrote reads back,
    // including the one dump key that clears two fields.
    ScannerRecordDouble next;
    CScanPreferences::LoadScanPreferences(next);
    QCOMPARE(next.planes, 7);
    QVERIFY(!next.keepScanFile);
    QVERIFY(!next.deleteDumpedModel);
    QVERIFY(next.deleteFloater);
    QVERIFY(!next.deleteBadFace);
    QCOMPARE(next.faceAngle, 60.3f);
    QCOMPARE(next.aspectRatio, 3.0f);
  }

  void EditsReachTheRecordAsTyped()
  {
    ScannerRecordDouble record;
    record.planes = 5;
    record.finest = 0.05f;
    record.heightPitch = record.widthPitch = 1.0f;
    CUserOptions dialog(record);
    dialog.show();
    auto* allowed = Find<QCheckBox>(dialog, "1025");
    // The controls that follow the box: off before the click, on after it.
    const char* pairs[] = {"1032", "1034", "1011", "1012", "1013", "1015", "1027", "1026", "1014", "1024"};
    for (const char* id : pairs)
      QVERIFY2(!Find<QWidget>(dialog, id)->isEnabled(), id);
    allowed->click();
    for (const char* id : pairs)
      QVERIFY2(Find<QWidget>(dialog, id)->isEnabled(), id);
    for (const char* id : {"1017", "1037", "1043"})
      QVERIFY2(Find<QWidget>(dialog, id)->isEnabled(), id);

    auto* planes = Find<QLineEdit>(dialog, "1027");
    // Planes are held between 1 and 20 while typing. "25" passes through 2 and ends at 20, and the
    // edit and the record both show the limited number.
    Type(planes, QStringLiteral("25"));
    QCOMPARE(planes->text(), QStringLiteral("20"));
    QCOMPARE(record.planes, 20);
    Type(planes, QStringLiteral("0"));
    QCOMPARE(planes->text(), QStringLiteral("1"));
    QCOMPARE(record.planes, 1);
    auto* spin = Find<QSpinBox>(dialog, "1026");
    spin->stepUp();
    QCOMPARE(record.planes, 2);
    QCOMPARE(planes->text(), QStringLiteral("2"));
    spin->stepDown();
    spin->stepDown();
    QCOMPARE(record.planes, 1);

    auto* width = Find<QLineEdit>(dialog, "1014");
    // The pitch is cut down to a multiple of the finest one, not rounded to the nearest: 0.23 /
    // 0.05 = 4.6, so four steps give 0.2 although 0.25 is closer.
    Type(width, QStringLiteral("0.23"));
    QCOMPARE(record.widthPitch, 0.2f);
    QCOMPARE(record.heightPitch, 1.0f);
    QTest::keyClick(width, Qt::Key_Return);
    QCOMPARE(width->text(), QStringLiteral("0.2"));
    // A typed multiple of the finest pitch stays itself.
    Type(width, QStringLiteral("0.2"));
    // A division can land just under a whole number; cutting 3.9999 to 3 would turn the typed 0.2
    // into 0.15.
    QCOMPARE(record.widthPitch, 0.2f);

    auto* height = Find<QLineEdit>(dialog, "1024");
    Type(height, QStringLiteral("0.5"));
    QCOMPARE(record.heightPitch, 0.5f);

    Type(Find<QLineEdit>(dialog, "1017"), QStringLiteral("/tmp/scans"));
    QCOMPARE(QString::fromWCharArray(record.filePath.c_str()), QStringLiteral("/tmp/scans"));
    Type(Find<QLineEdit>(dialog, "1043"), QStringLiteral("part"));
    QCOMPARE(QString::fromWCharArray(record.baseName.c_str()), QStringLiteral("part"));
  }

  void CancelGivesBackPlanesAndPitchesOnly()
  {
    ScannerRecordDouble record;
    record.planes = 6;
    record.heightPitch = 1.5f;
    record.widthPitch = 2.5f;
    // The record is filled before the dialog is built, because 6, 1.5 and 2.5 are what Cancel has
    // to give back.
    CUserOptions dialog(record);
    dialog.show();
    Find<QCheckBox>(dialog, "1025")->click();
    Type(Find<QLineEdit>(dialog, "1027"), QStringLiteral("9"));
    Type(Find<QLineEdit>(dialog, "1014"), QStringLiteral("4"));
    Type(Find<QLineEdit>(dialog, "1024"), QStringLiteral("3"));
    Type(Find<QLineEdit>(dialog, "1017"), QStringLiteral("/tmp/elsewhere"));
    // The edit has already changed the record, so the 6 expected below comes from Cancel undoing
    // it. The typed folder is not undone.
    QCOMPARE(record.planes, 9);
    QTest::mouseClick(Find<QPushButton>(dialog, "2"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(record.planes, 6);
    QCOMPARE(record.heightPitch, 1.5f);
    QCOMPARE(record.widthPitch, 2.5f);
    QCOMPARE(QString::fromWCharArray(record.filePath.c_str()), QStringLiteral("/tmp/elsewhere"));
    QVERIFY(!Profile().contains("UserPreference/NumOfPlanes"));
  }

  void ResetToDefaultTakesTheStoredPitchWhenThereIsOne()
  {
    ScannerRecordDouble record;
    record.planes = 9;
    record.heightPitch = record.widthPitch = 1.5f;
    record.faceAngle = 30.0f;
    record.filePath = L"/tmp/elsewhere";
    CUserOptions dialog(record);
    dialog.show();
    Find<QCheckBox>(dialog, "1025")->click();
    Find<QCheckBox>(dialog, "1011")->setChecked(false);
    QTest::mouseClick(Find<QPushButton>(dialog, "1034"), Qt::LeftButton);
    QCOMPARE(record.planes, 5);
    QCOMPARE(Find<QLineEdit>(dialog, "1027")->text(), QStringLiteral("5"));
    QVERIFY(Find<QCheckBox>(dialog, "1011")->isChecked());
    QCOMPARE(Find<QLineEdit>(dialog, "1013")->text(), QStringLiteral("75"));
    QCOMPARE(record.faceAngle, 30.0f);  // reaches the record with OK
    // No pitch is stored yet, so both edits keep 1.5.
    QCOMPARE(Find<QLineEdit>(dialog, "1014")->text(), QStringLiteral("1.5"));
    QCOMPARE(Find<QLineEdit>(dialog, "1024")->text(), QStringLiteral("1.5"));
    QCOMPARE(QString::fromWCharArray(record.filePath.c_str()), QString::fromStdString(twScanDumpFolder()));
    QCOMPARE(Find<QLineEdit>(dialog, "1017")->text(), QString::fromStdString(twScanDumpFolder()));
    QCOMPARE(Find<QLineEdit>(dialog, "1043")->text(), QStringLiteral("znvscan"));
    // OK has not been clicked: Reset stores these defaults itself, although the face angle in the
    // record stays at 30.
    QSettings settings = Profile();
    QCOMPARE(settings.value("UserPreference/NumOfPlanes").toString(), QStringLiteral("5"));
    QCOMPARE(settings.value("UserPreference/DumpVRDFlag").toString(), QStringLiteral("1"));
    QCOMPARE(settings.value("UserPreference/FaceAngle").toString(), QStringLiteral("75.00"));
    QCOMPARE(settings.value("UserPreference/AspectRatio").toString(), QStringLiteral("4.00"));

    // With a pitch stored, both edits take 0.5, but in the record just the width pitch changes at
    // once.
    CScanPreferences::WriteProfileText(QStringLiteral("Pitch"), QStringLiteral("0.50000000"));
    QTest::mouseClick(Find<QPushButton>(dialog, "1034"), Qt::LeftButton);
    QCOMPARE(record.widthPitch, 0.5f);
    QCOMPARE(record.heightPitch, 1.5f);  // set by OK
    QCOMPARE(Find<QLineEdit>(dialog, "1014")->text(), QStringLiteral("0.5"));
    QCOMPARE(Find<QLineEdit>(dialog, "1024")->text(), QStringLiteral("0.5"));
  }

  // A read that finds no key returns false and does not touch its output, so a caller can preset a
  // default there.
  void RegistryHelpersLeaveMissingValuesAlone()
  {
    uint8_t byte = 7;
    QVERIFY(!CScanPreferences::ReadByte(QStringLiteral("HardwareOpenGL"), byte));
    QCOMPARE(byte, uint8_t(7));
    QString text = QStringLiteral("kept");
    QVERIFY(!CScanPreferences::ReadString(QStringLiteral("Name"), text));
    QCOMPARE(text, QStringLiteral("kept"));
    CScanPreferences::WriteByte(QStringLiteral("HardwareOpenGL"), 1);
    // 70000 does not fit in 16 bits, where it would come back as 70000 - 65536 = 4464.
    CScanPreferences::WriteDword(QStringLiteral("Count"), 70000);
    CScanPreferences::WriteString(QStringLiteral("Name"), QStringLiteral("scan"));
    uint32_t word = 0;
    QVERIFY(CScanPreferences::ReadByte(QStringLiteral("HardwareOpenGL"), byte));
    QVERIFY(CScanPreferences::ReadDword(QStringLiteral("Count"), word));
    QVERIFY(CScanPreferences::ReadString(QStringLiteral("Name"), text));
    QCOMPARE(byte, uint8_t(1));
    QCOMPARE(word, 70000u);
    QCOMPARE(text, QStringLiteral("scan"));
    // These helpers use the group "Settings", apart from the scan choices under "UserPreference".
    QCOMPARE(Profile().value("Settings/HardwareOpenGL").toUInt(), 1u);
  }
};

QTEST_MAIN(UserOptionsTest)
#include "UserOptionsTest.moc"
