#pragma once
// Real roots of monic polynomials up to degree four, as used to find the
// largest eigenvalue of Horn's symmetric 4x4 matrix in closed form.

// x² + b x + c.  Both roots, or 0 roots (both set to 0) when they are
// complex; the roots are formed without cancellation.
int SolveQuadratic(double b, double c, double roots[2]);

// One real root of x³ + a2 x² + a1 x + a0: with three real roots, the
// largest when a2 < 0 and the smallest otherwise.
double SolveCubic(double a2, double a1, double a0);

// The real roots of x³ + a2 x² + a1 x + a0 in ascending order, a double
// root once; their count (1 to 3).
int SolveCubicAll(double a2, double a1, double a0, double roots[3]);

// Real roots of x⁴ + c3 x³ + c2 x² + c1 x + c0 by Ferrari's resolvent
// cubic, polished by Newton steps; the count written (0, 2 or 4).
int SolveQuartic(double c3, double c2, double c1, double c0, double roots[4]);

// det(λI − N) = λ⁴ + c3 λ³ + c2 λ² + c1 λ + c0 of a 4x4 matrix: c3 the
// negated trace, c2 the principal 2x2 minors, c1 the negated principal 3x3
// minors, c0 the determinant.
void CharacteristicPolynomial4(const double n[4][4], double& c3, double& c2, double& c1, double& c0);
