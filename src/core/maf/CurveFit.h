#pragma once

#include "util/Status.h"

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

    // Fits the current points by least squares. Refused, naming the defect, when a point is
    // not a finite number, when the points hold fewer distinct x values than degree + 1, when
    // the x values are so close together that the system is singular within rounding, or
    // when a coefficient would lie beyond double range: the coefficients and the formula of
    // the last successful fit then stay.
    Status CurveFitData();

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

    // The coefficients c0..cd of the last successful fit.
    const std::vector<double>& coefficients() const { return m_coefficients; }

private:
    Status checkPoints() const;
    std::string GetFXStg() const;

    std::array<Point, kMaxPoints> m_points{};
    int m_count = 0;
    int m_degree = 0;
    std::vector<double> m_coefficients;
    std::string m_formula;
};

} // namespace calvane::maf
