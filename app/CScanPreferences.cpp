/*
 * Keeps the operator's choices in QSettings and turns them into kernel settings. Loading reads the
 * values as text, replaces what is missing or unusable with a default, and passes the result to
 * the kernel, unit settings first. The stored unit and pitch belong together, so a change of unit
 * also converts a usable pitch. A second set of helpers reads and writes numbers and strings under
 * a sub-key the caller may choose.
 */
#include "CScanPreferences.h"

#include "CKernelCalls.h"
#include "twFileSystem.h"

#include <QSettings>

namespace {

const char kSection[] = "UserPreference/";

// Every call opens a new object on the same store; Qt shares values between such objects within
// the process, so a write is seen by the next read.
QSettings Profile() { return QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Corvane")); }

// A flag stored as "%d" text: missing means on, else any non-zero number.
bool ProfileFlag(const QString& key)
{
  QString text = CScanPreferences::ProfileText(key);
  if (text.isEmpty())
    return true;
  // Text that is no number converts to 0 and so means off; "-1" means on.
  return text.trimmed().toInt() != 0;
}

}  // namespace

QString CScanPreferences::ProfileText(const QString& key)
{
  return Profile().value(kSection + key).toString();
}

int CScanPreferences::ProfileInt(const QString& key, int missing)
{
  QString text = ProfileText(key);
  bool ok = false;
  // `ok` separates a stored 0, which is returned, from text that is no number, which gives
  // `missing`.
  int value = text.trimmed().toInt(&ok);
  return ok ? value : missing;
}

void CScanPreferences::WriteProfileText(const QString& key, const QString& text)
{
  Profile().setValue(kSection + key, text);
}

void CScanPreferences::WriteProfileInt(const QString& key, int value)
{
  Profile().setValue(kSection + key, value);
}

float CScanPreferences::PositiveNumber(const QString& text, float fallback)
{
  bool ok = false;
  float value = text.trimmed().toFloat(&ok);
  return ok && value > 0.0f ? value : fallback;
}

void CScanPreferences::ApplyUnit(CKernelCalls& kernel, int index)
{
  // Only the kernel is changed here; WriteUnitSelection is what makes the choice last.
  bool mm = index == 1;
  kernel.SetLongFlag(0x26000, mm ? 3 : 9);
  if (mm)
    kernel.SetVec3fFlag(0x60017, 0.0f, 25.0f, 0.0f);
  else
    kernel.SetVec3fFlag(0x60017, 0.0f, 1.0f, 0.0f);
  if (mm)
    kernel.SetVec3fFlag(0x60016, 250.0f, 150.0f, 250.0f);
  else
    kernel.SetVec3fFlag(0x60016, 10.0f, 6.0f, 10.0f);
  kernel.SetFloatFlag(0x40029, mm ? 23.0f : 16.0f);
  kernel.SetZnvUnitInch(!mm);
}

void CScanPreferences::WriteUnitSelection(int index)
{
  constexpr double kMmPerInch = 25.4;
  // The old unit must be read before it is overwritten below, since it tells whether the pitch
  // needs converting: from inch to millimetre 0.02 becomes "0.50800000", while storing the same
  // unit again leaves the pitch alone.
  const bool wasMm = ProfileInt(QStringLiteral("UnitSelection"), 0) == 1;
  const bool mm = index == 1;
  bool ok = false;
  const double pitch = ProfileText(QStringLiteral("Pitch")).trimmed().toDouble(&ok);
  // Text that is no positive pitch is no pitch to Reset to Default either;
  // it stays as it is.
  if (wasMm != mm && ok && pitch > 0.0)
    WriteProfileText(QStringLiteral("Pitch"), QString::asprintf("%.8f", mm ? pitch * kMmPerInch : pitch / kMmPerInch));
  WriteProfileInt(QStringLiteral("UnitSelection"), index);
}

void CScanPreferences::SetDefaultDumpFolder(CKernelCalls& kernel)
{
  // The folder the scanner plug-in dumps into when it is given none: a
  // folder of this user's, never a shared scratch folder where another user
  // could have placed a file of that name.
  std::wstring folder = QString::fromStdString(twScanDumpFolder()).toStdWString();
  kernel.SetZnvFilePath(folder.c_str());
  kernel.SetZnvFileBaseFileName(L"znvscan");
}

int CScanPreferences::LoadScanPreferences(CKernelCalls& kernel)
{
  int unit = ProfileInt(QStringLiteral("UnitSelection"), 0);
  // Any other stored number leaves the kernel's unit settings as they are, yet is still returned
  // to the caller.
  if (unit == 0 || unit == 1)
    ApplyUnit(kernel, unit);

  int planes = ProfileInt(QStringLiteral("NumOfPlanes"), kDefaultPlanes);
  kernel.SetZnvNumOfPlane(planes > 0 ? planes : kDefaultPlanes);

  bool dump = ProfileFlag(QStringLiteral("DumpVRDFlag"));
  // One stored choice drives both settings, so they are switched on or off together.
  kernel.SetZNVAutoSaveInOriginalFileFormat(dump);
  kernel.SetZnvDeleteDumppedModel(dump);

  kernel.SetZnvDeleteFloater(ProfileFlag(QStringLiteral("DeleteFloaterFlag")));
  kernel.SetZnvDeleteBadFace(ProfileFlag(QStringLiteral("DeleteBadFaceFlag")));

  kernel.SetZnvFaceAngle(PositiveNumber(ProfileText(QStringLiteral("FaceAngle")), kDefaultFaceAngle));
  kernel.SetZnvAspectRatio(PositiveNumber(ProfileText(QStringLiteral("AspectRatio")), kDefaultAspectRatio));

  SetDefaultDumpFolder(kernel);
  kernel.SetBooleanFlag(0x10002, false);
  return unit;
}

namespace {

QString RegistryKey(const QString& subKey, const QString& name) { return subKey + QLatin1Char('/') + name; }

}  // namespace

bool CScanPreferences::ReadByte(const QString& name, uint8_t& value, const QString& subKey)
{
  uint32_t word = 0;
  if (!ReadDword(name, word, subKey))
    return false;
  // Only the low eight bits are kept: a stored 300 reads as 44.
  value = static_cast<uint8_t>(word);
  return true;
}

bool CScanPreferences::ReadDword(const QString& name, uint32_t& value, const QString& subKey)
{
  QVariant stored = Profile().value(RegistryKey(subKey, name));
  bool ok = false;
  uint32_t read = stored.toUInt(&ok);
  // `value` is assigned only after both checks, so a caller's default survives a missing entry and
  // one that is no unsigned number.
  if (!stored.isValid() || !ok)
    return false;
  value = read;
  return true;
}

bool CScanPreferences::ReadString(const QString& name, QString& value, const QString& subKey)
{
  QVariant stored = Profile().value(RegistryKey(subKey, name));
  if (!stored.isValid())
    return false;
  value = stored.toString();
  return true;
}

void CScanPreferences::WriteByte(const QString& name, uint8_t value, const QString& subKey)
{
  // Stored as a 32-bit number, the form in which ReadByte fetches it through ReadDword.
  Profile().setValue(RegistryKey(subKey, name), static_cast<uint32_t>(value));
}

void CScanPreferences::WriteDword(const QString& name, uint32_t value, const QString& subKey)
{
  Profile().setValue(RegistryKey(subKey, name), value);
}

void CScanPreferences::WriteString(const QString& name, const QString& value, const QString& subKey)
{
  Profile().setValue(RegistryKey(subKey, name), value);
}
