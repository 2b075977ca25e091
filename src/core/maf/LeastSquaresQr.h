#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace calvane::maf {

// A dense matrix of rows × cols doubles, stored row by row.
struct DenseMatrix {
    std::size_t rows = 0;
    std::size_t cols = 0;
    std::vector<double> values;

    double& at(std::size_t row, std::size_t col) { return values[row * cols + col]; }
    double at(std::size_t row, std::size_t col) const { return values[row * cols + col]; }
};

// The c that minimises |A·c − b| (A has at least as many rows as columns), by Householder
// QR of A: unlike the normal equations it does not square A's condition, so a polynomial
// of degree 10 keeps the accuracy its points allow. None when a diagonal entry of R is no
// more than relativePivotFloor × the largest one: the columns are then dependent within
// rounding and any answer would be noise. Scale the columns to similar norms first, or the
// comparison says more about the units than about the system.
std::optional<std::vector<double>> solveLeastSquaresQr(DenseMatrix a, std::vector<double> b,
                                                       double relativePivotFloor);

} // namespace calvane::maf
