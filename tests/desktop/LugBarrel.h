#pragma once
// A barrel 2.6 inches high whose cross-section bulges into a smooth lug on
// one side, off every axis, standing `lift` above the table, written as a
// text STL for the stand-in scanner to scan.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

// `seen` is told every corner written and the radius it stands at.
inline bool WriteLugBarrelStl(const QString& path, double lift,
                              const std::function<void(const std::array<double, 3>& p, double r)>& seen)
{
  constexpr int kAround = 144, kUp = 40;
  const auto at = [&](int a, int u) {
    const double phi = 2 * std::numbers::pi * a / kAround, t = double(u) / kUp;
    const double d = std::remainder(phi - 0.6, 2 * std::numbers::pi) / 0.45;
    const double r = (0.9 + 0.35 * std::sin(std::numbers::pi * t)) * (1.0 + 0.45 * std::exp(-d * d));
    const std::array<double, 3> p = {r * std::sin(phi), lift + 2.6 * t, r * std::cos(phi)};
    seen(p, r);
    return p;
  };
  QByteArray text = "solid barrel\n";
  const auto facet = [&](const std::array<double, 3>& a, const std::array<double, 3>& b,
                         const std::array<double, 3>& c) {
    text += "facet normal 0 0 0\n outer loop\n";
    for (const auto& p : {a, b, c})
      text += QString("  vertex %1 %2 %3\n").arg(p[0], 0, 'g', 9).arg(p[1], 0, 'g', 9).arg(p[2], 0, 'g', 9).toLatin1();
    text += " endloop\nendfacet\n";
  };
  for (int u = 0; u < kUp; ++u)
    for (int a = 0; a < kAround; ++a) {
      facet(at(a, u), at(a + 1, u), at(a + 1, u + 1));
      facet(at(a, u), at(a + 1, u + 1), at(a, u + 1));
    }
  const std::array<double, 3> low = {0, lift, 0}, high = {0, lift + 2.6, 0};
  for (int a = 0; a < kAround; ++a) {
    facet(low, at(a + 1, 0), at(a, 0));
    facet(high, at(a, kUp), at(a + 1, kUp));
  }
  text += "endsolid barrel\n";
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}
