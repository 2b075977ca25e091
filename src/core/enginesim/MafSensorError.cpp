/*
 * Describes a sensor's error as a list of (volts, per cent) points that is never empty. The
 * default is one zero point, uniform makes one point, and parseCurve only returns a list with at
 * least one parsed point. percentAt interpolates along the list and relies on it having at least
 * one point.
 */
#include "enginesim/MafSensorError.h"

#include <charconv>
#include <cmath>
#include <string>

namespace calvane::enginesim {

namespace {

// The whole text as a finite number.
bool readNumber(std::string_view text, double& value) {
    // The number must use the whole text: empty text and trailing characters are refused, and
    // isfinite rejects "inf" and "nan", which from_chars accepts.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
           std::isfinite(value);
}

} // namespace

MafSensorError MafSensorError::uniform(double percent) {
    MafSensorError error;
    // With a single point, percentAt returns its per cent at every voltage, both below and above
    // it.
    error.m_points = {{0.0, percent}};
    return error;
}

Result<MafSensorError> MafSensorError::parseCurve(std::string_view text) {
    MafSensorError error;
    // Removes the default zero point, so that only parsed points remain.
    error.m_points.clear();
    std::size_t start = 0;
    // The test uses <=, so a trailing comma produces an empty last point, which is refused; empty
    // text is refused the same way.
    while (start <= text.size()) {
        // When there is no further comma, find gives npos, which becomes the end of the text.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view point = text.substr(start, comma - start);
        const std::size_t colon = point.find(':');
        Point p{};
        if (colon == std::string_view::npos || !readNumber(point.substr(0, colon), p.volts) ||
            !readNumber(point.substr(colon + 1), p.percent))
            return Status::failure("the MAF error curve \"" + std::string(text) + "\": \"" +
                                   std::string(point) + "\" is no VOLTS:PERCENT point");
        // Volts must rise strictly, because percentAt divides by the difference between
        // neighbouring points.
        if (!error.m_points.empty() && p.volts <= error.m_points.back().volts)
            return Status::failure("the MAF error curve \"" + std::string(text) +
                                   "\": the volts must rise from point to point");
        // An error of -100 % or below would make the sensor claim zero or negative air.
        if (p.percent <= -100.0)
            return Status::failure("the MAF error curve \"" + std::string(text) +
                                   "\": a sensor cannot report 100 % less air or more");
        error.m_points.push_back(p);
        start = comma + 1;
    }
    return error;
}

double MafSensorError::percentAt(double volts) const {
    if (volts <= m_points.front().volts)
        return m_points.front().percent;
    // With points 1:2 and 3:6, a reading at 2 V gives 2 + 4 × (1/2) = 4 %.
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const Point& lo = m_points[i - 1];
        const Point& hi = m_points[i];
        if (volts <= hi.volts)
            return lo.percent +
                   (hi.percent - lo.percent) * (volts - lo.volts) / (hi.volts - lo.volts);
    }
    return m_points.back().percent;
}

} // namespace calvane::enginesim
