#include "enginesim/EngineModel.h"

#include <algorithm>
#include <cmath>

namespace calvane::enginesim {

namespace {

constexpr double kGramsPerSecondPerKgHr = 1.0 / 3.6;
// Air density at sea level and 25 °C, g/litre.
constexpr double kAirDensity = 1.184;
constexpr double kIdleRpmWarm = 650.0;
constexpr double kIdleRpmCold = 1050.0;
// Engine speed per km/h in the gears, first to fourth (overdrive).
constexpr double kRpmPerKmh[] = {75.0, 45.0, 30.0, 21.0};
constexpr double kShiftUpRpm = 1300.0;
constexpr double kWideOpenShiftRpm = 5200.0;
constexpr double kIdleLoad = 0.19;
constexpr double kWideOpenLoad = 0.95;
// Trims the computer allows itself, per cent.
constexpr double kTrimLimit = 25.0;
// The short-term loop answers within a fraction of a second; the long-term trims learn from
// it over half a minute.
constexpr double kShortTrimSeconds = 0.25;
constexpr double kLongTrimLearnSeconds = 30.0;
// The loop's ripple around stoichiometry, per cent.
constexpr double kShortTrimRipple = 1.2;
// Fuel lags air on the port walls: a rising air flow leans the mixture a little and the
// short-term trim shows it (per cent per per cent a second of air flow change).
constexpr double kWallWetting = 0.05;
// The long-term trims learn only while the air flow holds (per cent a second).
constexpr double kSteadyForLearning = 5.0;
// The manifold fills and empties within a fraction of a second.
constexpr double kManifoldSeconds = 0.4;
constexpr double kSensorNoise = 0.004;

std::uint8_t byteOf(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

std::uint8_t trimByte(double percent) {
    return byteOf(128.0 + percent * 128.0 / 100.0);
}

double gearRpm(double speedKmh, bool wideOpen) {
    if (speedKmh <= 0.0)
        return 0.0;
    if (wideOpen) {
        for (double ratio : kRpmPerKmh)
            if (speedKmh * ratio <= kWideOpenShiftRpm)
                return speedKmh * ratio;
        return speedKmh * kRpmPerKmh[3];
    }
    for (int gear = 3; gear >= 0; --gear)
        if (speedKmh * kRpmPerKmh[gear] >= kShiftUpRpm || gear == 0)
            return speedKmh * kRpmPerKmh[gear];
    return 0.0;
}

// The cylinder filling the road asks for at a speed and acceleration.
double roadLoad(const VehicleMotion& motion) {
    if (motion.wideOpen)
        return kWideOpenLoad;
    if (motion.accelKmhs < -1.5)
        return 0.12; // closed throttle, coasting
    const double v = motion.speedKmh;
    const double cruise = 0.16 + 0.0015 * v + 0.000012 * v * v;
    return std::clamp(cruise + 0.09 * std::max(0.0, motion.accelKmhs), kIdleLoad, 0.9);
}

} // namespace

EngineModel::EngineModel(maf::MafCurve computer, maf::MafCurve sensor, MafSensorError error,
                         DriveMode mode, std::uint32_t seed)
    : m_curve(std::move(computer)), m_sensor(std::move(sensor)), m_error(std::move(error)),
      m_random(seed), m_drive(mode, m_random) {
    m_ambientC = std::uniform_real_distribution<double>(12.0, 25.0)(m_random);
    m_state.coolantC = m_ambientC;
    m_state.intakeC = m_ambientC;
    m_filling = kIdleLoad;
    advance(0.1);
}

double EngineModel::sensorVoltsFor(double trueAirflow) const {
    // The voltage at which the sensor's own table reads the air it claims; the claim depends
    // on that voltage when the error does, so it is searched for.
    const auto excess = [&](double volts) {
        return m_sensor.flowAt(volts) - trueAirflow * (1.0 + m_error.percentAt(volts) / 100.0);
    };
    double lo = m_sensor.points().front().volts;
    double hi = m_sensor.points().back().volts;
    if (excess(lo) >= 0.0)
        return lo;
    if (excess(hi) <= 0.0)
        return hi;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2.0;
        (excess(mid) < 0.0 ? lo : hi) = mid;
    }
    return (lo + hi) / 2.0;
}

void EngineModel::updateTrims(double dt, double airflowChangePerSecond) {
    EngineState& s = m_state;
    double& longTrim = m_longTrim;
    if (s.fuelStatus != kClosedLoop) {
        m_shortTrim = 0.0;
        s.shortTrim = 0.0;
        s.longTrim = longTrim;
        return;
    }
    // The fuel the computer meters follows its own air flow; the oxygen sensor sees the real
    // mixture, so the loop settles where both trims together scale the computed air to the
    // true air.
    const double needed = (s.trueAirflow / s.computedAirflow - 1.0) * 100.0;
    const double lag = -kWallWetting * airflowChangePerSecond * 100.0;
    const double settle = 1.0 - std::exp(-dt / kShortTrimSeconds);
    m_shortTrim += (needed + lag - longTrim - m_shortTrim) * settle;
    const bool steady = std::fabs(airflowChangePerSecond) * 100.0 < kSteadyForLearning;
    const double learn = steady ? std::min(1.0, dt / kLongTrimLearnSeconds) : 0.0;
    longTrim = std::clamp(longTrim + m_shortTrim * learn, -kTrimLimit, kTrimLimit);
    m_shortTrim -= m_shortTrim * learn;
    m_shortTrim = std::clamp(m_shortTrim, -kTrimLimit, kTrimLimit);
    s.shortTrim = m_shortTrim + std::normal_distribution<double>(0.0, kShortTrimRipple)(m_random);
    s.longTrim = longTrim;
}

void EngineModel::advance(double dt) {
    EngineState& s = m_state;
    const VehicleMotion motion = m_drive.advance(dt);
    s.seconds += dt;
    s.speedKmh = motion.speedKmh;

    const double warmth = std::clamp((s.coolantC - 20.0) / 50.0, 0.0, 1.0);
    const double idleRpm = kIdleRpmCold + (kIdleRpmWarm - kIdleRpmCold) * warmth;
    const double jitter = std::normal_distribution<double>(0.0, 1.0)(m_random);
    s.rpm = std::max(idleRpm, gearRpm(motion.speedKmh, motion.wideOpen)) + 12.0 * jitter;
    const bool coasting = !motion.wideOpen && motion.accelKmhs < -1.5 && s.rpm > 1500.0;
    const double load =
        motion.speedKmh < 1.0 ? kIdleLoad + 0.04 * (1.0 - warmth) : roadLoad(motion);
    m_filling += (load - m_filling) * (1.0 - std::exp(-dt / kManifoldSeconds));
    s.load = m_filling * (1.0 + 0.01 * std::normal_distribution<double>(0.0, 1.0)(m_random));
    // The throttle is where the driver puts it; the air follows it through the manifold.
    s.throttle = motion.wideOpen ? 96.0 : std::clamp(9.0 + (load - 0.12) * 115.0, 9.0, 89.0);

    // Air into the engine: cylinder volume per second times the density at intake
    // temperature, times the filling.
    const double density = kAirDensity * 298.15 / (s.intakeC + 273.15);
    const double grams = s.rpm / 120.0 * kDisplacementLitres * density * s.load;
    const double before = s.trueAirflow;
    s.trueAirflow = grams / kGramsPerSecondPerKgHr;
    const double change = before > 0.0 ? (s.trueAirflow - before) / before / dt : 0.0;

    const double noise = 1.0 + kSensorNoise * std::normal_distribution<double>(0.0, 1.0)(m_random);
    s.sensorVolts = sensorVoltsFor(s.trueAirflow * noise);
    s.computedAirflow = std::max(m_curve.flowAt(s.sensorVolts), 0.01);

    // The engine warms with the fuel it burns until the thermostat opens; the intake air is
    // heated under the bonnet when the vehicle stands and cooled by the air stream when not.
    const double heating = (0.15 + 0.01 * grams) * dt;
    s.coolantC = s.coolantC < kThermostatC - 2.0 ? s.coolantC + heating
                                                 : kThermostatC + 2.0 * std::sin(s.seconds / 40.0);
    const double underBonnet = m_ambientC + 14.0 * std::exp(-motion.speedKmh / 25.0);
    s.intakeC += (underBonnet - s.intakeC) * std::min(1.0, dt / 30.0);

    if (s.coolantC < kClosedLoopCoolantC)
        s.fuelStatus = kOpenLoopCold;
    else if (motion.wideOpen || coasting)
        s.fuelStatus = kOpenLoopDriving;
    else
        s.fuelStatus = kClosedLoop;
    updateTrims(dt, change);
}

J1979Values EngineModel::j1979() const {
    const EngineState& s = m_state;
    J1979Values v;
    v.fuelStatus = s.fuelStatus;
    v.load = byteOf(s.load * 255.0);
    v.coolant = byteOf(s.coolantC + 40.0);
    v.shortTrim = trimByte(s.shortTrim);
    v.longTrim = trimByte(s.longTrim);
    v.engineSpeed = static_cast<std::uint16_t>(std::clamp(std::lround(s.rpm * 4.0), 0L, 65535L));
    v.speed = byteOf(s.speedKmh);
    v.intakeAir = byteOf(s.intakeC + 40.0);
    v.airflow = static_cast<std::uint16_t>(
        std::clamp(std::lround(s.computedAirflow * kGramsPerSecondPerKgHr * 100.0), 0L, 65535L));
    v.throttle = byteOf(s.throttle * 255.0 / 100.0);
    return v;
}

} // namespace calvane::enginesim
