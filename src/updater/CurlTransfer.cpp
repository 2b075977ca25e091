#include "CurlTransfer.h"

#include "settings/SettingsStore.h"

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>

namespace calvane {

namespace {

// Per-transfer state shared by receive and reportProgress through the user pointer; fetch keeps it
// on its stack for the whole curl_easy_perform call.
struct Receiving {
    Bytes bytes;
    std::uint64_t maxBytes = 0;
    bool tooLarge = false;
    bool cancelled = false;
    const FetchProgress* progress = nullptr;
    // When a byte last came (the transfer's start before the first), to tell a stall.
    std::chrono::steady_clock::time_point lastByte = std::chrono::steady_clock::now();
    // Byte count at the previous progress call; a difference means data came since then.
    std::size_t bytesAtLastByte = 0;
    std::chrono::seconds stall{0};
    bool stalled = false;
};

// Returning anything other than length makes libcurl stop with CURLE_WRITE_ERROR, and tooLarge
// records why. With maxBytes 1000 and 800 held, a 300-byte chunk gives 1100 > 1000 and is refused
// whole; exactly 1000 is accepted.
std::size_t receive(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<Receiving*>(user);
    const std::size_t length = size * count;
    if (state->bytes.size() + length > state->maxBytes) {
        state->tooLarge = true;
        return 0;
    }
    state->bytes.insert(state->bytes.end(), data, data + length);
    return length;
}

// libcurl calls this at least once a second, also while nothing arrives; its own low-speed
// limit averages over several seconds, so a burst followed by silence would run on past the
// stall time.
int reportProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* state = static_cast<Receiving*>(user);
    const auto now = std::chrono::steady_clock::now();
    // The stall clock is restarted whenever the count moved, so the stall check only runs on calls
    // where nothing new came.
    if (state->bytes.size() != state->bytesAtLastByte) {
        state->bytesAtLastByte = state->bytes.size();
        state->lastByte = now;
    } else if (now - state->lastByte >= state->stall) {
        state->stalled = true;
        // A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK; the stalled flag
        // lets classify tell this apart from a cancel.
        return 1;
    }
    // The caller's progress function, when set, gets the bytes held so far; answering false
    // cancels the transfer.
    if (*state->progress && !(*state->progress)(state->bytes.size())) {
        state->cancelled = true;
        return 1;
    }
    return 0;
}

struct EasyFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string scheme(const std::string& url) {
    const std::size_t colon = url.find("://");
    std::string text = colon == std::string::npos ? "" : url.substr(0, colon);
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The local folder a file:// URL names, when it parses as one.
std::optional<std::filesystem::path> localFolder(const std::string& url) {
    // libcurl parses the URL and returns the path percent-decoded; a URL it cannot parse gives
    // nothing.
    std::unique_ptr<CURLU, UrlFree> handle(curl_url());
    char* path = nullptr;
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(handle.get(), CURLUPART_PATH, &path, CURLU_URLDECODE) != CURLUE_OK)
        return std::nullopt;
    std::filesystem::path folder(path);
    curl_free(path);
    return folder;
}

std::string folderUrl(const std::string& url) {
    return !url.empty() && url.back() == '/' ? url : url + "/";
}

bool neverConnected(CURL* curl) {
    // A connect time of zero, or one libcurl cannot report, means no connection was made.
    curl_off_t connectTime = 0;
    return curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime) != CURLE_OK ||
           connectTime == 0;
}

Fetch failed(FetchOutcome outcome, std::string message) {
    Fetch fetch;
    fetch.outcome = outcome;
    fetch.message = std::move(message);
    return fetch;
}

Fetch classify(CURL* curl, CURLcode code, const Receiving& state, const char* detail,
               const TransferTimes& times) {
    // Stays 0 when no response was received; 550 is FTP's "file unavailable" reply.
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    // An HTTP server's page for a missing file has a body of its own, which may break the
    // size limit before the status is looked at.
    if (response == 404 || response == 410 || response == 550)
        return failed(FetchOutcome::Missing, "missing");
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return failed(FetchOutcome::NoAnswer, "the update server does not answer");
    case CURLE_OPERATION_TIMEDOUT:
        // A timeout before any connection counts as no answer, while one after connecting is a
        // real time-out.
        if (neverConnected(curl))
            return failed(FetchOutcome::NoAnswer, "the update server does not answer");
        return failed(FetchOutcome::TimedOut, "timed out");
    case CURLE_LOGIN_DENIED:
        return failed(FetchOutcome::Failed, "the update server refused the user name or password");
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FILE_COULDNT_READ_FILE:
        return failed(FetchOutcome::Missing, "missing");
    case CURLE_HTTP_RETURNED_ERROR:
        if (response == 401 || response == 403)
            return failed(FetchOutcome::Failed,
                          "the update server refused the user name or password (HTTP " +
                              std::to_string(response) + ")");
        return failed(FetchOutcome::Failed,
                      "the update server answered HTTP " + std::to_string(response));
    case CURLE_PARTIAL_FILE:
        return failed(FetchOutcome::Failed, "the transfer was cut off after " +
                                                std::to_string(state.bytes.size()) + " bytes");
    case CURLE_WRITE_ERROR:
        if (state.tooLarge)
            return failed(FetchOutcome::Failed, "the server sent more than the " +
                                                    std::to_string(state.maxBytes) +
                                                    " bytes expected");
        // A write error without tooLarge falls through to libcurl's own message.
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        // Cancelled is tested before stalled because the progress callback sets at most one of
        // them per abort.
        if (state.cancelled)
            return failed(FetchOutcome::Cancelled, "cancelled");
        if (state.stalled)
            return failed(FetchOutcome::Failed, "the transfer stalled: no byte came for " +
                                                    std::to_string(times.stall.count()) + " s");
        break;
    default:
        break;
    }
    // The fallback joins libcurl's text for the code with the error buffer's detail, when libcurl
    // filled it.
    return failed(FetchOutcome::Failed, std::string(curl_easy_strerror(code)) +
                                            (*detail ? std::string(": ") + detail : ""));
}

} // namespace

UpdateServer updateServerFromSettings(const Settings& settings) {
    UpdateServer server;
    server.url = settings.readText(SettingsKey::Main, kConfigurationSection, "UpdateServer");
    server.user = settings.readText(SettingsKey::Main, kConfigurationSection, "UpdateUser");
    server.password = settings.readText(SettingsKey::Main, kConfigurationSection, "UpdatePassword");
    server.passiveFtp =
        settings.readBool(SettingsKey::Main, kConfigurationSection, "UpdatePassiveFtp");
    return server;
}

CurlTransfer::CurlTransfer(UpdateServer server, TransferTimes times)
    : m_server(std::move(server)), m_times(times) {
    // curl_global_init must run before any handle is made and must not run concurrently; call_once
    // does it on the first construction only.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Fetch CurlTransfer::fetch(const std::string& name, std::uint64_t maxBytes,
                          const FetchProgress& progress, std::chrono::milliseconds timeLimit) {
    const std::string kind = scheme(m_server.url);
    if (m_server.url.empty())
        return failed(FetchOutcome::Failed, "no update server is set (setting UpdateServer)");
    if (kind != "ftp" && kind != "ftps" && kind != "http" && kind != "https" && kind != "file")
        return failed(FetchOutcome::Failed, "the update server must be an ftp://, ftps://, "
                                            "http://, https:// or file:// URL");
    if (kind == "file") {
        const auto folder = localFolder(m_server.url);
        std::error_code ec;
        if (!folder || !std::filesystem::is_directory(*folder, ec))
            return failed(FetchOutcome::NoAnswer, "the update folder does not exist");
    }

    std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
    if (!curl)
        return failed(FetchOutcome::Failed, "libcurl could not start a transfer");
    Receiving state;
    state.maxBytes = maxBytes;
    state.progress = &progress;
    state.stall = m_times.stall;
    // Zeroed so an error buffer that libcurl never filled reads as empty in classify.
    char detail[CURL_ERROR_SIZE] = {};
    const std::string url = folderUrl(m_server.url) + name;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp,ftps,http,https,file");
    // Redirects may lead only to http or https, and at most five times.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    // HTTP answers of 400 and above end the transfer with CURLE_HTTP_RETURNED_ERROR instead of
    // being kept as data.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    // Stops libcurl from using signals for its timeouts, which it otherwise may do while resolving
    // names.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    const auto connect = std::chrono::duration_cast<std::chrono::milliseconds>(m_times.connect);
    // The connect limit is capped by the overall limit: a 10 s connect time with a 3000 ms limit
    // gives 3000 ms. A limit of 0 or below sets no overall timeout, so only the connect limit
    // applies.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(timeLimit.count() > 0 ? std::min(connect, timeLimit).count()
                                                             : connect.count()));
    if (timeLimit.count() > 0)
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeLimit.count()));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "TWebUpdate");
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
    // Without this libcurl never calls the progress function, so neither the stall check nor
    // cancelling would work.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &state);
    // Refused before the transfer when the server announces the size.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    if (!m_server.user.empty()) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, m_server.user.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, m_server.password.c_str());
    }
    // "-" switches libcurl to active FTP on the default address; without it libcurl uses passive
    // mode.
    if (!m_server.passiveFtp)
        curl_easy_setopt(handle, CURLOPT_FTPPORT, "-");

    const CURLcode code = curl_easy_perform(handle);
    // The size refusal before any data is reported through the write-error path, so both cases get
    // the same "more than expected" message.
    if (code == CURLE_FILESIZE_EXCEEDED) {
        state.tooLarge = true;
        return classify(handle, CURLE_WRITE_ERROR, state, detail, m_times);
    }
    if (code != CURLE_OK)
        return classify(handle, code, state, detail, m_times);
    Fetch fetch;
    fetch.outcome = FetchOutcome::Fetched;
    fetch.bytes = std::move(state.bytes);
    return fetch;
}

} // namespace calvane
