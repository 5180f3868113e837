#pragma once
// The program's command vocabulary: command ids with their prompts, the
// menu, the two toolbars, the accelerators and the other texts of the
// string table.

#include <QKeySequence>
#include <QString>

#include <vector>

class CCommandTable {
public:
  struct Command {
    int id;
    const char* prompt;  // status-bar text, "\n" then the tooltip when it has one
  };
  struct Accelerator {
    QKeySequence keys;
    int command;
  };
  // A toolbar or menu entry; 0 is a separator.
  using Entries = std::vector<int>;
  // An entry of a popup menu; command 0 is a separator.
  struct MenuItem {
    int command;
    const char* text;  // "&" marks the mnemonic; "\t" precedes the key text
  };
  struct Menu {
    const char* title;
    std::vector<MenuItem> items;
  };

  static const std::vector<Command>& Commands();
  static const Command* Find(int id);
  static QString StatusPrompt(int id);
  // The prompt's second line; empty when the prompt has none.
  static QString ToolTip(int id);
  // The popups of the menu bar, left to right.
  static const std::vector<Menu>& MainMenu();
  static const Entries& StandardToolbar();
  static const Entries& ViewToolbar();
  static const std::vector<Accelerator>& Accelerators();
  // A text of the string table by id (command prompts included); empty
  // when none.
  static QString String(int id);
};
