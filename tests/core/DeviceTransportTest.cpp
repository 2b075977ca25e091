// Serial transport shared by the devices: checksums, duration texts, identification, the speed
// switch, opening from the stored ports, the scans and the start-up search.

#include "devices/DeviceClock.h"
#include "devices/DeviceDiscovery.h"
#include "devices/DeviceProtocol.h"
#include "devices/SerialLink.h"
#include "util/Format.h"

#include "support/DeviceRig.h"
#include "support/FakeDevices.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <string>
#include <vector>

namespace calvane {
namespace {

using test::DeviceRig;
using test::FakeEmulator;
using test::RecordingSearchView;
using test::WireEvent;

// The identification request, seen on the wire as "write 56 56".
const Bytes kVV = {'V', 'V'};
// The frame that moves a device to 921600; it appears as "write 53 00 53" just before the format
// change.
const Bytes kSpeedSwitch = {'S', 0x00, 'S'};

// The events of one port, without the others'.
std::vector<WireEvent> eventsOn(const test::FakeSerialBus& bus, int port) {
    // Keeps the bus's own order, so one port's sequence can be compared even while other ports
    // interleave.
    std::vector<WireEvent> out;
    for (const WireEvent& e : bus.events())
        if (e.port == port)
            out.push_back(e);
    return out;
}

// A compact picture of a port's events: "open 8192/8192", "format 921600", "purge",
// "write 56 56", "op5", "close".
std::vector<std::string> describe(const std::vector<WireEvent>& events) {
    std::vector<std::string> out;
    // For Open the two values are the sizes passed to open, as the 4096/2048 in DeviceOpen shows.
    // Written bytes become space-separated two-digit upper-case hex.
    for (const WireEvent& e : events) {
        switch (e.kind) {
        case WireEvent::Open:
            out.push_back("open " + std::to_string(e.value) + "/" + std::to_string(e.value2));
            break;
        case WireEvent::Format:
            out.push_back("format " + std::to_string(e.value));
            break;
        case WireEvent::Write: {
            std::string text = "write";
            for (std::uint8_t b : e.bytes)
                text += strprintf(" %02X", b);
            out.push_back(text);
            break;
        }
        case WireEvent::PortOperation5:
            out.push_back("op5");
            break;
        case WireEvent::Purge:
            out.push_back("purge");
            break;
        case WireEvent::Close:
            out.push_back("close");
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Checksums, durations, time stamps, port names

TEST(DeviceTransport, FrameChecksumIsTheLowByteOfTheSum) {
    Bytes longFrame = {'W', 0x00, 0x20, 0x00};
    longFrame.insert(longFrame.end(), 256, 0x01);
    // Worked sums: 0x42 + 0x52 + 0x52 = 0xE6, and 0xFF + 0xFF = 0x1FE, whose low byte is 0xFE; the
    // empty frame sums to 0.
    const struct {
        Bytes bytes;
        std::uint8_t sum;
    } cases[] = {
        {{}, 0x00},           {{0x42, 0x52, 0x52}, 0xE6}, {{0x42, 0x45, 0x53}, 0xDA},
        {{0xFF, 0xFF}, 0xFE}, {longFrame, 0x77}, // 0x57 + 0x20 + 256 wraps past 0xFF
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameChecksum(c.bytes), c.sum) << c.bytes.size() << " bytes";
}

TEST(DeviceTransport, DurationTextNamesTheLargestPartThatIsNotZero) {
    // The form follows the largest nonzero part. For example, 61005 ms is 1 minute, 1 second and 5
    // ms, written "1:1:5 Minutes", and 3723004 ms is 1 hour, 2 minutes, 3 seconds and 4 ms.
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {0, "0 Milliseconds"},    {999, "999 Milliseconds"},  {1000, "1.0 Seconds"},
        {1005, "1.5 Seconds"}, // milliseconds are not zero-padded
        {2688, "2.688 Seconds"},  {59999, "59.999 Seconds"},  {60000, "1:0:0 Minutes"},
        {61005, "1:1:5 Minutes"}, {3600000, "1:0:0:0 Hours"}, {3723004, "1:2:3:4 Hours"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DurationText(c.ms), c.text) << c.ms;
        // splitElapsed and ElapsedMilliseconds must round-trip every case exactly.
        EXPECT_EQ(ElapsedMilliseconds(splitElapsed(c.ms)), c.ms) << c.ms;
    }
    EXPECT_EQ(DurationText(Elapsed{0, 0, 3, 7}), "3.7 Seconds");
    // Elapsed lists hours, minutes, seconds and milliseconds, in that order.
    EXPECT_EQ(ElapsedMilliseconds(Elapsed{2, 3, 4, 5}), 2 * 3600000 + 3 * 60000 + 4 * 1000 + 5);
    // A negative duration reads as zero.
    EXPECT_EQ(DurationText(-5), "0 Milliseconds");
}

TEST(DeviceTransport, MessageLinesCarryTheClockTimeStamp) {
    // Hours, minutes and seconds pad to two digits, milliseconds pad to three, and a space
    // follows.
    EXPECT_EQ(TimeStampPrefix({9, 5, 7, 25}), "09:05:07:025 ");
    EXPECT_EQ(TimeStampPrefix({23, 59, 59, 999}), "23:59:59:999 ");

    DeviceRig rig;
    // The rig's clock reads 09:05:07:250 at the start, so after 1005 ms the line is stamped
    // 09:05:08:255.
    rig.clock.advance(1005);
    rig.context.report("Bank Read Complete.");
    ASSERT_EQ(rig.sink.lines.size(), 1u);
    EXPECT_EQ(rig.sink.lines[0], "09:05:08:255 Bank Read Complete.");
}

TEST(DeviceTransport, PortNamesAndIndexes) {
    // The trailing number counts ports from 1, so the index is one less: COM35 gives 34. Case does
    // not matter, and XYZ3 shows that a prefix other than COM is accepted. No number, a non-digit,
    // COM0 or a device path all give no index.
    const struct {
        const char* name;
        std::optional<int> index;
    } cases[] = {
        {"COM1", 0},
        {"COM5", 4},
        {"COM35", 34},
        {"com12", 11},
        {"XYZ3", 2},
        {"COM", std::nullopt},
        {"COMX", std::nullopt},
        {"COM0", std::nullopt},
        {"", std::nullopt},
        {"/dev/ttyUSB0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portIndexFromName(c.name), c.index) << c.name;
    // portName writes the index plus 1 after COM.
    EXPECT_EQ(portName(0), "COM1");
    EXPECT_EQ(portName(34), "COM35");
}

// ---------------------------------------------------------------------------------------
// Identification and the speed switch

TEST(DeviceIdentification, SendsVVAndTakesExactlyThreeBytes) {
    DeviceRig rig;
    // Port 0 answers with all three bytes, while port 1 gets a two-byte reply.
    FakeEmulator varno({kCodeVarno, 7, 'C'});
    rig.bus.attach(0, varno);
    rig.bus.port(1).respond = test::scriptedReplies({{kCodeVarno, 7}}); // one byte short

    for (int port : {0, 1}) {
        std::unique_ptr<SerialLink> link = rig.bus.create();
        ASSERT_TRUE(link->open(port, {4096, 2048}));
        ASSERT_TRUE(link->setFormat(kBaud921600));
        const std::optional<DeviceIdent> ident = IdentifyDevice(*link, kIdentifyTimeoutMs);
        // Each port sees exactly one VV frame, with no retry after the short reply, and a short
        // reply gives no identification.
        EXPECT_EQ(rig.bus.frames(port), std::vector<Bytes>{kVV});
        if (port == 0)
            EXPECT_EQ(ident, (DeviceIdent{kCodeVarno, 7, 'C'}));
        else
            EXPECT_EQ(ident, std::nullopt);
    }
    EXPECT_EQ(deviceText(*findDeviceKind(kCodeVarno2), {20, 1, 'A'}), "VARNO 2.0 v20.1.A");
    // Code 3 is not a known device kind, so the lookup gives null.
    EXPECT_EQ(findDeviceKind(3), nullptr);
}

TEST(DeviceIdentification, DeviceAt115200IsSwitchedTo921600AndStaysUsable) {
    DeviceRig rig;
    FakeEmulator varno2({kCodeVarno2, 1, 'A'}, kBaud115200);
    // The fake answers the checksummed frame sent at the end with this byte, which proves the link
    // still works after the switch.
    varno2.rwBank = 6;
    rig.bus.attach(1, varno2);

    ASSERT_TRUE(ScanForEmulator(rig.context, rig.window));

    // The first pass, at 921600, closes the port after no answer. The second pass finds the device
    // at 115200, sends the switch frame and reformats the same open link without closing it.
    EXPECT_EQ(describe(eventsOn(rig.bus, 1)),
              (std::vector<std::string>{// the first pass, at 921600: no answer
                                        "open 8192/8192", "format 921600", "purge", "write 56 56",
                                        "close",
                                        // the second, at 115200: found and switched
                                        "open 8192/8192", "format 115200", "purge", "write 56 56",
                                        "write 53 00 53", "format 921600"}));
    EXPECT_EQ(varno2.baud, kBaud921600);
    EXPECT_TRUE(rig.window.emulator.Varno2Connected);
    EXPECT_FALSE(rig.window.emulator.VarnoConnected);
    EXPECT_EQ(rig.window.emulator.portIndex, 1);
    // Port index 1 is stored under the device's key as COM2.
    EXPECT_EQ(rig.device("DevicePortVARNO2.0"), "COM2");
    EXPECT_EQ(rig.window.emulator.ident, (DeviceIdent{kCodeVarno2, 1, 'A'}));

    // The same channel now talks at 921600.
    Bytes reply(1);
    // 0xE6 is the checksum of 42 52 52, the second FrameChecksum case.
    rig.window.emulator.link->write(Bytes{0x42, 0x52, 0x52, 0xE6});
    ASSERT_EQ(rig.window.emulator.link->read(reply, 200), 1u);
    EXPECT_EQ(reply[0], 6);
}

// ---------------------------------------------------------------------------------------
// Scans

TEST(DeviceScan, KeepsTheFirstEmulatorBySpeedThenPort) {
    struct Attached {
        int port;
        int code;
        int baud;
    };
    // Scans try every port at 921600 before any port at 115200 and keep the first emulator found,
    // so speed outranks port number. A device with a programmer code is passed over.
    const struct {
        const char* name;
        std::vector<Attached> devices;
        int foundPort;
        bool varno2;
    } cases[] = {
        {"both at 921600: the lower port",
         {{5, kCodeVarno, kBaud921600}, {1, kCodeVarno2, kBaud921600}},
         1,
         true},
        {"921600 before a lower port at 115200",
         {{3, kCodeVarno, kBaud921600}, {0, kCodeVarno2, kBaud115200}},
         3,
         false},
        {"both at 115200: the lower port",
         {{8, kCodeVarno2, kBaud115200}, {2, kCodeVarno, kBaud115200}},
         2,
         false},
        {"a programmer before them is passed over",
         {{0, kCodeZelt1, kBaud921600}, {4, kCodeVarno2, kBaud921600}},
         4,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig;
        std::vector<std::unique_ptr<FakeEmulator>> devices;
        for (const Attached& a : c.devices) {
            // Each fake lives in a unique_ptr so that the object given to attach is not moved when
            // the vector grows.
            devices.push_back(std::make_unique<FakeEmulator>(
                DeviceIdent{static_cast<std::uint8_t>(a.code), 1, 'A'}, a.baud));
            rig.bus.attach(a.port, *devices.back());
        }
        ASSERT_TRUE(ScanForEmulator(rig.context, rig.window));
        EXPECT_EQ(rig.window.emulator.portIndex, c.foundPort);
        EXPECT_EQ(rig.window.emulator.Varno2Connected, c.varno2);
        EXPECT_EQ(rig.window.emulator.VarnoConnected, !c.varno2);
        EXPECT_EQ(rig.device(c.varno2 ? "DevicePortVARNO2.0" : "DevicePortVARNO"),
                  portName(c.foundPort));
        // Only the kept channel stays open; nothing is tried after it.
        EXPECT_EQ(rig.bus.openLinks(), 1);
        EXPECT_EQ(rig.bus.openedPorts().back(), c.foundPort);
    }
}

TEST(DeviceScan, NothingFoundAfterSeventyAttemptsAndNothingWhenAlreadyConnected) {
    DeviceRig rig;
    // kPortCount ports exist and none answers, so the seventy opens cover every port at both
    // speeds, and each is closed again.
    for (int port = 0; port < kPortCount; ++port)
        rig.bus.port(port); // every port exists, none answers
    EXPECT_FALSE(ScanForEmulator(rig.context, rig.window));
    EXPECT_EQ(rig.bus.openedPorts().size(), 70u);
    EXPECT_EQ(rig.bus.openLinks(), 0);
    // A failed scan leaves the stored port at its default of COM5.
    EXPECT_EQ(rig.device("DevicePortVARNO"), "COM5");

    FakeEmulator zelt({kCodeZelt1, 2, 'B'});
    rig.bus.attach(9, zelt);
    // ScanForProgrammer finds the kCodeZelt1 device on port 9 and stores COM10.
    EXPECT_TRUE(ScanForProgrammer(rig.context, rig.window));
    EXPECT_TRUE(rig.window.programmer.Zelt1Connected);
    EXPECT_EQ(rig.device("DevicePortZELT1"), "COM10");

    rig.bus.clearEvents();
    // With the connected flag already set, the scan returns false at once and touches no port.
    rig.window.emulator.VarnoConnected = true;
    EXPECT_FALSE(ScanForEmulator(rig.context, rig.window));
    EXPECT_TRUE(rig.bus.events().empty());
}

// ---------------------------------------------------------------------------------------
// Opening from the stored port

TEST(DeviceOpen, Varno2OnItsStoredPortOpensWithoutAScan) {
    DeviceRig rig;
    // COM3 maps to index 2, where the device is attached.
    rig.setDevice("DevicePortVARNO2.0", "COM3");
    FakeEmulator varno2({kCodeVarno2, 4, 'D'});
    rig.bus.attach(2, varno2);
    // Set beforehand to show that opening this kind leaves ident untouched.
    rig.window.emulator.ident = {1, 2, 3};

    ASSERT_TRUE(OpenDeviceFromRegistry(rig.context, rig.window, kCodeVarno2));
    // This kind opens with 4096/2048 sizes, needs no speed switch, and ends with op5 after
    // identification; no scan runs.
    EXPECT_EQ(describe(rig.bus.events()),
              (std::vector<std::string>{"open 4096/2048", "format 921600", "purge", "write 56 56",
                                        "op5"}));
    EXPECT_TRUE(rig.window.emulator.Varno2Connected);
    // The identification bytes are kept only for a VARNO.
    EXPECT_EQ(rig.window.emulator.ident, (DeviceIdent{1, 2, 3}));

    // A set flag answers at once.
    rig.bus.clearEvents();
    EXPECT_TRUE(OpenDeviceFromRegistry(rig.context, rig.window, kCodeVarno2));
    EXPECT_TRUE(rig.bus.events().empty());
}

TEST(DeviceOpen, VarnoKeepsItsIdentificationAndLargeQueues) {
    DeviceRig rig; // DevicePortVARNO defaults to COM5
    FakeEmulator varno({kCodeVarno, 3, 'E'});
    rig.bus.attach(4, varno);

    // The default COM5 is index 4. This kind opens with 8192/8192 sizes, sends no op5 and copies
    // the reply into ident.
    ASSERT_TRUE(OpenDeviceFromRegistry(rig.context, rig.window, kCodeVarno));
    EXPECT_EQ(
        describe(rig.bus.events()),
        (std::vector<std::string>{"open 8192/8192", "format 921600", "purge", "write 56 56"}));
    EXPECT_TRUE(rig.window.emulator.VarnoConnected);
    EXPECT_EQ(rig.window.emulator.ident, (DeviceIdent{kCodeVarno, 3, 'E'}));
}

TEST(DeviceOpen, FailuresLeaveTheChannelClosed) {
    // A wrong device costs five events: open, format, purge, write and close. A refused speed
    // stops after three events. A name without a number, or a port with nothing attached, opens
    // nothing at all.
    const struct {
        const char* name;
        const char* storedPort;
        bool refuseSpeed;
        int answeringCode;
        std::size_t events;
    } cases[] = {
        {"another device answers", "COM3", false, kCodeVarno, 5},
        {"the port refuses the speed", "COM3", true, kCodeVarno2, 3},
        {"a name without a number", "COMX", false, kCodeVarno2, 0},
        {"no such port", "COM30", false, kCodeVarno2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRig rig;
        rig.setDevice("DevicePortVARNO2.0", c.storedPort);
        FakeEmulator device({static_cast<std::uint8_t>(c.answeringCode), 1, 'A'});
        test::FakePort& port = rig.bus.attach(2, device);
        if (c.refuseSpeed)
            port.refusedSpeeds.insert(kBaud921600);

        EXPECT_FALSE(OpenDeviceFromRegistry(rig.context, rig.window, kCodeVarno2));
        // Every failure leaves both connection flags clear and the channel closed.
        EXPECT_FALSE(rig.window.emulator.connected());
        EXPECT_FALSE(rig.window.emulator.isOpen());
        EXPECT_EQ(rig.bus.openLinks(), 0);
        EXPECT_EQ(rig.bus.events().size(), c.events);
    }
}

// ---------------------------------------------------------------------------------------
// Closing channels

TEST(DeviceChannels, ClosingTakesTheDeviceFromEveryWindow) {
    DeviceRig rig;
    FakeEmulator varno({kCodeVarno, 1, 'A'});
    FakeEmulator zelt({kCodeZelt1, 1, 'A'});
    rig.bus.attach(4, varno);
    rig.bus.attach(6, zelt);
    rig.setDevice("DevicePortZELT1", "COM7");
    DeviceChannels other;
    // other is registered in the rig's directory, so the Close calls below reach it even though it
    // is not rig.window.
    rig.directory.add(other);

    ASSERT_TRUE(OpenDeviceFromRegistry(rig.context, other, kCodeVarno));
    ASSERT_TRUE(OpenDeviceFromRegistry(rig.context, other, kCodeZelt1));
    ASSERT_EQ(rig.bus.openLinks(), 2);

    // Closes the emulator in every registered window and leaves the programmer link open.
    CloseEmulatorChannels(rig.directory);
    EXPECT_FALSE(other.emulator.connected());
    EXPECT_FALSE(other.emulator.isOpen());
    EXPECT_TRUE(other.programmer.Zelt1Connected);
    EXPECT_EQ(rig.bus.openLinks(), 1);

    CloseProgrammerChannels(rig.directory);
    EXPECT_FALSE(other.programmer.connected());
    EXPECT_EQ(rig.bus.openLinks(), 0);

    ASSERT_TRUE(OpenDeviceFromRegistry(rig.context, rig.window, kCodeVarno));
    // Closes this window's emulator without writing a report line.
    DisableEmulator(rig.window);
    EXPECT_FALSE(rig.window.emulator.connected());
    EXPECT_EQ(rig.bus.openLinks(), 0);
    EXPECT_TRUE(rig.sink.lines.empty()); // "&Disable" says nothing
}

// ---------------------------------------------------------------------------------------
// The start-up search

TEST(StartupSearch, ListsEveryDeviceStoresItsPortAndLeavesItAt921600) {
    DeviceRig rig;
    FakeEmulator trel({kCodeTrel1, 3, 'B'});
    FakeEmulator zelt({kCodeZelt1, 2, 'C'}, kBaud115200);
    FakeEmulator varno2({kCodeVarno2, 1, 'A'});
    rig.bus.attach(0, trel);
    rig.bus.attach(2, zelt);
    rig.bus.attach(6, varno2);
    // Port 4 answers with code 9, which is not a known kind and is never listed.
    rig.bus.port(4).respond = test::scriptedReplies({{9, 9, 9}}); // an unknown device
    int pumps = 0;
    // Counts calls to the pump hook, so the test can see that events were serviced during the
    // search.
    rig.context.setPumpEvents([&] { ++pumps; });
    RecordingSearchView view;
    // Lines left in the view are cleared when the search starts, since only five lines remain
    // afterwards.
    view.lines = {"left from before"};

    const std::vector<FoundDevice> found = StartupDeviceSearch(rig.context, view);

    // Ports are tried at once, so the devices are listed in the order they answer.
    ASSERT_EQ(view.lines.size(), 5u);
    EXPECT_EQ(view.lines.front(), "Please wait while I search for Quillon devices...");
    EXPECT_EQ(view.lines.back(), "...search complete");
    // The lines between the first and last come in answer order, so they are sorted before
    // comparison.
    std::vector<std::string> listed(view.lines.begin() + 1, view.lines.end() - 1);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "Found: TREL1 v2.3.B COM1",
                          "Found: VARNO 2.0 v20.1.A COM7",
                          "Found: ZELT1 v5.2.C COM3",
                      }));
    // The result keeps the order of a search one port at a time: 921600 first, then 115200.
    ASSERT_EQ(found.size(), 3u);
    // Ports 0 and 6 answered at 921600, and port 2 only on the 115200 pass.
    EXPECT_EQ(found[0].portIndex, 0);
    EXPECT_EQ(found[1].portIndex, 6);
    EXPECT_EQ(found[2].portIndex, 2);
    EXPECT_EQ(found[2].baud, kBaud115200);
    EXPECT_EQ(rig.device("DevicePortTREL1"), "COM1");
    EXPECT_EQ(rig.device("DevicePortZELT1"), "COM3");
    EXPECT_EQ(rig.device("DevicePortVARNO2.0"), "COM7");
    // No device of that kind was found, so its stored port keeps the default.
    EXPECT_EQ(rig.device("DevicePortVARNO"), "COM5");
    EXPECT_EQ(rig.bus.openLinks(), 0);
    // The 115200 device was switched during the search, and its last frame on port 2 is the speed
    // switch.
    EXPECT_EQ(zelt.baud, kBaud921600);
    EXPECT_GE(pumps, 1); // events ran while the ports were tried
    // Every open in the search uses the 4096/2048 sizes.
    for (const WireEvent& e : rig.bus.events()) {
        if (e.kind == WireEvent::Open) {
            EXPECT_EQ(std::make_pair(e.value, e.value2), std::make_pair(4096, 2048));
        }
    }
    EXPECT_EQ(rig.bus.frames(2).back(), kSpeedSwitch);

    // RETRY: the programmer now answers at 921600, so it comes in port order.
    const std::vector<FoundDevice> again = StartupDeviceSearch(rig.context, view);
    ASSERT_EQ(again.size(), 3u);
    // Port 2 now answers on the first pass, so it sits between ports 0 and 6.
    EXPECT_EQ(again[1].portIndex, 2);
    EXPECT_EQ(again[1].baud, kBaud921600);

    // One port at a time gives the same result.
    RecordingSearchView serial;
    EXPECT_EQ(StartupDeviceSearch(rig.context, serial, 1), again);
}

TEST(StartupSearch, NoDeviceAndStoppingEarly) {
    DeviceRig rig;
    // Port 0 exists but nothing answers on it.
    rig.bus.port(0);
    RecordingSearchView view;
    EXPECT_TRUE(StartupDeviceSearch(rig.context, view).empty());
    EXPECT_EQ(view.lines, (std::vector<std::string>{
                              "Please wait while I search for Quillon devices...",
                              "No devices were found",
                              "The program will automatically search for",
                              "hardware when needed. Press continue",
                              "to use the program.",
                          }));

    // CONTINUE before any port was tried: nothing is opened or listed.
    DeviceRig busy;
    FakeEmulator varno({kCodeVarno, 1, 'A'}, kBaud115200);
    busy.bus.attach(3, varno);
    RecordingSearchView stopping;
    // With a limit of 0 ports, the view asks to stop before the first port. The search then opens
    // nothing, adds no closing lines and returns an empty list.
    stopping.stopAfterPorts = 0;
    EXPECT_TRUE(StartupDeviceSearch(busy.context, stopping).empty());
    EXPECT_EQ(stopping.lines,
              std::vector<std::string>{"Please wait while I search for Quillon devices..."});
    EXPECT_EQ(busy.bus.openLinks(), 0);
    EXPECT_TRUE(busy.bus.openedPorts().empty());
}

} // namespace
} // namespace calvane
