#include "maf/CurveFit.h"

#include "util/Format.h"

#include <algorithm>
#include <cmath>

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

bool TCurveFit::CurveFitData() {
    const int d = m_degree;
    const int size = d + 1;
    std::array<double, 2 * kMaxDegree + 1> sums{};
    std::array<double, kMaxSize> rhs{};
    for (int i = 0; i < m_count; ++i) {
        const double x = m_points[static_cast<std::size_t>(i)].x;
        const double y = m_points[static_cast<std::size_t>(i)].y;
        double power = 1.0;
        for (int k = 0; k <= 2 * d; ++k) {
            if (k >= 1)
                sums[static_cast<std::size_t>(k)] += power;
            if (k <= d)
                rhs[static_cast<std::size_t>(k)] += y * power;
            power *= x;
        }
    }
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            m_a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                sums[static_cast<std::size_t>(r + c)];
    m_a[0][0] = m_count;

    if (!invert_m(size))
        return false;

    std::vector<double> coefficients(static_cast<std::size_t>(size), 0.0);
    for (int r = 0; r < size; ++r)
        for (int k = 0; k < size; ++k)
            coefficients[static_cast<std::size_t>(r)] +=
                m_inverse[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)] *
                rhs[static_cast<std::size_t>(k)];
    m_coefficients = std::move(coefficients);
    m_formula = GetFXStg();
    return true;
}

bool TCurveFit::invert_m(int size) {
    const auto n = static_cast<std::size_t>(size);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < n; ++c)
            m_inverse[r][c] = r == c ? 1.0 : 0.0;
    m_determinant = 1.0;
    for (std::size_t j = 0; j < n; ++j) {
        std::size_t pivotRow = j;
        for (std::size_t r = j + 1; r < n; ++r)
            if (ABS(m_a[r][j]) > ABS(m_a[pivotRow][j]))
                pivotRow = r;
        if (pivotRow != j) {
            std::swap(m_a[pivotRow], m_a[j]);
            std::swap(m_inverse[pivotRow], m_inverse[j]);
        }
        const double pivot = m_a[j][j];
        m_determinant *= pivot;
        if (m_determinant == 0.0)
            return false;
        for (std::size_t c = 0; c < n; ++c) {
            m_a[j][c] /= pivot;
            m_inverse[j][c] /= pivot;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (i == j)
                continue;
            const double factor = m_a[i][j];
            for (std::size_t c = 0; c < n; ++c) {
                m_a[i][c] -= factor * m_a[j][c];
                m_inverse[i][c] -= factor * m_inverse[j][c];
            }
        }
    }
    return true;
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
    std::string text = c0 >= 0 ? strprintf(" + %lf", c0) : strprintf(" - %lf", ABS(c0));
    for (std::size_t i = 1; i < m_coefficients.size(); ++i) {
        const double c = m_coefficients[i];
        if (i == 1)
            text += c >= 0 ? strprintf(" + %f*X", c) : strprintf(" - %f*X", ABS(c));
        else
            text += c >= 0 ? strprintf(" + %lf*X^%d", c, static_cast<int>(i))
                           : strprintf(" - %lf*X^%d", ABS(c), static_cast<int>(i));
    }
    return text;
}

} // namespace calvane::maf
