#include "BenchSupport.h"
#include "datalog/CsvLog.h"
#include "maf/MafCorrection.h"
#include "maf/MafCurve.h"
#include "maf/MafLogSamples.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>

namespace calvane::bench {
namespace {

// 29 rows from 0.5 V to 4.7 V, the flow rising as 8 e^(0.95 V) kg/hr, the top row first.
Bytes sensorTable() {
    Bytes table(maf::kMafTableBytes);
    auto put = [&](std::size_t at, long word) {
        table[at] = static_cast<std::uint8_t>(word & 0xFF);
        table[at + 1] = static_cast<std::uint8_t>(word >> 8);
    };
    put(0, 0xFFFF);
    put(2, 0xFFFF);
    for (int row = 1; row < maf::kMafRows; ++row) {
        const double volts = 0.5 + 0.15 * (maf::kMafRows - 1 - row);
        put(static_cast<std::size_t>(row) * 4, std::lround(volts * 4096.0));
        put(static_cast<std::size_t>(row) * 4 + 2,
            std::lround(8.0 * std::exp(0.95 * volts) * 3.1496427));
    }
    return table;
}

// A CSV log as `log --out` writes it from examples/maf_trims.pid: air flows wandering over
// the table, trims around -7 %, mostly warm and closed loop.
void writeLog(const std::filesystem::path& file, int samples) {
    std::ofstream out(file, std::ios::binary);
    out << "Time [s],MAF AIR FLOW [g/s],SHORT FUEL TRIM [%],LONG FUEL TRIM [%],FUEL SYSTEM "
           "STATUS,ENGINE SPEED [RPM],LOAD [%],COOLANT TEMP [F],THROTTLE [%]\r\n";
    std::uint32_t seed = 1;
    auto noise = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / (1u << 24) - 0.5;
    };
    double flow = 20.0;
    for (int i = 0; i < samples; ++i) {
        flow = std::clamp(flow * (1.0 + 0.06 * noise()), 3.0, 180.0);
        const int status = i % 17 == 0 ? 4 : 2;
        out << strprintf("%.3f,%.2f,%.2f,%.2f,%d,%.2f,%.2f,%.2f,%.2f\r\n", i * 0.8, flow,
                         2.0 * noise(), -7.03, status, 2000.0, 35.0, 194.0, 20.0);
    }
}

// What maf correct does with a 100,000-sample log between loading the bin and writing it:
// read the log, take its columns, sort the samples into the rows, write the new flows.
void BM_MafCorrectOf100000Samples(benchmark::State& state) {
    TempFolder folder;
    const std::filesystem::path log = folder.path() / "run.csv";
    writeLog(log, 100000);
    const Bytes table = sensorTable();
    const Result<maf::MafCurve> curve = maf::MafCurve::fromImage(table, 0, maf::MafScales{});
    if (!curve) {
        state.SkipWithError(curve.message().c_str());
        return;
    }
    for (auto _ : state) {
        const Result<datalog::LogTable> read = datalog::readCsvLogTable(log);
        const auto samples = read ? maf::trimSamplesFromLog(*read, log.string())
                                  : Result<std::vector<maf::TrimSample>>(read.status());
        const auto correction = samples
                                    ? maf::correctMaf(*curve, *samples, maf::CorrectionOptions{})
                                    : Result<maf::MafCorrection>(samples.status());
        if (!correction) {
            state.SkipWithError(correction.message().c_str());
            return;
        }
        Bytes image = table;
        maf::writeCorrection(*correction, image, 0);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_MafCorrectOf100000Samples)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace calvane::bench
