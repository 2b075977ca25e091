/*
 * A fixture that starts device simulators and points the command line at them through
 * CALVANE_PORTS. Settings go to a config folder inside the test's own folder. Each attach appends
 * one pseudo-terminal link to a comma list, so the first simulator answers as COM1. TearDown
 * clears sims first, so every simulator is stopped before the variables are unset.
 */
#pragma once

#include "../../cli/support/CliRunner.h"
#include "SimProcess.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace calvane::test {

// Simulators on COM1, COM2, ... (through CALVANE_PORTS) and settings of the test's own.
class CliDeviceTest : public CliFolderTest {
protected:
    void SetUp() override {
        CALVANE_REQUIRE_PTY();
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::unsetenv("CALVANE_HOME");
    }
    void TearDown() override {
        sims.clear();
        ::unsetenv("CALVANE_PORTS");
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // Starts a simulator on the next port; extra holds its further options.
    SimProcess& attach(const std::string& device, std::vector<std::string> extra = {}) {
        // The link is numbered from one, so the third attach makes port3 and the device is COM3.
        const std::string link = path("port" + std::to_string(sims.size() + 1));
        std::vector<std::string> args = {"--device", device, "--link", link};
        args.insert(args.end(), extra.begin(), extra.end());
        sims.push_back(std::make_unique<SimProcess>(args));
        // A comma goes only between entries, so two attaches give "<port1>,<port2>".
        ports += (ports.empty() ? "" : ",") + link;
        ::setenv("CALVANE_PORTS", ports.c_str(), 1);
        return *sims.back();
    }

    void setting(const std::string& key, const std::string& value) {
        const CliRun set = cli({"settings", "set", key, value});
        ASSERT_EQ(set.status, 0) << set.err;
    }

    std::vector<std::unique_ptr<SimProcess>> sims;
    std::string ports;
};

} // namespace calvane::test
