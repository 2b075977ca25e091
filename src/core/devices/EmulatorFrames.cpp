/*
 * Builds the byte frames sent to the emulator and decides where an image goes in its banks.
 * ImageBankType classifies an image as type 1, 2 or 4. loadPlan and emulatorAddressFor turn that
 * type into the read/write banks that bulk loads and real-time writes target. finalRwBank gives
 * the bank a load leaves selected, and PrepareEmulatorMenu uses the same type to turn off menu
 * items that do not fit the image.
 */
#include "devices/EmulatorFrames.h"

#include "devices/DeviceProtocol.h"
#include "image/BankLayout.h"
#include "image/BinImage.h"

namespace calvane {

namespace {

Bytes withChecksum(Bytes frame) {
    frame.push_back(FrameChecksum(frame));
    return frame;
}

// Only the low 8 bits go into the frame, so bank 264 is sent as 8.
std::uint8_t bankByte(int bank) {
    return static_cast<std::uint8_t>(bank & 0xFF);
}

// The four slots that type 4 maps. With slots of 0xE000 bytes (0x2000..0xFFFF), this is 0x38000.
constexpr std::uint32_t kMappedLength = 4 * kSlotSize;

} // namespace

Bytes queryRwBankFrame() {
    return withChecksum({'B', 'R', 'R'});
}

Bytes selectRwBankFrame(int bank) {
    return withChecksum({'B', 'R', bankByte(bank)});
}

Bytes queryPersistentBankFrame() {
    return withChecksum({'B', 'E', 'S'});
}

Bytes setPersistentBankFrame(int bank) {
    return withChecksum({'B', 'S', bankByte(bank)});
}

Bytes writeFrame(std::uint16_t address, std::span<const std::uint8_t> data) {
    Bytes frame;
    frame.reserve(data.size() + 5);
    frame.push_back('W');
    // A count of 256 becomes 0 here, because only the low byte is kept.
    frame.push_back(static_cast<std::uint8_t>(data.size() & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(address >> 8));
    frame.push_back(static_cast<std::uint8_t>(address & 0xFF));
    frame.insert(frame.end(), data.begin(), data.end());
    return withChecksum(std::move(frame));
}

Bytes readBlockFrame(std::uint16_t address) {
    return withChecksum({'R', 0x00, static_cast<std::uint8_t>(address >> 8),
                         static_cast<std::uint8_t>(address & 0xFF)});
}

int ImageBankType(const BinImage& image) {
    // A positionally placed image counts as four-bank without any search.
    if (image.banksPlacedByPosition())
        return 4;
    const std::span<const std::uint8_t> bytes = image.imageBytes();
    bool four = true;
    // All four of engine banks 0, 1, 8 and 9 must be found by the four-bank search; a single miss
    // falls through to the two-bank test.
    for (int bank : {0, 1, 8, 9})
        four = four && FindBank(bytes, bank, 4) >= 0;
    if (four)
        return 4;
    // Type 1 is the fallback whenever bank 1 or bank 8 is missing from the two-bank search,
    // whatever else the image holds.
    if (FindBank(bytes, 1, 2) < 0 || FindBank(bytes, 8, 2) < 0)
        return 1;
    return 2;
}

std::optional<EmulatorAddress> emulatorAddressFor(std::uint32_t imageOffset, int bankType) {
    if (imageOffset >= kMappedLength)
        return std::nullopt;
    // Example: offset 0x1C010 with 0xE000-byte slots gives slot 2, base 0x1C000 and address
    // 0x2010; type 4 then selects bank 4.
    const std::uint32_t slot = imageOffset / kSlotSize;
    const std::uint32_t base = slot * kSlotSize;
    int bank = 0;
    switch (bankType) {
    case 4: {
        static constexpr int kFourBankRw[] = {6, 5, 4, 7};
        // The check against kMappedLength keeps slot within 0..3, so this index stays inside the
        // table.
        bank = kFourBankRw[slot];
        break;
    }
    case 2:
        bank = slot == 0 ? 6 : 5;
        break;
    case 1:
        bank = 7;
        break;
    default:
        return std::nullopt;
    }
    return EmulatorAddress{bank, static_cast<std::uint16_t>(imageOffset - base + kBankFirstAddress),
                           base};
}

std::vector<BankLoad> loadPlan(const BinImage& image, int bankType) {
    const std::span<const std::uint8_t> bytes = image.imageBytes();
    auto at = [&](int engineBank, int bankCount) {
        // FindBank's int result is cast to an offset here with no check of its own.
        return static_cast<std::uint32_t>(FindBank(bytes, engineBank, bankCount));
    };
    switch (bankType) {
    case 4:
        // Banks placed by position carry no signature to find them by: they are in their slots.
        if (image.banksPlacedByPosition())
            return {{4, 0, 0x1C000}, {5, 1, 0x0E000}, {6, 8, 0x00000}, {7, 9, 0x2A000}};
        return {{4, 0, at(0, 4)}, {5, 1, at(1, 4)}, {6, 8, at(8, 4)}, {7, 9, at(9, 4)}};
    case 2:
        return {{5, 1, at(1, 2)}, {6, 8, at(8, 2)}};
    default:
        // Type 1, and any unknown type, loads the image from offset 0 into bank 7 under the engine
        // bank 8 label.
        return {{7, 8, 0}};
    }
}

int finalRwBank(int bankType) {
    return bankType == 1 ? 7 : 5;
}

void PrepareEmulatorMenu(EmulatorMenuState& menu, int bankType) {
    // This only ever clears flags; the caller's state must start out enabled.
    if (bankType == 1)
        menu.writeEecVEnabled = false;
    if (bankType == 2 || bankType == 4)
        menu.writeEecIVEnabled = false;
}

} // namespace calvane
