#pragma once

#include "UpdateControl.h"
#include "util/Status.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

// What an installation replaces, written before the first file is touched so that a crash
// halfway can be finished or undone, and kept with the backups after success so that the
// previous version can be put back:
//   calvane-update-journal 1
//   new file=NAME size=BYTES sha256=HEX      (each file the update installs)
//   old file=NAME size=BYTES sha256=HEX      (each of those that was there before, as it was)
// A file with a "new" line and no "old" line was new to the program folder.
inline constexpr std::string_view kUpdateJournalName = ".journal";
inline constexpr std::string_view kUpdateJournalFormatLine = "calvane-update-journal 1";

struct UpdateJournal {
    std::vector<UpdateFileEntry> installing;
    std::vector<UpdateFileEntry> previous;

    bool operator==(const UpdateJournal&) const = default;
};

std::string formatUpdateJournal(const UpdateJournal& journal);
// Refuses anything formatUpdateJournal does not write, naming `fileName` and the line.
Result<UpdateJournal> parseUpdateJournal(std::span<const std::uint8_t> bytes,
                                         const std::string& fileName);

} // namespace calvane
