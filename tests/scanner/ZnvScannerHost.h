#pragma once
// A kernel host with the twOZnv module and, in its plug-in root, a driver
// build named ZNVDrv.so, as the desktop program lays them out.  The test
// loads that driver copy itself before the module does, so that the
// stand-in's settings are in place when the module's first request binds
// it: both then share the one loaded copy.  Requests run the scanner task
// directly on the test's thread, as the scanner tool's requests do.

#include "FileIOHost.h"
#include "twMsg.h"
#include "twTaskDataOstrelZnvControl.h"
#include "twVec3.h"
#include "twZnvCodes.h"
#include "twZnvDriverApi.h"

#include <functional>
#include <string>
#include <vector>

// Operation codes of the scanner task that the tests ask for by name.
namespace znv_op {
inline constexpr int kStart = 0;
inline constexpr int kStop = 1;
inline constexpr int kStopFrame = 2;
inline constexpr int kPreview = 3;
inline constexpr int kCheck = 4;
inline constexpr int kEstimate = 5;
}  // namespace znv_op

class ZnvScannerHost {
public:
  // `driver`: path of a driver build to place, empty for none;
  // `fileModules`: file-format modules beside the scanner, as the desktop
  // program has them for reading the dumps back; `taskModules`: task
  // modules beside it (the mesh tasks a finished frame requests).
  explicit ZnvScannerHost(const std::string& driver, const std::string& settings = "",
                          const std::vector<std::string>& fileModules = {},
                          const std::vector<std::string>& taskModules = {});
  ~ZnvScannerHost();

  // Applies stand-in settings ("key=value;..."); false when the driver
  // did not take them or is not placed.
  bool Configure(const std::string& settings);
  // Lets a stand-in in step mode deliver `lines` more lines.
  void Step(int32_t lines);

  // The parameter record the driver now holds for the mode, as the module
  // last set it.
  twZnv::ScanParam DriverParam(int32_t mode);

  // Runs operation `op` on a fresh record from the task's defaults after
  // `fill` has edited it; the record as the task left it is kept in
  // LastRecord().
  bool Run(int op, const std::function<void(twTaskDataOstrelZnvControl&)>& fill = {});
  // The task's default record, which the scan page edits.
  twTaskDataOstrelZnvControl* Defaults();
  const twTaskDataOstrelZnvControl& LastRecord() const { return last_; }
  // Standard output of the last Run.
  const std::string& Printed() const { return printed_; }
  // Every message posted since the last call.
  std::vector<twMsg> TakeMessages();
  // Appends the posted messages to `messages` until `done` answers true;
  // bounded so that a lost finish fails instead of hanging.
  bool CollectUntil(std::vector<twMsg>& messages, const std::function<bool()>& done);
  FileIOHost& Host() { return host_; }

private:
  FileIOHost host_;
  void* driver_ = nullptr;
  twTaskDataOstrelZnvControl last_;
  std::string printed_;
};

// Messages with the class and code, in posting order.
std::vector<twMsg> MessagesOf(const std::vector<twMsg>& messages, int cls, int code);

class twTriMesh;
// The rows of a scan mesh: its vertices' distinct heights, to a thousandth.
size_t RowsOf(twTriMesh& mesh);
// The corners of every used face, three to a face, in face order.
std::vector<twVec3f> FaceCorners(twTriMesh& mesh);

// The stand-in on COM1 at pace 0, without noise or dropouts.
inline constexpr const char* kZnvFast = "reset=1;ports=COM1;scanners=COM1;step=0;pace=0;noise=0;dropout=0";
