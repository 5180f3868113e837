/*
 * Drives the scanner task for tests against a driver copy that the test itself loads and controls.
 * The constructor builds the kernel host first, then places, loads and configures the driver, and
 * this has to come before the first request. Configure, Step and DriverParam reach the driver
 * through symbols looked up on its handle, while Run goes through the task manager. Results come
 * back as the record, the captured output and the posted messages, and the free functions reduce
 * those messages and the scanned meshes to comparable values.
 */
#include "ZnvScannerHost.h"

#include "twAppImpl.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTaskMgr.h"
#include "twTriSet.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {
constexpr int kScannerTask = 0x8036;

std::vector<std::string> WithScanner(std::vector<std::string> taskModules)
{
  // The list is taken by value, so the caller's copy stays as it was; the scanner module goes
  // ahead of the others.
  taskModules.insert(taskModules.begin(), TW_OZNV_MODULE);
  return taskModules;
}
}  // namespace

ZnvScannerHost::ZnvScannerHost(const std::string& driver, const std::string& settings,
                               const std::vector<std::string>& fileModules,
                               const std::vector<std::string>& taskModules)
    : host_(fileModules, WithScanner(taskModules))
{
  if (driver.empty())
    return;
  // The plug-in root is the folder that holds the host's scratch files.
  const fs::path placed = host_.Folder().parent_path() / "ZNVDrv.so";
  // With no copy options this throws if the target already exists.
  fs::copy_file(driver, placed);
  driver_ = dlopen(placed.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!settings.empty()) {
    EXPECT_TRUE(Configure(settings)) << settings;
  }
}

ZnvScannerHost::~ZnvScannerHost()
{
  // The module keeps its own reference to the driver for the process.
  if (driver_)
    dlclose(driver_);
}

bool ZnvScannerHost::Configure(const std::string& settings)
{
  if (!driver_)
    return false;
  using ConfigureFn = int32_t (*)(const char*);
  auto configure = reinterpret_cast<ConfigureFn>(dlsym(driver_, "ZnvSimConfigure"));
  // False covers both a missing entry point and settings the driver refused with 0.
  return configure && configure(settings.c_str()) != 0;
}

void ZnvScannerHost::Step(int32_t lines)
{
  using StepFn = void (*)(int32_t);
  auto step = driver_ ? reinterpret_cast<StepFn>(dlsym(driver_, "ZnvSimStep")) : nullptr;
  // A fatal assertion only leaves this function; the calling test runs on with the failure
  // recorded.
  ASSERT_NE(step, nullptr);
  step(lines);
}

twZnv::ScanParam ZnvScannerHost::DriverParam(int32_t mode)
{
  // Zeroed first, so a driver without the entry point yields an all-zero record beside the failed
  // expectation.
  twZnv::ScanParam param{};
  auto get = driver_ ? reinterpret_cast<twZnv::GetScanParamProc>(dlsym(driver_, "GetScanParam")) : nullptr;
  EXPECT_NE(get, nullptr);
  if (get)
    get(mode, &param, int32_t(sizeof param));
  return param;
}

twTaskDataOstrelZnvControl* ZnvScannerHost::Defaults()
{
  return dynamic_cast<twTaskDataOstrelZnvControl*>(host_.App().GetTaskMgr()->GetDefaultTaskData(kScannerTask));
}

bool ZnvScannerHost::Run(int op, const std::function<void(twTaskDataOstrelZnvControl&)>& fill)
{
  twTaskMgr* tasks = host_.App().GetTaskMgr();
  auto* record = dynamic_cast<twTaskDataOstrelZnvControl*>(tasks->CreateTaskData(kScannerTask));
  EXPECT_NE(record, nullptr) << "the scanner task is not registered";
  if (!record)
    return false;
  // This reference keeps the record readable for the copy into last_ after the task has run, so
  // Release must follow that copy.
  record->AddRef();
  record->opCode = op;
  if (fill)
    fill(*record);
  // Starts after fill, so printed_ holds nothing fill wrote. GoogleTest allows one stdout capture
  // at a time, so Run cannot be called inside another.
  testing::internal::CaptureStdout();
  const bool result = tasks->RunTaskDirect(kScannerTask, record);
  printed_ = testing::internal::GetCapturedStdout();
  last_ = *record;
  record->Release();
  return result;
}

std::vector<twMsg> ZnvScannerHost::TakeMessages()
{
  std::vector<twMsg> messages;
  twMsg msg;
  while (host_.App().GetMsg(&msg))
    messages.push_back(msg);
  return messages;
}

bool ZnvScannerHost::CollectUntil(std::vector<twMsg>& messages, const std::function<bool()>& done)
{
  // A guard against a scan that never ends, not a time limit: a scan under
  // the thread sanitizer on a loaded machine takes minutes.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (std::chrono::steady_clock::now() < give_up) {
    for (const twMsg& m : TakeMessages())
      messages.push_back(m);
    // Asked after the drain, so a predicate that counts in messages sees this round's arrivals.
    if (done())
      return true;
    std::this_thread::yield();
  }
  return false;
}

std::vector<twMsg> MessagesOf(const std::vector<twMsg>& messages, int cls, int code)
{
  std::vector<twMsg> found;
  for (const twMsg& msg : messages)
    if (msg.msgClass == cls && msg.code == code)
      found.push_back(msg);
  return found;
}

size_t RowsOf(twTriMesh& mesh)
{
  std::set<long> rows;
  twPointSet& v = *mesh.GetPointSetSlot(0);
  // Heights of 0.0400 and 0.0401 both round to 40 and count as one row; 0.0406 rounds to 41 and is
  // another.
  for (int i = 0; i < v.GetNumElements(); ++i)
    rows.insert(std::lround(v.GetPoint(i)->y * 1000.0));
  return rows.size();
}

std::vector<twVec3f> FaceCorners(twTriMesh& mesh)
{
  std::vector<twVec3f> corners;
  twTriSet& faces = *mesh.GetTriSet();
  twPointSet& points = *mesh.GetPointSetSlot(0);
  for (int f = 0; f < faces.GetNumElements(); ++f) {
    // Skipped faces leave no gap: if face 1 is unused, the corners of face 2 start at entry 3.
    if (!faces.IsElementUsed(f))
      continue;
    const int* v = faces.GetFaceVertices(f);
    for (int k = 0; k < 3; ++k)
      corners.push_back(*points.GetPoint(v[k]));
  }
  return corners;
}
