/*
 * Runs emulator operations over an open emulator channel. EmulatorLink wraps the channel for a
 * single operation. It counts missing one-byte replies, and it stops for good when the link
 * vanishes or kSilentFrameLimit replies in a row are lost. Stopping disconnects the channel and
 * reports the reason once. Each public operation builds a fresh link, checks the connection, sends
 * its frames and then calls finish, which turns the stop state or the missing-reply count into a
 * Status. Enabling and loading disconnect on any failure, so real-time mode is only left on after
 * a complete, answered and, when asked, verified load.
 */
#include "devices/EmulatorOps.h"

#include "devices/DeviceDiscovery.h"
#include "devices/DeviceProtocol.h"
#include "editor/EditResult.h"
#include "image/BankLayout.h"
#include "image/BinImage.h"
#include "settings/Settings.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <algorithm>
#include <array>

namespace calvane {

namespace {

constexpr const char* kNotFound = "VARNO Device Not Found.  Please check connections";
// Static bank files cover the whole 16-bit address space, so a file offset equals an emulator
// address.
constexpr std::uint32_t kStaticFileLength = 0x10000;

// A bank utility given outside real-time mode.
Status notEnabled(DeviceContext& context) {
    // The "not enabled" text goes through notFoundText before it is reported and returned.
    const std::string text = context.notFoundText(context.notEnabledText());
    context.report(text);
    return Status::failure(text);
}

// The menus offer banks 0 to 7 only; other callers (the command line) may pass anything.
Status noSuchBank(int bank) {
    return Status::failure(strprintf("There is no emulator bank %d (banks are 0 to 7)", bank));
}

bool isBank(int bank) {
    // Valid banks are 0 to kEmulatorBankCount - 1, which is 0..7.
    return bank >= 0 && bank < kEmulatorBankCount;
}

// The 256 image bytes that a bank write sends for address a of the bank held at offset p.
std::array<std::uint8_t, kBlockSize> bankBlock(const BinImage& image, std::uint32_t p,
                                               std::uint32_t a) {
    std::array<std::uint8_t, kBlockSize> block;
    // Bytes past the end of the image are sent as 0xFF. Example: a 0x8000-byte image at p = 0
    // gives an all-0xFF block for a = 0xA000, because from = 0x8000.
    block.fill(0xFF);
    const Bytes& bytes = image.working();
    const std::size_t from = std::size_t{p} + (a - kBankFirstAddress);
    if (from < bytes.size()) {
        // The last block that overlaps the image end copies only the bytes that exist; the rest
        // stays 0xFF.
        const std::size_t n = std::min<std::size_t>(kBlockSize, bytes.size() - from);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), n, block.begin());
    }
    return block;
}

// The end of an operation: stopped (already reported), replies missing, or its success line.
Status finish(EmulatorLink& emulator, const std::string& successLine, const char* notDone) {
    if (emulator.stopped())
        return Status::failure(emulator.stopMessage());
    // missingReplies counts every unanswered frame of this link, so one lost bank-select reply is
    // enough to fail the operation.
    if (emulator.missingReplies() > 0) {
        const std::string text =
            strprintf("The emulator on %s did not answer %d of its commands: %s",
                      emulator.port().c_str(), emulator.missingReplies(), notDone);
        emulator.context().report(text);
        return Status::failure(text);
    }
    emulator.context().report(successLine);
    return Status::success();
}

// Reads every bank of a load back and compares it with the image; reports the first byte that
// differs. Runs only after every write was acknowledged.
Status verifyLoad(EmulatorLink& emulator, const std::vector<BankLoad>& plan,
                  const BinImage& image) {
    DeviceContext& context = emulator.context();
    emulator.report("Verifying the banks written");
    const int timeout = context.readDelayMs();
    for (const BankLoad& load : plan) {
        // readBlock reads from whichever bank is selected, so each plan bank is selected before
        // its blocks are read.
        emulator.SelectRwBank(load.rwBank);
        // The retry counter spans the whole bank, so kVerifyRetryLimit bounds the retries of all
        // 224 blocks together, not each block.
        int retries = 0;
        for (std::uint32_t a = kBankFirstAddress; a < kBankEndAddress; a += kBlockSize) {
            std::array<std::uint8_t, kBlockSize> got{};
            const BlockRead read = emulator.readBlock(static_cast<std::uint16_t>(a), got, timeout,
                                                      retries, kVerifyRetryLimit);
            if (read == BlockRead::Stopped)
                return Status::failure(emulator.stopMessage());
            if (read == BlockRead::GaveUp) {
                const std::string text =
                    strprintf("Verify failed on %s: bank %d address %04X could not be read back",
                              emulator.port().c_str(), load.engineBank, static_cast<unsigned>(a));
                context.report(text);
                return Status::failure(text);
            }
            // The expected block is rebuilt exactly as WriteBank sent it, 0xFF padding included,
            // so a short image still verifies.
            const std::array<std::uint8_t, kBlockSize> want = bankBlock(image, load.imageOffset, a);
            const auto diff = std::mismatch(want.begin(), want.end(), got.begin());
            if (diff.first != want.end()) {
                // Index i of the first differing byte gives both the emulator address a + i and
                // the image offset that is reported.
                const auto i = static_cast<std::uint32_t>(diff.first - want.begin());
                const std::string text = strprintf(
                    "Verify failed on %s: bank %d address %04X (image offset %05X) holds %02X, "
                    "the image has %02X",
                    emulator.port().c_str(), load.engineBank, static_cast<unsigned>(a + i),
                    static_cast<unsigned>(load.imageOffset + (a - kBankFirstAddress) + i),
                    *diff.second, *diff.first);
                context.report(text);
                return Status::failure(text);
            }
        }
    }
    emulator.report("Verify OK: the emulator holds the image");
    return Status::success();
}

// Before a load whose banks do not hold the whole image (an unrecognised file larger than one
// bank goes to bank 7 from its start): how many of its bytes stay behind.
void warnPartialLoad(EmulatorLink& emulator, const BinImage& image,
                     const std::vector<BankLoad>& plan) {
    const std::uint32_t length = image.imageLength();
    // One flag per image byte; overlapping plan slots are counted once. Example: a 0x20000-byte
    // type 1 file with plan {7, 8, 0} covers 0xE000 bytes, which leaves 0x12000 unsent.
    std::vector<bool> sent(length, false);
    for (const BankLoad& load : plan)
        for (std::uint32_t i = load.imageOffset;
             i < std::min<std::uint32_t>(length, load.imageOffset + kSlotSize); ++i)
            sent[i] = true;
    const auto left = static_cast<std::size_t>(std::count(sent.begin(), sent.end(), false));
    if (left > 0)
        emulator.report(strprintf("Warning: %zu of the %u bytes of the file are not sent to the "
                                  "emulator (the load holds %u of them).",
                                  left, length, length - static_cast<std::uint32_t>(left)));
}

enum class LoadWords { Enable, Download };

// The banks of a load, with the lines of "&Enable" or of "Write Calibration Data"; then the
// read-back when asked for, and the final bank selection. Returns the sum of the bank times.
std::int64_t loadBanks(EmulatorLink& emulator, const BinImage& image, int bankType, LoadWords words,
                       Status& verified) {
    DeviceContext& context = emulator.context();
    const std::vector<BankLoad> plan = loadPlan(image, bankType);
    warnPartialLoad(emulator, image, plan);
    // Sets the progress total before the writes start; a type 4 plan expects 4 × 224 = 896 frames.
    emulator.expectFrames(static_cast<int>(plan.size()) * kBlocksPerBank);
    std::int64_t total = 0;
    // The persistent bank is made 8 before any bank is written.
    emulator.EnsurePersistentBank8();
    for (const BankLoad& load : plan) {
        if (words == LoadWords::Download)
            emulator.report(strprintf("Set read/write bank to %d", load.rwBank));
        emulator.SelectRwBank(load.rwBank);
        if (words == LoadWords::Enable)
            emulator.report(strprintf("Writing bank %d to device", load.engineBank));
        else if (bankType == 1)
            emulator.report("Loading bank 8");
        else
            emulator.report(strprintf("Loading bank %d to device", load.engineBank));
        // WriteBank returns elapsedMs 0 when it stops partway, so an interrupted bank adds nothing
        // to the total.
        total += emulator.WriteBank(image, load.imageOffset).elapsedMs;
        if (emulator.stopped())
            return total;
    }
    verified = Status::success();
    // Verify runs only when every frame so far was answered; otherwise finish reports the missing
    // replies instead.
    if (emulator.missingReplies() == 0 && context.verifyAfterLoad())
        verified = verifyLoad(emulator, plan, image);
    // verifyLoad can itself stop the link, and then the final bank selection is skipped.
    if (emulator.stopped())
        return total;
    if (words == LoadWords::Download && bankType == 4)
        emulator.report("Set read/write bank to 5");
    // The final selection leaves bank 5 selected, or bank 7 for type 1.
    emulator.SelectRwBank(finalRwBank(bankType));
    return total;
}

// Leaves real-time mode after a load that did not succeed.
Status failLoad(DeviceChannels& channels, Status failure) {
    // Disconnecting is what turns real-time mode off; the caller's failure Status is returned
    // unchanged.
    channels.emulator.disconnect();
    return failure;
}

// Writes image banks into the static banks of a plan, with the lines of the static-bank
// items; a verify follows when asked for.
Status writeStaticBanks(EmulatorLink& emulator, const BinImage& image,
                        const std::vector<BankLoad>& plan, bool reportLastBank) {
    DeviceContext& context = emulator.context();
    warnPartialLoad(emulator, image, plan);
    emulator.expectFrames(static_cast<int>(plan.size()) * kBlocksPerBank);
    emulator.EnsurePersistentBank8();
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const BankLoad& load = plan[k];
        emulator.report(strprintf("Set read/write bank to %d", load.rwBank));
        emulator.SelectRwBank(load.rwBank);
        // When reportLastBank is false, only the last plan entry goes without its "Downloading"
        // line.
        if (reportLastBank || k + 1 < plan.size())
            emulator.report(strprintf("Downloading bank %d", load.engineBank));
        emulator.WriteBank(image, load.imageOffset);
        if (emulator.stopped())
            return Status::failure(emulator.stopMessage());
    }
    if (emulator.missingReplies() == 0 && context.verifyAfterLoad())
        return verifyLoad(emulator, plan, image);
    return Status::success();
}

} // namespace

// ---------------------------------------------------------------------------------------

EmulatorLink::EmulatorLink(DeviceContext& context, EmulatorChannel& channel)
    : m_context(context), m_channel(channel), m_port(channel.label()) {
    // A closed channel gives a link that starts stopped, so every later call returns at its
    // m_stopped check without touching the serial link.
    if (!channel.isOpen()) {
        m_stopped = true;
        m_stopMessage = context.notEnabledText();
    }
}

void EmulatorLink::report(std::string_view text) {
    // After a stop, lines are suppressed, which keeps the stop message the last one shown.
    if (!m_stopped)
        m_context.report(text);
}

void EmulatorLink::stop(std::string message) {
    m_stopped = true;
    m_stopMessage = std::move(message);
    // The channel is disconnected before the report, so the window never shows the message while
    // the port is still open.
    m_channel.disconnect();
    m_context.report(m_stopMessage);
}

// Returns true when the operation must end. Any received byte resets the run of silent frames.
// Example: with a limit of N, the N-th consecutive empty read stops the link.
bool EmulatorLink::afterReply(std::size_t got) {
    if (m_stopped)
        return true;
    // The gone check runs even after a good reply, so a vanished port stops the operation at the
    // next frame.
    if (m_channel.link->gone()) {
        stop("Lost the emulator on " + m_port + ": the operation was stopped.");
        return true;
    }
    if (got > 0) {
        m_missingInARow = 0;
        return false;
    }
    if (++m_missingInARow >= kSilentFrameLimit) {
        stop("The emulator on " + m_port + " stopped answering: the operation was stopped.");
        return true;
    }
    return false;
}

std::optional<std::uint8_t> EmulatorLink::exchange(const Bytes& frame, int timeoutMs) {
    if (m_stopped)
        return std::nullopt;
    m_channel.link->write(frame);
    std::uint8_t reply[1];
    const std::size_t got = m_channel.link->read(reply, timeoutMs);
    // m_missing is the running total that finish and WriteBank report; m_missingInARow is kept
    // separately and only drives stopping.
    if (got != 1)
        ++m_missing;
    // afterReply also runs for good replies, to reset the silent run and to notice a lost port.
    if (afterReply(got) || got != 1)
        return std::nullopt;
    return reply[0];
}

std::optional<std::uint8_t> EmulatorLink::QueryRwBank() {
    return exchange(queryRwBankFrame(), kBankReplyTimeoutMs);
}

std::optional<std::uint8_t> EmulatorLink::QueryPersistentBank() {
    return exchange(queryPersistentBankFrame(), kBankReplyTimeoutMs);
}

void EmulatorLink::SelectRwBank(int bank) {
    exchange(selectRwBankFrame(bank), kBankReplyTimeoutMs);
}

void EmulatorLink::SetPersistentBank(int bank) {
    exchange(setPersistentBankFrame(bank), kBankReplyTimeoutMs);
}

void EmulatorLink::EnsurePersistentBank8() {
    const std::optional<std::uint8_t> bank = QueryPersistentBank();
    // A missing reply gives nullopt, which is not 8, so the set frame is still sent unless the
    // link stopped.
    if (!m_stopped && bank != 8)
        SetPersistentBank(8);
}

BankWriteResult EmulatorLink::WriteBank(const BinImage& image, std::uint32_t p) {
    BankWriteResult result;
    if (m_stopped)
        return result;
    DeviceClock& clock = m_context.clock();
    const std::int64_t start = clock.nowMs();
    const int missingBefore = m_missing;
    // There are 224 write frames, at a = 0x2000, 0x2100, … 0xFF00, each carrying 256 bytes.
    for (std::uint32_t a = kBankFirstAddress; a < kBankEndAddress; a += kBlockSize) {
        const std::array<std::uint8_t, kBlockSize> block = bankBlock(image, p, a);
        m_channel.link->write(writeFrame(static_cast<std::uint16_t>(a), block));
        // Up to kWriteReplyWaitMs for the first reply byte, then the WriteDelay read. A read
        // returns as soon as its byte is there; polling bytesWaiting with millisecond sleeps
        // instead left the line idle for about a millisecond after each 2.8 ms frame.
        std::uint8_t reply[1];
        std::size_t got = m_channel.link->read(reply, kWriteReplyWaitMs);
        // The WriteDelay read is tried only when the first wait got nothing and the port still
        // exists, so one frame can wait kWriteReplyWaitMs plus writeDelayMs.
        if (got == 0 && !m_channel.link->gone())
            got = m_channel.link->read(reply, m_context.writeDelayMs());
        if (got != 1)
            ++m_missing;
        // A stop partway returns a default result: elapsedMs and missingReplies are both 0.
        if (afterReply(got))
            return result;
        ++m_framesDone;
        // With a total set by expectFrames the progress bar advances; without one, pumpEvents
        // still keeps the window responsive.
        if (m_framesTotal > 0)
            m_context.setProgress(m_framesDone, m_framesTotal);
        else
            m_context.pumpEvents();
    }
    result.elapsedMs = clock.nowMs() - start;
    // This bank's count comes from the difference in the running total, so earlier frames are left
    // out.
    result.missingReplies = m_missing - missingBefore;
    m_context.report("Write Completed in " + DurationText(result.elapsedMs));
    if (result.missingReplies > 0)
        m_context.report(
            strprintf("No reply to %d of %d write frames", result.missingReplies, kBlocksPerBank));
    return result;
}

bool EmulatorLink::WriteImageBytes(const BinImage& image, std::uint32_t o, int n) {
    const std::optional<EmulatorAddress> to = emulatorAddressFor(o, m_channel.bankType);
    // Returns false for an offset no bank holds, for n outside 1..256, or for bytes past the
    // working image. The caller tells these apart from a stop by checking stopped().
    if (!to || n < 1 || n > static_cast<int>(kBlockSize) || o + n > image.working().size())
        return false;
    // The bank is selected again on every call, so each real-time write costs a select frame as
    // well as a write frame.
    SelectRwBank(to->bank);
    if (m_stopped)
        return false;
    const std::span<const std::uint8_t> bytes(image.working().data() + o,
                                              static_cast<std::size_t>(n));
    m_channel.link->write(writeFrame(to->address, bytes));
    std::uint8_t reply[1];
    const std::size_t got = m_channel.link->read(reply, m_context.writeDelayMs());
    if (got != 1)
        ++m_missing;
    // A missing reply is only counted; it makes this call fail only when it ends the run of silent
    // frames allowed.
    return !afterReply(got);
}

BlockRead EmulatorLink::readBlock(std::uint16_t address, std::span<std::uint8_t, kBlockSize> out,
                                  int timeoutMs, int& retries, int limit) {
    if (m_stopped)
        return BlockRead::Stopped;
    DeviceClock& clock = m_context.clock();
    const std::int64_t firstSent = clock.nowMs();
    const Bytes frame = readBlockFrame(address);
    // A full reply is 257 bytes: 256 data bytes followed by their checksum.
    std::array<std::uint8_t, kBlockSize + 1> reply{};
    m_channel.link->write(frame);
    std::size_t got = m_channel.link->read(reply, timeoutMs);
    for (;;) {
        if (afterReply(got))
            return BlockRead::Stopped;
        // Whatever arrived is copied even when it is short, so out can hold partial data after
        // GaveUp.
        std::copy_n(reply.begin(), std::min<std::size_t>(got, kBlockSize), out.begin());
        // A block counts as read only when all 257 bytes came and the checksum of the 256 data
        // bytes matches the last byte.
        if (got == reply.size() && FrameChecksum(out) == reply[kBlockSize])
            return BlockRead::Read;
        // It gives up either when the caller's shared retries count passes limit or when
        // kBlockRetryBudgetMs has passed since the first send.
        if (++retries > limit || clock.nowMs() - firstSent >= kBlockRetryBudgetMs)
            return BlockRead::GaveUp;
        // A late or broken reply must not run into the retry's.
        m_channel.link->purge();
        m_channel.link->write(frame);
        // Each retry waits kRetryExtraMs longer than the first read.
        got = m_channel.link->read(reply, timeoutMs + kRetryExtraMs);
    }
}

// ---------------------------------------------------------------------------------------

Status EnableRealTime(DeviceContext& context, DeviceChannels& channels, const BinImage& image) {
    // Other emulator channels are closed and the ports-in-use list is cleared first, so the search
    // below can open any port again.
    if (context.directory())
        CloseEmulatorChannels(*context.directory());
    channels.emulator.disconnect();
    context.clearPortsInUse();
    // The search order is a registered VARNO 2.0, then a registered VARNO, then a port scan; the
    // first success ends it.
    const bool found = OpenDeviceFromRegistry(context, channels, kCodeVarno2) ||
                       OpenDeviceFromRegistry(context, channels, kCodeVarno) ||
                       ScanForEmulator(context, channels);
    context.showWindow();
    if (!found) {
        const std::string text = context.notFoundText(kNotFound);
        context.report(text);
        return Status::failure(text);
    }
    const int bankType = ImageBankType(image);
    // The type is stored on the channel, so later real-time writes map offsets with
    // emulatorAddressFor for this same image type.
    channels.emulator.bankType = bankType;

    EmulatorLink emulator(context, channels.emulator);
    Status verified = Status::success();
    const std::int64_t total = loadBanks(emulator, image, bankType, LoadWords::Enable, verified);
    if (emulator.stopped())
        return failLoad(channels, Status::failure(emulator.stopMessage()));
    context.report("Execution Write Time: " + DurationText(total));
    // A failed verify disconnects even though every bank was written and answered.
    if (!verified.ok()) {
        context.report("Real-time editing is off.");
        return failLoad(channels, verified);
    }
    const Status done = finish(emulator, "You are now in REAL TIME editing mode!",
                               "the image is not loaded and real-time editing is off.");
    // Missing replies also disconnect, through the same failLoad path.
    return done.ok() ? done : failLoad(channels, done);
}

Status LoadImage(DeviceContext& context, DeviceChannels& channels, const BinImage& image) {
    context.showWindow();
    // Loading needs a connection made earlier by EnableRealTime; it never searches for a device.
    if (!channels.emulator.connected())
        return Status::failure(context.notEnabledText());
    const int bankType = ImageBankType(image);
    EmulatorLink emulator(context, channels.emulator);
    Status verified = Status::success();
    loadBanks(emulator, image, bankType, LoadWords::Download, verified);
    if (emulator.stopped())
        return failLoad(channels, Status::failure(emulator.stopMessage()));
    if (!verified.ok()) {
        context.report("Real-time editing is off.");
        return failLoad(channels, verified);
    }
    // The flag only chooses the wording of the success line.
    const bool two = channels.emulator.Varno2Connected;
    const Status done = finish(emulator,
                               two ? "Filed Downloaded successfully to Varno 2.0"
                                   : "Filed Downloaded successfully to Varno",
                               "the image is not loaded and real-time editing is off.");
    return done.ok() ? done : failLoad(channels, done);
}

Status SendChangedBytes(DeviceContext& context, DeviceChannels& channels, const TagSnapshot& before,
                        const BinImage& image) {
    // With no emulator connected, an edit succeeds silently.
    if (!channels.emulator.connected())
        return Status::success();
    const std::vector<ChangedByte> changed = changedBytes(before, image.imageBytes());
    if (changed.empty())
        return Status::success();
    EmulatorLink emulator(context, channels.emulator);
    int unmapped = 0;
    // Each changed byte is its own one-byte write, so n changes cost n bank selects and n write
    // frames.
    for (const ChangedByte& byte : changed) {
        // A false result without a stop means the offset is past 0x37FFF or off the image, and the
        // byte is counted here.
        if (!emulator.WriteImageBytes(image, byte.offset, 1) && !emulator.stopped())
            ++unmapped;
        if (emulator.stopped())
            return Status::failure(emulator.stopMessage());
    }
    // The bytes that could be mapped have already been sent when this failure is reported.
    if (unmapped > 0) {
        const std::string text = strprintf(
            "Not sent to the emulator: %d changed bytes past image offset 37FFF, which no bank "
            "holds",
            unmapped);
        context.report(text);
        return Status::failure(text);
    }
    if (emulator.missingReplies() > 0) {
        const std::string text =
            strprintf("The emulator on %s did not answer %d of its commands: the change may "
                      "not have reached it.",
                      emulator.port().c_str(), emulator.missingReplies());
        context.report(text);
        return Status::failure(text);
    }
    return Status::success();
}

Status ReadBankToFile(EmulatorLink& emulator, int n) {
    DeviceContext& context = emulator.context();
    const int timeout = context.readDelayMs();
    // Blocks land at their own addresses in this buffer, so bytes 0..0x1FFF of the file always
    // stay 0xFF.
    Bytes buffer(kStaticFileLength, 0xFF);
    context.report(strprintf("Reading Static Bank%d ", n));
    // One retry counter spans every block of the bank, limited by kBankReadRetryLimit.
    int retries = 0;
    for (std::uint32_t a = kBankFirstAddress; a < kBankEndAddress; a += kBlockSize) {
        const std::span<std::uint8_t, kBlockSize> block(buffer.data() + a, kBlockSize);
        const BlockRead read = emulator.readBlock(static_cast<std::uint16_t>(a), block, timeout,
                                                  retries, kBankReadRetryLimit);
        if (read == BlockRead::Stopped)
            return Status::failure(emulator.stopMessage());
        // Half a bank in a file would pass for the bank: nothing is written.
        if (read == BlockRead::GaveUp) {
            const std::string text =
                strprintf("Bank read stopped at address %04X: the emulator on %s did not send "
                          "the block whole. Nothing was written.",
                          static_cast<unsigned>(a), emulator.port().c_str());
            context.report(text);
            return Status::failure(text);
        }
        context.pumpEvents();
    }
    const std::filesystem::path file =
        context.settings().programFolder() / strprintf("static_rw_bank%d.bin", n);
    // The file is written only after all 224 blocks were read whole.
    const Status written = writeFileAtomic(file, buffer);
    if (!written.ok())
        context.report(written.message());
    return written;
}

Status ReadCurrentStaticBank(DeviceContext& context, DeviceChannels& channels) {
    context.showWindow();
    if (!channels.emulator.connected())
        return notEnabled(context);
    EmulatorLink emulator(context, channels.emulator);
    const std::optional<std::uint8_t> shown = emulator.QueryRwBank();
    if (shown)
        context.report(strprintf("Static bank setting = %d", *shown));
    // The bank read is the answer to a second query, which is sent only when the first one was
    // answered.
    const std::optional<std::uint8_t> bank = shown ? emulator.QueryRwBank() : std::nullopt;
    // bank is empty only when the link stopped or a reply went missing, so finish always fails
    // here and the empty success line is never reported.
    if (!bank)
        return finish(emulator, "", "its read/write bank is not known and nothing was read.");
    const Status read = ReadBankToFile(emulator, *bank);
    if (!read.ok())
        return read;
    return finish(emulator, "Bank Read Complete.", "the bank file may be incomplete.");
}

Status WriteEecIVToStaticBank(DeviceContext& context, DeviceChannels& channels,
                              const BinImage& image, int bank) {
    if (!isBank(bank))
        return noSuchBank(bank);
    context.showWindow();
    if (!channels.emulator.connected())
        return notEnabled(context);
    EmulatorLink emulator(context, channels.emulator);
    context.report(strprintf("Writing bank to static bank %d", bank));
    // The plan has a single entry: the image from offset 0 goes into the chosen bank under the
    // engine bank 8 label.
    const Status written = writeStaticBanks(emulator, image, {{bank, 8, 0}}, true);
    if (!written.ok())
        return written;
    return finish(emulator, "Bank Write Complete.", "the bank write is not complete.");
}

Status WriteEecVToStaticBank(DeviceContext& context, DeviceChannels& channels,
                             const BinImage& image, int group) {
    // EEC-V groups start at static bank 0 or 4 only.
    if (group != 0 && group != 4)
        return Status::failure(strprintf("EEC-V images go to static bank 0 or 4, not %d", group));
    context.showWindow();
    const int bankType = ImageBankType(image);
    if (!channels.emulator.connected())
        return notEnabled(context);
    // A one-bank image writes nothing and returns success; PrepareEmulatorMenu disables this item
    // for such images.
    if (bankType == 1)
        return Status::success();
    EmulatorLink emulator(context, channels.emulator);
    std::vector<BankLoad> plan = loadPlan(image, bankType);
    if (bankType == 4) {
        context.report(strprintf("Writing 4 banks to static bank %d", group));
        for (std::size_t k = 0; k < plan.size(); ++k)
            plan[k].rwBank = group + static_cast<int>(k);
    } else {
        context.report(strprintf("Writing 2 banks to static bank %d", group == 4 ? 5 : 0));
        // Type 2 skips the group's first bank: group 0 writes 1 and 2, and group 4 writes 5 and 6.
        for (std::size_t k = 0; k < plan.size(); ++k)
            plan[k].rwBank = group + 1 + static_cast<int>(k);
    }
    // For group 4 the fourth bank (engine bank 9) goes without its "Downloading" line.
    const bool reportLast = !(bankType == 4 && group == 4);
    const Status written = writeStaticBanks(emulator, image, plan, reportLast);
    if (!written.ok())
        return written;
    return finish(emulator, "Bank Writes Complete.", "the bank writes are not complete.");
}

Status SetInitializationBank(DeviceContext& context, DeviceChannels& channels,
                             InitializationBank selection) {
    if (!channels.emulator.connected())
        return notEnabled(context);
    // Ford selects persistent bank 8; any other selection selects bank 0.
    const int target = selection == InitializationBank::Ford ? 8 : 0;
    EmulatorLink emulator(context, channels.emulator);
    const std::optional<std::uint8_t> bank = emulator.QueryPersistentBank();
    // The set frame is skipped only when the emulator reports the target already; an unanswered
    // query still sends it.
    if (!emulator.stopped() && bank != target)
        emulator.SetPersistentBank(target);
    return finish(emulator, strprintf("Persistent Bank Set to %d", target),
                  "the persistent bank may not be set.");
}

Status SetStaticBankSelection(DeviceContext& context, DeviceChannels& channels, int bank) {
    if (!isBank(bank))
        return noSuchBank(bank);
    if (!channels.emulator.connected())
        return notEnabled(context);
    EmulatorLink emulator(context, channels.emulator);
    context.report(strprintf("Set Static bank to %d", bank));
    // The one select frame's reply decides the result through finish: missing or stopped means
    // failure.
    emulator.SelectRwBank(bank);
    return finish(emulator, strprintf("Set bank %d done", bank), "the static bank may not be set.");
}

} // namespace calvane
