#pragma once
// What the simulated scanner is told to be: its serial ports and scanners,
// its speed, its measuring faults and the faults of its device.  Read from
// the ZNVSIM environment variable when the library loads and changed by
// tests through ZnvSimConfigure, both as "key=value;key=value".
//
// Keys:
//   ports=COM1,COM2        the port names GetIOPortName reports, in order
//   scanners=COM1          ports with a scanner behind them
//   firmware.COM3=310 ZNV-X  the firmware text of that port's scanner
//   dead=COM2              a scanner that never answers InitVelmo
//   nofirm=COM2            answers InitVelmo, never GetFirmVersion
//   pace=1                 factor on the time model (0: as fast as the callbacks return)
//   noise=0                depth noise, standard deviation in inches
//   dropout=0              share of valid points reported invalid
//   seed=1                 seed of noise and dropouts (per scan)
//   step=0                 1: each line waits for ZnvSimStep (the finish
//                          follows the last line without one)
//   error.<Procedure>=-5   that procedure returns the code and does nothing
//   disconnect=k           the device goes silent after k lines of a scan
//   duplicate=k            line k is delivered twice
//   swap=k                 lines k and k+1 arrive in swapped order
//   late=k                 line k arrives after the finish
//   finish=k               the scan finishes after k lines
//   stray=k                after line k comes a line one pitch above the area
//   negative=k             line k's callback reports -1 points
//   oversize=k             line k's callback reports 65536 points
//   mesh=path              reference STL in inches (default: ZNVSIM_MESH, else the vase)
//   reset=1                back to the defaults (ZNVSIM_MESH still names the
//                          mesh) before the keys that follow
// Line numbers count from 0 in delivery order; -1 turns a line fault off.
// A running scan keeps the settings it started with (step credits aside).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class twZnvSimSettings {
public:
  twZnvSimSettings();

  // Applies every "key=value" of `text`; false when one was not understood
  // (the others still apply).
  bool Apply(std::string_view text);

  std::vector<std::string> ports;
  std::vector<std::string> scanners;
  std::map<std::string, std::string> firmware;
  std::vector<std::string> deadPorts;
  std::vector<std::string> noFirmwarePorts;
  double pace = 1.0;
  double noiseInch = 0.0;
  double dropout = 0.0;
  uint64_t seed = 1;
  bool stepMode = false;
  std::map<std::string, int32_t> errorCodes;
  int32_t disconnectAfter = -1;
  int32_t duplicateLine = -1;
  int32_t swapLine = -1;
  int32_t lateLine = -1;
  int32_t finishAfter = -1;
  int32_t strayLine = -1;
  int32_t negativeLine = -1;
  int32_t oversizeLine = -1;
  std::string meshPath;

  std::string FirmwareText(const std::string& port) const;
  bool IsScanner(const std::string& port) const;
  bool IsDead(const std::string& port) const;
  bool HasNoFirmware(const std::string& port) const;
  // 0 when the procedure is to work.
  int32_t ErrorCode(const char* procedure) const;

private:
  bool ApplyOne(std::string_view key, std::string_view value);
};
