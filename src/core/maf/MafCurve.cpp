/*
 * Reads a MAF table from an image as kMafRows pairs of little-endian x and y words, 4 bytes each.
 * Rows whose x word is 0xFFFF are dropped, and the rest are scaled into volts and kg/hr and sorted
 * by rising raw x. flowAt and voltsFor then interpolate linearly along the sorted points and clamp
 * to the end rows. Both rely on fromImage having kept at least two points.
 */
#include "maf/MafCurve.h"

#include "util/Format.h"

#include <algorithm>

namespace calvane::maf {

namespace {

constexpr std::uint16_t kAboveRangeWord = 0xFFFF;

std::uint16_t wordAt(std::span<const std::uint8_t> image, std::size_t offset) {
    // Low byte first: bytes 0x34, 0x12 give the word 0x1234.
    return static_cast<std::uint16_t>(image[offset] | image[offset + 1] << 8);
}

double between(double from, double to, double share) {
    return from + (to - from) * share;
}

} // namespace

Result<MafCurve> MafCurve::fromImage(std::span<const std::uint8_t> image, std::size_t offset,
                                     MafScales scales) {
    // The size is checked first so that image.size() - kMafTableBytes cannot wrap around below
    // zero.
    if (image.size() < kMafTableBytes || offset > image.size() - kMafTableBytes)
        return Status::failure(
            strprintf("the MAF table at %05zX runs past the end of the image", offset));
    MafCurve curve;
    curve.m_scales = scales;
    for (int row = 0; row < kMafRows; ++row) {
        const std::size_t at = offset + static_cast<std::size_t>(row) * 4;
        const std::uint16_t x = wordAt(image, at);
        if (x == kAboveRangeWord)
            continue;
        const std::uint16_t y = wordAt(image, at + 2);
        curve.m_points.push_back(
            {row, x, y, x / static_cast<double>(scales.x), y / static_cast<double>(scales.y)});
    }
    // The bin stores the highest voltage first; equal volts keep their stored order reversed,
    // so the curve reads as the computer walks it.
    std::stable_sort(curve.m_points.begin(), curve.m_points.end(),
                     [](const MafCurvePoint& a, const MafCurvePoint& b) {
                         // Equal raw x values are ordered by descending index, so rows 7 and 3
                         // with the same x come out as 7, then 3.
                         return a.rawX != b.rawX ? a.rawX < b.rawX : a.index > b.index;
                     });
    if (curve.m_points.size() < 2)
        return Status::failure(strprintf(
            "the MAF table at %05zX holds fewer than two rows below the top of its range", offset));
    return curve;
}

double MafCurve::flowAt(double volts) const {
    if (volts <= m_points.front().volts)
        return m_points.front().flow;
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const MafCurvePoint& lo = m_points[i - 1];
        const MafCurvePoint& hi = m_points[i];
        // A segment whose two ends share the same volts is a vertical step, and it returns the
        // upper row's flow. Otherwise the flow is interpolated: from 1.0 V at 10 to 2.0 V at 30, a
        // reading of 1.5 V gives share 0.5 and a flow of 20.
        if (volts <= hi.volts)
            return hi.volts == lo.volts
                       ? hi.flow
                       : between(lo.flow, hi.flow, (volts - lo.volts) / (hi.volts - lo.volts));
    }
    return m_points.back().flow;
}

double MafCurve::voltsFor(double flow) const {
    if (flow <= m_points.front().flow)
        return m_points.front().volts;
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const MafCurvePoint& lo = m_points[i - 1];
        const MafCurvePoint& hi = m_points[i];
        // Flat or falling segments are skipped. A flow is therefore mapped on the first rising
        // segment whose top reaches it, and the division never divides by zero.
        if (flow <= hi.flow && hi.flow > lo.flow)
            return between(lo.volts, hi.volts, (flow - lo.flow) / (hi.flow - lo.flow));
    }
    // A flow above every row's flow returns the last row's volts.
    return m_points.back().volts;
}

} // namespace calvane::maf
