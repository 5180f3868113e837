#pragma once
// The operator's scan choices kept between runs (profile section
// "UserPreference") and the program's small registry helpers (key
// "Settings"), both in QSettings("Tarnwick", "Corvane").

#include <QString>

#include <cstdint>

class CKernelCalls;

class CScanPreferences {
public:
  // Defaults of the numbers; a stored number that does not read as a
  // positive value falls back to these rather than to 0, which the scanner
  // would take as "no planes" or "no angle".
  static constexpr int kDefaultPlanes = 5;
  static constexpr float kDefaultFaceAngle = 75.0f;
  static constexpr float kDefaultAspectRatio = 4.0f;

  // Profile values of section "UserPreference"; empty when missing.
  static QString ProfileText(const QString& key);
  static int ProfileInt(const QString& key, int missing);
  static void WriteProfileText(const QString& key, const QString& text);
  static void WriteProfileInt(const QString& key, int value);

  // `text` as a number when it reads as one above 0, else `fallback`.
  static float PositiveNumber(const QString& text, float fallback);

  // The scan page's unit settings: 1 millimetre, anything else inch.
  static void ApplyUnit(CKernelCalls& kernel, int index);

  // Stores the unit list's entry as "UnitSelection".  "Pitch" is written in
  // the unit of the preview that chose it and carries no unit of its own:
  // it is read in the stored unit, so a stored pitch is converted with it.
  static void WriteUnitSelection(int index);

  // The scanner's dump folder for this user and the base name "znvscan".
  static void SetDefaultDumpFolder(CKernelCalls& kernel);

  // Gives the scanner record and the kernel's flags the stored choices.
  // Returns the stored unit entry, which the page selects in its list
  // (entries 0 and 1 have had their unit settings applied here).
  static int LoadScanPreferences(CKernelCalls& kernel);

  // Registry helpers on a sub-key of the program's settings.  The readers
  // leave `value` as it is when the value is missing; the writers create
  // what is missing.
  static bool ReadByte(const QString& name, uint8_t& value, const QString& subKey = QStringLiteral("Settings"));
  static bool ReadDword(const QString& name, uint32_t& value, const QString& subKey = QStringLiteral("Settings"));
  static bool ReadString(const QString& name, QString& value, const QString& subKey = QStringLiteral("Settings"));
  static void WriteByte(const QString& name, uint8_t value, const QString& subKey = QStringLiteral("Settings"));
  static void WriteDword(const QString& name, uint32_t value, const QString& subKey = QStringLiteral("Settings"));
  static void WriteString(const QString& name, const QString& value, const QString& subKey = QStringLiteral("Settings"));
};
