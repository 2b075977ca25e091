// The OBD-II cable driver against the simulated cable on the scripted bus: the frames on the
// wire, the search over ports and speeds, and what is taken from the replies.

#include "datalog/CableFrames.h"
#include "datalog/TDatalog.h"

#include "support/CableRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvane::datalog {
namespace {

using devsim::CableFault;
using devsim::CableModel;
using devsim::SimCable;
using test::FakeClock;
using test::FakeSerialBus;

// COM1 and COM2 are ports without a cable, COM3 holds the cable.
constexpr int kPort = 2;

// Puts the simulated cable on port index 2 (COM3) for every test, so each test only chooses the
// model, the starting speed and the fault.
struct CableRig : test::CableRig {
    explicit CableRig(CableModel model, int speed = 19200, CableFault fault = {})
        : test::CableRig(model, kPort, speed, fault) {}
};

// Keeps the low 8 bits of each int, so expected frames can be written inline as numbers.
Bytes hex(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes)
        out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// Compares each frame builder's output with the exact bytes expected on the wire. The simple
// commands differ only in their third and last bytes. Every OBD request shares the same seven
// leading bytes before its mode and parameter.
TEST(DatalogFrames, CommandsGoOutAsTheCableKnowsThem) {
    struct Case {
        const char* what;
        Bytes frame;
        Bytes expected;
    };
    const Case cases[] = {
        {"firmware", simpleCommandFrame(kCmdFirmwareVersion), hex({0x01, 0x01, 0x00, 0x00, 0x02})},
        {"model", simpleCommandFrame(kCmdModelNumber), hex({0x01, 0x01, 0x02, 0x00, 0x04})},
        {"current protocol", simpleCommandFrame(kCmdCurrentProtocol),
         hex({0x01, 0x01, 0x03, 0x00, 0x05})},
        {"serial", simpleCommandFrame(kCmdSerialNumber), hex({0x01, 0x01, 0x04, 0x00, 0x06})},
        {"supported", simpleCommandFrame(kCmdSupportedProtocols),
         hex({0x01, 0x01, 0x13, 0x00, 0x15})},
        {"power", simpleCommandFrame(kCmdVehiclePower), hex({0x01, 0x01, 0x31, 0x00, 0x33})},
        {"protocol 1", setProtocolFrame(1), hex({0x01, 0x02, 0x23, 0x01, 0x00, 0x27})},
        {"protocol 2", setProtocolFrame(2), hex({0x01, 0x02, 0x23, 0x02, 0x00, 0x28})},
        {"OBD requirements", obdRequestFrame(0x01, 0x1C),
         hex({0x01, 0x01, 0x40, 0x05, 0x61, 0x6A, 0xF1, 0x01, 0x1C, 0x20})},
        {"oxygen sensors", obdRequestFrame(0x01, 0x13),
         hex({0x01, 0x01, 0x40, 0x05, 0x61, 0x6A, 0xF1, 0x01, 0x13, 0x17})},
        {"engine speed", obdRequestFrame(0x01, 0x0C),
         hex({0x01, 0x01, 0x40, 0x05, 0x61, 0x6A, 0xF1, 0x01, 0x0C, 0x10})},
        {"load", obdRequestFrame(0x01, 0x04),
         hex({0x01, 0x01, 0x40, 0x05, 0x61, 0x6A, 0xF1, 0x01, 0x04, 0x08})},
        {"VIN", obdRequestFrame(0x09, 0x02),
         hex({0x01, 0x01, 0x40, 0x05, 0x61, 0x6A, 0xF1, 0x09, 0x02, 0x0E})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.frame, c.expected) << c.what;
}

// The fifth byte is 230400 divided by the speed: 230400 / 19200 = 12 and 230400 / 9600 = 24.
TEST(DatalogFrames, SetSpeedCarriesTheDivisorOf230400) {
    const std::pair<int, Bytes> cases[] = {
        {230400, hex({0x01, 0x03, 0x07, 0x00, 1, 0x00, 0x0C})},
        {115200, hex({0x01, 0x03, 0x07, 0x00, 2, 0x00, 0x0D})},
        {57600, hex({0x01, 0x03, 0x07, 0x00, 4, 0x00, 0x0F})},
        {38400, hex({0x01, 0x03, 0x07, 0x00, 6, 0x00, 0x11})},
        {19200, hex({0x01, 0x03, 0x07, 0x00, 12, 0x00, 0x17})},
        {9600, hex({0x01, 0x03, 0x07, 0x00, 24, 0x00, 0x23})},
        // A speed the command does not know goes out as 115200.
        {921600, hex({0x01, 0x03, 0x07, 0x00, 2, 0x00, 0x0D})},
    };
    for (const auto& [baud, frame] : cases)
        EXPECT_EQ(setSpeedFrame(baud), frame) << baud;
}

TEST(DatalogFrames, RepliesReadAsTexts) {
    // 0x08 on its own gives an empty text. 0xFF gives seven entries, and B1S4 is not among them.
    EXPECT_EQ(oxygenSensorsText(0x11), "B1S1=Present  B2S1=Present  ");
    EXPECT_EQ(oxygenSensorsText(0x08), "");
    EXPECT_EQ(oxygenSensorsText(0xFF), "B1S1=Present  B1S2=Present  B1S3=Present  B2S1=Present  "
                                       "B2S2=Present  B2S3=Present  B2S4=Present  ");
    // Codes 0 and 7 lie outside the named ones, and both read as "Unknown".
    const std::pair<int, const char*> obd[] = {
        {1, "OBD-II (California ARB)"},
        {2, "OBD (Federal EPA)"},
        {3, "OBD and OBD-II"},
        {4, "OBD-I"},
        {5, "Not Intended to meet any OBD requirements"},
        {6, "EOBD (Europe)"},
        {0, "Unknown"},
        {7, "Unknown"},
    };
    for (const auto& [code, text] : obd)
        EXPECT_EQ(obdRequirementsText(static_cast<std::uint8_t>(code)), text) << code;
    // The firmware reply's three middle bytes are printed in decimal and joined by dots, so 2, 10
    // and 255 become "2.10.255". The model text ends before the zero byte.
    EXPECT_EQ(firmwareText(hex({0x01, 0x03, 0x80, 2, 10, 255, 0x91})), "2.10.255");
    EXPECT_EQ(replyText(hex({0x01, 0x06, 0x82, 'L', 'D', 'V', '6', 'S', 0x00, 0x99})), "LDV6S");
    // As these four show, the kind follows the model text: LDV6S is serial, LDV6U and ATUSB-2 are
    // USB, and ELM327 is no cable at all.
    EXPECT_EQ(cableKindOf("OBD LDV6S"), CableKind::Serial);
    EXPECT_EQ(cableKindOf("LDV6U"), CableKind::Usb);
    EXPECT_EQ(cableKindOf("ATUSB-2"), CableKind::Usb);
    EXPECT_EQ(cableKindOf("ELM327"), CableKind::None);
}

// A serial cable found at 19200 is sent the set speed frame with divisor 2, and the host then
// moves to 115200. The serial number request therefore already goes out at the new speed on both
// sides.
TEST(DatalogCable, SerialCableAt19200IsMovedTo115200OnBothSides) {
    CableRig rig(CableModel::Serial);
    ASSERT_TRUE(rig.driver.open_com());

    EXPECT_TRUE(rig.driver.isOpen());
    EXPECT_TRUE(rig.driver.serialCable());
    EXPECT_FALSE(rig.driver.usbCable());
    EXPECT_EQ(rig.driver.portName(), "COM3");
    EXPECT_EQ(rig.driver.portIndex(), kPort);
    EXPECT_EQ(rig.driver.modelNumber(), "LDV6S");
    EXPECT_EQ(rig.driver.serialNumber(), SimCable::kSerialNumber);
    const std::vector<Bytes> expected = {simpleCommandFrame(kCmdModelNumber),
                                         hex({0x01, 0x03, 0x07, 0x00, 0x02, 0x00, 0x0D}),
                                         simpleCommandFrame(kCmdSerialNumber)};
    EXPECT_EQ(rig.bus.frames(kPort), expected);
    EXPECT_EQ(rig.formats(kPort), (std::vector<int>{19200, 115200}));
    EXPECT_EQ(rig.driver.speed(), 115200);
    EXPECT_EQ(rig.cable.speed(), 115200);
    // The ports without a cable were asked and let go.
    EXPECT_EQ(rig.bus.frames(0), std::vector<Bytes>{simpleCommandFrame(kCmdModelNumber)});
    EXPECT_EQ(rig.bus.frames(1), std::vector<Bytes>{simpleCommandFrame(kCmdModelNumber)});
    EXPECT_EQ(rig.bus.openLinks(), 1);
    // Both sides keep talking at the new speed.
    EXPECT_EQ(rig.driver.get_firmware_version(), "2.1.7");
}

// A USB cable is sent no set speed frame. Only the host moves to 921600, and the serial number is
// asked there.
TEST(DatalogCable, UsbCableAt19200SwitchesOnlyTheHostTo921600) {
    CableRig rig(CableModel::Usb);
    ASSERT_TRUE(rig.driver.open_com());

    EXPECT_TRUE(rig.driver.usbCable());
    EXPECT_FALSE(rig.driver.serialCable());
    const std::vector<Bytes> expected = {simpleCommandFrame(kCmdModelNumber),
                                         simpleCommandFrame(kCmdSerialNumber)};
    EXPECT_EQ(rig.bus.frames(kPort), expected);
    EXPECT_EQ(rig.formats(kPort), (std::vector<int>{19200, 921600}));
    EXPECT_EQ(rig.driver.speed(), 921600);
}

TEST(DatalogCable, SerialCableAlreadyAt115200IsFoundInTheSecondRound) {
    CableRig rig(CableModel::Serial, 115200);
    ASSERT_TRUE(rig.driver.open_com());

    // At 19200 its answer never came: every port was tried, then COM1 to COM3 at 115200.
    EXPECT_EQ(rig.bus.openedPorts(), (std::vector<int>{0, 1, kPort, 0, 1, kPort}));
    EXPECT_EQ(rig.formats(kPort), (std::vector<int>{19200, 115200}));
    EXPECT_EQ(rig.bus.frames(kPort).size(), 3u); // model at 19200, model and serial at 115200
    EXPECT_EQ(rig.driver.speed(), 115200);
}

TEST(DatalogCable, NoCableMeansFalseAndNothingHeld) {
    FakeClock clock;
    FakeSerialBus bus(clock);
    // Twenty ports exist, yet only sixteen are searched, at three speeds each: 16 × 3 = 48 opens,
    // and none is left open.
    for (int port = 0; port < 20; ++port)
        bus.port(port);
    TDatalog driver(bus, clock);

    EXPECT_FALSE(driver.open_com());
    EXPECT_FALSE(driver.isOpen());
    // COM1 to COM16 at three speeds; COM17 and above are not the cable's.
    EXPECT_EQ(bus.openedPorts().size(), 48u);
    EXPECT_EQ(bus.openLinks(), 0);
    // Asked for one port, the driver tries it at the same three speeds, adding 3 opens to the 48.
    EXPECT_FALSE(driver.open_com(3));
    EXPECT_EQ(bus.openedPorts().size(), 51u);
}

TEST(DatalogCable, ClosedDriverAnswersAtOnceWithoutTouchingTheLine) {
    CableRig rig(CableModel::Usb);
    // With no port open, each query returns its empty or default answer at once: no event reaches
    // the bus and the clock stays at 0.
    EXPECT_EQ(rig.driver.get_obd_reqs(), "Unknown");
    EXPECT_EQ(rig.driver.get_o2_config(), "");
    EXPECT_EQ(rig.driver.get_firmware_version(), "");
    EXPECT_FALSE(rig.driver.set_baudrate(115200));
    EXPECT_EQ(rig.driver.get_supported_protocol(), 0);
    EXPECT_TRUE(rig.bus.events().empty());
    EXPECT_EQ(rig.clock.nowMs(), 0);
}

TEST(DatalogCable, OpenDriverDoesNotSearchAgain) {
    CableRig rig(CableModel::Usb);
    ASSERT_TRUE(rig.driver.open_com(kPort));
    // Events are cleared so the test can show that a second open_com on an open driver does not
    // touch the bus.
    rig.bus.clearEvents();
    EXPECT_FALSE(rig.driver.open_com());
    EXPECT_TRUE(rig.bus.events().empty());
}

TEST(DatalogCable, UsbCableWithPowerReportsTheVehicle) {
    CableRig rig(CableModel::Usb);
    ASSERT_TRUE(rig.driver.open_com());
    rig.bus.clearEvents();

    // readCableStatus asks for vehicle power, model and firmware, sets the PWM protocol, then asks
    // for the VIN, the OBD requirements and the oxygen sensors, in the order the frame list below
    // checks.
    const CableStatus status = readCableStatus(rig.driver);
    EXPECT_EQ(status.connectedToPc, "Yes");
    EXPECT_EQ(status.connectedToVehicle, "Yes");
    EXPECT_EQ(status.port, "COM3");
    EXPECT_EQ(status.model, "LDV6U");
    EXPECT_EQ(status.serial, SimCable::kSerialNumber);
    EXPECT_EQ(status.firmware, "2.1.7");
    EXPECT_EQ(status.vin, "1FAFP42X8WF123456");
    EXPECT_EQ(status.obdDesign, "OBD-II (California ARB)");
    EXPECT_EQ(status.oxygenSensors, "B1S1=Present  B2S1=Present  ");
    EXPECT_EQ(rig.cable.protocol(), kProtocolPwm);
    EXPECT_EQ(rig.driver.protocol(), kProtocolPwm);
    const std::vector<Bytes> expected = {simpleCommandFrame(kCmdVehiclePower),
                                         simpleCommandFrame(kCmdModelNumber),
                                         simpleCommandFrame(kCmdFirmwareVersion),
                                         setProtocolFrame(kProtocolPwm),
                                         obdRequestFrame(0x09, 0x02),
                                         obdRequestFrame(0x01, 0x1C),
                                         obdRequestFrame(0x01, 0x13)};
    EXPECT_EQ(rig.bus.frames(kPort), expected);
}

TEST(DatalogCable, VehicleWithoutPowerOrSerialCableHasNoVin) {
    CableRig usb(CableModel::Usb);
    // With the vehicle's power off, the status reports no VIN and an empty OBD design.
    usb.cable.vehicle().power = false;
    ASSERT_TRUE(usb.driver.open_com());
    const CableStatus unpowered = readCableStatus(usb.driver);
    EXPECT_EQ(unpowered.connectedToVehicle, "No");
    EXPECT_EQ(unpowered.vin, "Not Available");
    EXPECT_EQ(unpowered.obdDesign, "");

    CableRig serial(CableModel::Serial);
    ASSERT_TRUE(serial.driver.open_com());
    serial.bus.clearEvents();
    const CableStatus status = readCableStatus(serial.driver);
    EXPECT_EQ(status.connectedToVehicle, "No");
    EXPECT_EQ(status.vin, "Not Available");
    // A serial cable is not asked about the vehicle's power.
    EXPECT_EQ(serial.bus.frames(kPort).front(), simpleCommandFrame(kCmdModelNumber));
}

TEST(DatalogCable, SampleReadsEngineSpeedAndLoad) {
    CableRig rig(CableModel::Usb);
    ASSERT_TRUE(rig.driver.open_com());
    // 0x1AF8 is 6904, and the expected 1726 is a quarter of it. The load of 0x80 reads as 128 of
    // 255.
    rig.cable.vehicle().engineSpeed = 0x1AF8;
    rig.cable.vehicle().load = 0x80;

    rig.driver.get_sample(2);
    EXPECT_EQ(rig.driver.engineSpeed(), 1726);
    EXPECT_FLOAT_EQ(rig.driver.load(), 128.0f / 255.0f);
    EXPECT_EQ(rig.cable.vehicleMessages(), 4);
}

TEST(DatalogCable, MissingRepliesReadAsZeroAndEmpty) {
    CableRig rig(CableModel::Usb, 19200, CableFault{0});
    ASSERT_TRUE(rig.driver.open_com());
    // Without replies, each reading falls back: engine speed 0, an empty VIN and sensor text, and
    // "Unknown" for the OBD requirements.
    rig.driver.get_sample(1);
    EXPECT_EQ(rig.driver.engineSpeed(), 0);
    EXPECT_EQ(rig.driver.get_vin(), "");
    EXPECT_EQ(rig.driver.get_obd_reqs(), "Unknown");
    EXPECT_EQ(rig.driver.get_o2_config(), "");
}

TEST(DatalogCable, VinComesFromItsFiveMessages) {
    Bytes reply(128, 0);
    const std::string vin = "2FMZA5145XBA12345";
    // The 17 VIN characters sit at byte 13 and then in four runs of four (25-28, 40-43, 55-58 and
    // 70-73), which gives five groups in all.
    const std::size_t positions[] = {13, 25, 26, 27, 28, 40, 41, 42, 43,
                                     55, 56, 57, 58, 70, 71, 72, 73};
    for (std::size_t i = 0; i < vin.size(); ++i)
        reply[positions[i]] = static_cast<std::uint8_t>(vin[i]);
    EXPECT_EQ(vinFromReply(reply), vin);
    // Cut to 30 bytes, only position 13 and the run 25-28 remain, which gives the first five
    // characters, "2FMZA".
    EXPECT_EQ(vinFromReply(std::span(reply).first(30)), "2FMZA");
}

TEST(DatalogSimCable, AnswersTheSameHoweverTheBytesAreSplit) {
    // The wire holds a noise byte, one OBD request and a power command. Sent whole, it gives the
    // expected 17 reply bytes. Sent again in chunks of 1, 3 and 7 bytes to fresh cables, it must
    // give the same bytes each time.
    Bytes wire = obdRequestFrame(0x01, 0x0C);
    const Bytes power = simpleCommandFrame(kCmdVehiclePower);
    wire.insert(wire.begin(), 0x55); // line noise before a frame is passed over
    wire.insert(wire.end(), power.begin(), power.end());
    SimCable whole(CableModel::Usb);
    const Bytes expected = whole.receive(wire, 921600);
    ASSERT_EQ(expected.size(), 12u + 5u);
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
        SimCable cable(CableModel::Usb);
        Bytes replies;
        for (std::size_t at = 0; at < wire.size(); at += chunk) {
            const Bytes part = cable.receive(
                std::span(wire).subspan(at, std::min(chunk, wire.size() - at)), 921600);
            replies.insert(replies.end(), part.begin(), part.end());
        }
        EXPECT_EQ(replies, expected) << chunk;
    }
    // A serial cable hears nothing sent at another speed than its own.
    SimCable serial(CableModel::Serial, 19200);
    EXPECT_TRUE(serial.receive(power, 115200).empty());
    EXPECT_FALSE(serial.receive(power, 19200).empty());
}

} // namespace
} // namespace calvane::datalog
