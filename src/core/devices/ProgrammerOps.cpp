/*
 * Runs the chip programmer's read, write with optional read-back, and erase operations over a
 * ProgrammerLink. Each entry point picks its command-table row and plans it before connecting, so
 * a row that cannot work is refused without touching any port; it then connects and runs the
 * operation. Every exchange writes one checksummed frame and reads a fixed-size reply. Once the
 * link reports the device gone, ProgrammerLink marks itself lost, disconnects the channel and
 * reports that line once; every later exchange then returns 0 without sending. Other failures go
 * through fail(), which reports the text and returns it as the failure; a lost link returns its
 * message without a second report.
 */
#include "devices/ProgrammerOps.h"

#include "devices/DeviceDiscovery.h"
#include "devices/DeviceProtocol.h"
#include "image/BinImage.h"
#include "util/Format.h"

#include <algorithm>
#include <array>

namespace calvane {

namespace {

constexpr const char* kNotFound = "ZELT1 Device Not Found.  Check connections.";
constexpr const char* kFileInUse = "File in use by another program.  Please try again.";
constexpr const char* kNotVerified =
    "The command table has no usable READ row: the write was not verified.";

// The same text is shown to the user and carried in the returned Status.
Status fail(DeviceContext& context, const std::string& text) {
    context.report(text);
    return Status::failure(text);
}

// Widens the address to the type that %llX expects.
unsigned long long chipAddress(std::uint64_t address) {
    return static_cast<unsigned long long>(address);
}

// The status line ("%.0f% Complete.") and the progress bar after a good block or bank.
void showProgress(DeviceContext& context, std::uint64_t done, std::uint64_t total) {
    // "%%" prints a literal percent sign; for example, 1 block of 4 shows "25% Complete."
    context.setStatus(strprintf("%.0f%% Complete.",
                                static_cast<double>(done) / static_cast<double>(total) * 100));
    // done is capped at total because the block after a bank jump can end past NBYTES, which would
    // overfill the bar.
    context.setProgress(static_cast<int>(std::min(done, total)), static_cast<int>(total));
}

// Takes the programmer from every window and connects this window's channel, from the stored
// port or by a search. True when a programmer answered.
bool connectProgrammer(DeviceContext& context, DeviceChannels& channels) {
    // Order matters: ports in use are cleared and every window's programmer channel is closed
    // before this window connects. The || runs the search only when the stored port gives no
    // programmer.
    context.clearPortsInUse();
    if (context.directory())
        CloseProgrammerChannels(*context.directory());
    channels.programmer.disconnect();
    return OpenDeviceFromRegistry(context, channels, kCodeZelt1) ||
           ScanForProgrammer(context, channels);
}

enum class BlockRead { Good, Bad, Lost };

// Sends a read prefix with its checksum and takes the 256 bytes that come back into block.
BlockRead readBlock(ProgrammerLink& programmer, Bytes frame,
                    std::span<std::uint8_t, kChipBlockSize> block) {
    appendChecksum(frame);
    // One byte longer than a block: the device's checksum follows the 256 data bytes.
    std::array<std::uint8_t, kChipBlockSize + 1> reply{};
    const std::size_t got = programmer.exchange(frame, reply, kChipBlockReadMs);
    // A lost link is checked before anything is copied, so a vanished device is told apart from a
    // bad reply.
    if (programmer.lost())
        return BlockRead::Lost;
    // A short reply still overwrites the start of block, so after Bad the destination may hold
    // partial data.
    std::copy_n(reply.begin(), std::min<std::size_t>(got, kChipBlockSize), block.begin());
    // Good needs all 257 bytes and a FrameChecksum of the 256 data bytes equal to the last one.
    const bool whole = got == reply.size() && FrameChecksum(block) == reply[kChipBlockSize];
    return whole ? BlockRead::Good : BlockRead::Bad;
}

// The image bytes a write block sends.
std::span<const std::uint8_t, kChipBlockSize> imageBlock(const BinImage& image, std::uint64_t s) {
    // No bounds are checked here: planWrite limits the block count so that each s + 256 stays
    // within the image length.
    return std::span<const std::uint8_t, kChipBlockSize>(image.working().data() + s,
                                                         kChipBlockSize);
}

Status writeRow(ProgrammerLink& programmer, const DeviceCommand& row, const WritePlan& plan,
                const BinImage& image) {
    DeviceContext& context = programmer.context();
    ProgrammerChannel& channel = programmer.channel();
    const std::string port = programmer.port();
    DeviceClock& clock = context.clock();
    context.setStatus("");
    channel.lastStartMs = clock.nowMs();
    context.report(
        strprintf("Writing %u Bytes to %05X %s...", plan.count, plan.start, row.type.c_str()));
    // The image goes to the chip contiguously: the data position does not jump with the address.
    std::uint64_t s = plan.bufferStart;
    for (const ChipBlock& block : plan.blocks) {
        Bytes frame = blockPrefix(row, plan.n, block.address);
        const auto data = imageBlock(image, s);
        frame.insert(frame.end(), data.begin(), data.end());
        appendChecksum(frame);
        s += kChipBlockSize;
        std::uint8_t reply[1] = {};
        // The acknowledgement is one byte.
        const std::size_t got = programmer.exchange(frame, reply, kChipAckReadMs);
        if (programmer.lost())
            return Status::failure(programmer.lostMessage());
        // Anything but exactly one kChipAccepted byte fails the row; the byte that did come is
        // shown as a character.
        if (got != 1 || reply[0] != kChipAccepted) {
            // The end time is recorded on failure too, not only after the last block.
            channel.lastEndMs = clock.nowMs();
            context.report(got == 1 ? "Return Code=" + std::string(1, static_cast<char>(reply[0]))
                                    : std::string("No Return Code"));
            return fail(context,
                        strprintf("Failed to Write Address %06llX on %s. Please Try again.",
                                  chipAddress(block.address), port.c_str()));
        }
        // Progress follows the chip address, so a bank skip advances the bar by 8 KB at once.
        showProgress(context, block.address - plan.start + kChipBlockSize, plan.count);
    }
    channel.lastEndMs = clock.nowMs();
    context.report("Write Completed in " + DurationText(channel.lastEndMs - channel.lastStartMs));
    return Status::success();
}

// Reads a written range back with the READ row's frame layout over the WRITE row's addresses
// and compares it with the image bytes that were sent there.
Status verifyRow(ProgrammerLink& programmer, const DeviceCommand& readRow, std::uint8_t n,
                 const WritePlan& plan, const BinImage& image) {
    DeviceContext& context = programmer.context();
    context.setStatus("");
    context.report(
        strprintf("Verifying the write with row %d of the command table...", readRow.row));
    std::uint64_t s = plan.bufferStart;
    // The same blocks and the same 256-byte steps of s as writeRow, so each block is compared with
    // exactly the bytes sent to it.
    for (const ChipBlock& block : plan.blocks) {
        std::array<std::uint8_t, kChipBlockSize> held{};
        const BlockRead read = readBlock(programmer, blockPrefix(readRow, n, block.address), held);
        if (read == BlockRead::Lost)
            return Status::failure(programmer.lostMessage());
        if (read == BlockRead::Bad)
            return fail(context, strprintf("Verify failed on %s: chip address %06llX could not be "
                                           "read back. Please Try again.",
                                           programmer.port().c_str(), chipAddress(block.address)));
        const auto sent = imageBlock(image, s);
        // Only the first differing byte is reported; its chip address is the block address plus
        // its offset within the block.
        const auto diff = std::mismatch(sent.begin(), sent.end(), held.begin());
        if (diff.first != sent.end()) {
            const auto i = static_cast<std::uint64_t>(diff.first - sent.begin());
            return fail(context,
                        strprintf("Verify failed on %s at chip address %06llX: the chip holds "
                                  "%02X, the image has %02X",
                                  programmer.port().c_str(), chipAddress(block.address + i),
                                  *diff.second, *diff.first));
        }
        s += kChipBlockSize;
        showProgress(context, block.address - plan.start + kChipBlockSize, plan.count);
    }
    context.report("Verify OK: the chip holds the image");
    return Status::success();
}

// The plans of the WRITE rows and the N byte of the read-back row, or the refusal of the first
// row that cannot work.
struct WriteJob {
    std::vector<WritePlan> plans;
    // Set only when a read-back row was given.
    std::optional<std::uint8_t> verifyN;
};

// Every row is planned before any is written, so a bad row late in the list stops the job before
// the chip is touched.
Result<WriteJob> planWriteJob(const std::vector<DeviceCommand>& rows, const BinImage& image,
                              const std::optional<DeviceCommand>& verifyWith) {
    WriteJob job;
    for (const DeviceCommand& row : rows) {
        Result<WritePlan> plan = planWrite(row, image.imageLength());
        if (!plan.ok())
            return plan.status();
        job.plans.push_back(std::move(*plan));
    }
    if (verifyWith) {
        const Result<std::uint8_t> n = planVerifyRead(*verifyWith);
        if (!n.ok())
            return n.status();
        job.verifyN = *n;
    }
    return job;
}

} // namespace

// ---------------------------------------------------------------------------------------

ProgrammerLink::ProgrammerLink(DeviceContext& context, ProgrammerChannel& channel)
    : m_context(context), m_channel(channel), m_port(channel.label()) {
    // A channel that is not open makes the link lost from the start, so every exchange returns 0
    // and nothing is sent.
    m_lost = !channel.isOpen();
}

std::string ProgrammerLink::lostMessage() const {
    return "Lost the programmer on " + m_port + ": the operation was stopped.";
}

bool ProgrammerLink::checkGone() {
    // Once lost, it returns at once, so the lost line is reported only the first time.
    if (m_lost)
        return true;
    if (!m_channel.link->gone())
        return false;
    m_lost = true;
    m_channel.disconnect();
    m_context.report(lostMessage());
    return true;
}

std::size_t ProgrammerLink::exchange(const Bytes& frame, std::span<std::uint8_t> reply,
                                     int readTimeoutMs) {
    if (m_lost)
        return 0;
    SerialLink& link = *m_channel.link;
    link.write(frame);
    // A read returns as soon as the whole reply is there; polling the bytes waiting with
    // sleeps would leave the line idle after every block.
    std::size_t got = link.read(reply, kChipReplyWaitMs);
    if (got < reply.size() && !link.gone())
        got += link.read(reply.subspan(got), readTimeoutMs);
    // Gone is checked after the reads, so a device lost mid-reply returns 0 rather than the bytes
    // that came.
    if (checkGone())
        return 0;
    return got;
}

// ---------------------------------------------------------------------------------------

Status ReadChip(ProgrammerLink& programmer, const DeviceCommand& row) {
    DeviceContext& context = programmer.context();
    const Result<ReadPlan> plan = planRead(row);
    if (!plan.ok())
        return fail(context, plan.message());
    ProgrammerChannel& channel = programmer.channel();
    DeviceClock& clock = context.clock();
    // Reset for every read: buffer bytes no block covers stay 0xFF, and skipped bank starts become
    // kSkippedFill.
    channel.deviceBuffer.assign(kDeviceBufferSize, 0xFF);
    context.setStatus("");
    channel.lastStartMs = clock.nowMs();
    context.report(strprintf("Reading %u Bytes from %s...", plan->count, row.type.c_str()));
    for (const ChipBlock& block : plan->blocks) {
        // The buffer is indexed relative to the start address. Example: start 0 gives a first
        // block at 0x2000 after a skip, so buffer bytes 0..0x1FFF become 0xAA and the block lands
        // at 0x2000.
        const std::size_t position = block.address - plan->start;
        // An afterSkip block lies at least 0x2000 past start, so position - kChipBankSkip is never
        // negative.
        if (block.afterSkip)
            std::fill_n(channel.deviceBuffer.begin() +
                            static_cast<std::ptrdiff_t>(position - kChipBankSkip),
                        kChipBankSkip, kSkippedFill);
        const std::span<std::uint8_t, kChipBlockSize> into(channel.deviceBuffer.data() + position,
                                                           kChipBlockSize);
        const BlockRead read =
            readBlock(programmer, blockPrefix(row, plan->n, block.address), into);
        if (read == BlockRead::Lost)
            return Status::failure(programmer.lostMessage());
        if (read == BlockRead::Bad) {
            channel.lastEndMs = clock.nowMs();
            return fail(context, strprintf("Unable to Read Bank: %06llX on %s. Please Try again.",
                                           chipAddress(block.address), programmer.port().c_str()));
        }
        // Progress is measured against NBYTES; showProgress caps it.
        showProgress(context, position + kChipBlockSize, plan->count);
    }
    channel.lastEndMs = clock.nowMs();
    context.report("Read Completed in " + DurationText(channel.lastEndMs - channel.lastStartMs));
    return Status::success();
}

Status WriteChip(ProgrammerLink& programmer, const std::vector<DeviceCommand>& rows,
                 const BinImage& image, const std::optional<DeviceCommand>& verifyWith) {
    DeviceContext& context = programmer.context();
    const Result<WriteJob> job = planWriteJob(rows, image, verifyWith);
    if (!job.ok())
        return fail(context, job.message());
    const std::vector<WritePlan>& plans = job->plans;
    // Each row is written and then verified before the next row is written; the first failure ends
    // the job.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (Status written = writeRow(programmer, rows[k], plans[k], image); !written.ok())
            return written;
        if (verifyWith) {
            if (Status verified =
                    verifyRow(programmer, *verifyWith, *job->verifyN, plans[k], image);
                !verified.ok())
                return verified;
        }
    }
    // Without a READ row the write still succeeds, but the user is told it was not checked.
    if (!verifyWith)
        context.report(kNotVerified);
    return Status::success();
}

Status EraseChip(ProgrammerLink& programmer, const DeviceCommand& row) {
    DeviceContext& context = programmer.context();
    const Result<Bytes> banks = planErase(row);
    if (!banks.ok())
        return fail(context, banks.message());
    ProgrammerChannel& channel = programmer.channel();
    DeviceClock& clock = context.clock();
    context.setStatus("");
    channel.lastStartMs = clock.nowMs();
    context.report(strprintf("Erasing %zu Banks from %s...", banks->size(), row.type.c_str()));
    std::int64_t total = 0;
    for (std::size_t j = 0; j < banks->size(); ++j) {
        Bytes frame = erasePrefix(row, (*banks)[j]);
        appendChecksum(frame);
        // Events are pumped before each bank's exchange, which may take up to kChipAckReadMs.
        context.pumpEvents();
        // Each bank's time covers only its exchange, not the event pumping before it.
        const std::int64_t sent = clock.nowMs();
        std::uint8_t reply[1] = {};
        const std::size_t got = programmer.exchange(frame, reply, kChipAckReadMs);
        if (programmer.lost())
            return Status::failure(programmer.lostMessage());
        const std::int64_t done = clock.nowMs();
        if (got != 1 || reply[0] != kChipAccepted) {
            channel.lastEndMs = done;
            // The message names the position j within N, in hexadecimal, not the bank byte that
            // was sent.
            return fail(context, strprintf("Unable to Erase Bank: %zX on %s. Please Try again.", j,
                                           programmer.port().c_str()));
        }
        // The total is the sum of the per-bank exchange times, not the whole elapsed time.
        total += done - sent;
        context.report(strprintf("Bank %zu Erased in ", j) + DurationText(done - sent));
        showProgress(context, j + 1, banks->size());
    }
    channel.lastEndMs = clock.nowMs();
    context.report("Erase Execution Time was " + DurationText(total));
    return Status::success();
}

// ---------------------------------------------------------------------------------------

ChipReadOutcome ReadCalibrationData(DeviceContext& context, DeviceChannels& channels,
                                    const CommandTable& table, BinImage& image,
                                    const AskChipFile& askFile) {
    ChipReadOutcome outcome;
    const std::optional<DeviceCommand> row = table.lastEligible("READ");
    if (!row) {
        outcome.status = fail(context, noUsableRow("READ"));
        return outcome;
    }
    // Planned before connecting, so a bad row never takes the programmer from another window.
    const Result<ReadPlan> plan = planRead(*row);
    if (!plan.ok()) {
        outcome.status = fail(context, plan.message());
        return outcome;
    }
    if (!connectProgrammer(context, channels)) {
        outcome.status = fail(context, context.notFoundText(kNotFound));
        return outcome;
    }
    // Made after connecting, so it picks up the channel's open state and port label.
    ProgrammerLink programmer(context, channels.programmer);
    outcome.status = ReadChip(programmer, *row);
    if (!outcome.status.ok())
        return outcome;
    const Bytes& buffer = channels.programmer.deviceBuffer;
    if (row->savesToEditor()) {
        // Copies at most the image length; image bytes past the buffer are left as they were.
        const std::size_t n = std::min<std::size_t>(image.imageLength(), buffer.size());
        std::copy_n(buffer.begin(), n, image.working().begin());
        context.report("Your editor now contains the device buffer");
        outcome.target = ChipReadTarget::Editor;
        return outcome;
    }
    // With no callback, or when no file is chosen, the read still counts as a success and nothing
    // is saved.
    std::optional<std::filesystem::path> file = askFile ? askFile() : std::nullopt;
    if (!file)
        return outcome;
    // Whatever extension was chosen, the file is saved as .bin.
    file->replace_extension(".bin");
    // Only the first NBYTES of the buffer are saved.
    const Status written = writeFileAtomic(*file, std::span(buffer.data(), plan->count));
    if (!written.ok()) {
        // Any failure to write the file is reported as the file being in use.
        outcome.status = fail(context, kFileInUse);
        return outcome;
    }
    context.report("Saved As: " + file->filename().string());
    outcome.target = ChipReadTarget::File;
    outcome.file = *file;
    return outcome;
}

Status WriteCalibrationData(DeviceContext& context, DeviceChannels& channels,
                            const CommandTable& table, const BinImage& image) {
    const std::vector<DeviceCommand> rows = table.eligibleRows("WRITE");
    if (rows.empty())
        return fail(context, noUsableRow("WRITE"));
    // The READ row is optional here; without one the write is not verified.
    const std::optional<DeviceCommand> verifyWith = table.lastEligible("READ");
    // Planned here only to refuse before connecting; WriteChip plans the same rows again before
    // sending.
    if (const Result<WriteJob> job = planWriteJob(rows, image, verifyWith); !job.ok())
        return fail(context, job.message());
    if (!connectProgrammer(context, channels))
        return fail(context, context.notFoundText(kNotFound));
    ProgrammerLink programmer(context, channels.programmer);
    return WriteChip(programmer, rows, image, verifyWith);
}

Status EraseChipBanks(DeviceContext& context, DeviceChannels& channels, const CommandTable& table) {
    const std::optional<DeviceCommand> row = table.lastEligible("ERASE");
    if (!row)
        return fail(context, noUsableRow("ERASE"));
    // The ERASE row is checked before connecting, so a bad N never takes the programmer from
    // another window.
    if (const Result<Bytes> banks = planErase(*row); !banks.ok())
        return fail(context, banks.message());
    if (!connectProgrammer(context, channels))
        return fail(context, context.notFoundText(kNotFound));
    ProgrammerLink programmer(context, channels.programmer);
    return EraseChip(programmer, *row);
}

} // namespace calvane
