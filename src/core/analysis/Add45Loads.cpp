#include "analysis/AnalysisReports.h"

#include "analysis/ImageCursor.h"
#include "util/Format.h"

namespace calvane::analysis {

namespace {

// The main scan stops below CPU 0x9FFE: the code that loads calibration lies there.
constexpr std::size_t kScanEnd = 0x7FFE;
constexpr std::uint32_t kHighestCalAddress = 0x9FFE;
constexpr std::uint32_t kBankStart = 0x2000;

// Which computed addresses an indexed form lists.
enum class Range { Any, FromF0, UpToCodeEnd, FromF0UpToCodeEnd };

// Indexed forms: reg, off[, src], dst after the opcode.
struct IndexedForm {
    std::uint8_t opcode;
    bool withSource;
    Range range;
    const char* format; // (i, dst, [src,] off, reg, addr, name)
};

constexpr IndexedForm kIndexedForms[] = {
    {0x47, true, Range::Any, "Code: %04X add REG_%02X,REG_%02X,$%02X[REG_%02X]   addr=%04X %s\n"},
    {0x57, true, Range::Any, "Code: %04X addb REG_%02X,REG_%02X,$%02X[REG_%02X]  addr=%04X %s\n"},
    {0x77, false, Range::FromF0, "Code: %04X addb REG_%02X,$%02X[REG_%02X]    addr=%04X %s\n"},
    {0x7B, false, Range::FromF0, "Code: %04X subb REG_%02X,$%02X[REG_%02X]    addr=%04X %s\n"},
    {0x67, false, Range::UpToCodeEnd, "Code: %04X add REG_%02X, $%02X[REG_%02X]    addr=%04X %s\n"},
    {0x6B, false, Range::Any, "Code: %04X sub REG_%02X, $%02X[REG_%02X]    addr=%04X %s\n"},
    {0xA3, false, Range::FromF0UpToCodeEnd,
     "Code: %04X ld1 REG_%02X, $%02X[REG_%02X]    addr=%04X %s\n"},
    {0xB3, false, Range::FromF0UpToCodeEnd,
     "Code: %04X ldb REG_%02X, $%02X[REG_%02X]    addr=%04X %s\n"},
    {0xAF, false, Range::FromF0UpToCodeEnd,
     "Code: %04X ldbze REG_%02X, $%02X[REG_%02X]  addr=%04X %s\n"},
    {0x5F, true, Range::Any, "Code: %04X mulub REG_%02X,REG_%02X,$%02X[REG_%02X] addr=%04X %s\n"},
    {0x8F, false, Range::FromF0UpToCodeEnd,
     "Code: %04X divu REG_%02X, $%02X[REG_%02X]   addr=%04X %s\n"},
    {0x9F, false, Range::FromF0UpToCodeEnd,
     "Code: %04X divub REG_%02X, $%02X[REG_%02X]  addr=%04X %s\n"},
};

constexpr std::uint8_t kAddImmediate = 0x45;
constexpr std::uint8_t kAddAutoIncrement = 0x46;
constexpr std::uint8_t kLoadImmediate = 0xA1;
constexpr std::uint8_t kTableColumns = 0xAD;
constexpr std::uint8_t kCompareWord = 0x8A;
constexpr std::uint8_t kCompareByte = 0x9A;
constexpr std::uint8_t kRpmRegister = 0xAE;

// The compares that follow the rpm limiter's first one, each through the pointer register
// the one before it advanced; the last reads through that register as it stands.
struct MphStep {
    const char* label;
    bool samePointer;
};
constexpr MphStep kMphSteps[] = {{"MPH LIMITER A ON", false},
                                 {"MPH LIMITER A OFF", false},
                                 {"MPH LIMITER B ON", false},
                                 {"MPH LIMITER B OFF", true}};

class Add45Scan {
public:
    Add45Scan(ImageBytes image, const CalPointers& pointers, const DefFile& def)
        : m_at(image), m_def(def) {
        for (std::size_t k = 0; k < kCalRegisters.size(); ++k)
            m_pointer[static_cast<std::size_t>(kCalRegisters[k])] = pointers.words[k];
        m_lowest = pointers.words[0];
    }

    std::string run() {
        const std::size_t end = std::min(kScanEnd, m_at.size());
        for (std::size_t i = 0; i < end; ++i)
            i = visit(i);
        return std::move(m_text);
    }

private:
    // Lists what the byte at i starts; gives the offset the scan goes on after.
    std::size_t visit(std::size_t i) {
        const std::uint8_t opcode = *m_at.byte(i);
        if (opcode == kAddImmediate)
            addImmediate(i);
        else if (opcode == kAddAutoIncrement)
            addAutoIncrement(i);
        else if (opcode == kCompareWord)
            return limiterChain(i);
        else
            for (const IndexedForm& form : kIndexedForms)
                if (form.opcode == opcode)
                    indexed(i, form);
        return i;
    }

    // The pointer word of a calibration register; none for the others (odd ones included).
    std::optional<std::uint32_t> pointer(std::optional<std::uint8_t> reg) const {
        if (!reg || *reg < 0xF0)
            return std::nullopt;
        return m_pointer[*reg];
    }

    bool inRange(std::uint32_t addr, Range range) const {
        const bool fromF0 = addr >= m_lowest;
        const bool upToEnd = addr <= kHighestCalAddress;
        switch (range) {
        case Range::FromF0:
            return fromF0;
        case Range::UpToCodeEnd:
            return upToEnd;
        case Range::FromF0UpToCodeEnd:
            return fromF0 && upToEnd;
        case Range::Any:
            break;
        }
        return true;
    }

    // The tag at the image offset of a CPU address of the bank.
    const char* nameAt(std::uint32_t addr) const {
        if (addr < kBankStart)
            return "";
        const int row = m_def.FindTagByAddress(addr - kBankStart);
        return row ? m_def.cell(row, colNAME).c_str() : "";
    }

    void addImmediate(std::size_t i) {
        const auto imm = m_at.word(i + 1);
        const auto reg = m_at.byte(i + 3);
        const auto dst = m_at.byte(i + 4);
        const auto base = pointer(reg);
        if (!imm || !dst || !base)
            return;
        const std::uint32_t addr = *base + *imm;
        if (addr <= m_lowest || addr > kHighestCalAddress)
            return;
        // A table read sets its column count in the instruction two before (ldb REG_AD, #cols).
        const bool columnsSet = i >= 3 && m_at.byte(i - 3) == kTableColumns;
        const int cols = columnsSet ? *m_at.byte(i - 2) : 0;
        m_text += strprintf("Code: %04X add REG_%02X, REG_%02X, #$%04X addr=%04X cols:%d %s\n",
                            static_cast<unsigned>(i), *dst, *reg, *imm, addr, cols, nameAt(addr));
    }

    // add dst, src, [ptr]+ right after the ld that set the pointer to an immediate address.
    void addAutoIncrement(std::size_t i) {
        if (i < 4 || m_at.byte(i - 4) != kLoadImmediate)
            return;
        const auto ptr = m_at.byte(i + 1);
        const auto src = m_at.byte(i + 2);
        const auto dst = m_at.byte(i + 3);
        if (!ptr || !src || !dst)
            return;
        const std::uint32_t addr = *m_at.word(i - 3);
        m_text += strprintf("Code: %04X add REG_%02X, %02X, [REG_%02X]+  addr=%04X %s\n",
                            static_cast<unsigned>(i), *dst, *src,
                            static_cast<std::uint8_t>(*ptr - 1), addr, nameAt(addr));
    }

    void indexed(std::size_t i, const IndexedForm& form) {
        const auto reg = m_at.byte(i + 1);
        const auto off = m_at.byte(i + 2);
        const auto src = m_at.byte(i + 3);
        const auto dst = m_at.byte(form.withSource ? i + 4 : i + 3);
        const auto base = pointer(reg);
        if (!off || !dst || !base)
            return;
        const std::uint32_t addr = *base + *off;
        if (!inRange(addr, form.range))
            return;
        const auto at = static_cast<unsigned>(i);
        if (form.withSource)
            m_text += strprintf(form.format, at, *dst, *src, *off, *reg, addr, nameAt(addr));
        else
            m_text += strprintf(form.format, at, *dst, *off, *reg, addr, nameAt(addr));
    }

    void limitLine(std::size_t i, const char* mnemonic, int dst, int ptr, std::uint32_t addr,
                   const char* label) {
        m_text += strprintf("Code: %04X %s REG_%02X,[REG_%02X]+       addr=%04X %s\n",
                            static_cast<unsigned>(i), mnemonic, dst, ptr, addr, label);
    }

    // The rpm and speed limiters: cmp REG_AE,[ptr]+ twice, then four cmpb through the
    // following pointer, reading consecutive words of the table the 0x45 add in front set up.
    // Gives the offset after which the main scan goes on.
    std::size_t limiterChain(std::size_t i) {
        if (i < 4 || m_at.byte(i + 2) != kRpmRegister)
            return i;
        const auto base = pointer(m_at.byte(i - 2));
        const auto ptrByte = m_at.byte(i + 1);
        if (!base)
            return i;
        std::uint32_t addr = *base + *m_at.word(i - 4);
        auto ptr = static_cast<std::uint8_t>(*ptrByte - 1);
        limitLine(i, "cmp", kRpmRegister, ptr, addr, "RPM LIMIT HALF FUEL ON");

        std::optional<std::size_t> at = m_at.find(kCompareWord, i + 1);
        if (!at)
            return m_at.size();
        if (m_at.byte(*at + 2) == kRpmRegister) {
            ptr = static_cast<std::uint8_t>(*m_at.byte(*at + 1) - 1);
            addr += 2;
            limitLine(*at, "cmp", kRpmRegister, ptr, addr, "RPM LIMIT HALF FUEL OFF");
        }
        std::size_t from = *at + 1;
        for (const MphStep& step : kMphSteps) {
            at = m_at.find(kCompareByte, from);
            if (!at)
                return m_at.size();
            const auto through = m_at.byte(*at + 1);
            const auto dst = m_at.byte(*at + 2);
            const int wanted = step.samePointer ? ptr : ptr + 1;
            if (through && dst && *through == wanted) {
                ptr = static_cast<std::uint8_t>(*through - 1);
                addr += 2;
                limitLine(*at, "cmpb", *dst, ptr, addr, step.label);
            }
            from = *at + 1;
        }
        // The last compare is not passed over: the scan goes on right after it.
        return *at;
    }

    ImageCursor m_at;
    const DefFile& m_def;
    std::array<std::optional<std::uint32_t>, 256> m_pointer{};
    std::uint32_t m_lowest = 0;
    std::string m_text;
};

} // namespace

Report Add45Loads(ImageBytes image, const std::filesystem::path& binPath, const DefFile& def) {
    Report report;
    report.file = binPath;
    report.file += "_add45";
    const std::optional<CalPointers> pointers = eecivPointers(image);
    if (!pointers) {
        report.text = "No calibration pointer table: the image ends before 0x32.\n";
        return report;
    }
    report.text = Add45Scan(image, *pointers, def).run();
    return report;
}

} // namespace calvane::analysis
