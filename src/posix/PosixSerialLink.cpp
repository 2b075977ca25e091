#include "PosixSerialLink.h"

#include "PosixPorts.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace calvane {

namespace {

std::optional<speed_t> speedCode(int baud) {
    switch (baud) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return std::nullopt;
    }
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

PosixSerialLink::~PosixSerialLink() {
    close();
}

bool PosixSerialLink::open(int portIndex, QueueSizes /*queues*/) {
    close();
    m_inUse = false;
    m_device = deviceForPort(portIndex, m_store);
    if (m_device.empty())
        return false;
    const int fd = ::open(m_device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A port opened for exclusive use (TIOCEXCL) refuses everyone else with EBUSY.
        m_inUse = errno == EBUSY;
        return false;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_inUse = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool PosixSerialLink::setFormat(int baud) {
    const std::optional<speed_t> code = speedCode(baud);
    termios t{};
    if (m_fd < 0 || !code || ::tcgetattr(m_fd, &t) != 0)
        return false;
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    t.c_cflag |= CS8;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, *code) != 0 || ::cfsetospeed(&t, *code) != 0 ||
        ::tcsetattr(m_fd, TCSANOW, &t) != 0)
        return false;
    // Adapters that power the device from the modem lines want DTR and RTS up; a
    // pseudo-terminal has no such lines and refuses, which does not matter.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIS, &lines);
    return true;
}

void PosixSerialLink::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    const std::int64_t deadline = nowMs() + 2000;
    while (m_fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The output queue is full: wait for the line to take more, but not forever.
            const std::int64_t left = deadline - nowMs();
            if (left <= 0)
                return;
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left));
        } else {
            lose();
        }
    }
}

std::size_t PosixSerialLink::read(std::span<std::uint8_t> buffer, int timeoutMs) {
    std::size_t got = 0;
    const std::int64_t deadline = nowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    bool hungUp = false;
    while (m_fd >= 0 && got < buffer.size()) {
        const ssize_t n = ::read(m_fd, buffer.data() + got, buffer.size() - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        // EIO or ENXIO: the other side is gone.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            lose();
            break;
        }
        // A raw line without a minimum count answers 0 when nothing is there. After a hang-up
        // (a pseudo-terminal then polls readable and reads 0), nothing ever will be.
        if (hungUp) {
            lose();
            break;
        }
        const std::int64_t left = deadline - nowMs();
        if (left <= 0)
            break;
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        hungUp = ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
    return got;
}

std::size_t PosixSerialLink::bytesWaiting() {
    if (m_fd < 0)
        return 0;
    pollfd p{m_fd, POLLIN, 0};
    const bool hungUp = ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    int waiting = 0;
    // What arrived before a hang-up can still be read; once it is, the device is gone.
    if (::ioctl(m_fd, FIONREAD, &waiting) != 0 || (hungUp && waiting <= 0)) {
        lose();
        return 0;
    }
    return waiting > 0 ? static_cast<std::size_t>(waiting) : 0;
}

void PosixSerialLink::purge() {
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIOFLUSH);
}

void PosixSerialLink::lose() {
    close();
    m_gone = true;
}

void PosixSerialLink::close() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
    m_gone = false;
}

} // namespace calvane
