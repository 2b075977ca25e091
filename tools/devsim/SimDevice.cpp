/*
 * Simulates the devices on one serial line. receive() gathers host bytes, cuts them into frames
 * and passes each one to handle(), for the V, S, B, W and R frames, or to handleChip(), for the
 * ZELT1 frames built from setProgrammerCommands() rows. For a ZELT1, identificationAhead() and
 * chipCommandAhead() pick the frame layout before frameLength() is tried; for the other kinds
 * frameLength() alone decides. The fault given at construction acts at several points: receive()
 * for die-after and the silent faults, the write paths for refuse-block and refuse-erase, and
 * sendBlock() for short and bad-checksum reads. Pending bytes, speed, banks, chip and frame
 * counters persist across calls.
 */
#include "SimDevice.h"

#include <algorithm>
#include <charconv>

namespace calvane::devsim {

namespace {

// The whole text must be decimal digits: empty text, trailing characters or a minus sign give
// nothing.
std::optional<long> number(std::string_view text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// The last byte must equal FrameChecksum() of all the bytes before it; the frame must not be
// empty.
bool checksumHolds(std::span<const std::uint8_t> frame) {
    return FrameChecksum(frame.first(frame.size() - 1)) == frame.back();
}

} // namespace

std::optional<SimKind> parseKind(std::string_view name) {
    if (name == "varno")
        return SimKind::Varno;
    if (name == "varno2")
        return SimKind::Varno2;
    if (name == "zelt1")
        return SimKind::Zelt1;
    if (name == "trel1")
        return SimKind::Trel1;
    return std::nullopt;
}

DeviceIdent identOf(SimKind kind) {
    switch (kind) {
    case SimKind::Varno:
        return {kCodeVarno, 3, 'B'};
    case SimKind::Varno2:
        return {kCodeVarno2, 1, 'A'};
    case SimKind::Zelt1:
        return {kCodeZelt1, 2, 'C'};
    case SimKind::Trel1:
        return {kCodeTrel1, 1, 'A'};
    }
    // Reached only for values outside the four enumerators.
    return {};
}

std::optional<SimFault> parseFault(std::string_view text) {
    if (text == "silent")
        return SimFault{SimFault::Silent, 0};
    if (text == "short")
        return SimFault{SimFault::Short, 0};
    if (text == "bad-checksum")
        return SimFault{SimFault::BadChecksum, 0};
    if (text == "refuse-erase")
        return SimFault{SimFault::RefuseErase, 0};
    // Each prefixed form needs a number after it. "die-after=0" is accepted and kills the device
    // on its first receive(), while "refuse-block=0" is rejected because write frames are counted
    // from 1.
    for (const auto& [prefix, kind] :
         {std::pair{std::string_view("die-after="), SimFault::DieAfter},
          std::pair{std::string_view("refuse-block="), SimFault::RefuseBlock},
          std::pair{std::string_view("silent-after="), SimFault::SilentAfter}}) {
        if (text.substr(0, prefix.size()) == prefix) {
            const std::optional<long> value = number(text.substr(prefix.size()));
            if (!value || (kind == SimFault::RefuseBlock && *value == 0))
                return std::nullopt;
            return SimFault{kind, *value};
        }
    }
    return std::nullopt;
}

SimDevice::SimDevice(SimKind kind, int speed, SimFault fault)
    : m_kind(kind), m_speed(speed), m_fault(fault) {
    // Emulator memory and the programmer's chip come up erased.
    for (Bytes& bank : m_banks)
        bank.assign(kSimBankSize, 0xFF);
    // Only a ZELT1 gets a chip; for the other kinds chip() starts empty.
    if (kind == SimKind::Zelt1)
        m_chip.assign(kSimChipSize, 0xFF);
}

// Replaces any earlier command set. Rows that are not eligible, or whose command is not READ,
// WRITE or ERASE, are skipped.
void SimDevice::setProgrammerCommands(const std::vector<DeviceCommand>& rows) {
    m_chipCommands.clear();
    for (const DeviceCommand& row : rows) {
        ChipCommand command;
        if (!row.eligible())
            continue;
        if (row.command == "READ")
            command.op = ChipCommand::Read;
        else if (row.command == "WRITE")
            command.op = ChipCommand::Write;
        else if (row.command == "ERASE")
            command.op = ChipCommand::Erase;
        else
            continue;
        command.stg = row.commandStg;
        command.mmsb = row.useMmsb;
        command.msb = row.useMsb;
        command.lsb = row.useLsb;
        // A later row with the same opening characters replaces the earlier one.
        std::erase_if(m_chipCommands, [&](const ChipCommand& c) { return c.stg == command.stg; });
        // The replacing row moves to the end of the list; the order does not matter to
        // chipCommandAhead(), which chooses by length.
        m_chipCommands.push_back(command);
    }
}

// Example: COMMAND_STG "RD" with MSB and LSB gives READ 2 + 2 + 2 = 6 bytes and WRITE 262; ERASE
// ignores the address flags and is 4.
std::size_t SimDevice::ChipCommand::length() const {
    // COMMAND_STG, N or the bank byte, the checksum.
    std::size_t n = stg.size() + 2;
    if (op != Erase)
        n += std::size_t{mmsb} + std::size_t{msb} + std::size_t{lsb};
    if (op == Write)
        n += 256;
    return n;
}

// Only a whole word counts: a lone 'V', or 'S' 0, is not enough, so a COMMAND_STG beginning with
// those bytes can still match until the word is complete.
bool SimDevice::identificationAhead() const {
    static constexpr std::uint8_t kIdentify[] = {'V', 'V'};
    static constexpr std::uint8_t kSwitch[] = {'S', 0x00, 'S'};
    const auto startsWith = [&](std::span<const std::uint8_t> word) {
        return m_pending.size() >= word.size() &&
               std::equal(word.begin(), word.end(), m_pending.begin());
    };
    return startsWith(kIdentify) || startsWith(kSwitch);
}

const SimDevice::ChipCommand* SimDevice::chipCommandAhead(bool& needMore) const {
    needMore = false;
    const ChipCommand* best = nullptr;
    // With commands "R" and "RD" and pending "R", "RD" may still arrive, so nothing is chosen yet;
    // pending "RX" chooses "R", and pending "RDx" chooses "RD" as the longer match.
    for (const ChipCommand& command : m_chipCommands) {
        const std::size_t n = std::min(m_pending.size(), command.stg.size());
        if (!std::equal(command.stg.begin(), command.stg.begin() + static_cast<long>(n),
                        m_pending.begin(),
                        [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
            continue;
        if (n < command.stg.size())
            needMore = true;
        else if (!best || command.stg.size() > best->stg.size())
            best = &command;
    }
    // A longer COMMAND_STG that may still arrive takes precedence.
    return needMore ? nullptr : best;
}

// 'V' and 'S' frames exist for every kind, and B, R and W only for the emulators; any other first
// byte gives -1 so receive() drops it. m_pending must not be empty.
long SimDevice::frameLength() const {
    const std::size_t have = m_pending.size();
    switch (m_pending[0]) {
    case 'V':
        return 2;
    case 'S':
        return 3;
    default:
        break;
    }
    if (!isEmulator())
        return -1;
    switch (m_pending[0]) {
    case 'B':
        // 'B', two bytes, checksum.
        return 4;
    case 'R':
        // 'R', a byte that is not read, address high, address low, checksum.
        return 5;
    case 'W':
        if (have < 2)
            return 0;
        // 'W', count N (0 stands for 256), address high and low, N data bytes, checksum: N = 0x10
        // gives 21 bytes.
        return (m_pending[1] == 0 ? 256 : m_pending[1]) + 5;
    default:
        return -1;
    }
}

Bytes SimDevice::receive(std::span<const std::uint8_t> bytes, int lineBaud) {
    Bytes out;
    if (m_dead)
        return out;
    if (lineBaud != 0 && lineBaud != m_speed) {
        // Garbage at the wrong speed; whatever frame was under way is lost with it.
        m_pending.clear();
        return out;
    }
    // die-after=10 with 8 bytes already taken and 5 arriving keeps only the first 2; frames they
    // complete still change state, but the output is emptied at the end.
    if (m_fault.kind == SimFault::DieAfter) {
        const long room = std::max(0L, m_fault.value - m_received);
        if (static_cast<long>(bytes.size()) >= room) {
            bytes = bytes.first(static_cast<std::size_t>(room));
            m_dead = true;
        }
    }
    m_received += static_cast<long>(bytes.size());
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    // Each pass drops one noise byte, consumes one frame, or stops to wait for more bytes.
    while (!m_pending.empty()) {
        bool needMore = false;
        const ChipCommand* command = nullptr;
        // For a ZELT1 a whole "VV" or 'S' 0 'S' is read as identification even if a COMMAND_STG
        // would match it.
        if (m_kind == SimKind::Zelt1 && !identificationAhead())
            command = chipCommandAhead(needMore);
        // needMore makes the length 0 so the loop waits; with no chip command a ZELT1 falls to
        // frameLength(), which accepts only 'V' and 'S'.
        const long length = command    ? static_cast<long>(command->length())
                            : needMore ? 0
                                       : frameLength();
        if (length < 0) {
            m_pending.erase(m_pending.begin());
            continue;
        }
        if (length == 0 || m_pending.size() < static_cast<std::size_t>(length))
            break;
        const Bytes frame(m_pending.begin(), m_pending.begin() + length);
        m_pending.erase(m_pending.begin(), m_pending.begin() + length);
        // Identification and speed switch pass every silent fault and are not counted; every other
        // frame is counted toward silent-after, even one later ignored for a bad checksum.
        const bool identification = !command && (frame[0] == 'V' || frame[0] == 'S');
        // A silenced frame is still removed from the pending bytes.
        if (!identification && silentNow())
            continue;
        if (!identification)
            ++m_answeredFrames;
        if (command)
            handleChip(*command, frame, out);
        else
            handle(frame, out);
    }
    if (m_dead)
        out.clear();
    return out;
}

// With silent-after=2 the first two counted frames are handled and every later one is only
// consumed.
bool SimDevice::silentNow() const {
    return m_fault.kind == SimFault::Silent ||
           (m_fault.kind == SimFault::SilentAfter && m_answeredFrames >= m_fault.value);
}

void SimDevice::handle(std::span<const std::uint8_t> f, Bytes& out) {
    if (f[0] == 'V') {
        // Only "VV" is answered, with the identification of this kind.
        if (f[1] == 'V') {
            const DeviceIdent id = identOf(m_kind);
            out.insert(out.end(), id.begin(), id.end());
        } else {
            // Not a query: the second byte may start the next frame.
            m_pending.insert(m_pending.begin(), f[1]);
        }
        return;
    }
    // A frame starting 'S' that is not 'S' 0 'S' puts its last two bytes back to be read again.
    if (f[0] == 'S') {
        // The speed changes even under the silent fault, which only withholds the 0x00 answer;
        // every kind moves to kBaud921600.
        if (f[1] == 0 && f[2] == 'S') {
            // The reply still goes out at the old speed; the next frame comes at the new one.
            if (m_fault.kind != SimFault::Silent)
                out.push_back(0x00);
            m_speed = kBaud921600;
        } else {
            m_pending.insert(m_pending.begin(), f.begin() + 1, f.end());
        }
        return;
    }
    // B, W and R frames with a bad checksum get no answer and change nothing.
    if (!checksumHolds(f))
        return;
    if (f[0] == 'B') {
        // The "BRR" and "BES" queries are tested before the set forms, so 'B' 'R' 'R' reads the
        // read/write bank instead of setting it to 'R'. A B frame with any other second byte gets
        // no answer.
        if (f[1] == 'R' && f[2] == 'R') {
            out.push_back(static_cast<std::uint8_t>(m_rwBank));
        } else if (f[1] == 'E' && f[2] == 'S') {
            out.push_back(static_cast<std::uint8_t>(m_persistentBank));
        } else if (f[1] == 'R') {
            // The read/write bank is reduced modulo 8 but the echo is the byte as sent: 'B' 'R' 9
            // selects bank 1 and answers 9. The persistent bank is stored unreduced.
            m_rwBank = f[2] % kSimBankCount;
            out.push_back(f[2]);
        } else if (f[1] == 'S') {
            m_persistentBank = f[2];
            out.push_back(f[2]);
        }
        return;
    }
    if (f[0] == 'W') {
        // Counted only after the checksum holds; refuse-block=3 neither stores nor answers the
        // third such frame, and later ones are handled again.
        ++m_writeFrames;
        if (m_fault.kind == SimFault::RefuseBlock && m_writeFrames == m_fault.value)
            return;
        const std::size_t count = f.size() - 5;
        const std::size_t address = std::size_t{f[2]} << 8 | f[3];
        Bytes& memory = bank(m_rwBank);
        // Bytes that would pass the end of the 64 KB bank are dropped, not wrapped.
        for (std::size_t i = 0; i < count && address + i < kSimBankSize; ++i)
            memory[address + i] = f[4 + i];
        out.push_back('K');
        return;
    }
    if (f[0] == 'R') {
        const std::size_t address = std::size_t{f[2]} << 8 | f[3];
        const Bytes& memory = bank(m_rwBank);
        Bytes block(256, 0xFF);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = memory[(address + i) % kSimBankSize];
        sendBlock(std::move(block), out);
    }
}

void SimDevice::handleChip(const ChipCommand& command, std::span<const std::uint8_t> f,
                           Bytes& out) {
    // A READ with a bad checksum gets no answer; WRITE and ERASE get 'F'.
    if (!checksumHolds(f)) {
        if (command.op != ChipCommand::Read)
            out.push_back(kChipNak);
        return;
    }
    std::size_t at = command.stg.size();
    if (command.op == ChipCommand::Erase) {
        const std::size_t bank = f[at];
        // The whole bank must lie inside the chip: with 512 KB, banks 0 to 7 are erased and 8 and
        // up get 'F'.
        if (m_fault.kind == SimFault::RefuseErase || (bank + 1) * kSimBankSize > m_chip.size()) {
            out.push_back(kChipNak);
            return;
        }
        std::fill_n(m_chip.begin() + static_cast<long>(bank * kSimBankSize), kSimBankSize, 0xFF);
        out.push_back(kChipAck);
        return;
    }
    ++at; // the N byte
    // Address bytes follow in MMSB, MSB, LSB order, each only if the row uses it: with MSB and LSB
    // set, the bytes 0x12 0x34 give 0x1234.
    std::size_t address = 0;
    if (command.mmsb)
        address |= std::size_t{f[at++]} << 16;
    if (command.msb)
        address |= std::size_t{f[at++]} << 8;
    if (command.lsb)
        address |= f[at++];
    if (command.op == ChipCommand::Write) {
        // Only WRITE frames with a good checksum are counted; a write that would pass the chip end
        // is answered 'F' and stores nothing.
        ++m_writeFrames;
        if ((m_fault.kind == SimFault::RefuseBlock && m_writeFrames == m_fault.value) ||
            address + 256 > m_chip.size()) {
            out.push_back(kChipNak);
            return;
        }
        std::copy_n(f.begin() + static_cast<long>(at), 256,
                    m_chip.begin() + static_cast<long>(address));
        out.push_back(kChipAck);
        return;
    }
    // Unlike an emulator read, bytes past the chip end stay 0xFF instead of wrapping.
    Bytes block(256, 0xFF);
    for (std::size_t i = 0; i < block.size() && address + i < m_chip.size(); ++i)
        block[i] = m_chip[address + i];
    sendBlock(std::move(block), out);
}

// The checksum covers the 256 data bytes. bad-checksum adds one to it (0xFF becomes 0x00), and
// short keeps only the first kShortReplyLength of the 257 bytes, dropping the checksum.
void SimDevice::sendBlock(Bytes block, Bytes& out) const {
    std::uint8_t sum = FrameChecksum(block);
    if (m_fault.kind == SimFault::BadChecksum)
        sum = static_cast<std::uint8_t>(sum + 1);
    block.push_back(sum);
    if (m_fault.kind == SimFault::Short)
        block.resize(kShortReplyLength);
    out.insert(out.end(), block.begin(), block.end());
}

} // namespace calvane::devsim
