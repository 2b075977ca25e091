#pragma once

#include <string_view>

namespace calvane {

// What this build was configured with: its version, and the public key (hex) that signs
// the updates it accepts (CMake option CALVANE_UPDATE_PUBKEY; empty when none).
std::string_view installedVersion();
std::string_view builtInUpdateKeyHex();

} // namespace calvane
