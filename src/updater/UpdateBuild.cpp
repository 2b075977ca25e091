/*
 * Hands out the version and key strings that were compiled in as macros.
 */
#include "UpdateBuild.h"

namespace calvane {

std::string_view installedVersion() {
    return CALVANE_VERSION;
}

std::string_view builtInUpdateKeyHex() {
    return CALVANE_UPDATE_PUBKEY;
}

} // namespace calvane
