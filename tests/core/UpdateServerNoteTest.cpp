#include "update/UpdateServerNote.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

TEST(UpdateServerNote, PlainAddressesAreToldTheyExposeThePassword) {
    const struct {
        const char* server;
        const char* note;
    } cases[] = {
        {"ftp://updates.example.com/calvane/",
         "A plain ftp:// server sends the update password unprotected: use ftps:// where the "
         "server offers it."},
        {"FTP://UPDATES.EXAMPLE.COM/",
         "A plain ftp:// server sends the update password unprotected: use ftps:// where the "
         "server offers it."},
        {"http://127.0.0.1:8000/",
         "A plain http:// server sends the update password unprotected: use https:// where the "
         "server offers it."},
        {"ftps://updates.example.com/", ""},
        {"https://updates.example.com/", ""},
        {"file:///srv/updates/", ""},
        {"", ""},
        {"ftp:/", ""},
    };
    // "ftp:/" lacks the second slash, and it must not count as a plain ftp address.
    for (const auto& c : cases)
        EXPECT_EQ(updateServerNote(c.server), c.note) << c.server;
}

} // namespace
} // namespace calvane
