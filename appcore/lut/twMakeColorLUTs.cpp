// Writes the four standard colour lookup tables (4096 RGB entries each, a
// count and then "r g b" lines) into the Texture folder beside the kernel.
// Run by the build; the tables are ours: a grey ramp, a blue-to-red and a
// red-to-blue false-colour scale, and a black-red-yellow-white heat scale.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kEntries = 4096;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

struct Rgb {
  float r, g, b;
};

Rgb Grey(float t) { return {t, t, t}; }

// Blue, cyan, green, yellow, red.
Rgb FalseColour(float t)
{
  return {Clamp01(1.5f - std::fabs(4 * t - 3)), Clamp01(1.5f - std::fabs(4 * t - 2)),
          Clamp01(1.5f - std::fabs(4 * t - 1))};
}

Rgb ReversedFalseColour(float t)
{
  const Rgb c = FalseColour(t);
  return {c.b, c.g, c.r};
}

// Black, red, yellow, white.
Rgb Temperature(float t) { return {Clamp01(3 * t), Clamp01(3 * t - 1), Clamp01(3 * t - 2)}; }

bool Write(const std::string& path, Rgb (*colour)(float))
{
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file)
    return false;
  std::fprintf(file, "%d\n", kEntries);
  for (int i = 0; i < kEntries; ++i) {
    const Rgb c = colour(static_cast<float>(i) / (kEntries - 1));
    std::fprintf(file, "%f %f %f\n", c.r, c.g, c.b);
  }
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <Texture folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = Write(folder + "/GreyScaleLUT.dat", Grey) && Write(folder + "/RGBFalseColorLUT.dat", FalseColour) &&
                  Write(folder + "/BGRFalseColorLUT.dat", ReversedFalseColour) &&
                  Write(folder + "/TemperatureColorLUT.dat", Temperature);
  if (!ok)
    std::fprintf(stderr, "cannot write the colour tables into %s\n", folder.c_str());
  return ok ? 0 : 1;
}
