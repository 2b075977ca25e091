#include "CliArgs.h"
#include "CliBin.h"
#include "CliDevices.h"
#include "Commands.h"

#include "devices/ProgrammerOps.h"
#include "image/BinImage.h"
#include "xls/CommandTableFile.h"

#include <filesystem>

namespace calvane::cli {

namespace {

int result(const Status& status) {
    return status.ok() ? kExitOk : fail(status.message());
}

// The table the window's operations would read: the program folder's, unless --table names
// another. A missing file is an empty table, and the operation then says it has no row.
Result<CommandTable> loadTable(const CliArgs& args, const std::filesystem::path& programFolder) {
    const std::optional<std::string> given = args.option("--table");
    const std::filesystem::path file =
        given ? std::filesystem::path(*given) : programFolder / xls::kCommandTableFileName;
    CommandTable table;
    const Result<bool> loaded = xls::loadCommandTable(file, table);
    if (!loaded)
        return loaded.status();
    if (!loaded.value() && given)
        return Status::failure(*given + ": no such command table");
    return table;
}

using ProgrammerCommand = int (*)(CliDeviceSession&, CommandTable&, const std::string& file);

// Every programmer command: a session, the table, and at most one file word.
int withTable(const Words& words, bool takesFile, ProgrammerCommand command) {
    CliArgs args(words, {"--table"});
    args.expectPositional(takesFile ? 1 : 0);
    CliDeviceSession session;
    Result<CommandTable> table = loadTable(args, session.settings.programFolder());
    if (!table)
        return fail(table.message());
    return command(session, *table, takesFile ? args.positional()[0] : std::string());
}

// The chip's bytes always go to the named file here: there is no open editor to receive them.
int progRead(CliDeviceSession& session, CommandTable& table, const std::string& out) {
    for (int row = 1; row <= table.commandRowCount(); ++row)
        table.grid().setCell(row, kAckCol, "SAVE_TO_DISK");
    BinImage none;
    const ChipReadOutcome outcome =
        ReadCalibrationData(session.context, session.window, table, none,
                            [&out]() -> std::optional<std::filesystem::path> { return out; });
    if (outcome.status.ok() && outcome.target != ChipReadTarget::File)
        return fail("nothing was read");
    return result(outcome.status);
}

int progWrite(CliDeviceSession& session, CommandTable& table, const std::string& bin) {
    auto image = loadBinWarned(bin, session.settings.byteConfigMain());
    if (!image)
        return fail(image.message());
    return result(WriteCalibrationData(session.context, session.window, table, *image));
}

int progErase(CliDeviceSession& session, CommandTable& table, const std::string&) {
    return result(EraseChipBanks(session.context, session.window, table));
}

} // namespace

int runProg(const Words& words) {
    if (words.empty())
        throw UsageError{"prog needs a subcommand: read, write or erase"};
    const std::string& sub = words[0];
    const Words rest(words.begin() + 1, words.end());
    if (sub == "read")
        return withTable(rest, true, progRead);
    if (sub == "write")
        return withTable(rest, true, progWrite);
    if (sub == "erase")
        return withTable(rest, false, progErase);
    throw UsageError{"unknown prog subcommand " + sub};
}

} // namespace calvane::cli
