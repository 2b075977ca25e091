#pragma once

// Reads at any offset of an image, before or after a scan position, that give nothing outside
// it: a pattern whose bytes would lie before the start or past the end simply does not match.

#include "analysis/AnalysisReports.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace calvane::analysis {

class ImageCursor {
public:
    explicit ImageCursor(ImageBytes image) : m_image(image) {}

    std::size_t size() const { return m_image.size(); }

    std::optional<std::uint8_t> byte(std::size_t offset) const {
        if (offset >= m_image.size())
            return std::nullopt;
        return m_image[offset];
    }

    // The little-endian word at offset.
    std::optional<std::uint16_t> word(std::size_t offset) const {
        if (offset >= m_image.size() || m_image.size() - offset < 2)
            return std::nullopt;
        return static_cast<std::uint16_t>(m_image[offset] | m_image[offset + 1] << 8);
    }

    // The first offset from `from` on that holds `value`; none when the image ends first.
    std::optional<std::size_t> find(std::uint8_t value, std::size_t from) const {
        if (from >= m_image.size())
            return std::nullopt;
        const auto it =
            std::find(m_image.begin() + static_cast<std::ptrdiff_t>(from), m_image.end(), value);
        if (it == m_image.end())
            return std::nullopt;
        return static_cast<std::size_t>(it - m_image.begin());
    }

private:
    ImageBytes m_image;
};

} // namespace calvane::analysis
