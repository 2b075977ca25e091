#include "analysis/AnalysisReports.h"

#include "analysis/ImageCursor.h"
#include "util/Format.h"

namespace calvane::analysis {

namespace {

constexpr std::uint8_t kPushImmediate = 0xC9;
constexpr std::uint8_t kCallIndirect = 0xCA;
constexpr std::uint32_t kBankStart = 0x2000;
// Entries are words at even offsets up to this one.
constexpr std::size_t kLastEntry = 254;

// The code pushes the return address and jumps through the table of the cyclic routines:
// the table's CPU address is the word in front of the push.
std::optional<std::uint16_t> tableAddress(const ImageCursor& image) {
    for (std::optional<std::size_t> p = image.find(kPushImmediate, 3); p;
         p = image.find(kPushImmediate, *p + 1))
        if (image.byte(*p + 3) == kCallIndirect)
            return image.word(*p - 3);
    return std::nullopt;
}

class JumpTableWriter {
public:
    JumpTableWriter(const ImageCursor& image, std::uint16_t table)
        : m_image(image), m_table(table) {}

    std::string run() {
        m_text = strprintf("word        %04X\n", m_table);
        if (!loopA() || !loopB() || !loopC())
            return std::move(m_text);
        m_text += strprintf("code        %04X\n", m_table + static_cast<unsigned>(m_k));
        return std::move(m_text);
    }

private:
    std::optional<std::uint16_t> entry(std::size_t k) const {
        if (m_table < kBankStart)
            return std::nullopt;
        return m_image.word(m_table - kBankStart + k);
    }

    void block(std::uint16_t e) {
        static const std::string stars(65, '*');
        m_text += strprintf("commentl    %04X %s\n", e, stars.c_str());
        m_text += strprintf("commentl    %04X  Cycling Routine, offset %02X\n", e,
                            static_cast<unsigned>(m_k));
        m_text += strprintf("commentl    %04X  ?? \n", e);
        m_text += strprintf("commentl    %04X %s\n", e, stars.c_str());
        m_text += "\n";
    }

    bool outsideImage(char loop) {
        m_text += strprintf("Loop %c stopped at offset %02X: the table lies outside the image\n",
                            loop, static_cast<unsigned>(m_k));
        return false;
    }

    // Blocks from the current k on until the entry equals `until` (not written), k at most 254.
    // The entry at the current k is written whatever it is.
    bool cycle(char loop, std::uint16_t until) {
        for (;;) {
            const auto e = entry(m_k);
            if (!e)
                return outsideImage(loop);
            block(*e);
            m_lastWritten = *e;
            m_k += 2;
            if (m_k > kLastEntry)
                return true;
            const auto next = entry(m_k);
            if (!next)
                return outsideImage(loop);
            if (*next == until)
                return true;
        }
    }

    bool loopA() {
        const auto first = entry(0);
        if (!first)
            return outsideImage('A');
        const bool done = cycle('A', *first);
        m_closing = m_lastWritten;
        return done;
    }

    bool loopB() {
        m_text += "\n**************** LOOP B ***********************\n";
        const auto start = entry(m_k);
        return start ? cycle('B', *start) : outsideImage('B');
    }

    // Up to and including the next entry equal to the last one loop A wrote.
    bool loopC() {
        m_text += "\n**************** LOOP C ***********************\n";
        for (;;) {
            const auto e = entry(m_k);
            if (!e)
                return outsideImage('C');
            block(*e);
            m_k += 2;
            if (*e == m_closing)
                return true;
            if (m_k > kLastEntry) {
                m_text += strprintf("Loop C did not close before offset %02X\n",
                                    static_cast<unsigned>(m_k));
                return false;
            }
        }
    }

    const ImageCursor& m_image;
    std::uint16_t m_table;
    std::size_t m_k = 0;
    std::uint16_t m_lastWritten = 0;
    std::uint16_t m_closing = 0; // the last entry of loop A, which closes loop C
    std::string m_text;
};

} // namespace

Report JumpTableDirList(ImageBytes image) {
    Report report;
    report.file = "jump.txt";
    const ImageCursor cursor(image);
    const std::optional<std::uint16_t> table = tableAddress(cursor);
    if (!table) {
        report.text = "No jump table found: no C9 with CA three bytes on in the image.\n";
        return report;
    }
    report.text = JumpTableWriter(cursor, *table).run();
    return report;
}

} // namespace calvane::analysis
