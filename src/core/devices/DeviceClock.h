#pragma once

#include <cstdint>
#include <string>

namespace calvane {

// Wall-clock time of day, for the time stamps of the device message lines.
struct LocalTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Time as the device operations see it. The system clock is used in the program; tests use a
// fake one whose time moves only when a sleep or a read time-out passes, so wait loops and
// time-outs run instantly.
class DeviceClock {
public:
    virtual ~DeviceClock() = default;
    // Milliseconds on a monotonic clock; only differences mean anything.
    virtual std::int64_t nowMs() = 0;
    virtual LocalTime localTime() = 0;
    virtual void sleepMs(int ms) = 0;
};

// The real clock: steady_clock, the local time zone, a thread sleep.
class SystemDeviceClock : public DeviceClock {
public:
    std::int64_t nowMs() override;
    LocalTime localTime() override;
    void sleepMs(int ms) override;
};

// "%02d:%02d:%02d:%03d ": the prefix of every device message line.
std::string TimeStampPrefix(const LocalTime& time);

// An elapsed time split as the duration texts show it.
struct Elapsed {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;
};

// Splits a non-negative millisecond count (negative counts as 0).
Elapsed splitElapsed(std::int64_t milliseconds);

// hours·3600000 + minutes·60000 + seconds·1000 + milliseconds.
std::int64_t ElapsedMilliseconds(const Elapsed& elapsed);

// "%d:%d:%d:%d Hours", "%d:%d:%d Minutes", "%d.%d Seconds" or "%d Milliseconds", by the
// largest part that is not 0. The milliseconds are not zero-padded: 1005 ms is "1.5 Seconds".
std::string DurationText(const Elapsed& elapsed);
std::string DurationText(std::int64_t milliseconds);

} // namespace calvane
