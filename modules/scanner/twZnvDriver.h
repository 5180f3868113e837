#pragma once
// The bound ZNV driver library: one per loaded twOZnv module.  Binding
// takes all procedures or none, so a caller that sees Bound() may call any
// of them.  Calls go through Guarded: the maker's driver reports device
// faults by throwing or by a negative result, and both must reach the
// caller as one "crashed" path instead of leaving the module.

#include "twSharedLibrary.h"
#include "twZnvDriverApi.h"

#include <cstdint>
#include <optional>
#include <string>

class twZnvDriver {
public:
  enum class LoadResult { kLoaded, kNoLibrary, kMissingProcedure };

  // Loads the library at the absolute path and binds every procedure; a
  // library missing one is unloaded again.
  LoadResult Load(const std::string& path);
  void Unload();
  bool Loaded() const { return library_.IsOpen(); }
  bool Bound() const { return bound_; }
  const std::string& Path() const { return library_.Path(); }

  // The call's result, or nothing when it threw or answered negative.
  template <class Call>
  static std::optional<int32_t> Guarded(Call&& call)
  {
    try {
      const int32_t result = call();
      if (result < 0)
        return std::nullopt;
      return result;
    } catch (...) {
      return std::nullopt;
    }
  }

  twZnv::GetDrvVersionProc GetDrvVersion = nullptr;
  twZnv::GetIOPortNameProc GetIOPortName = nullptr;
  twZnv::SelectIOPortProc SelectIOPort = nullptr;
  twZnv::GetFirmVersionProc GetFirmVersion = nullptr;
  twZnv::InitVelmoProc InitVelmo = nullptr;
  twZnv::GetScanModeInfoProc GetScanModeInfo = nullptr;
  twZnv::GetScanParamProc GetScanParam = nullptr;
  twZnv::SetScanParamProc SetScanParam = nullptr;
  twZnv::DoScanningProc DoScanning = nullptr;
  twZnv::StopScanningProc StopScanning = nullptr;
  twZnv::GetScanDataExProc GetScanDataEx = nullptr;
  twZnv::GetRawScanDataExProc GetRawScanDataEx = nullptr;
  twZnv::GetEstimatedProcessTimeProc GetEstimatedProcessTime = nullptr;

private:
  void Forget();

  twSharedLibrary library_;
  bool bound_ = false;
  void* procedures_[twZnv::kProcedureCount] = {};
};
