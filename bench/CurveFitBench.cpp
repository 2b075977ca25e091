#include "maf/CurveFit.h"
#include "maf/MafBuild.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace calvane::bench {
namespace {

// The largest fit there is: 501 points, degree 10.
void BM_CurveFitDegree10Of501Points(benchmark::State& state) {
    maf::TCurveFit fit;
    fit.SetDegree(maf::TCurveFit::kMaxDegree);
    for (int i = 0; i < maf::TCurveFit::kMaxPoints; ++i) {
        const float volts = 5.0f * static_cast<float>(i) / (maf::TCurveFit::kMaxPoints - 1);
        fit.points()[static_cast<std::size_t>(i)] = {volts,
                                                     static_cast<float>(2.0 * std::exp(volts))};
    }
    fit.SetNumberPoints(maf::TCurveFit::kMaxPoints);
    for (auto _ : state) {
        const Status fitted = fit.CurveFitData();
        if (!fitted) {
            state.SkipWithError(fitted.message().c_str());
            return;
        }
        benchmark::DoNotOptimize(fit.coefficients().data());
    }
}
BENCHMARK(BM_CurveFitDegree10Of501Points)->Unit(benchmark::kMicrosecond);

// "Make 30 Point" of nine typed points whose curve stops rising below 4.8 V, so the assistant
// fits again and again while it raises the top point: the slowest click of the MAF editor.
void BM_Make30PointWithAssistant(benchmark::State& state) {
    const double rows[][2] = {{4.8, 700}, {4.2, 690}, {3.6, 420}, {3.0, 250}, {2.4, 135},
                              {1.8, 62},  {1.2, 22},  {0.8, 8},   {0.4, 1.5}};
    for (auto _ : state) {
        state.PauseTiming();
        maf::MafTable table;
        for (int row = 1; row <= 9; ++row)
            table.setRow(row, std::to_string(row), rows[row - 1][0], rows[row - 1][1], 0, 0);
        table.setCount(9);
        maf::AssistantSettings settings;
        state.ResumeTiming();
        const maf::BuildOutcome outcome = maf::build30PointCurve(table, settings);
        if (!outcome.built) {
            state.SkipWithError(outcome.message.c_str());
            return;
        }
        benchmark::DoNotOptimize(table.count());
    }
}
BENCHMARK(BM_Make30PointWithAssistant)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace calvane::bench
