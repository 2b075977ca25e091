#pragma once

// AUTO_DEF: a definition carried to a sibling bin by finding each tag's bytes in it.

#include "defs/DefFile.h"
#include "defs/LinkList.h"
#include "explorer/ExplorerFields.h"
#include "settings/Settings.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace calvane::explorer {

inline constexpr const char* kAutoGenDefName = "auto_gen.def";

// How many rows (tables, functions) or how many times its own size (scalars) of each tag's
// data make the block that is searched for. 1 to 10; lower values find more, wrongly.
struct BlockSensitivity {
    int scalar = 8;
    int table = 10;
    int function = 10;
};
// The Setup window's values; a value below 1 counts as 1 so that no block is empty.
BlockSensitivity blockSensitivity(const Settings& settings);

// Called after each tag with (tags done, tags); returning false cancels the run.
using AutoDefProgress = std::function<bool(int done, int total)>;

struct PortedRows {
    // The report lines "NAME   addr=NEW  DISTANCE+/-" after the "File1=... File2=..." head,
    // without the time lines.
    std::string report;
    // One row per match, ADDR moved, ROW_LABEL and COL_LABEL cleared.
    DefFile def;
    bool cancelled = false;
};

// The search itself, on two images in memory.
PortedRows portByBlocks(ImageBytes bin, const std::filesystem::path& binPath, ImageBytes other,
                        const std::filesystem::path& otherPath, const DefFile& def,
                        const BlockSensitivity& sensitivity, const AutoDefProgress& progress = {});

// "Start    : ", "End      : " and "Read Time: " lines of a run.
std::string timeLines(std::time_t start, std::time_t end);

// The whole command as the window runs it: both bins loaded as the editor loads them (slot
// layout, byteConfig), so the rows carry image addresses as the definition does; the padding
// of a short file is not searched. The bin's definition is found in the link list, the report
// written as the other bin's path with extension ".TXT" and "auto_gen.def" beside the
// definition. Both files are written only when the run completes; a cancelled run leaves any
// earlier files as they were.
struct AutoDefOutcome {
    std::filesystem::path reportFile;
    std::filesystem::path defFile; // <definition folder>/auto_gen.def
    DefFile def;                   // the rows written, for an editor to show
    bool cancelled = false;
};
Result<AutoDefOutcome> runAutoDef(const std::filesystem::path& binPath,
                                  const std::filesystem::path& otherPath, const DefLinkList& links,
                                  const BlockSensitivity& sensitivity, int byteConfig,
                                  const AutoDefProgress& progress = {});

} // namespace calvane::explorer
