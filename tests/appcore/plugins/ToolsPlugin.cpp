// A test module of journal tools for the tool manager: tools in group 0 and
// in a shared group 7, one with an undo backup mode, one offered under two
// ids, and one under id 0, which belongs to the kernel's idle tool; the
// three navigation tools under the camera module's ids (Alt's, the right
// button's and the CAD host's), two cameras and the camera task 0.  All
// write into one journal; a test reaches it through any of them.
//
// Fresh tools and tasks on every call, as a real module builds them; the
// Last... exports show a test what the latest call handed out.

#include "TestFakes.h"
#include "twPluginMaps.h"
#include "twVersion.h"

namespace {

std::vector<std::string>& Journal()
{
  static std::vector<std::string> journal;
  return journal;
}

twTestJournalTool* Tool(const char* name, int group = 0, int backup_mode = -1)
{
  return new twTestJournalTool(name, &Journal(), group, backup_mode);
}

struct Offers {
  twToolMap tools;
  twTaskMap tasks;
};

Offers& Last()
{
  static Offers offers;
  return offers;
}

}  // namespace

TW_EXPORT twToolMap* GetToolMap()
{
  twTestJournalTool* twice = Tool("Twice");
  Last().tools = {{0, Tool("Zero")},
                  {0x3000, Tool("A")},
                  {0x3001, Tool("B", 7)},
                  {0x3002, Tool("C", 7)},
                  {0x3004, twice},
                  {0x3005, Tool("Editor", 0, 9)},
                  {0x3006, twice},
                  {0x1001, Tool("AltCamera")},
                  {0x100f, Tool("RightCamera")},
                  {0x1003, Tool("HostCamera")}};
  return &Last().tools;
}

// The cameras are the module's own, made once.
TW_EXPORT twCameraList* GetCamera()
{
  static twTestJournalCamera camera0{"Camera0", &Journal()}, camera1{"Camera1", &Journal()};
  static twCameraList cameras{&camera0, &camera1};
  return &cameras;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  Last().tasks = {{0, new twTestCameraOpTask("CameraOp", &Journal())}};
  return &Last().tasks;
}

// What the latest calls handed out.
TW_EXPORT twToolMap* LastToolMap() { return &Last().tools; }
TW_EXPORT std::vector<std::string>* ToolsJournal() { return &Journal(); }
TW_EXPORT twTaskMap* LastTaskMap() { return &Last().tasks; }
