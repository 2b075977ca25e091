// The simulated device's side of the protocol, in-process: what the simulator program says
// on its pseudo-terminal.

#include "devsim/SimDevice.h"

#include "devices/EmulatorFrames.h"

#include <gtest/gtest.h>

namespace calvane::devsim {
namespace {

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A session of the host: identify, select bank 4, write two blocks, read one back, query.
Bytes session() {
    Bytes block(256);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);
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
    Bytes reply = {kCodeVarno2, 1, 'A', 4, 'K', 'K'};
    reply.insert(reply.end(), block.begin(), block.end());
    reply.push_back(FrameChecksum(block));
    reply.push_back(4); // read/write bank
    reply.push_back(0); // persistent bank
    return reply;
}

TEST(SimDevice, AnswersTheSameHoweverTheBytesAreSplit) {
    const Bytes wire = session();
    for (std::size_t chunk :
         {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{260}, wire.size()}) {
        SimDevice device(SimKind::Varno2);
        Bytes replies;
        for (std::size_t at = 0; at < wire.size(); at += chunk) {
            const std::size_t n = std::min(chunk, wire.size() - at);
            const Bytes r = device.receive(std::span(wire).subspan(at, n), kBaud921600);
            replies.insert(replies.end(), r.begin(), r.end());
        }
        EXPECT_EQ(replies, expectedReplies()) << "chunks of " << chunk;
        EXPECT_EQ(device.bank(4)[0x2100], 0xAB);
        EXPECT_EQ(device.bank(4)[0x2101], 0xCD);
        EXPECT_EQ(device.bank(4)[0x2102], 0xFF) << "memory starts erased";
    }
}

TEST(SimDevice, FramesWithAWrongChecksumAreIgnored) {
    SimDevice device(SimKind::Varno);
    Bytes frame = selectRwBankFrame(6);
    frame.back() ^= 1;
    EXPECT_TRUE(device.receive(frame, kBaud921600).empty());
    EXPECT_EQ(device.rwBank(), 0);
}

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

TEST(SimDevice, ProgrammersIdentifyAndIgnoreEmulatorFrames) {
    for (const auto& [kind, code] :
         {std::pair{SimKind::Zelt1, kCodeZelt1}, std::pair{SimKind::Trel1, kCodeTrel1}}) {
        SimDevice device(kind);
        const Bytes replies = device.receive(join({queryRwBankFrame(), {'V', 'V'}}), kBaud921600);
        ASSERT_EQ(replies.size(), 3u);
        EXPECT_EQ(replies[0], code);
    }
}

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
        EXPECT_EQ(device.receive(join({write, write, write}), kBaud921600), (Bytes{'K', 'K'}));
        EXPECT_EQ(device.writeFrames(), 3);
    }
    {
        // The frame that crosses the limit gets no answer: the device is gone.
        SimDevice device(SimKind::Varno2, kBaud921600, *parseFault("die-after=6"));
        EXPECT_EQ(device.receive(Bytes{'V', 'V'}, kBaud921600).size(), 3u);
        EXPECT_TRUE(device.receive(queryRwBankFrame(), kBaud921600).empty());
        EXPECT_TRUE(device.dead());
    }
}

TEST(SimDevice, ParsesOnlyKnownFaults) {
    for (const char* bad : {"", "loud", "die-after=", "die-after=x", "refuse-block=0", "short=1"})
        EXPECT_FALSE(parseFault(bad)) << bad;
    EXPECT_EQ(parseFault("die-after=300")->value, 300);
}

} // namespace
} // namespace calvane::devsim
