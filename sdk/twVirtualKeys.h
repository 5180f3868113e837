#pragma once
// The key vocabulary of the kernel.  Hosts pass Windows virtual-key codes
// (the desktop program translates its toolkit's keys into them); the tool
// manager turns them into modifier indices and tool commands, which are what
// tools see.  Letters and digits are their upper-case ASCII codes, so a
// plain key lower-cased is the character a key binding was made with.

namespace twVK {
inline constexpr int Back = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Clear = 0x0C;  // keypad 5 with Num Lock off
inline constexpr int Return = 0x0D;
inline constexpr int Shift = 0x10;
inline constexpr int Control = 0x11;
inline constexpr int Menu = 0x12;  // Alt
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int Prior = 0x21;  // Page Up
inline constexpr int Next = 0x22;   // Page Down
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int Numpad0 = 0x60;  // to Numpad9 = 0x69
inline constexpr int Multiply = 0x6A;
inline constexpr int Add = 0x6B;
inline constexpr int Subtract = 0x6D;
inline constexpr int Decimal = 0x6E;
inline constexpr int Divide = 0x6F;
inline constexpr int F1 = 0x70;  // to F12 = 0x7B
inline constexpr int F12 = 0x7B;
inline constexpr int F24 = 0x87;
// The punctuation keys, named by where they sit on a US keyboard.
inline constexpr int Oem1 = 0xBA;  // ;:
inline constexpr int OemPlus = 0xBB;  // =+
inline constexpr int OemComma = 0xBC;
inline constexpr int OemMinus = 0xBD;
inline constexpr int OemPeriod = 0xBE;
inline constexpr int Oem2 = 0xBF;  // /?
inline constexpr int Oem3 = 0xC0;  // `~
inline constexpr int Oem4 = 0xDB;  // [{
inline constexpr int Oem5 = 0xDC;  // \|
inline constexpr int Oem6 = 0xDD;  // ]}
inline constexpr int Oem7 = 0xDE;  // '"
}  // namespace twVK

// Index of a modifier in the tool manager's modifier states
// (twToolMgr::GetModifierKeyState answers 0 while it is held).
namespace twModifierKey {
inline constexpr int Alt = 0;
inline constexpr int Ctrl = 1;
inline constexpr int Shift = 2;
inline constexpr int Esc = 3;
inline constexpr int Held = 0;
}  // namespace twModifierKey

// Commands the tool manager derives from function, editing and keypad keys
// and hands to twTool::OnCommand.
namespace twToolCommand {
inline constexpr int F1 = 0;  // F1 to F12 are 0 to 11
inline constexpr int F2 = 1;
inline constexpr int F3 = 2;
inline constexpr int F4 = 3;
inline constexpr int F6 = 5;
inline constexpr int F9 = 8;
inline constexpr int F12 = 11;
inline constexpr int Tab = 12;
inline constexpr int Insert = 13;
inline constexpr int Delete = 14;
inline constexpr int Enter = 15;
inline constexpr int Space = 16;
inline constexpr int Backspace = 17;
inline constexpr int Up = 18;
inline constexpr int Down = 19;
inline constexpr int Left = 20;
inline constexpr int Right = 21;
inline constexpr int Home = 22;
inline constexpr int End = 23;
inline constexpr int PageUp = 24;
inline constexpr int PageDown = 25;
inline constexpr int Numpad0 = 26;  // to keypad 9 = 35
inline constexpr int NumpadMultiply = 36;
inline constexpr int NumpadDivide = 37;
inline constexpr int NumpadAdd = 38;
inline constexpr int NumpadSubtract = 39;
inline constexpr int None = 45;
}  // namespace twToolCommand

// Key and button actions as tools receive them.
namespace twKeyAction {
inline constexpr int Down = 0;
inline constexpr int Up = 1;
}  // namespace twKeyAction
