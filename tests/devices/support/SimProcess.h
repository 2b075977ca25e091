#pragma once

// Runs tools/devsim as a child process on a pseudo-terminal of its own, as a user would
// start it beside the program.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace calvane::test {

// Whether this system gives out pseudo-terminals at all (containers sometimes do not).
inline bool pseudoTerminalsAvailable() {
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool usable = grantpt(fd) == 0 && unlockpt(fd) == 0 && ptsname(fd) != nullptr;
    ::close(fd);
    return usable;
}

class SimProcess {
public:
    // Starts devsim with the arguments and waits until it has printed its pseudo-terminal.
    explicit SimProcess(const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            std::string program = CALVANE_DEVSIM;
            argv.push_back(program.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
        // The path line, within five seconds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_path.empty() || m_path.back() != '\n') {
            pollfd p{m_out, POLLIN, 0};
            if (std::chrono::steady_clock::now() > until || ::poll(&p, 1, 100) < 0)
                break;
            char c;
            if ((p.revents & POLLIN) && ::read(m_out, &c, 1) == 1)
                m_path += c;
            else if (p.revents & POLLHUP)
                break;
        }
        if (!m_path.empty() && m_path.back() == '\n')
            m_path.pop_back();
        else
            m_path.clear();
    }
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool started() const { return !m_path.empty(); }
    // The pseudo-terminal the device answers on.
    const std::string& path() const { return m_path; }

    // Asks for a dump into the --dump folder and waits until its state.txt is there again.
    bool dump(const std::filesystem::path& folder) {
        std::error_code ec;
        std::filesystem::remove(folder / "state.txt", ec);
        ::kill(m_pid, SIGUSR1);
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(folder / "state.txt"))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Ends the simulator (its exit dump included); its exit status, or -1.
    int stop() {
        if (m_pid <= 0)
            return m_status;
        ::kill(m_pid, SIGTERM);
        int raw = 0;
        ::waitpid(m_pid, &raw, 0);
        m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        m_pid = -1;
        if (m_out >= 0)
            ::close(m_out);
        m_out = -1;
        return m_status;
    }

    // True when the simulator has ended by itself (a device that died).
    bool exited() {
        if (m_pid <= 0)
            return true;
        int raw = 0;
        if (::waitpid(m_pid, &raw, WNOHANG) != m_pid)
            return false;
        m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        m_pid = -1;
        return true;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_status = -1;
    std::string m_path;
};

// Skips the test when the system gives out no pseudo-terminals (tests include gtest first).
#define CALVANE_REQUIRE_PTY()                                                                      \
    do {                                                                                           \
        if (!::calvane::test::pseudoTerminalsAvailable())                                          \
            GTEST_SKIP() << "no pseudo-terminals on this system";                                  \
    } while (false)

} // namespace calvane::test
