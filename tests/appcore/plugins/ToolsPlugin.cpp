// A test module of journal tools for the tool manager: tools in group 0 and
// in a shared group 7, one with an undo backup mode, one offered under two
// ids, and one under id 0, which belongs to the kernel's idle tool; the
// three navigation tools under the camera module's ids (Alt's, the right
// button's and the CAD host's), two cameras and the camera task 0.  All
// write into one journal; a test reaches it through any of them.
//
// Its objects are built once per loaded module, so a test that asks the
// module again gets the very objects a manager registered.

#include "TestFakes.h"
#include "twPluginMaps.h"
#include "twVersion.h"

namespace {

struct Offers {
  std::vector<std::string> journal;
  twTestJournalTool zero{"Zero", &journal};
  twTestJournalTool a{"A", &journal};
  twTestJournalTool b{"B", &journal, 7};
  twTestJournalTool c{"C", &journal, 7};
  twTestJournalTool twice{"Twice", &journal};
  twTestJournalTool mesh_editor{"Editor", &journal, 0, 9};
  twTestJournalTool alt_camera{"AltCamera", &journal};
  twTestJournalTool right_camera{"RightCamera", &journal};
  twTestJournalTool host_camera{"HostCamera", &journal};
  twTestJournalCamera camera0{"Camera0", &journal};
  twTestJournalCamera camera1{"Camera1", &journal};
  twTestCameraOpTask camera_op{"CameraOp", &journal};
};

Offers& Objects()
{
  static Offers offers;
  return offers;
}

}  // namespace

TW_EXPORT twToolMap* GetToolMap()
{
  static twToolMap map{{0, &Objects().zero},          {0x3000, &Objects().a},
                       {0x3001, &Objects().b},        {0x3002, &Objects().c},
                       {0x3004, &Objects().twice},    {0x3005, &Objects().mesh_editor},
                       {0x3006, &Objects().twice},    {0x1001, &Objects().alt_camera},
                       {0x100f, &Objects().right_camera}, {0x1003, &Objects().host_camera}};
  return &map;
}

TW_EXPORT twCameraList* GetCamera()
{
  static twCameraList cameras{&Objects().camera0, &Objects().camera1};
  return &cameras;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap map{{0, &Objects().camera_op}};
  return &map;
}
