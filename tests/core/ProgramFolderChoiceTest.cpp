/*
 * Checks how the editor picks the folder for its files, and how it tells an installed copy from an
 * unpacked one. Each case builds a `Prefix` in a temporary folder and passes its paths to
 * `chooseProgramFolder`. A non-empty home text wins in every case. Otherwise only a writable copy
 * with no installed data folder keeps its files beside the executable, and every other case gets
 * the user data folder. A second test shows that only a directory at `kInstalledDataFolder` under
 * the prefix, next to bin/, counts as an installation.
 */
#include "app/ProgramFolderChoice.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

namespace fs = std::filesystem;

// A prefix with bin/ and, when installed, share/calvane/ beside it, as `cmake --install` or
// the package lay it out.
struct Prefix {
    // `dir` is declared first because members are built in declaration order, and `bin` and
    // `userData` are built from it.
    test::TempDir dir;
    fs::path bin = dir / "bin";
    // This folder is never created; it is only compared with the choice.
    fs::path userData = dir / "home/.local/share/Marrowick/calvanev3";

    explicit Prefix(bool installed) {
        fs::create_directories(bin);
        // Only an installed prefix gets the shared data folder next to bin/.
        if (installed)
            fs::create_directories(dir.path() / kInstalledDataFolder);
    }
};

TEST(ProgramFolderChoice, WhereTheEditorKeepsItsFiles) {
    struct Case {
        const char* name;
        std::string home;
        bool installed;
        bool writable;
        enum { Home, Executable, UserData } expected;
    };
    const Case cases[] = {
        {"CALVANE_HOME wins over an installation", "/srv/tunes", true, true, Case::Home},
        {"CALVANE_HOME wins over a portable copy", "/srv/tunes", false, true, Case::Home},
        {"a writable unpacked copy keeps its files beside it", "", false, true, Case::Executable},
        {"a read-only unpacked copy uses the user's folder", "", false, false, Case::UserData},
        {"an installation the user may write (~/.local, root) uses the user's folder", "", true,
         true, Case::UserData},
        {"a system installation uses the user's folder", "", true, false, Case::UserData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Prefix prefix(c.installed);
        const fs::path chosen =
            chooseProgramFolder({c.home, prefix.bin, c.writable, prefix.userData});
        const fs::path expected = c.expected == Case::Home         ? fs::path(c.home)
                                  : c.expected == Case::Executable ? prefix.bin
                                                                   : prefix.userData;
        EXPECT_EQ(chosen, expected);
    }
}

TEST(ProgramFolderChoice, OnlyTheSharedFolderBesideBinMarksAnInstallation) {
    const Prefix installed(true);
    EXPECT_TRUE(isInstalledProgramFolder(installed.bin));

    const Prefix unpacked(false);
    EXPECT_FALSE(isInstalledProgramFolder(unpacked.bin));
    // A file of that name, or the folder inside bin/ itself, is no installation.
    fs::create_directories(unpacked.dir / "share");
    // `share` is made first so that a plain file can take the data folder's path. A file there
    // does not count.
    test::writeBytes(unpacked.dir.path() / kInstalledDataFolder, {1});
    EXPECT_FALSE(isInstalledProgramFolder(unpacked.bin));
    // The same folder inside bin/ rather than beside it also does not count.
    fs::create_directories(unpacked.bin / kInstalledDataFolder);
    EXPECT_FALSE(isInstalledProgramFolder(unpacked.bin));
}

} // namespace
} // namespace calvane
