/*
 * Runs the two stages of an update over an UpdateTransfer. checkForUpdate fetches the control file
 * and its signature under one shared deadline, trusts the control only when the verifier accepts
 * the signature, and reports whether its version is newer. installUpdate takes that control, first
 * settles a staging folder left by an interrupted update, then downloads each planned file into a
 * fresh staging folder, checks it, and hands the set to installStagedFiles. Every user-facing line
 * goes through the message sink, and the progress sink can cancel at each reported step.
 */
#include "UpdateSession.h"

#include "UpdateMessages.h"
#include "util/FileIO.h"

#include <algorithm>
#include <optional>

namespace calvane {

namespace fs = std::filesystem;

namespace {

// A signature is 64 bytes; anything much longer is not one.
constexpr std::uint64_t kSignatureMaxBytes = 1024;

// Every refusal ends by saying nothing was changed; for example, refused("bad data") gives "The
// update is refused: bad data. Nothing was changed."
std::string refused(const std::string& why) {
    return "The update is refused: " + why + ". " + std::string(kUpdateNothingChanged);
}

// Missing gets fixed wording; for the other outcomes, the transfer's own message is appended.
std::string fetchFailure(std::string_view name, const Fetch& fetch) {
    if (fetch.outcome == FetchOutcome::Missing)
        return "the server has no " + std::string(name);
    return std::string(name) + " could not be fetched: " + fetch.message;
}

// Rounds the bound up to whole seconds: 20000 ms gives 20 s, and 1500 ms gives (1500 + 999) / 1000
// = 2 s.
std::string checkTimedOut(std::chrono::milliseconds bound) {
    return "The update server did not complete the check within " +
           std::to_string((bound.count() + 999) / 1000) + " s. " +
           std::string(kUpdateNothingChanged);
}

} // namespace

UpdateCheck checkForUpdate(UpdateTransfer& transfer, const UpdateVerifier& verifier,
                           std::string_view installedVersion, const UpdateMessageSink& messages,
                           const UpdateProgressSink& progress, std::chrono::milliseconds bound) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + bound;
    const auto remaining = [&] {
        // At least 1 ms is passed, even past the deadline, because a zero timeLimit would leave
        // the fetch with no overall bound at all.
        return std::max(
            std::chrono::milliseconds(1),
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    };
    const FetchProgress carryOn = [&](std::uint64_t received) {
        // Only bytesDone is set; the totals stay 0 during the check.
        UpdateProgress now;
        now.bytesDone = received;
        // With no progress sink, the fetch always carries on.
        return !progress || progress(now);
    };
    UpdateCheck check;
    // Says why the check ended early; nullopt when the fetch delivered.
    const auto ended = [&](std::string_view name,
                           const Fetch& fetch) -> std::optional<std::string> {
        // Only Cancelled changes the outcome; every other early end leaves check.outcome at its
        // default, Failed.
        switch (fetch.outcome) {
        case FetchOutcome::Fetched:
            return std::nullopt;
        case FetchOutcome::Cancelled:
            check.outcome = UpdateOutcome::Cancelled;
            return std::string(kUpdateCancelled);
        case FetchOutcome::TimedOut:
            return checkTimedOut(bound);
        default:
            return fetchFailure(name, fetch);
        }
    };

    const std::string controlName(kUpdateControlName);
    const Fetch control = transfer.fetch(controlName, kUpdateControlMaxBytes, carryOn, remaining());
    // NoAnswer is tested before "checking for updates..." is written, so a missing connection
    // produces only its own line.
    if (control.outcome == FetchOutcome::NoAnswer) {
        messages(std::string(kUpdateNoConnection));
        check.outcome = UpdateOutcome::NoConnection;
        return check;
    }
    messages(std::string(kUpdateChecking));
    if (const auto why = ended(controlName, control)) {
        messages(*why);
        return check;
    }
    const std::string signatureName(kUpdateSignatureName);
    const Fetch signature = transfer.fetch(signatureName, kSignatureMaxBytes, carryOn, remaining());
    // Cancellation or a time-out on the signature is reported as such. Any other failure to get
    // the signature, including Missing or NoAnswer, means the control file is treated as unsigned
    // and refused.
    if (signature.outcome == FetchOutcome::Cancelled ||
        signature.outcome == FetchOutcome::TimedOut) {
        // ended always returns a line here, because the outcome is not Fetched.
        messages(*ended(signatureName, signature));
        return check;
    }
    if (signature.outcome != FetchOutcome::Fetched) {
        messages(refused(controlName + " is not signed (" + fetchFailure(signatureName, signature) +
                         ")"));
        return check;
    }
    // The signature is checked over the raw control bytes before they are parsed, so unsigned text
    // never reaches parseUpdateControl.
    if (Status trusted = verifier.checkSignature(control.bytes, signature.bytes); !trusted) {
        messages(refused(trusted.message()));
        return check;
    }
    auto parsed = parseUpdateControl(control.bytes);
    if (!parsed) {
        messages(refused(parsed.message()));
        return check;
    }
    // A published version that is equal or older ends as UpToDate, so only a newer one is offered.
    if (compareUpdateVersions(parsed->version, installedVersion) <= 0) {
        messages(std::string(kUpdateUpToDate));
        check.outcome = UpdateOutcome::UpToDate;
        return check;
    }
    messages(std::string(kUpdateCurrentVersion) + std::string(installedVersion));
    messages(std::string(kUpdateNewVersion) + parsed->version);
    check.outcome = UpdateOutcome::Available;
    check.control = std::move(*parsed);
    return check;
}

UpdateOutcome installUpdate(UpdateTransfer& transfer, const UpdateVerifier& verifier,
                            const UpdateControl& control, const fs::path& programFolder,
                            const UpdateMessageSink& messages, const UpdateProgressSink& progress,
                            const RenameFile& rename) {
    // A managed installation is refused before anything in the program folder is touched,
    // including recovery.
    if (const auto managed = managedInstallationMessage(programFolder)) {
        messages(*managed);
        return UpdateOutcome::ManagedInstallation;
    }
    // A staging folder left by a crash holds the journal: mended before it is replaced.
    if (const auto mended = recoverInterruptedUpdate(programFolder, verifier, rename)) {
        messages(*mended);
        // If the staging folder still exists after recovery reported, the interrupted update was
        // not settled; stopping here keeps remove_all below from deleting what recovery left.
        std::error_code unknown;
        if (fs::exists(programFolder / kUpdateStagingFolder, unknown)) {
            messages(std::string(kUpdateNothingChanged));
            return UpdateOutcome::Failed;
        }
    }
    // The totals are summed from the sizes in the control file before any download, so progress
    // can show a fraction from the first byte.
    const std::vector<UpdateFileEntry> plan = planUpdate(control, programFolder, verifier);
    UpdateProgress state;
    state.filesTotal = plan.size();
    for (const UpdateFileEntry& file : plan)
        state.bytesTotal += file.size;

    const fs::path staging = programFolder / kUpdateStagingFolder;
    std::error_code ignored;
    // Staging starts empty, so installation later sees only the files of this plan.
    fs::remove_all(staging, ignored);
    std::error_code ec;
    fs::create_directories(staging, ec);
    if (ec) {
        messages("Cannot create " + staging.string() + ": " + ec.message() + ". " +
                 std::string(kUpdateNothingChanged));
        return UpdateOutcome::Failed;
    }
    // Each failure while downloading removes the staging folder; the program folder has not been
    // touched yet.
    auto abandon = [&](const std::string& line, UpdateOutcome outcome) {
        fs::remove_all(staging, ignored);
        messages(line);
        return outcome;
    };

    for (const UpdateFileEntry& file : plan) {
        // before is the byte count of the files already finished, which turns each per-file count
        // into an overall one: with 300 bytes done and 50 received, the sink sees 350.
        const std::uint64_t before = state.bytesDone;
        // maxBytes is the file's listed size, so a server sending more fails the fetch. A zero
        // time limit leaves only the transfer's own connect and stall time-outs.
        const Fetch fetched = transfer.fetch(
            file.name, file.size,
            [&](std::uint64_t received) {
                UpdateProgress now = state;
                now.bytesDone = before + received;
                return !progress || progress(now);
            },
            std::chrono::milliseconds(0));
        if (fetched.outcome == FetchOutcome::Cancelled)
            return abandon(std::string(kUpdateCancelled), UpdateOutcome::Cancelled);
        // Missing is worded as the update failing; other failures carry only the transfer's
        // reason.
        if (fetched.outcome == FetchOutcome::Missing)
            return abandon("The update failed: " + fetchFailure(file.name, fetched) + ". " +
                               std::string(kUpdateNothingChanged),
                           UpdateOutcome::Failed);
        if (fetched.outcome != FetchOutcome::Fetched)
            return abandon(fetchFailure(file.name, fetched) + ". " +
                               std::string(kUpdateNothingChanged),
                           UpdateOutcome::Failed);
        // Each download is checked against its control-file entry before it is written, so only
        // checked bytes reach staging.
        if (Status checked = checkUpdateFile(file, fetched.bytes, verifier); !checked)
            return abandon(refused(checked.message()), UpdateOutcome::Failed);
        if (Status written = writeFileAtomic(staging / file.name, fetched.bytes); !written)
            return abandon(written.message() + ". " + std::string(kUpdateNothingChanged),
                           UpdateOutcome::Failed);
        messages(std::string(kUpdateDownloading) + file.name);
        // The count advances by the listed size, so when every file is done, bytesDone equals
        // bytesTotal.
        state.bytesDone = before + file.size;
        ++state.filesDone;
        // A cancel reported after the last file still abandons the update before installation
        // begins.
        if (progress && !progress(state))
            return abandon(std::string(kUpdateCancelled), UpdateOutcome::Cancelled);
    }

    // The program folder is changed only from here on, and installStagedFiles installs all the
    // files or none.
    if (Status installed = installStagedFiles(programFolder, staging, plan, verifier, rename);
        !installed) {
        messages(installed.message());
        return UpdateOutcome::Failed;
    }
    messages(std::string(kUpdateInstalled));
    return UpdateOutcome::Installed;
}

} // namespace calvane
