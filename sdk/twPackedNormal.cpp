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
    table[i] = static_cast<float>(i * 2.0 / (N - 1) - 1.0);  // rounded once
  return table;
}

constexpr std::array<float, 1024> kTable10 = MakeUnpackTable<1024>();
constexpr std::array<float, 2048> kTable11 = MakeUnpackTable<2048>();

// Quantised in double: there the code is the truncation of the exact value,
// while float arithmetic rounds some components across a code boundary.
uint32_t Quantize(float component, double scale, double top)
{
  double v = (static_cast<double>(component) + 1.0) * scale;
  if (!(v > 0.0))  // also catches NaN
    v = 0.0;
  if (v > top)
    v = top;
  return static_cast<uint32_t>(v);
}

}  // namespace

uint32_t PackUnitNormal(const twVec3f& n)
{
  const uint32_t a = Quantize(n.x, 511.5, 1023.0);
  const uint32_t b = Quantize(n.y, 1023.5, 2047.0);
  const uint32_t c = Quantize(n.z, 1023.5, 2047.0);
  return a << 22 | b << 11 | c;
}

twVec3f UnpackUnitNormal(uint32_t word)
{
  return {kTable10[word >> 22], kTable11[(word >> 11) & 0x7FF], kTable11[word & 0x7FF]};
}
