/*
 * Implements the real device clock and the text forms of times: a monotonic millisecond count that
 * is only useful for differences, the local wall-clock time with its millisecond part, and thread
 * sleeps. It also builds the message time stamp and splits an elapsed millisecond count into
 * hours, minutes, seconds and milliseconds, from which DurationText picks its unit.
 */
#include "devices/DeviceClock.h"

#include "util/Format.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace calvane {

std::int64_t SystemDeviceClock::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LocalTime SystemDeviceClock::localTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &seconds);
#else
    localtime_r(&seconds, &parts);
#endif
    // The milliseconds come from the same system_clock reading as the seconds, so the parts of the
    // stamp agree, and % 1000 keeps them in 0..999.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return {parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(ms)};
}

void SystemDeviceClock::sleepMs(int ms) {
    // A zero or negative wait returns at once without sleeping.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string TimeStampPrefix(const LocalTime& time) {
    return strprintf("%02d:%02d:%02d:%03d ", time.hour, time.minute, time.second, time.millisecond);
}

Elapsed splitElapsed(std::int64_t milliseconds) {
    if (milliseconds < 0)
        milliseconds = 0;
    Elapsed e;
    // Hours are not reduced, so they can exceed 23. Example: 3723004 ms gives 1 hour, 3723004 /
    // 60000 = 62 % 60 = 2 minutes, 3723 % 60 = 3 seconds and 4 milliseconds.
    e.hours = static_cast<int>(milliseconds / 3600000);
    e.minutes = static_cast<int>(milliseconds / 60000 % 60);
    e.seconds = static_cast<int>(milliseconds / 1000 % 60);
    e.milliseconds = static_cast<int>(milliseconds % 1000);
    return e;
}

std::int64_t ElapsedMilliseconds(const Elapsed& elapsed) {
    return std::int64_t{elapsed.hours} * 3600000 + std::int64_t{elapsed.minutes} * 60000 +
           std::int64_t{elapsed.seconds} * 1000 + elapsed.milliseconds;
}

std::string DurationText(const Elapsed& e) {
    if (e.hours != 0)
        return strprintf("%d:%d:%d:%d Hours", e.hours, e.minutes, e.seconds, e.milliseconds);
    if (e.minutes != 0)
        return strprintf("%d:%d:%d Minutes", e.minutes, e.seconds, e.milliseconds);
    if (e.seconds != 0)
        return strprintf("%d.%d Seconds", e.seconds, e.milliseconds);
    return strprintf("%d Milliseconds", e.milliseconds);
}

std::string DurationText(std::int64_t milliseconds) {
    return DurationText(splitElapsed(milliseconds));
}

} // namespace calvane
