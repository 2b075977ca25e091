/*
 * Keeps an image's checksum correction word in step with edits. Recognition records the checksum
 * rule and the word's current bytes. After an edit, the checksum is optionally recomputed, and the
 * word's earlier bytes are returned when they changed, so the caller can record them. The label
 * describes the image's checksum state under the recorded rule.
 */
#include "editor/ChecksumUpkeep.h"

#include <utility>

namespace calvane {

namespace {

// Copies the two bytes at offset; the offset must leave two bytes inside the image.
TagSnapshot wordOf(std::span<const std::uint8_t> image, std::uint32_t offset) {
    return {offset, Bytes(image.begin() + offset, image.begin() + offset + 2)};
}

} // namespace

void ChecksumUpkeep::recognise(const BinImage& image) {
    const ChecksumStatus status = recogniseChecksum(image);
    m_rule = status.rule;
    m_word = m_rule.kind == ChecksumKind::None
                 ? TagSnapshot{}
                 : wordOf(image.imageBytes(), status.correctionOffset);
}

std::optional<TagSnapshot> ChecksumUpkeep::afterEdit(BinImage& image, bool keep) {
    if (m_rule.kind == ChecksumKind::None)
        return std::nullopt;
    const std::span<std::uint8_t> bytes = editableBytes(image);
    if (keep)
        fixChecksum(bytes, m_rule);
    // The stored word takes its current bytes whether or not keep fixed them, so the next edit
    // compares against this state.
    TagSnapshot before = std::exchange(m_word, wordOf(bytes, m_word.addr));
    if (before.bytes == m_word.bytes)
        return std::nullopt;
    return before;
}

std::string ChecksumUpkeep::label(const BinImage& image) const {
    return checksumLabel(checksumStatus(image.imageBytes(), m_rule));
}

} // namespace calvane
