/*
 * Builds the EEC-IV examples. Filler comes first: code up to the first pointer, data through
 * 0xA000, then code to 0xF000. The header and the calibration tags are then written over it. The
 * bank is offered as a bare 0xE000-byte file and as a 64 KB chip read. Both share one definition
 * and set of tag offsets, since normalising puts the bank at slot 0.
 */
#include "BankHeaders.h"
#include "Examples.h"
#include "Recipe.h"
#include "Rng.h"

#include <algorithm>

namespace calvane::examples {

namespace {

constexpr CalPointers kPointers = {0x8C00, 0x8E5A, 0x8FD6, 0x93A8, 0x9430, 0x97A8, 0x9A7E, 0x9E5A};
constexpr std::uint32_t kCalEnd = 0xA000;
constexpr std::uint32_t kCodeEnd = 0xF000; // erased above
constexpr std::uint16_t kMarker = 0x0622;
constexpr std::uint16_t kKey = 0xECDE;
constexpr const char* kStrategy = "A9L";
constexpr std::size_t kChipPadding = 0x2000; // CPU 0x0000..0x1FFF is not in the chip

EngineProfile profile() {
    EngineProfile p;
    p.sparkRpm = {500, 800, 1000, 1250, 1500, 2000, 2500, 3000, 3500, 4000, 5000, 6000};
    p.sparkLoad = {0.125, 0.1875, 0.25, 0.3125, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0};
    p.sparkCellSize = 1;
    // With bp 1 and mult 1.0, each raw step is half a degree, so 38 degrees is raw 76, inside a
    // signed byte.
    p.sparkScaling = {1, 1.0, true}; // half degrees
    p.sparkMaxAdvance = 38;
    p.fuelEct = {-20, 20, 50, 80, 110, 140, 170, 200, 230};
    p.fuelLoad = {0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0};
    p.revLimitRpm = 6250;
    p.speedLimitMph = 140;
    p.idleDriveRpm = 650;
    p.idleNeutralRpm = 700;
    p.injectorLbHr = 19;
    p.mafKgHrAt5V = 1100;
    p.fanEctF = 228;
    p.automatic = false;
    return p;
}

} // namespace

Result<std::vector<Example>> buildEec4Examples() {
    BankBuilder bank;
    Rng rng(0x0EEC4A9100000001ull);
    bank.fillCode(kBankBase, kPointers.front(), rng);
    bank.fillData(kPointers.front(), kCalEnd, rng);
    bank.fillCode(kCalEnd, kCodeEnd, rng);
    // The header replaces the filler only at the addresses it writes, between 0x2002 and 0x2031.
    writeEec4Header(bank, kMarker, kKey, kPointers);

    // Slot 0 makes each tag's image offset its CPU address minus 0x2000.
    CalibrationWriter writer(bank, 0, kPointers, kCalEnd);
    writeCalibration(writer, profile());
    if (!writer.status())
        return writer.status();

    Example single;
    single.fileName = "eec4_a9l.bin";
    single.strategy = kStrategy;
    single.route = IdRoute::FirstMarkerSet;
    // The key word sits at CPU 0x200A, which is file offset 10 when the file starts at CPU 0x2000.
    single.routeOffset = 10;
    single.bankCount = 1;
    single.countBanks = 1;
    single.imageLength = 0xE000;
    single.file = bank.bytes();
    single.banks = {{kSingleBank, 0, 0, bank.bytes()}};
    single.definition = writer.definition();
    single.tags = writer.written();

    // The same bank as read from a 64 KB chip: the strategy words now sit 0x2000 further on.
    Example chip = single;
    chip.fileName = "eec4_a9l_64k.bin";
    chip.route = IdRoute::SecondMarkerSet;
    chip.routeOffset = kChipPadding + 10;
    // Padding first, then the bank, gives 0x2000 + 0xE000 = 0x10000 bytes.
    chip.file.assign(kChipPadding, 0xFF);
    chip.file.insert(chip.file.end(), bank.bytes().begin(), bank.bytes().end());
    chip.banks = {{kSingleBank, kChipPadding, 0, bank.bytes()}};

    return std::vector<Example>{std::move(single), std::move(chip)};
}

} // namespace calvane::examples
