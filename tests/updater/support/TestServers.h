#pragma once

// Update servers on 127.0.0.1 for the tests: Python's http.server and pyftpdlib as
// subprocesses, a small HTTP server of our own that cuts one file off, holds it or trickles
// it, and a server that accepts connections and never answers.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace calvane::test {

// A port on 127.0.0.1 that nothing listened on a moment ago.
int freeLoopbackPort();

// Whether something accepts connections on 127.0.0.1:port.
bool portAnswers(int port);

// True when /usr/bin/python3 can import the module.
bool pythonHasModule(const std::string& module);

// A server program run until the object goes away; waits until its port answers.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& argv, int port);
    ~ServerProcess();
    bool running() const { return m_running; }

    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

private:
    int m_pid = -1;
    bool m_running = false;
};

// What CuttingHttpServer does after half of the file it cuts.
enum class AfterHalf {
    Close,   // closes the connection
    Hold,    // keeps the connection open and sends nothing more
    Trickle, // sends the rest one byte every 300 ms
};

// Serves the files of a folder over HTTP/1.0, one connection at a time; the file named
// `cut` is announced with its full length, and after half its bytes the server does what
// `after` says.
class CuttingHttpServer {
public:
    CuttingHttpServer(std::filesystem::path folder, std::string cut,
                      AfterHalf after = AfterHalf::Close);
    ~CuttingHttpServer();
    int port() const { return m_port; }

    CuttingHttpServer(const CuttingHttpServer&) = delete;
    CuttingHttpServer& operator=(const CuttingHttpServer&) = delete;

private:
    void serve();
    // Waits up to `milliseconds` for the test to end or the client to hang up; true when
    // either happened.
    bool waitForEnd(int connection, int milliseconds);

    std::filesystem::path m_folder;
    std::string m_cut;
    AfterHalf m_after;
    int m_listener = -1;
    int m_port = 0;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

// Listens on 127.0.0.1 and never answers: the system accepts connections on its behalf, and
// requests go unread.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    int port() const { return m_port; }
    // How many connections clients have made so far.
    int connections();

    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

private:
    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_accepted;
};

} // namespace calvane::test
