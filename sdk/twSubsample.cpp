// Mode 0 is selection sampling (Knuth's algorithm S): point i of the
// remaining ones is picked with probability needed / remaining, which yields
// the target count in ascending order in one pass.  The test is "draw x
// remaining <= needed", so once nothing is needed a draw of 0 still picks
// one more point; a hidden pick uses up its place without being listed.
// Mode 1 sorts the points into normal buckets with a counting sort (stable,
// so each bucket starts in ascending order), shuffles each bucket in place
// and takes the buckets' last entries round-robin.

#include "twSubsample.h"

#include "twPackedNormal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kUsed = 0x01;
constexpr uint8_t kHidden = 0x04;

bool IsUsed(const twSubsampleCloud& cloud, uint32_t i)
{
  return !cloud.elementFlags || (cloud.elementFlags[i] & kUsed);
}

bool IsHidden(const twSubsampleCloud& cloud, uint32_t i)
{
  return cloud.elementFlags && (cloud.elementFlags[i] & kHidden);
}

uint32_t CountLive(const twSubsampleCloud& cloud)
{
  if (!cloud.elementFlags)
    return cloud.count;
  uint32_t live = 0;
  for (uint32_t i = 0; i < cloud.count; ++i)
    live += cloud.elementFlags[i] & kUsed;
  return live;
}

// -1, 0 or 1: the truncation of a scaled component, held to the three cells
// a unit normal can reach (NaN lands in the middle one).
int Cell(float component)
{
  const double v = component * -2.8284;
  return v >= 1.0 ? 1 : (v <= -1.0 ? -1 : 0);
}

void SelectRandom(const twSubsampleCloud& cloud, uint32_t live, int64_t target, twRandom15& random,
                  std::vector<int>& out)
{
  if (target >= live) {
    for (uint32_t i = 0; i < cloud.count; ++i)
      if (IsUsed(cloud, i) && !IsHidden(cloud, i))
        out.push_back(static_cast<int>(i));
    return;
  }
  constexpr float kScale = 3.0518509e-05f;  // 1 / 32767
  double remaining = live, needed = static_cast<double>(target);
  for (uint32_t i = 0; i < cloud.count; ++i) {
    if (!IsUsed(cloud, i))
      continue;
    const float x = static_cast<float>(random.Next()) * kScale;
    if (x * remaining <= needed) {
      if (!IsHidden(cloud, i))
        out.push_back(static_cast<int>(i));
      needed -= 1;
    }
    remaining -= 1;
  }
}

void SelectByNormal(const twSubsampleCloud& cloud, uint32_t live, int64_t target, twRandom15& random,
                    std::vector<int>& out)
{
  const bool hasNormals = cloud.normals || cloud.packedNormals;
  std::vector<uint8_t> bucketOf(cloud.count, 0);
  uint32_t start[kNormalBuckets + 1] = {};
  for (uint32_t i = 0; i < cloud.count; ++i) {
    if (!IsUsed(cloud, i))
      continue;
    if (hasNormals) {
      const twVec3f n = cloud.normals ? cloud.normals[i] : UnpackUnitNormal(cloud.packedNormals[i]);
      bucketOf[i] = static_cast<uint8_t>(NormalBucket(n));
    }
    ++start[bucketOf[i] + 1];
  }
  for (int b = 0; b < kNormalBuckets; ++b)
    start[b + 1] += start[b];

  std::vector<int> sorted(live);
  uint32_t fill[kNormalBuckets];
  std::copy(start, start + kNormalBuckets, fill);
  for (uint32_t i = 0; i < cloud.count; ++i)
    if (IsUsed(cloud, i))
      sorted[fill[bucketOf[i]]++] = static_cast<int>(i);

  for (int b = 0; b < kNormalBuckets; ++b) {
    int* bucket = sorted.data() + start[b];
    const uint32_t size = start[b + 1] - start[b];
    for (uint32_t k = 1; k < size; ++k)
      std::swap(bucket[k], bucket[static_cast<uint32_t>(random.Next()) % (k + 1)]);
  }

  // fill[b] is now the end of bucket b; each round takes the entry before it.
  while (static_cast<int64_t>(out.size()) < target) {
    bool took = false;
    for (int b = 0; b < kNormalBuckets; ++b) {
      if (fill[b] > start[b]) {
        out.push_back(sorted[--fill[b]]);
        took = true;
      }
    }
    if (!took)
      break;
  }
}

}  // namespace

int NormalBucket(const twVec3f& n)
{
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  int axis;
  float dominant, a, b;
  if (ax > ay && ax > az)
    axis = 0, dominant = n.x, a = n.y, b = n.z;
  else if (ay > az)
    axis = 1, dominant = n.y, a = n.z, b = n.x;
  else
    axis = 2, dominant = n.z, a = n.x, b = n.y;
  if (!(dominant > 0.0f))
    a = -a, b = -b;
  return 10 + 16 * axis - 4 * Cell(a) - Cell(b);
}

void Subsample(const twSubsampleCloud& cloud, float ratio, int mode, twRandom15& random, std::vector<int>& out)
{
  out.clear();
  if (mode != 0 && mode != 1)
    return;
  const uint32_t live = CountLive(cloud);
  const double scaled = static_cast<double>(live) * ratio;
  // Truncated toward zero.  A target of 0 can still pick one point in mode 0
  // (a draw of 0 passes "<= needed"); a negative or NaN ratio picks none.
  const int64_t target = std::isnan(scaled) ? -1 : static_cast<int64_t>(std::clamp(scaled, -1.0, 4294967296.0));
  out.reserve(static_cast<size_t>(std::clamp<int64_t>(target, 0, live)));
  if (mode == 0)
    SelectRandom(cloud, live, target, random, out);
  else
    SelectByNormal(cloud, live, target, random, out);
}
