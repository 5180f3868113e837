#pragma once
// Qt's keys in the kernel's vocabulary.  The kernel's key tables and tool
// bindings speak Windows virtual-key codes, and a key message's data word
// carries the key's PC scan code and state bits; both are rebuilt here from
// a QKeyEvent, so that the kernel sees a key exactly as it would have on the
// system it was made for.

#include <QtGlobal>
#include <Qt>

class QKeyEvent;

class CKeyTranslator {
public:
  // The virtual-key code of a Qt key; 0 for a key the kernel does not know.
  // The keypad modifier tells the number pad from the main keys.
  static int VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
  // The same for a key event, whose X key code (when it has one) names the
  // digit row by place on any layout, and a letter or punctuation key that
  // the layout types no Latin character on by its place on a US keyboard.
  static int VirtualKey(const QKeyEvent& event);

  // The high word of the key data: scan code (bits 0-7), extended key
  // (bit 8), context code (bit 13: Alt is down), previous key state
  // (bit 14: an auto-repeated press, and every release) and transition
  // (bit 15: a release).
  static int KeyFlags(const QKeyEvent& event);

  // The PC set-1 scan code of an X11 key code (evdev numbering: the Linux
  // input code + 8) and whether the key sends the 0xE0 prefix; false for a
  // key code with no scan code.
  static bool ScanCode(quint32 x11KeyCode, int& scanCode, bool& extended);
};
