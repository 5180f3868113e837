/*
 * Computes a scan's duration as setup time plus line count times the cost of one line, rounded up
 * to whole seconds.
 */
#include "twZnvSimTimeModel.h"

#include "twZnvSimModes.h"

#include <cmath>

int32_t twZnvSimTimeModel::ScanSeconds(int32_t mode, const twZnv::ScanArea& area)
{
  const double points = static_cast<double>(twZnvSimModes::FirstAxisSteps(mode, area).size());
  const double seconds = kSetupSeconds + twZnvSimModes::LineCount(area) * (kLineSeconds + kPointSeconds * points);
  return static_cast<int32_t>(std::ceil(seconds));
}
