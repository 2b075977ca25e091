#pragma once

// Update servers on 127.0.0.1 for the tests: Python's http.server and pyftpdlib as
// subprocesses, and a small HTTP server of our own that cuts one file off halfway.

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

// Serves the files of a folder over HTTP/1.0, one connection at a time; the file named
// `cut` is announced with its full length and the connection closed after half its bytes.
class CuttingHttpServer {
public:
    CuttingHttpServer(std::filesystem::path folder, std::string cut);
    ~CuttingHttpServer();
    int port() const { return m_port; }

    CuttingHttpServer(const CuttingHttpServer&) = delete;
    CuttingHttpServer& operator=(const CuttingHttpServer&) = delete;

private:
    void serve();

    std::filesystem::path m_folder;
    std::string m_cut;
    int m_listener = -1;
    int m_port = 0;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace calvane::test
