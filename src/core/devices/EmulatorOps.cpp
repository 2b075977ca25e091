#include "devices/EmulatorOps.h"

#include "devices/DeviceDiscovery.h"
#include "devices/DeviceProtocol.h"
#include "editor/EditResult.h"
#include "image/BinImage.h"
#include "settings/Settings.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <algorithm>
#include <array>

namespace calvane {

namespace {

constexpr const char* kNotEnabled = "Varno Not Enabled.  Click Enable.";
constexpr const char* kNotFound = "VARNO Device Not Found.  Please check connections";
constexpr std::uint32_t kStaticFileLength = 0x10000;

// A bank utility given outside real-time mode.
Status notEnabled(DeviceContext& context) {
    context.report(kNotEnabled);
    return Status::failure(kNotEnabled);
}

// The menus offer banks 0 to 7 only; other callers (the command line) may pass anything.
Status noSuchBank(int bank) {
    return Status::failure(strprintf("There is no emulator bank %d (banks are 0 to 7)", bank));
}

bool isBank(int bank) {
    return bank >= 0 && bank < kEmulatorBankCount;
}

// The 256 image bytes that a bank write sends for address a of the bank held at offset p.
std::array<std::uint8_t, kBlockSize> bankBlock(const BinImage& image, std::uint32_t p,
                                               std::uint32_t a) {
    std::array<std::uint8_t, kBlockSize> block;
    block.fill(0xFF);
    const Bytes& bytes = image.working();
    const std::size_t from = std::size_t{p} + (a - kBankFirstAddress);
    if (from < bytes.size()) {
        const std::size_t n = std::min<std::size_t>(kBlockSize, bytes.size() - from);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), n, block.begin());
    }
    return block;
}

// The end of an operation: lost (already reported), replies missing, or its success line.
Status finish(EmulatorLink& emulator, const std::string& successLine, const char* notDone) {
    if (emulator.lost())
        return Status::failure(emulator.lostMessage());
    if (emulator.missingReplies() > 0) {
        const std::string text = strprintf("The emulator did not answer %d of its commands: %s",
                                           emulator.missingReplies(), notDone);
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
    context.report("Verifying the banks written");
    const int timeout = context.readDelayMs();
    for (const BankLoad& load : plan) {
        emulator.SelectRwBank(load.rwBank);
        int retries = 0;
        for (std::uint32_t a = kBankFirstAddress; a < kBankEndAddress; a += kBlockSize) {
            std::array<std::uint8_t, kBlockSize> got{};
            const BlockRead read = emulator.readBlock(static_cast<std::uint16_t>(a), got, timeout,
                                                      retries, kVerifyRetryLimit);
            if (read == BlockRead::Lost)
                return Status::failure(emulator.lostMessage());
            if (read == BlockRead::GaveUp) {
                const std::string text =
                    strprintf("Verify failed: bank %d address %04X could not be read back",
                              load.engineBank, static_cast<unsigned>(a));
                context.report(text);
                return Status::failure(text);
            }
            const std::array<std::uint8_t, kBlockSize> want = bankBlock(image, load.imageOffset, a);
            const auto diff = std::mismatch(want.begin(), want.end(), got.begin());
            if (diff.first != want.end()) {
                const auto i = static_cast<std::uint32_t>(diff.first - want.begin());
                const std::string text = strprintf(
                    "Verify failed: bank %d address %04X (image offset %05X) holds %02X, the "
                    "image has %02X",
                    load.engineBank, static_cast<unsigned>(a + i),
                    static_cast<unsigned>(load.imageOffset + (a - kBankFirstAddress) + i),
                    *diff.second, *diff.first);
                context.report(text);
                return Status::failure(text);
            }
        }
    }
    context.report("Verify OK: the emulator holds the image");
    return Status::success();
}

enum class LoadWords { Enable, Download };

// The banks of a load, with the lines of "&Enable" or of "Write Calibration Data"; then the
// read-back when asked for, and the final bank selection. Returns the sum of the bank times.
std::int64_t loadBanks(EmulatorLink& emulator, const BinImage& image, int bankType, LoadWords words,
                       Status& verified) {
    DeviceContext& context = emulator.context();
    const std::vector<BankLoad> plan = loadPlan(image, bankType);
    emulator.expectFrames(static_cast<int>(plan.size()) * kBlocksPerBank);
    std::int64_t total = 0;
    emulator.EnsurePersistentBank8();
    for (const BankLoad& load : plan) {
        if (words == LoadWords::Download)
            context.report(strprintf("Set read/write bank to %d", load.rwBank));
        emulator.SelectRwBank(load.rwBank);
        if (words == LoadWords::Enable)
            context.report(strprintf("Writing bank %d to device", load.engineBank));
        else if (bankType == 1)
            context.report("Loading bank 8");
        else
            context.report(strprintf("Loading bank %d to device", load.engineBank));
        total += emulator.WriteBank(image, load.imageOffset).elapsedMs;
        if (emulator.lost())
            return total;
    }
    verified = Status::success();
    if (emulator.missingReplies() == 0 && context.verifyAfterLoad())
        verified = verifyLoad(emulator, plan, image);
    if (emulator.lost())
        return total;
    if (words == LoadWords::Download && bankType == 4)
        context.report("Set read/write bank to 5");
    emulator.SelectRwBank(finalRwBank(bankType));
    return total;
}

// Leaves real-time mode after a load that did not succeed.
Status failLoad(DeviceChannels& channels, Status failure) {
    channels.emulator.disconnect();
    return failure;
}

// Writes image banks into the static banks of a plan, with the lines of the static-bank
// items; a verify follows when asked for.
Status writeStaticBanks(EmulatorLink& emulator, const BinImage& image,
                        const std::vector<BankLoad>& plan, bool reportLastBank) {
    DeviceContext& context = emulator.context();
    emulator.expectFrames(static_cast<int>(plan.size()) * kBlocksPerBank);
    emulator.EnsurePersistentBank8();
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const BankLoad& load = plan[k];
        context.report(strprintf("Set read/write bank to %d", load.rwBank));
        emulator.SelectRwBank(load.rwBank);
        if (reportLastBank || k + 1 < plan.size())
            context.report(strprintf("Downloading bank %d", load.engineBank));
        emulator.WriteBank(image, load.imageOffset);
        if (emulator.lost())
            return Status::failure(emulator.lostMessage());
    }
    if (emulator.missingReplies() == 0 && context.verifyAfterLoad())
        return verifyLoad(emulator, plan, image);
    return Status::success();
}

} // namespace

// ---------------------------------------------------------------------------------------

EmulatorLink::EmulatorLink(DeviceContext& context, EmulatorChannel& channel)
    : m_context(context), m_channel(channel), m_port(channel.portIndex) {
    m_lost = !channel.isOpen();
}

std::string EmulatorLink::lostMessage() const {
    return "Lost the emulator on " + portName(m_port) + ": the operation was stopped.";
}

bool EmulatorLink::checkGone() {
    if (m_lost)
        return true;
    if (!m_channel.link->gone())
        return false;
    m_lost = true;
    m_channel.disconnect();
    m_context.report(lostMessage());
    return true;
}

std::optional<std::uint8_t> EmulatorLink::exchange(const Bytes& frame, int timeoutMs) {
    if (m_lost)
        return std::nullopt;
    m_channel.link->write(frame);
    std::uint8_t reply[1];
    const std::size_t got = m_channel.link->read(reply, timeoutMs);
    if (checkGone())
        return std::nullopt;
    if (got != 1) {
        ++m_missing;
        return std::nullopt;
    }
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
    if (!m_lost && bank != 8)
        SetPersistentBank(8);
}

BankWriteResult EmulatorLink::WriteBank(const BinImage& image, std::uint32_t p) {
    BankWriteResult result;
    if (m_lost)
        return result;
    DeviceClock& clock = m_context.clock();
    const std::int64_t start = clock.nowMs();
    const int missingBefore = m_missing;
    for (std::uint32_t a = kBankFirstAddress; a < kBankEndAddress; a += kBlockSize) {
        const std::array<std::uint8_t, kBlockSize> block = bankBlock(image, p, a);
        m_channel.link->write(writeFrame(static_cast<std::uint16_t>(a), block));
        // Up to kWriteReplyWaitMs for the first reply byte, then the WriteDelay read. A read
        // returns as soon as its byte is there; polling bytesWaiting with millisecond sleeps
        // instead left the line idle for about a millisecond after each 2.8 ms frame.
        std::uint8_t reply[1];
        std::size_t got = m_channel.link->read(reply, kWriteReplyWaitMs);
        if (got == 0 && !m_channel.link->gone())
            got = m_channel.link->read(reply, m_context.writeDelayMs());
        if (checkGone())
            return result;
        if (got != 1)
            ++m_missing;
        ++m_framesDone;
        if (m_framesTotal > 0)
            m_context.setProgress(m_framesDone, m_framesTotal);
        else
            m_context.pumpEvents();
    }
    result.elapsedMs = clock.nowMs() - start;
    result.missingReplies = m_missing - missingBefore;
    m_context.report("Write Completed in " + DurationText(result.elapsedMs));
    if (result.missingReplies > 0)
        m_context.report(
            strprintf("No reply to %d of %d write frames", result.missingReplies, kBlocksPerBank));
    return result;
}

bool EmulatorLink::WriteImageBytes(const BinImage& image, std::uint32_t o, int n) {
    const std::optional<EmulatorAddress> to = emulatorAddressFor(o, m_channel.bankType);
    if (!to || n < 1 || n > static_cast<int>(kBlockSize) || o + n > image.working().size())
        return false;
    SelectRwBank(to->bank);
    if (m_lost)
        return false;
    const std::span<const std::uint8_t> bytes(image.working().data() + o,
                                              static_cast<std::size_t>(n));
    m_channel.link->write(writeFrame(to->address, bytes));
    std::uint8_t reply[1];
    const std::size_t got = m_channel.link->read(reply, m_context.writeDelayMs());
    if (checkGone())
        return false;
    if (got != 1)
        ++m_missing;
    return true;
}

BlockRead EmulatorLink::readBlock(std::uint16_t address, std::span<std::uint8_t, kBlockSize> out,
                                  int timeoutMs, int& retries, int limit) {
    if (m_lost)
        return BlockRead::Lost;
    const Bytes frame = readBlockFrame(address);
    std::array<std::uint8_t, kBlockSize + 1> reply{};
    m_channel.link->write(frame);
    std::size_t got = m_channel.link->read(reply, timeoutMs);
    for (;;) {
        if (checkGone())
            return BlockRead::Lost;
        std::copy_n(reply.begin(), std::min<std::size_t>(got, kBlockSize), out.begin());
        if (got == reply.size() && FrameChecksum(out) == reply[kBlockSize])
            return BlockRead::Read;
        if (++retries > limit)
            return BlockRead::GaveUp;
        // A late or broken reply must not run into the retry's.
        m_channel.link->purge();
        m_channel.link->write(frame);
        got = m_channel.link->read(reply, timeoutMs + kRetryExtraMs);
    }
}

// ---------------------------------------------------------------------------------------

Status EnableRealTime(DeviceContext& context, DeviceChannels& channels, const BinImage& image) {
    if (context.directory())
        CloseEmulatorChannels(*context.directory());
    channels.emulator.disconnect();
    const bool found = OpenDeviceFromRegistry(context, channels, kCodeVarno2) ||
                       OpenDeviceFromRegistry(context, channels, kCodeVarno) ||
                       ScanForEmulator(context, channels);
    context.showWindow();
    if (!found) {
        context.report(kNotFound);
        return Status::failure(kNotFound);
    }
    const int bankType = ImageBankType(image);
    channels.emulator.bankType = bankType;

    EmulatorLink emulator(context, channels.emulator);
    Status verified = Status::success();
    const std::int64_t total = loadBanks(emulator, image, bankType, LoadWords::Enable, verified);
    if (emulator.lost())
        return failLoad(channels, Status::failure(emulator.lostMessage()));
    context.report("Execution Write Time: " + DurationText(total));
    if (!verified.ok()) {
        context.report("Real-time editing is off.");
        return failLoad(channels, verified);
    }
    const Status done = finish(emulator, "You are now in REAL TIME editing mode!",
                               "the image is not loaded and real-time editing is off.");
    return done.ok() ? done : failLoad(channels, done);
}

Status LoadImage(DeviceContext& context, DeviceChannels& channels, const BinImage& image) {
    context.showWindow();
    if (!channels.emulator.connected())
        return Status::failure(kNotEnabled);
    const int bankType = ImageBankType(image);
    EmulatorLink emulator(context, channels.emulator);
    Status verified = Status::success();
    loadBanks(emulator, image, bankType, LoadWords::Download, verified);
    if (emulator.lost())
        return failLoad(channels, Status::failure(emulator.lostMessage()));
    if (!verified.ok()) {
        context.report("Real-time editing is off.");
        return failLoad(channels, verified);
    }
    const bool two = channels.emulator.Varno2Connected;
    const Status done = finish(emulator,
                               two ? "Filed Downloaded successfully to Varno 2.0"
                                   : "Filed Downloaded successfully to Varno",
                               "the image is not loaded and real-time editing is off.");
    return done.ok() ? done : failLoad(channels, done);
}

Status SendChangedBytes(DeviceContext& context, DeviceChannels& channels, const TagSnapshot& before,
                        const BinImage& image) {
    if (!channels.emulator.connected())
        return Status::success();
    const std::vector<ChangedByte> changed = changedBytes(before, image.imageBytes());
    if (changed.empty())
        return Status::success();
    EmulatorLink emulator(context, channels.emulator);
    int unmapped = 0;
    for (const ChangedByte& byte : changed) {
        if (!emulator.WriteImageBytes(image, byte.offset, 1) && !emulator.lost())
            ++unmapped;
        if (emulator.lost())
            return Status::failure(emulator.lostMessage());
    }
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
            strprintf("The emulator did not answer %d of its commands: the change may not "
                      "have reached it.",
                      emulator.missingReplies());
        context.report(text);
        return Status::failure(text);
    }
    return Status::success();
}

Status ReadBankToFile(EmulatorLink& emulator, int n) {
    DeviceContext& context = emulator.context();
    const int timeout = context.readDelayMs();
    Bytes buffer(kStaticFileLength, 0xFF);
    context.report(strprintf("Reading Static Bank%d ", n));
    int retries = 0;
    std::string stopped;
    for (std::uint32_t a = kBankFirstAddress; a < kBankEndAddress; a += kBlockSize) {
        const std::span<std::uint8_t, kBlockSize> block(buffer.data() + a, kBlockSize);
        const BlockRead read = emulator.readBlock(static_cast<std::uint16_t>(a), block, timeout,
                                                  retries, kBankReadRetryLimit);
        // A device that went away leaves nothing worth a file.
        if (read == BlockRead::Lost)
            return Status::failure(emulator.lostMessage());
        if (read == BlockRead::GaveUp) {
            stopped = strprintf("Bank read stopped at address %04X after %d retries: the file "
                                "is incomplete.",
                                static_cast<unsigned>(a), kBankReadRetryLimit + 1);
            break;
        }
        context.pumpEvents();
    }
    const std::filesystem::path file =
        context.settings().programFolder() / strprintf("static_rw_bank%d.bin", n);
    // The file is written even when the read stopped early, as far as it got.
    const Status written = writeFileAtomic(file, buffer);
    if (!written.ok()) {
        context.report(written.message());
        return written;
    }
    if (!stopped.empty()) {
        context.report(stopped);
        return Status::failure(stopped);
    }
    return Status::success();
}

Status ReadCurrentStaticBank(DeviceContext& context, DeviceChannels& channels) {
    context.showWindow();
    if (!channels.emulator.connected())
        return notEnabled(context);
    EmulatorLink emulator(context, channels.emulator);
    const std::optional<std::uint8_t> shown = emulator.QueryRwBank();
    if (shown)
        context.report(strprintf("Static bank setting = %d", *shown));
    const std::optional<std::uint8_t> bank = shown ? emulator.QueryRwBank() : std::nullopt;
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
    const Status written = writeStaticBanks(emulator, image, {{bank, 8, 0}}, true);
    if (!written.ok())
        return written;
    return finish(emulator, "Bank Write Complete.", "the bank write is not complete.");
}

Status WriteEecVToStaticBank(DeviceContext& context, DeviceChannels& channels,
                             const BinImage& image, int group) {
    if (group != 0 && group != 4)
        return Status::failure(strprintf("EEC-V images go to static bank 0 or 4, not %d", group));
    context.showWindow();
    const int bankType = ImageBankType(image);
    if (!channels.emulator.connected())
        return notEnabled(context);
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
    const int target = selection == InitializationBank::Ford ? 8 : 0;
    EmulatorLink emulator(context, channels.emulator);
    const std::optional<std::uint8_t> bank = emulator.QueryPersistentBank();
    if (!emulator.lost() && bank != target)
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
    emulator.SelectRwBank(bank);
    return finish(emulator, strprintf("Set bank %d done", bank), "the static bank may not be set.");
}

} // namespace calvane
