// Polynomial least squares: the fitting cases, the formula text, the walk down to the top of
// the rising part, and agreement with an independent solve (Householder QR in long double on
// the Vandermonde matrix) on MAF-shaped point sets.

#include "maf/CurveFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace calvane::maf {
namespace {

using Points = std::vector<std::pair<float, float>>;

TCurveFit fitOf(const Points& points, int degree) {
    TCurveFit fit;
    fit.SetDegree(degree);
    for (std::size_t i = 0; i < points.size(); ++i)
        fit.points()[i] = {points[i].first, points[i].second};
    fit.SetNumberPoints(static_cast<int>(points.size()));
    EXPECT_TRUE(fit.CurveFitData());
    return fit;
}

TEST(CurveFit, LineThroughPointsOfTwoXPlusOne) {
    const TCurveFit fit = fitOf({{0.5f, 2.0f}, {1.5f, 4.0f}, {2.0f, 5.0f}, {4.25f, 9.5f}}, 1);
    ASSERT_EQ(fit.coefficients().size(), 2u);
    EXPECT_NEAR(fit.coefficients()[0], 1.0, 1e-9);
    EXPECT_NEAR(fit.coefficients()[1], 2.0, 1e-9);
    EXPECT_EQ(fit.GetFormula(), " + 1.000000 + 2.000000*X");
    EXPECT_NEAR(fit.F(3.0), 7.0, 1e-9);
    EXPECT_NEAR(fit.slope(1.0, 0.5), 2.0, 1e-9);
}

TEST(CurveFit, DegreeZeroIsTheMeanOfTheFlows) {
    const TCurveFit fit = fitOf({{1.0f, 3.0f}, {2.0f, 5.0f}, {4.0f, 10.0f}}, 0);
    ASSERT_EQ(fit.coefficients().size(), 1u);
    EXPECT_NEAR(fit.coefficients()[0], 6.0, 1e-12);
    EXPECT_EQ(fit.GetFormula(), " + 6.000000");
    EXPECT_NEAR(fit.F(4.7), 6.0, 1e-12);
}

TEST(CurveFit, ParabolaThroughThreePointsWithSignedTerms) {
    // 1.5 - 2x + 0.25x² at 0, 2 and 4.
    const TCurveFit fit = fitOf({{0.0f, 1.5f}, {2.0f, -1.5f}, {4.0f, -2.5f}}, 2);
    EXPECT_EQ(fit.GetFormula(), " + 1.500000 - 2.000000*X + 0.250000*X^2");
    EXPECT_NEAR(fit.F(1.0), -0.25, 1e-9);
    EXPECT_NEAR(fit.F(3.0), -2.25, 1e-9);
}

TEST(CurveFit, NegativeConstantAndHigherPowers) {
    // -3 + 0.5x - 2x² + x³ through four points: each term is printed with its sign.
    const TCurveFit fit = fitOf({{0.0f, -3.0f}, {1.0f, -3.5f}, {2.0f, -2.0f}, {3.0f, 7.5f}}, 3);
    EXPECT_EQ(fit.GetFormula(), " - 3.000000 + 0.500000*X - 2.000000*X^2 + 1.000000*X^3");
}

TEST(CurveFit, PointsAtOneVoltageAreRefusedAndTheOldFormulaStays) {
    TCurveFit fit = fitOf({{1.0f, 10.0f}, {2.0f, 30.0f}}, 1);
    const std::string before = fit.GetFormula();
    // Three rows typed at 2.5 V: no line is determined by them.
    fit.points()[0] = {2.5f, 80.0f};
    fit.points()[1] = {2.5f, 85.0f};
    fit.points()[2] = {2.5f, 90.0f};
    fit.SetNumberPoints(3);
    const Status refused = fit.CurveFitData();
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message(), "3 points with 1 distinct x values determine no polynomial of "
                                 "degree 1: it needs at least 2");
    EXPECT_EQ(fit.GetFormula(), before);
    EXPECT_NEAR(fit.F(3.0), 50.0, 1e-9);
}

TEST(CurveFit, NoPointsIsRefused) {
    TCurveFit fit;
    fit.SetDegree(2);
    fit.SetNumberPoints(0);
    EXPECT_FALSE(fit.CurveFitData());
    EXPECT_EQ(fit.GetFormula(), "");
    EXPECT_EQ(fit.F(2.0), 0.0);
}

// Each defect refused with its reason; the fit made before stays, so a refused input never
// becomes a curve.
struct Refusal {
    const char* name;
    Points points;
    int degree;
    const char* reason;
};

class CurveFitRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(CurveFitRefusal, NamesTheDefectAndKeepsTheLastFit) {
    const Refusal& refusal = GetParam();
    TCurveFit fit = fitOf({{1.0f, 10.0f}, {2.0f, 30.0f}}, 1);
    const std::vector<double> before = fit.coefficients();
    fit.SetDegree(refusal.degree);
    for (std::size_t i = 0; i < refusal.points.size(); ++i)
        fit.points()[i] = {refusal.points[i].first, refusal.points[i].second};
    fit.SetNumberPoints(static_cast<int>(refusal.points.size()));
    const Status status = fit.CurveFitData();
    EXPECT_FALSE(status);
    EXPECT_NE(status.message().find(refusal.reason), std::string::npos) << status.message();
    EXPECT_EQ(fit.coefficients(), before);
    EXPECT_EQ(fit.GetFormula(), " - 10.000000 + 20.000000*X");
}

// x values 1e-38 apart: the polynomial in these units has coefficients near 1e380.
Points tinyVoltages() {
    Points points;
    for (int k = 1; k <= 11; ++k)
        points.push_back({1e-38f * static_cast<float>(k), static_cast<float>(k * k)});
    return points;
}

std::string refusalName(const ::testing::TestParamInfo<Refusal>& info) {
    return info.param.name;
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Defects, CurveFitRefusal,
    ::testing::Values(
        // Four points cannot pin down a degree-6 curve; the old solve gave F(5) = 4235.
        Refusal{"FourPointsForDegreeSix",
                {{2.0f, 60.0f}, {3.0f, 160.0f}, {4.0f, 330.0f}, {5.0f, 546.0f}},
                6,
                "4 points with 4 distinct x values determine no polynomial of degree 6: it "
                "needs at least 7"},
        Refusal{"RepeatedVoltages",
                {{1.0f, 5.0f},
                 {1.0f, 6.0f},
                 {2.0f, 20.0f},
                 {2.0f, 21.0f},
                 {3.0f, 50.0f},
                 {3.0f, 52.0f},
                 {1.0f, 5.5f},
                 {2.0f, 20.5f}},
                3,
                "8 points with 3 distinct x values determine no polynomial of degree 3"},
        Refusal{"NoPoints", {}, 0, "0 points with 0 distinct x values"},
        Refusal{"NanVolts",
                {{1.0f, 5.0f}, {kNan, 6.0f}, {3.0f, 50.0f}},
                1,
                "point 2 (x nan, y 6) is not a finite number"},
        Refusal{"InfiniteFlow",
                {{1.0f, 5.0f}, {2.0f, 6.0f}, {3.0f, kInf}},
                1,
                "point 3 (x 3, y inf) is not a finite number"},
        // Four neighbouring single-precision numbers: distinct, yet a cubic through them is
        // rounding noise.
        Refusal{"VoltagesWithinRounding",
                {{1.0f, 1.0f},
                 {std::nextafter(1.0f, 2.0f), 2.0f},
                 {std::nextafter(std::nextafter(1.0f, 2.0f), 2.0f), 3.0f},
                 {std::nextafter(std::nextafter(std::nextafter(1.0f, 2.0f), 2.0f), 2.0f), 5.0f}},
                3,
                "the x values lie too close together to determine a polynomial of degree 3"},
        Refusal{"CoefficientsBeyondDoubleRange", tinyVoltages(), 10, "beyond double range"}),
    refusalName);

TEST(CurveFit, RepeatedVoltagesFitTheMeansWhenEnoughAreDistinct) {
    // Three distinct voltages for a parabola: it passes through the mean flow at each.
    const TCurveFit fit =
        fitOf({{1.0f, 1.0f}, {1.0f, 3.0f}, {2.0f, 5.0f}, {3.0f, 10.0f}, {3.0f, 12.0f}}, 2);
    ASSERT_EQ(fit.coefficients().size(), 3u);
    EXPECT_NEAR(fit.coefficients()[0], 2.0, 1e-9);
    EXPECT_NEAR(fit.coefficients()[1], -1.5, 1e-9);
    EXPECT_NEAR(fit.coefficients()[2], 1.5, 1e-9);
}

TEST(CurveFit, DegreeAndCountAreClamped) {
    TCurveFit fit;
    EXPECT_EQ(fit.SetDegree(12), 10);
    EXPECT_EQ(fit.GetDegree(), 10);
    EXPECT_EQ(fit.SetDegree(6), 6);
    EXPECT_EQ(fit.SetNumberPoints(600), 501);
    EXPECT_EQ(fit.GetNumberPoints(), 501);
    EXPECT_EQ(fit.SetNumberPoints(30), 30);
}

TEST(CurveFit, MaxVoltageOfASteadilySteeperCurveIsFive) {
    const TCurveFit fit = fitOf({{0.0f, 1.0f}, {1.0f, 2.0f}, {3.0f, 10.0f}}, 2); // 1 + x²
    EXPECT_DOUBLE_EQ(fit.GetMaxVoltage(), 5.0);
}

TEST(CurveFit, MaxVoltageOfAPeakedCurveIsItsInflectionBelowThePeak) {
    // F' = -(x - 1)(x - 4.2): the curve peaks at 4.2 and is steepest at 2.6.
    Points points;
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) {
        const double v = x;
        points.push_back({x, static_cast<float>(-v * v * v / 3 + 2.6 * v * v - 4.2 * v + 10)});
    }
    const TCurveFit fit = fitOf(points, 3);
    EXPECT_NEAR(fit.GetMaxVoltage(), 2.6, 0.02);
}

TEST(CurveFit, MaxVoltageOfAFallingLineStopsAtZero) {
    const TCurveFit fit = fitOf({{0.0f, 500.0f}, {5.0f, 0.0f}}, 1);
    EXPECT_NEAR(fit.GetMaxVoltage(), 0.0, 1e-9);
}

// The oracle: least squares by Householder QR of the Vandermonde matrix in long double.
std::vector<long double> qrLeastSquares(const Points& points, int degree) {
    const std::size_t m = points.size();
    const std::size_t n = static_cast<std::size_t>(degree) + 1;
    std::vector<std::vector<long double>> a(m, std::vector<long double>(n));
    std::vector<long double> b(m);
    for (std::size_t i = 0; i < m; ++i) {
        long double power = 1;
        for (std::size_t j = 0; j < n; ++j, power *= points[i].first)
            a[i][j] = power;
        b[i] = points[i].second;
    }
    for (std::size_t k = 0; k < n; ++k) {
        long double norm = 0;
        for (std::size_t i = k; i < m; ++i)
            norm += a[i][k] * a[i][k];
        norm = std::sqrt(norm);
        const long double alpha = a[k][k] > 0 ? -norm : norm;
        std::vector<long double> v(m, 0);
        v[k] = a[k][k] - alpha;
        for (std::size_t i = k + 1; i < m; ++i)
            v[i] = a[i][k];
        long double vv = 0;
        for (std::size_t i = k; i < m; ++i)
            vv += v[i] * v[i];
        if (vv == 0)
            continue;
        for (std::size_t j = k; j < n; ++j) {
            long double dot = 0;
            for (std::size_t i = k; i < m; ++i)
                dot += v[i] * a[i][j];
            for (std::size_t i = k; i < m; ++i)
                a[i][j] -= 2 * dot / vv * v[i];
        }
        long double dot = 0;
        for (std::size_t i = k; i < m; ++i)
            dot += v[i] * b[i];
        for (std::size_t i = k; i < m; ++i)
            b[i] -= 2 * dot / vv * v[i];
    }
    std::vector<long double> c(n);
    for (std::size_t k = n; k-- > 0;) {
        long double sum = b[k];
        for (std::size_t j = k + 1; j < n; ++j)
            sum -= a[k][j] * c[j];
        c[k] = sum / a[k][k];
    }
    return c;
}

long double evaluate(const std::vector<long double>& c, long double x) {
    long double y = 0;
    for (std::size_t i = c.size(); i-- > 0;)
        y = y * x + c[i];
    return y;
}

struct MafShape {
    const char* name;
    Points points;
};

// A sensor's curve: near nothing at idle voltages, steeply rising to 900 kg/h at 4.8 V.
Points stockCurve() {
    return {{0.5f, 2.1f},   {1.0f, 8.4f},   {1.5f, 21.7f},  {2.0f, 44.9f},  {2.5f, 86.3f},
            {3.0f, 151.0f}, {3.5f, 249.6f}, {4.0f, 401.2f}, {4.5f, 622.8f}, {4.8f, 900.0f}};
}

// The 30 voltages of a bin's table with flows of an exponential sensor law.
Points binCurve() {
    Points points;
    for (int k = 28; k >= 0; --k) {
        const float v = static_cast<float>((k * 50 / 28) / 10.0);
        points.push_back({v, static_cast<float>(2.0 * std::exp(1.27 * (v - 0.5)))});
    }
    return points;
}

// Nine points typed from a logger, a little noisy.
Points typedNinePoints() {
    return {{0.62f, 3.4f},   {1.18f, 11.9f},  {1.71f, 27.5f},  {2.33f, 70.2f}, {2.87f, 128.4f},
            {3.41f, 226.0f}, {3.96f, 389.5f}, {4.42f, 571.3f}, {4.79f, 887.6f}};
}

class CurveFitOracle : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(CurveFitOracle, FittedValuesAgreeWithQrAtTheDataPoints) {
    const std::vector<MafShape> shapes = {
        {"stock", stockCurve()}, {"bin", binCurve()}, {"typed", typedNinePoints()}};
    const auto [shapeIndex, degree] = GetParam();
    const MafShape& shape = shapes[static_cast<std::size_t>(shapeIndex)];
    const TCurveFit fit = fitOf(shape.points, degree);
    const std::vector<long double> oracle = qrLeastSquares(shape.points, degree);
    for (const auto& [x, y] : shape.points) {
        const long double expected = evaluate(oracle, x);
        const long double tolerance = 1e-6L * std::fabs(expected);
        EXPECT_NEAR(static_cast<long double>(fit.F(x)), expected, tolerance)
            << shape.name << " degree " << degree << " at " << x << " V";
    }
}

// sqrt(Σ (p(x) − y)²) over the points.
template <typename Polynomial> long double residual(const Points& points, Polynomial p) {
    long double sum = 0;
    for (const auto& [x, y] : points) {
        const long double error = p(x) - static_cast<long double>(y);
        sum += error * error;
    }
    return std::sqrt(sum);
}

// An alternating polynomial of the given degree whose terms are all of similar size on
// 0..5 V, sampled at single precision as the editor's rows hold them.
Points exactPolynomialPoints(const std::vector<float>& volts, int degree) {
    Points points;
    for (const float v : volts) {
        long double y = 0;
        for (int k = degree; k >= 0; --k)
            y = y * v + (k % 2 ? -1.0L : 1.0L) * (100.0L + 37.0L * k) / std::pow(2.5L, k);
        points.push_back({v, static_cast<float>(y)});
    }
    return points;
}

std::vector<float> binVoltages() {
    std::vector<float> volts;
    for (const auto& point : binCurve())
        volts.push_back(point.first);
    return volts;
}

std::vector<float> evenVoltages() {
    std::vector<float> volts;
    for (int i = 0; i <= 60; ++i)
        volts.push_back(0.2f + 4.7f * static_cast<float>(i) / 60.0f);
    return volts;
}

std::string exactCaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return std::string(std::get<0>(info.param) == 0 ? "BinVoltages" : "EvenVoltages") + "Degree" +
           std::to_string(std::get<1>(info.param));
}

class CurveFitExactPolynomial : public ::testing::TestWithParam<std::tuple<int, int>> {};

// The fit's residual is held against the long double QR oracle: the rounding of the single
// precision flows sets a floor both must reach, and a solve that squares the condition of
// the system (the normal equations) falls far short of it by degree 10.
TEST_P(CurveFitExactPolynomial, ResidualIsWithinATenthOfTheQrSolution) {
    const auto [setIndex, degree] = GetParam();
    const Points points =
        exactPolynomialPoints(setIndex == 0 ? binVoltages() : evenVoltages(), degree);
    const TCurveFit fit = fitOf(points, degree);
    const std::vector<long double> oracle = qrLeastSquares(points, degree);
    const long double ours = residual(points, [&](float x) { return fit.F(x); });
    const long double best = residual(points, [&](float x) { return evaluate(oracle, x); });
    long double scale = 0;
    for (const auto& point : points)
        scale = std::max(scale, std::fabs(static_cast<long double>(point.second)));
    // The absolute floor only matters when both residuals vanish.
    EXPECT_LE(ours, 1.1L * best + 1e-12L * scale)
        << "degree " << degree << ": residual " << static_cast<double>(ours) << ", QR "
        << static_cast<double>(best);
}

INSTANTIATE_TEST_SUITE_P(DegreesOneToTen, CurveFitExactPolynomial,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Range(1, 11)),
                         exactCaseName);

std::string oracleCaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    static const char* const kShapeNames[] = {"Stock", "Bin", "Typed"};
    return std::string(kShapeNames[std::get<0>(info.param)]) + "Degree" +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(MafShapes, CurveFitOracle,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::Values(1, 2, 3, 4)),
                         oracleCaseName);

} // namespace
} // namespace calvane::maf
