#pragma once

#include "update/UpdateVerifier.h"

#include <filesystem>
#include <optional>
#include <string>

namespace calvane {

// At start-up: mends an update of the program folder that a crash stopped halfway
// (recoverInterruptedUpdate), under the update lock. The line to tell the user, or nullopt
// when there was nothing to mend, the folder cannot be written or another update holds it.
std::optional<std::string> mendInterruptedUpdate(const std::filesystem::path& programFolder,
                                                 const UpdateVerifier& verifier);

} // namespace calvane
