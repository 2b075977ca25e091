// Emulator operations against a fake Varno on a scripted link: the exact frames on the wire,
// the message lines, and what happens when replies go missing, the device goes away or the
// read-back differs.

#include "devices/EmulatorOps.h"
#include "devices/DeviceDiscovery.h"
#include "editor/EditResult.h"
#include "image/BinImage.h"

#include "support/DeviceRig.h"
#include "support/FakeDevices.h"
#include "support/SyntheticBin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace calvane {
namespace {

using test::DeviceRig;
using test::FakeEmulator;
using test::framed;

// The bus index the fake emulator is attached to. By the same numbering, index 4 is COM5.
constexpr int kPort = 2; // COM3

BinImage imageOf(const Bytes& file) {
    return BinImage::fromFileBytes(file, "/nowhere/car.bin", kByteOrderFord);
}

// The 224 write frames of one bank, built byte by byte from the image: 'W', 0 (for 256),
// address high, address low, 256 bytes, the low byte of their sum.
std::vector<Bytes> bankFrames(const BinImage& image, std::uint32_t p) {
    // Each frame covers one 256-byte block. Address a reads image byte p + a − 0x2000, so slot
    // offset 0 lands at 0x2000, and 0x2000–0xFFFF in steps of 0x100 gives 224 frames.
    std::vector<Bytes> frames;
    for (std::uint32_t a = 0x2000; a < 0x10000; a += 0x100) {
        Bytes f = {'W', 0x00, static_cast<std::uint8_t>(a >> 8), 0x00};
        for (std::uint32_t i = 0; i < 0x100; ++i)
            f.push_back(image.working()[p + a - 0x2000 + i]);
        unsigned sum = 0;
        for (std::uint8_t b : f)
            sum += b;
        // The cast keeps only the low byte of the running sum, which is the checksum byte.
        f.push_back(static_cast<std::uint8_t>(sum));
        frames.push_back(f);
    }
    return frames;
}

// One block-read request for each of the 224 blocks from 0x2000 to 0xFF00, in ascending order.
std::vector<Bytes> readFrames() {
    std::vector<Bytes> frames;
    for (std::uint32_t a = 0x2000; a < 0x10000; a += 0x100)
        frames.push_back(framed({'R', 0x00, static_cast<std::uint8_t>(a >> 8), 0x00}));
    return frames;
}

void append(std::vector<Bytes>& to, const std::vector<Bytes>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The bytes a bank of the fake emulator holds at 0x2000..0xFFFF.
Bytes heldBank(const FakeEmulator& emulator, int bank) {
    // Skips the first 0x2000 bytes of the bank, the part that no slot of the image fills.
    return Bytes(emulator.banks[bank].begin() + 0x2000, emulator.banks[bank].end());
}

Bytes imageSlot(const BinImage& image, std::uint32_t p) {
    // One slot of 0xE000 (57344) bytes, the same span as one bank's 224 frames of 256 bytes.
    return Bytes(image.working().begin() + p, image.working().begin() + p + 0xE000);
}

// A rig with a VARNO 2.0 on COM3, stored as its port; each write takes 3 ms of line time.
struct EmulatorRig : DeviceRig {
    FakeEmulator emulator{{kCodeVarno2, 1, 'A'}};
    explicit EmulatorRig(bool verify = false) {
        // The stored port name goes with kPort, so messages name COM3.
        setDevice("DevicePortVARNO2.0", "COM3");
        setVerify(verify);
        bus.attach(kPort, emulator);
        // Line time per frame, so one bank of 224 frames reports 224 × 3 = 672 ms.
        bus.writeCostMs = 3;
    }
    // Enables on the image, then forgets the wire and the lines so far.
    void enable(const BinImage& image) {
        // On failure the assertion prints the last message line. Clearing the events and lines
        // afterwards means each test checks only the frames and lines of the operation it runs.
        ASSERT_TRUE(EnableRealTime(context, window, image).ok()) << sink.texts().back();
        bus.clearEvents();
        sink.lines.clear();
    }
    std::vector<Bytes> frames() const { return bus.frames(kPort); }
};

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ---------------------------------------------------------------------------------------
// "&Enable" and "Write Calibration Data"

TEST(EmulatorEnable, FourBankImageWithPersistentBankZero) {
    EmulatorRig rig;
    const BinImage image = imageOf(test::fourBankSlotFile());
    // Kept to show that enabling sends the image but leaves its bytes as they were.
    const Bytes before = image.working();

    const Status status = EnableRealTime(rig.context, rig.window, image);
    ASSERT_TRUE(status.ok()) << status.message();

    // The fake starts with persistent bank 0, so the query is followed by a setting of 8.
    std::vector<Bytes> want = {{'V', 'V'},
                               {0x42, 0x45, 0x53, 0xDA}, // persistent bank? 0
                               framed({'B', 'S', 8})};   // set persistent bank 8
    // The read/write bank and slot offset for each bank, in the order of the load plan for type 4.
    const std::pair<int, std::uint32_t> banks[] = {
        {4, 0x1C000}, {5, 0x0E000}, {6, 0x00000}, {7, 0x2A000}};
    for (const auto& [rw, offset] : banks) {
        want.push_back(framed({'B', 'R', static_cast<std::uint8_t>(rw)}));
        append(want, bankFrames(image, offset));
    }
    // The load ends by selecting bank 5 again, the final read/write bank for four banks.
    want.push_back(framed({'B', 'R', 5}));
    // Comparing the counts first makes a mismatch show sizes rather than only a false comparison
    // of 900-odd frames.
    EXPECT_EQ(rig.frames().size(), want.size());
    EXPECT_TRUE(rig.frames() == want);

    for (const auto& [rw, offset] : banks)
        EXPECT_TRUE(heldBank(rig.emulator, rw) == imageSlot(image, offset)) << "bank " << rw;
    EXPECT_EQ(rig.emulator.persistentBank, 8);
    EXPECT_EQ(rig.emulator.rwBank, 5);
    EXPECT_TRUE(rig.window.emulator.Varno2Connected);
    EXPECT_EQ(rig.window.emulator.bankType, 4);
    EXPECT_EQ(image.working(), before);

    // 224 frames of 3 ms each per bank.
    EXPECT_EQ(rig.sink.texts(), (std::vector<std::string>{
                                    "Writing bank 0 to device",
                                    "Write Completed in 672 Milliseconds",
                                    "Writing bank 1 to device",
                                    "Write Completed in 672 Milliseconds",
                                    "Writing bank 8 to device",
                                    "Write Completed in 672 Milliseconds",
                                    "Writing bank 9 to device",
                                    "Write Completed in 672 Milliseconds",
                                    "Execution Write Time: 2.688 Seconds",
                                    "You are now in REAL TIME editing mode!",
                                }));
    EXPECT_GE(rig.sink.shown, 1);
    // Progress counts frames: 896 done of 896.
    EXPECT_EQ(rig.sink.progress, std::make_pair(4 * 224, 4 * 224));
}

TEST(EmulatorEnable, VarnoOnItsPortAfterTheVarno2PortAnswersWrongly) {
    DeviceRig rig; // both emulator ports default to COM5
    rig.setVerify(false);
    FakeEmulator varno({kCodeVarno, 2, 'B'});
    varno.persistentBank = 8;
    // Index 4 is COM5, the port both emulator entries fall back to, so both probes land on this
    // one device.
    rig.bus.attach(4, varno);
    const BinImage image = imageOf(test::makeFile(0xE000));

    ASSERT_TRUE(EnableRealTime(rig.context, rig.window, image).ok());
    const std::vector<Bytes> frames = rig.bus.frames(4);
    ASSERT_GE(frames.size(), 5u);
    EXPECT_EQ(frames[0], (Bytes{'V', 'V'})); // as VARNO 2.0: the wrong device
    EXPECT_EQ(frames[1], (Bytes{'V', 'V'})); // as VARNO
    EXPECT_EQ(frames[2], (Bytes{0x42, 0x45, 0x53, 0xDA}));
    // The query finds bank 8 already set, so no setting frame follows before bank 7 is selected.
    EXPECT_EQ(frames[3], framed({'B', 'R', 7})); // already 8: no set
    EXPECT_EQ(frames.back(), framed({'B', 'R', 7}));
    // Identification twice, the query, one selection, 224 writes and the closing selection of bank
    // 7.
    EXPECT_EQ(frames.size(), 4u + 224u + 1u);
    EXPECT_TRUE(rig.window.emulator.VarnoConnected);
    EXPECT_EQ(rig.window.emulator.ident, (DeviceIdent{kCodeVarno, 2, 'B'}));
    EXPECT_TRUE(heldBank(varno, 7) == imageSlot(image, 0));
    // The one-bank image's slot is named bank 8, as in the load plan.
    EXPECT_EQ(rig.sink.texts().front(), "Writing bank 8 to device");
}

TEST(EmulatorEnable, NoEmulatorAnywhere) {
    DeviceRig rig;
    // Nothing is attached, so no probe gets an answer.
    const Status status = EnableRealTime(rig.context, rig.window, imageOf(test::makeFile(0xE000)));
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "VARNO Device Not Found.  Please check connections");
    EXPECT_EQ(rig.sink.texts(),
              std::vector<std::string>{"VARNO Device Not Found.  Please check connections"});
    EXPECT_FALSE(rig.window.emulator.connected());
}

TEST(EmulatorEnable, EnablingInASecondWindowTakesTheEmulatorFromTheFirst) {
    EmulatorRig rig;
    const BinImage image = imageOf(test::makeFile(0xE000));
    rig.enable(image);
    DeviceChannels second;
    // A second window is registered in the shared directory so that enabling there can reach the
    // first.
    rig.directory.add(second);

    ASSERT_TRUE(EnableRealTime(rig.context, second, image).ok());
    EXPECT_FALSE(rig.window.emulator.connected());
    EXPECT_FALSE(rig.window.emulator.isOpen());
    EXPECT_TRUE(second.emulator.Varno2Connected);
    // The first window's link is closed, leaving one open link on the bus.
    EXPECT_EQ(rig.bus.openLinks(), 1);
}

TEST(EmulatorLoad, WriteCalibrationDataLinesOnFourAndOneBankImages) {
    EmulatorRig rig;
    const BinImage four = imageOf(test::fourBankSlotFile());
    rig.enable(four);

    ASSERT_TRUE(LoadImage(rig.context, rig.window, four).ok());
    // Before each bank there is a line for the read/write bank chosen, and there is one more for
    // the final bank 5.
    EXPECT_EQ(rig.sink.texts(), (std::vector<std::string>{
                                    "Set read/write bank to 4",
                                    "Loading bank 0 to device",
                                    "Write Completed in 672 Milliseconds",
                                    "Set read/write bank to 5",
                                    "Loading bank 1 to device",
                                    "Write Completed in 672 Milliseconds",
                                    "Set read/write bank to 6",
                                    "Loading bank 8 to device",
                                    "Write Completed in 672 Milliseconds",
                                    "Set read/write bank to 7",
                                    "Loading bank 9 to device",
                                    "Write Completed in 672 Milliseconds",
                                    "Set read/write bank to 5",
                                    "Filed Downloaded successfully to Varno 2.0",
                                }));
    EXPECT_EQ(rig.frames().back(), framed({'B', 'R', 5}));

    rig.sink.lines.clear();
    ASSERT_TRUE(LoadImage(rig.context, rig.window, imageOf(test::makeFile(0xE000))).ok());
    // The one-bank load names bank 8 without "to device" and selects bank 7.
    EXPECT_EQ(rig.sink.texts(), (std::vector<std::string>{
                                    "Set read/write bank to 7",
                                    "Loading bank 8",
                                    "Write Completed in 672 Milliseconds",
                                    "Filed Downloaded successfully to Varno 2.0",
                                }));

    // Without an emulator it stops without a word.
    DisableEmulator(rig.window);
    rig.sink.lines.clear();
    // With the emulator disabled, the load fails and writes no message line.
    EXPECT_FALSE(LoadImage(rig.context, rig.window, four).ok());
    EXPECT_TRUE(rig.sink.lines.empty());
}

// ---------------------------------------------------------------------------------------
// Real-time writes

TEST(EmulatorRealTime, EachChangedByteGoesToItsOwnOffset) {
    // Each case edits a tag's bytes and lists the exact frames that should follow.
    const struct {
        const char* name;
        Bytes file;
        std::uint32_t addr;              // the tag's first byte
        std::size_t count;               // its bytes
        std::vector<std::uint32_t> edit; // offsets changed by the edit
        std::vector<Bytes> want;         // frames on the wire
    } cases[] = {
        {"one byte in the third slot of four",
         test::fourBankSlotFile(),
         0x1C010,
         1,
         {0x1C010},
         {framed({'B', 'R', 4}), framed({'W', 0x01, 0x20, 0x10, 0x5A})}},
        {"a two-byte cell whose high byte changed",
         test::fourBankSlotFile(),
         0x0E020,
         2,
         {0x0E021},
         {framed({'B', 'R', 5}), framed({'W', 0x01, 0x20, 0x21, 0x5A})}},
        {"two bytes apart in a table, ascending",
         test::twoBankSlotFile(),
         0x00100,
         8,
         {0x00107, 0x00102},
         {framed({'B', 'R', 6}), framed({'W', 0x01, 0x21, 0x02, 0x5A}), framed({'B', 'R', 6}),
          framed({'W', 0x01, 0x21, 0x07, 0x5A})}},
        {"nothing changed", test::fourBankSlotFile(), 0x1C010, 4, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorRig rig;
        BinImage image = imageOf(c.file);
        rig.enable(image);
        // The snapshot is taken before the edit; the changed bytes are those where it and the
        // image differ.
        const TagSnapshot before{
            c.addr, Bytes(image.working().begin() + c.addr,
                          image.working().begin() + c.addr + static_cast<long>(c.count))};
        for (std::uint32_t offset : c.edit)
            image.working()[offset] = 0x5A;

        // A change that reaches the emulator adds no message line. Offsets go through the slot
        // map: 0x00102 in a two-bank image is bank 6 at 0x2102. A selection precedes each write,
        // and writes go in ascending order whatever order the edits came in.
        EXPECT_TRUE(SendChangedBytes(rig.context, rig.window, before, image).ok());
        EXPECT_TRUE(rig.frames() == c.want);
        EXPECT_TRUE(rig.sink.lines.empty());
    }
}

TEST(EmulatorRealTime, BytesNoBankHoldsAndUnansweredWritesFail) {
    EmulatorRig rig;
    // 0x40000 bytes with no recognised banks count as one bank type, which maps offsets up to
    // 0x37FFF and nothing beyond.
    BinImage image = imageOf(test::makeFile(0x40000)); // one bank, file kept as read
    rig.enable(image);
    // Two bytes on either side of the mapped end. 0x37FFF is bank 7 at 0xFFFF and is sent, while
    // 0x38000 has no bank and is reported.
    const TagSnapshot before{0x37FFF, {image.working()[0x37FFF], image.working()[0x38000]}};
    image.working()[0x37FFF] = 0x5A;
    image.working()[0x38000] = 0x5A;

    Status status = SendChangedBytes(rig.context, rig.window, before, image);
    EXPECT_EQ(status.message(), "Not sent to the emulator: 1 changed bytes past image offset "
                                "37FFF, which no bank holds");
    EXPECT_TRUE(rig.frames() ==
                (std::vector<Bytes>{framed({'B', 'R', 7}), framed({'W', 0x01, 0xFF, 0xFF, 0x5A})}));

    // The port stays open but gives no reply.
    rig.bus.port(kPort).respond = nullptr; // still there, answers nothing
    const TagSnapshot second{0x200, {0x00}};
    // The two unanswered commands are the bank selection and the single write for the one byte
    // that differs.
    status = SendChangedBytes(rig.context, rig.window, second, image);
    EXPECT_EQ(status.message(), "The emulator on COM3 did not answer 2 of its commands: the "
                                "change may not have reached it.");
    EXPECT_EQ(rig.sink.texts().back(), status.message());
    // A missed reply keeps the link, unlike a lost device.
    EXPECT_TRUE(rig.window.emulator.connected()); // still there: the next edit may get through
}

TEST(EmulatorRealTime, NothingIsSentOutsideRealTimeMode) {
    EmulatorRig rig;
    BinImage image = imageOf(test::fourBankSlotFile());
    const TagSnapshot before{0x10, {image.working()[0x10]}};
    image.working()[0x10] ^= 0xFF;
    // Not enabled: success, with nothing on the bus.
    EXPECT_TRUE(SendChangedBytes(rig.context, rig.window, before, image).ok());
    EXPECT_TRUE(rig.bus.events().empty());
}

// ---------------------------------------------------------------------------------------
// Bank utilities

TEST(EmulatorStaticBanks, WriteEecVToStaticBank4OnATwoBankImage) {
    EmulatorRig rig;
    const BinImage image = imageOf(test::twoBankSlotFile());
    rig.enable(image);
    // Zeroed so that the checks on the held banks show what this command wrote.
    for (Bytes& bank : rig.emulator.banks)
        std::fill(bank.begin(), bank.end(), 0x00);

    ASSERT_TRUE(WriteEecVToStaticBank(rig.context, rig.window, image, 4).ok());

    // The query comes first; no persistent setting follows here. Then the two slots go to
    // read/write banks 5 and 6.
    std::vector<Bytes> want = {{0x42, 0x45, 0x53, 0xDA}, framed({'B', 'R', 5})};
    append(want, bankFrames(image, 0x0E000));
    want.push_back(framed({'B', 'R', 6}));
    append(want, bankFrames(image, 0x00000));
    EXPECT_TRUE(rig.frames() == want);
    EXPECT_TRUE(heldBank(rig.emulator, 5) == imageSlot(image, 0x0E000));
    EXPECT_TRUE(heldBank(rig.emulator, 6) == imageSlot(image, 0x00000));
    EXPECT_EQ(rig.sink.texts(), (std::vector<std::string>{
                                    "Writing 2 banks to static bank 5",
                                    "Set read/write bank to 5",
                                    "Downloading bank 1",
                                    "Write Completed in 672 Milliseconds",
                                    "Set read/write bank to 6",
                                    "Downloading bank 8",
                                    "Write Completed in 672 Milliseconds",
                                    "Bank Writes Complete.",
                                }));
}

TEST(EmulatorStaticBanks, WriteEecVToStaticBankOnFourBanksAndEecIV) {
    EmulatorRig rig;
    const BinImage four = imageOf(test::fourBankSlotFile());
    rig.enable(four);
    // Target 4 puts four banks into read/write banks 4–7. For bank 9 no "Downloading" line
    // appears.
    ASSERT_TRUE(WriteEecVToStaticBank(rig.context, rig.window, four, 4).ok());
    const std::vector<std::string> fourLines = {
        "Writing 4 banks to static bank 4",
        "Set read/write bank to 4",
        "Downloading bank 0",
        "Write Completed in 672 Milliseconds",
        "Set read/write bank to 5",
        "Downloading bank 1",
        "Write Completed in 672 Milliseconds",
        "Set read/write bank to 6",
        "Downloading bank 8",
        "Write Completed in 672 Milliseconds",
        "Set read/write bank to 7",
        "Write Completed in 672 Milliseconds", // bank 9 unnamed
        "Bank Writes Complete.",
    };
    EXPECT_EQ(rig.sink.texts(), fourLines);
    EXPECT_TRUE(heldBank(rig.emulator, 7) == imageSlot(four, 0x2A000));

    rig.sink.lines.clear();
    ASSERT_TRUE(WriteEecVToStaticBank(rig.context, rig.window, four, 0).ok());
    EXPECT_EQ(rig.sink.texts()[11], "Downloading bank 9");
    // Bank 0's slot (0x1C000) lands in read/write bank 0, and bank 9's slot (0x2A000) in bank 3.
    EXPECT_TRUE(heldBank(rig.emulator, 0) == imageSlot(four, 0x1C000));
    EXPECT_TRUE(heldBank(rig.emulator, 3) == imageSlot(four, 0x2A000));

    // A one-bank image: nothing happens.
    rig.sink.lines.clear();
    rig.bus.clearEvents();
    const BinImage one = imageOf(test::makeFile(0xE000));
    // A one-bank image is not an EEC-V image, so nothing is sent or said.
    EXPECT_TRUE(WriteEecVToStaticBank(rig.context, rig.window, one, 4).ok());
    EXPECT_TRUE(rig.bus.events().empty());
    EXPECT_TRUE(rig.sink.lines.empty());

    ASSERT_TRUE(WriteEecIVToStaticBank(rig.context, rig.window, one, 2).ok());
    EXPECT_EQ(rig.sink.texts(), (std::vector<std::string>{
                                    "Writing bank to static bank 2",
                                    "Set read/write bank to 2",
                                    "Downloading bank 8",
                                    "Write Completed in 672 Milliseconds",
                                    "Bank Write Complete.",
                                }));
    // The EEC-IV command writes slot 0 into the chosen bank 2.
    EXPECT_TRUE(heldBank(rig.emulator, 2) == imageSlot(one, 0));
}

TEST(EmulatorStaticBanks, ReadCurrentStaticBankFive) {
    EmulatorRig rig;
    rig.enable(imageOf(test::makeFile(0xE000)));
    rig.emulator.rwBank = 5;
    // A pattern that differs from block to block, so a block that is misplaced or missing shows in
    // the file.
    for (std::size_t i = 0; i < 0x10000; ++i)
        rig.emulator.banks[5][i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));

    ASSERT_TRUE(ReadCurrentStaticBank(rig.context, rig.window).ok());

    // The read/write bank is queried twice before the 224 reads.
    std::vector<Bytes> want = {{0x42, 0x52, 0x52, 0xE6}, {0x42, 0x52, 0x52, 0xE6}};
    append(want, readFrames());
    EXPECT_TRUE(rig.frames() == want);
    const Bytes file = test::readBytes(rig.folder / "static_rw_bank5.bin");
    // The file is a full 64 KB: 0x2000 bytes of 0xFF, then the bank's 0x2000–0xFFFF. Its name
    // carries the bank number read.
    ASSERT_EQ(file.size(), 65536u);
    EXPECT_TRUE(std::all_of(file.begin(), file.begin() + 8192, [](auto b) { return b == 0xFF; }));
    EXPECT_TRUE(Bytes(file.begin() + 0x2000, file.end()) == heldBank(rig.emulator, 5));
    EXPECT_EQ(rig.sink.texts(), (std::vector<std::string>{
                                    "Static bank setting = 5",
                                    "Reading Static Bank5 ",
                                    "Bank Read Complete.",
                                }));
}

TEST(EmulatorStaticBanks, BankSelections) {
    const struct {
        const char* name;
        // Each case runs one command; the table gives the frames, last line and bank state it
        // should leave.
        std::function<Status(DeviceContext&, DeviceChannels&)> run;
        int persistentBefore;
        std::vector<Bytes> want;
        std::string line;
        int persistentAfter;
        int rwAfter;
    } cases[] = {
        {"Ford from 0",
         [](auto& c, auto& w) { return SetInitializationBank(c, w, InitializationBank::Ford); },
         0,
         {{0x42, 0x45, 0x53, 0xDA}, framed({'B', 'S', 8})},
         "Persistent Bank Set to 8",
         8,
         0},
        {"GM when already 0",
         [](auto& c, auto& w) { return SetInitializationBank(c, w, InitializationBank::GM); },
         0,
         {{0x42, 0x45, 0x53, 0xDA}},
         "Persistent Bank Set to 0",
         0,
         0},
        {"Factory Default from 8",
         [](auto& c, auto& w) {
             return SetInitializationBank(c, w, InitializationBank::FactoryDefault);
         },
         8,
         {{0x42, 0x45, 0x53, 0xDA}, framed({'B', 'S', 0})},
         "Persistent Bank Set to 0",
         0,
         0},
        {"HONDA from 8",
         [](auto& c, auto& w) { return SetInitializationBank(c, w, InitializationBank::Honda); },
         8,
         {{0x42, 0x45, 0x53, 0xDA}, framed({'B', 'S', 0})},
         "Persistent Bank Set to 0",
         0,
         0},
        {"static bank 3",
         [](auto& c, auto& w) { return SetStaticBankSelection(c, w, 3); },
         8,
         {framed({'B', 'R', 3})},
         "Set bank 3 done",
         8,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorRig rig;
        rig.enable(imageOf(test::makeFile(0xE000)));
        rig.emulator.persistentBank = c.persistentBefore;
        // Enabling a one-bank image leaves bank 7 selected; resetting it to 0 makes a change by
        // the command visible.
        rig.emulator.rwBank = 0;
        ASSERT_TRUE(c.run(rig.context, rig.window).ok());
        EXPECT_TRUE(rig.frames() == c.want);
        EXPECT_EQ(rig.sink.texts().back(), c.line);
        EXPECT_EQ(rig.emulator.persistentBank, c.persistentAfter);
        EXPECT_EQ(rig.emulator.rwBank, c.rwAfter);
    }
}

TEST(EmulatorStaticBanks, CommandsOutsideRealTimeMode) {
    DeviceRig rig;
    const BinImage image = imageOf(test::fourBankSlotFile());
    // Each command, run without Enable, writes the same line and sends nothing.
    const std::function<Status()> commands[] = {
        [&] { return ReadCurrentStaticBank(rig.context, rig.window); },
        [&] { return WriteEecIVToStaticBank(rig.context, rig.window, image, 1); },
        [&] { return WriteEecVToStaticBank(rig.context, rig.window, image, 0); },
        [&] { return SetInitializationBank(rig.context, rig.window, InitializationBank::GM); },
        [&] { return SetStaticBankSelection(rig.context, rig.window, 1); },
    };
    for (const auto& command : commands) {
        rig.sink.lines.clear();
        const Status status = command();
        EXPECT_FALSE(status.ok());
        EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{"Varno Not Enabled.  Click Enable."});
    }
    EXPECT_TRUE(rig.bus.events().empty());

    // Banks that do not exist are refused before anything else.
    rig.sink.lines.clear();
    // Bank numbers are checked before the enable state, so these fail without even the "not
    // enabled" line. EEC-V accepts only 0 or 4.
    EXPECT_FALSE(SetStaticBankSelection(rig.context, rig.window, 8).ok());
    EXPECT_FALSE(WriteEecIVToStaticBank(rig.context, rig.window, image, -1).ok());
    EXPECT_EQ(WriteEecVToStaticBank(rig.context, rig.window, image, 2).message(),
              "EEC-V images go to static bank 0 or 4, not 2");
    EXPECT_TRUE(rig.sink.lines.empty());
}

// ---------------------------------------------------------------------------------------
// Replies that do not come, a device that goes away, a read-back that differs

TEST(EmulatorFaults, MissingAcknowledgementsAreCountedAndEndRealTimeMode) {
    EmulatorRig rig(/*verify=*/true);
    // Write frames are counted across banks: 3 falls among bank 0's 224 frames, and 300 is frame
    // 76 of bank 1's.
    rig.emulator.unacknowledgedWrites = {3, 300}; // one in bank 0's frames, one in bank 1's
    const BinImage image = imageOf(test::fourBankSlotFile());

    const Status status = EnableRealTime(rig.context, rig.window, image);

    EXPECT_FALSE(status.ok());
    const std::vector<std::string> lines = rig.sink.texts();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1].rfind("Write Completed in ", 0), 0u);
    EXPECT_EQ(lines[2], "No reply to 1 of 224 write frames");
    EXPECT_EQ(lines[5], "No reply to 1 of 224 write frames");
    // The load runs to the end and then fails as a whole, closing the link.
    EXPECT_EQ(lines.back(), "The emulator on COM3 did not answer 2 of its commands: the image "
                            "is not loaded and real-time editing is off.");
    EXPECT_EQ(status.message(), lines.back());
    EXPECT_FALSE(contains(lines, "You are now in REAL TIME editing mode!"));
    EXPECT_FALSE(rig.window.emulator.connected());
    EXPECT_EQ(rig.bus.openLinks(), 0);
    // No read-back of a load known to be incomplete.
    for (const Bytes& frame : rig.frames())
        EXPECT_NE(frame[0], 'R');
}

TEST(EmulatorFaults, SilentEmulatorMakesEveryBankUtilityFail) {
    EmulatorRig rig;
    rig.enable(imageOf(test::makeFile(0xE000)));
    rig.bus.port(kPort).respond = nullptr; // still there, answers nothing

    // The command's own line is written before the missing reply is reported.
    const Status status = SetStaticBankSelection(rig.context, rig.window, 2);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(rig.sink.texts(),
              (std::vector<std::string>{"Set Static bank to 2",
                                        "The emulator on COM3 did not answer 1 of its "
                                        "commands: the static bank may not be set."}));

    rig.sink.lines.clear();
    EXPECT_FALSE(ReadCurrentStaticBank(rig.context, rig.window).ok());
    // The read fails, so no bank file is written and no completion line appears.
    EXPECT_FALSE(fileExists(rig.folder / "static_rw_bank0.bin"));
    EXPECT_FALSE(contains(rig.sink.texts(), "Bank Read Complete."));
}

TEST(EmulatorFaults, DeviceGoneEndsEveryOperationAtOnce) {
    const struct {
        const char* name;
        // Runs the operation on an enabled four-bank window; the image may be edited first.
        std::function<Status(DeviceRig&, BinImage&)> run;
    } cases[] = {
        {"enable",
         [](DeviceRig& r, BinImage& i) { return EnableRealTime(r.context, r.window, i); }},
        {"write calibration data",
         [](DeviceRig& r, BinImage& i) { return LoadImage(r.context, r.window, i); }},
        {"write EEC-V to static bank",
         [](DeviceRig& r, BinImage& i) {
             return WriteEecVToStaticBank(r.context, r.window, i, 0);
         }},
        {"read current static bank",
         [](DeviceRig& r, BinImage&) { return ReadCurrentStaticBank(r.context, r.window); }},
        {"real-time write",
         [](DeviceRig& r, BinImage& i) {
             // Sixteen differing bytes give far more frames than the seven the device lasts for.
             TagSnapshot before{0x100, Bytes(16, 0xEE)}; // every byte differs
             return SendChangedBytes(r.context, r.window, before, i);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorRig rig;
        BinImage image = imageOf(test::fourBankSlotFile());
        rig.enable(image);
        const Bytes before = image.working();
        // Gone after a few frames of the operation.
        rig.bus.port(kPort).goneAfterWrites = rig.bus.port(kPort).writes + 6;

        const Status status = c.run(rig, image);

        EXPECT_FALSE(status.ok());
        EXPECT_EQ(status.message(), "Lost the emulator on COM3: the operation was stopped.");
        EXPECT_EQ(rig.sink.texts().back(), status.message());
        // The write that found it gone is the last.
        EXPECT_EQ(rig.frames().size(), 7u);
        EXPECT_FALSE(rig.window.emulator.connected());
        EXPECT_EQ(rig.bus.openLinks(), 0);
        // The image and the folder stay as they were whatever operation was stopped.
        EXPECT_TRUE(image.working() == before);
        EXPECT_TRUE(std::filesystem::is_empty(rig.folder.path())); // no bank file
    }
}

TEST(EmulatorFaults, VerifyReadsEveryBankBackAndReportsTheFirstDifference) {
    EmulatorRig rig(/*verify=*/true);
    const BinImage image = imageOf(test::fourBankSlotFile());

    ASSERT_TRUE(EnableRealTime(rig.context, rig.window, image).ok());
    // With verify on, each read/write bank is selected again and its 224 blocks read back in load
    // order, and bank 5 is selected last.
    std::vector<Bytes> tail = {framed({'B', 'R', 4})};
    append(tail, readFrames());
    for (int rw : {5, 6, 7}) {
        tail.push_back(framed({'B', 'R', static_cast<std::uint8_t>(rw)}));
        append(tail, readFrames());
    }
    tail.push_back(framed({'B', 'R', 5}));
    const std::vector<Bytes> frames = rig.frames();
    ASSERT_GT(frames.size(), tail.size());
    EXPECT_TRUE(
        std::equal(tail.begin(), tail.end(), frames.end() - static_cast<long>(tail.size())));
    EXPECT_TRUE(contains(rig.sink.texts(), "Verify OK: the emulator holds the image"));
    EXPECT_EQ(rig.sink.texts().back(), "You are now in REAL TIME editing mode!");

    // A cell of bank 0 that the emulator does not keep.
    EmulatorRig faulty(/*verify=*/true);
    BinImage edited = imageOf(test::fourBankSlotFile());
    edited.working()[0x1C100] = 0x5A; // past bank 0's signature, so the type stays 4
    // Read/write bank 4 at 0x2100 keeps 0x00. Bank 4 holds the slot at 0x1C000, so this is image
    // offset 0x1C100, as the message says.
    faulty.emulator.stuck.push_back({4, 0x2100, 0x00});
    const Status status = EnableRealTime(faulty.context, faulty.window, edited);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "Verify failed on COM3: bank 0 address 2100 (image offset 1C100) "
                                "holds 00, the image has 5A");
    EXPECT_TRUE(contains(faulty.sink.texts(), status.message()));
    EXPECT_FALSE(contains(faulty.sink.texts(), "You are now in REAL TIME editing mode!"));
    EXPECT_FALSE(faulty.window.emulator.connected());
}

TEST(EmulatorFaults, BankReadGivesUpAfterFiveHundredRetriesAndWritesNothing) {
    EmulatorRig rig;
    rig.enable(imageOf(test::makeFile(0xE000)));
    rig.emulator.rwBank = 3;
    // The block at 0x3000 always arrives with a bad checksum, so each try of it fails.
    rig.emulator.badChecksumBlocks = {0x3000};

    const Status status = ReadCurrentStaticBank(rig.context, rig.window);

    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "Bank read stopped at address 3000: the emulator on COM3 did not "
                                "send the block whole. Nothing was written.");
    EXPECT_EQ(rig.sink.texts().back(), status.message());
    const std::vector<Bytes> frames = rig.frames();
    const Bytes at3000 = framed({'R', 0x00, 0x30, 0x00});
    // 500 tries of the same block and none of any later one.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), at3000), 500);
    EXPECT_EQ(frames.back(), at3000);
    // Part of a bank in a file would pass for the whole bank.
    EXPECT_TRUE(std::filesystem::is_empty(rig.folder.path()));
}

// The emulator answers its identification and then the next `n` frames, then nothing.
void answerOnly(EmulatorRig& rig, int n) {
    // A shared counter lets the non-mutable lambda count frames and keeps one count across copies
    // of the callable.
    auto answered = std::make_shared<int>(0);
    rig.bus.port(kPort).respond = [&emulator = rig.emulator, answered,
                                   n](std::span<const std::uint8_t> f, int baud) {
        // Identification frames are always answered and not counted.
        const bool identification = f.size() == 2 && f[0] == 'V';
        // The post-increment answers the first n other frames; every later one gets an empty
        // reply.
        if (!identification && (*answered)++ >= n)
            return Bytes{};
        return emulator.answer(f, baud);
    };
}

TEST(EmulatorFaults, AnEmulatorThatStopsAnsweringIsGivenUpAfterThreeFrames) {
    const struct {
        const char* name;
        int answered;     // frames answered before the silence (identification aside)
        // Each silent case adds three unanswered frames after the answered ones: 1 + 3 from the
        // start, and 1 + 53 + 3 after query, setting, selection and 50 writes.
        std::size_t sent; // frames on the wire in all, identification included
    } cases[] = {
        {"silent from the start", 0, 1 + 3},
        // Query, persistent bank 8, bank selection and 50 write frames answered.
        {"silent after 53 frames", 53, 1 + 53 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatorRig rig;
        // A device path on the port makes the message name it in brackets after COM3.
        rig.bus.port(kPort).device = "/dev/ttyUSB0";
        answerOnly(rig, c.answered);
        const BinImage image = imageOf(test::fourBankSlotFile());
        const Bytes before = image.working();

        const Status status = EnableRealTime(rig.context, rig.window, image);

        EXPECT_EQ(status.message(), "The emulator on COM3 (/dev/ttyUSB0) stopped answering: the "
                                    "operation was stopped.");
        EXPECT_EQ(rig.sink.texts().back(), status.message());
        EXPECT_EQ(rig.frames().size(), c.sent);
        EXPECT_FALSE(rig.window.emulator.connected());
        EXPECT_EQ(rig.bus.openLinks(), 0);
        EXPECT_TRUE(image.working() == before);
        // Three write frames wait out 1000 ms and the 300 ms WriteDelay each.
        EXPECT_LT(rig.clock.nowMs(), 10000);
    }
}

TEST(EmulatorFaults, NothingIsReportedAfterTheLineThatStoppedTheOperation) {
    // The device goes away, or goes silent, at each of the first frames of a load: a bank
    // selection, a persistent bank query or setting, a write.
    for (int frames = 0; frames < 6; ++frames) {
        for (const bool silent : {false, true}) {
            SCOPED_TRACE(std::to_string(frames) + (silent ? " then silent" : " then gone"));
            EmulatorRig rig;
            const BinImage image = imageOf(test::fourBankSlotFile());
            rig.enable(image);
            // Resetting the persistent bank to 0 makes the load send the query and a setting, so
            // the early frames include both.
            rig.emulator.persistentBank = 0; // so the load sets it again
            if (silent)
                answerOnly(rig, frames);
            else
                rig.bus.port(kPort).goneAfterWrites = rig.bus.port(kPort).writes + frames;

            const Status status = LoadImage(rig.context, rig.window, image);

            EXPECT_FALSE(status.ok());
            const std::vector<std::string> lines = rig.sink.texts();
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), status.message());
            // The stopping message is written once and is the last line.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), status.message()), 1);
        }
    }
}

TEST(EmulatorFaults, ShortBlockRepliesEndTheBankReadWithinSecondsAndWriteNothing) {
    EmulatorRig rig;
    rig.enable(imageOf(test::makeFile(0xE000)));
    // Every block read answers 100 of its 257 bytes.
    rig.bus.port(kPort).respond = [&emulator = rig.emulator](std::span<const std::uint8_t> f,
                                                             int baud) {
        Bytes reply = emulator.answer(f, baud);
        // Block replies of 100 bytes where 257 are due, so every read of the first block at 0x2000
        // fails.
        if (f[0] == 'R')
            reply.resize(100);
        return reply;
    };
    const std::int64_t start = rig.clock.nowMs();

    const Status status = ReadCurrentStaticBank(rig.context, rig.window);

    EXPECT_EQ(status.message(), "Bank read stopped at address 2000: the emulator on COM3 did not "
                                "send the block whole. Nothing was written.");
    EXPECT_EQ(rig.sink.texts().back(), status.message());
    EXPECT_TRUE(std::filesystem::is_empty(rig.folder.path()));
    // About five seconds of retries (each waits out the 200 ms read delay plus 200 ms).
    EXPECT_GE(rig.clock.nowMs() - start, 5000);
    EXPECT_LT(rig.clock.nowMs() - start, 10000);
}

TEST(EmulatorFaults, AStoredPortHeldByAnotherProgramIsNamed) {
    EmulatorRig rig;
    // The port is held elsewhere; the message names it and the device path.
    rig.bus.port(kPort).busy = true;
    rig.bus.port(kPort).device = "/dev/ttyUSB0";

    const Status status = EnableRealTime(rig.context, rig.window, imageOf(test::makeFile(0xE000)));

    EXPECT_EQ(status.message(), "COM3 (/dev/ttyUSB0) is in use by another program");
    EXPECT_EQ(rig.sink.texts(), std::vector<std::string>{status.message()});
    EXPECT_FALSE(rig.window.emulator.connected());
}

TEST(EmulatorFaults, ALoadThatLeavesPartOfTheFileBehindSaysHowMuch) {
    EmulatorRig rig;
    // 256 KB whose banks are not recognised: bank 7 gets its first 56 KB.
    const Status status = EnableRealTime(rig.context, rig.window, imageOf(test::makeFile(0x40000)));
    ASSERT_TRUE(status.ok()) << status.message();
    const std::vector<std::string> lines = rig.sink.texts();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Warning: 204800 of the 262144 bytes of the file are not sent to the "
                        "emulator (the load holds 57344 of them).");
    EXPECT_EQ(lines[1], "Writing bank 8 to device");

    // A recognised four-bank image goes whole.
    EmulatorRig whole;
    ASSERT_TRUE(
        EnableRealTime(whole.context, whole.window, imageOf(test::fourBankSlotFile())).ok());
    // A recognised four-bank image leaves nothing behind, so no line starts with "Warning".
    for (const std::string& line : whole.sink.texts())
        EXPECT_NE(line.rfind("Warning", 0), 0u) << line;
}

} // namespace
} // namespace calvane
