/*
 * Annotates a disassembler listing line by line: each line is matched against four fixed-column
 * layouts of an indexed reference, and a match is annotated with the address it reaches plus the
 * value and name of the definition tag found there. LoomAnnotator follows the pointer held in each
 * register. The pointers start from the image's calibration pointers, and every "ld
 * REG_xx,#$value" line replaces the pointer for that register. Lines must therefore arrive in
 * listing order, because a load only affects the lines after it. finish appends a table of all the
 * pointers and hands the text back to ParseLoomListing.
 */
#include "analysis/AnalysisReports.h"

#include "analysis/LinePieces.h"
#include "editor/CellCodec.h"
#include "util/Format.h"

namespace calvane::analysis {

namespace {

// The length limit that ParseLoomListing gives forEachLinePiece for each listing line.
constexpr std::size_t kReadLimit = 119;
// annotate subtracts this from any address at or above it, so a computed 0x2410 prints as 0410
// while 0x1F00 prints as it is.
constexpr std::uint32_t kBankStart = 0x2000;

// The hexadecimal number in the `count` characters after the first `marker`, or none when
// the line has no such marker.
std::optional<std::uint32_t> hexAfter(std::string_view line, std::string_view marker,
                                      std::size_t count = std::string_view::npos) {
    // count limits how many characters after the marker reach scanHex32; the default npos passes
    // the rest of the line, and scanHex32's result is returned as is.
    const std::size_t at = line.find(marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    return scanHex32(line.substr(at + marker.size(), count));
}

bool contains(std::string_view line, std::string_view what, std::size_t from = 0) {
    // A start column at or past the end gives false, so a column test on a short line never
    // matches.
    return from < line.size() && line.find(what, from) != std::string_view::npos;
}

bool at(std::string_view line, std::size_t column, char c) {
    // The bounds check makes a short line fail the column test instead of reading past its end.
    return column < line.size() && line[column] == c;
}

bool containsMnemonic(std::string_view line) {
    // Each mnemonic carries a trailing space so that "ld " and "cmp " do not match inside "ldb "
    // or "cmpb "; a match anywhere in the line counts.
    static constexpr std::string_view kMnemonics[] = {"ld ",   "cmp ",  "cmpb ",  "ldbze ", "ldb ",
                                                      "addb ", "st ",   "ldbse ", "subb ",  "add ",
                                                      "sub ",  "mulu ", "divu "};
    for (std::string_view m : kMnemonics)
        if (contains(line, m))
            return true;
    return false;
}

// An indexed reference of the listing: a calibration offset from an index register.
struct Indexed {
    // Empty when its marker is missing; add only uses a reference whose offset and register are
    // both present.
    std::optional<std::uint32_t> offset;
    std::optional<std::uint32_t> reg;
};

// The four indexed layouts of the disassembler's columns, in the order they are tried.
std::optional<Indexed> threeOperandIndexed(std::string_view line) {
    // Needs REG after a space, a comma and a bracket, and 'R' at columns 32, 39 and 50. The offset
    // is the four characters after the first '$', and the register is the two after "[REG_".
    if (!contains(line, " REG") || !contains(line, ",REG") || !contains(line, "[REG") ||
        !at(line, 32, 'R') || !at(line, 39, 'R') || !at(line, 50, 'R'))
        return std::nullopt;
    return Indexed{hexAfter(line, "$", 4), hexAfter(line, "[REG_", 2)};
}

std::optional<Indexed> immediateAdd(std::string_view line) {
    // The register comes from ",REG_", the operand after the comma, and the offset from the four
    // characters after the line's first '$'.
    if (!contains(line, "add ") || !contains(line, "#$") || !at(line, 32, 'R') ||
        !at(line, 39, 'R'))
        return std::nullopt;
    return Indexed{hexAfter(line, "$", 4), hexAfter(line, ",REG_", 2)};
}

std::optional<Indexed> wordOffsetIndexed(std::string_view line) {
    // Unlike the other layouts, the offset is read after ",$", which column 39 must hold.
    if (!at(line, 32, 'R') || !at(line, 45, 'R') || !at(line, 38, ',') || !at(line, 39, '$'))
        return std::nullopt;
    return Indexed{hexAfter(line, ",$", 4), hexAfter(line, "[REG_", 2)};
}

std::optional<Indexed> byteOffsetIndexed(std::string_view line) {
    // Two column layouts are accepted: a register first operand with 'R' at 32 and 43, or a 'Z'
    // operand at 32 with 'R' at 41. The offset is only two hex digits.
    const bool registerForm = at(line, 32, 'R') && at(line, 43, 'R') && at(line, 38, ',');
    const bool zeroForm = at(line, 32, 'Z') && at(line, 41, 'R') && at(line, 36, ',');
    if (!containsMnemonic(line) || !(registerForm || zeroForm))
        return std::nullopt;
    return Indexed{hexAfter(line, "$", 2), hexAfter(line, "[REG_", 2)};
}

// ld REG_xx,#$value: the register holds a pointer from here on.
struct PointerLoad {
    std::uint32_t value;
    std::uint32_t reg;
};

std::optional<PointerLoad> pointerLoad(std::string_view line) {
    // Needs "ld " anywhere, ",#$" from column 38 on and "REG" from column 31 on.
    if (!contains(line, "ld ") || !contains(line, ",#$", 38) || !contains(line, "REG", 31))
        return std::nullopt;
    // The first '$' with no length limit; the register is the first "REG_" in the line, which is
    // the destination of the load.
    const auto value = hexAfter(line, "$");
    const auto reg = hexAfter(line, "REG_", 2);
    if (!value || !reg)
        return std::nullopt;
    // The register is masked to 8 bits so that it always indexes the 256-entry pointer array.
    return PointerLoad{*value & 0xFFFF, *reg & 0xFF};
}

class LoomAnnotator {
public:
    // Only the registers listed in kCalRegisters get pointer words from the image; if
    // eecivPointers finds none, every register keeps zero.
    LoomAnnotator(ImageBytes image, const DefFile& def) : m_image(image), m_def(def) {
        // Registers that neither the image nor the listing sets read as 0000.
        if (const std::optional<CalPointers> pointers = eecivPointers(image))
            for (std::size_t k = 0; k < kCalRegisters.size(); ++k)
                m_pointer[static_cast<std::size_t>(kCalRegisters[k])] = pointers->words[k];
    }

    void add(std::string_view piece) {
        bool annotated = false;
        // All four layouts are tried rather than only the first that matches, so each matching
        // layout appends its own annotated copy of the line.
        for (const auto pattern :
             {threeOperandIndexed, immediateAdd, wordOffsetIndexed, byteOffsetIndexed})
            if (const std::optional<Indexed> ref = pattern(piece); ref && ref->offset && ref->reg) {
                // Uses the pointer as it stood before this line; for example, pointer 0x2400 plus
                // offset 0x0010 gives 0x2410, which annotate prints as 0410.
                const std::uint32_t base = m_pointer[*ref->reg & 0xFF];
                annotate(piece, "", (base + *ref->offset) & 0xFFFF);
                annotated = true;
            }
        // This is checked after the indexed layouts, so the new pointer only reaches later lines.
        if (const std::optional<PointerLoad> load = pointerLoad(piece)) {
            m_pointer[load->reg] = static_cast<std::uint16_t>(load->value);
            annotate(piece, " ", load->value);
            annotated = true;
        }
        // An unmatched line is copied with its original line end; annotated copies end in a single
        // '\n'.
        if (!annotated)
            m_text.append(piece);
    }

    std::string finish() {
        m_text += "\nRAM POINTERS\n";
        // One line per register: two hex digits for the register, then its four-digit pointer.
        for (std::size_t reg = 0; reg < 0xFF; ++reg)
            m_text += strprintf("%02X %04X\n", static_cast<unsigned>(reg), m_pointer[reg]);
        // Moves the text out, so the annotator holds no text after this call.
        return std::move(m_text);
    }

private:
    void annotate(std::string_view piece, const char* gap, std::uint32_t address) {
        if (address >= kBankStart)
            address -= kBankStart;
        m_text.append(withoutLineEnd(piece));
        m_text += strprintf("%s%04X", gap, address);
        // A nonzero row is a tag at that address, and its value and name are appended; otherwise
        // only a space follows the address.
        if (const int row = m_def.FindTagByAddress(address))
            m_text += "  " + valueText(m_def.readTagFields(row)) + "  " + m_def.cell(row, colNAME);
        else
            m_text += ' ';
        m_text += '\n';
    }

    static std::string_view withoutLineEnd(std::string_view piece) {
        // Strips trailing CR and LF, so the address lands on the same line for both LF and CRLF
        // listings.
        while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r'))
            piece.remove_suffix(1);
        return piece;
    }

    // The tag's first element: a byte for a byte Scalar, a word for any word tag.
    std::string valueText(const TagDef& tag) const {
        // Only a one-byte Scalar or any two-byte tag gets a value; every other tag yields empty
        // text.
        const bool byteScalar = tag.size == 1 && tag.type.find(kTypeScalar) != std::string::npos;
        if (!byteScalar && tag.size != 2)
            return "";
        const std::optional<std::int32_t> raw = readCell(m_image, tag.addr, tag.size, false);
        return raw ? decodeText(*raw, CellRule{false, tag.xbp, tag.xmult}) : "";
    }

    ImageBytes m_image;
    const DefFile& m_def;
    // Indexed by register byte; every register starts at zero until the constructor or a load sets
    // it.
    std::array<std::uint16_t, 256> m_pointer{};
    std::string m_text;
};

} // namespace

// The report path is the whole listing path with "_lst" appended and no separator, so "loom.txt"
// becomes "loom.txt_lst".
Report ParseLoomListing(const std::string& listing, const std::filesystem::path& listingPath,
                        ImageBytes image, const DefFile& def) {
    Report report;
    report.file = listingPath;
    report.file += "_lst";
    LoomAnnotator annotator(image, def);
    // Each line piece goes to the annotator in listing order, which the pointer tracking depends
    // on.
    forEachLinePiece(listing, kReadLimit, [&](std::string_view line) { annotator.add(line); });
    report.text = annotator.finish();
    return report;
}

} // namespace calvane::analysis
