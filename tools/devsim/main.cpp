// devsim: a Varno, Varno 2.0, ZELT1, TREL1 or OBD-II datalog cable on a pseudo-terminal, so
// the device operations can be tried and tested without the hardware.

#include "SimCable.h"
#include "SimDevice.h"
#include "enginesim/EngineModel.h"
#include "maf/MafCurve.h"
#include "maf/MafOffset.h"
#include "util/FileIO.h"
#include "xls/CommandTableFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace calvane;
using namespace calvane::devsim;

// Printed on standard output for --help or -h and, through usage(), on standard error after a
// command-line problem; it is a raw string, so its line breaks and indents print exactly as
// written.
constexpr const char* kUsage =
    R"(usage: devsim [--device varno|varno2|zelt1|trel1|cable-serial|cable-usb] [--link PATH]
              [--baud N] [--speed BAUD] [--fault FAULT] [--dump DIR]
              [--chip-size BYTES] [--chip-file FILE] [--table FILE.xls | --table-tsv FILE]
              [--engine BIN [--drive idle|cruise|cycle] [--maf-error PCT |
               --maf-error-curve V:PCT,...] [--maf-sensor BIN2] [--seed N]
               [--vehicle-pace]]

Opens a pseudo-terminal, prints its path and answers on it as the device does (varno2 by
default) until it is stopped (SIGINT, SIGTERM).
  --link PATH    also make PATH a symbolic link to the pseudo-terminal (removed at exit)
  --baud N       hold every byte to the time it takes on a line of N baud, 8N1 (default:
                 no pacing; a pseudo-terminal itself ignores the baud rate)
  --speed N      the speed the device listens at when it starts (default 921600, 115200 also
                 taken; a serial cable 19200 by default, or 9600 to 230400); bytes sent at
                 another speed are lost, as on a real line, until the speed switch
  --fault FAULT  silent         answer the identification and nothing else
                 short          answer block reads with only part of the block
                 bad-checksum   answer block reads with a wrong checksum
                 die-after=N    vanish once N bytes have been received
                 refuse-block=N neither store nor acknowledge write frame N (from 1);
                                the zelt1 answers it 'F'
                 refuse-erase   (zelt1) answer every erase 'F' and erase nothing
                 silent-after=N answer N frames besides the identification, then
                                only the identification
                 quiet-after=N  (cables) answer N vehicle messages, then no more
  --dump DIR     write DIR/bank0.bin..bank7.bin (64 KB each; zelt1: DIR/chip.bin) and
                 DIR/state.txt at exit and on SIGUSR1; state.txt is written last
The bytes received and sent on the line are counted: printed on standard error at exit and
on SIGUSR1, and written into state.txt with the dump.
The cables answer the model, serial number, firmware, speed, protocol and vehicle power
commands, and the vehicle behind them the J1979 requests for engine speed, load, coolant and
intake air temperature, throttle, vehicle speed, OBD requirements, oxygen sensors and the VIN.
A serial cable (LDV6S) takes the set-speed command; a USB cable (LDV6U) any host speed.
The engine behind a cable:
  --engine BIN   the vehicle runs an engine whose computer holds BIN's MAF transfer function
                 (found by BIN's signature, 4096 a volt, 3.1496427 a kg/hr): rpm, load,
                 throttle, speed, coolant and intake air follow a drive cycle, the MAF sensor's
                 voltage goes through BIN's table into the air flow (PID 10, g/s), and the
                 closed-loop fuel trims (PIDs 06, 07) make up for the sensor's error; the fuel
                 system (PID 03) runs open loop until warm, at wide-open throttle and coasting.
                 The engine runs on 0.1 s with every request, however fast they come
  --drive MODE   idle, cruise or cycle (default: warm-up, idle, cruise steps, accelerations)
  --maf-error PCT          the sensor reports PCT % more air than flows (may be negative)
  --maf-error-curve V:PCT,...  the same per sensor voltage, interpolated in volts
  --maf-sensor BIN2  the MAF table the sensor was made for (default: BIN's own): the sensor
                 gives the voltage at which BIN2's table reads the air it claims, so a BIN
                 whose table was corrected for the error reads the true air
  --seed N       the run's random numbers (default 1): the same seed gives the same run
  --vehicle-pace answer vehicle requests at the pace of a J1850 PWM vehicle, 95 ms after
                 each request (about ten a second)
The programmer (zelt1):
  --chip-size BYTES  the chip's size, decimal or 0x hexadecimal (default 0x80000)
  --chip-file FILE   the chip's first bytes (the rest stays erased, 0xFF)
  --table FILE.xls   the command table whose rows define the frames (zelt1_config.xls,
                     its first sheet, as the editor reads it)
  --table-tsv FILE   the same as tab-separated rows, header row first
)";

// Set by the SIGUSR1 handler and cleared by serve at the top of its loop. Because poll waits at
// most 50 ms, a request is handled within about 50 ms, plus any pacing in progress.
volatile std::sig_atomic_t g_dumpRequested = 0;
// Set by SIGINT, SIGTERM and SIGHUP. It ends serve's loop and also cuts short the sleeps, spins
// and paced sends that check it.
volatile std::sig_atomic_t g_quit = 0;

// The handlers only set a flag and do no I/O; the loop writes the dump and exits.
void onDump(int) {
    g_dumpRequested = 1;
}
void onQuit(int) {
    g_quit = 1;
}

// Uses the monotonic clock, so deadlines are not moved when the wall clock is changed. An int64 of
// nanoseconds covers about 292 years.
std::int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// A sleep wakes tens of microseconds late, which next to a 2.8 ms frame would add a few
// per cent to every exchange: sleep to just before the deadline, then spin to it.
constexpr std::int64_t kSpinNs = 200'000;

// Sleeps on an absolute deadline, 200 µs early, then busy-waits to the deadline. A deadline closer
// than 200 µs skips the sleep. clock_nanosleep returns its error number rather than setting errno.
// A sleep interrupted by a signal resumes toward the same absolute time without drifting, unless
// quitting was asked for.
void sleepUntilNs(std::int64_t deadline) {
    const std::int64_t wake = deadline - kSpinNs;
    if (wake > nowNs()) {
        // wake is a monotonic time and not negative, so the remainder is a valid nanosecond field
        // from 0 to 999999999.
        timespec t{static_cast<time_t>(wake / 1000000000), static_cast<long>(wake % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR && !g_quit) {
        }
    }
    // The spin also ends on g_quit, so stopping is never held up by a long deadline.
    while (nowNs() < deadline && !g_quit) {
    }
}

// Each entry pairs a termios speed code with the rate in baud. Both speedConstant and lineBaud
// search this table, so a rate missing from it is refused for a cable, and lineBaud reports it as
// -1.
constexpr std::pair<speed_t, int> kSpeeds[] = {
    {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
    {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};

// A serial cable comes from its maker listening at 19200 baud.
constexpr int kCableStartSpeed = 19200;

// Linear search by rate: 19200 gives B19200, while 14400 gives nothing.
std::optional<speed_t> speedConstant(int baud) {
    for (const auto& [code, value] : kSpeeds)
        if (value == baud)
            return code;
    return std::nullopt;
}

// The baud rate the host's side of the line is set to.
int lineBaud(int slaveFd) {
    // Returns 0 when the settings cannot be read and -1 for a speed outside kSpeeds. It is called
    // on every read, so the device always sees the speed the host last set through the slave side.
    termios t{};
    if (tcgetattr(slaveFd, &t) != 0)
        return 0;
    const speed_t speed = cfgetospeed(&t);
    for (const auto& [code, baud] : kSpeeds)
        if (code == speed)
            return baud;
    return -1;
}

// Holds the bytes of both directions to the time they take on the line: a byte is 10 bits
// (start, 8 data, stop). Bytes are written in batches whose time has come, so the rate holds
// on average even though a sleep is far coarser than one byte at 921600 baud.
class Pacer {
public:
    // Nanoseconds per byte are 10 bits times 1e9 divided by baud. For example, 921600 gives 10850
    // (truncated from 10850.7), and 19200 gives 520833. A baud of 0, the default when --baud is
    // absent, gives 0, which turns pacing off in both directions.
    explicit Pacer(long baud) : m_byteNs(baud > 0 ? 10'000'000'000 / baud : 0) {}

    // n bytes were just read: waits until the last of them would have arrived.
    void received(std::size_t n) {
        // m_rxFree is when the receive side of the line is free again. Taking the later of it and
        // now keeps idle time from being banked as credit. For example, 100 bytes on an idle
        // 115200 line (86805 ns each) wait about 8.7 ms from now.
        if (m_byteNs == 0)
            return;
        m_rxFree = std::max(m_rxFree, nowNs()) + static_cast<std::int64_t>(n) * m_byteNs;
        sleepUntilNs(m_rxFree);
    }

    // Returns the number of bytes the line took.
    std::size_t send(int fd, const Bytes& bytes) {
        // Unpaced, the whole reply is written at once.
        if (m_byteNs == 0)
            return writeSome(fd, bytes.data(), bytes.size());
        // A reply starts no earlier than the end of the previous one, so back-to-back replies
        // queue on the line instead of overlapping.
        const std::int64_t start = std::max(m_txFree, nowNs());
        std::size_t sent = 0;
        std::size_t taken = 0;
        while (sent < bytes.size() && !g_quit) {
            const std::int64_t now = nowNs();
            // due is the number of bytes whose full time has passed since start, clamped to 0
            // through the reply size. For example, at 10850 ns a byte and 50000 ns after start,
            // due is 4.
            const auto due = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()),
                                       std::max<std::int64_t>(0, (now - start) / m_byteNs)));
            if (due > sent) {
                taken += writeSome(fd, bytes.data() + sent, due - sent);
                sent = due;
            } else {
                // No byte is due yet: sleep until the next one completes its 10 bits.
                sleepUntilNs(start + static_cast<std::int64_t>(sent + 1) * m_byteNs);
            }
        }
        // The line stays busy for the whole reply's time, which the next send and its start time
        // build on.
        m_txFree = start + static_cast<std::int64_t>(bytes.size()) * m_byteNs;
        // Counts what the master accepted, which can be less than the reply when writes stop
        // early.
        return taken;
    }

private:
    // The master side never blocks: with nobody reading the line, bytes are lost. Returns how
    // many were written.
    static std::size_t writeSome(int fd, const std::uint8_t* data, std::size_t n) {
        // main sets the master to O_NONBLOCK, so a full pseudo-terminal buffer makes write fail
        // and ends the loop, and the rest is dropped. A short write continues from where it
        // stopped, and EINTR retries.
        std::size_t written = 0;
        while (n > 0) {
            const ssize_t w = ::write(fd, data, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                break;
            data += w;
            n -= static_cast<std::size_t>(w);
            written += static_cast<std::size_t>(w);
        }
        return written;
    }

    // Zero means pacing is off; see the constructor.
    std::int64_t m_byteNs;
    // The monotonic time at which the last received byte has fully arrived.
    std::int64_t m_rxFree = 0;
    // The monotonic time at which the last sent reply has fully left the line.
    std::int64_t m_txFree = 0;
};

// Bytes that crossed the line, so wire time can be checked from the device's side.
struct LineCounts {
    // Bytes read from the master, counted before the device sees them.
    long long received = 0;
    // Bytes the master accepted, as returned by Pacer::send.
    long long sent = 0;

    // Appended to both kinds of state.txt, for example "bytes-received 12\nbytes-sent 30\n".
    std::string stateLines() const {
        return "bytes-received " + std::to_string(received) + "\nbytes-sent " +
               std::to_string(sent) + "\n";
    }
    // Called on SIGUSR1 and at exit, whether or not a dump folder was given.
    void print() const {
        std::fprintf(stderr, "devsim: received %lld bytes, sent %lld bytes\n", received, sent);
    }
};

// Writes to path plus ".tmp", then renames over path, so a reader sees either the old file or the
// complete new one. The inner scope closes the stream before the rename. Returns false when
// opening, writing or renaming fails.
bool writeFile(const std::filesystem::path& path, const void* data, std::size_t n) {
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
        if (!out)
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

// Errors creating the folder are ignored here; they surface as failed writes below. Every file is
// attempted even after one fails, and a single message reports any failure.
void dump(const SimDevice& device, const LineCounts& counts, const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = true;
    if (device.kind() == SimKind::Zelt1) {
        // The zelt1 holds one chip image of whatever size main gave it, rather than the banks.
        ok = writeFile(dir / "chip.bin", device.chip().data(), device.chip().size());
    } else {
        for (int n = 0; n < kSimBankCount; ++n) {
            const Bytes& bank = device.bank(n);
            // writeFile comes before the && so it still runs once ok has become false.
            ok = writeFile(dir / ("bank" + std::to_string(n) + ".bin"), bank.data(), bank.size()) &&
                 ok;
        }
    }
    // Built after the memory images and written last, so a new state.txt means the images before
    // it are complete.
    const std::string state = "rw-bank " + std::to_string(device.rwBank()) + "\npersistent-bank " +
                              std::to_string(device.persistentBank()) + "\nwrite-frames " +
                              std::to_string(device.writeFrames()) + "\n" + counts.stateLines();
    ok = writeFile(dir / "state.txt", state.data(), state.size()) && ok;
    if (!ok)
        std::fprintf(stderr, "devsim: cannot write the dump into %s\n", dir.c_str());
}

// The two overloads let serve stop when a SimDevice dies, as with die-after; a cable never does.
bool isDead(const SimDevice& device) {
    return device.dead();
}
bool isDead(const SimCable&) {
    return false;
}

// A cable has no memory to image, so only state.txt is written: the cable's speed, protocol and
// vehicle-message count, plus the line counts.
void dumpCable(const SimCable& cable, const LineCounts& counts, const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string state = "speed " + std::to_string(cable.speed()) + "\nprotocol " +
                              std::to_string(cable.protocol()) + "\nvehicle-messages " +
                              std::to_string(cable.vehicleMessages()) + "\n" + counts.stateLines();
    if (!writeFile(dir / "state.txt", state.data(), state.size()))
        std::fprintf(stderr, "devsim: cannot write the dump into %s\n", dir.c_str());
}

// A J1850 PWM vehicle, behind the cable's own handling, answers about ten requests a second:
// with the pace on, an answer of the vehicle goes out 95 ms after its request came (a PID list
// for such a vehicle reads with a longer time-out than ford.pid's 125 ms: maf_trims.pid's 250).
class VehiclePace {
public:
    // Off unless --vehicle-pace was given.
    explicit VehiclePace(bool on) : m_on(on) {}

    // A rise in the cable's vehicleMessages since the last call marks a reply that came from the
    // vehicle. Only then does it wait until 95 ms after the request. The cable's own commands are
    // answered at once. requestNs is when the bytes were read, before receive pacing, so that wait
    // counts toward the 95 ms.
    void hold(const SimCable& cable, std::int64_t requestNs) {
        if (!m_on || cable.vehicleMessages() == m_messages)
            return;
        m_messages = cable.vehicleMessages();
        sleepUntilNs(requestNs + kAnswerNs);
    }
    // Does nothing, so serve compiles for a SimDevice too.
    void hold(const SimDevice&, std::int64_t) {}

private:
    // 95 ms per answer gives the roughly ten answers a second of such a vehicle.
    static constexpr std::int64_t kAnswerNs = 95'000'000;
    bool m_on;
    long m_messages = 0;
};

// Answers on the line until the program is stopped or the device goes away, counting the
// bytes; writeDump writes the dump (at exit and on SIGUSR1) when a dump folder was given, and
// the counts are printed then too.
template <typename Device, typename Dump>
void serve(Device& device, int master, int slave, Pacer& pacer, VehiclePace& pace,
           const std::string& dumpDir, LineCounts& counts, Dump writeDump) {
    // The starting point for the partial-frame timeout until the first byte arrives.
    std::int64_t lastByteNs = nowNs();
    // One read takes at most 4096 bytes; longer input is handed to the device in several chunks.
    std::uint8_t buffer[4096];
    while (!g_quit) {
        // Cleared before dumping, so a SIGUSR1 that arrives during the dump triggers another one.
        if (g_dumpRequested) {
            g_dumpRequested = 0;
            counts.print();
            if (!dumpDir.empty())
                writeDump();
        }
        // The 50 ms timeout bounds how long quit and dump requests wait while the line is idle.
        pollfd p{master, POLLIN, 0};
        const int ready = ::poll(&p, 1, 50);
        // A real poll error ends serving, but the counts and dump below are still written.
        if (ready < 0 && errno != EINTR)
            break;
        // The partial frame is checked only on idle polls, so it is dropped between 200 and about
        // 250 ms after its last byte.
        if (ready <= 0 || !(p.revents & POLLIN)) {
            // A frame cut off by a host that gave up must not swallow the next one.
            if (device.hasPartialFrame() && nowNs() - lastByteNs > 200'000'000)
                device.dropPartialFrame();
            continue;
        }
        // The master is non-blocking, so a spurious wake-up gives n ≤ 0 and just loops.
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        // Marks when the request arrived, before receive pacing. It feeds both the partial-frame
        // timeout and VehiclePace.
        lastByteNs = nowNs();
        counts.received += n;
        // Waiting here means the reply cannot start before the last request byte would have
        // finished on a real line.
        pacer.received(static_cast<std::size_t>(n));
        // Each chunk goes with the host's current speed, so the device can tell the speed the host
        // set.
        const auto reply = device.receive(
            std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)), lineBaud(slave));
        // The reply computed on the read that killed the device is not sent.
        if (isDead(device))
            break;
        // The vehicle delay comes first, then the reply's own wire time.
        pace.hold(device, lastByteNs);
        counts.sent += static_cast<long long>(pacer.send(master, reply));
    }
    // Printed and dumped on every way out of the loop: quit, poll error or a dead device.
    counts.print();
    if (!dumpDir.empty())
        writeDump();
}

// Exit status 2 marks a command-line problem; failures opening the terminal return 1.
int usage(const char* problem) {
    std::fprintf(stderr, "devsim: %s\n\n%s", problem, kUsage);
    return 2;
}

// A size given in decimal or with a 0x prefix; nothing for anything else or 0.
std::optional<std::size_t> parseSize(const std::string& text) {
    // The prefix counts as hex only with a digit after it. "0x" alone parses as decimal and fails
    // at the 'x'. For example, "0x80000" gives 524288, while "12k", "-5", "0" and values that
    // overflow give nothing.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string_view digits = std::string_view(text).substr(hex ? 2 : 0);
    std::size_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value == 0)
        return std::nullopt;
    return value;
}

// Reads the whole file unchanged, in binary mode; nothing is returned only when it cannot be
// opened.
std::optional<std::string> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Row 0 is taken as the header; every row after it becomes a command, in order.
std::vector<DeviceCommand> commandsOf(const CommandTable& table) {
    std::vector<DeviceCommand> rows;
    for (int r = 1; r < table.grid().rowCount(); ++r)
        rows.push_back(table.command(r));
    return rows;
}

// The rows of a tab-separated command table, header row first ("\r\n" line ends accepted).
std::vector<DeviceCommand> rowsFromTsv(const std::string& text) {
    CommandTable table;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line); // the header row
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        TextGrid::Row cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');)
            cells.push_back(cell);
        table.grid().appendRow(std::move(cells));
    }
    return commandsOf(table);
}

// The options of the engine behind a cable.
struct EngineOptions {
    std::string bin;
    std::string sensorBin;
    enginesim::DriveMode drive = enginesim::DriveMode::Cycle;
    std::optional<enginesim::MafSensorError> error;
    std::uint32_t seed = 1;
    bool paced = false;
    // Set by any engine option other than --engine, so given() can catch options given without
    // BIN.
    bool others = false;

    // --vehicle-pace is left out because main handles it before reading a value.
    bool knows(const std::string& option) const {
        return option == "--engine" || option == "--drive" || option == "--maf-error" ||
               option == "--maf-error-curve" || option == "--maf-sensor" || option == "--seed";
    }
    bool given() const { return !bin.empty() || others || paced; }

    // Reads one of its options; any other is left alone.
    Status take(const std::string& option, const std::string& value) {
        if (!knows(option))
            return Status::success();
        if (option == "--engine") {
            bin = value;
            return Status::success();
        }
        others = true;
        if (option == "--maf-sensor") {
            sensorBin = value;
        } else if (option == "--drive") {
            const auto mode = enginesim::parseDriveMode(value);
            if (!mode)
                return Status::failure("--drive takes idle, cruise or cycle");
            drive = *mode;
        } else if (option == "--seed") {
            const auto parsed = parseSize(value);
            if (!parsed || *parsed > 0xFFFFFFFF)
                return Status::failure("--seed takes a number from 1 to 4294967295");
            seed = static_cast<std::uint32_t>(*parsed);
        } else {
            // The two error options share one field, so only one of them is taken, and only once.
            if (error)
                return Status::failure("give either --maf-error or --maf-error-curve, once");
            if (option == "--maf-error") {
                char* end = nullptr;
                // The whole string must parse. The range excludes both ends, and writing it as
                // !(...) also rejects NaN. For example, "12.5" is accepted, but "-100" and "5%"
                // are not.
                const double percent = std::strtod(value.c_str(), &end);
                if (value.empty() || *end != '\0' || !(percent > -100.0 && percent < 1000.0))
                    return Status::failure("--maf-error takes a per cent above -100");
                error = enginesim::MafSensorError::uniform(percent);
            } else {
                Result<enginesim::MafSensorError> curve =
                    enginesim::MafSensorError::parseCurve(value);
                if (!curve)
                    return Status::failure("--maf-error-curve: " + curve.message());
                error = *curve;
            }
        }
        return Status::success();
    }

    // The engine of BIN's MAF table, read where BIN's signature puts it.
    Result<std::unique_ptr<enginesim::EngineModel>> make() const {
        Result<maf::MafCurve> computer = curveOf(bin);
        if (!computer)
            return computer.status();
        Result<maf::MafCurve> sensor = curveOf(sensorBin.empty() ? bin : sensorBin);
        if (!sensor)
            return sensor.status();
        return std::make_unique<enginesim::EngineModel>(std::move(*computer), std::move(*sensor),
                                                        error.value_or(enginesim::MafSensorError()),
                                                        drive, seed);
    }

    // The table's offset is found in the image itself, then read with the default MafScales.
    // Failures name the file.
    static Result<maf::MafCurve> curveOf(const std::string& path) {
        const Result<Bytes> bytes = readFileBytes(path);
        if (!bytes)
            return bytes.status();
        maf::AddressBox box;
        const Result<std::size_t> offset = maf::mafOffsetFor(*bytes, box);
        if (!offset)
            return Status::failure(path + ": " + offset.message());
        Result<maf::MafCurve> curve = maf::MafCurve::fromImage(*bytes, *offset, maf::MafScales{});
        if (!curve)
            return Status::failure(path + ": " + curve.message());
        return curve;
    }
};

} // namespace

// Order matters: all options are checked and all files read before the terminal is opened, so any
// error ends the program before a path is printed.
int main(int argc, char** argv) {
    SimKind kind = SimKind::Varno2;
    std::optional<CableModel> cable;
    SimFault fault;
    std::string faultText;
    std::optional<int> speedGiven;
    std::string link;
    std::string dumpDir;
    long baud = 0;
    int speed = kBaud921600;
    std::size_t chipSize = kSimChipSize;
    std::string chipFile;
    std::string tableXls;
    std::string tableTsv;
    EngineOptions engine;
    // Only --help, -h and --vehicle-pace take no value; every other option consumes the next
    // argument.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--vehicle-pace") {
            engine.paced = true;
            continue;
        }
        if (i + 1 >= argc)
            return usage(("missing value after " + option).c_str());
        const std::string value = argv[++i];
        // The value may name a cable model or a SimKind. An unknown kind leaves the earlier kind,
        // and a later --device without a cable model clears cable.
        if (option == "--device") {
            cable = parseCableModel(value);
            const auto parsed = parseKind(value);
            if (!parsed && !cable)
                return usage(("unknown device " + value).c_str());
            kind = parsed.value_or(kind);
        } else if (option == "--fault") {
            faultText = value;
        } else if (option == "--link") {
            link = value;
        } else if (option == "--dump") {
            dumpDir = value;
        } else if (option == "--baud") {
            // Text that is not a number gives 0 from atol and is refused.
            baud = std::atol(value.c_str());
            if (baud <= 0)
                return usage("--baud takes a positive number");
        } else if (option == "--chip-size") {
            const auto parsed = parseSize(value);
            // 0x1000000 bytes is 16 MiB.
            if (!parsed || *parsed > 0x1000000)
                return usage("--chip-size takes a number of bytes from 1 to 0x1000000");
            chipSize = *parsed;
        } else if (option == "--chip-file") {
            chipFile = value;
        } else if (option == "--table") {
            tableXls = value;
        } else if (option == "--table-tsv") {
            tableTsv = value;
        } else if (option == "--speed") {
            // Checked after the loop, against the limits of the device that was chosen.
            speedGiven = std::atoi(value.c_str());
        } else if (const Status taken = engine.take(option, value); !taken) {
            return usage(taken.message().c_str());
        } else if (!engine.knows(option)) {
            return usage(("unknown option " + option).c_str());
        }
    }

    // Parsed after the loop because --device may come after --fault. Only the parse that matches
    // the device kind has to succeed.
    CableFault cableFault;
    if (!faultText.empty()) {
        const auto parsedCable = parseCableFault(faultText);
        const auto parsed = parseFault(faultText);
        if (cable ? !parsedCable : !parsed)
            return usage(("unknown fault " + faultText).c_str());
        cableFault = parsedCable.value_or(cableFault);
        fault = parsed.value_or(fault);
    }
    if (engine.given() && !cable)
        return usage("the engine options go with --device cable-serial or cable-usb");
    std::unique_ptr<enginesim::EngineModel> engineModel;
    if (!engine.bin.empty()) {
        Result<std::unique_ptr<enginesim::EngineModel>> made = engine.make();
        if (!made)
            return usage(made.message().c_str());
        engineModel = std::move(*made);
    } else if (engine.given()) {
        return usage("--drive, --maf-error, --maf-error-curve, --maf-sensor and --seed need "
                     "--engine BIN");
    }
    // A cable starts at 19200 unless told otherwise and takes any rate in kSpeeds. Other devices
    // take only 921600 or 115200.
    if (cable) {
        speed = speedGiven.value_or(kCableStartSpeed);
        if (!speedConstant(speed))
            return usage("--speed takes a standard rate from 9600 to 921600 for a cable");
    } else if (speedGiven) {
        speed = *speedGiven;
        if (speed != kBaud921600 && speed != kBaud115200)
            return usage("--speed takes 921600 or 115200");
    }

    // The programmer's chip and command rows, read before the line opens so that a bad file
    // ends the program before it has printed a path.
    std::string chipStart;
    // A file shorter than the chip is allowed; the rest stays erased. A longer one is refused.
    if (!chipFile.empty()) {
        const std::optional<std::string> contents = slurp(chipFile);
        if (!contents || contents->size() > chipSize)
            return usage(("cannot read " + chipFile + ", or it is larger than the chip").c_str());
        chipStart = *contents;
    }
    std::vector<DeviceCommand> commands;
    // When both are given, the .xls table wins over the TSV.
    if (!tableXls.empty()) {
        CommandTable table;
        const Result<bool> loaded = xls::loadCommandTable(tableXls, table);
        // A load that returns false without an error is refused too; the message is added only for
        // an error.
        if (!loaded || !loaded.value())
            return usage(
                ("cannot read " + tableXls + (loaded ? "" : ": " + loaded.message())).c_str());
        commands = commandsOf(table);
    } else if (!tableTsv.empty()) {
        const std::optional<std::string> contents = slurp(tableTsv);
        if (!contents)
            return usage(("cannot read " + tableTsv).c_str());
        commands = rowsFromTsv(*contents);
    }

    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal. grantpt and
    // unlockpt must succeed before the slave can be opened.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("devsim: posix_openpt");
        return 1;
    }
    const char* slaveName = ptsname(master);
    // Holding the slave side open keeps the line alive while no host has it open, and lets
    // the simulator see the speed the host set.
    const int slave = slaveName ? ::open(slaveName, O_RDWR | O_NOCTTY) : -1;
    if (slave < 0) {
        std::perror("devsim: open pseudo-terminal");
        return 1;
    }
    // Raw mode passes bytes unchanged, with no echo, line editing or translation. The start speed
    // set here is what lineBaud reports until the host changes it.
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    cfsetspeed(&raw, speedConstant(speed).value_or(B921600));
    tcsetattr(slave, TCSANOW, &raw);
    // Non-blocking, so the loop's reads and writes never stall; see writeSome.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    // The link is made under a temporary name and renamed over PATH, replacing any existing link
    // in one step. A leftover temporary link is removed first.
    if (!link.empty()) {
        const std::string temp = link + ".new";
        ::unlink(temp.c_str());
        if (::symlink(slaveName, temp.c_str()) != 0 || ::rename(temp.c_str(), link.c_str()) != 0) {
            std::perror(("devsim: " + link).c_str());
            return 1;
        }
    }

    // sa_flags stays 0, so no SA_RESTART: a signal interrupts poll with EINTR, and the loop then
    // sees the flag.
    struct sigaction quit {};
    quit.sa_handler = onQuit;
    sigaction(SIGINT, &quit, nullptr);
    sigaction(SIGTERM, &quit, nullptr);
    sigaction(SIGHUP, &quit, nullptr);
    struct sigaction dumpAction {};
    dumpAction.sa_handler = onDump;
    sigaction(SIGUSR1, &dumpAction, nullptr);
    // Sleeps of a few microseconds, not the default fifty.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);

    // The path goes to standard output and is flushed at once, so a process reading a pipe gets it
    // before the first byte is served.
    std::printf("%s\n", slaveName);
    std::fflush(stdout);
    // Without --baud, the baud is 0 and nothing is paced.
    Pacer pacer(baud);
    VehiclePace pace(engine.paced);
    LineCounts counts;

    if (cable) {
        // The engine is attached only when --engine built one; otherwise the cable runs without
        // it.
        SimCable device(*cable, speed, cableFault);
        if (engineModel)
            device.attachEngine(std::move(engineModel));
        // The dump lambda captures the device, counts and folder by reference, so each dump shows
        // their state at that moment.
        serve(device, master, slave, pacer, pace, dumpDir, counts,
              [&] { dumpCable(device, counts, dumpDir); });
    } else {
        SimDevice device(kind, speed, fault);
        // The chip is filled with chipSize erased bytes before the file's bytes are copied over
        // its start; its size was checked against chipSize earlier.
        if (kind == SimKind::Zelt1) {
            device.chip().assign(chipSize, 0xFF);
            std::copy(chipStart.begin(), chipStart.end(), device.chip().begin());
            device.setProgrammerCommands(commands);
        }
        serve(device, master, slave, pacer, pace, dumpDir, counts,
              [&] { dump(device, counts, dumpDir); });
        // The die-after count is reported only when that fault made the device vanish.
        if (device.dead())
            std::fprintf(stderr, "devsim: gone after %ld bytes, as asked\n", fault.value);
    }
    // The link is removed on every return from serve, and exit is 0 even after a poll error.
    if (!link.empty())
        ::unlink(link.c_str());
    ::close(slave);
    ::close(master);
    return 0;
}
