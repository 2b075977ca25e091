// The MAF correction's readers: a CSV log read for its trim columns, and the correction of a
// fixed table from whatever samples came out; the first line of the input is also read as a
// sensor error curve.

#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "datalog/CsvLog.h"
#include "enginesim/MafSensorError.h"
#include "maf/MafCorrection.h"
#include "maf/MafLogSamples.h"

#include <cmath>
#include <string>

namespace calvane::fuzz {

namespace {

constexpr std::string_view kName = "trimlog";

// 29 rows from 0.5 V to 4.7 V, the flow rising as 8 e^(0.95 V) kg/hr, the top row first.
Bytes fixedTable() {
    Bytes table(maf::kMafTableBytes, 0xFF);
    for (int row = 1; row < maf::kMafRows; ++row) {
        const double volts = 0.5 + 0.15 * (maf::kMafRows - 1 - row);
        const long x = std::lround(volts * 4096.0);
        const long y = std::lround(8.0 * std::exp(0.95 * volts) * 3.1496427);
        const std::size_t at = static_cast<std::size_t>(row) * 4;
        table[at] = static_cast<std::uint8_t>(x & 0xFF);
        table[at + 1] = static_cast<std::uint8_t>(x >> 8);
        table[at + 2] = static_cast<std::uint8_t>(y & 0xFF);
        table[at + 3] = static_cast<std::uint8_t>(y >> 8);
    }
    return table;
}

void checkCorrection(const maf::MafCorrection& correction, std::size_t samples) {
    const maf::SampleUse& use = correction.use;
    if (use.total != samples ||
        use.used + use.openLoop + use.cold + use.transient + use.beyondTable != use.total ||
        use.used == 0)
        violated(kName, "every sample is used or left out for one reason");
    double weights = 0.0;
    for (std::size_t i = 0; i < correction.rows.size(); ++i) {
        const maf::RowCorrection& row = correction.rows[i];
        weights += row.samples;
        if (!row.corrected && row.newRawY != row.point.rawY)
            violated(kName, "a row without enough samples keeps its flow");
        // Within the 15 % step, one count of rounding, or held at a neighbour's flow.
        const double step = std::fabs(static_cast<double>(row.wantedRawY) - row.point.rawY);
        if (step > 0.15 * row.point.rawY + 1.0)
            violated(kName, "a row moves at most the step limit");
        if (i > 0 && row.corrected && row.newRawY < correction.rows[i - 1].newRawY &&
            correction.rows[i - 1].point.rawY <= row.point.rawY)
            violated(kName, "a corrected row never falls below the row beneath it");
    }
    if (std::fabs(weights - static_cast<double>(use.used)) > 1e-6 * (1.0 + use.used))
        violated(kName, "the rows' samples add up to the samples used");
}

} // namespace

int fuzzTrimLog(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = asText({data, size});
    // The sensor error curve of devsim: refused or read, never more.
    const auto curve = enginesim::MafSensorError::parseCurve(text.substr(0, text.find('\n')));
    if (curve && !std::isfinite(curve->percentAt(2.5)))
        violated(kName, "an error curve read gives finite errors");

    const std::filesystem::path file = scratchFolder() / "trims.csv";
    putFile(file, {data, size});
    const Result<datalog::LogTable> log = datalog::readCsvLogTable(file);
    if (!log)
        return 0;
    const auto samples = maf::trimSamplesFromLog(*log, "trims.csv");
    if (!samples)
        return 0;
    if (samples->size() != log->rows.size())
        violated(kName, "every line of a log read is a sample");
    static const Bytes table = fixedTable();
    const Result<maf::MafCurve> mafCurve = maf::MafCurve::fromImage(table, 0, maf::MafScales{});
    if (!mafCurve)
        violated(kName, "the fixed table reads as a curve");
    const auto correction = maf::correctMaf(*mafCurve, *samples, maf::CorrectionOptions{});
    if (correction)
        checkCorrection(*correction, samples->size());
    return 0;
}

} // namespace calvane::fuzz
