#include "CKeyTranslator.h"

#include "twVirtualKeys.h"

#include <QKeyEvent>

#include <cstring>

namespace {

// Keys of the number pad, which Qt marks with the keypad modifier.
int KeypadKey(int qtKey)
{
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return twVK::Numpad0 + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Asterisk: return twVK::Multiply;
    case Qt::Key_Plus: return twVK::Add;
    case Qt::Key_Minus: return twVK::Subtract;
    case Qt::Key_Period:
    case Qt::Key_Comma: return twVK::Decimal;
    case Qt::Key_Slash: return twVK::Divide;
    // With Num Lock off the pad sends the editing keys: the same codes as
    // the editing block, told apart only by the scan code.
    default: return 0;
  }
}

// Qt names the character a shifted key types; Windows names the key.
int MainKey(int qtKey)
{
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
    return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return twVK::F1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return twVK::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return twVK::Tab;
    case Qt::Key_Clear: return twVK::Clear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return twVK::Return;
    case Qt::Key_Shift: return twVK::Shift;
    case Qt::Key_Control: return twVK::Control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return twVK::Menu;
    case Qt::Key_Escape: return twVK::Escape;
    case Qt::Key_Space: return twVK::Space;
    case Qt::Key_PageUp: return twVK::Prior;
    case Qt::Key_PageDown: return twVK::Next;
    case Qt::Key_End: return twVK::End;
    case Qt::Key_Home: return twVK::Home;
    case Qt::Key_Left: return twVK::Left;
    case Qt::Key_Up: return twVK::Up;
    case Qt::Key_Right: return twVK::Right;
    case Qt::Key_Down: return twVK::Down;
    case Qt::Key_Insert: return twVK::Insert;
    case Qt::Key_Delete: return twVK::Delete;
    // The shifted digits of a US keyboard.
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return twVK::Oem1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return twVK::OemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less: return twVK::OemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return twVK::OemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return twVK::OemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return twVK::Oem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return twVK::Oem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return twVK::Oem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return twVK::Oem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return twVK::Oem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return twVK::Oem7;
    default: return 0;
  }
}

// Keys that send the 0xE0 prefix, for events that carry no X key code (a
// synthesised event): the editing block and arrows off the pad, the pad's
// Enter and divide key.  Right-hand Ctrl and Alt need the key code.
bool ExtendedWithoutScanCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  switch (qtKey) {
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: return !keypad;
    case Qt::Key_Enter: return true;
    case Qt::Key_Slash: return keypad;
    case Qt::Key_AltGr: return true;
    default: return false;
  }
}

// The key at a scan code's place on the main block, named as on a US
// keyboard; 0 off the letters, digits and punctuation.
int PlacedKey(int scanCode)
{
  static constexpr char kRows[][16] = {
      // Scan codes 0x02-0x0D, 0x10-0x1B, 0x1E-0x29 and 0x2B-0x35; ';' and
      // the like stand for the punctuation keys.
      "1234567890-=",
      "QWERTYUIOP[]",
      "ASDFGHJKL;'`",
      "\\ZXCVBNM,./",
  };
  static constexpr int kFirst[] = {0x02, 0x10, 0x1E, 0x2B};
  for (int row = 0; row < 4; ++row) {
    const int column = scanCode - kFirst[row];
    if (column < 0 || column >= static_cast<int>(std::strlen(kRows[row])))
      continue;
    const char name = kRows[row][column];
    if ((name >= 'A' && name <= 'Z') || (name >= '0' && name <= '9'))
      return name;
    switch (name) {
      case '-': return twVK::OemMinus;
      case '=': return twVK::OemPlus;
      case '[': return twVK::Oem4;
      case ']': return twVK::Oem6;
      case ';': return twVK::Oem1;
      case '\'': return twVK::Oem7;
      case '`': return twVK::Oem3;
      case '\\': return twVK::Oem5;
      case ',': return twVK::OemComma;
      case '.': return twVK::OemPeriod;
      case '/': return twVK::Oem2;
      default: return 0;
    }
  }
  return 0;
}

bool IsDigitRow(int scanCode) { return scanCode >= 0x02 && scanCode <= 0x0B; }

}  // namespace

int CKeyTranslator::VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
  if (modifiers.testFlag(Qt::KeypadModifier))
    if (const int key = KeypadKey(qtKey))
      return key;
  return MainKey(qtKey);
}

int CKeyTranslator::VirtualKey(const QKeyEvent& event)
{
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers.testFlag(Qt::KeypadModifier))
    if (const int key = KeypadKey(event.key()))
      return key;
  int scanCode = 0;
  bool extended = false;
  const bool placed = ScanCode(event.nativeScanCode(), scanCode, extended) && !extended;
  // The digit row names its digits whatever the layout types there (French
  // "&" and "é", shifted or not), as Windows layouts do.
  if (placed && IsDigitRow(scanCode))
    return PlacedKey(scanCode);
  // A letter is the layout's own (the German Z where a US keyboard has Y);
  // a key the table does not know, such as a Cyrillic letter or an AltGr
  // character, is named by its place.
  if (const int key = MainKey(event.key()))
    return key;
  return placed ? PlacedKey(scanCode) : 0;
}

bool CKeyTranslator::ScanCode(quint32 x11KeyCode, int& scanCode, bool& extended)
{
  if (x11KeyCode < 8)
    return false;
  const quint32 input = x11KeyCode - 8;
  // Up to F12 the Linux input codes are the set-1 scan codes themselves;
  // Num Lock alone among them carries the extended bit on Windows.
  if (input >= 1 && input <= 88) {
    scanCode = static_cast<int>(input);
    extended = input == 69;
    return true;
  }
  // The rest: {input code, scan code, extended}.
  static constexpr struct {
    quint32 input;
    int scan;
    bool extended;
  } kOthers[] = {
      {96, 0x1C, true},   // pad Enter
      {97, 0x1D, true},   // right Ctrl
      {98, 0x35, true},   // pad divide
      {99, 0x37, true},   // Print Screen
      {100, 0x38, true},  // right Alt
      {102, 0x47, true},  // Home
      {103, 0x48, true},  // Up
      {104, 0x49, true},  // Page Up
      {105, 0x4B, true},  // Left
      {106, 0x4D, true},  // Right
      {107, 0x4F, true},  // End
      {108, 0x50, true},  // Down
      {109, 0x51, true},  // Page Down
      {110, 0x52, true},  // Insert
      {111, 0x53, true},  // Delete
      {119, 0x45, false}, // Pause
      {125, 0x5B, true},  // left Windows key
      {126, 0x5C, true},  // right Windows key
      {127, 0x5D, true},  // menu key
      {183, 0x64, false}, {184, 0x65, false}, {185, 0x66, false}, {186, 0x67, false},  // F13-F16
      {187, 0x68, false}, {188, 0x69, false}, {189, 0x6A, false}, {190, 0x6B, false},  // F17-F20
      {191, 0x6C, false}, {192, 0x6D, false}, {193, 0x6E, false}, {194, 0x76, false},  // F21-F24
  };
  for (const auto& key : kOthers)
    if (key.input == input) {
      scanCode = key.scan;
      extended = key.extended;
      return true;
    }
  return false;
}

int CKeyTranslator::KeyFlags(const QKeyEvent& event)
{
  int scanCode = 0;
  bool extended = false;
  if (!ScanCode(event.nativeScanCode(), scanCode, extended)) {
    scanCode = 0;
    extended = ExtendedWithoutScanCode(event.key(), event.modifiers());
  }
  int flags = scanCode & 0xFF;
  if (extended)
    flags |= 0x0100;
  const bool release = event.type() == QEvent::KeyRelease;
  // A key is down before its release and before each of its repeats.
  if (release || event.isAutoRepeat())
    flags |= 0x4000;
  if (release)
    flags |= 0x8000;
  // The context code: Alt is down.  The Alt key's own event tells it by
  // its kind, as its modifier state is the one before the event.
  const bool altKey = event.key() == Qt::Key_Alt || event.key() == Qt::Key_AltGr;
  if (altKey ? !release : event.modifiers().testFlag(Qt::AltModifier))
    flags |= 0x2000;
  return flags;
}
