/*
 * Builds the EEC-V examples from a bank 8 holding the pointer table and a bank 1 holding the
 * calibration it points at. The four-bank example adds a bank 0 with the build name and a bank 9.
 * buildBanks() fills both main banks from one seeded generator, writes their headers and tags, and
 * returns the definition. Each builder then lays the banks out in its own file and records where
 * each lands in the file and in the normalised image.
 */
#include "BankHeaders.h"
#include "Examples.h"
#include "Recipe.h"
#include "Rng.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace calvane::examples {

namespace {

// Tag offsets are computed from this slot, so each layout must place bank 1 here; both do.
constexpr std::uint32_t kBank1Slot = 0xE000; // image offset of bank 1's CPU 0x2000
constexpr std::uint32_t kBank1CodeEnd = 0xC000;
constexpr std::uint32_t kBank8CodeEnd = 0xD800;
constexpr std::size_t kBlock = 0x10000;
constexpr std::size_t kBankInBlock = 0x2000;

struct Eec5Banks {
    BankBuilder bank8;
    BankBuilder bank1;
    DefFile definition;
    std::vector<WrittenTag> tags;
};

// Bank 8 holds the pointer table, bank 1 the calibration it points at.
Result<Eec5Banks> buildBanks(std::uint64_t seed, Bank8Layout layout, const CalPointers& pointers,
                             std::uint32_t calEnd, const EngineProfile& profile) {
    Eec5Banks banks;
    Rng rng(seed);
    banks.bank8.fillCode(kBankBase, kBank8CodeEnd, rng);
    writeBank8Header(banks.bank8, layout, pointers);

    // Bank 1's code stops at 0xC000, with erased bytes above. Its signature then replaces the
    // first four code bytes.
    banks.bank1.fillCode(kBankBase, pointers.front(), rng);
    banks.bank1.fillData(pointers.front(), calEnd, rng);
    banks.bank1.fillCode(calEnd, kBank1CodeEnd, rng);
    writeBank1Signature(banks.bank1);

    CalibrationWriter writer(banks.bank1, kBank1Slot, pointers, calEnd);
    writeCalibration(writer, profile);
    if (!writer.status())
        return writer.status();
    banks.definition = writer.definition();
    banks.tags = writer.written();
    return banks;
}

EngineProfile twoBankProfile() {
    EngineProfile p;
    p.sparkRpm = {500,  700,  900,  1100, 1300, 1500, 1800, 2100,
                  2500, 3000, 3500, 4000, 4500, 5000, 5500, 6500};
    p.sparkLoad = {0.0625, 0.125, 0.1875, 0.25, 0.3125, 0.375,
                   0.4375, 0.5,   0.625,  0.75, 0.875,  1.0};
    p.sparkCellSize = 1;
    p.sparkScaling = {0, 0.5, true}; // half degrees through the multiplier
    p.sparkMaxAdvance = 40;
    p.fuelEct = {-20, 10, 40, 70, 100, 130, 160, 190, 220, 250};
    p.fuelLoad = {0.0625, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.8125, 0.875, 1.0};
    p.revLimitRpm = 6800;
    p.speedLimitMph = 112;
    p.idleDriveRpm = 620;
    p.idleNeutralRpm = 680;
    p.injectorLbHr = 24;
    p.mafKgHrAt5V = 1400;
    p.fanEctF = 226;
    p.automatic = true;
    return p;
}

EngineProfile fourBankProfile() {
    EngineProfile p;
    p.sparkRpm = {600,  800,  1000, 1200, 1400, 1600, 2000, 2400,
                  2800, 3200, 3600, 4000, 4800, 5600, 6400, 7200};
    p.sparkLoad = {0.0625, 0.125,  0.1875, 0.25,   0.3125, 0.375, 0.4375,
                   0.5,    0.5625, 0.625,  0.6875, 0.75,   0.875, 1.0};
    p.sparkCellSize = 2;
    p.sparkScaling = {2, 1.0, true}; // quarter degrees
    p.sparkMaxAdvance = 42;
    p.fuelEct = {-40, -10, 20, 50, 80, 110, 140, 170, 200, 230, 260};
    p.fuelLoad = {0.125, 0.1875, 0.25, 0.3125, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0};
    p.revLimitRpm = 7000;
    p.speedLimitMph = 155;
    p.idleDriveRpm = 700;
    p.idleNeutralRpm = 760;
    p.injectorLbHr = 30;
    p.mafKgHrAt5V = 1650;
    p.fanEctF = 232;
    p.automatic = false;
    return p;
}

// at + bank.size() must not exceed file.size(); e.g. the last four-bank block ends at 3 * 0x10000
// + 0x2000 + 0xE000 = 0x40000, the file's end.
void place(Bytes& file, std::size_t at, const Bytes& bank) {
    std::copy(bank.begin(), bank.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

// Two banks in slot order, bank 8 then bank 1. The strategy words sit at file offset
// 0x2002, inside bank 8's code.
Result<Example> buildTwoBankExample() {
    constexpr CalPointers pointers = {0x2A00, 0x2C64, 0x2F10, 0x3368,
                                      0x3470, 0x3A2C, 0x3D90, 0x4012};
    Result<Eec5Banks> built =
        buildBanks(0x0EEC5B2000000002ull, Bank8Layout::TwoBank, pointers, 0x4400, twoBankProfile());
    if (!built)
        return built.status();
    // CPU 0x4002 in bank 8, which starts at file offset 0, is file offset 0x2002, so the key at
    // 0x400A gives routeOffset 0x200A.
    writeStrategyWords(built->bank8, kBankBase + 0x2002, 0xC422, 0x1FE0);

    Example ex;
    ex.fileName = "eec5_two_bank.bin";
    ex.strategy = "X3Z";
    ex.route = IdRoute::SecondMarkerSet;
    ex.routeOffset = 0x200A;
    ex.bankCount = 2;
    ex.countBanks = 2;
    ex.imageLength = 0x1C000;
    // Two banks back to back, so file offsets equal image offsets: bank 8 at 0, bank 1 at 0xE000.
    ex.file.assign(0x1C000, 0xFF);
    place(ex.file, 0, built->bank8.bytes());
    place(ex.file, 0xE000, built->bank1.bytes());
    ex.banks = {{8, 0, 0, built->bank8.bytes()}, {1, 0xE000, kBank1Slot, built->bank1.bytes()}};
    ex.definition = std::move(built->definition);
    ex.tags = std::move(built->tags);
    return ex;
}

// Four 64 KB blocks holding banks 0, 1, 8 and 9, each 0x2000 into its block, as a chip
// reader saves them. Neither marker set matches; the build name ending in ".HEX" does.
Result<Example> buildFourBankExample() {
    constexpr CalPointers pointers = {0x2C00, 0x2E9A, 0x3136, 0x35C8,
                                      0x3700, 0x3D40, 0x40A6, 0x4392};
    constexpr std::uint32_t kBuildNameAt = 0xA000; // CPU address in bank 0
    constexpr std::string_view kBuildName = "QZX41C2.HEX";
    Result<Eec5Banks> built = buildBanks(0x0EEC5B4000000004ull, Bank8Layout::FourBank, pointers,
                                         0x4800, fourBankProfile());
    if (!built)
        return built.status();

    // A separate generator, so banks 0 and 9 leave the bytes of banks 8 and 1 unchanged.
    Rng rng(0x0EEC5B4000000009ull);
    BankBuilder bank0;
    bank0.fillCode(kBankBase, kBuildNameAt, rng);
    writeBank0Signature(bank0);
    bank0.putText(kBuildNameAt, kBuildName);
    BankBuilder bank9;
    bank9.fillCode(kBankBase, 0x8000, rng);
    writeBank9Signature(bank9);

    Example ex;
    ex.fileName = "eec5_four_bank.bin";
    ex.strategy = "QZX41";
    ex.route = IdRoute::HexText;
    // 0x2000 + (0xA000 - 0x2000) + 7, the index of '.', gives 0xA007 in block 0.
    ex.routeOffset = kBankInBlock + (kBuildNameAt - kBankBase) + kBuildName.find('.');
    ex.bankCount = 4;
    ex.countBanks = 0; // this arrangement is known by its signatures only
    ex.imageLength = 0x38000;
    ex.file.assign(4 * kBlock, 0xFF);
    const std::pair<int, const BankBuilder*> order[] = {
        {0, &bank0}, {1, &built->bank1}, {8, &built->bank8}, {9, &bank9}};
    // In the image the banks run 8, 1, 0, 9 at 0, 0xE000, 0x1C000 and 0x2A000, filling 0x38000
    // bytes; this array is in block order.
    const std::uint32_t slotOf[] = {0x1C000, kBank1Slot, 0, 0x2A000};
    for (std::size_t block = 0; block < 4; ++block) {
        // E.g. bank 8, in block 2, starts at file offset 0x22000.
        const std::size_t at = block * kBlock + kBankInBlock;
        place(ex.file, at, order[block].second->bytes());
        ex.banks.push_back({order[block].first, at, slotOf[block], order[block].second->bytes()});
    }
    ex.definition = std::move(built->definition);
    ex.tags = std::move(built->tags);
    return ex;
}

} // namespace calvane::examples
