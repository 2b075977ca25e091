#pragma once

#include <string_view>

namespace calvane {

// The lines the update writes, in the order it can write them. The window shows them with a
// time stamp; the command line prints them as they are.
inline constexpr std::string_view kUpdateCaption = "UPDATE MESSAGEQUE";
inline constexpr std::string_view kUpdateNoConnection = "Internet Connection Not Found";
inline constexpr std::string_view kUpdateChecking = "checking for updates...";
inline constexpr std::string_view kUpdateUpToDate = "Software is already up to date";
inline constexpr std::string_view kUpdateCurrentVersion = "Current Version: ";
inline constexpr std::string_view kUpdateNewVersion = "New Version    : ";
inline constexpr std::string_view kUpdateDownloading = "downloading: ";
inline constexpr std::string_view kUpdateInstalled = "Update Successfully Installed.";
inline constexpr std::string_view kUpdateCancelled = "Update cancelled: nothing was changed.";
inline constexpr std::string_view kUpdateNothingChanged = "Nothing was changed.";
// After a crash halfway through replacing the program's files, told at the next start.
inline constexpr std::string_view kUpdateFinishedAfterInterruption =
    "An update was interrupted halfway; it has now been finished and every new file is in "
    "place.";
inline constexpr std::string_view kUpdateUndoneAfterInterruption =
    "An update was interrupted halfway; it has been undone and the previous files are back.";
inline constexpr std::string_view kUpdateRolledBack = "The previous version was put back.";

} // namespace calvane
