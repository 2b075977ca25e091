// The simulated engine behind the datalog cable: the sensor's error and its curve, the drive
// modes, the computer reading air through its table, closed-loop trims that cancel the error,
// the fuel system status, and runs that repeat with their seed.

#include "enginesim/EngineModel.h"
#include "support/MafTableImage.h"

#include <gtest/gtest.h>

namespace calvane::test {
namespace {

using enginesim::DriveMode;
using enginesim::EngineModel;
using enginesim::MafSensorError;

// Turns raw rows into a curve by way of a table image; a refused image is reported with its
// message as a non-fatal test failure.
maf::MafCurve curveOf(const RawRows& rows) {
    Result<maf::MafCurve> curve = maf::MafCurve::fromImage(mafTableImage(rows), 0, {});
    EXPECT_TRUE(curve) << curve.message();
    return *curve;
}

// The smooth sensor's rows with every flow scaled.
RawRows scaledRows(double factor) {
    // Each flow is rounded to the nearest whole number and narrowed to 16 bits, so a flow of 1000
    // scaled by 1 / 1.08 becomes 926.
    RawRows rows = smoothSensorRows();
    for (auto& row : rows)
        row.second = static_cast<std::uint16_t>(std::lround(row.second * factor));
    return rows;
}

// The first curve is the computer's table, and the second is always built from the smooth sensor's
// rows, so tests vary only the computer's table, the error, the mode and the seed.
EngineModel engine(const RawRows& computer, MafSensorError error, DriveMode mode,
                   std::uint32_t seed = 1) {
    return EngineModel(curveOf(computer), curveOf(smoothSensorRows()), std::move(error), mode,
                       seed);
}

// Runs the engine for a while and averages the trims of its warm closed-loop moments.
struct TrimAverage {
    double sum = 0.0;
    int count = 0;
    // Gives zero when no moment was counted, rather than dividing by zero.
    double mean() const { return count ? sum / count : 0.0; }
};

// Steps in tenths of a second, so 1200 seconds is about 12000 steps.
TrimAverage warmTrims(EngineModel& e, double seconds) {
    TrimAverage average;
    for (double t = 0.0; t < seconds; t += 0.1) {
        e.advance(0.1);
        const enginesim::EngineState& s = e.state();
        // Only closed-loop moments above 75 °C count, and short and long trims are added because
        // together they make the whole correction.
        if (s.fuelStatus == enginesim::kClosedLoop && s.coolantC > 75.0) {
            average.sum += s.shortTrim + s.longTrim;
            ++average.count;
        }
    }
    return average;
}

TEST(MafSensorError, CurveIsInterpolatedInVoltsAndHeldBeyondItsEnds) {
    // Between the points the error is linear in volts: 2.75 V is halfway from 2 V to 3.5 V, so 10
    // + (−6 − 10) / 2 = 2.
    const auto curve = MafSensorError::parseCurve("2:10,3.5:-6");
    ASSERT_TRUE(curve) << curve.message();
    EXPECT_DOUBLE_EQ(curve->percentAt(0.5), 10.0);
    EXPECT_DOUBLE_EQ(curve->percentAt(2.0), 10.0);
    EXPECT_DOUBLE_EQ(curve->percentAt(2.75), 2.0);
    EXPECT_DOUBLE_EQ(curve->percentAt(5.0), -6.0);
    EXPECT_DOUBLE_EQ(MafSensorError::uniform(-4.5).percentAt(3.0), -4.5);
    EXPECT_DOUBLE_EQ(MafSensorError().percentAt(3.0), 0.0);

    // Refused here are an empty text, a trailing comma, a non-numeric point, a wrong separator,
    // falling volts, repeated volts and an error of −100 percent.
    for (const char* bad : {"", "2:10,", "abc", "2-10", "2:10,1:5", "2:10,2:5", "1:-100"}) {
        const auto refused = MafSensorError::parseCurve(bad);
        EXPECT_FALSE(refused) << bad;
    }
    EXPECT_EQ(MafSensorError::parseCurve("2:10,x:5").message(),
              "the MAF error curve \"2:10,x:5\": \"x:5\" is no VOLTS:PERCENT point");
}

TEST(DriveCycle, ModesAreNamedAndIdleStandsStill) {
    EXPECT_EQ(enginesim::parseDriveMode("idle"), DriveMode::Idle);
    EXPECT_EQ(enginesim::parseDriveMode("cruise"), DriveMode::Cruise);
    EXPECT_EQ(enginesim::parseDriveMode("cycle"), DriveMode::Cycle);
    EXPECT_FALSE(enginesim::parseDriveMode("race"));

    EngineModel e = engine(smoothSensorRows(), {}, DriveMode::Idle);
    // 6000 steps of 0.1 s make ten minutes, and rpm and speed are checked at every step.
    for (int i = 0; i < 6000; ++i) {
        e.advance(0.1);
        ASSERT_EQ(e.state().speedKmh, 0.0);
        ASSERT_GT(e.state().rpm, 550.0);
        ASSERT_LT(e.state().rpm, 1150.0);
    }
    // Ten minutes of idling warm the engine to its thermostat.
    EXPECT_NEAR(e.state().coolantC, EngineModel::kThermostatC, 2.5);
}

TEST(EngineModel, ComputerReadsTheSensorsErrorAndTheTrimsCancelIt) {
    // A uniform +8 percent error makes the computer read 1.08 times the true air, so the trims
    // must total 1 / 1.08 − 1, about −7.41 percent.
    EngineModel e = engine(smoothSensorRows(), MafSensorError::uniform(8.0), DriveMode::Cruise);
    const TrimAverage trims = warmTrims(e, 1200.0);
    // More than 1000 of about 12000 moments must count, so the mean is not drawn from a few
    // samples.
    ASSERT_GT(trims.count, 1000);
    // The fuel needed is the true air over the air read: 1 / 1.08.
    EXPECT_NEAR(trims.mean(), (1.0 / 1.08 - 1.0) * 100.0, 0.3);
    const enginesim::EngineState& s = e.state();
    EXPECT_NEAR(s.computedAirflow / s.trueAirflow, 1.08, 0.03);

    // A computer whose table was made right for the sensor's error needs no trim.
    EngineModel fixed =
        engine(scaledRows(1.0 / 1.08), MafSensorError::uniform(8.0), DriveMode::Cruise);
    EXPECT_NEAR(warmTrims(fixed, 1200.0).mean(), 0.0, 0.3);

    // A leaner sensor the other way.
    EngineModel lean = engine(smoothSensorRows(), MafSensorError::uniform(-5.0), DriveMode::Cruise);
    // A −5 percent sensor needs 1 / 0.95 − 1, about +5.26 percent.
    EXPECT_NEAR(warmTrims(lean, 1200.0).mean(), (1.0 / 0.95 - 1.0) * 100.0, 0.3);
}

TEST(EngineModel, FuelSystemIsOpenLoopColdThenClosedAndOpenAtWideOpenThrottle) {
    EngineModel e = engine(smoothSensorRows(), {}, DriveMode::Cycle);
    EXPECT_EQ(e.state().fuelStatus, enginesim::kOpenLoopCold);
    EXPECT_LT(e.state().coolantC, EngineModel::kClosedLoopCoolantC);
    bool closed = false;
    bool wideOpen = false;
    double highestRpm = 0.0;
    // 30000 steps make fifty minutes of the cycle, long enough to warm up and to reach wide-open
    // throttle.
    for (int i = 0; i < 30000; ++i) {
        e.advance(0.1);
        const enginesim::EngineState& s = e.state();
        if (s.fuelStatus == enginesim::kOpenLoopCold) {
            ASSERT_LT(s.coolantC, EngineModel::kClosedLoopCoolantC);
        }
        closed = closed || s.fuelStatus == enginesim::kClosedLoop;
        if (s.throttle > 90.0) {
            wideOpen = true;
            ASSERT_EQ(s.fuelStatus, enginesim::kOpenLoopDriving);
        }
        highestRpm = std::max(highestRpm, s.rpm);
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(wideOpen);
    EXPECT_GT(highestRpm, 3500.0);
}

TEST(EngineModel, SameSeedSameRunAndTheJ1979Bytes) {
    auto run = [](std::uint32_t seed) {
        EngineModel e =
            engine(smoothSensorRows(), MafSensorError::uniform(8.0), DriveMode::Cycle, seed);
        std::vector<std::uint16_t> airflows;
        for (int i = 0; i < 5000; ++i) {
            e.advance(0.1);
            airflows.push_back(e.j1979().airflow);
        }
        return airflows;
    };
    // The airflow byte sequence must repeat exactly for one seed and differ for another.
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));

    EngineModel e = engine(smoothSensorRows(), MafSensorError::uniform(8.0), DriveMode::Cruise);
    for (int i = 0; i < 9000; ++i)
        e.advance(0.1);
    const enginesim::EngineState& s = e.state();
    const enginesim::J1979Values v = e.j1979();
    EXPECT_EQ(v.fuelStatus, s.fuelStatus);
    // Each byte comes from the state by a fixed scale and offset; trims centre on 128, so −7.41
    // percent gives 128 − 9.48 = 118.52, rounded to 119.
    EXPECT_EQ(v.airflow, std::lround(s.computedAirflow * (1.0 / 3.6) * 100.0));
    EXPECT_EQ(v.engineSpeed, std::lround(s.rpm * 4.0));
    EXPECT_EQ(v.coolant, std::lround(s.coolantC + 40.0));
    EXPECT_EQ(v.shortTrim, std::lround(128.0 + s.shortTrim * 1.28));
    EXPECT_EQ(v.longTrim, std::lround(128.0 + s.longTrim * 1.28));
    EXPECT_EQ(v.speed, std::lround(s.speedKmh));
    // Load from 0 to 1 maps onto 0 to 255.
    EXPECT_EQ(v.load, std::lround(s.load * 255.0));
}

} // namespace
} // namespace calvane::test
