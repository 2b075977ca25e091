// The simulated device's side of the protocol, in-process: what the simulator program says
// on its pseudo-terminal.

#include "devsim/SimDevice.h"

#include "../core/support/TempDir.h"
#include "support/SimProcess.h"

#include "devices/EmulatorFrames.h"
#include "devices/ProgrammerOps.h"
#include "image/BinImage.h"
#include "posix/PosixSerialLink.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace calvane::devsim {
namespace {

// Joins the parts end to end in the order given, so several frames can be sent to the device as
// one unbroken byte stream.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A session of the host: identify, select bank 4, write two blocks, read one back, query.
Bytes session() {
    // The same 256-byte pattern is built again in expectedReplies, and the read-back only matches
    // if both stay the same. Each byte is i * 7 cut to 8 bits, so byte 40 is 280 & 0xFF = 24.
    Bytes block(256);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);
    // The order of these frames fixes the order of the answers that expectedReplies lists one
    // after another.
    return join({{'V', 'V'},
                 selectRwBankFrame(4),
                 writeFrame(0x2000, block),
                 writeFrame(0x2100, std::vector<std::uint8_t>{0xAB, 0xCD}),
                 readBlockFrame(0x2000),
                 queryRwBankFrame(),
                 queryPersistentBankFrame()});
}

Bytes expectedReplies() {
    Bytes block(256);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);
    // First the three-byte answer to "VV", then one byte answering the bank selection, then one
    // 'K' for each of the two writes.
    Bytes reply = {kCodeVarno2, 1, 'A', 4, 'K', 'K'};
    reply.insert(reply.end(), block.begin(), block.end());
    // The block read answers with 257 bytes: the 256 data bytes and then their FrameChecksum.
    reply.push_back(FrameChecksum(block));
    reply.push_back(4); // read/write bank
    reply.push_back(0); // persistent bank
    return reply;
}

// Each split must give the same replies and memory. The device therefore has to keep a partial
// frame between receive calls and finish it when the rest arrives, even when a chunk ends in the
// middle of a frame.
TEST(SimDevice, AnswersTheSameHoweverTheBytesAreSplit) {
    const Bytes wire = session();
    for (std::size_t chunk :
         {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{260}, wire.size()}) {
        // A new device for each chunk size, so the bank and memory left by one split cannot hide a
        // fault in the next.
        SimDevice device(SimKind::Varno2);
        Bytes replies;
        for (std::size_t at = 0; at < wire.size(); at += chunk) {
            // The last chunk may be shorter. For example, with chunks of 7 and 3 bytes left, n is
            // 3.
            const std::size_t n = std::min(chunk, wire.size() - at);
            const Bytes r = device.receive(std::span(wire).subspan(at, n), kBaud921600);
            replies.insert(replies.end(), r.begin(), r.end());
        }
        EXPECT_EQ(replies, expectedReplies()) << "chunks of " << chunk;
        // The two-byte write at 0x2100 lands in bank 4 because the bank selection comes before it
        // on the wire. 0x2102, which was never written, keeps the erased value.
        EXPECT_EQ(device.bank(4)[0x2100], 0xAB);
        EXPECT_EQ(device.bank(4)[0x2101], 0xCD);
        EXPECT_EQ(device.bank(4)[0x2102], 0xFF) << "memory starts erased";
    }
}

// Flipping the low bit of the trailing checksum byte gets no answer, and the read/write bank stays
// at its starting 0.
TEST(SimDevice, FramesWithAWrongChecksumAreIgnored) {
    SimDevice device(SimKind::Varno);
    Bytes frame = selectRwBankFrame(6);
    frame.back() ^= 1;
    EXPECT_TRUE(device.receive(frame, kBaud921600).empty());
    EXPECT_EQ(device.rwBank(), 0);
}

// A device started at 115200 ignores bytes sent at 921600. After it answers the 'S',0,'S' frame
// with 0x00, it moves to 921600 and from then on ignores 115200.
TEST(SimDevice, HearsOnlyItsOwnSpeedUntilTheSwitch) {
    SimDevice device(SimKind::Varno, kBaud115200);
    const Bytes vv = {'V', 'V'};
    EXPECT_TRUE(device.receive(vv, kBaud921600).empty());
    EXPECT_EQ(device.receive(vv, kBaud115200), (Bytes{kCodeVarno, 3, 'B'}));
    EXPECT_EQ(device.receive(Bytes{'S', 0, 'S'}, kBaud115200), Bytes{0x00});
    EXPECT_EQ(device.speed(), kBaud921600);
    EXPECT_TRUE(device.receive(vv, kBaud115200).empty());
    EXPECT_EQ(device.receive(vv, kBaud921600).size(), 3u);
}

// An emulator query sent to a programmer gets no reply, so the only bytes back are the three
// answering "VV", and the first of them is the device's code.
TEST(SimDevice, ProgrammersIdentifyAndIgnoreEmulatorFrames) {
    for (const auto& [kind, code] :
         {std::pair{SimKind::Zelt1, kCodeZelt1}, std::pair{SimKind::Trel1, kCodeTrel1}}) {
        SimDevice device(kind);
        const Bytes replies = device.receive(join({queryRwBankFrame(), {'V', 'V'}}), kBaud921600);
        ASSERT_EQ(replies.size(), 3u);
        EXPECT_EQ(replies[0], code);
    }
}

// With "silent" only "VV" is answered, so 3 bytes come back for the whole stream. "short" cuts the
// read reply to kShortReplyLength. "bad-checksum" keeps all 257 bytes but with a wrong last byte.
TEST(SimDevice, Faults) {
    const Bytes block(256, 0x5A);
    const Bytes write = writeFrame(0x2000, block);
    const Bytes read = readBlockFrame(0x2000);
    {
        SimDevice device(SimKind::Varno2, kBaud921600, *parseFault("silent"));
        EXPECT_EQ(
            device.receive(join({{'V', 'V'}, write, read, queryRwBankFrame()}), kBaud921600).size(),
            3u);
    }
    {
        SimDevice device(SimKind::Varno2, kBaud921600, *parseFault("short"));
        EXPECT_EQ(device.receive(read, kBaud921600).size(), kShortReplyLength);
    }
    {
        SimDevice device(SimKind::Varno2, kBaud921600, *parseFault("bad-checksum"));
        const Bytes reply = device.receive(read, kBaud921600);
        ASSERT_EQ(reply.size(), 257u);
        EXPECT_NE(FrameChecksum(std::span(reply).first(256)), reply[256]);
    }
    {
        SimDevice device(SimKind::Varno2, kBaud921600, *parseFault("refuse-block=2"));
        // The second write gets no 'K'. writeFrames still counts all three, so a refused block is
        // received but not acknowledged.
        EXPECT_EQ(device.receive(join({write, write, write}), kBaud921600), (Bytes{'K', 'K'}));
        EXPECT_EQ(device.writeFrames(), 3);
    }
    {
        // The frame that crosses the limit gets no answer: the device is gone.
        SimDevice device(SimKind::Varno2, kBaud921600, *parseFault("die-after=6"));
        // "VV" is 2 received bytes, which is under the limit of 6. The query frame then takes the
        // count past 6, so it goes unanswered and the device reports itself dead.
        EXPECT_EQ(device.receive(Bytes{'V', 'V'}, kBaud921600).size(), 3u);
        EXPECT_TRUE(device.receive(queryRwBankFrame(), kBaud921600).empty());
        EXPECT_TRUE(device.dead());
    }
}

// Empty and unknown names are refused, as are a missing or non-numeric value, a zero block number,
// and a value on a fault that takes none. A good value is returned in value.
TEST(SimDevice, ParsesOnlyKnownFaults) {
    for (const char* bad : {"", "loud", "die-after=", "die-after=x", "refuse-block=0", "short=1"})
        EXPECT_FALSE(parseFault(bad)) << bad;
    EXPECT_EQ(parseFault("die-after=300")->value, 300);
}

// ---------------------------------------------------------------------------------------
// The programmer

using Cells = std::vector<std::string>;

// clang-format off
// USE_DEVICE, DEVICE, TYPE, COMMAND, COMMAND_STG, N, USE_MMSB, MMSB, USE_MSB, MSB, USE_LSB, LSB,
// NBYTES, BUFFER_START, BUFFER_END, ACK
const Cells kReadRow = {"YES", "ZELT1", "RX1/RX2 EEC-V ROM READER", "READ", "RD", "FF", "YES", "00", "YES", "20", "NO", "00", "1C000", "0", "", "SAVE_TO_DISK"};
// Each row decides a frame layout: the command string, then the N byte, then MMSB and MSB, with no
// LSB. chipWrite and chipRead below build the WR and RD frames in this layout by hand.
const Cells kWriteRow = {"YES", "ZELT1", "AM29F040", "WRITE", "WR", "00", "YES", "00", "YES", "20", "NO", "00", "1E000", "0", "", ""};
const Cells kEraseRow = {"YES", "ZELT1", "AM29F040", "ERASE", "ER", "1", "NO", "", "NO", "", "NO", "", "", "", "", ""};
// Disabled: were it taken, "RD" frames would carry an LSB too.
const Cells kOtherReadRow = {"NO", "ZELT1", "AM29F040", "READ", "RD", "FF", "YES", "00", "YES", "20", "YES", "00", "E000", "0", "", ""};
// clang-format on

CommandTable tableOf(const std::vector<Cells>& rows) {
    // Each row of cells is appended to the table's grid in the order given.
    CommandTable table;
    for (const Cells& row : rows)
        table.grid().appendRow(row);
    return table;
}

std::vector<DeviceCommand> commandsOf(const std::vector<Cells>& rows) {
    const CommandTable table = tableOf(rows);
    std::vector<DeviceCommand> commands;
    // Row 0 of the grid is passed over. Each later row becomes one DeviceCommand, in the order of
    // the table.
    for (int r = 1; r < table.grid().rowCount(); ++r)
        commands.push_back(table.command(r));
    return commands;
}

// A ZELT1 set up with all four rows, the disabled one included, and with no fault unless one is
// passed.
SimDevice programmer(SimFault fault = {}) {
    SimDevice device(SimKind::Zelt1, kBaud921600, fault);
    device.setProgrammerCommands(commandsOf({kReadRow, kWriteRow, kEraseRow, kOtherReadRow}));
    return device;
}

// The checksum covers every byte before it, the command letters included.
Bytes withChecksum(Bytes frame) {
    frame.push_back(FrameChecksum(frame));
    return frame;
}

// The chip address is MMSB * 0x10000 + MSB * 0x100. For example, 0x01 and 0x23 give 0x12300.
Bytes chipWrite(std::uint8_t mmsb, std::uint8_t msb, const Bytes& data) {
    Bytes frame = {'W', 'R', 0x00, mmsb, msb};
    frame.insert(frame.end(), data.begin(), data.end());
    return withChecksum(frame);
}

Bytes chipRead(std::uint8_t mmsb, std::uint8_t msb) {
    return withChecksum({'R', 'D', 0xFF, mmsb, msb});
}

Bytes chipErase(std::uint8_t bank) {
    return withChecksum({'E', 'R', bank});
}

// Byte i is i * step + 1 cut to 8 bits. The +1 makes byte 0 equal 1, so it differs from both the
// 0x00 fill and the erased 0xFF. For example, pattern(256, 3) has 45 at byte 100.
Bytes pattern(std::size_t n, unsigned step) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * step + 1);
    return bytes;
}

TEST(SimProgrammer, TakesItsFramesFromTheCommandRowsHoweverTheBytesAreSplit) {
    const Bytes block = pattern(256, 3);
    const Bytes wire = join({{'V', 'V'},
                             chipErase(0),
                             chipWrite(0x01, 0x23, block),
                             chipRead(0x01, 0x23),
                             chipRead(0x00, 0x00)});
    // The identification, then 'O' for the erase and 'O' for the write, then two read replies of
    // 256 bytes plus a checksum each: the written block, then erased bytes from 0x0000.
    Bytes want = {kCodeZelt1, 2, 'C', 'O', 'O'};
    want.insert(want.end(), block.begin(), block.end());
    want.push_back(FrameChecksum(block));
    const Bytes erased(256, 0xFF);
    want.insert(want.end(), erased.begin(), erased.end());
    want.push_back(FrameChecksum(erased));

    for (std::size_t chunk : {std::size_t{1}, std::size_t{4}, std::size_t{263}, wire.size()}) {
        SimDevice device = programmer();
        // Filling the chip with 0x00, eight 64 KB banks, makes both the erase of bank 0 and any
        // stray write show up in memory.
        device.chip().assign(0x80000, 0x00);
        Bytes replies;
        for (std::size_t at = 0; at < wire.size(); at += chunk) {
            const std::size_t n = std::min(chunk, wire.size() - at);
            const Bytes r = device.receive(std::span(wire).subspan(at, n), kBaud921600);
            replies.insert(replies.end(), r.begin(), r.end());
        }
        EXPECT_EQ(replies, want) << "chunks of " << chunk;
        EXPECT_EQ(Bytes(device.chip().begin() + 0x12300, device.chip().begin() + 0x12400), block);
        // The block ends at 0x123FF, and bank 1 was never erased, so 0x12400 keeps the 0x00 fill.
        EXPECT_EQ(device.chip()[0x12400], 0x00);
        EXPECT_EQ(Bytes(device.chip().begin(), device.chip().begin() + 0x10000),
                  Bytes(0x10000, 0xFF));
        // Only the WR frame counts. The erase and the reads do not.
        EXPECT_EQ(device.writeFrames(), 1);
    }
}

TEST(SimProgrammer, RefusesWhatTheChipCannotTake) {
    SimDevice device = programmer();
    // With 0x20000 bytes, MMSB 0x02 addresses 0x20000, one past the end. So that write and the
    // erase of bank 2 are answered 'F', while bank 1 erases.
    device.chip().assign(0x20000, 0x00); // two banks
    Bytes broken = chipWrite(0x00, 0x20, pattern(256, 5));
    broken.back() ^= 0x01;
    EXPECT_EQ(device.receive(broken, kBaud921600), Bytes{'F'});
    EXPECT_EQ(device.chip()[0x2000], 0x00) << "a refused write stores nothing";
    EXPECT_EQ(device.receive(chipWrite(0x02, 0x00, pattern(256, 5)), kBaud921600), Bytes{'F'});
    EXPECT_EQ(device.receive(chipErase(2), kBaud921600), Bytes{'F'});
    EXPECT_EQ(device.receive(chipErase(1), kBaud921600), Bytes{'O'});
    Bytes badRead = chipRead(0x00, 0x20);
    badRead.back() ^= 0x01;
    // A read with a bad checksum gets no reply at all, unlike a refused write, which answers 'F'.
    EXPECT_TRUE(device.receive(badRead, kBaud921600).empty());
    // Past the chip a read answers erased bytes.
    const Bytes reply = device.receive(chipRead(0x02, 0x00), kBaud921600);
    ASSERT_EQ(reply.size(), 257u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 256), Bytes(256, 0xFF));
}

// "R" and "RD" both match the start of an RD frame. The longer "RD" is chosen, and of the two RD
// rows the later one, without MMSB, wins. So in 'R','D',0xFF,0x21 the 0x21 is the MSB and the read
// starts at 0x2100.
TEST(SimProgrammer, TheLastRowOfACommandStringAndTheLongestMatchDecide) {
    // "R" reads with MSB only; two "RD" rows, the later one without MMSB.
    Cells shortRead = kReadRow;
    shortRead[kCommandStgCol] = "R";
    shortRead[kUseMmsbCol] = "NO";
    Cells laterRead = kReadRow;
    laterRead[kUseMmsbCol] = "NO";
    SimDevice device(SimKind::Zelt1);
    device.setProgrammerCommands(commandsOf({shortRead, kReadRow, laterRead}));
    device.chip() = pattern(0x20000, 7);

    const Bytes rd = device.receive(withChecksum({'R', 'D', 0xFF, 0x21}), kBaud921600);
    ASSERT_EQ(rd.size(), 257u);
    EXPECT_EQ(rd[0], device.chip()[0x2100]);
    // The "R" row uses the MSB only, so 0x22 reads from 0x2200.
    const Bytes r = device.receive(withChecksum({'R', 0xFF, 0x22}), kBaud921600);
    ASSERT_EQ(r.size(), 257u);
    EXPECT_EQ(r[0], device.chip()[0x2200]);
}

TEST(SimProgrammer, FaultsOnProgrammerFrames) {
    {
        // The second write is answered 'F' while the first and third get 'O'. Its bytes are not
        // stored, so 0x2100 still reads 0xFF in the chip that programmer() gives.
        SimDevice device = programmer(*parseFault("refuse-block=2"));
        const Bytes block = pattern(256, 9);
        EXPECT_EQ(device.receive(join({chipWrite(0x00, 0x20, block), chipWrite(0x00, 0x21, block),
                                       chipWrite(0x00, 0x22, block)}),
                                 kBaud921600),
                  (Bytes{'O', 'F', 'O'}));
        EXPECT_EQ(device.chip()[0x2000], block[0]);
        EXPECT_EQ(device.chip()[0x2100], 0xFF) << "the refused block is not stored";
        EXPECT_EQ(device.chip()[0x2200], block[0]);
    }
    {
        SimDevice device = programmer(*parseFault("short"));
        EXPECT_EQ(device.receive(chipRead(0x00, 0x20), kBaud921600).size(), kShortReplyLength);
    }
    {
        SimDevice device = programmer(*parseFault("bad-checksum"));
        const Bytes reply = device.receive(chipRead(0x00, 0x20), kBaud921600);
        ASSERT_EQ(reply.size(), 257u);
        EXPECT_NE(FrameChecksum(std::span(reply).first(256)), reply[256]);
    }
    {
        // Under "silent" only "VV" is answered. The erase and the read both go without a reply.
        SimDevice device = programmer(*parseFault("silent"));
        EXPECT_EQ(
            device.receive(join({{'V', 'V'}, chipErase(0), chipRead(0x00, 0x20)}), kBaud921600)
                .size(),
            3u);
    }
}

// Message lines, for the operations run against the simulator program.
class LineSink : public DeviceMessageSink {
public:
    // The first 13 characters of each line are dropped, so checks compare the text that follows. A
    // shorter line would make substr throw std::out_of_range.
    void addLine(const std::string& line) override { lines.push_back(line.substr(13)); }
    std::vector<std::string> lines;
};

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The caller must keep from + length within the vector's size.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t length) {
    return Bytes(bytes.begin() + static_cast<long>(from),
                 bytes.begin() + static_cast<long>(from + length));
}

// Erase, write and read through the termios link against devsim started on a chip file and a
// tab-separated table; the chip is checked in the dump at exit.
TEST(SimProgrammer, OperationsAcrossAPseudoTerminal) {
    CALVANE_REQUIRE_PTY();
    test::TempDir dir;
    const std::vector<Cells> rows = {kReadRow, kWriteRow, kEraseRow, kOtherReadRow};
    std::string tsv;
    // The header row comes from commandHeaders, then one line per row. Cells are separated by tabs
    // and each line ends in "\r\n".
    for (int c = 0; c < kCommandTableColumns; ++c)
        tsv += std::string(commandHeaders()[static_cast<std::size_t>(c)]) +
               (c + 1 < kCommandTableColumns ? "\t" : "\r\n");
    for (const Cells& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            tsv += row[c] + (c + 1 < row.size() ? "\t" : "\r\n");
    writeText(dir / "table.tsv", tsv);
    // The chip file is zero-filled and shorter than the 0x20000 chip, so the dump shows which
    // bytes came from the file and which from the operations.
    writeText(dir / "chip.bin", std::string(0x11000, '\0'));

    test::SimProcess sim({"--device", "zelt1", "--chip-size", "0x20000", "--chip-file",
                          (dir / "chip.bin").string(), "--table-tsv", (dir / "table.tsv").string(),
                          "--dump", (dir / "dump").string()});
    ASSERT_TRUE(sim.started());
    ::setenv("CALVANE_PORTS", sim.path().c_str(), 1);
    MemorySettingsStore store;
    Settings settings(store, dir.path());
    settings.writeText(SettingsKey::Device, kConfigurationSection, "DevicePortZELT1", "COM1");
    PosixSerialLinkFactory links(store);
    SystemDeviceClock clock;
    LineSink sink;
    ChannelDirectory directory;
    DeviceChannels window;
    directory.add(window);
    DeviceContext context(links, settings, clock, &sink, &directory);
    const CommandTable table = tableOf(rows);
    // An image of 0x1C000 bytes fills two 0xE000 slots. Image offset 0xE000 goes to chip 0x12000,
    // which is bank 1 plus 0x2000.
    const Bytes file = pattern(0x1C000, 13);
    BinImage image = BinImage::fromFileBytes(file, dir / "car.bin", kByteOrderFord);
    ASSERT_EQ(image.imageLength(), 0x1C000u);

    const Status erased = EraseChipBanks(context, window, table);
    ASSERT_TRUE(erased.ok()) << erased.message();
    const Status written = WriteCalibrationData(context, window, table, image);
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_EQ(sink.lines.back(), "Verify OK: the chip holds the image");
    const ChipReadOutcome read = ReadCalibrationData(
        context, window, table, image, [&] { return std::optional(dir / "back.BIN"); });
    ASSERT_TRUE(read.status.ok()) << read.status.message();
    // The simulator writes its dump when it exits, so the link is closed and the process stopped
    // before the dump is read.
    window.programmer.disconnect();
    ::unsetenv("CALVANE_PORTS");
    EXPECT_EQ(sim.stop(), 0);

    const Bytes back = readBytes(dir / "back.bin");
    ASSERT_EQ(back.size(), 0x1C000u);
    EXPECT_EQ(slice(back, 0, 0xE000), slice(file, 0, 0xE000));
    // The read file keeps two 64 KB blocks. Between the first slot's 0xE000 bytes and the second
    // slot at 0x10000, the 0x2000 gap holds 0xAA.
    EXPECT_EQ(slice(back, 0xE000, 0x2000), Bytes(0x2000, 0xAA));
    EXPECT_EQ(slice(back, 0x10000, 0xC000), slice(file, 0xE000, 0xC000));

    const Bytes chip = readBytes(dir / "dump" / "chip.bin");
    ASSERT_EQ(chip.size(), 0x20000u);
    EXPECT_EQ(slice(chip, 0, 0x2000), Bytes(0x2000, 0x00)) << "from the chip file";
    EXPECT_EQ(slice(chip, 0x2000, 0xE000), slice(file, 0, 0xE000));
    // Bank 1's first 0x2000 bytes lie outside the slot, so the erase left them at 0xFF.
    EXPECT_EQ(slice(chip, 0x10000, 0x2000), Bytes(0x2000, 0xFF)) << "erased, never written";
    EXPECT_EQ(slice(chip, 0x12000, 0xE000), slice(file, 0xE000, 0xE000));
}

// A chip file of 0x2001 bytes is one byte over the 8192-byte chip, so the simulator does not start
// and exits with status 2.
TEST(SimProgrammer, ChipFileLargerThanTheChipIsRefused) {
    test::TempDir dir;
    writeText(dir / "big.bin", std::string(0x2001, '\0'));
    test::SimProcess sim(
        {"--device", "zelt1", "--chip-size", "8192", "--chip-file", (dir / "big.bin").string()});
    EXPECT_FALSE(sim.started());
    EXPECT_EQ(sim.stop(), 2);
}

} // namespace
} // namespace calvane::devsim
