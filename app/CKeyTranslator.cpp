#include "CKeyTranslator.h"

#include <QKeyEvent>

namespace {

// Windows virtual-key codes the kernel's tables know, beyond the letters
// and digits (their own ASCII codes).
constexpr int kBack = 0x08, kTab = 0x09, kClear = 0x0C, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
              kMenu = 0x12, kEscape = 0x1B, kSpace = 0x20, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24,
              kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E,
              kNumpad0 = 0x60, kMultiply = 0x6A, kAdd = 0x6B, kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F,
              kF1 = 0x70;
// The punctuation keys of a US keyboard ("OEM" keys).
constexpr int kOem1 = 0xBA, kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD, kOemPeriod = 0xBE, kOem2 = 0xBF,
              kOem3 = 0xC0, kOem4 = 0xDB, kOem5 = 0xDC, kOem6 = 0xDD, kOem7 = 0xDE;

// Keys of the number pad, which Qt marks with the keypad modifier.
int KeypadKey(int qtKey)
{
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
    return kNumpad0 + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Asterisk: return kMultiply;
    case Qt::Key_Plus: return kAdd;
    case Qt::Key_Minus: return kSubtract;
    case Qt::Key_Period:
    case Qt::Key_Comma: return kDecimal;
    case Qt::Key_Slash: return kDivide;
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
    return kF1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return kBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kTab;
    case Qt::Key_Clear: return kClear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kReturn;
    case Qt::Key_Shift: return kShift;
    case Qt::Key_Control: return kControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return kMenu;
    case Qt::Key_Escape: return kEscape;
    case Qt::Key_Space: return kSpace;
    case Qt::Key_PageUp: return kPrior;
    case Qt::Key_PageDown: return kNext;
    case Qt::Key_End: return kEnd;
    case Qt::Key_Home: return kHome;
    case Qt::Key_Left: return kLeft;
    case Qt::Key_Up: return kUp;
    case Qt::Key_Right: return kRight;
    case Qt::Key_Down: return kDown;
    case Qt::Key_Insert: return kInsert;
    case Qt::Key_Delete: return kDelete;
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
    case Qt::Key_Colon: return kOem1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return kOemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less: return kOemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return kOemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return kOemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return kOem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return kOem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return kOem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return kOem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return kOem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return kOem7;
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

}  // namespace

int CKeyTranslator::VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
  if (modifiers.testFlag(Qt::KeypadModifier))
    if (const int key = KeypadKey(qtKey))
      return key;
  return MainKey(qtKey);
}

int CKeyTranslator::VirtualKey(const QKeyEvent& event) { return VirtualKey(event.key(), event.modifiers()); }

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
  return flags;
}
