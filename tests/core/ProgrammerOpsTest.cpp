// Programmer operations against the simulated ZELT1 on the scripted bus: the frames on the
// wire, the chip and the device buffer afterwards, the message lines, and the rows refused
// before anything is sent.

#include "devices/ProgrammerOps.h"
#include "image/BinImage.h"
#include "util/Format.h"

#include "devsim/SimDevice.h"
#include "support/DeviceRig.h"
#include "support/FakeDevices.h"
#include "support/SyntheticBin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace calvane {
namespace {

using devsim::SimDevice;
using devsim::SimFault;
using devsim::SimKind;
using test::DeviceRig;
using Cells = std::vector<std::string>;

// Index of the scripted bus port the rig answers on; every expected message names it COM3.
constexpr int kPort = 2; // COM3

// Rows as real tables hold them; columns USE_DEVICE, DEVICE, TYPE, COMMAND, COMMAND_STG, N,
// USE_MMSB, MMSB, USE_MSB, MSB, USE_LSB, LSB, NBYTES, BUFFER_START, BUFFER_END, ACK.
Cells readRow(const std::string& mmsb, const std::string& msb, const std::string& nBytes,
              const std::string& ack = "SAVE_TO_DISK") {
    // COMMAND_STG "RD", N "FF", MMSB and MSB become the first five bytes of each read frame (see
    // readFrame). LSB is not sent, so every frame addresses a 256-byte block; 0xE000 bytes take
    // 224 frames.
    return {"YES",  "ZELT1", "RX1/RX2 EEC-V ROM READER",
            "READ", "RD",    "FF",
            "YES",  mmsb,    "YES",
            msb,    "NO",    "00",
            nBytes, "0",     "",
            ack};
}
// The first write frame is "WR", N 00, MMSB, MSB, then 256 image bytes from BUFFER_START and a
// checksum. ACK is left empty.
Cells writeRow(const std::string& mmsb, const std::string& msb, const std::string& nBytes,
               const std::string& bufferStart) {
    return {"YES", "ZELT1", "AM29F040", "WRITE", "WR",   "00",        "YES", mmsb,
            "YES", msb,     "NO",       "00",    nBytes, bufferStart, "",    ""};
}
// Only COMMAND_STG "ER" and N matter here. N lists one decimal digit per bank to erase, and every
// address and length column is off.
Cells eraseRow(const std::string& n) {
    return {"YES", "ZELT1", "AM29F040", "ERASE", "ER", n,  "NO", "",
            "NO",  "",      "NO",       "",      "",   "", "",   ""};
}
// Rows with USE_DEVICE "NO" are skipped by the operations but still count in the row numbers the
// messages use.
Cells disabled(Cells row) {
    row[kUseDeviceCol] = "NO";
    return row;
}

// The image is built from the bytes given; the path is only its name and is not read.
BinImage imageOf(const Bytes& file) {
    return BinImage::fromFileBytes(file, "/nowhere/car.bin", kByteOrderFord);
}

// A data editor window with a ZELT1 on COM3 (its stored port) holding a chip whose every byte
// tells its address; the simulator knows its frames from the window's command table. Each
// frame takes 3 ms of line time.
struct ProgrammerRig : DeviceRig {
    SimDevice programmer;
    CommandTable table;

    explicit ProgrammerRig(SimFault fault = {}) : programmer(SimKind::Zelt1, kBaud921600, fault) {
        setDevice("DevicePortZELT1", "COM3");
        // 0x80000 bytes give the simulated chip eight 64 KB banks, 0 to 7.
        programmer.chip() = test::makeFile(0x80000);
        // Every frame written to the port goes to the simulator, and its reply is what the
        // operation reads back.
        bus.port(kPort).respond = [this](std::span<const std::uint8_t> f, int baud) {
            return programmer.receive(f, baud);
        };
        // Durations in the expected messages are 3 ms per frame: 224 read frames report 672 ms,
        // and 448 write frames report 1.344 Seconds.
        bus.writeCostMs = 3;
    }
    // The whole table is handed to the simulator again after each added row, so it always knows
    // every row's frames. The loop starts at grid row 1, so the second row added is row 2 in the
    // messages.
    void add(Cells row) {
        table.grid().appendRow(std::move(row));
        std::vector<DeviceCommand> rows;
        for (int r = 1; r < table.grid().rowCount(); ++r)
            rows.push_back(table.command(r));
        programmer.setProgrammerCommands(rows);
    }
    // The frames after the identification.
    std::vector<Bytes> chipFrames() const {
        std::vector<Bytes> frames = bus.frames(kPort);
        // Only a leading "VV" frame is dropped, so a run that never identified the programmer
        // keeps all its frames.
        if (!frames.empty() && frames.front() == Bytes{'V', 'V'})
            frames.erase(frames.begin());
        return frames;
    }
    // Copies chip bytes [from, from + length); the caller keeps that range inside the chip.
    Bytes chip(std::size_t from, std::size_t length) const {
        return Bytes(programmer.chip().begin() + static_cast<long>(from),
                     programmer.chip().begin() + static_cast<long>(from + length));
    }
};

Bytes readFrame(std::uint32_t address) {
    // The casts keep address bits 16-23 and 8-15; 0x1DF00 becomes MMSB 0x01 and MSB 0xDF.
    return test::framed({'R', 'D', 0xFF, static_cast<std::uint8_t>(address >> 16),
                         static_cast<std::uint8_t>(address >> 8)});
}

// ---------------------------------------------------------------------------------------
// Read Calibration Data

// A stretch of the expected result: chip bytes from an address, or the 0xAA fill.
struct Stretch {
    std::size_t length;
    // Empty means the stretch is 0xAA fill.
    std::optional<std::size_t> chipFrom;
};

struct ReadCase {
    const char* mmsb;
    const char* msb;
    const char* nBytes;
    std::vector<Stretch> file;
    // frames counts chip frames after the identification, and lastAddress is the block the last
    // frame asks for.
    std::size_t frames;
    std::uint32_t lastAddress;
};

TEST(ProgrammerRead, BlocksSkipTheLowestEightKilobytesOfEveryBank) {
    const ReadCase cases[] = {
        // 0x2000-0xFFFF into positions 0-0xDFFF: no gap.
        {"00", "20", "E000", {{0xE000, 0x2000}}, 224, 0xFF00},
        // From 0: the first 8 KB are 0xAA, chip 0x2000 lands at 0x2000.
        {"00", "00", "10000", {{0x2000, std::nullopt}, {0xE000, 0x2000}}, 224, 0xFF00},
        // Across a bank: 0xAA at 0xE000-0xFFFF, chip 0x12000-0x1DFFF, never 0x1E000 and up.
        {"00",
         "20",
         "1C000",
         {{0xE000, 0x2000}, {0x2000, std::nullopt}, {0xC000, 0x12000}},
         224 + 192,
         0x1DF00},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string("start ") + c.mmsb + c.msb + "00, NBYTES " + c.nBytes);
        ProgrammerRig rig;
        rig.add(readRow(c.mmsb, c.msb, c.nBytes));
        BinImage image = imageOf(test::twoBankSlotFile());
        const Bytes before = image.working();
        // The chooser returns "chip.BIN", but the outcome, the file on disk and the message all
        // expect "chip.bin".
        const std::filesystem::path asked = rig.folder / "chip.BIN";

        const ChipReadOutcome outcome = ReadCalibrationData(
            rig.context, rig.window, rig.table, image, [&] { return std::optional(asked); });
        ASSERT_TRUE(outcome.status.ok()) << outcome.status.message();

        Bytes want;
        for (const Stretch& s : c.file) {
            if (s.chipFrom)
                want.insert(want.end(), rig.programmer.chip().begin() + *s.chipFrom,
                            rig.programmer.chip().begin() + *s.chipFrom + s.length);
            else
                want.insert(want.end(), s.length, 0xAA);
        }
        const std::filesystem::path saved = rig.folder / "chip.bin";
        EXPECT_EQ(outcome.target, ChipReadTarget::File);
        EXPECT_EQ(outcome.file, saved);
        const Result<Bytes> file = readFileBytes(saved);
        ASSERT_TRUE(file.ok()) << file.message();
        EXPECT_TRUE(*file == want);
        const Bytes& buffer = rig.window.programmer.deviceBuffer;
        // The device buffer keeps its full 0x80000 size whatever NBYTES is, with the read bytes at
        // its start.
        ASSERT_EQ(buffer.size(), 0x80000u);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), buffer.begin()));

        const std::vector<Bytes> frames = rig.chipFrames();
        EXPECT_EQ(frames.size(), c.frames);
        EXPECT_EQ(frames.front(), readFrame(0x2000));
        EXPECT_EQ(frames.back(), readFrame(c.lastAddress));
        EXPECT_EQ(rig.sink.status, "100% Complete.");
        // Saving to disk leaves the editor image untouched.
        EXPECT_EQ(image.working(), before);
        const std::vector<std::string> lines = rig.sink.texts();
        ASSERT_EQ(lines.size(), 3u);
        // NBYTES is hexadecimal in the row and decimal in the message; E000 is reported as 57344
        // bytes.
        EXPECT_EQ(lines[0], std::string("Reading ") +
                                std::to_string(std::stoul(c.nBytes, nullptr, 16)) +
                                " Bytes from RX1/RX2 EEC-V ROM READER...");
        EXPECT_EQ(lines[1], "Read Completed in " + DurationText(3 * std::int64_t(c.frames)));
        EXPECT_EQ(lines[2], "Saved As: chip.bin");
    }
}

TEST(ProgrammerRead, SaveToEditorReplacesTheImageLengthOfWorkingBytes) {
    ProgrammerRig rig;
    // The disabled row comes first, so row 2 with SAVE_TO_EDITOR is the one that runs.
    rig.add(disabled(readRow("00", "20", "E000")));
    rig.add(readRow("00", "20", "1C000", "SAVE_TO_EDITOR"));
    BinImage image = imageOf(test::twoBankSlotFile());
    ASSERT_EQ(image.imageLength(), 0x1C000u);
    // Working bytes past the image length, kept to show the read replaces only imageLength bytes.
    const Bytes slack(image.working().begin() + 0x1C000, image.working().end());

    const ChipReadOutcome outcome =
        ReadCalibrationData(rig.context, rig.window, rig.table, image, nullptr);
    ASSERT_TRUE(outcome.status.ok()) << outcome.status.message();
    EXPECT_EQ(outcome.target, ChipReadTarget::Editor);
    const Bytes& buffer = rig.window.programmer.deviceBuffer;
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 0x1C000, image.working().begin()));
    // The editor's first bytes are chip bytes from 0x2000 on, since reading starts at the row's
    // start address.
    EXPECT_TRUE(std::equal(image.working().begin(), image.working().begin() + 0xE000,
                           rig.programmer.chip().begin() + 0x2000));
    EXPECT_EQ(Bytes(image.working().begin() + 0x1C000, image.working().end()), slack);
    EXPECT_EQ(rig.sink.texts().back(), "Your editor now contains the device buffer");
    EXPECT_TRUE(rig.window.programmer.Zelt1Connected);
}

TEST(ProgrammerRead, CancelledOrUnwritableFileKeepsTheDeviceBuffer) {
    {
        ProgrammerRig rig;
        rig.add(readRow("00", "20", "E000"));
        BinImage image = imageOf(test::twoBankSlotFile());
        const ChipReadOutcome outcome = ReadCalibrationData(rig.context, rig.window, rig.table,
                                                            image, [] { return std::nullopt; });
        EXPECT_TRUE(outcome.status.ok());
        EXPECT_EQ(outcome.target, ChipReadTarget::None);
        EXPECT_EQ(rig.sink.texts().size(), 2u);
        // Without a file the read still fills the device buffer; its first byte is chip 0x2000.
        EXPECT_EQ(rig.window.programmer.deviceBuffer[0], rig.programmer.chip()[0x2000]);
    }
    {
        ProgrammerRig rig;
        rig.add(readRow("00", "20", "E000"));
        BinImage image = imageOf(test::twoBankSlotFile());
        // A folder that does not exist makes saving fail, and that failure is reported with the
        // in-use message.
        const std::filesystem::path nowhere = rig.folder / "no such folder" / "chip.bin";
        const ChipReadOutcome outcome = ReadCalibrationData(
            rig.context, rig.window, rig.table, image, [&] { return std::optional(nowhere); });
        EXPECT_EQ(outcome.status.message(), "File in use by another program.  Please try again.");
        EXPECT_EQ(rig.sink.texts().back(), outcome.status.message());
        EXPECT_EQ(outcome.target, ChipReadTarget::None);
    }
}

struct FaultCase {
    SimFault fault;
    const char* name;
};

TEST(ProgrammerRead, ABadBlockStopsTheReadAndLeavesTheImage) {
    // Each fault spoils the reply to the first block, so only one chip frame is sent. The message
    // names that bank as the six-digit address 002000.
    const FaultCase cases[] = {{{SimFault::BadChecksum, 0}, "bad checksum"},
                               {{SimFault::Short, 0}, "short reply"},
                               {{SimFault::Silent, 0}, "no reply"}};
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgrammerRig rig(c.fault);
        rig.add(readRow("00", "20", "1C000", "SAVE_TO_EDITOR"));
        BinImage image = imageOf(test::twoBankSlotFile());
        const Bytes before = image.working();
        const ChipReadOutcome outcome =
            ReadCalibrationData(rig.context, rig.window, rig.table, image, nullptr);
        EXPECT_EQ(outcome.status.message(),
                  "Unable to Read Bank: 002000 on COM3. Please Try again.");
        EXPECT_EQ(rig.sink.texts().back(), outcome.status.message());
        EXPECT_EQ(rig.chipFrames().size(), 1u);
        // A failed read leaves the editor image as it was, though the row is SAVE_TO_EDITOR.
        EXPECT_EQ(image.working(), before);
    }
}

TEST(ProgrammerRead, ALostProgrammerStopsAtOnce) {
    ProgrammerRig rig;
    rig.add(readRow("00", "20", "1C000", "SAVE_TO_EDITOR"));
    // The port vanishes after six writes, so only five block frames follow the identification
    // before the loss ends the read.
    rig.bus.port(kPort).goneAfterWrites = 1 + 5; // the identification and five blocks
    rig.bus.port(kPort).device = "/dev/ttyUSB2";
    BinImage image = imageOf(test::twoBankSlotFile());
    const Bytes before = image.working();
    const ChipReadOutcome outcome =
        ReadCalibrationData(rig.context, rig.window, rig.table, image, nullptr);
    EXPECT_EQ(outcome.status.message(),
              "Lost the programmer on COM3 (/dev/ttyUSB2): the operation was stopped.");
    EXPECT_EQ(rig.sink.texts().back(), outcome.status.message());
    EXPECT_EQ(rig.chipFrames().size(), 6u);
    EXPECT_FALSE(rig.window.programmer.Zelt1Connected);
    EXPECT_FALSE(rig.window.programmer.isOpen());
    EXPECT_EQ(image.working(), before);
}

// ---------------------------------------------------------------------------------------
// Write Calibration Data

TEST(ProgrammerWrite, ImageGoesToTheChipContiguouslyAcrossBanksAndIsVerified) {
    ProgrammerRig rig;
    // NBYTES 0x1E000 spans chip 0x2000-0x1FFFF, but 0x10000-0x11FFF is skipped. The image is taken
    // contiguously: 0xE000 bytes go to each bank, 0x1C000 in all, in 448 frames.
    rig.add(writeRow("00", "20", "1E000", "0"));
    // This READ row is the second row, so the verify message names row 2, yet the read-back
    // follows the write's range and ends at 0x1FF00 rather than after the row's 0xE000 bytes.
    rig.add(readRow("00", "20", "E000"));
    const BinImage image = imageOf(test::twoBankSlotFile());
    const Bytes untouched = rig.programmer.chip();

    const Status status = WriteCalibrationData(rig.context, rig.window, rig.table, image);
    ASSERT_TRUE(status.ok()) << status.message();

    const Bytes& img = image.working();
    EXPECT_EQ(rig.chip(0x2000, 0xE000), Bytes(img.begin(), img.begin() + 0xE000));
    EXPECT_EQ(rig.chip(0x12000, 0xE000), Bytes(img.begin() + 0xE000, img.begin() + 0x1C000));
    // The skipped low 8 KB of bank 1 and everything from 0x20000 up keep their old bytes.
    EXPECT_EQ(rig.chip(0x10000, 0x2000),
              Bytes(untouched.begin() + 0x10000, untouched.begin() + 0x12000));
    EXPECT_EQ(rig.chip(0x20000, 0x60000), Bytes(untouched.begin() + 0x20000, untouched.end()));

    // The first frame, byte by byte: "WR", N, MMSB, MSB, 256 image bytes, checksum.
    Bytes first = {'W', 'R', 0x00, 0x00, 0x20};
    first.insert(first.end(), img.begin(), img.begin() + 256);
    unsigned sum = 0;
    for (std::uint8_t b : first)
        sum += b;
    // The checksum is the low byte of the sum of every earlier byte of the frame, command letters
    // included.
    first.push_back(static_cast<std::uint8_t>(sum));
    const std::vector<Bytes> frames = rig.chipFrames();
    ASSERT_EQ(frames.size(), 448u + 448u); // the write, then the read-back
    EXPECT_EQ(frames.front(), first);
    EXPECT_EQ(frames[448], readFrame(0x2000));
    EXPECT_EQ(frames.back(), readFrame(0x1FF00));

    EXPECT_EQ(rig.sink.texts(), (std::vector<std::string>{
                                    "Writing 122880 Bytes to 02000 AM29F040...",
                                    "Write Completed in 1.344 Seconds",
                                    "Verifying the write with row 2 of the command table...",
                                    "Verify OK: the chip holds the image",
                                }));
    EXPECT_EQ(rig.sink.status, "100% Complete.");
}

TEST(ProgrammerWrite, WithoutAReadRowTheWriteIsNotVerified) {
    ProgrammerRig rig;
    rig.add(writeRow("00", "20", "E000", "0"));
    const BinImage image = imageOf(test::twoBankSlotFile());
    const Status status = WriteCalibrationData(rig.context, rig.window, rig.table, image);
    ASSERT_TRUE(status.ok()) << status.message();
    // Only the 224 write frames are sent: with no READ row there is no read-back.
    EXPECT_EQ(rig.chipFrames().size(), 224u);
    EXPECT_EQ(rig.sink.texts().back(),
              "The command table has no usable READ row: the write was not verified.");
}

TEST(ProgrammerWrite, ReadBackThroughAnotherLayoutReportsTheFirstDifference) {
    ProgrammerRig rig;
    rig.add(writeRow("00", "20", "1E000", "0"));
    // This READ row sends no MMSB, so reading back bank 1 reads bank 0.
    Cells noHighByte = readRow("00", "20", "E000");
    noHighByte[kUseMmsbCol] = "NO";
    rig.add(noHighByte);
    const BinImage image = imageOf(test::twoBankSlotFile());
    const Bytes& img = image.working();
    // The two bytes must differ, or the read-back of 0x12000 would pass and the expected failure
    // would not happen.
    ASSERT_NE(img[0], img[0xE000]);

    const Status status = WriteCalibrationData(rig.context, rig.window, rig.table, image);
    EXPECT_EQ(status.message(),
              strprintf("Verify failed on COM3 at chip address 012000: the chip holds %02X, the "
                        "image has %02X",
                        img[0], img[0xE000]));
    EXPECT_EQ(rig.sink.texts().back(), status.message());
}

TEST(ProgrammerWrite, ARefusedBlockEndsTheRowAndTheNextRowDoesNotRun) {
    // The refusal comes on the third block frame, 0x2000 + 2 x 0x100 = 0x2200, which is the
    // address the message names.
    ProgrammerRig rig({SimFault::RefuseBlock, 3});
    rig.add(writeRow("00", "20", "E000", "0"));
    rig.add(writeRow("01", "20", "E000", "E000"));
    const BinImage image = imageOf(test::twoBankSlotFile());
    const Bytes untouched = rig.programmer.chip();

    const Status status = WriteCalibrationData(rig.context, rig.window, rig.table, image);
    EXPECT_EQ(status.message(), "Failed to Write Address 002200 on COM3. Please Try again.");
    EXPECT_EQ(rig.sink.texts(), (std::vector<std::string>{
                                    "Writing 57344 Bytes to 02000 AM29F040...",
                                    "Return Code=F",
                                    "Failed to Write Address 002200 on COM3. Please Try again.",
                                }));
    EXPECT_EQ(rig.chipFrames().size(), 3u);
    // The second row, with MMSB 01, never runs, so bank 1 from 0x12000 keeps its old bytes.
    EXPECT_EQ(rig.chip(0x12000, 0xE000),
              Bytes(untouched.begin() + 0x12000, untouched.begin() + 0x20000));
}

// ---------------------------------------------------------------------------------------
// Erase Chip

TEST(ProgrammerErase, OneFramePerDigitReportedByPosition) {
    ProgrammerRig rig;
    // Ten banks of zeros, so any erased bank shows as 0xFF.
    rig.programmer.chip().assign(0xA0000, 0x00); // ten banks
    rig.add(eraseRow("0189"));

    const Status status = EraseChipBanks(rig.context, rig.window, rig.table);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(rig.chipFrames(),
              (std::vector<Bytes>{test::framed({'E', 'R', 0}), test::framed({'E', 'R', 1}),
                                  test::framed({'E', 'R', 8}), test::framed({'E', 'R', 9})}));
    for (int bank = 0; bank < 10; ++bank) {
        const bool erased = bank == 0 || bank == 1 || bank == 8 || bank == 9;
        EXPECT_EQ(rig.chip(bank * 0x10000, 0x10000), Bytes(0x10000, erased ? 0xFF : 0x00))
            << "bank " << bank;
    }
    // Progress lines count banks by their place in N (0 to 3), not by the bank digit, at 3 ms per
    // frame and 12 ms in all.
    EXPECT_EQ(rig.sink.texts(), (std::vector<std::string>{
                                    "Erasing 4 Banks from AM29F040...",
                                    "Bank 0 Erased in 3 Milliseconds",
                                    "Bank 1 Erased in 3 Milliseconds",
                                    "Bank 2 Erased in 3 Milliseconds",
                                    "Bank 3 Erased in 3 Milliseconds",
                                    "Erase Execution Time was 12 Milliseconds",
                                }));
    EXPECT_EQ(rig.sink.status, "100% Complete.");
}

TEST(ProgrammerErase, ABankOutsideTheChipFailsByItsPosition) {
    ProgrammerRig rig; // 512 KB: banks 0 to 7
    rig.add(eraseRow("0189"));
    const Status status = EraseChipBanks(rig.context, rig.window, rig.table);
    // The third digit, 8, is outside the 512 KB chip. Its frame is sent and fails, and the message
    // names position 2. Two of four banks were done, hence 50%.
    EXPECT_EQ(status.message(), "Unable to Erase Bank: 2 on COM3. Please Try again.");
    EXPECT_EQ(rig.chipFrames().size(), 3u);
    EXPECT_EQ(rig.sink.status, "50% Complete.");
}

TEST(ProgrammerErase, ARefusedEraseStopsAtTheFirstBankAndErasesNothing) {
    ProgrammerRig rig({SimFault::RefuseErase, 0});
    rig.bus.port(kPort).device = "/dev/ttyUSB2";
    rig.programmer.chip().assign(0x80000, 0x00);
    rig.add(eraseRow("01"));
    const Status status = EraseChipBanks(rig.context, rig.window, rig.table);
    EXPECT_EQ(status.message(),
              "Unable to Erase Bank: 0 on COM3 (/dev/ttyUSB2). Please Try again.");
    EXPECT_EQ(rig.sink.texts().back(), status.message());
    EXPECT_EQ(rig.chipFrames().size(), 1u);
    // No byte reads 0xFF, so the refused first erase changed nothing and no later bank was tried.
    EXPECT_EQ(std::count(rig.programmer.chip().begin(), rig.programmer.chip().end(), 0xFF), 0);
}

// ---------------------------------------------------------------------------------------
// What every operation refuses before anything goes on the wire

enum class Op { Read, Write, Erase };

Status run(ProgrammerRig& rig, Op op) {
    // Each call gets a fresh image. Reads pass no chooser, so only the status is looked at.
    BinImage image = imageOf(test::twoBankSlotFile());
    switch (op) {
    case Op::Read:
        return ReadCalibrationData(rig.context, rig.window, rig.table, image, nullptr).status;
    case Op::Write:
        return WriteCalibrationData(rig.context, rig.window, rig.table, image);
    case Op::Erase:
        return EraseChipBanks(rig.context, rig.window, rig.table);
    }
    // Reached only for a value outside the three enumerators.
    return Status::failure("no such operation");
}

Cells with(Cells row, int column, const std::string& text) {
    row[static_cast<std::size_t>(column)] = text;
    return row;
}

struct RefusalCase {
    Op op;
    // The disabled row above this one makes it row 2 in the messages.
    Cells row; // goes to row 2, below a disabled row
    const char* message;
};

TEST(ProgrammerRefusals, RowsThatCannotWorkAreNamedAndNothingIsSent) {
    const RefusalCase cases[] = {
        {Op::Read, readRow("00", "20", "90000"),
         "Row 2 of the command table reads past the end of the device buffer (80000 bytes): "
         "start address 2000, NBYTES 90000."},
        // 0x80000 bytes from 0x1000 would put the last jump's block past the buffer.
        {Op::Read, readRow("00", "10", "80000"),
         "Row 2 of the command table reads past the end of the device buffer (80000 bytes): "
         "start address 1000, NBYTES 80000."},
        {Op::Read, readRow("00", "2O", "E000"),
         "Row 2 of the command table has no valid hexadecimal number in MSB."},
        {Op::Read, with(readRow("00", "20", "E000"), kNCol, ""),
         "Row 2 of the command table has no valid hexadecimal number in N."},
        {Op::Read, readRow("00", "20", "E000h"),
         "Row 2 of the command table has no valid hexadecimal number in NBYTES."},
        {Op::Read, with(readRow("00", "20", "E000"), kCommandStgCol, std::string(501, 'R')),
         "Row 2 of the command table has a COMMAND_STG of 501 characters: READ frames take at "
         "most 500."},
        {Op::Write, writeRow("00", "20", "1E000", "10000"),
         "Row 2 of the command table writes past the end of the image (1C000 bytes): "
         "BUFFER_START 10000, NBYTES 1E000."},
        {Op::Write, writeRow("00", "20", "20000", "0"),
         "Row 2 of the command table writes past the end of the image (1C000 bytes): "
         "BUFFER_START 0, NBYTES 20000."},
        {Op::Write, writeRow("--", "20", "E000", "0"),
         "Row 2 of the command table has no valid hexadecimal number in MMSB."},
        {Op::Write, writeRow("00", "20", "E000", "start"),
         "Row 2 of the command table has no valid hexadecimal number in BUFFER_START."},
        {Op::Erase, eraseRow("01a9"),
         "Row 2 of the command table has N \"01a9\": an ERASE row needs one decimal digit per "
         "bank."},
        {Op::Erase, eraseRow(""),
         "Row 2 of the command table has N \"\": an ERASE row needs one decimal digit per bank."},
        {Op::Erase, with(eraseRow("0"), kCommandStgCol, "ERASE-SECTOR-ALL"),
         nullptr}, // 16 characters are allowed
        {Op::Erase, with(eraseRow("0"), kCommandStgCol, "ERASE-SECTOR-ALL!"),
         "Row 2 of the command table has a COMMAND_STG of 17 characters: ERASE frames take "
         "at most 16."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "allowed");
        ProgrammerRig rig;
        rig.add(disabled(readRow("00", "20", "E000")));
        rig.add(c.row);
        const Status status = run(rig, c.op);
        if (!c.message) {
            EXPECT_TRUE(status.ok()) << status.message();
            continue;
        }
        EXPECT_EQ(status.message(), c.message);
        // A refused row shows only its own message and leaves the bus without events, not even the
        // identification.
        EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(rig.bus.events().empty());
    }
}

TEST(ProgrammerRefusals, AWriteIsRefusedWhenItsReadBackRowCannotWork) {
    ProgrammerRig rig;
    rig.add(writeRow("00", "20", "E000", "0"));
    // The write row is valid, but its verify row has N "all". The write is refused before anything
    // is sent, and the message names the READ row.
    rig.add(with(readRow("00", "20", "E000"), kNCol, "all"));
    const Status status = run(rig, Op::Write);
    EXPECT_EQ(status.message(), "Row 2 of the command table has no valid hexadecimal number in N.");
    EXPECT_TRUE(rig.bus.events().empty());
}

TEST(ProgrammerRefusals, NoUsableRowSaysWhichCommandIsMissing) {
    const std::pair<Op, const char*> cases[] = {
        {Op::Read, "READ"}, {Op::Write, "WRITE"}, {Op::Erase, "ERASE"}};
    for (const auto& [op, command] : cases) {
        ProgrammerRig rig;
        // Only disabled rows and rows of the other commands.
        rig.add(disabled(readRow("00", "20", "E000")));
        rig.add(disabled(writeRow("00", "20", "E000", "0")));
        rig.add(disabled(eraseRow("01")));
        // For a read or write the one enabled row is an ERASE row. For an erase every row is
        // disabled, so an ERASE row that is turned off counts as missing.
        if (op != Op::Erase)
            rig.add(eraseRow("01"));
        const Status status = run(rig, op);
        const std::string want = std::string("The command table has no usable ") + command +
                                 " row (USE_DEVICE \"YES\", COMMAND \"" + command +
                                 "\"): nothing was sent.";
        EXPECT_EQ(status.message(), want);
        EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{want});
        EXPECT_TRUE(rig.bus.events().empty());
    }
}

TEST(ProgrammerRefusals, NoProgrammerAnywhere) {
    for (Op op : {Op::Read, Op::Write, Op::Erase}) {
        ProgrammerRig rig;
        // The port opens but nothing answers, so identification fails and the programmer is left
        // closed.
        rig.bus.port(kPort).respond = nullptr; // a port, but nothing answers on it
        rig.add(readRow("00", "20", "E000"));
        rig.add(writeRow("00", "20", "E000", "0"));
        rig.add(eraseRow("01"));
        const Status status = run(rig, op);
        EXPECT_EQ(status.message(), "ZELT1 Device Not Found.  Check connections.");
        EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{status.message()});
        EXPECT_FALSE(rig.window.programmer.isOpen());

        // Held by another program: the port is named rather than the device missed.
        ProgrammerRig held;
        // A busy port is reported by its name and device path instead of as a missing device,
        // again as the only line.
        held.bus.port(kPort).busy = true;
        held.bus.port(kPort).device = "/dev/ttyUSB2";
        held.add(readRow("00", "20", "E000"));
        held.add(writeRow("00", "20", "E000", "0"));
        held.add(eraseRow("01"));
        EXPECT_EQ(run(held, op).message(), "COM3 (/dev/ttyUSB2) is in use by another program");
        EXPECT_EQ(held.sink.texts().size(), 1u);
    }
}

TEST(ProgrammerChannel, AnOperationTakesTheProgrammerFromOtherWindows) {
    ProgrammerRig rig;
    rig.add(eraseRow("0"));
    DeviceChannels other;
    // A second window registered in the same directory, whose programmer the next operation must
    // take over.
    rig.directory.add(other);
    ASSERT_TRUE(EraseChipBanks(rig.context, other, rig.table).ok());
    ASSERT_TRUE(other.programmer.Zelt1Connected);

    ASSERT_TRUE(EraseChipBanks(rig.context, rig.window, rig.table).ok());
    // Running in rig.window closes the other window's programmer and connects this one's.
    EXPECT_FALSE(other.programmer.isOpen());
    EXPECT_TRUE(rig.window.programmer.Zelt1Connected);
    // The erase frame costs 3 ms of line time, so the recorded end time is later than the start.
    EXPECT_GT(rig.window.programmer.lastEndMs, rig.window.programmer.lastStartMs);
}

} // namespace
} // namespace calvane
