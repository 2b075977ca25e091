#include "analysis/AnalysisReports.h"

#include "util/Format.h"

#include <cstdlib>

namespace calvane::analysis {

namespace {

constexpr std::int64_t kBankStart = 0x2000;
// The calibration pointers name bank 1, whose slot starts at image offset 0xE000.
constexpr std::int64_t kCalibrationSlot = 0xE000;
constexpr std::uint32_t kEecvImmediateShift = 0xC000;
// The last block ends at the top of the 16-bit range.
constexpr std::int64_t kLastBlockEnd = 0xFFFE;

// Printed as C's %X prints an int: a negative value in eight digits.
unsigned asPrinted(std::int64_t value) {
    return static_cast<unsigned>(static_cast<std::uint32_t>(value));
}

// The header of one bin: its path, then its pointers in the EEC-V view, or why there are none.
std::string pointerSection(const std::filesystem::path& path,
                           const std::optional<CalPointers>& pointers, const char* label) {
    std::string text = strprintf("%s\n\n", path.string().c_str());
    if (!pointers)
        return text + "Calibration pointers not found: the table (at 0x62 when 0x60 holds 0108, "
                      "else at 0x28062) lies past the end of the image.\n";
    text += "Calibration Pointers:\n\n";
    for (std::size_t k = 0; k < kCalRegisters.size(); ++k)
        text += strprintf("  %s[%02X] = %04X\n", label, kCalRegisters[k],
                          pointers->words[k] + kEecvImmediateShift);
    return text;
}

std::array<std::int64_t, 8> bankOffsets(const CalPointers& pointers) {
    std::array<std::int64_t, 8> offsets{};
    for (std::size_t k = 0; k < offsets.size(); ++k)
        offsets[k] = static_cast<std::int64_t>(pointers.words[k]) - kBankStart;
    return offsets;
}

// Each calibration block runs from its pointer to the next one; an address moves with the
// first block that holds it.
class BlockShifts {
public:
    BlockShifts(const CalPointers& from, const CalPointers& to) {
        const auto p1 = bankOffsets(from);
        const auto p2 = bankOffsets(to);
        for (std::size_t k = 0; k < p1.size(); ++k) {
            m_start[k] = p1[k] + kCalibrationSlot;
            m_shift[k] = p2[k] - p1[k];
            const std::int64_t gap = p1[k] - p2[k];
            m_text += strprintf(" %04X %04X %c %04X\n", asPrinted(p1[k]), asPrinted(p2[k]),
                                gap >= 0 ? '+' : '-', asPrinted(std::llabs(gap)));
            m_text += strprintf("%04X\n", asPrinted(m_shift[k]));
        }
    }

    const std::string& text() const { return m_text; }

    std::int64_t moved(std::int64_t address) const {
        const std::size_t last = m_start.size() - 1;
        for (std::size_t k = 0; k < last; ++k)
            if (m_start[k] <= address && address < m_start[k + 1])
                return address + m_shift[k];
        if (m_start[last] <= address && address <= kLastBlockEnd)
            return address + m_shift[last];
        return address;
    }

private:
    std::array<std::int64_t, 8> m_start{};
    std::array<std::int64_t, 8> m_shift{};
    std::string m_text;
};

} // namespace

PortedDefinition PortDefinition(ImageBytes image, const std::filesystem::path& binPath,
                                ImageBytes other, const std::filesystem::path& otherPath,
                                const DefFile& def) {
    PortedDefinition ported;
    ported.report.file = binPath.parent_path() / "asm.txt";
    ported.report.openViewer = false;

    const std::optional<CalPointers> from = portPointers(image);
    const std::optional<CalPointers> to = portPointers(other);
    std::string& text = ported.report.text;
    text = pointerSection(binPath, from, "cal_ptr");
    text += "\n\n\n\n" + pointerSection(otherPath, to, "cal_ptr2");
    text += "\n\n\n\n";
    std::optional<BlockShifts> shifts;
    if (from && to) {
        shifts.emplace(*from, *to);
        text += shifts->text();
    } else {
        text += "No shifts without both pointer tables: every row keeps its address.\n";
    }

    // Every column as it stands but ADDR, which is written in the usual address form.
    TextGrid& rows = ported.def.cells();
    rows.resize(1, kDefColumnCount);
    ported.def.setHeaderRow();
    const TextGrid& source = def.cells();
    for (int r = 1; r < source.rowCount(); ++r) {
        TextGrid::Row row = source.row(r);
        const std::int64_t address = scanHex32(row[colADDR]);
        row[colADDR] =
            hexAddr(static_cast<std::uint32_t>(shifts ? shifts->moved(address) : address));
        rows.appendRow(std::move(row));
    }
    ported.def.rebuildIndexes();
    return ported;
}

} // namespace calvane::analysis
