#include "update/UpdateServerNote.h"

#include <algorithm>
#include <cctype>

namespace calvane {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

std::string updateServerNote(std::string_view server) {
    for (std::string_view plain : {"ftp://", "http://"})
        if (startsWithNoCase(server, plain))
            return "A plain " + std::string(plain) +
                   " server sends the update password unprotected: use " +
                   (plain == "ftp://" ? "ftps://" : "https://") + " where the server offers it.";
    return {};
}

} // namespace calvane
