#pragma once
// A small dense matrix of doubles, stored row by row, with the LU
// factorisation and solve that Horn's fit needs.  Indices are 0-based.

#include <cstddef>
#include <vector>

class twDenseMatrix {
public:
  twDenseMatrix() = default;
  twDenseMatrix(int rows, int cols, double fill = 0.0)
      : rows_(rows), cols_(cols), data_(static_cast<size_t>(rows) * cols, fill)
  {
  }

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  double& operator()(int r, int c) { return data_[static_cast<size_t>(r) * cols_ + c]; }
  double operator()(int r, int c) const { return data_[static_cast<size_t>(r) * cols_ + c]; }
  double* Row(int r) { return data_.data() + static_cast<size_t>(r) * cols_; }

private:
  int rows_ = 0;
  int cols_ = 0;
  std::vector<double> data_;
};

// LU factorisation with partial pivoting, in place: the unit lower triangle
// below the diagonal, the upper triangle on and above it.  pivots[j] is the
// row exchanged with row j.  0 on success, 1 when a pivot is exactly zero
// (singular).
int LU_factor(twDenseMatrix& m, std::vector<int>& pivots);

// Solves m x = b in place for a matrix factored by LU_factor.
void LU_solve(const twDenseMatrix& m, const std::vector<int>& pivots, std::vector<double>& b);
