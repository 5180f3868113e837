#include "twPackedNormal.h"

#include <array>

namespace {

// Built at compile time: the tables exist before any thread can ask for
// them, so the unpacking needs no guard on the hot path.
template <int N>
constexpr std::array<float, N> MakeUnpackTable()
{
  std::array<float, N> table{};
  for (int i = 0; i < N; ++i)
    table[i] = static_cast<float>(i) * 2.0f / static_cast<float>(N - 1) - 1.0f;
  return table;
}

constexpr std::array<float, 1024> kTable10 = MakeUnpackTable<1024>();
constexpr std::array<float, 2048> kTable11 = MakeUnpackTable<2048>();

uint32_t Quantize(float component, float scale, float top)
{
  float v = (component + 1.0f) * scale;
  if (!(v > 0.0f))  // also catches NaN
    v = 0.0f;
  if (v > top)
    v = top;
  return static_cast<uint32_t>(v);
}

}  // namespace

uint32_t PackUnitNormal(const twVec3f& n)
{
  const uint32_t a = Quantize(n.x, 511.5f, 1023.0f);
  const uint32_t b = Quantize(n.y, 1023.5f, 2047.0f);
  const uint32_t c = Quantize(n.z, 1023.5f, 2047.0f);
  return a << 22 | b << 11 | c;
}

twVec3f UnpackUnitNormal(uint32_t word)
{
  return {kTable10[word >> 22], kTable11[(word >> 11) & 0x7FF], kTable11[word & 0x7FF]};
}
