// A four-bank load into a simulated VARNO 2.0 held to 921600 baud, read back as by default,
// against the time its bytes take on the line (goal: at most 1.05 times). The simulator paces both
// directions at 10 bits a byte (8N1); the protocol waits for each reply before the next frame, so
// the line time is the sum of both directions.

#include "../../tests/devices/support/SimProcess.h"

#include "devices/DeviceClock.h"
#include "devices/DeviceDiscovery.h"
#include "devices/EmulatorOps.h"
#include "image/BinImage.h"
#include "posix/PosixSerialLink.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace calvane::bench {
namespace {

// Counts the bytes that cross the line in each direction.
class CountingLink : public SerialLink {
public:
    CountingLink(std::unique_ptr<SerialLink> link, std::int64_t& bytes)
        : m_link(std::move(link)), m_bytes(bytes) {}
    bool open(int portIndex, QueueSizes queues) override { return m_link->open(portIndex, queues); }
    bool setFormat(int baud) override { return m_link->setFormat(baud); }
    void write(std::span<const std::uint8_t> bytes) override {
        m_bytes += static_cast<std::int64_t>(bytes.size());
        m_link->write(bytes);
    }
    std::size_t read(std::span<std::uint8_t> buffer, int timeoutMs) override {
        const std::size_t n = m_link->read(buffer, timeoutMs);
        m_bytes += static_cast<std::int64_t>(n);
        return n;
    }
    std::size_t bytesWaiting() override { return m_link->bytesWaiting(); }
    void purge() override { m_link->purge(); }
    void portOperation5() override { m_link->portOperation5(); }
    void close() override { m_link->close(); }
    bool gone() const override { return m_link->gone(); }

private:
    std::unique_ptr<SerialLink> m_link;
    std::int64_t& m_bytes;
};

class CountingFactory : public SerialLinkFactory {
public:
    explicit CountingFactory(const SettingsStore& store) : m_links(store) {}
    std::unique_ptr<SerialLink> create() override {
        return std::make_unique<CountingLink>(m_links.create(), bytes);
    }
    std::int64_t bytes = 0;

private:
    PosixSerialLinkFactory m_links;
};

void BM_FourBankLoadAt921600(benchmark::State& state) {
    if (!test::pseudoTerminalsAvailable()) {
        state.SkipWithError("no pseudo-terminals on this system");
        return;
    }
    test::SimProcess sim({"--device", "varno2", "--baud", "921600"});
    if (!sim.started()) {
        state.SkipWithError("devsim did not start");
        return;
    }
    ::setenv("CALVANE_PORTS", sim.path().c_str(), 1);
    auto image =
        BinImage::load(std::string(CALVANE_SOURCE_DIR) + "/examples/bins/eec5_four_bank.bin", 1);
    if (!image) {
        state.SkipWithError(image.message().c_str());
        return;
    }
    MemorySettingsStore store;
    Settings settings(store, std::filesystem::temp_directory_path());
    settings.writeText(SettingsKey::Device, kConfigurationSection, "DevicePortVARNO2.0", "COM1");
    // The read-back stays on, as by default; its bytes count in the line time.
    CountingFactory links(store);
    SystemDeviceClock clock;
    DeviceContext context(links, settings, clock);
    DeviceChannels window;
    if (!OpenDeviceFromRegistry(context, window, kCodeVarno2)) {
        state.SkipWithError("the simulated emulator did not answer");
        return;
    }

    std::int64_t bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        links.bytes = 0;
        const auto start = std::chrono::steady_clock::now();
        const Status loaded = LoadImage(context, window, *image);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes = links.bytes;
        if (!loaded.ok()) {
            state.SkipWithError(loaded.message().c_str());
            break;
        }
    }
    const double wireSeconds = static_cast<double>(bytes) * 10.0 / 921600.0;
    state.counters["line_bytes"] = static_cast<double>(bytes);
    state.counters["wire_s"] = wireSeconds;
    // A load's time over its line time: 1.0 would be a line never idle.
    if (state.iterations() > 0)
        state.counters["x_wire"] = seconds / static_cast<double>(state.iterations()) / wireSeconds;
    ::unsetenv("CALVANE_PORTS");
}
BENCHMARK(BM_FourBankLoadAt921600)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace calvane::bench
