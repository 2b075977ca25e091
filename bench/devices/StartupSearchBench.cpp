// The start-up search over 35 ports that exist but never answer (pseudo-terminals nobody
// answers on), one port at a time as the search used to run against all ports at once. Each
// port costs two identification time-outs of 300 ms, so one at a time takes about 21 s.

#include "../../tests/devices/support/SimProcess.h"

#include "devices/DeviceClock.h"
#include "devices/DeviceDiscovery.h"
#include "posix/PosixSerialLink.h"
#include "settings/MemorySettingsStore.h"
#include "settings/Settings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace calvane::bench {
namespace {

class QuietView : public StartupSearchView {
public:
    void clear() override {}
    void addLine(const std::string&) override {}
};

// Pseudo-terminals whose other side is held open and never read or written.
class SilentPorts {
public:
    explicit SilentPorts(int count) {
        for (int i = 0; i < count; ++i) {
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
                return;
            m_masters.push_back(master);
            m_list += (m_list.empty() ? "" : ",") + std::string(ptsname(master));
        }
    }
    ~SilentPorts() {
        for (int fd : m_masters)
            ::close(fd);
    }
    bool complete(int count) const { return static_cast<int>(m_masters.size()) == count; }
    const std::string& list() const { return m_list; }

private:
    std::vector<int> m_masters;
    std::string m_list;
};

void BM_StartupSearchOfSilentPorts(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    SilentPorts ports(kPortCount);
    if (!ports.complete(kPortCount)) {
        state.SkipWithError("not enough pseudo-terminals on this system");
        return;
    }
    ::setenv("CALVANE_PORTS", ports.list().c_str(), 1);
    MemorySettingsStore store;
    Settings settings(store, std::filesystem::temp_directory_path());
    PosixSerialLinkFactory links(store);
    SystemDeviceClock clock;
    DeviceContext context(links, settings, clock);
    QuietView view;
    for (auto _ : state) {
        const std::vector<FoundDevice> found = StartupDeviceSearch(context, view, threads);
        if (!found.empty()) {
            state.SkipWithError("a silent port answered");
            break;
        }
    }
    ::unsetenv("CALVANE_PORTS");
}
// One port at a time, as the search used to run; then every port at once (goal: under 1 s).
BENCHMARK(BM_StartupSearchOfSilentPorts)
    ->Arg(1)
    ->Arg(kPortCount)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
} // namespace calvane::bench
