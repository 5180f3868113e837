/*
 * Turns alignment results into numbered messages and flag changes on the application, and packs
 * float errors into the integer lists of the alignment fields. Both alignment tasks go through it,
 * and what it leaves in the flags steers the next pairwise run.
 */
#include "twAlignMessages.h"

#include "twAlignmentField.h"
#include "twApp.h"
#include "twMsg.h"

#include <bit>
#include <cstdint>

void twAlignMessages::PostResult(twApp* app, const twIcpResult& r)
{
  twMsg msg(twMsg::kStatus, 78);
  msg.SetInt(0, r.objectIndex);
  msg.SetFloat(1, float(r.rmse));
  msg.SetFloat(2, float(r.mean));
  msg.SetFloat(3, float(r.minimum));
  msg.SetFloat(4, float(r.maximum));
  msg.SetFloat(5, float(r.stdDev));
  msg.SetInt(6, r.pairCount);
  msg.SetInt(7, app->GetLongFlag(kIterationFlag));
  app->SendMsg(&msg);
}

void twAlignMessages::PostConverged(twApp* app, int mode, float largest)
{
  twMsg msg(twMsg::kStatus, 87);
  msg.SetInt(0, mode);
  msg.SetFloat(1, largest);
  app->SendMsg(&msg);
}

void twAlignMessages::PostFailed(twApp* app, float factor, int pairCount)
{
  twMsg msg(twMsg::kNotice, 88);
  msg.SetFloat(0, factor);
  msg.SetInt(1, pairCount);
  app->SendMsg(&msg);
}

void twAlignMessages::PostNoTarget(twApp* app)
{
  twMsg msg(twMsg::kError, 90);
  app->SendMsg(&msg);
}

void twAlignMessages::StopRunning(twApp* app) { app->SetBooleanFlag(kRunningFlag, false, true); }

void twAlignMessages::MarkConverged(twApp* app)
{
  app->SetBooleanFlag(kRunningFlag, false, true);
  app->SetLongFlag(kIterationFlag, -1, true);
}

void twAlignMessages::AppendError(twAlignmentField* field, float value)
{
  if (field)
    field->AddIndex(std::bit_cast<int32_t>(value));
}

float twAlignMessages::ErrorAt(const std::vector<int>& history, size_t i)
{
  // The index is not checked; callers test the history's size before they ask for its last or
  // second last entry.
  return std::bit_cast<float>(static_cast<int32_t>(history[i]));
}

void twAlignMessages::SettlePairwiseRun(twApp* app, const twIcpResult& result, float e, float c0, float& sampleRate)
{
  if (result.ok && c0 > result.rmse) {
    // A failed run reports an RMSE of 0; only a measured one converges.
    MarkConverged(app);
    return;
  }
  // Tightens in steps by how far the error lies below the factor: with e at 4 and an RMSE of 0.3
  // the ratio is 0.075, so the next factor is 0.8. From a ratio of 0.5 upwards the factor stays.
  if (e > result.rmse && result.pairCount > 500) {
    const double r = result.rmse / e;
    if (r < 0.1)
      app->SetFloatFlag(kSearchFactorFlag, 0.2f * e, true);
    else if (r < 0.25)
      app->SetFloatFlag(kSearchFactorFlag, 0.5f * e, true);
    else if (r < 0.5)
      app->SetFloatFlag(kSearchFactorFlag, 0.75f * e, true);
  }
  // The largest limit is tested first, so just one reduction applies: 12000 pairs turn a rate of
  // 0.5 into 0.1.
  if (result.pairCount > 20000)
    sampleRate *= 0.1f;
  else if (result.pairCount > 10000)
    sampleRate *= 0.2f;
  else if (result.pairCount > 5000)
    sampleRate *= 0.5f;
}
