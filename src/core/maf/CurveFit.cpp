#include "maf/CurveFit.h"

#include "util/Format.h"

#include "maf/LeastSquaresQr.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace calvane::maf {

namespace {

constexpr double kVoltageStep = 0.01;
constexpr double kVoltageTop = 5.0;
// GetMaxVoltage walks down from 5 in steps of 0.01; this many steps reach 0. A curve that
// falls all the way (a straight falling line) would otherwise walk on without end.
constexpr int kMaxVoltageSteps = 500;

} // namespace

int TCurveFit::SetDegree(int n) {
    m_degree = std::clamp(n, 0, kMaxDegree);
    return m_degree;
}

int TCurveFit::SetNumberPoints(int n) {
    m_count = std::clamp(n, 0, kMaxPoints);
    return m_count;
}

Status TCurveFit::checkPoints() const {
    std::vector<float> xs;
    for (int i = 0; i < m_count; ++i) {
        const Point& p = m_points[static_cast<std::size_t>(i)];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return Status::failure(
                strprintf("point %d (x %g, y %g) is not a finite number", i + 1, p.x, p.y));
        xs.push_back(p.x);
    }
    std::sort(xs.begin(), xs.end());
    const auto distinct = std::unique(xs.begin(), xs.end()) - xs.begin();
    if (distinct <= m_degree)
        return Status::failure(strprintf("%d points with %d distinct x values determine no "
                                         "polynomial of degree %d: it needs at least %d",
                                         m_count, static_cast<int>(distinct), m_degree,
                                         m_degree + 1));
    return Status::success();
}

Status TCurveFit::CurveFitData() {
    if (const Status checked = checkPoints(); !checked)
        return checked;
    const auto m = static_cast<std::size_t>(m_count);
    const auto n = static_cast<std::size_t>(m_degree) + 1;
    // The powers are taken of t = x / 2^e with |t| < 1 and every column is scaled by a power
    // of two to a norm in [0.5, 1): the powers cannot overflow, the pivot test compares like
    // with like, and undoing the scaling below is exact.
    float largest = 0.0f;
    for (std::size_t i = 0; i < m; ++i)
        largest = std::max(largest, std::fabs(m_points[i].x));
    int xExponent = 0;
    std::frexp(largest, &xExponent);
    DenseMatrix a{m, n, std::vector<double>(m * n)};
    std::vector<double> b(m);
    for (std::size_t i = 0; i < m; ++i) {
        const double t = std::ldexp(static_cast<double>(m_points[i].x), -xExponent);
        double power = 1.0;
        for (std::size_t k = 0; k < n; ++k, power *= t)
            a.at(i, k) = power;
        b[i] = m_points[i].y;
    }
    std::vector<int> columnExponent(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        double norm = 0.0;
        for (std::size_t i = 0; i < m; ++i)
            norm = std::hypot(norm, a.at(i, k));
        std::frexp(norm, &columnExponent[k]);
        for (std::size_t i = 0; i < m; ++i)
            a.at(i, k) = std::ldexp(a.at(i, k), -columnExponent[k]);
    }
    // Pivots below this share of the largest are rounding noise of dependent columns.
    const double pivotFloor = static_cast<double>(m) * std::numeric_limits<double>::epsilon();
    const std::optional<std::vector<double>> scaled =
        solveLeastSquaresQr(std::move(a), std::move(b), pivotFloor);
    if (!scaled)
        return Status::failure(strprintf("the x values lie too close together to determine a "
                                         "polynomial of degree %d (the system is singular "
                                         "within rounding)",
                                         m_degree));
    std::vector<double> coefficients(n);
    for (std::size_t k = 0; k < n; ++k) {
        coefficients[k] =
            std::ldexp((*scaled)[k], -columnExponent[k] - xExponent * static_cast<int>(k));
        if (!std::isfinite(coefficients[k]))
            return Status::failure(strprintf("the coefficients of a polynomial of degree %d "
                                             "through these points lie beyond double range",
                                             m_degree));
    }
    m_coefficients = std::move(coefficients);
    m_formula = GetFXStg();
    return Status::success();
}

double TCurveFit::F(double x) const {
    if (m_coefficients.empty())
        return 0.0;
    double y = m_coefficients[0];
    for (std::size_t i = 1; i < m_coefficients.size(); ++i)
        y += m_coefficients[i] * std::pow(x, static_cast<double>(i));
    return y;
}

double TCurveFit::slope(double x, double dx) const {
    return (F(x + dx) - F(x)) / dx;
}

double TCurveFit::GetMaxVoltage() const {
    const double h = kVoltageStep;
    double v = kVoltageTop;
    int steps = 0;
    // Down past a fall of the curve near 5.
    while (steps < kMaxVoltageSteps && F(v - h) > F(v)) {
        v -= h;
        ++steps;
    }
    // Down while the backward slope keeps growing.
    while (steps < kMaxVoltageSteps && slope(v - h, -h) > slope(v, -h)) {
        v -= h;
        ++steps;
    }
    return v;
}

std::string TCurveFit::GetFXStg() const {
    const double c0 = m_coefficients[0];
    std::string text = c0 >= 0 ? strprintf(" + %lf", c0) : strprintf(" - %lf", std::fabs(c0));
    for (std::size_t i = 1; i < m_coefficients.size(); ++i) {
        const double c = m_coefficients[i];
        if (i == 1)
            text += c >= 0 ? strprintf(" + %f*X", c) : strprintf(" - %f*X", std::fabs(c));
        else
            text += c >= 0 ? strprintf(" + %lf*X^%d", c, static_cast<int>(i))
                           : strprintf(" - %lf*X^%d", std::fabs(c), static_cast<int>(i));
    }
    return text;
}

} // namespace calvane::maf
