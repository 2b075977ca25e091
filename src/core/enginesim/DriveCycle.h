#pragma once

// What the simulated driver does: a speed to drive at and whether the throttle is wide open,
// moment by moment. "idle" stands still; "cruise" warms up, then holds motorway speeds;
// "cycle" warms up, then idles, accelerates (now and then at wide-open throttle), cruises at
// steps of speed and slows down again, over and over.

#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace calvane::enginesim {

enum class DriveMode { Idle, Cruise, Cycle };

// "idle", "cruise", "cycle"; nothing for anything else.
std::optional<DriveMode> parseDriveMode(std::string_view text);

// The vehicle as the driver moves it.
struct VehicleMotion {
    double speedKmh = 0.0;
    // Change of speed in km/h per second.
    double accelKmhs = 0.0;
    bool wideOpen = false;
};

class DriveCycle {
public:
    DriveCycle(DriveMode mode, std::mt19937& random);

    // Moves the vehicle on by dt seconds and returns where it is.
    VehicleMotion advance(double dt);

    // Standing still with a cold engine comes first in every mode.
    static constexpr double kWarmUpIdleSeconds = 150.0;

private:
    // One step of the plan: drive to a speed, at wide-open throttle or not, then hold it.
    struct Leg {
        double speedKmh;
        double holdSeconds;
        bool wideOpen;
    };
    void planMore();

    DriveMode m_mode;
    std::mt19937& m_random;
    std::vector<Leg> m_plan;
    std::size_t m_leg = 0;
    double m_held = 0.0;
    // A slow wander around the held speed, as a driver's foot does.
    double m_wander = 0.0;
    VehicleMotion m_motion;
};

} // namespace calvane::enginesim
