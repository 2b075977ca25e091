#pragma once

#include "CliSettings.h"

#include "defs/DefFile.h"
#include "util/Status.h"

#include <filesystem>
#include <optional>
#include <string>

namespace calvane::cli {

// The editor's caption is the bin's full path, and the link list pairs full paths.
std::filesystem::path fullPath(const std::string& path);

// The definition as the data editor holds it, read without touching the file: names
// corrected and lower-cased in memory only.
Result<DefFile> readHeldDefinition(const std::filesystem::path& path);

// `given` (--def), else the definition the link list gives the bin (read, never created or
// rewritten); no link, or a linked file that does not exist yet, gives an empty definition as
// the editor then holds.
Result<DefFile> definitionFor(const CliSettings& cli, const std::filesystem::path& bin,
                              const std::optional<std::string>& given);

} // namespace calvane::cli
