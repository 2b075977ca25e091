/*
 * Provides loopback servers and helpers for the updater tests over plain POSIX sockets.
 * ServerProcess spawns a program with its output discarded, polls its port until it answers, and
 * stops the program with SIGTERM when destroyed. CuttingHttpServer listens on a port the system
 * picks and serves one connection at a time on its own thread. Its destructor writes to a pipe
 * that wakes both the accept loop and any wait inside a response, then joins the thread before
 * closing the descriptors. SilentServer only listens, and accepts queued connections only when
 * asked how many there are.
 */
#include "TestServers.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawn takes the environment explicitly; passing this one gives the child the test's own
// environment.
extern char** environ;

namespace calvane::test {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Reads until the blank line that ends the headers, until the client closes, or until 16 KiB have
// arrived. It then takes the request target between the first two spaces, without its leading
// slash: "GET /calvane HTTP/1.0" gives start 3, end 12 and "calvane". A request without two spaces
// yields "", which serve answers with 404.
std::string readRequestPath(int connection) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t start = request.find(' ');
    const std::size_t end = request.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos)
        return "";
    return request.substr(start + 2, end - start - 2);
}

// MSG_NOSIGNAL makes a send to a client that hung up fail instead of raising SIGPIPE; on any
// failure the rest of the bytes is dropped silently.
void sendAll(int connection, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent =
            ::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        done += static_cast<std::size_t>(sent);
    }
}

// Binding port 0 lets the system choose a free port, which getsockname reads back into `port`; the
// socket is returned listening with a backlog of 8.
int listenOnLoopback(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return listener;
}

} // namespace

// Binds port 0 to learn a port the system chose, then closes the socket, so nothing holds the port
// once it is returned.
int freeLoopbackPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

// A blocking connect: true only if a listener accepted, false for a refused connection.
bool portAnswers(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

// The exit status is 0 only when the import succeeds; all output is thrown away.
bool pythonHasModule(const std::string& module) {
    const std::string command = "/usr/bin/python3 -c 'import " + module + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The argument pointers point into the strings of `argv`, which outlive the spawn call. Standard
// output and error go to /dev/null. It then polls the port every 50 ms for up to 20 s. If the
// child exits first, its pid is reaped and cleared, so the destructor sends nothing. If the time
// runs out, running() stays false but the pid is kept, so the destructor still stops it.
ServerProcess::ServerProcess(const std::vector<std::string>& argv, int port) {
    std::vector<char*> args;
    for (const std::string& word : argv)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        m_pid = -1;
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (portAnswers(port)) {
            m_running = true;
            return;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Reaps the child after SIGTERM, so it does not linger as a zombie after the test.
ServerProcess::~ServerProcess() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
}

CuttingHttpServer::CuttingHttpServer(std::filesystem::path folder, std::string cut, AfterHalf after)
    : m_folder(std::move(folder)), m_cut(std::move(cut)), m_after(after) {
    m_listener = listenOnLoopback(m_port);
    if (::pipe(m_stop) != 0)
        m_stop[0] = m_stop[1] = -1;
    // Started last, once the listener and the stop pipe exist, because serve uses both.
    m_thread = std::thread([this] { serve(); });
}

// One byte makes the stop pipe readable for good, which wakes serve's poll or a waitForEnd in
// progress. Joining before closing keeps the thread from using closed descriptors.
CuttingHttpServer::~CuttingHttpServer() {
    const char stop = 's';
    [[maybe_unused]] const ssize_t written = ::write(m_stop[1], &stop, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

void CuttingHttpServer::serve() {
    while (true) {
        pollfd waits[2] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        // Waits without a time-out for either a client or the stop pipe; a readable pipe ends the
        // loop.
        if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN))
            return;
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        const std::string name = readRequestPath(connection);
        std::ifstream in(m_folder / name, std::ios::binary);
        // Names that hold '/' are refused, so only files directly in the folder are served.
        if (name.empty() || name.find('/') != std::string::npos || !in) {
            sendAll(connection, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        } else {
            const std::string body(std::istreambuf_iterator<char>(in), {});
            // The full length is always announced, so a cut file arrives short of what the client
            // was told to expect.
            sendAll(connection, "HTTP/1.0 200 OK\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n");
            if (name != m_cut) {
                sendAll(connection, body);
            } else {
                // Half rounds down: a 28-byte file sends 14 bytes first. With Close, neither
                // branch below runs and the connection is closed at once.
                const std::size_t half = body.size() / 2;
                sendAll(connection, body.substr(0, half));
                if (m_after == AfterHalf::Hold)
                    waitForEnd(connection, -1);
                for (std::size_t at = half; m_after == AfterHalf::Trickle && at < body.size();
                     ++at) {
                    if (waitForEnd(connection, 300))
                        break;
                    sendAll(connection, body.substr(at, 1));
                }
            }
        }
        ::close(connection);
    }
}

// A negative time waits without end. Returns false on a time-out, and also when the client sent
// data, of which one byte is consumed. recv returning 0 or an error means the client hung up.
bool CuttingHttpServer::waitForEnd(int connection, int milliseconds) {
    pollfd waits[2] = {{m_stop[0], POLLIN, 0}, {connection, POLLIN, 0}};
    if (::poll(waits, 2, milliseconds) <= 0)
        return false;
    // The stop pipe stays readable, so the serving loop sees it too.
    if (waits[0].revents & POLLIN)
        return true;
    char byte = 0;
    return ::recv(connection, &byte, 1, MSG_DONTWAIT) <= 0;
}

SilentServer::SilentServer() {
    // The listener is then made non-blocking, so the accept loop in connections() stops as soon as
    // the queue is empty.
    m_listener = listenOnLoopback(m_port);
    ::fcntl(m_listener, F_SETFL, O_NONBLOCK);
}

SilentServer::~SilentServer() {
    for (const int connection : m_accepted)
        ::close(connection);
    ::close(m_listener);
}

int SilentServer::connections() {
    // Taken off the queue and kept open, so that no client sees the connection end.
    for (int connection = ::accept(m_listener, nullptr, nullptr); connection >= 0;
         connection = ::accept(m_listener, nullptr, nullptr))
        m_accepted.push_back(connection);
    // Each accepted socket stays in m_accepted until the destructor closes it, so the count only
    // grows across calls.
    return static_cast<int>(m_accepted.size());
}

} // namespace calvane::test
