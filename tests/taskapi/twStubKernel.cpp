// The stand-in kernel and the twApi_ calls of the task command library.
// twApi_AbortCurrentTask raises the abort flag as the kernel does.

#include "twStubKernel.h"

namespace {

// Answers the twApi_ calls from one shared stub object. Each call first appends itself to the call
// list, then reads or writes the maps, queue and pointers that a test filled in, so an observer
// such as onPoll already finds its own call listed. The state outlives a single test, so a clean
// start needs Reset.
constexpr int kAbortFlag = 0x10001;

twStubKernel& Stub() { return twStubKernel::Get(); }

void Note(const char* function, int id = 0, twTaskData* record = nullptr, int value = 0)
{
  Stub().calls.push_back({function, id, record, value});
}

}  // namespace

twStubKernel& twStubKernel::Get()
{
  static twStubKernel stub;
  return stub;
}

// Assigns over the one instance, so references from Get stay valid; record pointers are dropped
// without being deleted.
void twStubKernel::Reset() { *this = twStubKernel(); }

std::vector<twStubCall> twStubKernel::CallsOf(const std::string& function) const
{
  std::vector<twStubCall> found;
  for (const twStubCall& call : calls)
    if (call.function == function)
      found.push_back(call);
  return found;
}

std::vector<int> twStubKernel::Sleeps() const
{
  std::vector<int> ms;
  for (const twStubCall& call : CallsOf("Sleep"))
    ms.push_back(call.value);
  return ms;
}

twTaskData* twApi_CreateTaskData(int task_id)
{
  Note("CreateTaskData", task_id);
  const auto found = Stub().newRecords.find(task_id);
  // An unknown id and an empty maker both give null; calling an empty std::function would throw.
  return found == Stub().newRecords.end() || !found->second ? nullptr : found->second();
}

twTaskData* twApi_GetDefaultTaskData(int task_id)
{
  Note("GetDefaultTaskData", task_id);
  const auto found = Stub().defaultRecords.find(task_id);
  return found == Stub().defaultRecords.end() ? nullptr : found->second;
}

int twApi_OnTaskRequest(int task_id, twTaskData* data, int wait)
{
  Note("OnTaskRequest", task_id, data, wait);
  if (Stub().onRequest)
    Stub().onRequest(task_id, data, wait);
  // Read after the observer has run, so onRequest can still choose the answer to this request.
  return Stub().requestAnswer;
}

// Scanner control: the text getters copy under the application lock.
int twApi_LockBlock()
{
  Note("LockBlock");
  return 1;
}

int twApi_Unlock()
{
  Note("Unlock");
  return 1;
}

int twApi_IsTaskComplete()
{
  twStubKernel& stub = Stub();
  Note("IsTaskComplete");
  // Runs before the queue is checked, so the observer can push the answer this very poll returns.
  // With answers {0, 0}, polls 0 and 1 report busy and poll 2 reports idle.
  if (stub.onPoll)
    stub.onPoll(stub.polls);
  ++stub.polls;
  if (stub.completeAnswers.empty())
    return 1;
  const int answer = stub.completeAnswers.front();
  stub.completeAnswers.pop_front();
  return answer;
}

int twApi_AbortCurrentTask()
{
  Note("AbortCurrentTask");
  Stub().boolFlags[kAbortFlag] = 1;
  return 1;
}

int twApi_Sleep(int milliseconds)
{
  Note("Sleep", 0, nullptr, milliseconds);
  return 1;
}

int twApi_GetBooleanFlag(int id)
{
  Note("GetBooleanFlag", id);
  // An id never set reads as 0, and the lookup adds that entry to the map.
  return Stub().boolFlags[id];
}

int twApi_SetLongFlag(int id, int value)
{
  Note("SetLongFlag", id, nullptr, value);
  Stub().longFlags[id] = value;
  return 1;
}

int twApi_GetLongFlag(int id)
{
  Note("GetLongFlag", id);
  return Stub().longFlags[id];
}

int twApi_SetFloatFlag(int id, float value)
{
  Note("SetFloatFlag", id);
  Stub().floatFlags[id] = value;
  return 1;
}

int twApi_SetVec3fFlag(int id, float x, float y, float z)
{
  Note("SetVec3fFlag", id);
  Stub().vec3fFlags[id] = {x, y, z};
  return 1;
}

float twApi_GetVec3fFlag(int id, int component)
{
  Note("GetVec3fFlag", id, nullptr, component);
  // std::array does not check its index, so component 3 must stop here.
  if (component < 0 || component > 2)
    return 0.0f;
  return Stub().vec3fFlags[id][static_cast<size_t>(component)];
}

twApp* twApi_GetApp(int app_type)
{
  Note("GetApp", app_type);
  return Stub().app;
}

int twApi_GetAppType()
{
  Note("GetAppType");
  return Stub().appType;
}

twImportExportData* twApi_GetImportData()
{
  Note("GetImportData");
  return Stub().importData;
}
