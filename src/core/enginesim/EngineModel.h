#pragma once

// A simulated engine whose computer holds a bin's MAF transfer function: the driver moves the
// vehicle (DriveCycle), the engine takes in air, the MAF sensor reports that air with an error
// (MafSensorError) as a voltage, the computer turns the voltage back into air flow through the
// bin's table, and its closed-loop fuel trims make up for the difference. The sensor has a
// transfer function of its own, the one it was made for: the voltage at which that table reads
// the air the sensor claims. A computer whose table was corrected for the sensor's error thus
// reads the true air again. Repeatable: the same seed gives the same run.

#include "enginesim/DriveCycle.h"
#include "enginesim/MafSensorError.h"
#include "maf/MafCurve.h"

#include <cstdint>
#include <random>

namespace calvane::enginesim {

// J1979 mode 1 fuel system status (PID 03), one bit set.
inline constexpr std::uint8_t kOpenLoopCold = 0x01;
inline constexpr std::uint8_t kClosedLoop = 0x02;
inline constexpr std::uint8_t kOpenLoopDriving = 0x04;

// The engine's data as the J1979 mode 1 answers carry it.
struct J1979Values {
    std::uint8_t fuelStatus = kOpenLoopCold; // PID 03
    std::uint8_t load = 0;                   // PID 04: 255 = 100 %
    std::uint8_t coolant = 0;                // PID 05: °C + 40
    std::uint8_t shortTrim = 0x80;           // PID 06: (A - 128) × 100 / 128 %
    std::uint8_t longTrim = 0x80;            // PID 07
    std::uint16_t engineSpeed = 0;           // PID 0C: rpm × 4
    std::uint8_t speed = 0;                  // PID 0D: km/h
    std::uint8_t intakeAir = 0;              // PID 0F: °C + 40
    std::uint16_t airflow = 0;               // PID 10: g/s × 100
    std::uint8_t throttle = 0;               // PID 11: 255 = 100 %
};

// What the engine does at a moment, in engineering units, for tests and the J1979 bytes.
struct EngineState {
    double seconds = 0.0;
    double rpm = 0.0;
    double speedKmh = 0.0;
    double load = 0.0;     // fraction of a full cylinder
    double throttle = 0.0; // per cent
    double coolantC = 0.0;
    double intakeC = 0.0;
    double trueAirflow = 0.0;     // kg/hr into the engine
    double sensorVolts = 0.0;     // what the MAF sensor gives
    double computedAirflow = 0.0; // kg/hr the computer reads through its table
    double shortTrim = 0.0;       // per cent, with the loop's ripple
    double longTrim = 0.0;        // per cent
    std::uint8_t fuelStatus = kOpenLoopCold;
};

class EngineModel {
public:
    EngineModel(maf::MafCurve computer, maf::MafCurve sensor, MafSensorError error, DriveMode mode,
                std::uint32_t seed);
    // The drive cycle draws from the engine's own random numbers.
    EngineModel(const EngineModel&) = delete;
    EngineModel& operator=(const EngineModel&) = delete;

    // Runs the engine on by dt seconds.
    void advance(double dt);

    const EngineState& state() const { return m_state; }
    J1979Values j1979() const;

    // Coolant temperatures: the loop closes above the first; the thermostat holds the second.
    static constexpr double kClosedLoopCoolantC = 55.0;
    static constexpr double kThermostatC = 90.0;
    static constexpr double kDisplacementLitres = 5.0;

private:
    double sensorVoltsFor(double trueAirflow) const;
    void updateTrims(double dt, double airflowChangePerSecond);

    maf::MafCurve m_curve;
    maf::MafCurve m_sensor;
    MafSensorError m_error;
    std::mt19937 m_random;
    DriveCycle m_drive;
    EngineState m_state;
    // The long-term trim, per cent: one for the whole engine, so that a sample never mixes
    // the short-term trim of one cell with the long-term trim of the next.
    double m_longTrim = 0.0;
    // The loop's own correction, before its ripple.
    double m_shortTrim = 0.0;
    double m_ambientC = 0.0;
    // The cylinder filling, following the driver's demand through the manifold.
    double m_filling = 0.0;
};

} // namespace calvane::enginesim
