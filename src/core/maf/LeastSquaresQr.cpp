#include "maf/LeastSquaresQr.h"

#include <algorithm>
#include <cmath>

namespace calvane::maf {

namespace {

// Reflects column k of A (rows k..m−1) onto ±|column|·e_k and applies the same reflection
// to the later columns and to b. Returns R's diagonal entry for column k.
double reflectColumn(DenseMatrix& a, std::vector<double>& b, std::size_t k) {
    const std::size_t m = a.rows;
    double norm = 0.0;
    for (std::size_t i = k; i < m; ++i)
        norm = std::hypot(norm, a.at(i, k));
    if (norm == 0.0)
        return 0.0;
    // The sign that avoids cancellation in v_k = a_kk − alpha.
    const double alpha = a.at(k, k) > 0 ? -norm : norm;
    std::vector<double> v(m, 0.0);
    v[k] = a.at(k, k) - alpha;
    for (std::size_t i = k + 1; i < m; ++i)
        v[i] = a.at(i, k);
    // vᵀv = 2·norm·|v_k| for this choice of alpha, exactly in exact arithmetic.
    const double vv = 2.0 * norm * std::fabs(v[k]);
    auto reflect = [&](auto&& element) {
        double dot = 0.0;
        for (std::size_t i = k; i < m; ++i)
            dot += v[i] * element(i);
        const double factor = 2.0 * dot / vv;
        for (std::size_t i = k; i < m; ++i)
            element(i) -= factor * v[i];
    };
    for (std::size_t j = k + 1; j < a.cols; ++j)
        reflect([&](std::size_t i) -> double& { return a.at(i, j); });
    reflect([&](std::size_t i) -> double& { return b[i]; });
    return alpha;
}

} // namespace

std::optional<std::vector<double>> solveLeastSquaresQr(DenseMatrix a, std::vector<double> b,
                                                       double relativePivotFloor) {
    const std::size_t n = a.cols;
    if (a.rows < n || b.size() != a.rows)
        return std::nullopt;
    std::vector<double> diagonal(n);
    for (std::size_t k = 0; k < n; ++k)
        diagonal[k] = reflectColumn(a, b, k);
    double largest = 0.0;
    for (const double d : diagonal)
        largest = std::max(largest, std::fabs(d));
    for (const double d : diagonal)
        if (!(std::fabs(d) > relativePivotFloor * largest))
            return std::nullopt;
    std::vector<double> c(n);
    for (std::size_t k = n; k-- > 0;) {
        double sum = b[k];
        for (std::size_t j = k + 1; j < n; ++j)
            sum -= a.at(k, j) * c[j];
        c[k] = sum / diagonal[k];
    }
    return c;
}

} // namespace calvane::maf
