#pragma once

#include "util/FileIO.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace calvane {

enum class FetchOutcome {
    Fetched,
    // The server did not answer at all (no route, refused, unknown host, time-out while
    // connecting): the "no internet connection" case.
    NoAnswer,
    // The server answered that it has no such file (HTTP 404, FTP 550, a missing file://
    // file).
    Missing,
    // The fetch did not end within the time it was given.
    TimedOut,
    // The server answered but did not deliver the file: login refused, cut off, stalled,
    // larger than allowed.
    Failed,
    Cancelled,
};

struct Fetch {
    FetchOutcome outcome = FetchOutcome::Failed;
    Bytes bytes;
    // For NoAnswer and Failed: what went wrong, without user names or passwords.
    std::string message;
};

// Reports the bytes received so far of the file being fetched; returning false cancels.
using FetchProgress = std::function<bool(std::uint64_t bytesReceived)>;

// Fetches files from the update server's folder.
class UpdateTransfer {
public:
    virtual ~UpdateTransfer() = default;

    // The file named `name` in the server's folder. More than maxBytes is a failure (the
    // transfer stops there), so a hostile server cannot fill memory or disk. A positive
    // timeLimit bounds the whole fetch, connecting included (TimedOut); without one only the
    // transfer's own connect and stall time-outs end a fetch that makes no progress.
    virtual Fetch fetch(const std::string& name, std::uint64_t maxBytes,
                        const FetchProgress& progress, std::chrono::milliseconds timeLimit) = 0;
};

} // namespace calvane
