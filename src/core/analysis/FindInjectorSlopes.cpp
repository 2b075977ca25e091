#include "analysis/FindInjectorSlopes.h"

#include "analysis/FinderFrame.h"
#include "analysis/ImageCursor.h"
#include "util/Format.h"

#include <initializer_list>
#include <utility>

namespace calvane::analysis {

namespace {

// A slope word in lb/h: the code keeps it as lb/h * 2^21 / 3600, and some as lb/h * 2^22 / 3600.
double conv(std::uint16_t word) {
    return word * 3600.0 / (1 << 21);
}
double convQuarter(std::uint16_t word) {
    return word * 3600.0 / (1 << 22);
}

// Bytes that must stand at given distances from a position.
using Expected = std::initializer_list<std::pair<std::size_t, std::uint8_t>>;

class SlopeSearch {
public:
    SlopeSearch(ImageBytes image, std::string& out) : m_image(image), m_out(out) {
        m_base.LoadCalPointers(image);
        m_shift = bankOneShift(image);
    }

    void run() {
        method1();
        notFound("--Could not locate injectors using method1\n\n");
        method2();
        notFound("\n--Could not locate injectors using method2\n\n");
        m_found = false;
        method3();
        notFound("\n--Cound not locate injectors using method3\n\n");
        method4();
        notFound("\n--Cound not locate injectors using method4\n");
        method5();
        method5b();
        notFound("\n--Cound not locate injectors using method5\n");
        method6a();
        method6b();
        notFound("\n--Cound not locate injectors using method6\n");
    }

private:
    // The code loads the slope as an immediate word right after a shift by one.
    void method1() {
        for (std::size_t p = 0; p < m_end; ++p)
            if (matches(p, {{0, 0x08}, {1, 0x01}, {6, 0xA1}, {9, 0x34}, {10, 0x6F}})) {
                const std::uint16_t d = *m_image.word(p + 7);
                write(strprintf("Addr: %05X Data: %04X Conv: %f\n", unsigned(p + 7), d, conv(d)));
            }
    }

    void method2() {
        for (std::size_t p = 0; p < m_end; ++p)
            if (matches(p, {{0, 0x08},
                            {1, 0x01},
                            {2, 0x38},
                            {3, 0x6F},
                            {4, 0xE8},
                            {5, 0x30},
                            {6, 0x38},
                            {7, 0xA1}}) &&
                m_image.word(p + 8)) {
                const std::uint16_t d = *m_image.word(p + 8);
                write(strprintf("Injector Slope: code: %05X data: %04X conv: %f\n", unsigned(p + 8),
                                d, conv(d)));
            }
    }

    // A long-indexed load through REG_F4 followed by a multiply.
    void method3() {
        for (std::size_t p = 0; p < m_end; ++p)
            if (matches(p, {{0, 0xA3}, {1, 0xF5}, {4, 0x34}, {5, 0x6F}})) {
                const std::uint16_t off = *m_image.word(p + 2);
                const std::uint32_t a = off + m_base[0xF4] + m_shift;
                write(strprintf("Injector Slope: code:%05X addr: %04X offset: %04X ", unsigned(p),
                                a, off) +
                      dataText(a, "data: %04X conv: %f\n", conv));
            }
    }

    void method4() {
        for (std::size_t p = 0; p < m_end; ++p)
            if (matches(p, {{0, 0x08}, {1, 0x01}, {2, 0x38}, {3, 0x6F}, {6, 0x38}, {7, 0xA1}}) &&
                m_image.word(p + 8))
                methodFourLine(p + 7, p + 8, conv);
    }

    // A divide by a slope kept in the calibration, through a pointer register.
    void method5() {
        for (std::size_t p = 0; p < m_end; ++p) {
            if (!(matches(p, {{0, 0x01}, {1, 0x34}}) || matches(p, {{0, 0x01}, {1, 0x30}})) ||
                !matches(p, {{2, 0x0C}, {3, 0x04}, {5, 0x8F}}))
                continue;
            int reg = *m_image.byte(p + 6);
            if (reg == 0xF1)
                reg = 0xF0;
            // A jnv (D5) right after the divide shows that its offset was a word. Both lie inside
            // the image for positions up to size - 9.
            const std::uint16_t off =
                m_image.byte(p + 10) == 0xD5 ? *m_image.word(p + 7) : *m_image.byte(p + 7);
            methodFourLine(p + 5, m_base[reg] + off + m_shift, conv);
            p += 9;
        }
    }

    // A load from a fixed calibration address, the slope kept at a quarter of the usual scale.
    void method5b() {
        for (std::size_t p = 0; p < m_end; ++p) {
            if (!matches(p, {{0, 0xA3}, {1, 0x01}, {4, 0x34}, {7, 0x34}, {8, 0xA0}}))
                continue;
            const std::uint32_t a = std::uint16_t(*m_image.word(p + 2) - 0x2000) + m_shift;
            methodFourLine(p, a, convQuarter);
            p += 4;
        }
    }

    // Both slopes and the breakpoint as immediates of one piece of code.
    void method6a() {
        for (std::size_t p = 0; p < m_end; ++p) {
            if (!matches(p, {{0, 0x6D},
                             {1, 0x8D},
                             {2, 0x5B},
                             {3, 0x38},
                             {4, 0xA1},
                             {27, 0xA1},
                             {30, 0x42},
                             {36, 0xA0},
                             {39, 0xA0},
                             {42, 0x8C},
                             {54, 0x6D},
                             {57, 0x34}}))
                continue;
            // The larger constant is the high slope.
            std::pair<std::size_t, std::uint16_t> high{p + 4, *m_image.word(p + 5)};
            std::pair<std::size_t, std::uint16_t> low{p + 54, *m_image.word(p + 55)};
            if (low.second > high.second)
                std::swap(high, low);
            slopeLine("\n\nInjector Hi Slope: Code:%02X Addr:%04X ", high.first, high.first + 1);
            slopeLine("Injector Lo Slope: Code:%02X Addr:%04X ", low.first, low.first + 1);
            const std::uint16_t b = *m_image.word(p + 28);
            write(strprintf("Injector Breakpoint: Code:%02X Addr:%04X Data:%04X Breakpoint:%f\n",
                            unsigned(p + 27), unsigned(p + 28), b, b / double(1 << 25)));
        }
    }

    // The slopes kept in the calibration, reached long-indexed through REG_F4: the high slope
    // by a multiply, the low slope by a divide.
    void method6b() {
        for (std::size_t p = 0; p + 7 <= m_image.size(); ++p) {
            if (matches(p, {{0, 0x6F}, {1, 0xF5}, {4, 0x30}}))
                slopeLine("\n\nInjector Hi Slope: Code:%02X Addr:%04X ", p, calibration(p));
            if (matches(p, {{0, 0x8F}, {1, 0xF5}, {4, 0x30}}))
                slopeLine("Injector Lo Slope: Code:%02X Addr:%04X ", p, calibration(p));
        }
    }

    std::uint32_t calibration(std::size_t p) const {
        return m_base[0xF4] + *m_image.word(p + 2) + m_shift;
    }

    bool matches(std::size_t p, Expected expected) const {
        for (const auto& [distance, value] : expected)
            if (m_image.byte(p + distance) != value)
                return false;
        return true;
    }

    // "data: %04X conv: %f" (or the form given) of the word at an address, or what says that
    // the address lies past the image.
    std::string dataText(std::uint32_t address, const char* format,
                         double (*scale)(std::uint16_t)) const {
        const std::optional<std::uint16_t> d = m_image.word(address);
        if (!d)
            return std::string(kBeyondImage) + "\n";
        return strprintf(format, *d, scale(*d));
    }

    void methodFourLine(std::size_t code, std::uint32_t address, double (*scale)(std::uint16_t)) {
        write(strprintf("Injector Slope: code: %05X addr: %04X ", unsigned(code), address) +
              dataText(address, "data: %04X conv: %f\n", scale));
    }

    void slopeLine(const char* head, std::size_t code, std::uint32_t address) {
        write(strprintf(head, unsigned(code), address) +
              dataText(address, "Data:%04X Size:%f\n", conv));
    }

    void write(const std::string& line) {
        m_out += line;
        m_found = true;
    }

    void notFound(const char* line) {
        if (!m_found)
            m_out += line;
    }

    ImageCursor m_image;
    std::string& m_out;
    WindowCalBase m_base;
    std::uint32_t m_shift = 0;
    // Positions 0 .. size - 9.
    std::size_t m_end = m_image.size() >= 9 ? m_image.size() - 8 : 0;
    bool m_found = false;
};

} // namespace

Report FindInjectorSlopes(ImageBytes image, const std::filesystem::path& binPath) {
    Report report = finderReport("inj.txt", binPath, "");
    SlopeSearch(image, report.text).run();
    return report;
}

} // namespace calvane::analysis
