#pragma once

#include <array>
#include <string>
#include <vector>

namespace calvane::maf {

// Least-squares polynomial fit of (x, y) points: the MAF editor smooths a transfer function
// with it (x volts, y air flow). The caller fills the point table, sets the count and the
// degree, then fits; evaluation, slope and the formula text use the last successful fit.
class TCurveFit {
public:
    static constexpr int kMaxDegree = 10;
    static constexpr int kMaxPoints = 501;

    // Single precision, as the editor's rows hand them over.
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };

    // Stores n, at most kMaxDegree (a negative degree reads as 0); returns what was stored.
    int SetDegree(int n);
    int GetDegree() const { return m_degree; }
    // Stores n, at most kMaxPoints (a negative count reads as 0); returns what was stored.
    int SetNumberPoints(int n);
    int GetNumberPoints() const { return m_count; }

    // The table the caller fills at indexes 0..count - 1.
    std::array<Point, kMaxPoints>& points() { return m_points; }
    const std::array<Point, kMaxPoints>& points() const { return m_points; }

    // Fits the current points by the normal equations. False when the system is singular (a
    // pivot came out exactly 0): the coefficients and the formula of the last successful fit
    // stay.
    bool CurveFitData();

    // c0 + c1·x + … + cd·x^d of the last successful fit (0 before any fit).
    double F(double x) const;
    // (F(x + dx) - F(x)) / dx.
    double slope(double x, double dx) const;
    // Where a rising curve stops rising below 5: walks down from 5 in steps of 0.01 past a
    // fall near 5, then while the backward slope keeps growing. Never walks below 0.
    double GetMaxVoltage() const;
    // The formula text of the last successful fit (empty before any), e.g.
    // " + 1.500000 - 2.000000*X + 0.250000*X^2".
    const std::string& GetFormula() const { return m_formula; }

    // The coefficients c0..cd of the last successful fit, and its determinant (product of the
    // pivots; 0 marks the last attempt as singular).
    const std::vector<double>& coefficients() const { return m_coefficients; }
    double determinant() const { return m_determinant; }

private:
    static constexpr int kMaxSize = kMaxDegree + 1;
    using Matrix = std::array<std::array<double, kMaxSize>, kMaxSize>;

    // Gauss–Jordan with partial pivoting of m_a (size × size) into m_inverse; false when the
    // determinant comes out exactly 0.
    bool invert_m(int size);
    std::string GetFXStg() const;
    static double ABS(double value) { return value < 0 ? -value : value; }

    std::array<Point, kMaxPoints> m_points{};
    int m_count = 0;
    int m_degree = 0;
    std::vector<double> m_coefficients;
    std::string m_formula;
    double m_determinant = 0.0;
    // Working storage reused by every fit.
    Matrix m_a{};
    Matrix m_inverse{};
};

} // namespace calvane::maf
