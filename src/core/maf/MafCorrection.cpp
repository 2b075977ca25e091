#include "maf/MafCorrection.h"

#include "util/Format.h"

#include <algorithm>
#include <cmath>

namespace calvane::maf {

namespace {

enum class Verdict { Used, OpenLoop, Cold, Transient, BeyondTable };

double trimFactor(const TrimSample& sample) {
    return 1.0 + (sample.shortTrim + sample.longTrim) / 100.0;
}

// The air the engine took in, as the trims tell it: the computer's air flow times the factor
// its fuel needed. Steadiness is judged on it rather than on the logged flow, so that a table
// that is right in some rows and still off in others (after a first pass) makes a flow that
// crosses from one to the other look no more or less steady than it was.
double airTaken(const TrimSample& sample) {
    return sample.airflowKgHr * trimFactor(sample);
}

Verdict judge(const TrimSample& sample, const TrimSample* before, double topFlow) {
    if (sample.fuelStatus != kClosedLoopStatus)
        return Verdict::OpenLoop;
    if (!(sample.coolantC > kWarmCoolantC))
        return Verdict::Cold;
    if (!before || !(airTaken(*before) > 0.0) ||
        std::fabs(airTaken(sample) - airTaken(*before)) / airTaken(*before) * 100.0 >=
            kSteadyChangePercent)
        return Verdict::Transient;
    if (!(sample.airflowKgHr > 0.0) || sample.airflowKgHr > topFlow)
        return Verdict::BeyondTable;
    return Verdict::Used;
}

void count(SampleUse& use, Verdict verdict) {
    switch (verdict) {
    case Verdict::Used:
        ++use.used;
        break;
    case Verdict::OpenLoop:
        ++use.openLoop;
        break;
    case Verdict::Cold:
        ++use.cold;
        break;
    case Verdict::Transient:
        ++use.transient;
        break;
    case Verdict::BeyondTable:
        ++use.beyondTable;
        break;
    }
}

std::string useText(const SampleUse& use) {
    return strprintf("%zu samples in the log, %zu used; %zu open loop, %zu cold (coolant %.0f "
                     "°C or below), %zu transient (air flow changed %.0f %% or more since the "
                     "sample before), %zu beyond the table's highest row",
                     use.total, use.used, use.openLoop, use.cold, kWarmCoolantC, use.transient,
                     kSteadyChangePercent, use.beyondTable);
}

std::uint16_t scaledWord(std::uint16_t raw, double factor) {
    return static_cast<std::uint16_t>(std::clamp(std::lround(raw * factor), 0L, 65535L));
}

// The curve must not fall as the volts rise. A corrected row that would fall below the row
// beneath it is held at that row's flow; then a corrected row that would rise above the row
// over it is held at that one's. Rows nobody corrected never move, so a fall the bin already
// had stays where it was.
void holdMonotone(std::vector<RowCorrection>& rows) {
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i].corrected && rows[i].newRawY < rows[i - 1].newRawY) {
            rows[i].newRawY = rows[i - 1].newRawY;
            rows[i].held = true;
        }
    for (std::size_t i = rows.size() - 1; i-- > 0;)
        if (rows[i].corrected && rows[i].newRawY > rows[i + 1].newRawY) {
            rows[i].newRawY = rows[i + 1].newRawY;
            rows[i].held = true;
        }
}

} // namespace

double RowCorrection::changePercent() const {
    return point.rawY == 0 ? 0.0 : (static_cast<double>(newRawY) / point.rawY - 1.0) * 100.0;
}

RowShare rowShareAt(const MafCurve& curve, double volts) {
    const std::vector<MafCurvePoint>& p = curve.points();
    if (volts <= p.front().volts)
        return {0, 1.0, 0, 0.0};
    for (std::size_t i = 1; i < p.size(); ++i)
        if (volts <= p[i].volts && p[i].volts > p[i - 1].volts) {
            const double share = (volts - p[i - 1].volts) / (p[i].volts - p[i - 1].volts);
            return {i - 1, 1.0 - share, i, share};
        }
    return {p.size() - 1, 1.0, p.size() - 1, 0.0};
}

Result<MafCorrection> correctMaf(const MafCurve& curve, const std::vector<TrimSample>& samples,
                                 const CorrectionOptions& options) {
    MafCorrection correction;
    correction.scales = curve.scales();
    const std::vector<MafCurvePoint>& points = curve.points();
    std::vector<double> weights(points.size(), 0.0);
    std::vector<double> factors(points.size(), 0.0);
    const double topFlow = points.back().flow;
    correction.use.total = samples.size();
    for (std::size_t s = 0; s < samples.size(); ++s) {
        const TrimSample& sample = samples[s];
        const Verdict verdict = judge(sample, s > 0 ? &samples[s - 1] : nullptr, topFlow);
        count(correction.use, verdict);
        if (verdict != Verdict::Used)
            continue;
        // The row is the voltage the sensor gave: the logged flow read back through the
        // bin's own table.
        const RowShare share = rowShareAt(curve, curve.voltsFor(sample.airflowKgHr));
        const double factor = trimFactor(sample);
        weights[share.lower] += share.lowerWeight;
        factors[share.lower] += share.lowerWeight * factor;
        weights[share.upper] += share.upperWeight;
        factors[share.upper] += share.upperWeight * factor;
    }
    if (correction.use.used == 0)
        return Status::failure("no usable samples: " + useText(correction.use));

    const double step = options.maxStepPercent / 100.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        RowCorrection row;
        row.point = points[i];
        row.samples = weights[i];
        row.meanFactor = weights[i] > 0.0 ? factors[i] / weights[i] : 1.0;
        row.corrected = weights[i] > 0.0 && weights[i] >= options.minSamples;
        row.wantedRawY =
            row.corrected
                ? scaledWord(points[i].rawY, std::clamp(row.meanFactor, 1.0 - step, 1.0 + step))
                : points[i].rawY;
        row.newRawY = row.wantedRawY;
        correction.rows.push_back(row);
    }
    holdMonotone(correction.rows);
    return correction;
}

void writeCorrection(const MafCorrection& correction, Bytes& image, std::size_t offset) {
    for (const RowCorrection& row : correction.rows) {
        const std::size_t at = offset + static_cast<std::size_t>(row.point.index) * 4 + 2;
        image[at] = static_cast<std::uint8_t>(row.newRawY & 0xFF);
        image[at + 1] = static_cast<std::uint8_t>(row.newRawY >> 8);
    }
}

std::string correctionReport(const MafCorrection& correction) {
    const MafScales scales = correction.scales;
    std::string text = "Volts\tSamples\tCorrection %\tOld kg/hr\tNew kg/hr\n";
    // Highest volts first, as the bin and the MAF editor list the rows.
    for (auto row = correction.rows.rbegin(); row != correction.rows.rend(); ++row) {
        text += strprintf("%.4f\t%.1f\t%+.2f\t%.4f\t%.4f", row->point.volts, row->samples,
                          row->changePercent(), row->point.flow, row->newFlow(scales));
        if (!row->corrected)
            text += "\ttoo few samples";
        else if (row->held)
            text += "\theld";
        text += '\n';
    }
    text += useText(correction.use) + '\n';
    for (const RowCorrection& row : correction.rows)
        if (row.held)
            text += strprintf("Held the row at %.4f V at %.4f kg/hr (the samples asked for "
                              "%.4f) to keep the flow rising with the volts\n",
                              row.point.volts, row.newFlow(scales),
                              row.wantedRawY / static_cast<double>(scales.y));
    return text;
}

} // namespace calvane::maf
