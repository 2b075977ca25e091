#pragma once

#include "settings/Settings.h"
#include "update/UpdateTransfer.h"

#include <chrono>
#include <string>

namespace calvane {

// Where updates come from: a folder URL (ftp://, ftps://, http://, https:// or file://) and
// the account for it. User and password are never part of a message; plain ftp:// sends them
// unprotected, ftps:// and https:// inside TLS.
struct UpdateServer {
    std::string url;
    std::string user;
    std::string password;
    bool passiveFtp = true;
};

// The server of the settings (UpdateServer, UpdateUser, UpdatePassword, UpdatePassiveFtp).
UpdateServer updateServerFromSettings(const Settings& settings);

// How long a transfer waits: for the server to accept the connection, and for the next
// byte (the first included) once it has.
struct TransferTimes {
    std::chrono::seconds connect{10};
    std::chrono::seconds stall{15};
};

// Fetches through libcurl. Only the five schemes are followed, also in redirects (http and
// https only there); a server that does not answer within the connect time-out, or a
// file:// folder that does not exist, is NoAnswer; a transfer through which no byte comes
// for the stall time fails.
class CurlTransfer : public UpdateTransfer {
public:
    explicit CurlTransfer(UpdateServer server, TransferTimes times = {});

    Fetch fetch(const std::string& name, std::uint64_t maxBytes, const FetchProgress& progress,
                std::chrono::milliseconds timeLimit) override;

private:
    UpdateServer m_server;
    TransferTimes m_times;
};

} // namespace calvane
