#pragma once

#include "devices/CommandTable.h"
#include "devices/DeviceChannel.h"
#include "devices/DeviceContext.h"
#include "devices/ProgrammerFrames.h"
#include "util/Status.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvane {

class BinImage;

// The save dialog of a read whose ACK is not "SAVE_TO_EDITOR" (filter "Binary File|*.BIN");
// nothing when the user cancels.
using AskChipFile = std::function<std::optional<std::filesystem::path>()>;

enum class ChipReadTarget { None, Editor, File };

struct ChipReadOutcome {
    Status status = Status::success();
    // Where the bytes went: the window's working bytes (the window redisplays) or a file.
    ChipReadTarget target = ChipReadTarget::None;
    std::filesystem::path file;
};

// The three programmer items of a data editor window. Each selects its rows from the table and
// checks them, then closes every window's programmer channel, opens this window's from the
// stored port or searches for it, and runs. Messages go to the context's sink; every failure
// of the device names its port. A table without
// a usable row, or a row that holds no number where one is needed or would run past the device
// buffer or the image, is refused before any port is touched (the message names the row);
// nothing but the identification is sent when no programmer answers.
ChipReadOutcome ReadCalibrationData(DeviceContext& context, DeviceChannels& channels,
                                    const CommandTable& table, BinImage& image,
                                    const AskChipFile& askFile);
// Writes every eligible WRITE row and, when the table has a READ row, reads each back and
// reports the first address that differs with both bytes.
Status WriteCalibrationData(DeviceContext& context, DeviceChannels& channels,
                            const CommandTable& table, const BinImage& image);
Status EraseChipBanks(DeviceContext& context, DeviceChannels& channels, const CommandTable& table);

// How long a reply may take to arrive, then the time-out of the read that takes it: a block
// read answers 257 bytes, a write or an erase one byte.
inline constexpr int kChipReplyWaitMs = 3000;
inline constexpr int kChipBlockReadMs = 500;
inline constexpr int kChipAckReadMs = 300;
// The byte a write or an erase is acknowledged with.
inline constexpr std::uint8_t kChipAccepted = 'O';

// The exchanges of one operation on a window's programmer channel, which must be open. When
// the link reports the device gone, the operation stops at once: the line "Lost the
// programmer on COM1 (/dev/ttyUSB0): the operation was stopped." is reported, the channel is
// closed and every later exchange returns at once without touching the link.
class ProgrammerLink {
public:
    ProgrammerLink(DeviceContext& context, ProgrammerChannel& channel);

    bool lost() const { return m_lost; }
    std::string lostMessage() const;
    // The port as messages name it: "COM1 (/dev/ttyUSB0)".
    const std::string& port() const { return m_port; }
    DeviceContext& context() { return m_context; }
    ProgrammerChannel& channel() { return m_channel; }

    // Sends the frame, waits up to kChipReplyWaitMs for reply.size() bytes, then reads what is
    // missing with readTimeoutMs. The number of bytes received (0 once lost).
    std::size_t exchange(const Bytes& frame, std::span<std::uint8_t> reply, int readTimeoutMs);

private:
    bool checkGone();

    DeviceContext& m_context;
    ProgrammerChannel& m_channel;
    std::string m_port;
    bool m_lost = false;
};

// The three algorithms on a connected programmer; each refuses a row that cannot work before
// sending anything and records the operation's start and end in the channel.
// Reads the row's range into the channel's device buffer (0x80000 bytes of 0xFF first, 0xAA
// where a bank's lowest 8 KB are skipped); fails at the first bad block.
Status ReadChip(ProgrammerLink& programmer, const DeviceCommand& row);
// Writes each row in turn from the image and stops at the first that fails. With a READ row
// each written range is read back in that row's frame layout and compared with the image.
Status WriteChip(ProgrammerLink& programmer, const std::vector<DeviceCommand>& rows,
                 const BinImage& image, const std::optional<DeviceCommand>& verifyWith);
// Erases one bank per digit of the row's N.
Status EraseChip(ProgrammerLink& programmer, const DeviceCommand& row);

} // namespace calvane
