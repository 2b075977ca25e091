/*
 * Checks READ, WRITE and ERASE rows of the command table before anything is sent and turns them
 * into plans, and builds the frame prefixes those plans are sent with. chipBlocks produces the
 * block addresses with the 8 KB bank skip, and planRead and planWrite bound its result by the
 * device buffer or the image. Every refusal is a failure Status whose message names the row.
 */
#include "devices/ProgrammerFrames.h"

#include "devices/DeviceProtocol.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane {

namespace {

Status noNumber(const DeviceCommand& row, const char* column) {
    return Status::failure(strprintf(
        "Row %d of the command table has no valid hexadecimal number in %s.", row.row, column));
}

Status commandTooLong(const DeviceCommand& row, std::size_t limit) {
    return Status::failure(
        strprintf("Row %d of the command table has a COMMAND_STG of %zu characters: %s frames "
                  "take at most %zu.",
                  row.row, row.commandStg.size(), row.command.c_str(), limit));
}

// The first used address byte that holds no number, or none.
const char* badAddressByte(const DeviceCommand& row) {
    // Checked in frame order MMSB, MSB, LSB; a column whose USE is off is not checked at all.
    if (row.useMmsb && !row.mmsb)
        return "MMSB";
    if (row.useMsb && !row.msb)
        return "MSB";
    if (row.useLsb && !row.lsb)
        return "LSB";
    return nullptr;
}

// N, the used address bytes and NBYTES of a READ or WRITE row.
Status checkBlockCells(const DeviceCommand& row) {
    if (!row.nByte())
        return noNumber(row, "N");
    if (const char* column = badAddressByte(row))
        return noNumber(row, column);
    if (!row.nBytes)
        return noNumber(row, "NBYTES");
    // startAddress is empty when the address bytes give a value past 32 bits.
    if (!row.startAddress())
        return Status::failure(
            strprintf("Row %d of the command table gives a start address past 32 bits.", row.row));
    return Status::success();
}

} // namespace

std::optional<std::vector<ChipBlock>> chipBlocks(std::uint64_t start, std::uint64_t end,
                                                 std::size_t maxBlocks) {
    std::vector<ChipBlock> blocks;
    for (std::uint64_t a = start; a < end; a += kChipBlockSize) {
        // Checked before each push, so the limit fails only when one more block is due: with
        // maxBlocks 0, start < end gives nothing, while start >= end gives an empty list.
        if (blocks.size() == maxBlocks)
            return std::nullopt;
        // The jump happens before the push, and the loop then advances from the jumped address.
        // Example: start 0x10000, end 0x10100: a jumps to 0x12000 and {0x12000, true} is pushed; a
        // becomes 0x12100, which is not below end, so one block lies wholly past end.
        const bool skip = a % kChipBankSize == 0;
        if (skip)
            a += kChipBankSkip;
        blocks.push_back({a, skip});
    }
    return blocks;
}

// MMSB takes bits 16..23, MSB bits 8..15 and LSB bits 0..7 of the address; bits above 23 are never
// sent.
Bytes blockPrefix(const DeviceCommand& row, std::uint8_t n, std::uint64_t address) {
    Bytes prefix(row.commandStg.begin(), row.commandStg.end());
    prefix.push_back(n);
    if (row.useMmsb)
        prefix.push_back(static_cast<std::uint8_t>(address >> 16));
    if (row.useMsb)
        prefix.push_back(static_cast<std::uint8_t>(address >> 8));
    if (row.useLsb)
        prefix.push_back(static_cast<std::uint8_t>(address));
    return prefix;
}

Bytes erasePrefix(const DeviceCommand& row, std::uint8_t bank) {
    Bytes prefix(row.commandStg.begin(), row.commandStg.end());
    prefix.push_back(bank);
    return prefix;
}

void appendChecksum(Bytes& frame) {
    frame.push_back(FrameChecksum(frame));
}

Result<ReadPlan> planRead(const DeviceCommand& row) {
    // The command length is checked before the cells, so an overlong COMMAND_STG is reported
    // first.
    if (row.commandStg.size() > kReadCommandLimit)
        return commandTooLong(row, kReadCommandLimit);
    if (Status cells = checkBlockCells(row); !cells.ok())
        return cells;
    ReadPlan plan;
    plan.start = *row.startAddress();
    plan.count = *row.nBytes;
    plan.n = *row.nByte();
    const Status pastBuffer = Status::failure(strprintf(
        "Row %d of the command table reads past the end of the device buffer (80000 bytes): "
        "start address %X, NBYTES %X.",
        row.row, plan.start, plan.count));
    // A count above the buffer is refused on its own, before any blocks are computed.
    if (plan.count > kDeviceBufferSize)
        return pastBuffer;
    // A jump near the end of the count can still carry the last block past the buffer.
    auto blocks = chipBlocks(plan.start, std::uint64_t{plan.start} + plan.count,
                             kDeviceBufferSize / kChipBlockSize);
    // ReadChip writes each block 256 bytes at block.address - start into the buffer, so that span
    // must fit. Example: start 0x100, NBYTES 0x7FFF0 gives end 0x800F0; the loop reaches 0x80000,
    // jumps to 0x82000 and that block would end 0x82000 bytes into the buffer, so the row is
    // refused.
    if (!blocks || (!blocks->empty() &&
                    blocks->back().address - plan.start + kChipBlockSize > kDeviceBufferSize))
        return pastBuffer;
    plan.blocks = std::move(*blocks);
    return plan;
}

Result<WritePlan> planWrite(const DeviceCommand& row, std::uint32_t imageLength) {
    if (Status cells = checkBlockCells(row); !cells.ok())
        return cells;
    if (!row.bufferStart)
        return noNumber(row, "BUFFER_START");
    WritePlan plan;
    plan.start = *row.startAddress();
    plan.count = *row.nBytes;
    plan.bufferStart = *row.bufferStart;
    plan.n = *row.nByte();
    const Status pastImage = Status::failure(
        strprintf("Row %d of the command table writes past the end of the image (%X bytes): "
                  "BUFFER_START %X, NBYTES %X.",
                  row.row, imageLength, plan.bufferStart, plan.count));
    // bufferStart equal to the length is accepted; it leaves room for no block, so only a range
    // that yields no blocks passes. The check also keeps the subtraction below from wrapping.
    if (plan.bufferStart > imageLength)
        return pastImage;
    // Each block takes the next 256 image bytes, so the image bounds the number of blocks.
    auto blocks = chipBlocks(plan.start, std::uint64_t{plan.start} + plan.count,
                             (imageLength - plan.bufferStart) / kChipBlockSize);
    if (!blocks)
        return pastImage;
    plan.blocks = std::move(*blocks);
    return plan;
}

Result<Bytes> planErase(const DeviceCommand& row) {
    if (row.commandStg.size() > kEraseCommandLimit)
        return commandTooLong(row, kEraseCommandLimit);
    // An empty N is refused, as is any character other than 0..9.
    const bool digits = !row.n.empty() && std::all_of(row.n.begin(), row.n.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    if (!digits)
        return Status::failure(strprintf("Row %d of the command table has N \"%s\": an ERASE row "
                                         "needs one decimal digit per bank.",
                                         row.row, row.n.c_str()));
    Bytes banks;
    // Order and duplicates are kept: N "371" gives bank bytes 3, 7, 1, erased in that order.
    for (char c : row.n)
        banks.push_back(static_cast<std::uint8_t>(c - '0'));
    return banks;
}

Result<std::uint8_t> planVerifyRead(const DeviceCommand& row) {
    // Only the length and N are checked: the addresses a verify read uses come from the WRITE
    // plan, not from this row.
    if (row.commandStg.size() > kReadCommandLimit)
        return commandTooLong(row, kReadCommandLimit);
    if (!row.nByte())
        return noNumber(row, "N");
    return *row.nByte();
}

std::string noUsableRow(const char* command) {
    // The command name fills both %s, once as the row kind and once as the COMMAND value.
    return strprintf("The command table has no usable %s row (USE_DEVICE \"YES\", COMMAND \"%s\"): "
                     "nothing was sent.",
                     command, command);
}

} // namespace calvane
