#pragma once

#include "devices/CommandTable.h"
#include "util/FileIO.h"
#include "util/Status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace calvane {

// Every data editor window has a device buffer of this size for chip reads.
inline constexpr std::size_t kDeviceBufferSize = 0x80000;
// Chip data moves in blocks of 256 bytes.
inline constexpr std::uint32_t kChipBlockSize = 256;
// The lowest 8 KB of every 64 KB chip bank are never transferred.
inline constexpr std::uint32_t kChipBankSize = 0x10000;
inline constexpr std::uint32_t kChipBankSkip = 0x2000;
// Reads fill the skipped 8 KB of the device buffer with this byte.
inline constexpr std::uint8_t kSkippedFill = 0xAA;
// The limits of the programmer's frame buffers.
inline constexpr std::size_t kReadCommandLimit = 500;
inline constexpr std::size_t kEraseCommandLimit = 16;

// One block of a READ or WRITE row: the chip address it is sent with, and whether the lowest
// 8 KB of its bank were skipped just before it (the block then starts at bank + 0x2000).
struct ChipBlock {
    std::uint64_t address = 0;
    bool afterSkip = false;
    bool operator==(const ChipBlock&) const = default;
};

// The blocks from start while the address is below end: the address advances by 256, and
// whenever it is a multiple of 0x10000 (0 included) it first jumps by 0x2000. The block after
// a jump is sent even when the jump took the address past end. Nothing when there would be
// more than maxBlocks.
std::optional<std::vector<ChipBlock>> chipBlocks(std::uint64_t start, std::uint64_t end,
                                                 std::size_t maxBlocks);

// The start of a READ or WRITE frame for one block: the characters of COMMAND_STG, the N byte,
// then MMSB, MSB and LSB of the address, each only when its USE column is "YES".
Bytes blockPrefix(const DeviceCommand& row, std::uint8_t n, std::uint64_t address);
// An ERASE frame without its checksum: COMMAND_STG and the bank byte.
Bytes erasePrefix(const DeviceCommand& row, std::uint8_t bank);
// Appends FrameChecksum of everything before it.
void appendChecksum(Bytes& frame);

// What an operation checks before anything is sent, so a row that cannot work is refused
// with a message naming it. Each gives the row's values ready for use.
struct ReadPlan {
    std::uint32_t start = 0;
    std::uint32_t count = 0; // NBYTES
    std::uint8_t n = 0;
    std::vector<ChipBlock> blocks;
};
Result<ReadPlan> planRead(const DeviceCommand& row);

struct WritePlan {
    std::uint32_t start = 0;
    std::uint32_t count = 0; // NBYTES
    std::uint32_t bufferStart = 0;
    std::uint8_t n = 0;
    std::vector<ChipBlock> blocks;
};
Result<WritePlan> planWrite(const DeviceCommand& row, std::uint32_t imageLength);

// The bank bytes of an ERASE row: one per decimal digit of N.
Result<Bytes> planErase(const DeviceCommand& row);

// The READ row whose frame layout reads a write back: only its N byte must be a number.
Result<std::uint8_t> planVerifyRead(const DeviceCommand& row);

// "The command table has no usable READ row ...".
std::string noUsableRow(const char* command);

} // namespace calvane
