#pragma once

#include "settings/Settings.h"
#include "update/UpdateTransfer.h"

#include <string>

namespace calvane {

// Where updates come from: a folder URL (ftp://, http://, https:// or file://) and the
// account for it. User and password are never part of a message.
struct UpdateServer {
    std::string url;
    std::string user;
    std::string password;
    bool passiveFtp = true;
};

// The server of the settings (UpdateServer, UpdateUser, UpdatePassword, UpdatePassiveFtp).
UpdateServer updateServerFromSettings(const Settings& settings);

// Fetches through libcurl. Only the four schemes are followed, also in redirects (http and
// https only there); a server that does not answer within the connect time-out, or a
// file:// folder that does not exist, is NoAnswer.
class CurlTransfer : public UpdateTransfer {
public:
    explicit CurlTransfer(UpdateServer server);

    Fetch fetch(const std::string& name, std::uint64_t maxBytes,
                const FetchProgress& progress) override;

private:
    UpdateServer m_server;
};

} // namespace calvane
