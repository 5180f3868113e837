/*
 * Keeps the command ids, their texts and the places they appear as constant tables, with lookups
 * by id on top. Each table is a function-local static, built on the first call and unchanged until
 * the program ends, so references and pointers into it stay valid. Menus, toolbars and
 * accelerators hold bare ids, and Find() leads from such an id to its prompt. StatusPrompt() and
 * ToolTip() each cut one line out of that prompt, while String() returns it whole.
 */
#include "CCommandTable.h"

#include <algorithm>

namespace {

// Framework commands that only an accelerator names.  They have no handler
// anywhere, so the frame shows them disabled and their keys do nothing.
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

struct StringEntry {
  int id;
  const char* text;
};

// Texts that belong to no command. Find() does not search them: StatusPrompt(15) is empty, while
// String(15) gives the question CCorvaneApp asks before it clears a modified model.
const std::vector<StringEntry>& OtherStrings()
{
  static const std::vector<StringEntry> strings = {
      {1, "Scan"},
      {2, "Ostrel ZNV scanner driver not found"},
      {3, "Ostrel Corvane"},
      {4, "Ostrel ZNV scanner initialization failed."},
      {5, "Inch"},
      {6, "mm"},
      {15, "Do you want to save the current model?"},
      {57344, "Ostrel Corvane"},
      {57345, " "},
      {59136, "EXT"},
      {59137, "CAP"},
      {59138, "NUM"},
      {59139, "SCRL"},
      {59140, "OVR"},
      {59141, "REC"},
  };
  return strings;
}

}  // namespace

// Ids must stay unique, because Find() stops at the first match and a second entry would not be
// reached. An empty prompt still makes the id known to Find().
const std::vector<CCommandTable::Command>& CCommandTable::Commands()
{
  // The texts are the program's own, misspellings and trailing blanks
  // included.
  static const std::vector<Command> commands = {
      {32771, "Select\nSelect"},
      {32772, "Zoom Window\nZoom Window"},
      {32773, "Pan\nPan"},
      {32774, "Orbit\nOrbit"},
      {32775, "Zoom All\nZoom All"},
      {32781, "Show or Hide the Palette Dialog\nShow or Hide the Palette Dialog"},
      {32783, "Dynamic Zoom\nDynamic Zoom"},
      {32784, "Top View"},
      {32785, "Bottom View"},
      {32786, "Left View"},
      {32787, "Right View"},
      {32788, "Front View"},
      {32789, "Back View"},
      {32790, "Perspective View"},
      {32791, "Back View"},
      {32792, "Redraw Display"},
      {32796, ""},
      {32799, "Demolish"},
      {32800, "Bounding Box\nBounding Box"},
      {32801, "Reset model to screen center"},
      {32802, "Select and fill hole"},
      {32804, "Display model in wire frame"},
      {32832, "Display model in mozaic color"},
      {32835, "Pop up the help window"},
      {32836, "Export model into a file"},
      {32839, "Import model from a file"},
      {32841, "Display help contents for this application"},
      {32845, "Orthographic View"},
      {32846, "Switch between smooth and flat mesh rendering."},
      {32848, "Use brush to select polygons"},
      {32849, "Click on the model to display the plane"},
      {32851, "Mesh Selection "},
      {32852, "Select mesh perform decimation etc."},
      {32853, "Take a screen image shot"},
      {32854, "Default mesh selection tool"},
      {32855, "Ostrel scanner tool"},
      {57600, "Clean up the work space"},
      {ID_FILE_OPEN, ""},
      {ID_FILE_SAVE, ""},
      {ID_FILE_PRINT, ""},
      {ID_EDIT_COPY, ""},
      {ID_EDIT_CUT, ""},
      {ID_EDIT_PASTE, ""},
      {ID_EDIT_UNDO, ""},
      {57664, "Display program information, version number and copyright\nAbout"},
      {57665, "Quit the application; prompts to save documents\nExit"},
      {ID_NEXT_PANE, ""},
      {ID_PREV_PANE, ""},
  };
  return commands;
}

// Returns nullptr for an unknown id, and so for the separator 0, which no command uses. The caller
// does not own the result.
const CCommandTable::Command* CCommandTable::Find(int id)
{
  const auto& commands = Commands();
  auto it = std::find_if(commands.begin(), commands.end(), [id](const Command& c) { return c.id == id; });
  return it == commands.end() ? nullptr : &*it;
}

QString CCommandTable::StatusPrompt(int id)
{
  const Command* command = Find(id);
  // Section 0 is the part before the first "\n", or the whole prompt without one: 57665 gives
  // "Quit the application; prompts to save documents", and 32784 gives "Top View".
  return command ? QString::fromUtf8(command->prompt).section('\n', 0, 0) : QString();
}

QString CCommandTable::ToolTip(int id)
{
  const Command* command = Find(id);
  // For 57665 this is "Exit". An unknown id also gives an empty text, so the result does not tell
  // the two cases apart.
  return command ? QString::fromUtf8(command->prompt).section('\n', 1, 1) : QString();
}

const std::vector<CCommandTable::Menu>& CCommandTable::MainMenu()
{
  // The key text after "\t" is separate from the binding in Accelerators(): a change to Ctrl+N has
  // to be made in both places.
  static const std::vector<Menu> menu = {
      {"&File", {{57600, "&New\tCtrl+N"}, {32839, "Import ..."}, {32836, "Export ..."}, {57665, "E&xit"}, {0, ""}}},
      {"&View",
       {{32771, "&Select"},
        {32772, "Zoom &Window"},
        {32773, "&Pan"},
        {32774, "&Orbit"},
        {32775, "Zoom &All"},
        {32783, "&Dynamic Zoom"}}},
      {"&Help", {{57664, "&About Corvane..."}, {32835, "Help ..."}}},
  };
  return menu;
}

const CCommandTable::Entries& CCommandTable::StandardToolbar()
{
  static const Entries entries = {57600, 0, 57664, 32835, 32839, 32836};
  return entries;
}

const CCommandTable::Entries& CCommandTable::ViewToolbar()
{
  // The view maps 32791, not 32789, to its back camera, though both have the same prompt. None of
  // these prompts has a second line, so ToolTip() is empty for every button here.
  static const Entries entries = {32784, 32785, 32786, 32787, 32788, 32791, 0,     32790, 32845, 32801,
                                  32846, 32804, 32832, 32852, 32848, 32802, 32849, 32855, 32853};
  return entries;
}

// CCorvaneView also reads this list to decide which keys to keep from the kernel, even when their
// command is disabled. It compares key and modifiers exactly and considers only single-key
// sequences: Escape is held back, Shift+Escape is not. Adding a key here therefore takes it away
// from the kernel's tools.
const std::vector<CCommandTable::Accelerator>& CCommandTable::Accelerators()
{
  static const std::vector<Accelerator> accelerators = {
      {QKeySequence(Qt::Key_Escape), 32792},
      {QKeySequence(Qt::Key_Space), 32792},
      {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
      {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
      {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
      {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
      {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
      {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
      {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
      {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
      {QKeySequence(Qt::CTRL | Qt::Key_N), 57600},
      {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
      {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
      {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
      {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
      {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
      {QKeySequence(Qt::Key_F12), 32796},
  };
  return accelerators;
}

QString CCommandTable::String(int id)
{
  // These texts are searched first, so they would win over a command with the same id; at present
  // the two tables share none.
  for (const StringEntry& entry : OtherStrings())
    if (entry.id == id)
      return QString::fromUtf8(entry.text);
  const Command* command = Find(id);
  // The prompt comes back uncut, with its "\n" and tooltip: 57664 gives both lines.
  return command ? QString::fromUtf8(command->prompt) : QString();
}
