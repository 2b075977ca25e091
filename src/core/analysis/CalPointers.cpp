/*
 * Finds the eight calibration pointer words in an image, turns them into register-indexed bases,
 * and maps definition addresses back to row names. All image reads go through wordAt and tableAt,
 * which return nothing rather than read past the end. FirstRowNames parses ADDR cells strictly and
 * keeps them sorted for binary search.
 */
#include "analysis/AnalysisReports.h"

#include "defs/TagDef.h"

#include <algorithm>
#include <charconv>

namespace calvane::analysis {

namespace {

constexpr std::uint16_t kLevelsAndCalibrations = 0x0108;

std::optional<std::uint16_t> wordAt(ImageBytes image, std::size_t offset) {
    // A word needs both of its bytes inside the image, so size − 2 is the last offset that fits.
    if (offset + 1 >= image.size())
        return std::nullopt;
    return static_cast<std::uint16_t>(image[offset] | image[offset + 1] << 8);
}

std::optional<CalPointers> tableAt(ImageBytes image, std::size_t offset) {
    // Eight words take 16 bytes, so the EEC-IV table at 0x22 needs an image of at least 0x32
    // bytes.
    if (offset + 2 * kCalRegisters.size() > image.size())
        return std::nullopt;
    CalPointers pointers;
    pointers.tableOffset = offset;
    for (std::size_t k = 0; k < pointers.words.size(); ++k)
        pointers.words[k] = *wordAt(image, offset + 2 * k);
    return pointers;
}

// An ADDR cell as the listings read it: hexadecimal digits and nothing else (blanks around
// them aside), so an empty or damaged cell never names address 0.
std::optional<std::uint32_t> strictHex(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::uint32_t value = 0;
    // A leading 0x or any other non-hex character stops parsing early and fails the end test, and
    // a value above 0xFFFFFFFF fails with out_of_range. For example, " 1A2B " gives 0x1A2B.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<CalPointers> eecivPointers(ImageBytes image) {
    return tableAt(image, 0x22);
}

std::optional<CalPointers> eecvPointers(ImageBytes image) {
    // The probes are tried in this order, and the first one holding 0x0108 decides. If its table
    // does not fit in the image, nothing is returned, and no later probe is tried.
    for (const std::size_t probe : {0x60u, 0x28060u, 0xE060u, 0x22060u})
        if (wordAt(image, probe) == kLevelsAndCalibrations)
            return tableAt(image, probe + 2);
    return std::nullopt;
}

std::optional<CalPointers> portPointers(ImageBytes image) {
    // A missing word at 0x60 compares unequal, so a short image falls through to 0x28062.
    return tableAt(image, wordAt(image, 0x60) == kLevelsAndCalibrations ? 0x62 : 0x28062);
}

CalBase::CalBase(const CalPointers& pointers) {
    for (std::size_t k = 0; k < kCalRegisters.size(); ++k)
        m_entries[static_cast<std::size_t>(kCalRegisters[k])] =
            static_cast<std::uint16_t>(pointers.words[k] - 0x2000);
}

std::optional<std::uint16_t> CalBase::operator[](int reg) const {
    if (reg < 0 || reg > 0xFF)
        return std::nullopt;
    return m_entries[static_cast<std::size_t>(reg)];
}

FirstRowNames::FirstRowNames(const DefFile& def) {
    const TextGrid& cells = def.cells();
    for (int r = 1; r < cells.rowCount(); ++r)
        if (const std::optional<std::uint32_t> address = strictHex(cells.cell(r, colADDR)))
            m_sorted.emplace_back(*address, cells.cell(r, colNAME));
    // Stable, so that of several rows with one address the first in row order stays first.
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

const std::string& FirstRowNames::nameAt(std::uint32_t address) const {
    static const std::string none;
    const auto it =
        std::lower_bound(m_sorted.begin(), m_sorted.end(), address,
                         [](const auto& entry, std::uint32_t key) { return entry.first < key; });
    return it != m_sorted.end() && it->first == address ? it->second : none;
}

} // namespace calvane::analysis
