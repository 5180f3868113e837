/*
 * Simulates a scanner behind a driver-style interface: a port is selected, InitVelmo makes the
 * device answer, and StartScan launches a worker thread that measures a reference mesh line by
 * line. Run waits for each line's time or step credit, Measure cuts the mesh and adds noise, and
 * Deliver publishes the line and calls back, whereupon the host fetches it with LineData. One
 * mutex guards the shared state, and callbacks run without it so that they may call back in. Run
 * works on copies of the parameters, callbacks and settings taken at the start.
 */
#include "twZnvSimScanner.h"

#include "twZnvSimModes.h"
#include "twZnvSimSection.h"
#include "twZnvSimTimeModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

// splitmix64: a fixed sequence per seed on every platform, so that the same
// seed gives the same scan bytes.
uint64_t NextRandom(uint64_t& state)
{
  // The caller's state advances in place, and unsigned arithmetic wraps by definition, so the
  // sequence depends on nothing but the starting state.
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Dropping 11 bits leaves 53, as many as a double holds exactly, so the result lies in [0, 1) and
// never rounds up to 1.
double Uniform(uint64_t& state) { return (NextRandom(state) >> 11) * (1.0 / 9007199254740992.0); }

// Box-Muller transform with mean 0 and deviation 1. It takes two draws per call and discards the
// second normal value it could yield, so the number of draws per point stays fixed.
double Gaussian(uint64_t& state)
{
  const double u = 1.0 - Uniform(state);  // (0, 1]: the logarithm stays finite
  const double v = Uniform(state);
  return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
}

}  // namespace

twZnvSimScanner& twZnvSimScanner::Instance()
{
  // A function-local static is built once, on first use, even when several threads arrive
  // together; its destructor then ends any scan thread left over.
  static twZnvSimScanner scanner;
  return scanner;
}

twZnvSimScanner::twZnvSimScanner()
{
  params_[0] = twZnvSimModes::DefaultParam(twZnv::kModeRotary);
  params_[1] = twZnvSimModes::DefaultParam(twZnv::kModePlanar);
  if (const char* text = std::getenv("ZNVSIM")) {
    if (!settings_.Apply(text)) std::fprintf(stderr, "ZNVDrv: ZNVSIM holds settings it does not know: %s\n", text);
  }
}

twZnvSimScanner::~twZnvSimScanner()
{
  stopRequested_ = true;
  wake_.notify_all();
  // Destroying a joinable std::thread terminates the process, so the worker is woken and joined
  // first. A thread cannot join itself, hence the id check.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

// A nonzero code makes the exported procedure return at once; zero lets it carry on.
int32_t twZnvSimScanner::Fault(const char* procedure) const
{
  std::lock_guard lock(mutex_);
  return settings_.ErrorCode(procedure);
}

bool twZnvSimScanner::Configure(const char* text)
{
  std::lock_guard lock(mutex_);
  return text && settings_.Apply(text);
}

void twZnvSimScanner::Step(int32_t lines)
{
  {
    std::lock_guard lock(mutex_);
    // Credits add up until WaitForLine uses them, one per line; a negative count adds nothing.
    // StartScan resets them, so steps granted before a scan starts are lost.
    stepCredits_ += std::max(lines, 0);
  }
  wake_.notify_all();
}

// Meant to be called twice: without a buffer it returns the bytes needed and the number of ports,
// with one it fills in names that each end in a zero byte. Two names of four characters need 10
// bytes; a buffer of 8 gets the first one, a count of 1 and a return of 5.
int32_t twZnvSimScanner::PortNames(char* buffer, int32_t size, int32_t* count)
{
  std::lock_guard lock(mutex_);
  int32_t needed = 0;
  for (const std::string& name : settings_.ports) needed += static_cast<int32_t>(name.size()) + 1;
  if (!buffer || size <= 0) {
    if (count) *count = static_cast<int32_t>(settings_.ports.size());
    return needed;
  }
  // Only whole names, so that the count always matches what the buffer holds.
  int32_t used = 0, written = 0;
  for (const std::string& name : settings_.ports) {
    const int32_t len = static_cast<int32_t>(name.size()) + 1;
    if (used + len > size) break;
    std::memcpy(buffer + used, name.c_str(), len);
    used += len;
    ++written;
  }
  if (count) *count = written;
  return used;
}

int32_t twZnvSimScanner::SelectPort(const char* name)
{
  if (!name) return -2;
  std::lock_guard lock(mutex_);
  // A scan already told to stop no longer blocks the change, even if its thread has not ended yet.
  if (busy_ && !stopRequested_) return -2;
  if (std::find(settings_.ports.begin(), settings_.ports.end(), name) == settings_.ports.end()) return 0;
  selectedPort_ = name;
  // Choosing a port, even the same one, drops the connection: InitVelmo must succeed again before
  // FirmwareVersion or StartScan will work.
  answered_ = false;
  return 1;
}

int32_t twZnvSimScanner::PortState()
{
  std::lock_guard lock(mutex_);
  return selectedPort_.empty() ? 0 : 1;
}

int32_t twZnvSimScanner::InitVelmo(const twZnv::Callbacks* callbacks)
{
  std::lock_guard lock(mutex_);
  if (busy_ && !stopRequested_) return -2;
  // Null keeps the callbacks registered earlier. They are stored even if the port then fails to
  // answer, and a scan uses the set that was current when it started.
  if (callbacks) callbacks_ = *callbacks;
  // This is where a device that went silent is brought back; until then StartScan answers -3.
  disconnected_ = false;
  answered_ = !selectedPort_.empty() && settings_.IsScanner(selectedPort_) && !settings_.IsDead(selectedPort_);
  return answered_ ? 1 : 0;
}

int32_t twZnvSimScanner::FirmwareVersion(char* buffer, int32_t size)
{
  if (!buffer || size <= 0) return -2;
  std::lock_guard lock(mutex_);
  if (!answered_ || disconnected_ || settings_.HasNoFirmware(selectedPort_)) return 0;
  const std::string text = settings_.FirmwareText(selectedPort_);
  // One byte is held back for the terminator, so a long text is cut short but still ends properly.
  const size_t len = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), len);
  buffer[len] = '\0';
  return 1;
}

int32_t twZnvSimScanner::ModeInfo(int32_t mode, twZnv::ModeInfo* info, int32_t size)
{
  if (!twZnvSimModes::IsMode(mode) || !info || size < twZnv::kModeInfoSize) return -2;
  *info = twZnvSimModes::Info(mode);
  return 1;
}

// Without a record, or with size 0, the return value is the size to allocate; a buffer that is too
// small gives -1 and is left untouched.
int32_t twZnvSimScanner::GetParam(int32_t mode, void* record, int32_t size)
{
  if (!twZnvSimModes::IsMode(mode)) return -2;
  constexpr int32_t kSize = sizeof(twZnv::ScanParam);
  if (!record || size == 0) return kSize;
  if (size < kSize) return -1;
  std::lock_guard lock(mutex_);
  std::memcpy(record, &params_[mode], kSize);
  return kSize;
}

// The record is limited before it is stored, so GetParam may return other values than were set,
// and StartScan can rely on the line count.
int32_t twZnvSimScanner::SetParam(int32_t mode, const void* record)
{
  if (!twZnvSimModes::IsMode(mode) || !record) return -2;
  twZnv::ScanParam param;
  // The header is copied alone first, because its size and area count decide whether an area may
  // be read after it. memcpy also spares the caller any alignment requirement.
  std::memcpy(&param.header, record, sizeof param.header);
  // The stand-in scans one area; further areas are accepted and ignored.
  if (param.header.areaCount < 1 || param.header.size < static_cast<int32_t>(sizeof(twZnv::ScanParam))) return -2;
  std::memcpy(&param.area, static_cast<const char*>(record) + sizeof param.header, sizeof param.area);
  param.header.size = sizeof(twZnv::ScanParam);
  param.header.mode = mode;
  param.header.areaCount = 1;
  twZnvSimModes::Normalize(mode, param.area);
  std::lock_guard lock(mutex_);
  if (busy_ && !stopRequested_) return -2;
  params_[mode] = param;
  return 1;
}

// Estimates for the given record without storing it, or for the mode's stored parameters when the
// record is null. A given area is limited exactly as SetParam would, so both describe the same
// scan.
int32_t twZnvSimScanner::EstimatedSeconds(int32_t mode, int32_t* seconds, const void* record)
{
  if (!twZnvSimModes::IsMode(mode) || !seconds) return -2;
  twZnv::ScanArea area;
  if (record) {
    twZnv::ScanParamHeader header;
    std::memcpy(&header, record, sizeof header);
    if (header.areaCount < 1 || header.size < static_cast<int32_t>(sizeof(twZnv::ScanParam))) return -2;
    std::memcpy(&area, static_cast<const char*>(record) + sizeof header, sizeof area);
    twZnvSimModes::Normalize(mode, area);
  } else {
    std::lock_guard lock(mutex_);
    area = params_[mode].area;
  }
  *seconds = twZnvSimTimeModel::ScanSeconds(mode, area);
  return 1;
}

// StartScan calls this after joining the old thread, because Measure reads reference_ without the
// lock. A mesh is kept while its path stays the same, so a file changed under that path is not
// read again.
bool twZnvSimScanner::LoadReference(const std::string& meshPath)
{
  if (reference_ && referencePath_ == meshPath) return true;
  auto reference = std::make_unique<twZnvSimReference>();
  if (meshPath.empty()) {
    *reference = twZnvSimReference::Vase();
  } else if (!reference->LoadStl(meshPath)) {
    std::fprintf(stderr, "ZNVDrv: cannot read the reference mesh %s\n", meshPath.c_str());
    return false;
  }
  // Replaced only after a successful load: a failure leaves the previous mesh and its path in
  // place.
  reference_ = std::move(reference);
  referencePath_ = meshPath;
  return true;
}

void twZnvSimScanner::JoinWorker(std::unique_lock<std::mutex>& lock)
{
  if (!worker_.joinable()) return;
  // Taking the thread out of worker_ under the lock ensures that no second caller joins it too.
  // The lock must be released for the join, since the old thread needs it to deliver or to notice
  // a stop. Other calls can slip in meanwhile, so callers must check the state again afterwards.
  std::thread old = std::move(worker_);
  lock.unlock();
  old.join();
  lock.lock();
}

int32_t twZnvSimScanner::StartScan(int32_t mode)
{
  if (!twZnvSimModes::IsMode(mode)) return -2;
  std::unique_lock lock(mutex_);
  // Needs a successful InitVelmo since the last SelectPort, Close or disconnection.
  if (!answered_ || disconnected_) return -3;
  // The scan thread cannot wait for itself.
  if (worker_.joinable() && worker_.get_id() == std::this_thread::get_id()) return -2;
  if (busy_ && !stopRequested_) return -2;
  // Past its finish (or told to stop) the old thread ends by itself; a late
  // line it still owes comes before the new scan's start.
  JoinWorker(lock);
  if (worker_.joinable() || (busy_ && !stopRequested_)) return -2;  // another thread started meanwhile
  // Loaded before any scan state changes, so a missing mesh returns -4 and leaves the device idle.
  if (!LoadReference(settings_.meshPath)) return -4;
  stopRequested_ = false;
  busy_ = true;
  stepCredits_ = 0;
  linesDelivered_ = 0;
  linesPlanned_ = params_[mode].area.lineCount;
  current_.points.clear();
  // The arguments are copied into the thread, so a later SetParam, InitVelmo or Configure affects
  // the next scan and not this one. The start callback may arrive before this call has returned.
  worker_ = std::thread(&twZnvSimScanner::Run, this, mode, params_[mode], callbacks_, settings_);
  return 1;
}

int32_t twZnvSimScanner::StopScan()
{
  std::unique_lock lock(mutex_);
  stopRequested_ = true;
  wake_.notify_all();
  // From the scan thread (a callback) the stop is only a request; from any
  // other thread the scan has ended, finish callback included, on return.
  if (!(worker_.joinable() && worker_.get_id() == std::this_thread::get_id())) JoinWorker(lock);
  // A device that went silent takes the stop but cannot confirm it.
  return disconnected_ ? -1 : 1;
}

int32_t twZnvSimScanner::LineData(twZnv::ScanPoint* buffer, int32_t bytes)
{
  if (!buffer || bytes < 0) return -2;
  std::lock_guard lock(mutex_);
  if (disconnected_) return -1;
  // Copies whole points only, and no more than the line has. The line stays until the next one
  // replaces it, so repeated calls return the same points; before the first line of a scan the
  // result is 0.
  const size_t n = std::min(current_.points.size(), static_cast<size_t>(bytes) / sizeof(twZnv::ScanPoint));
  std::memcpy(buffer, current_.points.data(), n * sizeof(twZnv::ScanPoint));
  return static_cast<int32_t>(n);
}

int32_t twZnvSimScanner::Status()
{
  std::lock_guard lock(mutex_);
  if (disconnected_) return -1;
  return busy_ ? 1 : 0;
}

int32_t twZnvSimScanner::ViewStat(int32_t* lineIndex, int32_t* lineCount)
{
  std::lock_guard lock(mutex_);
  if (lineIndex) *lineIndex = linesDelivered_;
  // The plan is the area's own line count, taken before Run reshapes the order, so the delivered
  // count can end below or above it.
  if (lineCount) *lineCount = linesPlanned_;
  return 1;
}

int32_t twZnvSimScanner::Close()
{
  std::unique_lock lock(mutex_);
  stopRequested_ = true;
  wake_.notify_all();
  if (!(worker_.joinable() && worker_.get_id() == std::this_thread::get_id())) JoinWorker(lock);
  // The selected port is kept, so InitVelmo alone is enough to connect again.
  answered_ = false;
  return 1;
}

// Returns true when the next line may be measured and false once a stop is requested. In step mode
// a line waits for a credit and ignores its due time; otherwise a due time already past lets it
// through at once.
bool twZnvSimScanner::WaitForLine(std::chrono::steady_clock::time_point due, bool stepMode)
{
  std::unique_lock lock(mutex_);
  if (stepMode) {
    wake_.wait(lock, [&] { return stopRequested_.load() || stepCredits_ > 0; });
    if (stopRequested_) return false;
    --stepCredits_;
    return true;
  }
  wake_.wait_until(lock, due, [&] { return stopRequested_.load(); });
  return !stopRequested_;
}

void twZnvSimScanner::Measure(int32_t mode, const twZnv::ScanArea& area, int32_t height,
                              const std::vector<int32_t>& steps, const twZnvSimSettings& settings,
                              uint64_t& random, Line& line) const
{
  const twZnv::ModeInfo info = twZnvSimModes::Info(mode);
  twZnvSimSection section, turned;
  // Steps become inches here: height 508 at 254 steps per inch cuts the mesh at 2 inches.
  reference_->Slice(static_cast<double>(height) / info.resolution1, section);
  const bool planar = mode == twZnv::kModePlanar;
  // The planar frame's turntable position as an angle: 800 of 3200 steps is a quarter turn. Rotary
  // lines carry the angle in x instead.
  const double turn = planar ? 2.0 * std::numbers::pi * area.turntable / info.revolutionSteps : 0.0;
  const double c = std::cos(turn), s = std::sin(turn);
  if (planar) section.TurnToSensor(turn, turned);
  line.height = height;
  // Each step gets a point, hit or not, so all lines of a scan have the same length and a miss is
  // marked invalid instead of left out.
  line.points.resize(steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    const int32_t x = steps[i];
    double measured = 0;
    const bool hit = planar ? turned.FirstFromSensor(static_cast<double>(x) / info.resolution0, measured)
                            : section.Outermost(2.0 * std::numbers::pi * x / info.resolution0, measured);
    // Both draws are made for every point so that one point's fate never
    // shifts the noise of the next.
    const double noise = Gaussian(random) * settings.noiseInch;
    // The uniform draw lies in [0, 1), so a dropout of 0 loses no point and a dropout of 1 loses
    // them all.
    const bool dropped = Uniform(random) < settings.dropout;
    if (!planar) {
      // Rotary depth is the radius along the ray at the turntable step x.
      const double depth = std::round((measured + noise) * info.resolution2);
      // A radius of 1.5 inches is 381 steps and passes; one beyond 1016 steps, or pushed below 0
      // by noise, is reported invalid.
      const bool valid = hit && !dropped && depth >= info.min2 && depth <= info.max2;
      line.points[i] = {x, height, valid ? static_cast<int32_t>(depth) : twZnv::kInvalidCoordinate, valid};
      continue;
    }
    // Planar depth grows away from the sensor, and limits the range; the
    // point itself is reported in the turntable's frame, turned back by
    // the frame's angle, as a calibrated scanner reports it: (x, -z) of
    // the object in width and depth steps.
    const double sensorDepth = -(measured + noise);
    const bool valid = hit && !dropped && std::round(sensorDepth * info.resolution2) >= info.min2 &&
                       std::round(sensorDepth * info.resolution2) <= info.max2;
    if (!valid) {
      // A planar point holds depth second and height third, the reverse of a rotary one. An
      // invalid point keeps its sensor step x, as there is no depth to turn it back with.
      line.points[i] = {x, twZnv::kInvalidCoordinate, height, false};
      continue;
    }
    const double xs = static_cast<double>(x) / info.resolution0, zs = measured + noise;
    // Undoes the turn applied to the section. At a quarter turn c is 0 and s is 1, so xo = zs and
    // zo = -xs: the sensor's depth becomes the object's width.
    const double xo = xs * c + zs * s, zo = -xs * s + zs * c;
    line.points[i] = {static_cast<int32_t>(std::lround(xo * info.resolution0)),
                      static_cast<int32_t>(std::lround(-zo * info.resolution2)), height, true};
  }
}

void twZnvSimScanner::Deliver(const twZnv::Callbacks& callbacks, Line&& line, int32_t reportedCount)
{
  {
    std::lock_guard lock(mutex_);
    // The line must be in place before the callback, which may fetch it through LineData. That
    // takes the same mutex, so calling back inside this block would deadlock.
    current_ = std::move(line);
    ++linesDelivered_;
  }
  if (callbacks.onScanData) callbacks.onScanData(reportedCount);
}

void twZnvSimScanner::Run(int32_t mode, twZnv::ScanParam param, twZnv::Callbacks callbacks, twZnvSimSettings settings)
{
  const twZnv::ScanArea& area = param.area;
  const std::vector<int32_t> steps = twZnvSimModes::FirstAxisSteps(mode, area);
  const int32_t lineCount = area.lineCount;
  // Mode and turntable position are mixed into the seed, so planar frames differ in their noise
  // while repeating a frame gives the same points.
  uint64_t random = settings.seed * 0x100000001b3ull ^ (uint64_t(mode) << 32) ^ uint32_t(area.turntable);

  // Delivery order: line numbers, reshaped by the configured line faults.
  std::vector<int32_t> order(lineCount);
  for (int32_t i = 0; i < lineCount; ++i) order[i] = i;
  if (settings.finishAfter >= 0 && settings.finishAfter < lineCount) order.resize(settings.finishAfter);
  int32_t lateLine = -1;
  if (settings.lateLine >= 0 && settings.lateLine < static_cast<int32_t>(order.size())) {
    lateLine = order[settings.lateLine];
    order.erase(order.begin() + settings.lateLine);
  }
  if (settings.swapLine >= 0 && settings.swapLine + 1 < static_cast<int32_t>(order.size()))
    std::swap(order[settings.swapLine], order[settings.swapLine + 1]);
  if (settings.duplicateLine >= 0 && settings.duplicateLine < static_cast<int32_t>(order.size()))
    order.insert(order.begin() + settings.duplicateLine + 1, order[settings.duplicateLine]);
  // Line number lineCount lies one pitch beyond the area's last line.
  if (settings.strayLine >= 0 && settings.strayLine < static_cast<int32_t>(order.size()))
    order.insert(order.begin() + settings.strayLine + 1, lineCount);

  if (callbacks.onScanStart) callbacks.onScanStart(0);

  using Clock = std::chrono::steady_clock;
  // All waits scale with pace, so a pace of 0 delivers lines as fast as they can be measured.
  const auto seconds = [&](double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s * settings.pace));
  };
  Clock::time_point due = Clock::now() + seconds(twZnvSimTimeModel::kSetupSeconds);
  const auto lineTime = seconds(twZnvSimTimeModel::LineSeconds(static_cast<int32_t>(steps.size())));
  int32_t delivered = 0;
  bool stopped = false;
  for (const int32_t index : order) {
    // Checked before a line is due, so the device goes silent only if lines remain: a limit equal
    // to the number of lines still finishes normally.
    if (settings.disconnectAfter >= 0 && delivered >= settings.disconnectAfter) {
      // Gone silent: no more lines and no finish, until someone gives up.
      std::unique_lock lock(mutex_);
      disconnected_ = true;
      wake_.wait(lock, [&] { return stopRequested_.load(); });
      busy_ = false;
      return;
    }
    // Due times add up from the start rather than from the last delivery, so a slow callback does
    // not delay the whole scan; later lines catch up.
    due += lineTime;
    if (!WaitForLine(due, settings.stepMode)) {
      stopped = true;
      break;
    }
    Line line;
    Measure(mode, area, area.start1 + index * area.pitch1, steps, settings, random, line);
    // Only the count passed to the callback is falsified; the stored line and what LineData
    // returns stay intact.
    const int32_t reported = delivered == settings.negativeLine ? -1
                             : delivered == settings.oversizeLine ? 65536
                                                                  : static_cast<int32_t>(line.points.size());
    Deliver(callbacks, std::move(line), reported);
    ++delivered;
  }
  // Cleared before the callback so that Status already reports idle inside it. A stopped scan gets
  // its finish callback too.
  busy_ = false;
  if (callbacks.onScanFinish) callbacks.onScanFinish(0);
  // The late line is owed by a scan that ran to its finish, whatever is
  // asked of the device after it.
  if (lateLine >= 0 && !stopped) {
    Line line;
    Measure(mode, area, area.start1 + lateLine * area.pitch1, steps, settings, random, line);
    const int32_t reported = static_cast<int32_t>(line.points.size());
    // Sent without waiting for a due time or a step credit, after the host has been told that the
    // scan is over.
    Deliver(callbacks, std::move(line), reported);
  }
}
