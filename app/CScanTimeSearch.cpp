/*
 * Finds the pitch that fits a wanted scan time by setting a pitch in the kernel and asking for its
 * time estimate. ThreePitches tries a coarse, the finest and a middle pitch for the shortest,
 * longest and chosen times, and a typed time is then fitted between them. The height setter
 * returns the pitch it settled on, and that value is passed on to the width. Each estimate follows
 * both setters, so their order matters.
 */
#include "CScanTimeSearch.h"

#include "CKernelCalls.h"
#include "CKernelWait.h"
#include "CScanPreferences.h"
#include "ScanPageState.h"

#include <QString>

#include <cstdio>

std::atomic<bool> CScanTimeSearch::spinning_{false};

namespace {

// Asking for a pitch finer than any scanner can do returns the finest one.
constexpr float kFinerThanAny = 1e-8f;

}  // namespace

CScanTimeSearch::CScanTimeSearch(CKernelCalls& kernel) : kernel_(kernel) {}

// Whole minutes, rounded down: 119 seconds give 1.
int CScanTimeSearch::EstimateMinutes() { return kernel_.ZnvPlanarEstimateTime(true) / 60; }

void CScanTimeSearch::WaitForKernel()
{
  CKernelWait::Until([this] { return kernel_.IsTaskComplete(); });
}

CScanTimeSearch::Times CScanTimeSearch::ThreePitches(float upperLimit, bool print, float* middle)
{
  Times times;
  float coarse = upperLimit / 100.0f;
  if (print)
    printf("*******dymax = %f\n", coarse);
  coarse = kernel_.SetZnvHeightPitch(coarse);
  if (print)
    printf("*******dymax = %f\n", coarse);
  kernel_.SetZnvWidthPitch(coarse);
  times.shortest = EstimateMinutes();

  float fine = kernel_.SetZnvHeightPitch(kFinerThanAny);
  if (print)
    printf("********dymin = %f\n", fine);
  kernel_.SetZnvWidthPitch(fine);
  times.longest = EstimateMinutes();

  // Tried last so that the middle pitch is the one left in the kernel, matching times.chosen.
  float mid = kernel_.SetZnvHeightPitch((fine + coarse) / 2.0f);
  if (print)
    printf("********dyuser = %f\n", mid);
  kernel_.SetZnvWidthPitch(mid);
  times.chosen = EstimateMinutes();
  if (print)
    fflush(stdout);
  if (middle)
    *middle = mid;
  return times;
}

CScanTimeSearch::Times CScanTimeSearch::AfterPreview(float upperLimit)
{
  float middle = 0.0f;
  Times times = ThreePitches(upperLimit, false, &middle);
  CScanPreferences::WriteProfileText(QStringLiteral("Pitch"), QString::asprintf("%.8f", middle));
  return times;
}

int CScanTimeSearch::TypedTime(int typed, const Times& times)
{
  kernel_.SetTool(12306);
  if (typed == times.chosen || theScanState == eScanIdle)
    return times.chosen;
  return FitTypedTime(typed, times);
}

int CScanTimeSearch::FitTypedTime(int typed, const Times& times)
{
  float coarse = kernel_.UpdateZnvHeightMax() / 100.0f;
  // Asking for the finest pitch also sets it, so each way out below sets a pitch again.
  float fine = kernel_.SetZnvHeightPitch(kFinerThanAny);
  if (typed <= times.shortest) {
    coarse = kernel_.SetZnvHeightPitch(coarse);
    kernel_.SetZnvWidthPitch(coarse);
    return times.shortest;
  }
  if (typed >= times.longest) {
    fine = kernel_.SetZnvHeightPitch(fine);
    kernel_.SetZnvWidthPitch(fine);
    return times.longest;
  }
  // Bisect on the pitch: lo gives the shorter time, hi the longer; a tie
  // moves hi so that lo stays the coarser end whose estimate is below.
  float target = static_cast<float>(typed) * 60.0f;
  float lo = coarse;
  float hi = fine;
  // Each pass normally halves the interval: with lo 1.0, hi 0.1 and fine 0.1 the gap goes 0.45,
  // 0.225, 0.1125, 0.05625 and the loop ends after four passes, below 0.11.
  do {
    float mid = kernel_.SetZnvHeightPitch((lo + hi) / 2.0f);
    kernel_.SetZnvWidthPitch(mid);
    float seconds = static_cast<float>(kernel_.ZnvPlanarEstimateTime(true));
    float before = lo - hi;
    if (seconds < target)
      lo = mid;
    else
      hi = mid;
    // The record may round the middle back onto an end; the interval then
    // stops shrinking and the search would never end.
    if (!(lo - hi < before))
      break;
  } while (lo - hi > 1.1f * fine);
  // The last pitch tried may have become hi, so lo is set again. As lo is the end kept below the
  // target, a typed 10 can come back as 9.
  lo = kernel_.SetZnvHeightPitch(lo);
  kernel_.SetZnvWidthPitch(lo);
  return EstimateMinutes();
}

bool CScanTimeSearch::Spin(int delta, Times& times)
{
  bool idle = false;
  // A spin that arrives while one is running is refused with `times` untouched; the flag is
  // static, so this holds across all objects.
  if (!spinning_.compare_exchange_strong(idle, true))
    return false;
  WaitForKernel();
  kernel_.SetZnvHeightPitchAdjust(delta);
  kernel_.SetZnvWidthPitch(kernel_.UpdateZnvHeightPitch());
  WaitForKernel();
  times.chosen = static_cast<int>(kernel_.ZnvPlanarEstimateTime(true) / 60.0);
  // A step that falls below the shortest time is brought back to a hundredth of the height, as
  // FitTypedTime does.
  if (times.chosen < times.shortest) {
    times.chosen = times.shortest;
    WaitForKernel();
    float height = kernel_.UpdateZnvHeightMax();
    WaitForKernel();
    float pitch = kernel_.SetZnvHeightPitch(height / 100.0f);
    WaitForKernel();
    kernel_.SetZnvWidthPitch(pitch);
  }
  spinning_ = false;
  return true;
}
