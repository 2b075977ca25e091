/*
 * Checks that an update journal, which lists the files being installed and the files they replace,
 * comes back unchanged after formatting and parsing. It also checks that parsing rejects text the
 * formatter would not produce, with a message that names the source and the line. Both tests pass
 * "J" as the source name, and it prefixes every error.
 */
#include "update/UpdateJournal.h"

#include "support/FakeUpdate.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::bytesOf;

TEST(UpdateJournal, WritesAndReadsBackTheNewAndTheOldFiles) {
    test::FakeVerifier verifier;
    UpdateJournal journal;
    // The second entry has permission mode 0750 and the others have none, so the round trip covers
    // the optional mode both present and absent.
    journal.installing = {{"calvane", 7, verifier.sha256(bytesOf("program")), std::nullopt},
                          {"helper", 2, verifier.sha256(bytesOf("#!")), std::uint16_t(0750)}};
    journal.previous = {{"calvane", 3, verifier.sha256(bytesOf("old")), std::nullopt}};
    const std::string text = formatUpdateJournal(journal);
    // The first line is a header carrying format version 1.
    EXPECT_EQ(text.substr(0, text.find('\n')), "calvane-update-journal 1");
    const auto again = parseUpdateJournal(bytesOf(text), "J");
    ASSERT_TRUE(again) << again.message();
    EXPECT_EQ(*again, journal);
}

TEST(UpdateJournal, RefusesWhatItDidNotWrite) {
    // A well-formed entry body with a 64-character digest, reused so that each case differs only
    // in the part it damages.
    const std::string file = "file=calvane size=1 sha256=" + std::string(64, 'a');
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "J: empty"},
        {"calvane-update-control 1\n", "J line 1: not an update journal"},
        {"calvane-update-journal 1\nnew " + file, "J line 2: cut off"},
        {"calvane-update-journal 1\nsame " + file + "\n", "J line 2: expected new or old"},
        {"calvane-update-journal 1\nold file=../x size=1 sha256=" + std::string(64, 'a') + "\n",
         "J line 2: \"../x\" is not a plain file name of the program folder"},
    };
    for (const Case& c : cases) {
        const auto journal = parseUpdateJournal(bytesOf(c.text), "J");
        ASSERT_FALSE(journal) << c.text;
        EXPECT_EQ(journal.message(), c.message);
    }
}

} // namespace
} // namespace calvane
