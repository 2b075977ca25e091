// The editor's serial link on a simulated device: the port naming, the exchanges, and a device
// that goes away.

#include "../support/SimProcess.h"

#include "devices/DeviceProtocol.h"
#include "devices/EmulatorFrames.h"
#include "platform/QtSerialLink.h"

#include <gtest/gtest.h>

namespace calvane::test {
namespace {

class QtSerialLinkTest : public ::testing::Test {
protected:
    void SetUp() override { CALVANE_REQUIRE_PTY(); }
    void TearDown() override { ::unsetenv("CALVANE_PORTS"); }

    // Starts a simulator and names it COM2 (COM1 names nothing that exists).
    std::unique_ptr<SimProcess> start(std::vector<std::string> args) {
        auto sim = std::make_unique<SimProcess>(args);
        const std::string ports = "/nonexistent/port," + sim->path();
        ::setenv("CALVANE_PORTS", ports.c_str(), 1);
        return sim;
    }
};

TEST_F(QtSerialLinkTest, IdentifiesAndExchangesFramesOnTheNamedPort) {
    auto sim = start({"--device", "varno2"});
    ASSERT_TRUE(sim->started());
    QtSerialLink link;
    EXPECT_FALSE(link.open(0, {4096, 2048})) << "COM1 has no device";
    ASSERT_TRUE(link.open(1, {4096, 2048}));
    ASSERT_TRUE(link.setFormat(kBaud921600)) << "DTR and RTS errors on a pty do not count";
    const auto ident = IdentifyDevice(link, 500);
    ASSERT_TRUE(ident);
    EXPECT_EQ((*ident)[0], kCodeVarno2);

    link.write(selectRwBankFrame(3));
    std::uint8_t reply[1];
    ASSERT_EQ(link.read(reply, 500), 1u);
    link.write(readBlockFrame(0x2000));
    // The reply arrives while nothing reads: bytesWaiting must look at the port itself.
    std::size_t waiting = 0;
    for (int i = 0; i < 500 && waiting < 257; ++i) {
        waiting = link.bytesWaiting();
        if (waiting < 257)
            ::usleep(1000);
    }
    EXPECT_EQ(waiting, 257u);
    std::array<std::uint8_t, 257> block{};
    EXPECT_EQ(link.read(block, 500), 257u);
    EXPECT_EQ(block[0], 0xFF);
    EXPECT_EQ(block[256], FrameChecksum(std::span(block).first(256)));
    EXPECT_FALSE(link.gone());
}

TEST_F(QtSerialLinkTest, ADeviceThatGoesAwayClosesThePort) {
    auto sim = start({"--device", "varno2"});
    ASSERT_TRUE(sim->started());
    QtSerialLink link;
    ASSERT_TRUE(link.open(1, {8192, 8192}));
    ASSERT_TRUE(link.setFormat(kBaud921600));
    ASSERT_TRUE(IdentifyDevice(link, 500));
    sim->stop();

    std::uint8_t reply[1];
    EXPECT_EQ(link.read(reply, 2000), 0u);
    EXPECT_TRUE(link.gone());
    // Later reads fail at once instead of waiting out their time-out.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.read(reply, 2000), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(link.bytesWaiting(), 0u);
    link.close();
    EXPECT_FALSE(link.gone());
}

} // namespace
} // namespace calvane::test
