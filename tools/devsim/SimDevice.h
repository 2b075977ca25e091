#pragma once

// The device side of the serial protocols, as a byte stream in and a byte stream out, so the
// simulator program and in-process tests share one model of the hardware.

#include "devices/CommandTable.h"
#include "devices/DeviceProtocol.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvane::devsim {

using Bytes = std::vector<std::uint8_t>;

enum class SimKind { Varno, Varno2, Zelt1, Trel1 };

// "varno", "varno2", "zelt1", "trel1".
std::optional<SimKind> parseKind(std::string_view name);
// The identification the device answers "VV" with.
DeviceIdent identOf(SimKind kind);

// What goes wrong on purpose.
struct SimFault {
    enum Kind {
        None,
        Silent,      // answers its identification and nothing else
        Short,       // block reads answer only part of their 257 bytes
        BadChecksum, // block reads carry a wrong checksum
        DieAfter,    // the device goes away once it has received `value` bytes
        RefuseBlock, // write frame number `value` (from 1) is not stored; an emulator does not
                     // acknowledge it, the programmer answers it 'F'
        RefuseErase, // the programmer answers every erase 'F' and erases nothing
        SilentAfter, // answers `value` frames besides identification and speed switch, then
                     // nothing but those two
    } kind = None;
    long value = 0;
};

// "silent", "short", "bad-checksum", "die-after=BYTES", "refuse-block=N", "refuse-erase",
// "silent-after=N"; nothing when the text is none of them.
std::optional<SimFault> parseFault(std::string_view text);

inline constexpr int kSimBankCount = 8;
inline constexpr std::size_t kSimBankSize = 0x10000;
// Bytes of a block read reply that a short reply still carries.
inline constexpr std::size_t kShortReplyLength = 100;
// The ZELT1's chip when nothing else is said: 512 KB, erased.
inline constexpr std::size_t kSimChipSize = 0x80000;
// The ZELT1's answers to a write or an erase.
inline constexpr std::uint8_t kChipAck = 'O';
inline constexpr std::uint8_t kChipNak = 'F';

// A Varno, Varno 2.0, ZELT1 or TREL1 behind one serial line. All four identify themselves and
// take the speed switch; the emulators also keep eight banks of memory with a read/write and a
// persistent bank and answer the B, W and R frames. Frames may arrive split over any number of
// receive() calls.
//
// The ZELT1 holds a chip and knows its frames from the command rows it is given (eligible
// READ, WRITE and ERASE rows; when two share a COMMAND_STG the later row decides, and the
// longest COMMAND_STG the bytes begin with wins). A frame is COMMAND_STG, then for READ and
// WRITE the N byte, the address bytes the row uses (MMSB, MSB, LSB), for WRITE 256 data bytes,
// and for ERASE one bank byte; a checksum ends it. The chip address is MMSB<<16 | MSB<<8 | LSB
// with unused bytes 0. READ answers the 256 chip bytes (0xFF past the chip) and their
// checksum; WRITE stores the bytes and answers 'O'; ERASE fills the 64 KB bank with 0xFF and
// answers 'O'. A WRITE or ERASE with a wrong checksum, a WRITE reaching past the chip, an
// ERASE of a bank outside the chip and the refused block of a refuse-block fault (which is not
// stored) are answered 'F'; a READ with a wrong checksum gets no answer. "VV" and 'S' 0 'S'
// are taken as identification and speed switch before any COMMAND_STG.
class SimDevice {
public:
    explicit SimDevice(SimKind kind, int speed = kBaud921600, SimFault fault = {});

    // Takes bytes the host sent while its line ran at lineBaud (0: not known, always taken) and
    // returns what the device sends back. Bytes sent at another speed than the device's arrive
    // garbled and are dropped, as on a real line.
    Bytes receive(std::span<const std::uint8_t> bytes, int lineBaud);
    // Forgets an incomplete frame, as the hardware does after a pause in the middle of one.
    void dropPartialFrame() { m_pending.clear(); }
    bool hasPartialFrame() const { return !m_pending.empty(); }

    // True once a die-after fault has struck: the device is gone.
    bool dead() const { return m_dead; }

    SimKind kind() const { return m_kind; }
    int speed() const { return m_speed; }
    int rwBank() const { return m_rwBank; }
    int persistentBank() const { return m_persistentBank; }
    const Bytes& bank(int n) const { return m_banks[static_cast<std::size_t>(n)]; }
    Bytes& bank(int n) { return m_banks[static_cast<std::size_t>(n)]; }
    // Write frames received so far.
    long writeFrames() const { return m_writeFrames; }

    // The ZELT1's frames come from these rows; without any it answers only "VV" and the
    // speed switch.
    void setProgrammerCommands(const std::vector<DeviceCommand>& rows);
    // The ZELT1's chip: kSimChipSize bytes of 0xFF at first; resize or fill it freely.
    const Bytes& chip() const { return m_chip; }
    Bytes& chip() { return m_chip; }

private:
    // One frame layout of the ZELT1.
    struct ChipCommand {
        enum Op { Read, Write, Erase } op = Read;
        std::string stg;
        bool mmsb = false, msb = false, lsb = false;
        std::size_t length() const;
    };

    bool isEmulator() const { return m_kind == SimKind::Varno || m_kind == SimKind::Varno2; }
    // Length of the frame that starts the pending bytes: 0 when more bytes are needed to
    // know, -1 when the first byte starts no frame.
    long frameLength() const;
    void handle(std::span<const std::uint8_t> frame, Bytes& out);
    // Whether the pending bytes start with a whole "VV" or 'S' 0 'S'.
    bool identificationAhead() const;
    // The chip command whose COMMAND_STG the pending bytes begin with; nullptr with needMore
    // set when they may still become one.
    const ChipCommand* chipCommandAhead(bool& needMore) const;
    // A block read's answer: the block and its checksum, as the read faults leave them.
    void sendBlock(Bytes block, Bytes& out) const;
    void handleChip(const ChipCommand& command, std::span<const std::uint8_t> frame, Bytes& out);
    // Whether a command frame (not identification or speed switch) gets no answer: always
    // under the silent fault, past its count under silent-after.
    bool silentNow() const;

    SimKind m_kind;
    int m_speed;
    SimFault m_fault;
    std::array<Bytes, kSimBankCount> m_banks;
    int m_rwBank = 0;
    int m_persistentBank = 0;
    bool m_dead = false;
    long m_received = 0;
    long m_writeFrames = 0;
    long m_answeredFrames = 0;
    Bytes m_pending;
    std::vector<ChipCommand> m_chipCommands;
    Bytes m_chip;
};

} // namespace calvane::devsim
