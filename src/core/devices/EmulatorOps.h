#pragma once

#include "devices/DeviceContext.h"
#include "devices/EmulatorFrames.h"
#include "util/Status.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace calvane {

class BinImage;
struct TagSnapshot;

// Time-out of the one-byte reply to a bank query, selection or setting.
inline constexpr int kBankReplyTimeoutMs = 200;
// How long a write frame may wait for its first reply byte before the acknowledgement read
// (whose own time-out is the device key's WriteDelay).
inline constexpr int kWriteReplyWaitMs = 1000;
// A bank read gives up when its checksum retries exceed this many.
inline constexpr int kBankReadRetryLimit = 499;
// Reading a load back gives up sooner: the emulator has just acknowledged every frame.
inline constexpr int kVerifyRetryLimit = 20;
// Extra time-out of a retried block read.
inline constexpr int kRetryExtraMs = 200;
// A block that keeps arriving broken is given up once its retries have taken this long: a
// retry costs its whole time-out, and a tuner must not wait minutes for a bad cable.
inline constexpr int kBlockRetryBudgetMs = 5000;
// This many frames in a row without any reply mean the emulator stopped answering: the
// operation stops instead of waiting out the time-out of every frame that is left.
inline constexpr int kSilentFrameLimit = 3;

struct BankWriteResult {
    std::int64_t elapsedMs = 0;
    int missingReplies = 0; // write frames whose acknowledgement did not arrive
};

enum class BlockRead { Read, GaveUp, Stopped };

// The exchanges of one operation on a window's emulator channel, which must be open.
//
// Each reply is read with its time-out; a reply that does not come is counted, so that the
// operation can refuse to call itself a success. The operation stops at once when the link
// reports the device gone ("Lost the emulator on COM1 (/dev/ttyUSB0): the operation was
// stopped.") or when kSilentFrameLimit frames in a row got no reply at all ("The emulator on
// COM1 (/dev/ttyUSB0) stopped answering: the operation was stopped."). That line is reported,
// the channel is closed (both flags cleared), and from then on every call returns at once
// without touching the link and report() shows nothing, so the line is the last one.
class EmulatorLink {
public:
    EmulatorLink(DeviceContext& context, EmulatorChannel& channel);

    bool stopped() const { return m_stopped; }
    // Replies that did not arrive since this object was made.
    int missingReplies() const { return m_missing; }
    // The line that stopped the operation (empty while it runs).
    const std::string& stopMessage() const { return m_stopMessage; }
    // The port as messages name it: "COM1 (/dev/ttyUSB0)".
    const std::string& port() const { return m_port; }
    // A message line, unless the operation has stopped.
    void report(std::string_view text);

    // Bank replies: nothing when the reply did not come.
    std::optional<std::uint8_t> QueryRwBank();
    std::optional<std::uint8_t> QueryPersistentBank();
    // The reply is not judged, only counted when missing.
    void SelectRwBank(int bank);
    void SetPersistentBank(int bank);
    // Sets persistent bank 8 when the emulator does not report it already.
    void EnsurePersistentBank8();

    // Writes image bytes p..p + 0xDFFF (0xFF past the end of the image's array) to addresses
    // 0x2000..0xFFFF of the current read/write bank in 224 frames, then reports
    // "Write Completed in " + the duration, and "No reply to N of 224 write frames" when
    // acknowledgements were missing.
    BankWriteResult WriteBank(const BinImage& image, std::uint32_t p);

    // One write frame of n image bytes at offset o (1 ≤ n ≤ 256, within one slot), after
    // selecting the read/write bank of the slot-to-bank map for the channel's stored bank type.
    // False when the map has no place for o (nothing is sent).
    bool WriteImageBytes(const BinImage& image, std::uint32_t o, int n);

    // Reads the block at address of the current read/write bank into out, resending while it
    // arrives short or its checksum fails. retries counts across calls; the read gives up once
    // it exceeds limit or once this block's retries have taken kBlockRetryBudgetMs.
    BlockRead readBlock(std::uint16_t address, std::span<std::uint8_t, kBlockSize> out,
                        int timeoutMs, int& retries, int limit);

    DeviceContext& context() { return m_context; }

    // Frames the progress bar counts for this operation (0: no progress shown).
    void expectFrames(int total) { m_framesTotal = total; }

private:
    std::optional<std::uint8_t> exchange(const Bytes& frame, int timeoutMs);
    // After a read of got bytes: true (and the operation stopped) when the device is gone or
    // has now missed kSilentFrameLimit replies in a row. A read that got nothing counts as a
    // missing reply.
    bool afterReply(std::size_t got);
    void stop(std::string message);

    DeviceContext& m_context;
    EmulatorChannel& m_channel;
    std::string m_port;
    bool m_stopped = false;
    std::string m_stopMessage;
    int m_missing = 0;
    int m_missingInARow = 0;
    int m_framesTotal = 0;
    int m_framesDone = 0;
};

// "&Enable": takes the emulator from every other window, opens it from the stored ports (VARNO
// 2.0, then VARNO) or searches for it, stores the image's bank type in the channel, loads the
// image and, when the setting asks for it, reads it back. Success means real-time mode: every
// reply arrived and the read-back matched. Otherwise the channel is closed and the failure
// names the reason and the port (no device or a port in use, a lost or silent device, missing
// replies, the first byte that differs). The image is never changed. A load that leaves part
// of the image out (an unrecognised file larger than one bank) says how much first.
Status EnableRealTime(DeviceContext& context, DeviceChannels& channels, const BinImage& image);

// "Write Calibration Data": loads the image again into the emulator enabled before, with the
// bank type computed afresh. Without an emulator it stops without a message (and fails).
Status LoadImage(DeviceContext& context, DeviceChannels& channels, const BinImage& image);

// Real-time hand-off after an edit: every byte of the snapshot's range that differs in the
// image now is written at its own offset, in ascending order, one frame each. Does nothing
// outside real-time mode. Fails when replies were missing or the device went away (then the
// window leaves real-time mode); the image is never changed.
Status SendChangedBytes(DeviceContext& context, DeviceChannels& channels, const TagSnapshot& before,
                        const BinImage& image);

// Reads the current read/write bank into programFolder/"static_rw_bank<n>.bin": 65,536 bytes,
// the first 8,192 of them 0xFF. Reports "Reading Static Bank<n> " first. A block that cannot be
// read whole ends the read and nothing is written.
Status ReadBankToFile(EmulatorLink& emulator, int n);

// The bank utilities of the emulator's menu. Without an emulator each reports the context's
// not-enabled text ("Varno Not Enabled.  Click Enable." in a window) and fails. A bank outside 0..7
// (a group other than 0 or 4) is refused before anything is sent. Success needs every reply;
// otherwise the success line is replaced by "The emulator on COMn (...) did not answer N of its
// commands: ...".
Status ReadCurrentStaticBank(DeviceContext& context, DeviceChannels& channels);
Status WriteEecIVToStaticBank(DeviceContext& context, DeviceChannels& channels,
                              const BinImage& image, int bank);
// group is 0 or 4; a one-bank image does nothing.
Status WriteEecVToStaticBank(DeviceContext& context, DeviceChannels& channels,
                             const BinImage& image, int group);

enum class InitializationBank { FactoryDefault, Ford, GM, Honda };
Status SetInitializationBank(DeviceContext& context, DeviceChannels& channels,
                             InitializationBank selection);
Status SetStaticBankSelection(DeviceContext& context, DeviceChannels& channels, int bank);

} // namespace calvane
