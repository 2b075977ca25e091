/*
 * Turns an EngineProfile into calibration parameters on a CalibrationWriter: spark and open-loop
 * fuel tables computed from smooth formulas over the profile's breakpoints, each table with its
 * two normalizers, a MAF transfer function, and fixed idle, transmission, emissions and limiter
 * values. Scalings give fraction bits first, so kRpm's 2 bits store rpm × 4. Every function lists
 * its points highest input first. writeCalibration calls the section writers in a fixed order.
 */
#include "Recipe.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace calvane::examples {

namespace {

constexpr Scaling kRpm{2, 1.0, false};   // rpm × 4 in a word
constexpr Scaling kLoad{14, 1.0, false}; // 1.0 = 0x4000
// The flag is true here and on the spark adder's output, both of which take negative values in
// this file (−20 °F, −2 deg).
constexpr Scaling kDegF{0, 1.0, true};
constexpr Scaling kIndex{8, 1.0, false}; // table index with 8 fraction bits
constexpr Scaling kVolts{12, 1.0, false};
constexpr Scaling kPercent{7, 1.0, false};

const Quantity kRpmAxis{"RPM", "rpm"};
const Quantity kLoadAxis{"LOAD", "fraction"};
const Quantity kEctAxis{"ECT", "degF"};

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// A normalizer turns an input into a table index: breakpoint k gives index k. Points are
// stored highest input first, so the index-0 pair comes last.
FunctionSpec normalizer(std::string name, CalRegion region, const Quantity& input,
                        const Scaling& inputScaling, const std::vector<double>& breakpoints,
                        const char* pointerName) {
    // The output is kIndex, so breakpoint k is stored as index k with 8 fraction bits; the output
    // quantity is just the pointer name with an empty unit.
    FunctionSpec params{std::move(name),   region, 2, inputScaling, kIndex, input,
                      {pointerName, ""}, {},     2};
    // k counts down from size() − 1 to 0, so ascending breakpoints {500, 1000, 2000} give (2000,
    // 2), (1000, 1), (500, 0); an empty list gives no points.
    for (std::size_t k = breakpoints.size(); k-- > 0;)
        params.points.emplace_back(breakpoints[k], static_cast<double>(k));
    return params;
}

// Advance is low at idle and under load at low speed, highest at light load and speed,
// rising quickly at first and easing off a little at the top end.
double sparkAdvance(double rpm, double load, double maxAdvance) {
    // linear maps 500–4500 rpm onto 0–1, and linear × (2 − linear) rises fast and then flattens at
    // 1; loadShare maps load 0.125–1.0 onto 0–1; topEnd removes 0.5° per 1000 rpm above 5000.
    const double linear = clamp01((rpm - 500.0) / 4000.0);
    const double speed = linear * (2.0 - linear);
    const double loadShare = clamp01((load - 0.125) / 0.875);
    const double topEnd = 0.5 * std::max(0.0, (rpm - 5000.0) / 1000.0);
    // With maxAdvance 40 at 2500 rpm and load 0.5: speed 0.75 and loadShare 0.43 give 14 + 26 ×
    // 0.75 × 0.807 − 6 × 0.43 × 0.25 ≈ 29.1; at 500 rpm the result is 14 at load 0.125 and 8 at
    // full load.
    return 14.0 + (maxAdvance - 14.0) * speed * (1.0 - 0.45 * loadShare) -
           6.0 * loadShare * (1.0 - speed) - topEnd;
}

// Lambda: stoichiometric when warm at part load, richer when cold and towards full load.
double openLoopLambda(double ect, double load) {
    // Load enrichment grows from 0 at load 0.55 to 0.14 at full load, and cold enrichment from 0
    // at 150 °F to 0.22 at −20 °F; −20 °F at full load gives 1 − 0.14 − 0.22 = 0.64.
    const double loadEnrich = 0.14 * clamp01((load - 0.55) / 0.45);
    const double coldEnrich = 0.22 * clamp01((150.0 - ect) / 170.0);
    return 1.0 - loadEnrich - coldEnrich;
}

// Sensor voltages of a 30-point MAF table, highest first: 5.0 V down to 0 V in 28 steps cut
// to tenths, each cut again to what the x word can hold.
std::vector<double> mafVolts() {
    std::vector<double> volts;
    for (int k = 28; k >= 0; --k) {
        // Integer division cuts k × 50 / 28 to whole tenths: k = 28 gives 5.0 V, and k = 27 gives
        // 48, so 4.8 V; k runs 28 down to 0, giving 29 voltages, with some tenths skipped.
        const double tenths = static_cast<double>(k * 50 / 28) / 10.0;
        // Flooring to a multiple of 1/4096 matches kVolts' 12 fraction bits: 4.8 × 4096 = 19660.8
        // is kept as 19660 / 4096.
        volts.push_back(std::floor(tenths * 4096.0) / 4096.0);
    }
    return volts;
}

void writeSpark(CalibrationWriter& w, const EngineProfile& p) {
    // The normalizers are added before the table because it needs the values addFunction returns
    // for them; checkTags requires a table's label names to begin with x_ and y_.
    const std::uint32_t x = w.addFunction(
        normalizer("x_spark_rpm", CalRegion::F8, kRpmAxis, kRpm, p.sparkRpm, "COL_PTR"));
    const std::uint32_t y = w.addFunction(
        normalizer("y_spark_load", CalRegion::F8, kLoadAxis, kLoad, p.sparkLoad, "ROW_PTR"));
    TableSpec table{"spark_base_table",
                    CalRegion::F8,
                    p.sparkCellSize,
                    p.sparkScaling,
                    "LOAD",
                    "deg BTDC",
                    kRpmAxis,
                    x,
                    y,
                    static_cast<int>(p.sparkLoad.size()),
                    static_cast<int>(p.sparkRpm.size()),
                    {},
                    1};
    // Values are filled one load row at a time, with one value per rpm breakpoint, giving
    // sparkLoad.size() × sparkRpm.size() values in the order of the two counts passed above.
    for (double load : p.sparkLoad)
        for (double rpm : p.sparkRpm)
            table.values.push_back(sparkAdvance(rpm, load, p.sparkMaxAdvance));
    w.addTable(table);
    w.addFunction({"spark_ect_adder",
                   CalRegion::F8,
                   2,
                   kDegF,
                   {2, 1.0, true},
                   kEctAxis,
                   {"SPARK_ADDER", "deg"},
                   {{240, -2}, {200, 0}, {160, 0}, {120, 1.5}, {80, 3}, {40, 4.5}, {-20, 6}},
                   2});
}

void writeFuel(CalibrationWriter& w, const EngineProfile& p) {
    const std::uint32_t x = w.addFunction(
        normalizer("x_fuel_ect", CalRegion::F4, kEctAxis, kDegF, p.fuelEct, "COL_PTR"));
    const std::uint32_t y = w.addFunction(
        normalizer("y_fuel_load", CalRegion::F4, kLoadAxis, kLoad, p.fuelLoad, "ROW_PTR"));
    TableSpec table{"fuel_open_loop_table",
                    CalRegion::F4,
                    1,
                    {7, 1.0, false},
                    "LOAD",
                    "lambda",
                    kEctAxis,
                    x,
                    y,
                    static_cast<int>(p.fuelLoad.size()),
                    static_cast<int>(p.fuelEct.size()),
                    {},
                    1};
    for (double load : p.fuelLoad)
        for (double ect : p.fuelEct)
            table.values.push_back(openLoopLambda(ect, load));
    w.addTable(table);
    w.addScalar({"fuel_injector_slope",
                 CalRegion::F4,
                 2,
                 {21, 3600.0, false},
                 {"INJ_SLOPE", "lb/hr"},
                 p.injectorLbHr,
                 1});
    w.addFunction({"fuel_injector_offset",
                   CalRegion::F4,
                   2,
                   {8, 1.0, false},
                   {10, 1.0, false},
                   {"VBAT", "V"},
                   {"OFFSET", "ms"},
                   {{16, 0.55}, {14, 0.72}, {12, 0.98}, {10, 1.42}, {8, 2.2}, {6, 3.6}},
                   2});
    w.addFunction(
        {"fuel_warmup_multiplier",
         CalRegion::F4,
         2,
         kDegF,
         {14, 1.0, false},
         kEctAxis,
         {"MULT", ""},
         {{240, 1.0}, {180, 1.0}, {140, 1.06}, {100, 1.15}, {60, 1.3}, {20, 1.5}, {-20, 1.75}},
         3});
}

void writeAirFlow(CalibrationWriter& w, const EngineProfile& p) {
    FunctionSpec maf{"maf_transfer_function",
                     CalRegion::F2,
                     2,
                     kVolts,
                     {2, 1.0, false},
                     {"MAF", "V"},
                     {"AIRFLOW", "kg/hr"},
                     {},
                     1};
    // Flow follows the 2.8th power of voltage over 5 V: 5 V gives mafKgHrAt5V, and 2.5 V gives
    // about 0.144 of it.
    auto flow = [&](double volts) { return p.mafKgHrAt5V * std::pow(volts / 5.0, 2.8); };
    // The top row stands for any voltage above the table.
    maf.points.emplace_back(65535.0 / 4096.0, flow(5.0));
    // The top row, 65535 / 4096, is the largest 16-bit word under 12 fraction bits and carries the
    // 5 V flow, so the curve stays flat above 5 V; the 29 table voltages follow.
    for (double v : mafVolts())
        maf.points.emplace_back(v, flow(v));
    w.addFunction(maf);

    w.addScalar({"idle_rpm_drive", CalRegion::F6, 2, kRpm, kRpmAxis, p.idleDriveRpm, 1});
    w.addScalar({"idle_rpm_neutral", CalRegion::F6, 2, kRpm, kRpmAxis, p.idleNeutralRpm, 1});
    w.addFunction({"isc_ect_rpm_adder",
                   CalRegion::F6,
                   2,
                   kDegF,
                   kRpm,
                   kEctAxis,
                   {"RPM_ADDER", "rpm"},
                   {{240, 0}, {180, 0}, {140, 50}, {100, 125}, {60, 200}, {20, 300}, {-20, 400}},
                   3});
}

void writeTransmission(CalibrationWriter& w) {
    const Quantity throttle{"TP", "%"};
    const Quantity speed{"MPH", "mph"};
    w.addFunction({"trans_shift_12_mph",
                   CalRegion::FA,
                   2,
                   kPercent,
                   kPercent,
                   throttle,
                   speed,
                   {{100, 42}, {80, 35}, {60, 26}, {40, 18}, {20, 12}, {0, 10}},
                   2});
    w.addFunction({"trans_shift_23_mph",
                   CalRegion::FA,
                   2,
                   kPercent,
                   kPercent,
                   throttle,
                   speed,
                   {{100, 72}, {80, 60}, {60, 44}, {40, 32}, {20, 22}, {0, 19}},
                   2});
    w.addScalar({"trans_tcc_lockup_mph", CalRegion::FA, 1, {0, 1.0, false}, speed, 45, 3});
    // With 14 fraction bits, a 2-byte word reaches just under 4.0, which holds the largest ratio,
    // 2.84.
    const double ratios[] = {2.84, 1.55, 1.0, 0.7};
    for (int g = 0; g < 4; ++g)
        w.addScalar({"trans_gear_ratio_" + std::to_string(g + 1),
                     CalRegion::FA,
                     2,
                     {14, 1.0, false},
                     {"RATIO", ""},
                     ratios[g],
                     3});
}

void writeEmissions(CalibrationWriter& w) {
    w.addScalar({"egr_enable_ect", CalRegion::FC, 2, kDegF, kEctAxis, 160, 3});
    w.addFunction({"egr_rpm_rate",
                   CalRegion::FC,
                   2,
                   kRpm,
                   kPercent,
                   kRpmAxis,
                   {"EGR_RATE", "%"},
                   {{6000, 2}, {4000, 6}, {3000, 9}, {2000, 10}, {1500, 8}, {1000, 3}, {600, 0}},
                   2});
    w.addScalar({"hego_switch_volts", CalRegion::FC, 2, kVolts, {"HEGO", "V"}, 0.45, 3});
}

void writeLimits(CalibrationWriter& w, const EngineProfile& p) {
    w.addScalar({"rev_limiter_rpm", CalRegion::F0, 2, kRpm, kRpmAxis, p.revLimitRpm, 1});
    w.addScalar({"speed_limiter_mph",
                 CalRegion::F0,
                 1,
                 {0, 1.0, false},
                 {"MPH", "mph"},
                 p.speedLimitMph,
                 2});
    w.addScalar({"fan_high_speed_ect", CalRegion::F0, 2, kDegF, kEctAxis, p.fanEctF, 3});
}

} // namespace

void writeCalibration(CalibrationWriter& writer, const EngineProfile& profile) {
    writeSpark(writer, profile);
    writeFuel(writer, profile);
    writeAirFlow(writer, profile);
    // Transmission parameters are added only for automatics; every other section is written for
    // each profile.
    if (profile.automatic)
        writeTransmission(writer);
    writeEmissions(writer);
    writeLimits(writer, profile);
}

} // namespace calvane::examples
