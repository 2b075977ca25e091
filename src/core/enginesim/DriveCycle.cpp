/*
 * Turns a driving mode into a speed trace from a plan of legs, each with a target speed, a hold
 * time and a wide-open flag. The constructor puts a warm-up idle leg first, and planMore appends
 * legs only when advance has used up the plan. In idle mode it adds one long idle leg, in cruise
 * mode one motorway leg, and in cycle mode an idle leg followed by 3 to 5 speed steps. advance
 * moves the speed toward the current leg at a limited rate, adds a slow wander once the speed is
 * reached, and moves to the next leg after the hold time. The random generator is held by
 * reference, so the order of draws decides the run.
 */
#include "enginesim/DriveCycle.h"

#include <algorithm>
#include <cmath>

namespace calvane::enginesim {

namespace {

// Rates of speed change in km/h per second; wide-open throttle accelerates at twice the normal
// rate.
constexpr double kAccelKmhs = 2.5;
constexpr double kWideOpenAccelKmhs = 5.0;
constexpr double kDecelKmhs = 2.5;
// How close to the leg's speed counts as there.
constexpr double kArrivedKmh = 0.5;
// Size of the wander in km/h, and the time in seconds over which it decays back toward zero.
constexpr double kWanderKmh = 2.5;
constexpr double kWanderSeconds = 12.0;

double uniform(std::mt19937& random, double from, double to) {
    return std::uniform_real_distribution<double>(from, to)(random);
}

} // namespace

std::optional<DriveMode> parseDriveMode(std::string_view text) {
    if (text == "idle")
        return DriveMode::Idle;
    if (text == "cruise")
        return DriveMode::Cruise;
    if (text == "cycle")
        return DriveMode::Cycle;
    return std::nullopt;
}

DriveCycle::DriveCycle(DriveMode mode, std::mt19937& random) : m_mode(mode), m_random(random) {
    // Every mode starts with this idle leg, before planMore runs for the first time.
    m_plan.push_back({0.0, kWarmUpIdleSeconds, false});
}

void DriveCycle::planMore() {
    switch (m_mode) {
    case DriveMode::Idle:
        m_plan.push_back({0.0, 600.0, false});
        return;
    case DriveMode::Cruise:
        m_plan.push_back({uniform(m_random, 85.0, 115.0), uniform(m_random, 60.0, 120.0), false});
        return;
    case DriveMode::Cycle:
        break;
    }
    // Each cycle starts with an idle leg of 20 to 45 s, so the first step always rises from 0
    // km/h.
    m_plan.push_back({0.0, uniform(m_random, 20.0, 45.0), false});
    const int steps = std::uniform_int_distribution<int>(3, 5)(m_random);
    double speed = 0.0;
    for (int i = 0; i < steps; ++i) {
        const double next = uniform(m_random, 30.0, 120.0);
        // A step can be wide-open only when it rises more than 25 km/h above the previous target,
        // and then with probability 0.3; from idle, a step to 60 km/h qualifies.
        const bool wideOpen = next > speed + 25.0 && uniform(m_random, 0.0, 1.0) < 0.3;
        m_plan.push_back({next, uniform(m_random, 40.0, 100.0), wideOpen});
        speed = next;
    }
}

VehicleMotion DriveCycle::advance(double dt) {
    // planMore appends at least one leg on every call, so this loop ends.
    while (m_leg >= m_plan.size())
        planMore();
    const Leg& leg = m_plan[m_leg];
    const double before = m_motion.speedKmh;
    // m_held stays at zero until the speed is first within 0.5 km/h of the leg's speed. After
    // that, arriving stays false for the rest of the leg, even if the wander moves the speed away.
    const bool arriving = m_held == 0.0 && std::fabs(leg.speedKmh - before) > kArrivedKmh;
    // The wander starts once the leg's speed is reached.
    const double target =
        leg.speedKmh > 0.0 ? std::max(5.0, leg.speedKmh + (arriving ? 0.0 : m_wander)) : 0.0;
    const double gap = target - before;
    m_motion.wideOpen = arriving && leg.wideOpen && gap > 0.0;
    const double rate =
        gap > 0.0 ? (m_motion.wideOpen ? kWideOpenAccelKmhs : kAccelKmhs) : kDecelKmhs;
    // Near the speed the driver eases off rather than stopping the change at once.
    const double step =
        std::min(std::fabs(gap), rate * dt * std::min(1.0, std::fabs(gap) / 3.0 + 0.2));
    m_motion.speedKmh = std::max(0.0, before + std::copysign(step, gap));
    // Taken from the speed actually reached, after the clamp at zero; dt must be positive.
    m_motion.accelKmhs = (m_motion.speedKmh - before) / dt;
    if (!arriving) {
        m_held += dt;
        // The wander is an Ornstein-Uhlenbeck process: it drifts back toward zero.
        const double pull = dt / kWanderSeconds;
        m_wander += -m_wander * pull + kWanderKmh * std::sqrt(2.0 * pull) *
                                           std::normal_distribution<double>(0.0, 1.0)(m_random);
        if (leg.speedKmh == 0.0)
            m_wander = 0.0;
        // The hold time is counted from arrival; the wander is reset so the next leg starts
        // without it.
        if (m_held >= leg.holdSeconds) {
            m_held = 0.0;
            m_wander = 0.0;
            ++m_leg;
        }
    }
    return m_motion;
}

} // namespace calvane::enginesim
