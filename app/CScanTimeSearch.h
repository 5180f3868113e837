#pragma once
// Scan times and the height pitch that gives them.  The operator types or
// steps a scan time in minutes; the pitch is found in the scanner record,
// which rounds every pitch it is given to one the scanner can do and
// estimates the scan's duration for it.  Only one thing is relied on: a
// coarser pitch never gives a longer estimate.

#include <atomic>

class CKernelCalls;

class CScanTimeSearch {
public:
  // Whole minutes of the shortest, the longest and the chosen scan.
  struct Times {
    int shortest = 0;
    int longest = 0;
    int chosen = 0;
  };

  explicit CScanTimeSearch(CKernelCalls& kernel);

  // The coarsest (`upperLimit` / 100), finest and middle pitch in turn,
  // each with its estimate; the record keeps the middle pitch, which goes
  // to `middle`.  `print` writes the three pitches to standard output.
  Times ThreePitches(float upperLimit, bool print, float* middle = nullptr);

  // The end of a preview: the three pitches without printing, the middle
  // one kept in the profile as "Pitch" for Reset to Default.
  Times AfterPreview(float upperLimit);

  // A scan time typed over `times.chosen`: the pitch whose estimate fits
  // `typed` minutes within the range of `times`; returns the minutes to
  // show.  Before any preview, or with the time unchanged, nothing moves.
  int TypedTime(int typed, const Times& times);

  // One step of the scan-time spin by `delta` of the record's pitch steps.
  // False when a step is already running (the notice is ignored); else
  // `times.chosen` gets the new minutes.
  bool Spin(int delta, Times& times);

private:
  int FitTypedTime(int typed, const Times& times);
  int EstimateMinutes();
  void WaitForKernel();

  CKernelCalls& kernel_;
  static std::atomic<bool> spinning_;
};
