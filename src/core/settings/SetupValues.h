#pragma once

#include "Settings.h"

#include <array>
#include <string>
#include <string_view>

namespace calvane {

// The items of pcm_format; ByteConfig is the index of the one shown.
inline constexpr std::array<std::string_view, 2> kPcmFormatItems{"GM (LSB/MSB)", "FORD(MSB/LSB)"};

// The Setup window's fields as it shows them, named after the fields. Everything but the
// byte order and the check boxes is free text: nothing is validated, readers parse it later.
struct SetupValues {
    int pcm_format = 1; // item index into kPcmFormatItems, -1 when none is shown
    std::string scalar_sens;
    std::string table_sens;
    std::string function_sens;
    std::string erase_delay;
    std::string read_delay;
    std::string write_delay;
    std::string maxhist;
    std::string hexeditorlnk;
    std::string port1;
    std::string port2;
    std::string zelt1port;
    bool view_changes = true;
    bool keep_checksum = true;
    bool startup_search = true;
    std::string tablel1;
    std::string tablel2;
    std::string tablel3;
    std::string tablel4;
    std::string tablel5;
    std::string user1_label;
    std::string user2_label;

    bool operator==(const SetupValues&) const = default;
};

// Every field from the main key; missing values give their defaults. A stored byte order
// that is not an item index shows no item, as a combo box does.
SetupValues loadSetupValues(const Settings& settings);

// "OK": writes every field, touched or not, so a first save creates the whole Configuration
// and VexoView sections. Writes all of them even after a failure; returns the first one.
Status saveSetupValues(Settings& settings, const SetupValues& values);

// "RESET DELAY" puts the erase delay back; the window then saves as "OK" does.
void resetDelay(SetupValues& values);

// What "..." puts back into hexeditorlnk when its dialog is cancelled.
std::string_view defaultHexEditorLink();

} // namespace calvane
