/*
 * Strips ampersands from a menu caption and compares the result exactly, case included, against a
 * fixed list of fourteen captions. Any caption not in the list stays visible.
 */
#include "MenuRules.h"

#include "RecentFiles.h"

#include <array>

namespace calvane {

bool isHiddenInBinaryMenu(std::string_view caption) {
    static constexpr std::array<std::string_view, 14> hidden = {"Import DAT Text",
                                                                "Link Definition File",
                                                                "Generate CheckSum",
                                                                "ModId",
                                                                "Generate CheckSum WORD",
                                                                "Assign Serial Number",
                                                                "List Strategy",
                                                                "Get Processor Speed",
                                                                "Search For PCM Files",
                                                                "Search for Particular ID",
                                                                "Get Strategy",
                                                                "Find REG_FE Loads",
                                                                "Get SMAFA",
                                                                "EEC-V Disassembler"};
    // With the ampersands removed, "&Get Strategy" compares equal to "Get Strategy".
    const std::string plain = StripAmpersands(caption);
    for (std::string_view h : hidden)
        if (plain == h)
            return true;
    return false;
}

} // namespace calvane
