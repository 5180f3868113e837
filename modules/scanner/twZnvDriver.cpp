/*
 * Resolves the driver's entry points by name and turns them into typed function pointers. Load
 * first fills procedures_ in kProcedureNames order, then casts the needed entries into their slots
 * and sets bound_ last. Unload clears them before it closes the library.
 */
#include "twZnvDriver.h"

#include <cstring>

namespace {

int IndexOf(const char* name)
{
  for (int i = 0; i < twZnv::kProcedureCount; ++i)
    if (std::strcmp(twZnv::kProcedureNames[i], name) == 0)
      return i;
  return -1;
}

// The name must stand in kProcedureNames, because the index is used unchecked; "DoScanning" reads
// procedures[16].
template <class Proc>
void Take(Proc& slot, void* const* procedures, const char* name)
{
  slot = reinterpret_cast<Proc>(procedures[IndexOf(name)]);
}

}  // namespace

twZnvDriver::LoadResult twZnvDriver::Load(const std::string& path)
{
  // Pointers into an earlier library must not survive a failed open.
  Unload();
  if (!library_.Open(path))
    return LoadResult::kNoLibrary;
  for (int i = 0; i < twZnv::kProcedureCount; ++i) {
    procedures_[i] = library_.Symbol(twZnv::kProcedureNames[i]);
    // A procedure without a slot of its own, such as MoveSensor, still fails the load when
    // missing.
    if (!procedures_[i]) {
      Unload();
      return LoadResult::kMissingProcedure;
    }
  }
  Take(GetDrvVersion, procedures_, "GetDrvVersion");
  Take(GetIOPortName, procedures_, "GetIOPortName");
  Take(SelectIOPort, procedures_, "SelectIOPort");
  Take(GetFirmVersion, procedures_, "GetFirmVersion");
  Take(InitVelmo, procedures_, "InitVelmo");
  Take(GetScanModeInfo, procedures_, "GetScanModeInfo");
  Take(GetScanParam, procedures_, "GetScanParam");
  Take(SetScanParam, procedures_, "SetScanParam");
  Take(DoScanning, procedures_, "DoScanning");
  Take(StopScanning, procedures_, "StopScanning");
  Take(GetScanDataEx, procedures_, "GetScanDataEx");
  Take(GetRawScanDataEx, procedures_, "GetRawScanDataEx");
  Take(GetEstimatedProcessTime, procedures_, "GetEstimatedProcessTime");
  bound_ = true;
  return LoadResult::kLoaded;
}

void twZnvDriver::Unload()
{
  // The addresses may dangle once the library closes, so they go first.
  Forget();
  library_.Close();
}

void twZnvDriver::Forget()
{
  bound_ = false;
  std::memset(procedures_, 0, sizeof procedures_);
  GetDrvVersion = nullptr;
  GetIOPortName = nullptr;
  SelectIOPort = nullptr;
  GetFirmVersion = nullptr;
  InitVelmo = nullptr;
  GetScanModeInfo = nullptr;
  GetScanParam = nullptr;
  SetScanParam = nullptr;
  DoScanning = nullptr;
  StopScanning = nullptr;
  GetScanDataEx = nullptr;
  GetRawScanDataEx = nullptr;
  GetEstimatedProcessTime = nullptr;
}
