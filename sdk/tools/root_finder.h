#pragma once
// Bisection on an interval whose ends give the function opposite signs.
// Subclasses supply the function (and its derivative, for finders that want
// one).

class root_finder {
public:
  virtual ~root_finder() = default;
  virtual double f(double t) const = 0;
  virtual double df(double t) const = 0;

  // Halves [lower, upper] until the half width is within the tolerance or
  // the function is exactly zero at the middle.  status 1 (result unchanged)
  // when both ends have the same sign.
  void Solve();

  int max_iterations = 100;  // bisection needs no cap: the interval halves
  int status = 0;            // 0 root found, 1 no sign change
  double tolerance = 0.0001;
  double lower = 0.0;
  double result = 0.0;
  double upper = 1.0;
};
