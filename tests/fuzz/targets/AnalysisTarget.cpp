// The code-analysis reports of the tag popup over any bytes as an image: every listing reads
// each offset as a possible opcode and its operands after it, so the image is sized and filled
// from the input to reach the ends, the pointer tables and the sizes the editor holds. The
// image is its own allocation of exactly its length, so a read past its end is an ASan finding.

#include "AnalysisFixture.h"
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "analysis/AnalysisReports.h"
#include "analysis/ByteCompare.h"
#include "analysis/DumpMaf.h"
#include "analysis/FindDlog.h"
#include "analysis/FindFuel.h"
#include "analysis/FindGear.h"
#include "analysis/FindIdle.h"
#include "analysis/FindInjectorSlopes.h"
#include "analysis/FindLimiters.h"
#include "analysis/FindMaf.h"
#include "analysis/FindRegLoads.h"
#include "analysis/FindSpark.h"
#include "analysis/FindWot.h"
#include "util/Format.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace calvane::fuzz {

namespace {

using namespace calvane::analysis;

constexpr std::string_view kName = "analysis";
const std::filesystem::path kBin = "/nowhere/fuzz.bin";
const std::filesystem::path kOtherBin = "/nowhere/other.bin";

// Lengths around the ends of the pointer tables and of the 0x45 scan.
constexpr std::array<std::size_t, 16> kEdges = {
    0x31,    0x32,    0x61,    0x62,    0x71,    0x72,    0xE061, 0xE072,
    0x22061, 0x22072, 0x28061, 0x28062, 0x28071, 0x28072, 0x7FFE, 0x7FFF};

// The first byte chooses the image: bits 0-1 its length (the bytes as they are, a 0xE000 or
// 0x38000 image, an edge length chosen by bits 4-7), bit 2 the bytes at its end instead of its
// start, bit 3 the rest filled by repeating the bytes instead of zeros.
Bytes imageFrom(std::uint8_t selector, std::span<const std::uint8_t> body) {
    std::size_t length = body.size();
    switch (selector & 3) {
    case 1:
        length = 0xE000;
        break;
    case 2:
        length = 0x38000;
        break;
    case 3:
        length = kEdges[selector >> 4];
        break;
    default:
        break;
    }
    Bytes image(length, 0x00);
    if (body.empty() || length == 0)
        return image;
    if (selector & 8)
        for (std::size_t i = 0; i < length; ++i)
            image[i] = body[i % body.size()];
    const std::size_t placed = std::min(length, body.size());
    const std::size_t at = (selector & 4) ? length - placed : 0;
    std::copy_n(body.begin(), placed, image.begin() + static_cast<std::ptrdiff_t>(at));
    return image;
}

std::size_t lineCount(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Each listing writes at most one line per image offset, after a header of a few lines.
void checkLineBound(std::string_view text, std::size_t imageLength, std::string_view property) {
    constexpr std::size_t kHeaderLines = 32;
    if (lineCount(text) > imageLength + kHeaderLines)
        violated(kName, property);
}

void checkEecivGroups(const EecivListing& listing) {
    if (listing.groups.size() != kCalRegisters.size())
        violated(kName, "the EEC-IV listing has one register group per calibration register");
    for (std::size_t k = 0; k < kCalRegisters.size(); ++k) {
        const RegisterGroup& group = listing.groups[k];
        const int reg = kCalRegisters[k];
        if (group.name != strprintf("REG_%02X", reg))
            violated(kName, "the register groups are REG_F0 .. REG_FE in order");
        const std::string bracketed = strprintf("[%02X]", reg);
        const std::string beforeComma = strprintf("%02X,", reg);
        // In report order: each line is looked for after the one before it.
        std::size_t from = 0;
        for (const std::string& line : group.lines) {
            const std::size_t at = listing.report.text.find(line, from);
            if (line.find('\n') != std::string::npos || at == std::string::npos)
                violated(kName, "every register group line is a piece of the report, in order");
            from = at + line.size();
            if (line.find(group.name) == std::string::npos &&
                line.find(bracketed) == std::string::npos &&
                line.find(beforeComma) == std::string::npos)
                violated(kName, "every register group line names its register");
        }
    }
}

// Porting an image onto itself moves nothing; porting never adds, drops or edits a row
// other than its address.
void checkPort(const Bytes& image, const DefFile& def) {
    const PortedDefinition self = PortDefinition(image, kBin, image, kBin, def);
    const TextGrid& source = def.cells();
    const TextGrid& ported = self.def.cells();
    if (ported.rowCount() != source.rowCount())
        violated(kName, "porting keeps every row");
    for (int r = 1; r < source.rowCount(); ++r) {
        TextGrid::Row before = source.row(r);
        const TextGrid::Row after = ported.row(r);
        if (after[colADDR] != hexAddr(scanHex32(before[colADDR])))
            violated(kName, "porting an image onto itself keeps every address");
        before[colADDR] = after[colADDR];
        if (before != after)
            violated(kName, "porting changes nothing but the address");
    }
}

struct Reports {
    std::string eecv;
    EecivListing eeciv;
    std::string reg00;
    std::string add45;
    std::string port;
    std::string jump;
    // The calibration finders, in the order of the popup.
    std::vector<std::string> finders;
};

Reports reportsOf(const Bytes& image, const Bytes& other, const DefFile& def) {
    return {AsmTrendsEecv(image, kBin, def).text,
            AsmTrendsEeciv(image, kBin, def),
            Reg00CmpbLoads(image, kBin, def).text,
            Add45Loads(image, kBin, def).text,
            PortDefinition(image, kBin, other, kOtherBin, def).report.text,
            JumpTableDirList(image).text,
            {FindSparkData(image, kBin, def).text, FindFuelData(image, kBin, def).text,
             FindInjectorSlopes(image, kBin).text, FindMafTransferFunction(image, kBin).text,
             DumpMafToXyText(image, def).value_or(Report{}).text, FindGearRatio(image, kBin).text,
             FindIdle(image, kBin).text, FindRegLoads(LoadRegister::F4, image, kBin, def).text,
             FindRegLoads(LoadRegister::FE, image, kBin, def).text,
             FindTorqueAndSpeedLimiters(image).text, FindWotShiftPoints(image).text,
             FindDlogAdChannels(image, kBin).text, ByteCompare(image, other, def).text}};
}

} // namespace

int fuzzAnalysis(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    const Bytes image = imageFrom(data[0], body);
    // The second bin of the port: the bytes as they are beside a padded image, and the other
    // way round.
    const Bytes other = imageFrom((data[0] & 3) == 0 ? 0x0A : 0x00, body);
    const DefFile def = analysisDefinition();

    const Reports first = reportsOf(image, other, def);
    // Built again only up to the EEC-V size: the 0x38000 shape of dense code writes megabytes
    // of listing, and twice that would not fit a run in the time-out.
    constexpr std::size_t kRebuiltUpTo = 0xE000;
    const Reports again =
        image.size() <= kRebuiltUpTo ? reportsOf(Bytes(image), Bytes(other), def) : first;
    if (first.eecv != again.eecv || first.eeciv.report.text != again.eeciv.report.text ||
        first.reg00 != again.reg00 || first.add45 != again.add45 || first.port != again.port ||
        first.jump != again.jump || first.finders != again.finders)
        violated(kName, "a report of an image equals the report of the same image built again");

    checkLineBound(first.eecv, image.size(), "the EEC-V listing writes a line per offset at most");
    checkLineBound(first.eeciv.report.text, image.size(),
                   "the EEC-IV listing writes a line per offset at most");
    checkLineBound(first.reg00, image.size(),
                   "the REG_00 listing writes a line per offset at most");
    checkLineBound(first.add45, image.size(), "the 0x45 listing writes a line per offset at most");
    checkEecivGroups(first.eeciv);
    checkPort(image, def);
    return 0;
}

} // namespace calvane::fuzz
