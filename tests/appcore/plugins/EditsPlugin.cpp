// A test module for the undo backup and the tree edits: the field-backup
// task (1) and the delete tasks of point clouds (0x1002) and meshes
// (0x200B) with their records, a task that holds its run until released
// (0x710), journal tools with backup modes 9, 9, 1 and none plus one that
// reports the delete records it is handed (0x3104), and an image manager.
// Everything writes into one journal, EditsJournal.

#include "TestFakes.h"
#include "TestTasks.h"
#include "tw2DImageMgr.h"
#include "twNeutralObjectMgr.h"
#include "twPluginMaps.h"
#include "twTaskAdaptor.h"
#include "twTaskDataBackupField.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataPointCloudDelete.h"
#include "twVersion.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string>& Journal()
{
  static std::vector<std::string> journal;
  return journal;
}

class BackupTask : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override { return new twTaskDataBackupField; }
  twTaskData* GetDefaultTaskData() override { return &defaults_; }
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override
  {
    auto* from = dynamic_cast<const twTaskDataBackupField*>(source);
    auto* to = dynamic_cast<twTaskDataBackupField*>(destination);
    if (from && to)
      *to = *from;
  }
  bool Execute(twTaskData* data) override
  {
    auto* record = dynamic_cast<twTaskDataBackupField*>(data);
    Journal().push_back(record ? "backup(" + std::to_string(record->opCode) + "," +
                                     std::to_string(record->objectSelection) + "," +
                                     std::to_string(record->report) + ")"
                               : "backup(?)");
    return true;
  }

private:
  twTaskDataBackupField defaults_;
};

// A delete task of another module: only its record matters here.
template <class Record>
class DeleteTask : public twTaskAdaptor {
public:
  twTaskData* CreateTaskData() override { return new Record; }
  twTaskData* GetDefaultTaskData() override { return &defaults_; }
  void CopyTaskData(const twTaskData*, twTaskData*) override {}
  bool Execute(twTaskData*) override { return true; }

private:
  Record defaults_;
};

// Reports what a delete request carries.
class DeleteReportingTool : public twTestJournalTool {
public:
  DeleteReportingTool() : twTestJournalTool("Del", &Journal()) {}
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override
  {
    int index = -1;
    if (auto* points = dynamic_cast<twTaskDataPointCloudDelete*>(data))
      index = points->objectIndex;
    if (auto* meshes = dynamic_cast<twTaskDataDeleteMesh*>(data))
      index = meshes->meshIndex;
    Journal().push_back("Del.OnTaskRequest(" + std::to_string(taskId) + "," + std::to_string(index) + "," +
                        std::to_string(data->targetKind) + "," + std::to_string(data->opCode) + "," +
                        std::to_string(data->refCount) + "," + std::to_string(wait) + ")");
    return answer;
  }
};

class ImageMgr : public twNeutralObjectMgr, public tw2DImageMgr {
public:
  int GetTypeCode() override { return 0x1C000000; }
  const wchar_t* GetTypeName() override { return L"Image"; }
  void InvalidateViewImages(int layer) override { Journal().push_back("textures(" + std::to_string(layer) + ")"); }
  bool DeleteObject(int index, bool keep) override
  {
    Journal().push_back("image.Delete(" + std::to_string(index) + "," + std::to_string(keep) + ")");
    return true;
  }
};

struct Offers {
  twTaskMap tasks;
  twToolMap tools;
  twTestScriptedTask* holding = nullptr;
};

Offers& Last()
{
  static Offers offers;
  return offers;
}

twTestJournalTool* Tool(const char* name, int backup_mode)
{
  return new twTestJournalTool(name, &Journal(), 0, backup_mode);
}

}  // namespace

// Fresh objects on every call, as a real module builds them.
TW_EXPORT twTaskMap* GetTaskMap()
{
  Last().holding = new twTestScriptedTask;
  Last().tasks = {{1, new BackupTask},
                  {0x1002, new DeleteTask<twTaskDataPointCloudDelete>},
                  {0x200B, new DeleteTask<twTaskDataDeleteMesh>},
                  {0x710, Last().holding}};
  return &Last().tasks;
}

TW_EXPORT twToolMap* GetToolMap()
{
  Last().tools = {{0x3100, Tool("A9", 9)}, {0x3101, Tool("B9", 9)}, {0x3102, Tool("C1", 1)},
                  {0x3103, Tool("D", -1)}, {0x3104, new DeleteReportingTool}, {0x3105, Tool("W", 30)}};
  return &Last().tools;
}

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap map;
  map[0x1C000000] = new ImageMgr;
  return &map;
}

TW_EXPORT std::vector<std::string>* EditsJournal() { return &Journal(); }

// The holding task of the latest task map.
TW_EXPORT twTestScriptedTask* HoldingTask() { return Last().holding; }
