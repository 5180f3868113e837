/*
 * Lets the operator edit scan and clean-up settings, held in three places: the controls, the
 * public members and the scanner record behind kernel_. ReadControls carries the controls into the
 * members and ShowMembers carries them back, while the slots pass planes, pitches, path and base
 * name on to the record as they change. The record may answer with another pitch than it was
 * given, and that answer is what the members keep. The clean-up values typed or ticked here reach
 * the record only in accept, which also writes the profile and works out the scan times.
 */
#include "CUserOptions.h"

#include "CDialogControls.h"
#include "CFolderDialog.h"
#include "CKernelCalls.h"
#include "CScanPreferences.h"
#include "CUserDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

// Limits both what can be typed into the path and base name edits and what ShowMembers puts there.
constexpr int kMaxText = 1024;

// A null pointer becomes an empty string. Other text must end in a zero, as no length is passed;
// the characters are copied, so the result does not depend on the source buffer afterwards.
QString FromWide(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

}  // namespace

// The controls must exist before OpenFromRecord, which ends by writing to them through ShowMembers
// and ApplyChangeAllowed.
CUserOptions::CUserOptions(CKernelCalls& kernel, QWidget* parent) : QDialog(parent), kernel_(kernel)
{
  setWindowTitle(QStringLiteral("User Options"));
  BuildControls();
  m_bDumpFile = kernel_.KeepScanFile();
  // OpenFromRecord shows the clean-up values but does not fetch them, so they have to be in the
  // members before it runs.
  m_bDeleteFloater = kernel_.GetZnvDeleteFloater();
  m_bDeleteBadFace = kernel_.GetZnvDeleteBadFace();
  m_fFaceAngle = kernel_.GetZnvFaceAngle();
  m_fAspectRatio = kernel_.GetZnvAspectRatio();
  OpenFromRecord();
}

// Widgets are created without a parent here; the layouts hand them to the group boxes and the
// dialog, which then own and delete them.
void CUserOptions::BuildControls()
{
  changeAllowed_ = Named(new QCheckBox(QStringLiteral("Change Allowed")), "1025");
  dumpFile_ = Named(new QCheckBox(QStringLiteral("Dump Vrd File")), "1032");
  filePath_ = Named(new QLineEdit, "1017");
  baseName_ = Named(new QLineEdit, "1043");
  planes_ = Named(new QLineEdit, "1027");
  planesSpin_ = Named(new QSpinBox, "1026");
  widthPitch_ = Named(new QLineEdit, "1014");
  heightPitch_ = Named(new QLineEdit, "1024");
  deleteFloater_ = Named(new QCheckBox(QStringLiteral("Delete Floater")), "1011");
  deleteBadFace_ = Named(new QCheckBox(QStringLiteral("Delete Bad Face")), "1012");
  faceAngle_ = Named(new QLineEdit, "1013");
  aspectRatio_ = Named(new QLineEdit, "1015");
  reset_ = Named(new QPushButton(QStringLiteral("Reset to Default")), "1034");
  select_ = Named(new QPushButton(QStringLiteral("Select ...")), "1037");
  auto* ok = Named(new QPushButton(QStringLiteral("OK")), "1");
  auto* cancel = Named(new QPushButton(QStringLiteral("Cancel")), "2");
  ok->setDefault(true);

  filePath_->setMaxLength(kMaxText);
  baseName_->setMaxLength(kMaxText);
  // The spin shows only its arrows; each press is one step, read as the
  // change of its value and put back to 0.
  planesSpin_->setRange(-1, 1);
  planesSpin_->setValue(0);
  planesSpin_->setFixedWidth(planesSpin_->sizeHint().height());

  auto* scan = new QGroupBox(QStringLiteral("Scan Parameters"));
  auto* scanGrid = new QGridLayout(scan);
  scanGrid->addWidget(dumpFile_, 0, 0, 1, 2);
  scanGrid->addWidget(reset_, 0, 2);
  scanGrid->addWidget(new QLabel(QStringLiteral("File Path ")), 1, 0);
  scanGrid->addWidget(filePath_, 1, 1);
  scanGrid->addWidget(select_, 1, 2);
  scanGrid->addWidget(new QLabel(QStringLiteral("File Base Name ")), 2, 0);
  scanGrid->addWidget(baseName_, 2, 1);
  scanGrid->addWidget(new QLabel(QStringLiteral("Num Plane ")), 3, 0);
  auto* planesRow = new QHBoxLayout;
  planesRow->addWidget(planes_);
  planesRow->addWidget(planesSpin_);
  scanGrid->addLayout(planesRow, 3, 1);
  scanGrid->addWidget(new QLabel(QStringLiteral("Width Pitch ")), 4, 0);
  scanGrid->addWidget(widthPitch_, 4, 1);
  scanGrid->addWidget(new QLabel(QStringLiteral("Height Pitch ")), 5, 0);
  scanGrid->addWidget(heightPitch_, 5, 1);

  auto* cleanUp = new QGroupBox(QStringLiteral("Auto Delete "));
  auto* cleanGrid = new QGridLayout(cleanUp);
  cleanGrid->addWidget(deleteFloater_, 0, 0);
  cleanGrid->addWidget(deleteBadFace_, 0, 1);
  cleanGrid->addWidget(new QLabel(QStringLiteral("Face Angle ")), 1, 0);
  cleanGrid->addWidget(faceAngle_, 1, 1);
  cleanGrid->addWidget(new QLabel(QStringLiteral(" deg.")), 1, 2);
  cleanGrid->addWidget(new QLabel(QStringLiteral("Aspect Ratio ")), 2, 0);
  cleanGrid->addWidget(aspectRatio_, 2, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(changeAllowed_);
  layout->addWidget(scan);
  layout->addWidget(cleanUp);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, &CUserOptions::accept);
  connect(cancel, &QPushButton::clicked, this, &CUserOptions::reject);
  // The check box slots listen to clicked, which setChecked does not emit, so ShowMembers can set
  // the boxes without running them.
  connect(changeAllowed_, &QCheckBox::clicked, this, [this] {
    ReadControls();
    ApplyChangeAllowed();
  });
  connect(dumpFile_, &QCheckBox::clicked, this, [this] { ReadControls(); });
  // textEdited reports only the user's typing. With textChanged, the setText calls in ShowMembers
  // would run these slots again.
  connect(planes_, &QLineEdit::textEdited, this, &CUserOptions::OnPlanesEdited);
  connect(planesSpin_, &QSpinBox::valueChanged, this, &CUserOptions::OnPlanesSpin);
  connect(widthPitch_, &QLineEdit::textEdited, this, &CUserOptions::OnWidthPitchEdited);
  // The pitch slots leave the text alone while it is being typed; only when editing finishes is it
  // replaced by the value the record answered with.
  connect(widthPitch_, &QLineEdit::editingFinished, this, &CUserOptions::ShowMembers);
  connect(heightPitch_, &QLineEdit::textEdited, this, &CUserOptions::OnHeightPitchEdited);
  connect(heightPitch_, &QLineEdit::editingFinished, this, &CUserOptions::ShowMembers);
  connect(filePath_, &QLineEdit::textEdited, this, [this] {
    ReadControls();
    // The wide string is a temporary, so its pointer is valid only until this call returns.
    kernel_.SetZnvFilePath(m_strFilePath.toStdWString().c_str());
  });
  connect(baseName_, &QLineEdit::textEdited, this, [this] {
    ReadControls();
    kernel_.SetZnvFileBaseFileName(m_strBaseName.toStdWString().c_str());
  });
  connect(select_, &QPushButton::clicked, this, &CUserOptions::OnSelectFolder);
  connect(reset_, &QPushButton::clicked, this, &CUserOptions::OnResetToDefault);
}

// Each opening starts locked, with Change Allowed off. Planes and pitches are stored twice: in the
// members, which follow the edits, and in the saved fields, which stay untouched for reject.
void CUserOptions::OpenFromRecord()
{
  m_bChangeAllowed = false;
  m_bDumpFile = kernel_.KeepScanFile();
  m_nPlanes = savedPlanes_ = kernel_.GetZnvNumOfPlane();
  m_fWidthPitch = savedWidthPitch_ = kernel_.GetZnvWidthPitch();
  m_fHeightPitch = savedHeightPitch_ = kernel_.GetZnvHeightPitch();
  m_strFilePath = FromWide(kernel_.GetZnvFilePath());
  m_strBaseName = FromWide(kernel_.GetZnvFileBaseFileName());
  ShowMembers();
  ApplyChangeAllowed();
}

// Rewrites every control from the members, so a slot that has changed a member calls this last.
// Text not yet taken over by ReadControls is overwritten.
void CUserOptions::ShowMembers()
{
  changeAllowed_->setChecked(m_bChangeAllowed);
  dumpFile_->setChecked(m_bDumpFile);
  filePath_->setText(m_strFilePath.left(kMaxText));
  baseName_->setText(m_strBaseName.left(kMaxText));
  planes_->setText(QString::number(m_nPlanes));
  widthPitch_->setText(Number(m_fWidthPitch));
  heightPitch_->setText(Number(m_fHeightPitch));
  deleteFloater_->setChecked(m_bDeleteFloater);
  deleteBadFace_->setChecked(m_bDeleteBadFace);
  faceAngle_->setText(Number(m_fFaceAngle));
  aspectRatio_->setText(Number(m_fAspectRatio));
}

// A field that does not read as a number leaves its member at the former value, and the remaining
// fields are still read. The slots ignore the result and work with whatever the members then hold;
// accept refuses to go on when it is false.
bool CUserOptions::ReadControls()
{
  m_bChangeAllowed = changeAllowed_->isChecked();
  m_bDumpFile = dumpFile_->isChecked();
  m_strFilePath = filePath_->text();
  m_strBaseName = baseName_->text();
  m_bDeleteFloater = deleteFloater_->isChecked();
  m_bDeleteBadFace = deleteBadFace_->isChecked();
  bool all = true;
  bool ok = false;
  int planes = planes_->text().trimmed().toInt(&ok);
  if (ok)
    m_nPlanes = planes;
  // The range affects only the result: 25 is stored in m_nPlanes and still returns false.
  // OnPlanesEdited then clamps the member to 20.
  all = all && ok && planes >= 1 && planes <= 20;
  // Shares `all` by reference, so one unreadable field makes the whole result false, whatever the
  // later ones give.
  auto readFloat = [&all](QLineEdit* edit, float& member) {
    bool read = false;
    float value = edit->text().trimmed().toFloat(&read);
    if (read)
      member = value;
    all = all && read;
  };
  readFloat(widthPitch_, m_fWidthPitch);
  readFloat(heightPitch_, m_fHeightPitch);
  readFloat(faceAngle_, m_fFaceAngle);
  readFloat(aspectRatio_, m_fAspectRatio);
  return all;
}

// Path, base name and Select are not in this list and stay usable while the box is off. The casts
// give the list's elements one common type, which the loop needs.
void CUserOptions::ApplyChangeAllowed()
{
  for (QWidget* control : {static_cast<QWidget*>(dumpFile_), static_cast<QWidget*>(reset_),
                           static_cast<QWidget*>(deleteFloater_), static_cast<QWidget*>(deleteBadFace_),
                           static_cast<QWidget*>(faceAngle_), static_cast<QWidget*>(aspectRatio_),
                           static_cast<QWidget*>(planes_), static_cast<QWidget*>(planesSpin_),
                           static_cast<QWidget*>(widthPitch_), static_cast<QWidget*>(heightPitch_)})
    control->setEnabled(m_bChangeAllowed);
}

// Corrects the number on each keystroke: 25 becomes 20 and 0 becomes 1, in the record and in the
// edit. An emptied field does not read as a number, so the previous count comes back.
void CUserOptions::OnPlanesEdited()
{
  ReadControls();
  m_nPlanes = std::clamp(m_nPlanes, 1, 20);
  kernel_.SetZnvNumOfPlane(m_nPlanes);
  ShowMembers();
}

// Steps from the record's count, not from the text: at 5 the down arrow gives 4, and at 20 the up
// arrow stays at 20.
void CUserOptions::OnPlanesSpin(int value)
{
  if (value == 0)
    return;
  // The up arrow adds a plane.
  m_nPlanes = std::clamp(kernel_.GetZnvNumOfPlane() + value, 1, 20);
  kernel_.SetZnvNumOfPlane(m_nPlanes);
  // Going back to 0 makes the next press a change of value again; without it a second press the
  // same way would stop at the end of the -1..1 range. The blocker keeps this reset from
  // signalling back into the slot.
  QSignalBlocker quiet(planesSpin_);
  planesSpin_->setValue(0);
  ShowMembers();
}

// Rounds the typed width down to a multiple of the finest height pitch before the record gets it.
// With a finest pitch of 0.05, a typed 0.23 is 4.6 steps, becomes 4, and 0.2 is sent.
void CUserOptions::OnWidthPitchEdited()
{
  ReadControls();
  // The record knows the finest pitch only as its answer to a finer one
  // than it can do; ask, then give it back the height pitch it had.
  float before = kernel_.GetZnvHeightPitch();
  float finest = kernel_.SetZnvHeightPitch(1e-9f);
  // Must follow the probe directly, or the record would stay at its finest height pitch. The
  // answer also replaces the height that ReadControls has just taken from the edit.
  m_fHeightPitch = kernel_.SetZnvHeightPitch(before);
  float width = m_fWidthPitch;
  // Guards the division: without a positive finest pitch the width goes to the record as typed.
  if (finest > 0.0f) {
    // A whole number of finest steps; the small allowance keeps a typed
    // multiple (0.2 of 0.05) from losing a step to the float quotient.
    double steps = std::floor(static_cast<double>(width) / finest + 1e-4);
    width = static_cast<float>(finest * steps);
  }
  m_fWidthPitch = kernel_.SetZnvWidthPitch(width);
}

// The member takes the record's answer, but the edit keeps the typed text until editing finishes,
// so a half-typed number is not rewritten under the cursor.
void CUserOptions::OnHeightPitchEdited()
{
  ReadControls();
  m_fHeightPitch = kernel_.SetZnvHeightPitch(m_fHeightPitch);
}

void CUserOptions::OnSelectFolder()
{
  CFolderDialog browser(QStringLiteral("Dump folder"), m_strFilePath, this, CFolderDialog::kFileSystemFoldersOnly);
  if (browser.DoModal() == QDialog::Accepted) {
    m_strFilePath = browser.GetFolderPath();
    kernel_.SetZnvFilePath(m_strFilePath.toStdWString().c_str());
  }
  // Runs after a cancelled choice too; the member is then unchanged, and the edit shows the same
  // path as before.
  ShowMembers();
}

// Writes the defaults to the profile at once, without waiting for OK. The flags and clean-up
// numbers go to the members and the profile here, and to the record in accept.
void CUserOptions::OnResetToDefault()
{
  m_nPlanes = CScanPreferences::kDefaultPlanes;
  kernel_.SetZnvNumOfPlane(m_nPlanes);
  CScanPreferences::WriteProfileInt(QStringLiteral("NumOfPlanes"), m_nPlanes);

  m_bDumpFile = m_bDeleteFloater = m_bDeleteBadFace = true;
  CScanPreferences::WriteProfileText(QStringLiteral("DumpVRDFlag"), QString::asprintf("%d", 1));
  CScanPreferences::WriteProfileText(QStringLiteral("DeleteFloaterFlag"), QString::asprintf("%d", 1));
  CScanPreferences::WriteProfileText(QStringLiteral("DeleteBadFaceFlag"), QString::asprintf("%d", 1));
  m_fFaceAngle = CScanPreferences::kDefaultFaceAngle;
  m_fAspectRatio = CScanPreferences::kDefaultAspectRatio;
  CScanPreferences::WriteProfileText(QStringLiteral("FaceAngle"), QString::asprintf("%.2f", m_fFaceAngle));
  CScanPreferences::WriteProfileText(QStringLiteral("AspectRatio"), QString::asprintf("%.2f", m_fAspectRatio));

  // A stored pitch that is not a positive number is no pitch at all.
  float pitch = CScanPreferences::PositiveNumber(CScanPreferences::ProfileText(QStringLiteral("Pitch")), 0.0f);
  // Zero is the fallback for an unusable entry, so in that case both pitches stay as they are.
  // Otherwise width and height members both take the record's answer to the stored pitch.
  if (pitch > 0.0f)
    m_fWidthPitch = m_fHeightPitch = kernel_.SetZnvWidthPitch(pitch);

  // The helper is given the record, not the members, so path and base name are read back from it
  // before they are shown.
  CScanPreferences::SetDefaultDumpFolder(kernel_);
  m_strFilePath = FromWide(kernel_.GetZnvFilePath());
  m_strBaseName = FromWide(kernel_.GetZnvFileBaseFileName());
  ShowMembers();
}

// Runs in a fixed order: check the input, fill the record, write the profile, then estimate the
// times, which needs the record already filled.
void CUserOptions::accept()
{
  // On bad input the dialog stays open, and neither the record nor the profile is written by this
  // method.
  if (!ReadControls()) {
    CUserDialogs::Current().Report(this, QStringLiteral("Please enter an integer between 1 and 20."));
    return;
  }
  kernel_.SetZnvNumOfPlane(m_nPlanes);
  kernel_.SetZnvHeightPitch(m_fHeightPitch);
  kernel_.SetZnvWidthPitch(m_fWidthPitch);
  kernel_.SetZnvDeleteDumppedModel(m_bDumpFile);
  kernel_.SetZNVAutoSaveInOriginalFileFormat(m_bDumpFile);
  kernel_.SetZnvDeleteFloater(m_bDeleteFloater);
  kernel_.SetZnvDeleteBadFace(m_bDeleteBadFace);
  kernel_.SetZnvFaceAngle(m_fFaceAngle);
  kernel_.SetZnvAspectRatio(m_fAspectRatio);

  CScanPreferences::WriteProfileInt(QStringLiteral("NumOfPlanes"), m_nPlanes);
  CScanPreferences::WriteProfileText(QStringLiteral("DumpVRDFlag"), QString::asprintf("%d", m_bDumpFile ? 1 : 0));
  CScanPreferences::WriteProfileText(QStringLiteral("DeleteFloaterFlag"),
                                     QString::asprintf("%d", m_bDeleteFloater ? 1 : 0));
  CScanPreferences::WriteProfileText(QStringLiteral("DeleteBadFaceFlag"),
                                     QString::asprintf("%d", m_bDeleteBadFace ? 1 : 0));
  // The profile keeps two decimals while the record got the full value: an aspect ratio of 4.126
  // is stored as 4.13.
  CScanPreferences::WriteProfileText(QStringLiteral("FaceAngle"), QString::asprintf("%.2f", m_fFaceAngle));
  CScanPreferences::WriteProfileText(QStringLiteral("AspectRatio"), QString::asprintf("%.2f", m_fAspectRatio));

  // The estimates below work on the record's own pitches, so the chosen ones are read back first,
  // as the record holds them and not as the members do.
  float width = kernel_.GetZnvWidthPitch();
  float height = kernel_.GetZnvHeightPitch();
  // The coarsest pitch, a hundredth of the maximum height, gives the shortest time. The record's
  // answer is used for the width as well, so both directions are estimated at the same pitch.
  float coarse = kernel_.SetZnvHeightPitch(kernel_.GetZnvHeightMax() / 100.0f);
  kernel_.SetZnvWidthPitch(coarse);
  m_fTimeMin = static_cast<float>(kernel_.ZnvPlanarEstimateTime(true) / 60);
  // Asks for a pitch finer than the record can do, so the answer is its finest one, which gives
  // the longest time.
  float fine = kernel_.SetZnvHeightPitch(1e-8f);
  kernel_.SetZnvWidthPitch(fine);
  m_fTimeMax = static_cast<float>(kernel_.ZnvPlanarEstimateTime(true) / 60);
  // The chosen pitches go back before the last estimate. This both makes m_fTimeCurrent the time
  // of the chosen scan and leaves the record as the operator set it.
  kernel_.SetZnvHeightPitch(height);
  kernel_.SetZnvWidthPitch(width);
  m_fTimeCurrent = static_cast<float>(kernel_.ZnvPlanarEstimateTime(true) / 60);

  ShowMembers();
  // Comes last, so that the three times are in the members by the time the dialog reports that it
  // was accepted.
  QDialog::accept();
}

// Escape and closing the window also arrive here through QDialog, so they restore the saved planes
// and pitches just as the Cancel button does.
void CUserOptions::reject()
{
  kernel_.SetZnvNumOfPlane(savedPlanes_);
  kernel_.SetZnvWidthPitch(savedWidthPitch_);
  kernel_.SetZnvHeightPitch(savedHeightPitch_);
  QDialog::reject();
}
