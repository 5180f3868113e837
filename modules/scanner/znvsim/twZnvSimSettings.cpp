/*
 * Turns "key=value;key=value" text into the simulator's settings and answers lookups on them.
 * Apply cuts the text at semicolons and hands each trimmed pair to ApplyOne, which writes the
 * matching field at once, so pairs take effect from left to right and a later one overrides an
 * earlier one. A pair that fails leaves its field as it was and does not stop the rest. The port
 * and procedure lookups match names exactly, case included.
 */
#include "twZnvSimSettings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace {

std::string_view Trim(std::string_view s)
{
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Empty items are dropped, so "COM1,,COM2," gives two names and an empty value gives an empty
// list.
std::vector<std::string> SplitList(std::string_view s)
{
  std::vector<std::string> out;
  while (!s.empty()) {
    const size_t comma = s.find(',');
    const std::string_view item = Trim(s.substr(0, comma));
    if (!item.empty()) out.emplace_back(item);
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return out;
}

// The whole trimmed text must be the number: "12" passes, while "12x", "+12" and an empty value
// fail.
bool ParseInt(std::string_view s, int64_t& out)
{
  s = Trim(s);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseDouble(std::string_view s, double& out)
{
  s = Trim(s);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

twZnvSimSettings::twZnvSimSettings()
    : ports{"COM1", "COM2", "COM3", "COM4"}, scanners{"COM1"}
{
  if (const char* mesh = std::getenv("ZNVSIM_MESH")) meshPath = mesh;
}

bool twZnvSimSettings::Apply(std::string_view text)
{
  bool ok = true;
  while (!text.empty()) {
    const size_t semi = text.find(';');
    const std::string_view item = Trim(text.substr(0, semi));
    if (!item.empty()) {
      // Only the first '=' separates, so a value may itself contain one; a semicolon cannot be
      // part of a value.
      const size_t eq = item.find('=');
      if (eq == std::string_view::npos || !ApplyOne(Trim(item.substr(0, eq)), Trim(item.substr(eq + 1)))) ok = false;
    }
    if (semi == std::string_view::npos) break;
    text.remove_prefix(semi + 1);
  }
  return ok;
}

bool twZnvSimSettings::ApplyOne(std::string_view key, std::string_view value)
{
  int64_t i = 0;
  double d = 0;
  // The value is not looked at. Whatever earlier pairs of the same text set is lost as well, so
  // reset belongs first.
  if (key == "reset") {
    *this = twZnvSimSettings();
    return true;
  }
  if (key == "ports") { ports = SplitList(value); return true; }
  if (key == "scanners") { scanners = SplitList(value); return true; }
  if (key == "dead") { deadPorts = SplitList(value); return true; }
  if (key == "nofirm") { noFirmwarePorts = SplitList(value); return true; }
  if (key == "mesh") { meshPath = std::string(value); return true; }
  if (key.starts_with("firmware.")) {
    firmware[std::string(key.substr(9))] = std::string(value);
    return true;
  }
  if (key.starts_with("error.")) {
    if (!ParseInt(value, i)) return false;
    // A code of 0 removes the entry, and ErrorCode then answers 0 as for a procedure never named.
    if (i == 0) errorCodes.erase(std::string(key.substr(6)));
    else errorCodes[std::string(key.substr(6))] = static_cast<int32_t>(i);
    return true;
  }
  if (key == "pace" || key == "noise" || key == "dropout") {
    // Written as !(d >= 0) rather than d < 0 so that NaN, which from_chars accepts, is refused
    // too.
    if (!ParseDouble(value, d) || !(d >= 0)) return false;
    (key == "pace" ? pace : key == "noise" ? noiseInch : dropout) = d;
    return true;
  }
  if (!ParseInt(value, i)) return false;
  if (key == "seed") { seed = static_cast<uint64_t>(i); return true; }
  if (key == "step") { stepMode = i != 0; return true; }
  int32_t* line = key == "disconnect" ? &disconnectAfter
                  : key == "duplicate" ? &duplicateLine
                  : key == "swap"      ? &swapLine
                  : key == "late"      ? &lateLine
                  : key == "finish"    ? &finishAfter
                  : key == "stray"     ? &strayLine
                  : key == "negative"  ? &negativeLine
                  : key == "oversize"  ? &oversizeLine
                                       : nullptr;
  // An unknown key ends here. For a known one the number is clamped before it is narrowed: -7
  // becomes -1, the off value, and 5000000000 becomes INT32_MAX instead of wrapping to some other
  // line.
  if (!line) return false;
  *line = static_cast<int32_t>(std::clamp<int64_t>(i, -1, INT32_MAX));
  return true;
}

std::string twZnvSimSettings::FirmwareText(const std::string& port) const
{
  const auto it = firmware.find(port);
  return it != firmware.end() ? it->second : std::string("312 ZNV-Sim");
}

bool twZnvSimSettings::IsScanner(const std::string& port) const { return Contains(scanners, port); }
bool twZnvSimSettings::IsDead(const std::string& port) const { return Contains(deadPorts, port); }
bool twZnvSimSettings::HasNoFirmware(const std::string& port) const { return Contains(noFirmwarePorts, port); }

int32_t twZnvSimSettings::ErrorCode(const char* procedure) const
{
  const auto it = errorCodes.find(procedure);
  return it != errorCodes.end() ? it->second : 0;
}
