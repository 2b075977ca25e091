#pragma once

#include "util/FileIO.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace calvane {

class BinImage;

// A bank of the emulator as the host transfers it: addresses 0x2000..0xFFFF (one image slot)
// in 224 blocks of 256 bytes.
inline constexpr std::uint32_t kBankFirstAddress = 0x2000;
inline constexpr std::uint32_t kBankEndAddress = 0x10000;
inline constexpr std::uint32_t kBlockSize = 256;
inline constexpr int kBlocksPerBank = static_cast<int>((kBankEndAddress - kBankFirstAddress) / 256);
inline constexpr int kEmulatorBankCount = 8;

// Command frames. Every multi-byte frame ends with FrameChecksum of the bytes before it.
Bytes queryRwBankFrame();               // 'B' 'R' 'R' E6
Bytes selectRwBankFrame(int bank);      // 'B' 'R' n checksum
Bytes queryPersistentBankFrame();       // 'B' 'E' 'S' DA
Bytes setPersistentBankFrame(int bank); // 'B' 'S' n checksum
// 'W', count (256 is sent as 0), address high, address low, the bytes, checksum.
// data holds 1 to 256 bytes.
Bytes writeFrame(std::uint16_t address, std::span<const std::uint8_t> data);
// 'R' 0x00, address high, address low, checksum; the reply is 256 bytes and their checksum.
Bytes readBlockFrame(std::uint16_t address);

// 4 when the four-bank search finds banks 0, 1, 8 and 9; otherwise 1 when the two-bank search
// misses bank 1 or bank 8; otherwise 2.
int ImageBankType(const BinImage& image);

// Where an image offset goes in the emulator for real-time writes.
struct EmulatorAddress {
    int bank = 0;               // the read/write bank to select
    std::uint16_t address = 0;  // offset − slotBase + 0x2000
    std::uint32_t slotBase = 0; // image offset of the slot
    bool operator==(const EmulatorAddress&) const = default;
};

// The slot-to-bank map for a stored bank type: type 4 puts slots 0..3 (engine banks 8, 1, 0,
// 9) in read/write banks 6, 5, 4, 7; type 2 puts slot 0 in bank 6 and every higher slot in
// bank 5; type 1 puts every slot in bank 7. Nothing for offsets at or past 0x38000, which no
// bank holds, or for an unknown type.
std::optional<EmulatorAddress> emulatorAddressFor(std::uint32_t imageOffset, int bankType);

// One bank of a load: which read/write bank receives the image slot that holds which engine
// bank.
struct BankLoad {
    int rwBank = 0;
    int engineBank = 0;
    std::uint32_t imageOffset = 0;
    bool operator==(const BankLoad&) const = default;
};

// The banks a load writes, in order: type 4 engine banks 0, 1, 8, 9 into read/write banks
// 4..7 (found with the four-bank search); type 2 banks 1 and 8 into 5 and 6 (two-bank
// search); type 1 the image from offset 0 into bank 7.
std::vector<BankLoad> loadPlan(const BinImage& image, int bankType);
// The read/write bank selected when a load ends: 5, or 7 for type 1.
int finalRwBank(int bankType);

// Enabled items of the emulator's drop-down menu. Preparing it disables the "Write EEC-V"
// items for a one-bank image and the "Write EEC-IV" items for a two- or four-bank one;
// nothing enables them again while the window exists.
struct EmulatorMenuState {
    bool writeEecIVEnabled = true;
    bool writeEecVEnabled = true;
    bool operator==(const EmulatorMenuState&) const = default;
};
void PrepareEmulatorMenu(EmulatorMenuState& menu, int bankType);

} // namespace calvane
