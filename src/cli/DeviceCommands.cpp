/*
 * Implements the devices and emu commands, and defines the program folder, device context and
 * stdout message sink for the command line. Each emu subcommand builds a CliDeviceSession and
 * reaches the emulator through connectEmulator, or for disable through the stored ports alone. It
 * then runs one emulator operation and turns that operation's Status into an exit status. Bins are
 * loaded with the byte order from the session's settings, and bad words throw UsageError.
 */
#include "CliArgs.h"
#include "CliBin.h"
#include "CliDevices.h"
#include "Commands.h"

#include "devices/DeviceDiscovery.h"
#include "devices/EmulatorFrames.h"
#include "devices/EmulatorOps.h"
#include "image/BinImage.h"
#include "util/Format.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <unistd.h>

namespace calvane::cli {

namespace {

// When load finds no emulator, this is passed to notFoundText, and the result is both reported and
// returned as the failure.
constexpr const char* kNotFound = "VARNO Device Not Found.  Please check connections";

// Lists nothing while searching: the command prints its own lines at the end.
class QuietSearchView : public StartupSearchView {
public:
    // Both overrides discard what they get, so StartupDeviceSearch's progress prints nothing.
    void clear() override {}
    void addLine(const std::string&) override {}
};

// The emulator's static banks are 0 to 7.
int bankNumber(const std::string& text) {
    // readWhole refuses anything outside 0 to 7, naming the value "the bank N".
    return static_cast<int>(readWhole("the bank N", text, 0, 7));
}

// Success maps to kExitOk; any failure goes through fail with its message.
int result(const Status& status) {
    return status.ok() ? kExitOk : fail(status.message());
}

// The emulator the window would find: the stored ports first (VARNO 2.0, then VARNO), then a
// search of every port. Nothing is reported here; an operation without an emulator says so.
bool connectEmulator(CliDeviceSession& session) {
    session.context.clearPortsInUse();
    // The || chain stops at the first attempt that opens a device, so the full scan runs only if
    // neither stored port answers.
    return OpenDeviceFromRegistry(session.context, session.window, kCodeVarno2) ||
           OpenDeviceFromRegistry(session.context, session.window, kCodeVarno) ||
           ScanForEmulator(session.context, session.window);
}

Result<BinImage> loadBin(CliDeviceSession& session, const std::string& path) {
    return loadBinWarned(path, session.settings.byteConfigMain());
}

// enable and load share this function. enable hands the image to EnableRealTime without connecting
// first, while load connects first and fails with the not-found text if no emulator is found.
int emuEnable(const Words& words, bool enable) {
    CliArgs args(words, {});
    args.expectPositional(1);
    CliDeviceSession session;
    auto image = loadBin(session, args.positional()[0]);
    if (!image)
        return fail(image.message());
    if (enable)
        return result(EnableRealTime(session.context, session.window, *image));
    if (!connectEmulator(session)) {
        const std::string text = session.context.notFoundText(kNotFound);
        session.context.report(text);
        return fail(text);
    }
    return result(LoadImage(session.context, session.window, *image));
}

// Reads bank n into FILE: selects it, reads the current bank as "Read Current Static Bank"
// does (into a folder of its own, so no static_rw_bank file of the program folder is
// touched), and moves the file into place.
int emuReadBank(const Words& words) {
    CliArgs args(words, {"-o"});
    args.expectPositional(1);
    const int bank = bankNumber(args.positional()[0]);
    const std::filesystem::path out = args.requireOption("-o");
    const std::filesystem::path outFolder =
        out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the new folder's path. The
    // folder sits beside the output, so the final rename stays within that folder.
    std::string pattern = (outFolder / ".calvane-bank-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return fail(outFolder.string() + ": cannot make a folder for the bank read");
    const std::filesystem::path scratch = pattern;
    int status = kExitOk;
    {
        CliDeviceSession session(scratch);
        connectEmulator(session);
        Status done = SetStaticBankSelection(session.context, session.window, bank);
        if (done.ok())
            done = ReadCurrentStaticBank(session.context, session.window);
        // The read leaves a file named after the bank, such as static_rw_bank3.bin for bank 3. If
        // that file is absent, the failure message says the emulator did not stay on the bank.
        const std::filesystem::path file = scratch / strprintf("static_rw_bank%d.bin", bank);
        std::error_code ec;
        if (!done.ok()) {
            status = fail(done.message());
        } else if (!std::filesystem::exists(file)) {
            status =
                fail(strprintf("the emulator did not stay on bank %d: nothing was read", bank));
        } else {
            std::filesystem::rename(file, out, ec);
            if (ec)
                status = fail(out.string() + ": " + ec.message());
        }
    }
    // The scratch folder is removed after the block on every path, with errors ignored, whether
    // the rename happened or not.
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return status;
}

int emuStaticBank(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(3);
    const std::string& family = args.positional()[0];
    if (family != "eec4" && family != "eec5")
        throw UsageError{"static-bank takes eec4 or eec5, not " + family};
    const int bank = bankNumber(args.positional()[1]);
    CliDeviceSession session;
    auto image = loadBin(session, args.positional()[2]);
    if (!image)
        return fail(image.message());
    // The menu offers only the items that fit the image.
    EmulatorMenuState menu;
    // ImageBankType decides which write items PrepareEmulatorMenu enables. As the messages say,
    // eec4 is refused for a two- or four-bank image and eec5 for a one-bank image.
    PrepareEmulatorMenu(menu, ImageBankType(*image));
    if (family == "eec4" && !menu.writeEecIVEnabled)
        return fail(args.positional()[2] + " holds two or four banks: write it with eec5");
    if (family == "eec5" && !menu.writeEecVEnabled)
        return fail(args.positional()[2] + " holds one bank: write it with eec4");
    connectEmulator(session);
    if (family == "eec4")
        return result(WriteEecIVToStaticBank(session.context, session.window, *image, bank));
    return result(WriteEecVToStaticBank(session.context, session.window, *image, bank));
}

int emuInitBank(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(1);
    // The map lookup is exact, so only these lowercase words are accepted.
    static const std::map<std::string, InitializationBank> kChoices = {
        {"default", InitializationBank::FactoryDefault},
        {"ford", InitializationBank::Ford},
        {"gm", InitializationBank::GM},
        {"honda", InitializationBank::Honda},
    };
    const auto choice = kChoices.find(args.positional()[0]);
    if (choice == kChoices.end())
        throw UsageError{"init-bank takes default, ford, gm or honda"};
    CliDeviceSession session;
    connectEmulator(session);
    return result(SetInitializationBank(session.context, session.window, choice->second));
}

int emuSetStaticBank(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(1);
    const int bank = bankNumber(args.positional()[0]);
    CliDeviceSession session;
    connectEmulator(session);
    return result(SetStaticBankSelection(session.context, session.window, bank));
}

// Real-time mode lives only as long as one command, so there is nothing to leave: this opens
// the emulator from its stored port and lets it go, as "&Disable" does, without a message.
int emuDisable(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(0);
    CliDeviceSession session;
    // VARNO 2.0's stored port is tried first, then VARNO's. DisableEmulator runs whether or not
    // either one opened.
    if (!OpenDeviceFromRegistry(session.context, session.window, kCodeVarno2))
        OpenDeviceFromRegistry(session.context, session.window, kCodeVarno);
    DisableEmulator(session.window);
    return kExitOk;
}

} // namespace

std::filesystem::path cliProgramFolder() {
    // CALVANE_HOME wins when it is set and non-empty. Otherwise the current directory is used, or
    // an empty path if it cannot be read.
    if (const char* home = std::getenv("CALVANE_HOME"); home && *home)
        return home;
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

DeviceContext cliContext(SerialLinkFactory& links, Settings& settings, DeviceClock& clock,
                         DeviceMessageSink& sink, ChannelDirectory& directory) {
    DeviceContext context(links, settings, clock, &sink, &directory);
    // The not-enabled text points the user to the devices command.
    context.setNotEnabledText(
        "No VARNO answered on any port. Check connections; calvane-cli devices lists the "
        "devices that answer.");
    return context;
}

void StdoutMessageSink::addLine(const std::string& line) {
    // std::endl flushes after every line, so device messages appear as they arrive.
    std::cout << line << std::endl;
}

int runDevices(const Words& words) {
    CliArgs args(words, {});
    args.expectPositional(0);
    CliDeviceSession session;
    QuietSearchView view;
    // The quiet view keeps the search silent; each device found is printed afterwards as its
    // kind's name and its port.
    const std::vector<FoundDevice> found = StartupDeviceSearch(session.context, view);
    for (const FoundDevice& device : found)
        std::cout << findDeviceKind(device.code)->name << ' ' << portName(device.portIndex) << '\n';
    // The listing is printed first; an empty one is still a failure exit.
    if (found.empty())
        return fail("No devices were found");
    return kExitOk;
}

// enable and load both go to emuEnable and differ only in its flag. An empty or unknown subcommand
// throws UsageError.
int runEmu(const Words& words) {
    if (words.empty())
        throw UsageError{"emu needs a subcommand"};
    const std::string& sub = words[0];
    const Words rest(words.begin() + 1, words.end());
    if (sub == "enable")
        return emuEnable(rest, true);
    if (sub == "load")
        return emuEnable(rest, false);
    if (sub == "read-bank")
        return emuReadBank(rest);
    if (sub == "static-bank")
        return emuStaticBank(rest);
    if (sub == "init-bank")
        return emuInitBank(rest);
    if (sub == "set-static-bank")
        return emuSetStaticBank(rest);
    if (sub == "disable")
        return emuDisable(rest);
    throw UsageError{"unknown emu subcommand " + sub};
}

} // namespace calvane::cli
